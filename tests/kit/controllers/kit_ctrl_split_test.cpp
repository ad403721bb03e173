/*
 * Checks how a split view moves screens between two columns and a single navigation stack as its
 * window changes width. The fixture builds a navigation stack for each column and a delegate that
 * decides what a collapse does with the secondary and supplies a screen for a column left empty.
 * The tests use a width of 400 for the collapsed state and 1100 for two columns, then read stack
 * sizes and visibility. Where a change may be animated, they run the main queue before looking.
 */
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/BarButtonItem.h"

#include <gtest/gtest.h>

namespace {

// Gives a preset answer to each collapse question and records it. True drops the secondary; false
// leaves its screen on top of the primary stack.
class Collapser : public kit::SplitViewControllerDelegate {
public:
    bool answer = true;
    int asked = 0;
    // Not owning: it serves only to compare addresses after a collapse.
    kit::ViewController* lastSecondary = nullptr;
    bool collapseSecondary(kit::SplitViewController&, kit::ViewController& secondary,
                           kit::ViewController&) override {
        ++asked;
        lastSecondary = &secondary;
        return answer;
    }
    // The screen for an empty secondary column.
    std::shared_ptr<kit::ViewController> placeholder = std::make_shared<kit::ViewController>();
    // Wraps the same placeholder in a new navigation controller on each call, so a test can check
    // the placeholder without knowing its wrapper.
    std::shared_ptr<kit::ViewController> separateSecondary(kit::SplitViewController&,
                                                           kit::ViewController&) override {
        return std::make_shared<kit::NavigationController>(placeholder);
    }
};

struct SplitFixture {
    kit::Window window;
    std::shared_ptr<kit::ViewController> home = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::ViewController> detail = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::NavigationController> primary = std::make_shared<kit::NavigationController>(home);
    std::shared_ptr<kit::NavigationController> secondary =
        std::make_shared<kit::NavigationController>(detail);
    std::shared_ptr<kit::SplitViewController> split = std::make_shared<kit::SplitViewController>();
    Collapser delegate;

    // The answer, the columns and the delegate are set before the window is sized and shown,
    // because a narrow window already asks the delegate while it is being set up.
    explicit SplitFixture(double width, bool answer = true) {
        delegate.answer = answer;
        split->setViewControllers({primary, secondary});
        split->setDelegate(&delegate);
        window.setRootViewController(split);
        window.resize({width, 700});
        window.makeKeyAndVisible();
    }
};

TEST(SplitView, WideWindowShowsBothColumns) {
    SplitFixture f(1100);
    EXPECT_FALSE(f.split->isCollapsed());
    EXPECT_EQ(f.delegate.asked, 0);
    EXPECT_TRUE(f.home->isVisible());
    EXPECT_TRUE(f.detail->isVisible());
    EXPECT_EQ(f.detail->splitViewController(), f.split.get());
    // Converting to nullptr gives window coordinates, in which the two columns can be compared.
    // The primary may reach less than 2 units past the detail's left edge: if the detail starts at
    // 320, home must end below 322.
    EXPECT_LT(f.home->view()->convertRectTo(f.home->view()->bounds(), nullptr).maxX(),
              f.detail->view()->convertRectTo(f.detail->view()->bounds(), nullptr).minX() + 2);
}

TEST(SplitView, CollapseDropsTheSecondaryWhenTheDelegateSaysSo) {
    SplitFixture f(400, true);
    EXPECT_TRUE(f.split->isCollapsed());
    EXPECT_EQ(f.delegate.asked, 1);
    // The delegate is handed the column's navigation controller, not the detail screen inside it.
    EXPECT_EQ(f.delegate.lastSecondary, f.secondary.get());
    EXPECT_EQ(f.primary->viewControllers().size(), 1u);
    EXPECT_TRUE(f.home->isVisible());
    EXPECT_FALSE(f.detail->isVisible());
}

TEST(SplitView, CollapseKeepsTheSecondaryOnThePrimaryStackOtherwise) {
    SplitFixture f(400, false);
    EXPECT_TRUE(f.split->isCollapsed());
    // The stack is home, then detail. The detail screen itself moves over, without its navigation
    // controller.
    ASSERT_EQ(f.primary->viewControllers().size(), 2u);
    EXPECT_EQ(f.primary->topViewController(), f.detail.get());
    EXPECT_TRUE(f.detail->isVisible());

    // Widening gives the detail back to its own column.
    f.window.resize({1100, 700});
    EXPECT_FALSE(f.split->isCollapsed());
    EXPECT_EQ(f.primary->viewControllers().size(), 1u);
    EXPECT_EQ(f.secondary->topViewController(), f.detail.get());
    EXPECT_TRUE(f.home->isVisible());
    EXPECT_TRUE(f.detail->isVisible());
}

TEST(SplitView, TheDelegateIsAskedOnEveryCollapse) {
    SplitFixture f(1100, true);
    f.window.resize({400, 700});
    f.window.resize({1100, 700});
    f.window.resize({400, 700});
    // Starting wide asks nothing, the first narrowing makes it 1, widening adds none and the
    // second narrowing makes it 2.
    EXPECT_EQ(f.delegate.asked, 2);
    EXPECT_TRUE(f.split->isCollapsed());
}

TEST(SplitView, ShowDetailReplacesTheColumnOrPushesWhenCollapsed) {
    SplitFixture wide(1100);
    auto next = std::make_shared<kit::ViewController>();
    wide.split->showDetailViewController(std::make_shared<kit::NavigationController>(next));
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(wide.detail->isVisible());
    EXPECT_EQ(wide.primary->viewControllers().size(), 1u);

    // The default answer is true, so the original detail is dropped and the new screen is pushed
    // onto home alone.
    SplitFixture narrow(400);
    auto pushed = std::make_shared<kit::ViewController>();
    narrow.split->showDetailViewController(std::make_shared<kit::NavigationController>(pushed));
    kit::MainQueue::runFor(0.4);
    // The top is the screen itself: its navigation controller is unwrapped for the push.
    EXPECT_EQ(narrow.primary->topViewController(), pushed.get());
}

TEST(SplitView, DisplayModeButtonHidesThePrimaryColumn) {
    SplitFixture f(1100);
    auto button = f.split->displayModeButtonItem();
    ASSERT_TRUE(button);
    button->trigger();
    EXPECT_TRUE(f.split->isPrimaryHidden());
    EXPECT_FALSE(f.home->isVisible());
    button->trigger();
    EXPECT_TRUE(f.home->isVisible());
}

TEST(SplitView, AfterAnyResizesTheSecondaryColumnShowsAScreen) {
    // A detail shown wide, or opened while narrow; gone back to the primary while narrow.
    for (bool openedNarrow : {false, true}) {
        // The loop flag is also the collapse answer. Opened wide, the answer false carries the
        // verb screen onto the primary stack; opened narrow, the answer true first drops the
        // original detail. Both passes therefore reach the same stack, home and then verb.
        SplitFixture f(1100, openedNarrow);
        auto verb = std::make_shared<kit::ViewController>();
        if (!openedNarrow)
            f.split->showDetailViewController(std::make_shared<kit::NavigationController>(verb));
        f.window.resize({400, 700});
        if (openedNarrow)
            f.split->showDetailViewController(std::make_shared<kit::NavigationController>(verb));
        kit::MainQueue::runFor(0.4);
        ASSERT_EQ(f.primary->topViewController(), verb.get()) << openedNarrow;
        // Only home is left after this, so widening finds no screen to give back and the
        // delegate's placeholder has to fill the column.
        f.primary->popViewController(false);
        f.window.resize({1100, 700});
        kit::MainQueue::runFor(0.4);
        EXPECT_TRUE(f.delegate.placeholder->isVisible()) << openedNarrow << ": an empty column";
        EXPECT_EQ(f.primary->viewControllers().size(), 1u);
        // And back and forth again.
        f.window.resize({400, 700});
        // This round trip starts with the placeholder as the secondary, under both collapse
        // answers.
        f.window.resize({1100, 700});
        EXPECT_TRUE(f.delegate.placeholder->isVisible()) << openedNarrow;
    }
}

TEST(SplitView, CollapsedTheDisplayModeButtonGoesBackToThePrimaryScreen) {
    SplitFixture f(400, false);
    ASSERT_EQ(f.primary->topViewController(), f.detail.get());
    // With two columns this button hides the primary; collapsed, it pops back to the primary's own
    // screen.
    f.split->displayModeButtonItem()->trigger();
    kit::MainQueue::runFor(0.4);
    EXPECT_EQ(f.primary->topViewController(), f.home.get());
    EXPECT_TRUE(f.home->isVisible());
}

} // namespace
