// The review prompt that stands in for the store's.
#include "kit/controllers/Application.h"
#include "kit/controllers/Scene.h"
#include "kit/controllers/StoreReviewController.h"
#include "kit/controllers/ViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/View.h"

#include <QAbstractButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(StoreReview, AtMostOnePromptPerInstallationAndItsButtonsDoWhatTheySay) {
    // Whether a prompt was shown is remembered outside this test's objects, so it is reset before
    // and after.
    kit::StoreReviewController::resetForTesting();
    auto& app = kit::Application::shared();
    std::vector<std::string> opened;
    // Records each address instead of opening it; returning true reports it as opened.
    app.setURLOpenerForTesting([&](const kit::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    kit::Window window;
    window.setRootViewController(std::make_shared<kit::ViewController>());
    window.resize({1100, 700});
    window.makeKeyAndVisible();
    kit::Scene scene(&window);
    const auto page = kit::URL::fromString("https://store.example/us/app/verbs/id42?mt=8&uo=4&at=abcdef");

    // No page, no window: the platform shows nothing and counts nothing.
    kit::StoreReviewController::requestReview(scene, std::nullopt);
    kit::Scene windowless(nullptr);
    kit::StoreReviewController::requestReview(windowless, page);
    // Neither request used up the single prompt, which is why the next one can still show it.
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);

    kit::StoreReviewController::requestReview(scene, page);
    kit::View* prompt = kit::StoreReviewController::shownPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isDescendantOf(window.view()));
    // The window is 700 high, so the prompt's lower edge must not pass that.
    EXPECT_LE(prompt->frame().maxY(), 700);
    EXPECT_EQ(window.topmostViewController(), window.rootViewController()) << "nothing modal";
    auto* rate = window.widget()->findChild<QAbstractButton*>("StoreReviewRate");
    ASSERT_NE(rate, nullptr);
    rate->click();
    // The page has a query, so this also checks that the whole address is passed on unchanged.
    EXPECT_EQ(opened, (std::vector<std::string>{page->absoluteString()}));
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);
    // The prompt counts as closed right after the click; its widgets are checked only once the
    // main queue has run.
    kit::MainQueue::runFor(0.05);
    EXPECT_EQ(window.widget()->findChild<QAbstractButton*>("StoreReviewRate"), nullptr);

    // Once shown, never again on this installation.
    kit::StoreReviewController::requestReview(scene, page);
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);

    // "Not now" closes it and opens nothing.
    kit::StoreReviewController::resetForTesting();
    kit::StoreReviewController::requestReview(scene, page);
    ASSERT_NE(kit::StoreReviewController::shownPrompt(), nullptr);
    window.widget()->findChild<QAbstractButton*>("StoreReviewNotNow")->click();
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);
    // The one entry is still that of the rate button above.
    EXPECT_EQ(opened.size(), 1u);
    // Removes the opener, because its lambda refers to the local list and must not outlive it.
    app.setURLOpenerForTesting({});
    kit::StoreReviewController::resetForTesting();
}
