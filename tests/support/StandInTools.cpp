/*
 * Writes small shell scripts into a temporary folder that becomes the whole PATH, and reads back
 * what they were called with. Each script appends its arguments to a file named after it plus
 * ".calls", which calls() parses.
 */
#include "support/StandInTools.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

namespace {
// Separators that no argument of the tests holds: one after each argument, one after each run.
constexpr char argumentEnd = '\036';
constexpr char runEnd = '\035';
} // namespace

StandInTools::StandInTools() {
    // An unset PATH is remembered as such, so the destructor can unset it again instead of leaving
    // it empty.
    if (const char* path = std::getenv("PATH")) {
        hadPath_ = true;
        oldPath_ = path;
    }
    setenv("PATH", folder_.path().c_str(), 1);
}

StandInTools::~StandInTools() {
    if (hadPath_)
        setenv("PATH", oldPath_.c_str(), 1);
    else
        unsetenv("PATH");
}

void StandInTools::install(const std::string& name, int status, const std::string& output, double delay) {
    // Single quotes for the shell: it's becomes 'it'\''s'.
    auto quote = [](const std::string& text) {
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    };
    const std::string script = folder_.file(name);
    std::ofstream out(script);
    // The separators go into printf as octal escapes, \36 and \35. The stream must return to
    // decimal afterwards, or an exit status of 8 would be written as 10.
    out << "#!/bin/sh\n"
        << "{ for a in \"$@\"; do printf '%s\\" << std::oct << int(argumentEnd)
        << "' \"$a\"; done; printf '\\" << int(runEnd) << std::dec << "'; } >> " << quote(script + ".calls")
        << "\n";
    if (delay > 0)
        out << "/bin/sleep " << delay << "\n";
    if (!output.empty())
        out << "printf '%s\\n' " << quote(output) << "\n";
    out << "exit " << status << "\n";
    out.close();
    chmod(script.c_str(), 0755);
}

void StandInTools::remove(const std::string& name) {
    // The record of calls stays, so calls() still answers after removal.
    std::filesystem::remove(folder_.file(name));
}

std::vector<std::vector<std::string>> StandInTools::calls(const std::string& name) const {
    std::ifstream in(folder_.file(name) + ".calls", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Two arguments a and b are stored as a\36b\36\35 and give one run {a, b}; a run without
    // arguments gives an empty list. A missing file gives no runs.
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> arguments;
    std::string current;
    for (char c : text.str()) {
        if (c == argumentEnd) {
            arguments.push_back(current);
            current.clear();
        } else if (c == runEnd) {
            runs.push_back(arguments);
            arguments.clear();
        } else {
            current += c;
        }
    }
    return runs;
}

} // namespace test
