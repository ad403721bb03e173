/*
 * Keeps one identity for the whole process and fills in its empty names when they are asked for.
 * Adopting assigns into the same object, so references taken from current earlier see the new
 * values.
 */
#include "kit/foundation/AppIdentity.h"

#include <cstdlib>
#include <filesystem>

namespace kit {

namespace {
AppIdentity& inForce() {
    static AppIdentity identity;
    return identity;
}
} // namespace

const AppIdentity& AppIdentity::current() {
    return inForce();
}

void AppIdentity::adopt(AppIdentity identity) {
    inForce() = std::move(identity);
}

std::string AppIdentity::name() const {
    if (!executableName.empty())
        return executableName;
    // A link that cannot be read gives an empty path rather than an exception, and the name
    // becomes "app".
    std::error_code ec;
    std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    return program.empty() ? "app" : program;
}

std::string AppIdentity::desktopName() const {
    return desktopFileName.empty() ? name() : desktopFileName;
}

std::string AppIdentity::environmentVariable(const std::string& suffix) const {
    // Prefix "DEMO" and suffix "HOME" give "DEMO_HOME".
    return environmentPrefix.empty() ? "" : environmentPrefix + "_" + suffix;
}

std::string AppIdentity::environment(const std::string& suffix) const {
    std::string variable = environmentVariable(suffix);
    if (variable.empty())
        return "";
    const char* value = std::getenv(variable.c_str());
    return value ? value : "";
}

} // namespace kit
