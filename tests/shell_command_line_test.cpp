// The app's program run from a terminal, while an instance of it is running.
#include "kit/foundation/Bundle.h"
#include "kit/foundation/MainQueue.h"
#include "kit/services/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CommandLine, HelpAndVersionPrintTheirTextAndNeverReachTheRunningWindow) {
    test::TemporaryFolder folder;
    // The running instance, where the program looks for it: its socket in the
    // temporary folder, named after the bundle identifier and the data folder.
    kit::SingleInstance running(
        folder.path() + "/" +
        kit::SingleInstance::defaultName(kit::Bundle::main().bundleIdentifier(), folder.file("home")));
    // This process must hold the first role. Otherwise nobody would be there to be called, and the
    // check at the end would prove nothing.
    ASSERT_EQ(running.claim("", 100), kit::SingleInstance::Role::first);
    std::vector<std::string> received;
    ASSERT_TRUE(running.listen([&](const std::string& message) { received.push_back(message); }));

    auto* version = kit::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    // The expected version text below dereferences this entry, so the test stops here if it is
    // missing.
    ASSERT_TRUE(version && version->asString());
    // One run of the program with one piece of text to look for. The help is run three times, for
    // its usage line, a shortcut type and an environment variable.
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
        // With the same temporary folder and the same data folder as `running`, the program works
        // out the same socket name. A call to the running window would therefore really arrive.
        environment.insert("TMPDIR", QString::fromStdString(folder.path()));
        environment.insert("FRENCH_VERBS_HOME", QString::fromStdString(folder.file("home")));
        // Qt's offscreen platform needs no display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(FV_APP_BINARY, {c.option});
        // False after 10 s, and also if the program could not be started. The main queue stands
        // still during this wait, so the options must not depend on an answer from the running
        // instance.
        ASSERT_TRUE(program.waitForFinished(10000)) << c.option << " did not exit";
        EXPECT_EQ(program.exitCode(), 0) << c.option;
        std::string output = program.readAllStandardOutput().toStdString();
        EXPECT_NE(output.find(c.expected), std::string::npos) << c.option << " printed:\n" << output;
    }
    // Gives a message sent meanwhile the time to arrive, so that an empty list means something.
    kit::MainQueue::runFor(0.1);
    EXPECT_TRUE(received.empty()) << "the running window was called " << received.size() << " times";
}

TEST(CommandLine, EachDataFolderHasItsOwnWindow) {
    const std::string app = kit::Bundle::main().bundleIdentifier();
    test::TemporaryFolder folder;
    const std::string home = folder.file("home");
    // The folder has to exist for the link to lead somewhere. "other" is never created, so a path
    // through it must be reduced to the same name without its being on the disk.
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
    // Starts the program on the given data folder with the history shortcut and waits for its end.
    // The temporary folder is the same for both launches, so only the data folder decides whether
    // `running` is found.
    auto launch = [&](const std::string& dataFolder) {
        QProcess program;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", QString::fromStdString(folder.path()));
        environment.insert("FRENCH_VERBS_HOME", QString::fromStdString(dataFolder));
        // Makes a program that opens its own window end by itself, so the wait below ends in both
        // cases.
        environment.insert("FRENCH_VERBS_QUIT_AFTER_FIRST_FRAME", "1");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(FV_APP_BINARY, {"--shortcut", "com.quorvan.shortcut.history"});
        // The running window answers from this loop, while the program waits for it.
        QElapsedTimer clock;
        clock.start();
        // Waits 20 ms for the program, then turns the queue for 20 ms, for up to 20 s in all. A
        // single blocking wait would keep the running instance from answering the program that
        // waits for it.
        while (program.state() != QProcess::NotRunning && clock.elapsed() < 20000)
            if (!program.waitForFinished(20))
                kit::MainQueue::runFor(0.02);
        // A program still running here is killed when the QProcess is destroyed, so it does not
        // outlive the test.
        EXPECT_EQ(program.state(), QProcess::NotRunning) << dataFolder << " still running";
        EXPECT_EQ(program.exitCode(), 0) << dataFolder;
    };
    launch(folder.file("second"));
    EXPECT_TRUE(received.empty()) << "the other folder's launch went to the running window";
    // A program that failed early would also leave `received` empty. The database file proves that
    // it launched on its own folder.
    EXPECT_TRUE(std::filesystem::exists(folder.file("second") + "/Documents/verbs.db"))
        << "it did not launch";
    // The link leads to `home`, so this launch must reach the running window, and the message is
    // the bare shortcut type.
    launch(folder.file("link"));
    kit::MainQueue::runFor(0.1);
    EXPECT_EQ(received, (std::vector<std::string>{"com.quorvan.shortcut.history"}));
    // The test made `home` empty, so a Documents folder in it could only come from a launch.
    EXPECT_FALSE(std::filesystem::exists(home + "/Documents")) << "the hand-over launched a window";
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
    // Nothing listens in this fresh temporary folder, so the program has nobody to hand over to
    // and must launch itself.
    program.start(FV_APP_BINARY, {});
    ASSERT_TRUE(program.waitForFinished(20000)) << "still running after its first frame";
    // Checked beside the exit code, because the code means something only if the program did not
    // crash.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.file("home") + "/Documents/verbs.db")) << "it did not launch";
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
}

} // namespace
