/*
 * Locates the app's data folders and does basic file work on top of std::filesystem and POSIX
 * calls. Folder lookups build on each other: containerPath picks the root, searchPathsForDirectory
 * appends the standard subfolder, and urlForDirectory also creates it on disk. The operations that
 * change files report failure through throwFileError, which turns a system error code into an
 * Error with the path and the system's message. The only state is the container override, which
 * takes precedence over the environment.
 */
#include "kit/foundation/FileManager.h"

#include "kit/foundation/AppIdentity.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace kit {

namespace {
const char* kDomain = "NSCocoaErrorDomain";

// Paths are relative to the container. The empty string after the switch is reached only by a
// value outside the enumeration.
std::string subfolder(SearchPathDirectory directory) {
    switch (directory) {
    case SearchPathDirectory::Document:
        return "Documents";
    case SearchPathDirectory::Library:
        return "Library";
    case SearchPathDirectory::ApplicationSupport:
        return "Library/Application Support";
    case SearchPathDirectory::Caches:
        return "Library/Caches";
    case SearchPathDirectory::Preferences:
        return "Library/Preferences";
    case SearchPathDirectory::Logs:
        return "Library/Logs";
    }
    return "";
}

// Being noreturn, it lets callers go on after a failed check without an else branch. The message
// reads: what, the quoted path, a colon, then the system's text.
[[noreturn]] void throwFileError(const std::string& what, const std::string& path,
                                 const std::error_code& ec) {
    throw Error(kDomain, ec.value(), what + " \"" + path + "\": " + ec.message());
}
} // namespace

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

std::string FileManager::containerPath() const {
    // The order decides the layout: an override or the app's own HOME variable is used as the
    // container itself, while the general data folder gets the bundle identifier appended so that
    // apps do not share one.
    if (!containerOverride_.empty())
        return containerOverride_;
    if (std::string home = AppIdentity::current().environment("HOME"); !home.empty())
        return home;
    std::string base;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and the lookup
    // goes on to HOME. With HOME=/home/me the base becomes /home/me/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        return "";
    return base + "/" + Bundle::main().bundleIdentifier();
}

std::vector<std::string> FileManager::searchPathsForDirectory(SearchPathDirectory directory) const {
    std::string container = containerPath();
    if (container.empty())
        return {};
    // Only builds the path; the folder need not exist.
    return {container + "/" + subfolder(directory)};
}

URL FileManager::urlForDirectory(SearchPathDirectory directory) const {
    auto paths = searchPathsForDirectory(directory);
    if (paths.empty())
        throw Error(kDomain, 4, "The folder for the app's data could not be located: no home folder is set.");
    std::error_code ec;
    // Makes missing parents too, and an existing folder is no error, so repeated calls are
    // harmless. The check after it covers a path that turns out to be something other than a
    // folder.
    fs::create_directories(paths.front(), ec);
    if (ec || !fs::is_directory(paths.front()))
        throwFileError("The folder could not be made", paths.front(),
                       ec ? ec : std::make_error_code(std::errc::not_a_directory));
    return URL::fileURLWithPath(paths.front());
}

bool FileManager::fileExistsAtPath(const std::string& path) const {
    std::error_code ec;
    // Follows symbolic links, so a link whose target is gone counts as missing here, though
    // attributesOfItemAtPath still describes it. An error while looking also gives false.
    return fs::exists(path, ec);
}

FileAttributes FileManager::attributesOfItemAtPath(const std::string& path) const {
    std::error_code ec;
    // symlink_status looks at the link rather than its target; with status the SymbolicLink case
    // below could not be reached.
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status))
        throwFileError("No such file", path,
                       ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    FileAttributes attributes;
    switch (status.type()) {
    case fs::file_type::regular:
        attributes.type = FileType::Regular;
        attributes.size = fs::file_size(path, ec);
        break;
    case fs::file_type::directory:
        attributes.type = FileType::Directory;
        break;
    case fs::file_type::symlink:
        attributes.type = FileType::SymbolicLink;
        break;
    default:
        break;
    }
    return attributes;
}

void FileManager::removeItemAtPath(const std::string& path) const {
    std::error_code ec;
    // remove_all treats a missing path as success, so absence has to be checked first. Looking at
    // the link itself lets a dangling link be removed as well.
    if (!fs::exists(fs::symlink_status(path, ec)))
        throwFileError("No such file", path, std::make_error_code(std::errc::no_such_file_or_directory));
    fs::remove_all(path, ec);
    if (ec)
        throwFileError("The file could not be removed", path, ec);
}

// Copies one regular file to a path that must not exist yet. The kernel copies the data where it
// can, else a read and write loop does. Errors are gathered in a code first, so that both
// descriptors are closed before anything is thrown.
void FileManager::copyItemAtPath(const std::string& from, const std::string& to) const {
    const std::string what = "The file could not be copied from \"" + from + "\" to";
    auto systemError = [](int code) { return std::error_code(code, std::generic_category()); };
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throwFileError(what, to, systemError(errno));
    struct stat info;
    int code = 0;
    // errno is saved at once because the close below may overwrite it.
    if (::fstat(in, &info) != 0)
        code = errno;
    else if (!S_ISREG(info.st_mode))
        code = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (code) {
        ::close(in);
        throwFileError(what, to, systemError(code));
    }
    // O_EXCL makes creation fail if anything is already at the target, so nothing is overwritten,
    // and the unlink at the end removes a file this call created. Only the permission bits are
    // carried over, further limited by the umask.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777);
    if (out < 0) {
        code = errno;
        ::close(in);
        throwFileError(code == EEXIST ? "A file already exists at" : what, to, systemError(code));
    }
    // The system's own reason is kept (a full disk says so, not "Input/output error"), and
    // a copy that stops half-way is removed: it would only hold the space it took.
    int failure = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        ssize_t n = 0;
        if (kernelCopy) {
            // Null offsets make the call use and advance both descriptors' own positions. A later
            // switch to read and write therefore continues where the kernel stopped. One call
            // copies at most 1 GiB and may copy less; zero means the end of the input.
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            // These codes say that the kernel cannot copy between this pair of files, not that the
            // data is bad, so the loop goes round again with the buffer.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            buffer.resize(1 << 20);
            n = ::read(in, buffer.data(), buffer.size());
            // write may take only part of the buffer, so the rest is offered again from the new
            // offset. The loop is skipped when the read returned zero or an error.
            for (ssize_t written = 0; n > 0 && written < n;) {
                ssize_t w = ::write(out, buffer.data() + written, static_cast<std::size_t>(n - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    // A write that takes nothing without an error is treated as a full disk;
                    // otherwise the loop could spin forever.
                    failure = w < 0 ? errno : ENOSPC;
                    break;
                }
                written += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failure = errno;
        if (n <= 0 || failure)
            break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts too, but an
    // earlier failure keeps its own reason.
    if (::close(out) != 0 && !failure)
        failure = errno;
    if (failure) {
        ::unlink(to.c_str());
        throwFileError(what, to, systemError(failure));
    }
}

void FileManager::moveItemAtPath(const std::string& from, const std::string& to) const {
    std::error_code ec;
    // An existing file at the target is replaced, unlike in copyItemAtPath. A move to another file
    // system fails, since there is no fallback to copying.
    fs::rename(from, to, ec);
    if (ec)
        throwFileError("The file could not be moved from \"" + from + "\" to", to, ec);
}

void FileManager::synchronizeFileAtPath(const std::string& path) const {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throwFileError("The file could not be opened", path, std::error_code(errno, std::generic_category()));
    int rc = ::fsync(fd);
    // Saved before close, which may change errno.
    int error = errno;
    ::close(fd);
    if (rc != 0)
        throwFileError("The file could not be written to disk", path,
                       std::error_code(error, std::generic_category()));
}

void FileManager::setContainerPathForTesting(const std::string& path) {
    containerOverride_ = path;
}

} // namespace kit
