/*
 * Keeps recent log lines and custom keys in memory and writes them out in two ways. Each change
 * rewrites the log file and also renders the same text into a static buffer. Starting the reporter
 * prepares the report's path and that buffer, then installs the signal handler. The handler runs
 * in a process that is already failing, so it only copies the prepared bytes to the report with
 * plain system calls.
 */
#include "kit/services/CrashReporter.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/JSONSerialization.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace kit {

namespace {
// What a fatal-signal handler writes: prepared ahead, since the handler may not allocate.
constexpr std::size_t kSnapshotSize = 64 * 1024;
char gSnapshot[kSnapshotSize];
volatile std::size_t gSnapshotLength = 0;
char gCrashPath[4096];

// Uses no strings, streams or locks, since the signal may have come in the middle of an
// allocation.
void onFatalSignal(int signal) {
    int fd = ::open(gCrashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const char* header = "Fatal signal ";
        ssize_t ignored = ::write(fd, header, std::strlen(header));
        char number[8];
        int n = 0;
        int s = signal;
        // Digits come out lowest first and are written backwards: 15 is stored as '5', '1' and
        // written as "15".
        do {
            number[n++] = static_cast<char>('0' + s % 10);
            s /= 10;
        } while (s > 0 && n < 7);
        for (int i = n - 1; i >= 0; --i)
            ignored = ::write(fd, &number[i], 1);
        ignored = ::write(fd, "\n", 1);
        ignored = ::write(fd, gSnapshot, gSnapshotLength);
        (void)ignored;
        ::close(fd);
    }
    // The default action is put back before the signal is raised again, so that the process ends
    // by that signal instead of entering this handler once more.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string logsFolder() {
    auto paths = FileManager::defaultManager().searchPathsForDirectory(SearchPathDirectory::Logs);
    return paths.empty() ? "" : paths.front();
}
} // namespace

CrashReporter& CrashReporter::shared() {
    static CrashReporter reporter;
    return reporter;
}

std::string CrashReporter::logFilePath() const {
    std::string folder = logsFolder();
    return folder.empty() ? "" : folder + "/crash-reporter.log";
}

void CrashReporter::log(const std::string& formatLine, const std::vector<FormatArgument>& arguments) {
    lines_.push_back(format(formatLine, arguments));
    // The oldest lines go first: the 201st line pushes out the first.
    while (lines_.size() > maxLines)
        lines_.pop_front();
    persist();
}

void CrashReporter::setCustomValue(const Value& value, const std::string& key) {
    keys_[key] = value;
    persist();
}

void CrashReporter::persist() {
    // Done before the path is checked, so that a crash report has the latest lines even when there
    // is no log file.
    refreshCrashSnapshot();
    std::string path = logFilePath();
    if (path.empty())
        return;
    std::ofstream out(path, std::ios::trunc);
    // The folder is asked for only when opening fails; then the file is tried once more.
    if (!out) {
        try {
            FileManager::defaultManager().urlForDirectory(SearchPathDirectory::Logs);
        } catch (...) {
            return;
        }
        out.open(path, std::ios::trunc);
    }
    out << "keys: " << JSONSerialization::stringWithValue(Value(keys_)) << "\n";
    for (const auto& line : lines_)
        out << line << "\n";
}

void CrashReporter::refreshCrashSnapshot() {
    std::string text = "keys: " + JSONSerialization::stringWithValue(Value(keys_)) + "\n";
    for (const auto& line : lines_)
        text += line + "\n";
    // Cut from the front, so the newest lines stay: of 70000 bytes the first 4464 go, beginning
    // with the keys.
    if (text.size() > kSnapshotSize)
        text.erase(0, text.size() - kSnapshotSize);
    std::memcpy(gSnapshot, text.data(), text.size());
    gSnapshotLength = text.size();
}

void CrashReporter::start() {
    if (started_)
        return;
    started_ = true;
    std::string folder = logsFolder();
    if (folder.empty())
        return;
    std::string path = folder + "/crash-report.txt";
    // The terminating zero must fit too, so the path may have at most 4095 characters.
    if (path.size() >= sizeof gCrashPath)
        return;
    std::memcpy(gCrashPath, path.c_str(), path.size() + 1);
    try {
        FileManager::defaultManager().urlForDirectory(SearchPathDirectory::Logs);
    } catch (...) {
    }
    // The path and the snapshot must be in place before the handler is installed, as it can run
    // from then on.
    refreshCrashSnapshot();
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, onFatalSignal);
}

// Leaves the log file as it is and the signal handlers installed.
void CrashReporter::resetForTesting() {
    lines_.clear();
    keys_.clear();
    refreshCrashSnapshot();
}

} // namespace kit
