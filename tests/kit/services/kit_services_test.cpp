/*
 * Drives the crash reporter and the analytics log, then reads their files back to see what reached
 * the disk. Both work through process-wide state, so a test first resets the reporter or removes
 * the old file. The fatal signal is raised in a forked child, which leaves the test process alive
 * to inspect the report.
 */
#include "kit/foundation/FileManager.h"
#include "kit/foundation/JSONSerialization.h"
#include "kit/services/Analytics.h"
#include "kit/services/CrashReporter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A file that can't be opened gives an empty string, so a search for expected text then fails,
// while a search for absent text would pass.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(CrashReporter, KeepsABoundedLogWithKeysOnDisk) {
    auto& reporter = kit::CrashReporter::shared();
    reporter.resetForTesting();
    for (int i = 0; i < 250; ++i)
        reporter.log("line %d of %@", {std::int64_t{i}, std::string("test")});
    reporter.setCustomValue(kit::Value(true), "IncludeEnglish");
    reporter.setCustomValue(kit::Value("de"), "TranslationLanguage");
    ASSERT_EQ(reporter.lines().size(), kit::CrashReporter::maxLines);
    EXPECT_EQ(reporter.lines().front(), "line 50 of test");
    EXPECT_EQ(reporter.lines().back(), "line 249 of test");
    std::string onDisk = readFile(reporter.logFilePath());
    EXPECT_NE(onDisk.find("\"TranslationLanguage\":\"de\""), std::string::npos);
    EXPECT_NE(onDisk.find("line 249 of test"), std::string::npos);
    EXPECT_EQ(onDisk.find("line 49 of test"), std::string::npos);
}

TEST(CrashReporter, AFatalSignalLeavesAReportWithLinesAndKeys) {
    std::string report = test::TestEnvironment::containerPath() + "/Library/Logs/crash-report.txt";
    // A report left by an earlier run would satisfy the searches below. Removing a path that
    // doesn't exist is not an error.
    std::filesystem::remove(report);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto& reporter = kit::CrashReporter::shared();
        reporter.start();
        reporter.log("An error occurred when reading list of verbs: %@ (%d)",
                     {std::string("disk I/O error"), std::int64_t{10}});
        reporter.setCustomValue(kit::Value("fr-FR"), "Locale");
        std::raise(SIGSEGV);
        // Reached only if the signal fails to end the child. The child then exits normally,
        // WIFSIGNALED is false and the test fails, and the child never goes on to run the
        // remaining tests.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    std::string text = readFile(report);
    EXPECT_NE(text.find("Fatal signal 11"), std::string::npos) << text;
    EXPECT_NE(text.find("reading list of verbs: disk I/O error (10)"), std::string::npos);
    EXPECT_NE(text.find("\"Locale\":\"fr-FR\""), std::string::npos);
}

TEST(Analytics, RecordsEventsAndPropertiesOnlyWhileCollectionIsOn) {
    std::filesystem::remove(kit::Analytics::logFilePath());
    kit::Analytics::setAnalyticsCollectionEnabled(true);
    kit::Analytics::logEvent("select_content",
                             {{"item_id", kit::Value("12")}, {"item_name", kit::Value("aller")}});
    kit::Analytics::setAnalyticsCollectionEnabled(false);
    kit::Analytics::logEvent("verb_list");
    kit::Analytics::setUserProperty("true", "is_native_ads");
    kit::Analytics::setAnalyticsCollectionEnabled(true);
    kit::Analytics::setUserProperty("false", "is_interstitial_ads");

    std::ifstream in(kit::Analytics::logFilePath());
    std::vector<kit::Value> records;
    for (std::string line; std::getline(in, line);)
        records.push_back(*kit::JSONSerialization::valueWithString(line));
    // Four calls were made, but the event and the property sent while collection was off leave no
    // record, not even after it is turned on again.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(*records[0].find("event"), kit::Value("select_content"));
    EXPECT_EQ(*records[0].find("parameters")->find("item_name"), kit::Value("aller"));
    EXPECT_EQ(*records[1].find("user_property"), kit::Value("is_interstitial_ads"));
    EXPECT_TRUE(kit::Analytics::isCollectionEnabled());
}
