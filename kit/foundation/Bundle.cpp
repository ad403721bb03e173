/*
 * Finds the resources folder once, when the bundle is first used, and loads the property list in
 * it. Resource lookups then build paths under that folder, while key lookups read the loaded
 * dictionary. The identity must be adopted before the first use, as the folder search depends on
 * it.
 */
#include "kit/foundation/Bundle.h"

#include "kit/foundation/AppIdentity.h"
#include "kit/foundation/PropertyList.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace kit {

namespace {
std::string findResourcePath() {
    const AppIdentity& identity = AppIdentity::current();
    // The variable wins outright: its folder is taken even when it holds no Info.plist.
    if (std::string env = identity.environment("RESOURCES"); !env.empty())
        return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    if (!ec) {
        fs::path dir = exe.parent_path();
        // A program at /opt/demo/bin/demo tries /opt/demo/bin/resources, then /opt/demo/resources,
        // then /opt/demo/share/demo/resources if its name is demo.
        candidates = {dir / "resources", dir.parent_path() / "resources",
                      dir.parent_path() / "share" / identity.name() / "resources"};
    }
    for (const auto& folder : identity.resourceFolders)
        candidates.emplace_back(folder);
    for (const auto& candidate : candidates) {
        if (fs::exists(candidate / "Info.plist", ec))
            return candidate.string();
    }
    // Nothing found: resources are then missing, one by one, where they are used.
    return candidates.empty() ? "resources" : candidates.front().string();
}
} // namespace

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle() : resourcePath_(findResourcePath()) {
    loadInfo();
}

void Bundle::loadInfo() {
    // Cleared first, so a missing or unreadable list leaves no entries from the folder used
    // before.
    info_.clear();
    auto root = PropertyList::readFile(resourcePath_ + "/Info.plist");
    if (root && root->asDictionary())
        info_ = *root->asDictionary();
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    // "icon" with type "png" gives "icon.png"; an empty type leaves the name as it is.
    std::string file = type.empty() ? name : name + "." + type;
    // Resource names never leave the package folder.
    if (file.empty() || file.find("..") != std::string::npos || file.front() == '/')
        return std::nullopt;
    std::string path = resourcePath_ + "/" + file;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    return path;
}

std::optional<URL> Bundle::urlForResource(const std::string& name, const std::string& type) const {
    auto path = pathForResource(name, type);
    if (!path)
        return std::nullopt;
    return URL::fileURLWithPath(*path);
}

// The pointer leads into info_, so it must not be kept across setResourcePathForTesting, which
// loads the dictionary again.
const Value* Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto it = info_.find(key);
    return it == info_.end() ? nullptr : &it->second;
}

std::string Bundle::bundleIdentifier() const {
    if (auto* v = objectForInfoDictionaryKey("CFBundleIdentifier"); v && v->asString())
        return *v->asString();
    return AppIdentity::current().name();
}

void Bundle::setResourcePathForTesting(const std::string& path) {
    // An empty path brings back the normal folder search.
    resourcePath_ = path.empty() ? findResourcePath() : path;
    loadInfo();
}

} // namespace kit
