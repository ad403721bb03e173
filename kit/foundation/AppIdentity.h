#pragma once

#include <string>
#include <vector>

namespace kit {

// Who the running app is, as far as the platform must know before it can read the app's
// information property list (which gives the bundle identifier, name and version): the
// names the desktop knows it by, the prefix of the environment variables that move its
// folders, and where its packaged resources may be. The app hands it to `applicationMain`;
// test programs adopt the app's identity the same way.
struct AppIdentity {
    // The program's name, for the desktop session and the usage text; the running
    // program's file name when empty.
    std::string executableName;
    // The desktop entry's name, without ".desktop"; the executable name when empty.
    std::string desktopFileName;
    // PREFIX for PREFIX_HOME (the data folder), PREFIX_RESOURCES (the resources folder)
    // and PREFIX_IDIOM ("phone"); with no prefix no variable is read.
    std::string environmentPrefix;
    // Folders that may hold the packaged resources, tried in order after the environment
    // variable and the folders beside the executable.
    std::vector<std::string> resourceFolders;

    // The identity in force: the adopted one, else an empty one.
    static const AppIdentity& current();
    // Makes `identity` the one in force. Call it first, before the bundle, the file
    // manager or the settings are used: they read it once.
    static void adopt(AppIdentity identity);

    std::string name() const;
    std::string desktopName() const;
    // The name of the variable PREFIX_<suffix>, or "" without a prefix.
    std::string environmentVariable(const std::string& suffix) const;
    // The value of PREFIX_<suffix>; "" when it is unset or there is no prefix.
    std::string environment(const std::string& suffix) const;
};

} // namespace kit
