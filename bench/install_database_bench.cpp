// Installing the working copy of verbs.db: the first launch, an update that carries
// 200 favourites and 51 history rows from the old copy, one that carries 3,000 favourites
// and 20,000 history rows, and a launch with the copy current.
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "store/VerbQueries.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
// Points the file manager and the user defaults at a fresh temporary folder, so that installing
// touches neither the user's database nor the settings. It must exist before the first
// installDatabase() call of a benchmark.
struct Sandbox {
    std::string root;
    Sandbox() {
        std::string templ = (fs::temp_directory_path() / "fv-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, hence the writable buffer.
        root = mkdtemp(templ.data());
        kit::FileManager::defaultManager().setContainerPathForTesting(root);
        kit::UserDefaults::standard().resetForTesting(root + "/Library/Preferences/bench.plist");
    }
    ~Sandbox() { fs::remove_all(root); }
    std::string workingCopy() const { return root + "/Documents/verbs.db"; }
};

bool havePackagedDatabase(benchmark::State& state) {
    if (kit::Bundle::main().pathForResource("verbs", "db"))
        return true;
    state.SkipWithError("verbs.db is not built; build the project first");
    return false;
}

// The user's rows of an old copy, written with the app's own statements.
void addUserRows(const std::string& path, int favourites, int history) {
    auto queue = kit::DatabaseQueue::create(path);
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        auto run = [&db](const VerbQueries::Statement& statement) {
            db.executeUpdate(statement.sql, statement.arguments);
        };
        // One transaction holds all the inserts; otherwise each would commit on its own, 23,000
        // times in the largest case.
        run(VerbQueries::beginTransaction());
        for (int i = 1; i <= favourites; ++i)
            run(VerbQueries::insertFavourite(i * 7));
        // Multiples of 11 give each row its own verb id, and the timestamps rise with them: 51
        // rows run from id 11 at 800000001.5 to id 561 at 800000051.5.
        for (int i = 1; i <= history; ++i)
            run(VerbQueries::insertHistory(i * 11, 800000000.5 + i));
        run(VerbQueries::commitTransaction());
    });
}

// Back to the state before the first launch: no working copy, no recorded version.
void forgetInstall(const Sandbox& sandbox) {
    // Removing a file that is not there is no error, so the first iteration can call this too.
    fs::remove(sandbox.workingCopy());
    kit::UserDefaults::standard().removeObjectForKey("installed_version");
}

// The install is forgotten before each timed call; otherwise the second iteration onwards would
// start with the copy already in place.
void BM_InstallDatabase_FirstLaunch(benchmark::State& state) {
    if (!havePackagedDatabase(state))
        return;
    Sandbox sandbox;
    for (auto _ : state) {
        state.PauseTiming();
        forgetInstall(sandbox);
        state.ResumeTiming();
        AppDelegate().installDatabase();
    }
}
BENCHMARK(BM_InstallDatabase_FirstLaunch)->Unit(benchmark::kMillisecond);

// Each iteration rebuilds the old state untimed: a new install, the user's rows, then an older
// recorded version. Only the second installDatabase() is timed. Starting from a deleted copy keeps
// the rows of one iteration from piling up on those of the last.
void updateWithUserRows(benchmark::State& state, int favourites, int history) {
    if (!havePackagedDatabase(state))
        return;
    Sandbox sandbox;
    for (auto _ : state) {
        state.PauseTiming();
        forgetInstall(sandbox);
        AppDelegate().installDatabase();
        addUserRows(sandbox.workingCopy(), favourites, history);
        // Set after the first install, so that the timed call finds 0.9 recorded beside the filled
        // copy.
        kit::UserDefaults::standard().setString("installed_version", "0.9");
        state.ResumeTiming();
        AppDelegate().installDatabase();
    }
}

void BM_InstallDatabase_UpdateWithUserRows(benchmark::State& state) {
    updateWithUserRows(state, 200, 51);
}
BENCHMARK(BM_InstallDatabase_UpdateWithUserRows)->Unit(benchmark::kMillisecond);

void BM_InstallDatabase_UpdateWithManyUserRows(benchmark::State& state) {
    updateWithUserRows(state, 3000, 20000);
}
BENCHMARK(BM_InstallDatabase_UpdateWithManyUserRows)->Unit(benchmark::kMillisecond);

// The install before the loop brings the copy up to date, and the timed calls change nothing that
// needs resetting, so the loop has no pauses.
void BM_InstallDatabase_Current(benchmark::State& state) {
    if (!havePackagedDatabase(state))
        return;
    Sandbox sandbox;
    AppDelegate().installDatabase();
    for (auto _ : state)
        AppDelegate().installDatabase();
}
BENCHMARK(BM_InstallDatabase_Current)->Unit(benchmark::kMicrosecond);
} // namespace
