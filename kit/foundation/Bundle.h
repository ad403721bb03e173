#pragma once

#include "kit/foundation/URL.h"
#include "kit/foundation/Value.h"

#include <optional>
#include <string>

namespace kit {

// The app package: its resources folder and its information property list.
// The resources folder is $PREFIX_RESOURCES when set (PREFIX from the app's identity),
// else the first folder holding an Info.plist among: "resources" beside the binary or
// one folder up (build tree), <prefix>/share/<executable name>/resources (installed),
// and the identity's resource folders.
class Bundle {
public:
    static Bundle& main();

    const std::string& resourcePath() const { return resourcePath_; }
    // The path of resource "name.type", or nothing when it is not in the package.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
    std::optional<URL> urlForResource(const std::string& name, const std::string& type) const;

    const Value* objectForInfoDictionaryKey(const std::string& key) const;
    // CFBundleIdentifier, else the executable name: the data folder and the
    // single-instance socket are named after it, so it is never empty.
    std::string bundleIdentifier() const;

    // Tests use a resources folder of their own; the info dictionary is read again.
    void setResourcePathForTesting(const std::string& path);

private:
    Bundle();
    void loadInfo();

    std::string resourcePath_;
    Dictionary info_;
};

} // namespace kit
