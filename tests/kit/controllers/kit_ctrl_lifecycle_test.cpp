/*
 * Pins down the exact order in which screens hear that they load, appear, move between parents and
 * disappear. Recording controllers append to one shared log while a test shows, pushes, pops,
 * embeds, presents or dismisses them, and the log is then compared whole. Animated steps are
 * checked twice, right after the call and again after the main queue has run past the transition.
 * Further tests cover trait changes, delayed calls on the main queue and the layout of a pushed
 * screen.
 */
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SearchController.h"
#include "kit/controllers/ViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/View.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Several recorders write into the same log, each entry prefixed with its name, so the order
// between two screens is visible and not just the order within one.
class Recorder : public kit::ViewController {
public:
    Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(name_ + ".load"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }
    void willMoveToParent(kit::ViewController* parent) override {
        // A null parent means the screen is leaving its container, which gets an entry of its own.
        log_.push_back(name_ + (parent ? ".willMove" : ".willMoveOut"));
    }
    void didMoveToParent(kit::ViewController* parent) override {
        log_.push_back(name_ + (parent ? ".didMove" : ".didMoveOut"));
    }

private:
    std::string name_;
    Log& log_;
};

// The log is declared first because root's initializer passes a reference to it. Members are
// destroyed in reverse order, so the log also outlives the members that may still report while
// being torn down.
struct Shown {
    Log log;
    kit::Window window;
    std::shared_ptr<kit::NavigationController> nav;
    std::shared_ptr<Recorder> root = std::make_shared<Recorder>("root", log);

    // Showing the window already writes root's first entries, so tests that care about later steps
    // clear the log first.
    Shown() {
        nav = std::make_shared<kit::NavigationController>(root);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
};

TEST(ViewControllerLifecycle, ShowingTheWindowLoadsThenAppears) {
    Shown s;
    // The move entries precede the load: the navigation controller takes root in when it is built,
    // before the window shows anything.
    EXPECT_EQ(s.log,
              (Log{"root.willMove", "root.didMove", "root.load", "root.willAppear", "root.didAppear"}));
    EXPECT_TRUE(s.root->isVisible());
}

TEST(ViewControllerLifecycle, PushAndPopFollowThePlatformOrder) {
    Shown s;
    s.log.clear();
    auto second = std::make_shared<Recorder>("second", s.log);
    s.nav->pushViewController(second, false);
    // The new view is loaded only after root has been told it will disappear, and didMove closes
    // the sequence, after both screens have finished.
    EXPECT_EQ(s.log, (Log{"second.willMove", "root.willDisappear", "second.load", "second.willAppear",
                          "root.didDisappear", "second.didAppear", "second.didMove"}));
    EXPECT_EQ(s.nav->topViewController(), second.get());
    EXPECT_EQ(second->navigationController(), s.nav.get());

    s.log.clear();
    s.nav->popViewController(false);
    // Popping is not the mirror image of pushing: the screen leaves its parent first, and the
    // appearance calls follow.
    EXPECT_EQ(s.log, (Log{"second.willMoveOut", "second.didMoveOut", "second.willDisappear",
                          "root.willAppear", "second.didDisappear", "root.didAppear"}));
    EXPECT_EQ(s.nav->topViewController(), s.root.get());
}

TEST(ViewControllerLifecycle, AnimatedPushCompletesAfterTheAnimation) {
    Shown s;
    auto second = std::make_shared<Recorder>("second", s.log);
    s.log.clear();
    s.nav->pushViewController(second, true);
    // Straight after the call the transition is only under way: the new screen has been told it
    // will appear, and the "did" entries are still to come.
    EXPECT_EQ(s.log.back(), "second.willAppear");
    // The extra 0.2 s is a margin, so the completion falls within the run and not on its edge.
    kit::MainQueue::runFor(kit::ViewController::transitionDuration + 0.2);
    EXPECT_EQ(s.log.back(), "second.didMove");
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(s.root->isVisible());
}

TEST(ViewControllerLifecycle, PopToRootSkipsTheMiddleScreens) {
    Shown s;
    auto second = std::make_shared<Recorder>("second", s.log);
    auto third = std::make_shared<Recorder>("third", s.log);
    s.nav->pushViewController(second, false);
    s.nav->pushViewController(third, false);
    s.log.clear();
    auto popped = s.nav->popToRootViewController(false);
    ASSERT_EQ(popped.size(), 2u);
    // The second screen was covered, so it gets move entries but no appearance entries. The third
    // is the visible one and alone trades places with root.
    EXPECT_EQ(s.log, (Log{"second.willMoveOut", "second.didMoveOut", "third.willMoveOut", "third.didMoveOut",
                          "third.willDisappear", "root.willAppear", "third.didDisappear", "root.didAppear"}));
}

TEST(ViewControllerLifecycle, ChildViewAddedToAShownScreenAppearsAndLeaves) {
    Shown s;
    auto child = std::make_shared<Recorder>("child", s.log);
    s.log.clear();
    // As a screen shows a child: add its view, add it as child, tell it it moved.
    s.root->view()->addSubview(child->viewShared());
    s.root->addChild(child);
    child->didMoveToParent(s.root.get());
    // The appearance entries come from adding the view to a screen already visible, before any
    // parent is set. addChild then brings willMove, and the explicit call brings didMove.
    EXPECT_EQ(s.log,
              (Log{"child.load", "child.willAppear", "child.didAppear", "child.willMove", "child.didMove"}));
    s.log.clear();
    child->willMoveToParent(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParent();
    // Leaving splits the same way: the explicit call logs willMoveOut, removing the view logs the
    // disappearance, and removeFromParent logs didMoveOut.
    EXPECT_EQ(s.log,
              (Log{"child.willMoveOut", "child.willDisappear", "child.didDisappear", "child.didMoveOut"}));
}

TEST(ViewControllerLifecycle, DismissalCompletionRunsAfterTheScreenHasGone) {
    Shown s;
    auto modal = std::make_shared<Recorder>("modal", s.log);
    bool presented = false;
    s.root->present(modal, true, [&] { presented = true; });
    EXPECT_FALSE(presented);
    kit::MainQueue::runFor(kit::ViewController::transitionDuration + 0.2);
    ASSERT_TRUE(presented);
    EXPECT_EQ(s.root->presentedViewController(), modal.get());
    EXPECT_EQ(modal->presentingViewController(), s.root.get());

    s.log.clear();
    bool goneAtCompletion = false;
    int completions = 0;
    modal->dismiss(true, [&] {
        ++completions;
        // Gone means three things at once: the presenter no longer holds it, it is not visible,
        // and its view is out of the view tree.
        goneAtCompletion = s.root->presentedViewController() == nullptr && !modal->isVisible() &&
                           modal->view()->superview() == nullptr;
        s.log.push_back("completion");
    });
    EXPECT_EQ(completions, 0);
    kit::MainQueue::runFor(kit::ViewController::transitionDuration + 0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(goneAtCompletion);
    // Root has no entries here, as this presentation style left it visible behind the modal. The
    // full-screen case in the next test does make root disappear.
    EXPECT_EQ(s.log, (Log{"modal.willDisappear", "modal.didDisappear", "completion"}));
}

TEST(ViewControllerLifecycle, UnanimatedPresentationFinishesAtOnce) {
    Shown s;
    auto modal = std::make_shared<Recorder>("modal", s.log);
    // Full screen covers the presenter, hence root's own disappearance entries below, interleaved
    // with the modal's.
    modal->modalPresentationStyle = kit::ViewController::ModalPresentationStyle::fullScreen;
    s.log.clear();
    bool done = false;
    s.root->present(modal, false, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(s.log, (Log{"modal.load", "modal.willAppear", "root.willDisappear", "modal.didAppear",
                          "root.didDisappear"}));
    // A second presentation while one is shown is refused.
    auto other = std::make_shared<Recorder>("other", s.log);
    s.root->present(other, false);
    EXPECT_EQ(s.root->presentedViewController(), modal.get());
}

// Keeps the old traits passed to each call, so the list's size is the number of calls and an entry
// tells what was in force before.
class TraitWatcher : public kit::ViewController {
public:
    std::vector<kit::TraitCollection> previous;
    void traitCollectionDidChange(const kit::TraitCollection& before) override { previous.push_back(before); }
};

TEST(ViewControllerLifecycle, ScreensHearOfSizeClassAndPaletteChanges) {
    using Style = kit::TraitCollection::UserInterfaceStyle;
    kit::Window window;
    auto screen = std::make_shared<TraitWatcher>();
    window.setRootViewController(screen);
    window.resize({1100, 700});
    window.makeKeyAndVisible();
    // Drops whatever the first showing reported, so the counts below start at zero.
    screen->previous.clear();
    window.resize({400, 700});
    ASSERT_EQ(screen->previous.size(), 1u);
    EXPECT_EQ(screen->previous[0].horizontalSizeClass, kit::TraitCollection::SizeClass::regular);
    EXPECT_EQ(screen->traitCollection().horizontalSizeClass, kit::TraitCollection::SizeClass::compact);
    // 1100 to 400 crosses from regular to compact and is reported once; 400 to 420 stays compact.
    window.resize({420, 700});
    EXPECT_EQ(screen->previous.size(), 1u) << "no change, no call";

    QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    // The palette change reaches the window as an event, so pending events are processed before
    // the traits are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->traitCollection().userInterfaceStyle, Style::dark);
    ASSERT_EQ(screen->previous.size(), 2u);
    // The earlier style is expected to be light, so the test relies on starting from a light
    // palette.
    EXPECT_EQ(screen->previous[1].userInterfaceStyle, Style::light);
    // The palette belongs to the whole application and would otherwise stay dark for later tests.
    QApplication::setPalette(original);
}

TEST(MainQueue, DelayedCallRunsOnlyAfterItsDelay) {
    std::vector<int> order;
    // Queued first but due second. After 0.05 s only the undelayed call has run; a further 0.1 s
    // makes 0.15 s in total, past the 0.1 s delay.
    kit::MainQueue::asyncAfter(0.1, [&] { order.push_back(2); });
    kit::MainQueue::async([&] { order.push_back(1); });
    kit::MainQueue::runFor(0.05);
    EXPECT_EQ(order, (std::vector<int>{1}));
    kit::MainQueue::runFor(0.1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

} // namespace

TEST(ViewControllerLifecycle, APushedScreenFillsTheContentUnderTheBarItGets) {
    // From a screen with a search bar under its title to one without: the bar gets lower.
    for (bool animated : {false, true}) {
        Shown shown;
        auto search = std::make_shared<kit::SearchController>(std::make_shared<kit::ViewController>());
        shown.root->navigationItem().setSearchController(search);
        // Lays out the bar with its search field before the push, so the push really has to deal
        // with a change of height.
        shown.window.view()->layoutIfNeeded();
        auto next = std::make_shared<kit::ViewController>();
        shown.nav->pushViewController(next, animated);
        kit::MainQueue::runFor(0.5);
        const double bar = shown.nav->navigationBar().frame().height();
        // The bar is measured after the push, at its new height. With a 700 high container and a
        // 50 high bar the screen must be 650 high; a height worked out from the old, taller bar
        // would leave a gap.
        EXPECT_EQ(next->view()->frame().height(), shown.nav->view()->frame().height() - bar) << animated;
        EXPECT_EQ(next->view()->frame().y(), 0);
    }
}
