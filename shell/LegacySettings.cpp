#include "shell/LegacySettings.h"

#include "kit/foundation/Error.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/URL.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "store/SettingsKeys.h"

#include <optional>

namespace {
std::optional<bool> numberAsBool(const kit::Value* value) {
    if (!value)
        return std::nullopt;
    if (auto b = value->asBool())
        return *b;
    if (auto d = value->asReal())
        return *d != 0;
    return std::nullopt;
}

void copyValues(const kit::Value& root) {
    auto& defaults = kit::UserDefaults::standard();
    if (auto value = numberAsBool(root.find("IncludeEnglish")))
        defaults.setBool(SettingsKeys::IncludeEnglish, *value);
    if (auto* value = root.find("SearchFrom"); value && value->asString())
        defaults.setString(SettingsKeys::SearchFrom, *value->asString());
    // The old app's switch for searching conjugated forms is the one the search reads now.
    if (auto value = numberAsBool(root.find("SearchConjugations")))
        defaults.setBool(SettingsKeys::IncludeConjugations, *value);
    if (auto value = numberAsBool(root.find("SortByLang")))
        defaults.setBool(SettingsKeys::SortByLang, *value);
}
} // namespace

void LegacySettings::migrate() {
    auto& files = kit::FileManager::defaultManager();
    auto paths = files.searchPathsForDirectory(kit::SearchPathDirectory::Document);
    if (paths.empty() || paths.front().empty())
        return;
    kit::URL legacy = kit::URL::fileURLWithPath(paths.front()).appendingPathComponent(fileName);
    // Only a plain file is the old settings: anything else of that name (a folder of
    // the user's, say) is neither read nor deleted.
    kit::FileAttributes attributes;
    try {
        attributes = files.attributesOfItemAtPath(legacy.path());
    } catch (const kit::Error&) {
        return; // nothing there
    }
    if (attributes.type != kit::FileType::Regular)
        return;

    // A file that is not a readable dictionary property list is deleted with nothing copied.
    auto root = kit::PropertyList::readFile(legacy.path());
    if (root && root->asDictionary())
        copyValues(*root);

    try {
        files.removeItemAtPath(legacy.path());
    } catch (const kit::Error& error) {
        kit::CrashReporter::shared().log("Unable to delete file. Will try again later. %@", {error.what()});
    }
}
