#pragma once

// What the database benchmarks share: a working copy of the packaged verbs.db, and the app's
// statements run raw through the sqlite3 C API, the reference every figure stands beside.
#include "store/VerbQueries.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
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

// A connection to the working copy with SQLite's default settings.
class RawConnection {
public:
    RawConnection();
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // The reference run: prepares the statement, binds it, steps through every row reading
    // every column as text, and finalises it. The number of rows; -1 when it does not prepare.
    std::int64_t run(const VerbQueries::Statement& statement);
    std::string lastError() const;

private:
    struct sqlite3* db_ = nullptr;
};

// The reference on its own: one raw run per iteration.
void runRaw(benchmark::State& state, const VerbQueries::Statement& statement);

// The app's way and the raw reference in every iteration, in turns (raw first in every other
// one), so that a machine whose speed drifts slows both alike. The iteration time is the app's;
// the counter "ratio" is the median of the iterations' app / raw ratios, "raw_ms" the median raw
// time.
void runPaired(benchmark::State& state, const VerbQueries::Statement& statement,
               const std::function<void()>& app);

} // namespace bench
