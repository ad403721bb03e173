#pragma once

#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/Value.h"

#include <deque>
#include <string>
#include <vector>

namespace kit {

// A local crash reporter: log lines and custom keys are kept in a bounded log file in
// the container's Library/Logs folder; a fatal signal writes a crash report with them.
class CrashReporter {
public:
    static CrashReporter& shared();

    void log(const std::string& formatLine, const std::vector<FormatArgument>& arguments = {});
    void setCustomValue(const Value& value, const std::string& key);

    const std::deque<std::string>& lines() const { return lines_; }
    const Dictionary& customValues() const { return keys_; }
    std::string logFilePath() const;

    // Installs the fatal-signal handler; called by the services' configuration.
    void start();
    void resetForTesting();

    static constexpr std::size_t maxLines = 200;

private:
    void persist();
    void refreshCrashSnapshot();

    std::deque<std::string> lines_;
    Dictionary keys_;
    bool started_ = false;
};

} // namespace kit
