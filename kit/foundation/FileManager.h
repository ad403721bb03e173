#pragma once

#include "kit/foundation/URL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

enum class SearchPathDirectory { Document, Library, ApplicationSupport, Caches, Preferences, Logs };

enum class FileType { Regular, Directory, SymbolicLink, Other };

struct FileAttributes {
    FileType type = FileType::Other;
    std::uint64_t size = 0; // in bytes, for a regular file
};

// Files and the app's data folder, laid out like a phone sandbox:
//   <container>/Documents, <container>/Library/Preferences, <container>/Library/Logs, ...
// The container is $PREFIX_HOME when set (PREFIX from the app's identity), else
// $XDG_DATA_HOME/<bundle id> (default ~/.local/share/<bundle id>).
class FileManager {
public:
    static FileManager& defaultManager();

    // The container folder; empty when no home folder can be found.
    std::string containerPath() const;
    // The URL of a standard folder, created when missing. Throws kit::Error when it
    // cannot be located or made.
    URL urlForDirectory(SearchPathDirectory directory) const;
    // The paths of a standard folder in all domains ("~" expanded); empty when none.
    std::vector<std::string> searchPathsForDirectory(SearchPathDirectory directory) const;

    bool fileExistsAtPath(const std::string& path) const;
    // The item at `path` itself (a symbolic link is not followed). Throws kit::Error when
    // there is none.
    FileAttributes attributesOfItemAtPath(const std::string& path) const;
    // Each throws kit::Error with the system's reason on failure.
    void removeItemAtPath(const std::string& path) const;
    void copyItemAtPath(const std::string& from, const std::string& to) const;
    void moveItemAtPath(const std::string& from, const std::string& to) const; // atomic within a folder
    // Forces a file's content to the disk, so that a rename after it cannot expose a
    // half-written file after a power loss.
    void synchronizeFileAtPath(const std::string& path) const;

    // Tests point the container elsewhere; an empty path restores the default rule.
    void setContainerPathForTesting(const std::string& path);

private:
    std::string containerOverride_;
};

} // namespace kit
