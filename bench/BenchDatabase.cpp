/*
 * Makes one temporary copy of the verb database per process and times statements on it through the
 * bare sqlite3 API. The first call of WorkingCopy::shared() builds the copy, and haveDatabase()
 * turns an empty path into a skipped benchmark, so both runners ask it before they open a
 * RawConnection. runRaw times the raw run alone, while runPaired sets it against the app's
 * callback within each iteration.
 */
#include "BenchDatabase.h"

#include "kit/foundation/Bundle.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace bench {

WorkingCopy& WorkingCopy::shared() {
    static WorkingCopy copy;
    return copy;
}

// path_ is assigned last, so an early return leaves it empty and haveDatabase() then skips the
// benchmark.
WorkingCopy::WorkingCopy() {
    std::optional<std::string> packaged = kit::Bundle::main().pathForResource("verbs", "db");
    if (!packaged || !fs::exists(*packaged))
        return;
    // The process id in the name keeps two benchmarks running at once out of each other's copy.
    fs::path folder = fs::temp_directory_path() / ("verbs_db_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Recorded before the database is opened, so the destructor removes the folder even when
    // opening fails.
    folder_ = folder.string();
    fs::path copy = folder / "verbs.db";
    fs::copy_file(*packaged, copy, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    if (sqlite3_open(copy.c_str(), &db) != SQLITE_OK)
        return;
    // The modulus spreads the picked verbs over the table, and the timestamp grows with the id:
    // verb 334 gets 700000334.0.
    sqlite3_exec(db,
                 "INSERT INTO favourite(verbid) SELECT _id FROM verb WHERE _id % 283 = 0;"
                 "INSERT INTO history(verbid, timestamp) SELECT _id, 700000000.0 + _id FROM verb "
                 "WHERE _id % 167 = 0 LIMIT 51;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT _id FROM verb WHERE french = 'aller'", -1, &statement, nullptr);
    // Without a matching row allerId_ keeps its initial 1.
    if (sqlite3_step(statement) == SQLITE_ROW)
        allerId_ = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    path_ = copy.string();
}

WorkingCopy::~WorkingCopy() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    if (!folder_.empty())
        fs::remove_all(folder_, ec);
}

bool haveDatabase(benchmark::State& state) {
    if (WorkingCopy::shared().path())
        return true;
    state.SkipWithError("verbs.db not found: build the verbsdb target or set FRENCH_VERBS_RESOURCES");
    return false;
}

namespace {
void bind(sqlite3_stmt* statement, const kit::SqlArguments& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // SQLite numbers its parameters from 1, the arguments from 0.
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
} // namespace

RawConnection::RawConnection() {
    if (auto path = WorkingCopy::shared().path())
        sqlite3_open_v2(path->c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
}

RawConnection::~RawConnection() {
    sqlite3_close(db_);
}

std::string RawConnection::lastError() const {
    return db_ ? sqlite3_errmsg(db_) : "no database";
}

// A statement that returns no rows, such as an insert, does its work in the first step and gives
// 0.
std::int64_t RawConnection::run(const VerbQueries::Statement& statement) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db_, statement.sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK)
        return -1;
    bind(prepared, statement.arguments);
    std::int64_t rows = 0;
    while (sqlite3_step(prepared) == SQLITE_ROW) {
        // Reading the columns makes SQLite fetch and convert the values; stepping alone would
        // leave that work out.
        for (int c = 0; c < sqlite3_column_count(prepared); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(prepared, c));
        ++rows;
    }
    sqlite3_finalize(prepared);
    return rows;
}

void runRaw(benchmark::State& state, const VerbQueries::Statement& statement) {
    if (!haveDatabase(state))
        return;
    RawConnection raw;
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = raw.run(statement);
        if (rows < 0) {
            state.SkipWithError(raw.lastError().c_str());
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

namespace {
// Takes a copy because nth_element reorders it. An even count gives the upper middle value: 1, 2,
// 3, 4 has index 2, so 3.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}
} // namespace

void runPaired(benchmark::State& state, const VerbQueries::Statement& statement,
               const std::function<void()>& app) {
    if (!haveDatabase(state))
        return;
    RawConnection raw;
    using Clock = std::chrono::steady_clock;
    auto timed = [](const std::function<void()>& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> ratios, raws;
    bool rawFirst = false;
    for (auto _ : state) {
        double rawSeconds = 0, appSeconds = 0;
        auto runRaw = [&] { rawSeconds = timed([&] { benchmark::DoNotOptimize(raw.run(statement)); }); };
        // The flag flips before it is tested: the first iteration runs raw then app, the second
        // app then raw. Exactly one of the two branches runs in each iteration.
        if ((rawFirst = !rawFirst))
            runRaw();
        appSeconds = timed(app);
        if (!rawFirst)
            runRaw();
        // Counts only for benchmarks registered with UseManualTime.
        state.SetIterationTime(appSeconds);
        // Dividing within the pair keeps drift out: 3 ms against 2 ms gives 1.5, and so does 6
        // against 4 on a slower stretch.
        ratios.push_back(appSeconds / rawSeconds);
        raws.push_back(rawSeconds);
    }
    state.counters["ratio"] = median(ratios);
    state.counters["raw_ms"] = 1000 * median(raws);
}

} // namespace bench
