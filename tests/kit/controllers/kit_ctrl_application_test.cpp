/*
 * Puts the single-instance step under test with real processes as well as inside one process, then
 * checks lifecycle reports and the opening of URLs. The process test leaves a dead socket file,
 * forks several helpers held back on one shared pipe, and reads their output line by line to learn
 * which one runs and which handed over. The later tests work on the one shared application object,
 * so a hook set there outlives a test unless it is taken out again. Answers that come through the
 * main queue are awaited by running that queue.
 */
#include "kit/controllers/Application.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/MainQueue.h"
#include "kit/services/SingleInstance.h"
#include "kit/storyboard/Storyboard.h"
#include "support/StandInTools.h"
#include "support/TestEnvironment.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// What a crashed instance leaves: its socket file, with nobody listening on it.
void leaveStaleSocket(const std::string& path) {
    ::unlink(path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // A fatal assertion returns from this function alone, not from the calling test; it also
    // requires the function to return void.
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // strncpy adds no terminator when the source fills the count. Stopping one byte short of the
    // zeroed array keeps the final byte zero.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file, and the close below does not remove it, so the path remains
    // with no listener behind it. The unlink at the top is needed because bind fails on a path
    // that already exists.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);
}

// Helper processes started at the same instant: each waits until the shared start pipe
// closes, then claims the instance.
class Launches {
public:
    struct Launch {
        pid_t pid = -1;
        int output = -1;
        // Bytes already read from the pipe but not yet returned by nextLine; one read can bring
        // several lines or part of one.
        std::string pending;
    };

    // Nothing is written to the start pipe; its end of file is the signal. A helper's read returns
    // 0 once no process holds the write end any longer, so the parent closes its copy only after
    // the last fork.
    Launches(const std::string& name, int count) {
        int start[2];
        if (::pipe(start) != 0)
            throw std::runtime_error("pipe");
        for (int i = 0; i < count; ++i)
            launches_.push_back(spawn(name, "message " + std::to_string(i), start[0], start[1]));
        ::close(start[0]);
        ::close(start[1]); // every helper goes now
    }
    // A helper that has already exited stays a zombie until waitpid, so its pid cannot have passed
    // to another process when kill runs. Waiting before killing would hang on the helper that
    // keeps running.
    ~Launches() {
        for (auto& launch : launches_) {
            ::kill(launch.pid, SIGKILL);
            ::waitpid(launch.pid, nullptr, 0);
            ::close(launch.output);
        }
    }

    // The next line a helper prints, or "" when none comes within the time.
    static std::string nextLine(Launch& launch, double seconds = 10) {
        // Fixed once, before the loop, so a line arriving in several pieces still has to be
        // complete within the one time limit.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            // Buffered text is looked at before polling. If "first\ngot message 2\n" arrives in
            // one read, the first call returns "first" and the next returns "got message 2"
            // without waiting on a pipe that may stay silent.
            if (auto end = launch.pending.find('\n'); end != std::string::npos) {
                std::string line = launch.pending.substr(0, end);
                launch.pending.erase(0, end + 1);
                return line;
            }
            // The remaining time is checked before poll is called, because poll takes a negative
            // timeout as "wait for ever".
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{launch.output, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return "";
            char buffer[256];
            ssize_t n = ::read(launch.output, buffer, sizeof buffer);
            if (n <= 0)
                return "";
            launch.pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    std::vector<Launch>& all() { return launches_; }

private:
    static Launch spawn(const std::string& name, const std::string& message, int startRead, int startWrite) {
        int output[2];
        if (::pipe(output) != 0)
            throw std::runtime_error("pipe");
        pid_t pid = ::fork();
        // Closing the child's copy of the start pipe's write end is essential: a helper that kept
        // it would never see the end of its own input. If execl fails, _exit leaves without
        // running the exit handlers copied from the test process.
        if (pid == 0) {
            ::dup2(startRead, STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ::close(startRead);
            ::close(startWrite);
            ::close(output[0]);
            ::close(output[1]);
            ::execl(FV_SINGLE_INSTANCE_HELPER, FV_SINGLE_INSTANCE_HELPER, name.c_str(), message.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(output[1]);
        // With the parent's write end closed above, a helper's exit shows up in nextLine as a read
        // of 0 bytes.
        return {pid, output[0], {}};
    }

    std::vector<Launch> launches_;
};

TEST(SingleInstance, LaunchesAtOnceAfterACrashLeaveExactlyOneRunning) {
    test::TemporaryFolder folder;
    const std::string name = folder.file("instance");
    constexpr int kLaunches = 4;
    // The race is between a launch finding the old socket dead and taking it over; a
    // few rounds give every interleaving its chance.
    for (int round = 0; round < 8; ++round) {
        // The previous round's Launches has been destroyed by now, its running helper killed, so
        // each round begins with a dead socket and no instance.
        leaveStaleSocket(name);
        Launches launches(name, kLaunches);
        std::vector<Launches::Launch*> running;
        int handed = 0;
        // The helpers run side by side and their output waits in their own pipes, so the order of
        // reading does not affect the outcome.
        for (auto& launch : launches.all()) {
            std::string role = Launches::nextLine(launch);
            if (role == "first")
                running.push_back(&launch);
            else if (role == "handed")
                ++handed;
            else
                ADD_FAILURE() << "round " << round << ": a launch said \"" << role << "\"";
        }
        // Fatal, because running.front() below needs an element.
        ASSERT_EQ(running.size(), 1u) << "round " << round << ": " << running.size() << " instances run";
        EXPECT_EQ(handed, kLaunches - 1);
        // The one that runs is the one reachable: every other launch's message reached it.
        int received = 0;
        // rfind with position 0 tests for a prefix. A timeout gives "", which does not match and
        // ends the loop, so with four launches the count reaches 3 only if three messages arrived.
        while (received < kLaunches - 1 &&
               Launches::nextLine(*running.front(), 5).rfind("got message ", 0) == 0)
            ++received;
        EXPECT_EQ(received, kLaunches - 1) << "round " << round;
    }
}

// Three objects share one name within this process and meet the three roles in turn: first,
// unanswered while nobody listens, and handedOver once listen has succeeded.
TEST(SingleInstance, ASecondLaunchHandsItsMessageToTheRunningOne) {
    using Role = kit::SingleInstance::Role;
    test::TemporaryFolder folder;
    kit::SingleInstance running(folder.file("instance"));
    ASSERT_EQ(running.claim("", 100), Role::first) << "no app runs yet";

    // Until the one that runs listens, a later launch neither runs nor takes its socket.
    kit::SingleInstance early(folder.file("instance"));
    EXPECT_EQ(early.claim("too early", 100), Role::unanswered);

    std::vector<std::string> received;
    ASSERT_TRUE(running.listen([&](const std::string& message) { received.push_back(message); }));
    kit::SingleInstance later(folder.file("instance"));
    EXPECT_EQ(later.claim("com.quorvan.shortcut.history", 100), Role::handedOver);
    kit::MainQueue::runFor(0.2);
    // Comparing the whole list also shows that "too early" was not kept and delivered later.
    EXPECT_EQ(received, (std::vector<std::string>{"com.quorvan.shortcut.history"}));
}

TEST(QuickActionDeclarations, TheDesktopEntryOffersEveryDeclaredQuickAction) {
    auto items = kit::Application::shared().shortcutItems();
    ASSERT_EQ(items.size(), 4u);
    std::ifstream in(kit::Bundle::main().resourcePath() + "/../french-verbs.desktop");
    ASSERT_TRUE(in);
    std::stringstream entry;
    entry << in.rdbuf();
    for (auto& item : items) {
        EXPECT_FALSE(item.localizedTitle.empty()) << item.type;
        // The newline in the searched text makes the type match to the end of its line:
        // "--shortcut a.b" is not satisfied by an entry for "a.b.c".
        EXPECT_NE(entry.str().find("--shortcut " + item.type + "\n"), std::string::npos) << item.type;
    }
}

// Turns each callback into one word, so a single comparison covers the order as well as missing
// and repeated calls.
class Recorder : public kit::ApplicationDelegate {
public:
    std::vector<std::string> log;
    void willResignActive(kit::Application&) override { log.push_back("resign"); }
    void didEnterBackground(kit::Application&) override { log.push_back("background"); }
    void willEnterForeground(kit::Application&) override { log.push_back("foreground"); }
    void didBecomeActive(kit::Application&) override { log.push_back("active"); }
    void willTerminate(kit::Application&) override { log.push_back("terminate"); }
};

TEST(Application, SessionStatesReachTheDelegateInThePlatformOrder) {
    using S = kit::Scene::ActivationState;
    Recorder delegate;
    auto& app = kit::Application::shared();
    app.launch(delegate,
               *kit::Storyboard::fromString(R"(<storyboard initialScene="a"><scene id="a"/></storyboard>)"),
               std::nullopt);
    ASSERT_NE(app.foregroundActiveScene(), nullptr);
    EXPECT_EQ(app.foregroundActiveScene()->window(), delegate.window.get());
    app.applicationStateChanged(S::foregroundInactive);
    app.applicationStateChanged(S::background);
    app.applicationStateChanged(S::foregroundActive);
    // The first "active" comes from launch itself. Going from background straight to
    // foregroundActive yields both "foreground" and "active", and the second terminate adds
    // nothing.
    app.terminate();
    app.terminate();
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"active", "resign", "background", "foreground",
                                                      "active", "terminate"}));
}

TEST(Application, OpensURLsThroughTheDesktop) {
    auto& app = kit::Application::shared();
    std::vector<std::string> opened;
    app.setURLOpenerForTesting([&](const kit::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    // Empty means not told yet, which a plain bool could not tell apart from a reported failure.
    std::optional<bool> reported;
    app.openURL(*kit::URL::fromString("https://example.org/privacy"), [&](bool ok) { reported = ok; });
    EXPECT_EQ(reported, std::nullopt) << "told through the main queue, never from inside the call";
    EXPECT_TRUE(test::runMainQueueUntil([&] { return reported.has_value(); }));
    EXPECT_EQ(reported, true);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy"}));
    // The opener refers to the local list, while the shared application lives on after this test,
    // so it is removed before the list goes.
    app.setURLOpenerForTesting({});

    EXPECT_TRUE(app.canOpenURL(kit::URL::fileURLWithPath(kit::Bundle::main().resourcePath())));
    EXPECT_FALSE(app.canOpenURL(kit::URL::fileURLWithPath("/no/such/file")));
}

TEST(Application, ReportsWhatXdgOpenToldWhenItEndsAndShowsItsOutputOnlyOnFailure) {
    struct Case {
        std::optional<int> status; // none: no xdg-open on PATH
        bool opened;
        bool complaint; // its output reaches standard error
    };
    for (const auto& c : std::vector<Case>{{0, true, false}, {3, false, true}, {std::nullopt, false, true}}) {
        test::StandInTools tools;
        if (c.status)
            tools.install("xdg-open", *c.status, "xdg-open: looked everywhere", 0.4);
        std::optional<bool> reported;
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        kit::Application::shared().openURL(*kit::URL::fromString("https://example.org/a?b=1&c"),
                                           [&](bool opened) { reported = opened; });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300))
            << "the window is not held up";
        EXPECT_EQ(reported, std::nullopt);
        const bool told = test::runMainQueueUntil([&] { return reported.has_value(); });
        // Capture ends before the fatal assertion that follows, so a failure there does not leave
        // standard error redirected for later tests.
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(told) << c.status.value_or(-1);
        EXPECT_EQ(*reported, c.opened) << c.status.value_or(-1);
        EXPECT_EQ(!errors.empty(), c.complaint) << c.status.value_or(-1) << ": " << errors;
        if (c.status) {
            EXPECT_EQ(errors.find("looked everywhere") != std::string::npos, c.complaint);
            // One call with one argument: the "?" and "&" reached the program as part of the URL,
            // not split or interpreted by a shell.
            EXPECT_EQ(tools.calls("xdg-open"),
                      (std::vector<std::vector<std::string>>{{"https://example.org/a?b=1&c"}}));
        }
    }
}

} // namespace
