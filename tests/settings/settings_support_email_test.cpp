#include "kit/controllers/AlertController.h"
#include "kit/controllers/Application.h"
#include "kit/controllers/MailComposeViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "settings/SupportEmailSender.h"
#include "support/AppFixture.h"
#include "support/StandInTools.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using kit::localizedString;

class SupportEmailTest : public testing::Test {
public:
    test::StandInTools tools;
    test::TemporaryFolder system;
    kit::Window window;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::vector<std::string> opened;

    void SetUp() override {
        window.setRootViewController(root);
        window.resize({900, 700});
        window.makeKeyAndVisible();
        // These files feed the expected report further down: the product name is the device name,
        // vendor and product together fill the brackets, and NAME with VERSION_ID gives "Debian
        // GNU/Linux 12".
        write("/sys/class/dmi/id/sys_vendor", "LENOVO");
        write("/sys/class/dmi/id/product_name", "ThinkPad X1");
        write("/etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
        kit::Device::current().setSystemRootForTesting(system.path());
    }
    void TearDown() override {
        // Device, Application and UserDefaults are shared by the whole process, so what a test
        // sets here would leak into the next one. The URL opener also captures this fixture and
        // must not outlive it.
        kit::Device::current().setSystemRootForTesting(std::nullopt);
        kit::Application::shared().setURLOpenerForTesting({});
        kit::UserDefaults::standard().removeObjectForKey("contact_address");
    }
    // `path` starts with a slash and is joined as a string on purpose: the path operator `/` would
    // drop the temporary root before an absolute path and write to the real system. The parent
    // folders come first because ofstream does not create them.
    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(system.path() + path).parent_path());
        std::ofstream(system.path() + path) << text;
    }
    // The name printed by xdg-mime is what makes a mail program count as present; `status` and
    // `delay` then shape how xdg-email ends.
    void mailProgram(int status, double delay = 0) {
        tools.install("xdg-mime", 0, "thunderbird.desktop");
        tools.install("xdg-email", status, "", delay);
    }
    // The URL opener: what `canOpen` says, and whether an opening starts.
    void opener(bool canOpen, bool starts) {
        kit::Application::shared().setURLOpenerForTesting(
            [this, starts](const kit::URL& url) {
                opened.push_back(url.absoluteString());
                return starts;
            },
            [canOpen](const kit::URL&) { return canOpen; });
    }
    // Null when nothing is presented and also when the presented controller is a composer, so
    // waiting for a non-null alert() skips past a composer still on screen.
    kit::AlertController* alert() {
        return dynamic_cast<kit::AlertController*>(root->presentedViewController());
    }
    kit::MailComposeViewController* composer() {
        return dynamic_cast<kit::MailComposeViewController*>(root->presentedViewController());
    }
    // Waits for the alert that follows, then closes it.
    std::optional<std::string> nextAlertTitle() {
        if (!test::runMainQueueUntil([&] { return alert() != nullptr; }, 1))
            return std::nullopt;
        auto title = alert()->alertTitle();
        alert()->chooseAction(*alert()->actions().front());
        // Waits for the alert to be gone, so that a following case starts with nothing presented.
        test::runMainQueueUntil([&] { return !root->presentedViewController(); });
        return title;
    }
};

TEST_F(SupportEmailTest, TheMailProgramGetsTheAddressTitleAndAPlainReport) {
    mailProgram(0);
    auto sender = std::make_shared<SupportEmailSender>(root);
    sender->send();
    // No queue run comes before this check: send() has to present the composer before it returns.
    ASSERT_NE(composer(), nullptr);
    EXPECT_EQ(composer()->mailComposeDelegate.lock(), sender);
    EXPECT_EQ(nextAlertTitle(), localizedString("support.emailsuccess.title"))
        << "the thanks come once the composer has gone";
    const auto calls = tools.calls("xdg-email");
    ASSERT_EQ(calls.size(), 1u);
    const auto& arguments = calls[0];
    const std::string body = "\n\n\n----------\nApp: French Verbs\nDevice: ThinkPad X1 (LENOVO ThinkPad X1)\n"
                             "System: Debian GNU/Linux 12\nApp: 1.0.0 (1)";
    EXPECT_EQ(arguments, (std::vector<std::string>{"--utf8", "--subject", "French Verbs", "--body", body,
                                                   "--to", "support@quorvan.com"}));
    // Index 4 is the value that follows "--body", after "--utf8", "--subject" and the title.
    EXPECT_EQ(arguments[4].find('<'), std::string::npos) << "no markup";
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SupportEmailTest, WhatTheMailProgramToldDecidesTheAlert) {
    struct Case {
        int status;
        bool cancel;
        std::optional<std::string> alert;
    };
    // Status 4 must end in the error alert. A cancelled composer must end in none, although the
    // program itself would report 0.
    for (const auto& c :
         std::vector<Case>{{4, false, localizedString("export.email.error")}, {0, true, std::nullopt}}) {
        // The half second keeps the mail program busy long enough for the test to cancel the
        // composer first.
        mailProgram(c.status, c.cancel ? 0.5 : 0);
        auto sender = std::make_shared<SupportEmailSender>(root);
        sender->send();
        ASSERT_NE(composer(), nullptr);
        if (c.cancel) {
            ASSERT_TRUE(test::runMainQueueUntil([&] { return composer() && composer()->isVisible(); }));
            composer()->cancel();
        }
        // For the cancelled case this waits out its whole limit and compares nullopt with nullopt.
        EXPECT_EQ(nextAlertTitle(), c.alert);
        EXPECT_TRUE(test::runMainQueueUntil([&] { return !root->presentedViewController(); }));
        kit::MainQueue::runFor(0.7);
        EXPECT_EQ(root->presentedViewController(), nullptr) << "one alert at most";
    }
}

TEST_F(SupportEmailTest, WithoutAMailProgramTheContactPageOpensElseTheErrorAlert) {
    struct Case {
        std::string contact;
        bool canOpen;
        bool starts;
        bool alert;
        std::size_t openings;
    };
    // No mail program: xdg-mime names no handler.
    tools.install("xdg-mime", 0, "");
    // Installed only so that a call would be recorded; the check after the loop proves that there
    // was none.
    tools.install("xdg-email");
    // In the second row canOpen refuses, so the opener is not called. In the third it is called
    // once but reports failure. In the last three both answers are favourable, so zero openings
    // show that the address itself was turned down.
    for (const auto& c : std::vector<Case>{{"https://www.example.com/contact", true, true, false, 1},
                                           {"https://www.example.com/contact", false, true, true, 0},
                                           {"https://www.example.com/contact", true, false, true, 1},
                                           {"not a page", true, true, true, 0},
                                           {"file:///etc/hostname", true, true, true, 0},
                                           {"javascript:alert(1)", true, true, true, 0}}) {
        opened.clear();
        opener(c.canOpen, c.starts);
        kit::UserDefaults::standard().setString("contact_address", c.contact);
        auto sender = std::make_shared<SupportEmailSender>(root);
        sender->send();
        EXPECT_EQ(opened.size(), c.openings) << c.contact << " " << c.canOpen << c.starts;
        // The opener's verdict comes through the main queue.
        kit::MainQueue::runFor(0.2);
        if (c.alert) {
            ASSERT_NE(alert(), nullptr) << c.contact;
            EXPECT_EQ(alert()->alertTitle(), localizedString("export.email.error"));
            EXPECT_EQ(alert()->message(), localizedString("export.email.message"));
            ASSERT_EQ(alert()->actions().size(), 1u);
            EXPECT_EQ(alert()->actions()[0]->title(), localizedString("common.ok"));
            EXPECT_EQ(alert()->actions()[0]->style(), kit::AlertAction::Style::cancel);
            // Clears the alert so that the next row cannot mistake it for its own.
            root->dismiss(false);
        } else {
            EXPECT_EQ(root->presentedViewController(), nullptr);
        }
    }
    EXPECT_TRUE(tools.calls("xdg-email").empty());
}

// No URL opener is set here, so the request goes the ordinary way, through the xdg-open program.
TEST_F(SupportEmailTest, TheContactPageThatTheDesktopCannotOpenEndsInTheErrorAlert) {
    tools.install("xdg-mime", 0, "");
    kit::UserDefaults::standard().setString("contact_address", "https://www.example.com/contact");
    for (int status : {0, 3}) {
        // As xdg-open without a browser: a while of looking, a complaint, then status 3.
        tools.install("xdg-open", status, status ? "xdg-open: no method available" : "", 0.3);
        auto sender = std::make_shared<SupportEmailSender>(root);
        sender->send();
        EXPECT_EQ(root->presentedViewController(), nullptr) << "nothing before the desktop answers";
        kit::MainQueue::runFor(0.8);
        EXPECT_EQ(nextAlertTitle(),
                  status ? std::optional(localizedString("export.email.error")) : std::nullopt)
            << status;
    }
    // Both rounds are recorded, each with the address as the single argument.
    EXPECT_EQ(tools.calls("xdg-open"), (std::vector<std::vector<std::string>>(
                                           2, std::vector<std::string>{"https://www.example.com/contact"})));
}

TEST_F(SupportEmailTest, UnreadableFactsAndAMissingBuildNumberLeaveTheirPlaces) {
    test::AppFixture fixture("3.1"); // its information list has no build number
    test::TemporaryFolder empty;
    // Replaces the root from SetUp by an empty one, so neither the hardware files nor os-release
    // can be read and each fact falls back to its fixed text.
    kit::Device::current().setSystemRootForTesting(empty.path());
    auto sender = std::make_shared<SupportEmailSender>(root);
    EXPECT_EQ(sender->deviceMachineIdentifier(), std::nullopt);
    EXPECT_EQ(sender->messageBody(),
              "\n\n\n----------\nApp: French Verbs\nDevice: Linux desktop (Unknown Platform)\n"
              "System: Unknown Platform\nApp: ");
}

// The sender must not keep its screen alive: once the only other reference is dropped, both send()
// and a direct showAlert() have to do nothing, and not even the mail program may start.
TEST_F(SupportEmailTest, WithItsScreenGoneNothingIsShown) {
    mailProgram(0);
    auto screen = std::make_shared<kit::ViewController>();
    auto sender = std::make_shared<SupportEmailSender>(screen);
    screen.reset();
    sender->send();
    sender->showAlert("title", "message");
    kit::MainQueue::runFor(0.3);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(tools.calls("xdg-email").empty());
}

} // namespace
