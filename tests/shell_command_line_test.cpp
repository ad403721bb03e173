// The app's program run from a terminal, while an instance of it is running.
#include "kit/foundation/Bundle.h"
#include "kit/foundation/MainQueue.h"
#include "kit/services/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CommandLine, HelpAndVersionPrintTheirTextAndNeverReachTheRunningWindow) {
    test::TemporaryFolder folder;
    // The running instance, where the program looks for it: its socket in the
    // temporary folder, named after the bundle identifier.
    kit::SingleInstance running(folder.path() + "/" +
                                kit::SingleInstance::defaultName(kit::Bundle::main().bundleIdentifier()));
    ASSERT_EQ(running.claim("", 100), kit::SingleInstance::Role::first);
    std::vector<std::string> received;
    ASSERT_TRUE(running.listen([&](const std::string& message) { received.push_back(message); }));

    auto* version = kit::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    ASSERT_TRUE(version && version->asString());
    struct Case {
        const char* option;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{"--help", "Usage: french-verbs [--shortcut TYPE] [--phone]\n"},
                                           {"--help", "  com.quorvan.shortcut.history  (History)\n"},
                                           {"--help", "  FRENCH_VERBS_HOME "},
                                           {"--version", "French Verbs " + *version->asString()}}) {
        QProcess program;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", QString::fromStdString(folder.path()));
        environment.insert("FRENCH_VERBS_HOME", QString::fromStdString(folder.file("home")));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(FV_APP_BINARY, {c.option});
        ASSERT_TRUE(program.waitForFinished(10000)) << c.option << " did not exit";
        EXPECT_EQ(program.exitCode(), 0) << c.option;
        std::string output = program.readAllStandardOutput().toStdString();
        EXPECT_NE(output.find(c.expected), std::string::npos) << c.option << " printed:\n" << output;
    }
    kit::MainQueue::runFor(0.1);
    EXPECT_TRUE(received.empty()) << "the running window was called " << received.size() << " times";
}

// The launch benchmark times the whole program: asked to, it must quit by itself once its
// first frame is on screen, and say nothing about it.
TEST(CommandLine, AskedForALaunchMeasurementTheProgramQuitsAfterItsFirstFrame) {
    test::TemporaryFolder folder;
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(folder.path()));
    environment.insert("FRENCH_VERBS_HOME", QString::fromStdString(folder.file("home")));
    environment.insert("FRENCH_VERBS_QUIT_AFTER_FIRST_FRAME", "1");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(FV_APP_BINARY, {});
    ASSERT_TRUE(program.waitForFinished(20000)) << "still running after its first frame";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.file("home") + "/Documents/verbs.db")) << "it did not launch";
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
}

} // namespace
