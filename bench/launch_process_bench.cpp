// The launch as the user meets it: the app's program started as a whole process until its first
// frame (with the full verb list) is painted, beside a plain Qt window of the same size that quits
// after its own first frame (bench/minimal_window.cpp) and the same window with a list view of
// every verb of verbs.db (bench/minimal_list_window.cpp; "list_ratio"). Each iteration starts the two one
// after the other, so that the ratio is taken on the machine as it is at that moment. Both let go of their
// standard output at the first frame: the time is taken when a pipe on it ends, before the teardown
// ("to_exit_ms" is the whole process). The app's peak memory is the kernel's account of the finished process.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = 0; // to the first frame
    double toExit = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Starts `program` with the variables added to this process's own and waits for it.
Run run(const std::string& program, const std::vector<std::string>& variables) {
    std::vector<std::string> environment(variables);
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};

    Run result;
    int output[2];
    if (::pipe(output) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        return result;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(output[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    }
    const auto firstFrame = Clock::now();
    ::close(output[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = std::chrono::duration<double>(firstFrame - start).count();
    result.toExit = std::chrono::duration<double>(Clock::now() - start).count();
    result.peakMiB = double(usage.ru_maxrss) / 1024.0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

void LaunchToFirstFrame(benchmark::State& state) {
    // A data folder and a temporary folder of the run's own: the app installs its working copy
    // there once (before timing), and its single-instance socket meets no running instance.
    const fs::path folder =
        fs::temp_directory_path() / ("launch_process_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder / "tmp");
    const std::vector<std::string> appVariables = {
        "FRENCH_VERBS_HOME=" + (folder / "home").string(), "FRENCH_VERBS_QUIT_AFTER_FIRST_FRAME=1",
        "TMPDIR=" + (folder / "tmp").string(), "QT_QPA_PLATFORM=offscreen"};
    const std::vector<std::string> windowVariables = {"QT_QPA_PLATFORM=offscreen"};
    if (!run(FV_APP_BINARY, appVariables).ok || !run(FV_MINIMAL_WINDOW_BINARY, windowVariables).ok ||
        !run(FV_MINIMAL_LIST_WINDOW_BINARY, windowVariables).ok) {
        state.SkipWithError("the app or the minimal window did not quit after its first frame");
        return;
    }
    double app = 0, window = 0, listWindow = 0, peak = 0, ratios = 0, listRatios = 0, toExit = 0;
    for (auto _ : state) {
        const Run a = run(FV_APP_BINARY, appVariables);
        const Run w = run(FV_MINIMAL_WINDOW_BINARY, windowVariables);
        const Run l = run(FV_MINIMAL_LIST_WINDOW_BINARY, windowVariables);
        if (!a.ok || !w.ok || !l.ok) {
            state.SkipWithError("a launch failed");
            break;
        }
        state.SetIterationTime(a.seconds);
        app += a.seconds;
        toExit += a.toExit;
        window += w.seconds;
        listWindow += l.seconds;
        ratios += a.seconds / w.seconds;
        listRatios += a.seconds / l.seconds;
        peak = std::max(peak, a.peakMiB);
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["minimal_window_ms"] = 1000 * window / n;
        state.counters["ratio"] = ratios / n;
        state.counters["minimal_list_window_ms"] = 1000 * listWindow / n;
        state.counters["list_ratio"] = listRatios / n;
        state.counters["app_peak_MiB"] = peak;
        state.counters["to_exit_ms"] = 1000 * toExit / n;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(LaunchToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
