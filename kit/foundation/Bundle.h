#pragma once

#include "kit/foundation/URL.h"
#include "kit/foundation/Value.h"

#include <optional>
#include <string>

namespace kit {

// The app package: its resources folder and its information property list.
// The resources folder is $FRENCH_VERBS_RESOURCES when set, else "resources" next to
// the binary (build tree), else <prefix>/share/french-verbs/resources.
class Bundle {
public:
    static Bundle& main();

    const std::string& resourcePath() const { return resourcePath_; }
    // The path of resource "name.type", or nothing when it is not in the package.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
    std::optional<URL> urlForResource(const std::string& name, const std::string& type) const;

    const Dictionary& infoDictionary() const;
    const Value* objectForInfoDictionaryKey(const std::string& key) const;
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
