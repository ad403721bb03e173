// The app's statements against the packaged verbs.db, each run raw through the sqlite3
// C API (default connection settings) and through kit::DatabaseQueue as the screens run
// them, on a working copy with some favourites and history rows.
#include "BenchDatabase.h"
#include "kit/data/DatabaseQueue.h"
#include "store/VerbQueries.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

using bench::haveDatabase;
using bench::WorkingCopy;

namespace {

// A statement of the app with what the screens do around it.
struct Statement {
    VerbQueries::Statement query;
    std::vector<std::string> columns; // read from every row, as the screens read them
    bool closesHandle = false;        // the list loads close the lent handle when done
};

const std::vector<std::string> kSearchColumns = {
    "_id", "english", "german", "french", "spanish", "dutch", "italian", "portuguese", "favourite_available"};

// The search results statement for a language without its own columns (English),
// sorted by French.
Statement search(const std::string& text, bool fromStart, bool translation, bool forms) {
    return {VerbQueries::search({text, true, translation, fromStart, forms, "en"}), kSearchColumns};
}

Statement verbList() {
    return {VerbQueries::verbList(true, "en"),
            {"_id", "english", "german", "simplified_german", "french", "simplified_french", "spanish",
             "simplified_spanish", "dutch", "simplified_dutch", "italian", "simplified_italian", "portuguese",
             "simplified_portuguese", "index_letter", "favourite_available"},
            true};
}

Statement favourites() {
    return {VerbQueries::favourites(true, "en"), kSearchColumns, true};
}

Statement history() {
    return {VerbQueries::history(), kSearchColumns, true};
}

Statement verbForms(std::int64_t verbId) {
    return {VerbQueries::verbForms(verbId), {"pronoun", "verb", "type", "pid"}, true};
}

// One run as the screens do it: through the queue, every column the screen reads, the handle
// closed afterwards where the screen closes it.
std::int64_t runQueueOnce(kit::DatabaseQueue& queue, const Statement& statement) {
    std::int64_t rows = 0;
    queue.withDatabase([&](kit::DatabaseHandle& db) {
        auto results = db.executeQuery(statement.query.sql, statement.query.arguments);
        while (results->next()) {
            for (const auto& column : statement.columns)
                benchmark::DoNotOptimize(results->stringForColumn(column));
            ++rows;
        }
        results->close();
        if (statement.closesHandle)
            db.close();
    });
    return rows;
}

void runQueue(benchmark::State& state, const Statement& statement) {
    if (!haveDatabase(state))
        return;
    auto queue = kit::DatabaseQueue::create(*WorkingCopy::shared().path());
    std::int64_t rows = 0;
    for (auto _ : state)
        rows = runQueueOnce(*queue, statement);
    state.counters["rows"] = static_cast<double>(rows);
}

void runQueueBesideRaw(benchmark::State& state, const Statement& statement) {
    if (!haveDatabase(state))
        return;
    auto queue = kit::DatabaseQueue::create(*WorkingCopy::shared().path());
    bench::runPaired(state, statement.query, [&] { runQueueOnce(*queue, statement); });
}

// Raw, through the queue, and the two in turns ("paired": the ratio to quote on a busy machine).
// The statement is made when the benchmark runs: the forms need the working copy's verb id.
void registerBoth(const std::string& name, std::function<Statement()> make,
                  benchmark::TimeUnit unit = benchmark::kMillisecond) {
    benchmark::RegisterBenchmark((name + "/raw").c_str(), [make](benchmark::State& s) {
        if (haveDatabase(s))
            bench::runRaw(s, make().query);
    })->Unit(unit);
    benchmark::RegisterBenchmark((name + "/queue").c_str(), [make](benchmark::State& s) {
        if (haveDatabase(s))
            runQueue(s, make());
    })->Unit(unit);
    benchmark::RegisterBenchmark((name + "/paired").c_str(),
                                 [make](benchmark::State& s) {
                                     if (haveDatabase(s))
                                         runQueueBesideRaw(s, make());
                                 })
        ->UseManualTime()
        ->Unit(unit);
}

const bool registered = [] {
    registerBoth("SearchInfinitiveAndTranslation/start", [] { return search("man", true, true, false); });
    registerBoth("SearchInfinitiveAndTranslation/anywhere", [] { return search("man", false, true, false); });
    registerBoth("SearchWithForms/start", [] { return search("man", true, true, true); });
    registerBoth("SearchWithForms/anywhere", [] { return search("man", false, true, true); });
    registerBoth("SearchWithForms/empty", [] { return search("", true, true, true); });
    registerBoth("VerbList", verbList);
    registerBoth("Favourites", favourites);
    registerBoth("History", history);
    registerBoth(
        "VerbForms", [] { return verbForms(WorkingCopy::shared().allerId()); }, benchmark::kMicrosecond);
    return true;
}();

} // namespace
