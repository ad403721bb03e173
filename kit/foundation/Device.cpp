/*
 * Reports facts about the machine by reading small text files under /sys, /proc and /etc, and
 * decides between the phone and pad idioms. The one instance from current() holds two optional
 * overrides, one for the idiom and one for the root folder. File paths pass through systemPath, so
 * setting the root redirects those reads together. Nothing read is cached: a changed file or root
 * shows in the next call.
 */
#include "kit/foundation/Device.h"

#include "kit/foundation/AppIdentity.h"
#include "kit/foundation/ProcessInfo.h"

#include <QString>
#include <QSysInfo>

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

namespace kit {

namespace {

// The first line of a file without surrounding blanks; empty when it cannot be read.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    line.erase(line.begin(), std::find_if_not(line.begin(), line.end(), blank));
    // base() of the reverse iterator points just past the last non-blank character, so the erase
    // starts at the trailing blanks. A line of blanks is already empty by now.
    line.erase(std::find_if_not(line.rbegin(), line.rend(), blank).base(), line.end());
    return line;
}

// os-release assignments: KEY=value, the value bare or in single or double quotes (where a
// backslash escapes the next character).
std::optional<std::map<std::string, std::string>> readOsRelease(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(in, line);) {
        auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        std::string raw = line.substr(equals + 1), value;
        char quote = !raw.empty() && (raw[0] == '"' || raw[0] == '\'') ? raw[0] : 0;
        for (std::size_t i = quote ? 1 : 0; i < raw.size(); ++i) {
            if (quote && raw[i] == quote)
                break;
            // Only double quotes give the backslash a meaning: "a\"b" yields a"b, while in single
            // quotes or a bare value the backslash is kept.
            if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            value += raw[i];
        }
        fields[line.substr(0, equals)] = value;
    }
    return fields;
}

} // namespace

Device& Device::current() {
    static Device device;
    return device;
}

Device::UserInterfaceIdiom Device::userInterfaceIdiom() const {
    // An idiom set in code wins over both the environment and the command line.
    if (idiomOverride_)
        return *idiomOverride_;
    const auto& arguments = ProcessInfo::arguments();
    if (AppIdentity::current().environment("IDIOM") == "phone" ||
        std::find(arguments.begin(), arguments.end(), "--phone") != arguments.end())
        return UserInterfaceIdiom::phone;
    return UserInterfaceIdiom::pad;
}

std::string Device::systemPath(const std::string& path) const {
    // Plain concatenation: callers pass paths that start with a slash, so "/tmp/root" and
    // "/etc/os-release" give "/tmp/root/etc/os-release".
    return systemRoot_ ? *systemRoot_ + path : path;
}

std::optional<std::string> Device::machineIdentifier() const {
    std::string vendor = firstLine(systemPath("/sys/class/dmi/id/sys_vendor"));
    std::string product = firstLine(systemPath("/sys/class/dmi/id/product_name"));
    // With one of the two empty, the sum is just the other, without a stray space.
    if (!vendor.empty() || !product.empty())
        return vendor.empty() || product.empty() ? vendor + product : vendor + " " + product;
    std::string machine;
    // uname would describe the running kernel whatever the root is, so a replaced root takes the
    // type from its own file.
    if (systemRoot_) {
        machine = firstLine(systemPath("/proc/sys/kernel/arch"));
    } else if (utsname names{}; uname(&names) == 0) {
        machine = names.machine;
    }
    if (machine.empty())
        return std::nullopt;
    return machine;
}

std::optional<std::string> Device::operatingSystem() const {
    // The second path is tried only when the first cannot be opened, not when it lacks a field.
    auto fields = readOsRelease(systemPath("/etc/os-release"));
    if (!fields)
        fields = readOsRelease(systemPath("/usr/lib/os-release"));
    if (!fields)
        return std::nullopt;
    // NAME is "Linux" where the file leaves it out.
    std::string name = fields->count("NAME") ? (*fields)["NAME"] : "Linux";
    // The subscript adds an empty VERSION when there is none, which then leaves the name alone as
    // the result.
    std::string version = fields->count("VERSION_ID") ? (*fields)["VERSION_ID"] : (*fields)["VERSION"];
    return version.empty() ? name : name + " " + version;
}

std::string Device::model() const {
    std::string name = firstLine(systemPath("/sys/class/dmi/id/product_name"));
    return name.empty() ? "Linux desktop" : name;
}

} // namespace kit
