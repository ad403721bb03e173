/*
 * Looks for a module file in a fixed order of folders, opens the first one that exists and looks
 * up its entry function. Failures come back as text in the result, with the path concerned.
 */
#include "kit/foundation/detail/ModuleLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace kit {

namespace {
std::vector<std::filesystem::path> candidates(const std::string& fileName) {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    // With the error code a failed read does not throw; it only leaves out the places relative to
    // the program.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        paths.push_back(program.parent_path() / fileName);
        paths.push_back(program.parent_path().parent_path() / fileName);
        // An installed tree moved elsewhere as a whole: bin/ beside lib/.
        paths.push_back(program.parent_path().parent_path() / KIT_MODULE_INSTALL_LIBDIR / fileName);
    }
    // Added in every case, so the list is never empty and load() may take paths.back().
    paths.push_back(std::filesystem::path(KIT_MODULE_INSTALL_DIR) / fileName);
    return paths;
}
} // namespace

ModuleLoader::Result ModuleLoader::load(const std::string& fileName, const std::string& entryName) {
    Result result;
    const auto paths = candidates(fileName);
    for (const auto& path : paths) {
        if (!std::filesystem::exists(path))
            continue;
        result.path = path.string();
        // Local: the module's libraries stay out of the way of anything loaded later.
        void* handle = dlopen(result.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A file that exists but does not open ends the search: later folders are not tried, and
        // the loader's reason is reported for this path.
        if (!handle) {
            const char* reason = dlerror();
            result.error = reason ? reason : "dlopen failed";
            return result;
        }
        result.entry = dlsym(handle, entryName.c_str());
        if (!result.entry)
            result.error = result.path + " has no " + entryName;
        return result;
    }
    result.path = paths.back().string();
    result.error = "no " + fileName + " next to the program or in " + KIT_MODULE_INSTALL_DIR;
    return result;
}

} // namespace kit
