// The app's program run from a terminal, while an instance of it is running.
#include "kit/foundation/Bundle.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/PropertyList.h"
#include "kit/services/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The app's program, alone with its own temporary and data folders and no screen.
QProcessEnvironment programEnvironment(const std::string& tmp, const std::string& home,
                                       bool quitAfterFirstFrame) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(tmp));
    environment.insert("FRENCH_VERBS_HOME", QString::fromStdString(home));
    if (quitAfterFirstFrame)
        environment.insert("FRENCH_VERBS_QUIT_AFTER_FIRST_FRAME", "1");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

TEST(CommandLine, HelpAndVersionPrintTheirTextAndNeverReachTheRunningWindow) {
    test::TemporaryFolder folder;
    // The running instance, where the program looks for it: its socket in the
    // temporary folder, named after the bundle identifier and the data folder.
    kit::SingleInstance running(
        folder.path() + "/" +
        kit::SingleInstance::defaultName(kit::Bundle::main().bundleIdentifier(), folder.file("home")));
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
        auto environment = programEnvironment(folder.path(), folder.file("home"), false);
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

TEST(CommandLine, EachDataFolderHasItsOwnWindow) {
    const std::string app = kit::Bundle::main().bundleIdentifier();
    test::TemporaryFolder folder;
    const std::string home = folder.file("home");
    std::filesystem::create_directories(home);
    std::filesystem::create_symlink(home, folder.file("link"));
    // One folder however its path is written; another folder is another instance.
    for (const std::string& same :
         {home + "/", folder.path() + "/./home", folder.file("link"), folder.file("other") + "/../home"})
        EXPECT_EQ(kit::SingleInstance::defaultName(app, same), kit::SingleInstance::defaultName(app, home))
            << same;
    EXPECT_NE(kit::SingleInstance::defaultName(app, folder.file("other")),
              kit::SingleInstance::defaultName(app, home));

    // A window runs on `home`: a launch on it hands over; one on another folder starts its own.
    kit::SingleInstance running(folder.path() + "/" + kit::SingleInstance::defaultName(app, home));
    ASSERT_EQ(running.claim("", 100), kit::SingleInstance::Role::first);
    std::vector<std::string> received;
    ASSERT_TRUE(running.listen([&](const std::string& message) { received.push_back(message); }));
    auto launch = [&](const std::string& dataFolder) {
        QProcess program;
        auto environment = programEnvironment(folder.path(), dataFolder, true);
        program.setProcessEnvironment(environment);
        program.start(FV_APP_BINARY, {"--shortcut", "com.quorvan.shortcut.history"});
        // The running window answers from this loop, while the program waits for it.
        QElapsedTimer clock;
        clock.start();
        while (program.state() != QProcess::NotRunning && clock.elapsed() < 20000)
            if (!program.waitForFinished(20))
                kit::MainQueue::runFor(0.02);
        EXPECT_EQ(program.state(), QProcess::NotRunning) << dataFolder << " still running";
        EXPECT_EQ(program.exitCode(), 0) << dataFolder;
    };
    launch(folder.file("second"));
    EXPECT_TRUE(received.empty()) << "the other folder's launch went to the running window";
    EXPECT_TRUE(std::filesystem::exists(folder.file("second") + "/Documents/verbs.db"))
        << "it did not launch";
    launch(folder.file("link"));
    kit::MainQueue::runFor(0.1);
    EXPECT_EQ(received, (std::vector<std::string>{"com.quorvan.shortcut.history"}));
    EXPECT_FALSE(std::filesystem::exists(home + "/Documents")) << "the hand-over launched a window";
}

// The launch benchmark times the whole program: asked to, it must quit by itself once its
// first frame is on screen, and say nothing about it.
TEST(CommandLine, AskedForALaunchMeasurementTheProgramQuitsAfterItsFirstFrame) {
    test::TemporaryFolder folder;
    QProcess program;
    auto environment = programEnvironment(folder.path(), folder.file("home"), true);
    program.setProcessEnvironment(environment);
    program.start(FV_APP_BINARY, {});
    ASSERT_TRUE(program.waitForFinished(20000)) << "still running after its first frame";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.file("home") + "/Documents/verbs.db")) << "it did not launch";
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
}

// Where the app reads its settings, a user's disk can hold anything: the launch neither
// waits on a FIFO nor reads a device without end, and goes on to its first frame.
TEST(CommandLine, ALaunchGoesOnWhateverLiesWhereItReadsItsSettings) {
    namespace fs = std::filesystem;
    struct Case {
        std::string name;
        std::function<void(const std::string& home)> make;
        std::string movedAside; // what the launch moved aside as unreadable, if anything
    };
    const std::string preferences = "/Library/Preferences/com.quorvan.frenchverbs.plist";
    const std::string analyticsState = "/Library/Logs/analytics-state.plist";
    auto fifo = [](const std::string& path) { mkfifo(path.c_str(), 0600); };
    auto zero = [](const std::string& path) { fs::create_symlink("/dev/zero", path); };
    auto settings = [&](const std::string& home, const kit::Dictionary& values) {
        kit::PropertyList::writeFile(home + preferences, kit::Value(values));
    };
    const Case cases[] = {
        {"FIFOs at the preferences, the remote configuration and the analytics state",
         [&](const std::string& home) {
             fifo(home + preferences);
             fifo(home + "/Library/remote_config.plist");
             fifo(home + analyticsState);
         },
         preferences},
        {"links to /dev/zero there",
         [&](const std::string& home) {
             zero(home + preferences);
             zero(home + "/Library/remote_config.plist");
             zero(home + analyticsState);
         },
         preferences},
        {"a FIFO named by the remote configuration source",
         [&](const std::string& home) {
             fifo(home + "/source.plist");
             settings(home, {{"remote_config_source", kit::Value(home + "/source.plist")}});
         },
         ""},
        // A fetch that succeeds has the analytics client read its state.
        {"a FIFO at the analytics state behind a remote configuration that loads",
         [&](const std::string& home) {
             kit::PropertyList::writeFile(home + "/Library/remote_config.plist",
                                          kit::Value(kit::Dictionary{{"is_native_ads", kit::Value("true")}}));
             fifo(home + analyticsState);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        const std::string home = folder.file("home");
        fs::create_directories(home + "/Library/Preferences");
        fs::create_directories(home + "/Library/Logs");
        c.make(home);
        QProcess program;
        auto environment = programEnvironment(folder.path(), home, true);
        program.setProcessEnvironment(environment);
        // Reading without end runs out of memory in a second instead of taking the machine's.
        program.setChildProcessModifier([] {
            rlimit bound{rlim_t{4} << 30, rlim_t{4} << 30};
            setrlimit(RLIMIT_AS, &bound);
        });
        program.start(FV_APP_BINARY, {});
        bool finished = program.waitForFinished(20000);
        if (!finished) {
            program.kill();
            program.waitForFinished();
        }
        EXPECT_TRUE(finished) << "the launch hangs";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_TRUE(fs::exists(home + "/Documents/verbs.db")) << "it did not launch";
        if (!c.movedAside.empty()) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(home + c.movedAside + ".corrupt")));
        }
    }
}

} // namespace
