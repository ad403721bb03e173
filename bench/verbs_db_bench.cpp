// The app's statements against the packaged verbs.db, each run raw through the sqlite3
// C API (default connection settings) and through kit::DatabaseQueue as the screens run
// them. The database is copied to a temporary folder and given some favourites and
// history rows, so the list statements have work to do and the build tree stays clean.
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "store/VerbQueries.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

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

// The working copy: the packaged file plus 30 favourites and a full history of 51 rows.
class WorkingCopy {
public:
    static WorkingCopy& shared() {
        static WorkingCopy copy;
        return copy;
    }
    const std::optional<std::string>& path() const { return path_; }
    std::int64_t allerId() const { return allerId_; }

private:
    WorkingCopy() {
        std::optional<std::string> packaged = kit::Bundle::main().pathForResource("verbs", "db");
        if (!packaged || !fs::exists(*packaged))
            return;
        fs::path folder = fs::temp_directory_path() / ("verbs_db_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        folder_ = folder;
        fs::path copy = folder / "verbs.db";
        fs::copy_file(*packaged, copy, fs::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        if (sqlite3_open(copy.c_str(), &db) != SQLITE_OK)
            return;
        sqlite3_exec(db,
                     "INSERT INTO favourite(verbid) SELECT _id FROM verb WHERE _id % 283 = 0;"
                     "INSERT INTO history(verbid, timestamp) SELECT _id, 700000000.0 + _id FROM verb "
                     "WHERE _id % 167 = 0 LIMIT 51;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT _id FROM verb WHERE french = 'aller'", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            allerId_ = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        path_ = copy.string();
    }
    ~WorkingCopy() {
        std::error_code ec;
        if (!folder_.empty())
            fs::remove_all(folder_, ec);
    }

    fs::path folder_;
    std::optional<std::string> path_;
    std::int64_t allerId_ = 1;
};

bool haveDatabase(benchmark::State& state) {
    if (WorkingCopy::shared().path())
        return true;
    state.SkipWithError("verbs.db not found: build the verbsdb target or set FRENCH_VERBS_RESOURCES");
    return false;
}

void bindRaw(sqlite3_stmt* statement, const kit::SqlArguments& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        if (auto* n = std::get_if<std::int64_t>(&arguments[i]))
            sqlite3_bind_int64(statement, index, *n);
        else if (auto* real = std::get_if<double>(&arguments[i]))
            sqlite3_bind_double(statement, index, *real);
        else if (auto* text = std::get_if<std::string>(&arguments[i]))
            sqlite3_bind_text(statement, index, text->c_str(), static_cast<int>(text->size()),
                              SQLITE_TRANSIENT);
    }
}

void runRaw(benchmark::State& state, const Statement& statement) {
    if (!haveDatabase(state))
        return;
    sqlite3* db = nullptr;
    sqlite3_open_v2(WorkingCopy::shared().path()->c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v2(db, statement.query.sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        bindRaw(prepared, statement.query.arguments);
        rows = 0;
        while (sqlite3_step(prepared) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(prepared); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(prepared, c));
            ++rows;
        }
        sqlite3_finalize(prepared);
    }
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(rows);
}

void runQueue(benchmark::State& state, const Statement& statement) {
    if (!haveDatabase(state))
        return;
    auto queue = kit::DatabaseQueue::create(*WorkingCopy::shared().path());
    std::int64_t rows = 0;
    for (auto _ : state) {
        queue->withDatabase([&](kit::DatabaseHandle& db) {
            auto results = db.executeQuery(statement.query.sql, statement.query.arguments);
            rows = 0;
            while (results->next()) {
                for (const auto& column : statement.columns)
                    benchmark::DoNotOptimize(results->stringForColumn(column));
                ++rows;
            }
            results->close();
            if (statement.closesHandle)
                db.close();
        });
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void registerBoth(const std::string& name, const Statement& statement) {
    benchmark::RegisterBenchmark((name + "/raw").c_str(), [statement](benchmark::State& s) {
        runRaw(s, statement);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/queue").c_str(), [statement](benchmark::State& s) {
        runQueue(s, statement);
    })->Unit(benchmark::kMillisecond);
}

// Registered before main runs; the verb id for the forms is looked up lazily.
const bool registered = [] {
    registerBoth("SearchInfinitiveAndTranslation/start", search("man", true, true, false));
    registerBoth("SearchInfinitiveAndTranslation/anywhere", search("man", false, true, false));
    registerBoth("SearchWithForms/start", search("man", true, true, true));
    registerBoth("SearchWithForms/anywhere", search("man", false, true, true));
    registerBoth("SearchWithForms/empty", search("", true, true, true));
    registerBoth("VerbList", verbList());
    registerBoth("Favourites", favourites());
    registerBoth("History", history());
    benchmark::RegisterBenchmark("VerbForms/raw", [](benchmark::State& s) {
        if (haveDatabase(s))
            runRaw(s, verbForms(WorkingCopy::shared().allerId()));
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("VerbForms/queue", [](benchmark::State& s) {
        if (haveDatabase(s))
            runQueue(s, verbForms(WorkingCopy::shared().allerId()));
    })->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
