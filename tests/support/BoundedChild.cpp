/*
 * Forks a child with a limit on memory and time, runs the work there, and turns the way the child
 * ended into a word for the test.
 */
#include "support/BoundedChild.h"

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace {
// The address space this process has mapped, in bytes.
std::size_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmSize:") {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}
} // namespace

std::string runBounded(const std::function<bool()>& work, unsigned seconds, std::size_t memory) {
    // RLIMIT_AS counts the whole address space, including what the child inherits, so the present
    // size is added: 300 MiB mapped and 512 MiB allowed give 812 MiB.
    const rlim_t limit = mappedBytes() + memory;
    pid_t pid = fork();
    if (pid < 0)
        return "could not fork";
    if (pid == 0) {
        rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        // SIGALRM ends a process that does not handle it, and the parent reports that signal as
        // "hung".
        alarm(seconds);
        bool passed = false;
        try {
            passed = work();
        } catch (...) {
        }
        // An exception counts as failed. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? "ok" : "failed";
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "hung";
    return "died of signal " + std::to_string(WTERMSIG(status));
}

} // namespace test
