/*
 * Checks what happens when the app launches: the database install, the settings, and the fetch of
 * remote values that end up as analytics user properties. Some tests run a whole launch through
 * AppLaunch, while others call setupRemoteConfig on a bare AppDelegate and then turn the main
 * queue until results show. Outcomes are read back from outside, through captured console streams,
 * the analytics log file, the stored defaults and the shared RemoteConfig. Since that config and
 * the log outlive a single test, the fixture clears both before each one.
 */
#include "kit/foundation/JSONSerialization.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/Analytics.h"
#include "kit/services/RemoteConfig.h"
#include "shell/AppDelegate.h"
#include "support/AppFixture.h"
#include "support/AppLaunch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using kit::Value;

namespace {
struct CaptureConsole {
    std::ostringstream text;
    // Initialised after text, whose buffer it needs, so the two members must stay in this order.
    // The destructor body puts the old buffer back while text is still alive, so cout is not left
    // pointing at a dead buffer.
    std::streambuf* old = std::cout.rdbuf(text.rdbuf());
    ~CaptureConsole() { std::cout.rdbuf(old); }
};

// Does for cerr what CaptureConsole does for cout. Declare it before the object whose output is
// wanted, as output written earlier is missed.
struct CaptureErrors {
    std::ostringstream text;
    std::streambuf* old = std::cerr.rdbuf(text.rdbuf());
    ~CaptureErrors() { std::cerr.rdbuf(old); }
};

struct LaunchTest : ::testing::Test {
    test::AppFixture app;

    void SetUp() override {
        kit::RemoteConfig::remoteConfig().resetForTesting();
        // A missing log is no error here: remove just returns false.
        std::filesystem::remove(kit::Analytics::logFilePath());
    }

    // The analytics user properties recorded so far, in order.
    std::vector<std::pair<std::string, std::string>> userProperties() {
        // Reads the log from the start on each call, one JSON record per line. Lines that do not
        // parse or have no user_property are skipped, and a log that does not exist yet gives an
        // empty list. A user_property record must also hold a string under value, because both are
        // dereferenced.
        std::vector<std::pair<std::string, std::string>> out;
        std::ifstream in(kit::Analytics::logFilePath());
        std::string line;
        while (std::getline(in, line)) {
            auto record = kit::JSONSerialization::valueWithString(line);
            if (record && record->find("user_property"))
                out.emplace_back(*record->find("user_property")->asString(),
                                 *record->find("value")->asString());
        }
        return out;
    }

    // Stores the values as a plist and points the remote_config_source default at it, so a fetch
    // needs no network. Call it before the fetch starts.
    void writeRemoteSource(const kit::Dictionary& values) {
        std::string path = app.containerPath() + "/remote.plist";
        kit::PropertyList::writeFile(path, Value(values));
        kit::UserDefaults::standard().setString("remote_config_source", path);
    }
};
} // namespace

TEST_F(LaunchTest, FailedDatabaseInstallStillWritesAndMigratesSettings) {
    // With the packaged database gone the install has nothing to copy, which forces the error
    // path.
    std::filesystem::remove(app.packagedPath());
    std::filesystem::create_directories(app.documentsPath());
    kit::PropertyList::writeFile(app.documentsPath() + "/tallowbrook.plist",
                                 Value(kit::Dictionary{{"SortByLang", Value(false)}}));
    CaptureErrors errors;
    test::AppLaunch launch;
    std::string printed = errors.text.str();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The next search begins at 1 and proves the message is not printed twice.
    EXPECT_EQ(printed.rfind("Unable to initialise database ", 0), 0u) << printed;
    EXPECT_EQ(printed.find("Unable to initialise database ", 1), std::string::npos);
    // The error's description stands apart from the message: its domain, its code and
    // its reason in quotes, one line.
    EXPECT_EQ(printed.rfind("Unable to initialise database Error Domain=NSCocoaErrorDomain Code=", 0), 0u);
    // The first newline is also the last character, so the output is exactly one line.
    EXPECT_EQ(printed.find('\n'), printed.size() - 1);
    EXPECT_EQ(printed.substr(printed.size() - 2), "\"\n");
    EXPECT_EQ(launch.delegate->queue, nullptr);
    auto& defaults = kit::UserDefaults::standard();
    EXPECT_EQ(defaults.objectForKey("IncludeEnglish"), Value(true));
    // The legacy value wins over the first-run value written just before.
    EXPECT_EQ(defaults.objectForKey("SortByLang"), Value(false));
    EXPECT_FALSE(std::filesystem::exists(app.documentsPath() + "/tallowbrook.plist"));
}

TEST_F(LaunchTest, SuccessfulLaunchOpensTheQueueOnTheWorkingCopy) {
    test::AppLaunch launch;
    ASSERT_NE(launch.delegate->queue, nullptr);
    EXPECT_EQ(launch.delegate->queue->path(), app.workingCopyPath());
    // Compares addresses: the delegate must hold the shared instance, not another one.
    EXPECT_EQ(launch.delegate->remoteConfig, &kit::RemoteConfig::remoteConfig());
}

TEST_F(LaunchTest, FailedFetchSetsNoUserProperty) {
    kit::UserDefaults::standard().setString("remote_config_source", app.containerPath() + "/missing.plist");
    AppDelegate delegate;
    delegate.setupRemoteConfig();
    auto& config = kit::RemoteConfig::remoteConfig();
    // The fetch finishes on a later turn of the main queue, so the test keeps turning it until the
    // status leaves NoFetchYet.
    ASSERT_TRUE(test::runMainQueueUntil(
        [&] { return config.lastFetchStatus() != kit::RemoteConfigFetchStatus::NoFetchYet; }));
    EXPECT_EQ(config.lastFetchStatus(), kit::RemoteConfigFetchStatus::Failure);
    // The completion was queued with the result; one more turn has run it.
    kit::MainQueue::runFor(0);
    EXPECT_TRUE(userProperties().empty());
}

TEST_F(LaunchTest, SuccessfulFetchSetsBothUserPropertiesEmptyWhenAbsent) {
    // Without the bundled defaults, is_interstitial_ads has no value from any source and must be
    // reported as an empty string rather than left out.
    std::filesystem::remove(app.resourcesPath() + "/RemoteConfigDefaults.plist");
    writeRemoteSource({{"is_native_ads", Value("true")}});
    AppDelegate delegate;
    CaptureConsole console;
    delegate.setupRemoteConfig();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return userProperties().size() >= 2; }));
    kit::MainQueue::runFor(0); // the activation's completion, queued before the properties were set
    EXPECT_EQ(userProperties(), (std::vector<std::pair<std::string, std::string>>{
                                    {"is_native_ads", "true"}, {"is_interstitial_ads", ""}}));
    EXPECT_EQ(kit::RemoteConfig::remoteConfig().configValueForKey("is_native_ads").stringValue, "true");
    // A first activation brings in a new value, so the message about failing to activate must not
    // appear.
    EXPECT_EQ(console.text.str(), "");
}

TEST_F(LaunchTest, ActivationWithoutChangeIsReported) {
    writeRemoteSource({{"is_native_ads", Value("false")}});
    auto& config = kit::RemoteConfig::remoteConfig();
    // Fetches and activates the same values in advance, so that the delegate's own activation
    // later finds nothing new.
    config.setDefaultsFromPlistFileName("RemoteConfigDefaults");
    config.fetchWithExpirationDuration(0, nullptr);
    config.activateWithCompletion(nullptr);
    kit::MainQueue::runFor(0);

    AppDelegate delegate;
    CaptureConsole console;
    delegate.setupRemoteConfig();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !console.text.str().empty(); }));
    EXPECT_EQ(console.text.str(), "Unable to activate properties\n");
    // The remote source names only is_native_ads, so this "false" comes from the bundled defaults.
    // It also shows that the properties are set even when activation reports no change.
    EXPECT_EQ(userProperties().back(), (std::pair<std::string, std::string>{"is_interstitial_ads", "false"}));
}
