#pragma once

// What the database benchmarks share: a working copy of the packaged verbs.db, and the app's
// statements run raw through the sqlite3 C API, the reference every figure stands beside.
#include "store/VerbQueries.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

namespace bench {

// The packaged file copied to a temporary folder (so that the build tree stays clean) with 30
// favourites and a full history of 51 rows, so that the list statements have work to do.
class WorkingCopy {
public:
    static WorkingCopy& shared();
    const std::optional<std::string>& path() const { return path_; }
    std::int64_t allerId() const { return allerId_; }

    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

private:
    WorkingCopy();
    ~WorkingCopy();

    std::string folder_;
    std::optional<std::string> path_;
    std::int64_t allerId_ = 1;
};

// False, with the benchmark skipped, when there is no packaged verbs.db.
bool haveDatabase(benchmark::State& state);

// The reference: each iteration prepares the statement on a connection with SQLite's default
// settings, binds it, steps through every row reading every column as text, and finalises it.
void runRaw(benchmark::State& state, const VerbQueries::Statement& statement);

} // namespace bench
