/*
 * Redirects the shared file manager, user defaults and bundle to folders of one test, and turns
 * them back in the destructor. Because these objects belong to the whole process, a second fixture
 * alive at the same time would take the paths over from the first. The constructor fills the
 * resources folder before setVersion points the bundle at it.
 */
#include "support/AppFixture.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/UserDefaults.h"
#include "support/FixtureDatabase.h"

#include <filesystem>

namespace test {

AppFixture::AppFixture(const std::string& version) {
    std::filesystem::create_directories(resourcesPath());
    std::filesystem::create_directories(containerPath());
    // The string tables and other files of the real package stay reachable.
    std::string real = kit::Bundle::main().resourcePath();
    for (const auto& entry : std::filesystem::directory_iterator(real)) {
        std::string name = entry.path().filename().string();
        // These two are not linked because the fixture writes its own: SQLite opening a linked
        // verbs.db would change the real package's file.
        if (name != "Info.plist" && name != "verbs.db")
            std::filesystem::create_symlink(entry.path(), resourcesPath() + "/" + name);
    }
    createFixtureDatabase(packagedPath());
    setVersion(version);
    kit::FileManager::defaultManager().setContainerPathForTesting(containerPath());
    kit::UserDefaults::standard().resetForTesting(containerPath() + "/Library/Preferences/test.plist");
}

// The body runs before folder_ is destroyed, so the shared objects have left the folder by then.
AppFixture::~AppFixture() {
    kit::FileManager::defaultManager().setContainerPathForTesting(TestEnvironment::containerPath());
    kit::UserDefaults::standard().resetForTesting(TestEnvironment::containerPath() +
                                                  "/Library/Preferences/test.plist");
    kit::Bundle::main().setResourcePathForTesting("");
}

void AppFixture::setVersion(const std::string& version) {
    kit::PropertyList::writeFile(
        resourcesPath() + "/Info.plist",
        kit::Value(kit::Dictionary{{"CFBundleShortVersionString", kit::Value(version)},
                                   {"CFBundleIdentifier", kit::Value("com.quorvan.frenchverbs")}}));
    kit::Bundle::main().setResourcePathForTesting(resourcesPath());
}

} // namespace test
