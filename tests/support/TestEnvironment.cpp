/*
 * Gives a test binary its surroundings: an offscreen Qt application and a temporary container that
 * FileManager and UserDefaults are pointed at. The container's path is a file-level variable, set
 * by the TestEnvironment constructor, so containerPath() is empty before that.
 */
#include "support/TestEnvironment.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "shell/AppIdentity.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test {

namespace {
std::string gContainer;

std::string makeTemporaryFolder(const char* pattern) {
    // mkdtemp replaces the trailing X characters in place, so it needs a writable copy of the
    // pattern.
    std::string templ = (std::filesystem::temp_directory_path() / pattern).string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    return templ;
}
} // namespace

bool libraryIsMapped(const std::string& fileName) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + fileName) != std::string::npos)
            return true;
    return false;
}

struct TestEnvironment::State {
    std::unique_ptr<QApplication> app;
};

TestEnvironment::TestEnvironment(int& argc, char** argv) : state_(std::make_unique<State>()) {
    // As main() does, before anything reads a folder.
    kit::AppIdentity::adopt(appIdentity());
    // Qt reads this variable when the application object is made, so it is set first. A value from
    // outside wins, which lets the tests run on a real display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    state_->app = std::make_unique<QApplication>(argc, argv);
    gContainer = makeTemporaryFolder("fv-test-XXXXXX");
    kit::FileManager::defaultManager().setContainerPathForTesting(gContainer);
    kit::UserDefaults::standard().resetForTesting(gContainer + "/Library/Preferences/test.plist");
}

TestEnvironment::~TestEnvironment() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(gContainer, ec);
}

const std::string& TestEnvironment::containerPath() {
    return gContainer;
}

bool runMainQueueUntil(const std::function<bool()>& done, double timeout) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    // The condition is tested before the clock, so work that completes in the last slice still
    // counts as done.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        kit::MainQueue::runFor(0.002);
    }
    return true;
}

TemporaryFolder::TemporaryFolder() : path_(makeTemporaryFolder("fv-tmp-XXXXXX")) {}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace test
