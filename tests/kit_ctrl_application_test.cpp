/*
 * Checks how an application deals with the desktop around it: passing a message to a running
 * instance, declaring quick actions, following session states and opening URLs. Most tests work on
 * the one shared Application, so what a test installs there stays until it is taken out again.
 * Results are gathered in local vectors, filled by callbacks or by a recording delegate, and
 * compared in order at the end.
 */
#include "kit/controllers/Application.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/MainQueue.h"
#include "kit/services/SingleInstance.h"
#include "kit/storyboard/Storyboard.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(SingleInstance, ASecondLaunchHandsItsMessageToTheRunningOne) {
    // The process id keeps test runs that overlap on one machine from reaching each other's
    // instance.
    std::string name = "fv-test-" + std::to_string(::getpid());
    kit::SingleInstance later(name);
    EXPECT_FALSE(later.sendToRunningInstance("nobody", 100)) << "no app runs yet";

    kit::SingleInstance running(name);
    std::vector<std::string> received;
    ASSERT_TRUE(running.listen([&](const std::string& message) { received.push_back(message); }));
    EXPECT_TRUE(later.sendToRunningInstance("com.quorvan.shortcut.history", 100));
    // Sender and listener share this process, so the main queue gets time to deliver the message
    // before the result is compared.
    kit::MainQueue::runFor(0.2);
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
        // The newline in the search text makes the type match to its end; a longer type that
        // merely starts the same way does not count.
        EXPECT_NE(entry.str().find("--shortcut " + item.type + "\n"), std::string::npos) << item.type;
    }
}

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
    // Going straight from background to active must still report "foreground" before "active". The
    // second terminate call below must add nothing to the log.
    app.applicationStateChanged(S::foregroundActive);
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
    bool reported = false;
    app.openURL(*kit::URL::fromString("https://example.org/privacy"), [&](bool ok) { reported = ok; });
    EXPECT_TRUE(reported);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy"}));
    // The opener holds a reference to the local vector while the application outlives this test,
    // so it has to be removed here.
    app.setURLOpenerForTesting({});

    EXPECT_TRUE(app.canOpenURL(kit::URL::fileURLWithPath(kit::Bundle::main().resourcePath())));
    EXPECT_FALSE(app.canOpenURL(kit::URL::fileURLWithPath("/no/such/file")));
}

} // namespace
