#include "kit/controllers/MailComposeViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/MainQueue.h"
#include "support/StandInTools.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Result = kit::MailComposeResult;

struct Screen {
    kit::Window window;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    Screen() {
        window.setRootViewController(root);
        window.resize({900, 700});
        window.makeKeyAndVisible();
    }
};

// Records each report and, as the app's delegates do, dismisses the composer.
struct Recorder : kit::MailComposeViewControllerDelegate {
    std::vector<Result> results;
    std::optional<kit::Error> error;
    // Kept apart from the results because the composer is already being dismissed when a test gets
    // to look.
    bool shownWhenTold = false;
    void mailComposeControllerDidFinish(kit::MailComposeViewController& composer, Result result,
                                        const std::optional<kit::Error>& e) override {
        results.push_back(result);
        error = e;
        // Read before dismiss, which would undo the very state being recorded.
        shownWhenTold = composer.presentingViewController() != nullptr;
        composer.dismiss(true);
    }
};

std::shared_ptr<kit::MailComposeViewController> compose(const std::shared_ptr<Recorder>& recorder) {
    auto composer = std::make_shared<kit::MailComposeViewController>();
    // The composer does not keep its delegate alive, so the caller has to hold the recorder for as
    // long as it expects reports.
    composer->mailComposeDelegate = recorder;
    // The second address begins with "-", as an option would.
    composer->setToRecipients({"help@example.com", "-n@example.com"});
    // Accents, guillemets and line breaks are there to show that the text reaches the program's
    // arguments unchanged.
    composer->setSubject("Verbes « français »");
    composer->setMessageBody("\n\nApp: One\nDevice: Two (x86_64)");
    return composer;
}

TEST(MailComposer, CanSendMailExactlyWhenTheDesktopNamesAMailtoHandler) {
    struct Case {
        bool mailer;
        int status;
        std::string handler;
        bool expected;
    };
    // The first row meets all conditions and each other row breaks one: no handler named, a
    // handler printed but with exit status 2, and no xdg-email to launch.
    for (const auto& c : std::vector<Case>{{true, 0, "thunderbird.desktop", true},
                                           {true, 0, "", false},
                                           {true, 2, "thunderbird.desktop", false},
                                           {false, 0, "thunderbird.desktop", false}}) {
        test::StandInTools tools;
        tools.install("xdg-mime", c.status, c.handler);
        if (c.mailer)
            tools.install("xdg-email");
        EXPECT_EQ(kit::MailComposeViewController::canSendMail(), c.expected)
            << c.mailer << " " << c.status << " '" << c.handler << "'";
        if (c.mailer) {
            EXPECT_EQ(tools.calls("xdg-mime"), (std::vector<std::vector<std::string>>{
                                                   {"query", "default", "x-scheme-handler/mailto"}}));
        }
    }
}

TEST(MailComposer, HandsTheMessageToXdgEmailAndReportsWhatTheLaunchTold) {
    struct Case {
        std::optional<int> status; // none: no xdg-email on PATH
        Result expected;
    };
    for (const auto& c :
         std::vector<Case>{{0, Result::sent}, {4, Result::failed}, {std::nullopt, Result::failed}}) {
        test::StandInTools tools;
        if (c.status)
            tools.install("xdg-email", *c.status);
        Screen screen;
        auto recorder = std::make_shared<Recorder>();
        auto composer = compose(recorder);
        screen.root->present(composer, true);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !recorder->results.empty(); }));
        EXPECT_EQ(recorder->results, std::vector<Result>{c.expected});
        EXPECT_TRUE(recorder->shownWhenTold) << "told while the composer is still shown";
        EXPECT_EQ(recorder->error.has_value(), c.expected == Result::failed);
        // A failing program's exit status becomes the error's code. A missing program also gives
        // an error, but has no exit status to compare.
        if (c.status == 4) {
            EXPECT_EQ(recorder->error->code(), 4);
        }
        // The delegate dismisses with animation, so the presenter lets go of the composer some
        // time after the report.
        EXPECT_TRUE(test::runMainQueueUntil([&] { return !screen.root->presentedViewController(); }));
        if (c.status) {
            EXPECT_EQ(tools.calls("xdg-email"), (std::vector<std::vector<std::string>>{
                                                    {"--utf8", "--subject", "Verbes « français »", "--body",
                                                     "\n\nApp: One\nDevice: Two (x86_64)", "--to",
                                                     "help@example.com", "--to", "-n@example.com"}}));
        }
    }
}

TEST(MailComposer, AMailProgramInTheForegroundHasTheMessageLongBeforeItCloses) {
    test::StandInTools tools;
    tools.install("xdg-email", 0, "", 5); // stays as long as the user writes
    Screen screen;
    auto recorder = std::make_shared<Recorder>();
    auto composer = compose(recorder);
    screen.root->present(composer, true);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return composer->isVisible(); }));
    kit::MainQueue::runFor(1.0);
    EXPECT_TRUE(recorder->results.empty()) << "a launch that may still fail is not taken yet";
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !recorder->results.empty(); }, 3.5))
        << "the sheet stays up while the mail program runs";
    EXPECT_EQ(recorder->results, std::vector<Result>{Result::sent});
    EXPECT_EQ(recorder->error, std::nullopt);
    EXPECT_TRUE(test::runMainQueueUntil([&] { return !screen.root->presentedViewController(); }));
}

TEST(MailComposer, CancelBeforeTheLaunchEndsIsTheOnlyReport) {
    test::StandInTools tools;
    tools.install("xdg-email", 0, "", 0.5);
    Screen screen;
    auto recorder = std::make_shared<Recorder>();
    auto composer = compose(recorder);
    screen.root->present(composer, true);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return composer->isVisible(); }));
    // Called twice on purpose: neither the second cancel nor the end of the 0.5 s launch, which
    // falls inside the 1.0 s run below, may add a report.
    composer->cancel();
    composer->cancel();
    kit::MainQueue::runFor(1.0);
    EXPECT_EQ(recorder->results, std::vector<Result>{Result::cancelled});
    EXPECT_EQ(tools.calls("xdg-email").size(), 1u) << "the mail program's launch is not stopped";
    EXPECT_EQ(screen.root->presentedViewController(), nullptr);

    // A delegate that has gone hears nothing, and nothing breaks.
    auto gone = std::make_shared<Recorder>();
    auto orphan = compose(gone);
    gone.reset();
    screen.root->present(orphan, false);
    kit::MainQueue::runFor(0.8);
    EXPECT_TRUE(orphan->hasFinished());
}

} // namespace
