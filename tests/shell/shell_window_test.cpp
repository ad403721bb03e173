/*
 * Launches the app in a wide and a narrow window and checks which screens the split view shows,
 * how they survive resizing and what the launch answers. The helpers fetch the split view and its
 * columns afresh at each call, because resizing moves screens between the columns. Two tests also
 * save pictures of the window. The last test launches with a delegate whose database install
 * fails, and checks that the quick action still arrives.
 */
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/View.h"
#include "screens/HomeViewController.h"
#include "screens/VerbDetailTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "support/AppLaunch.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

kit::SplitViewController* split(test::AppLaunch& app) {
    return dynamic_cast<kit::SplitViewController*>(app.delegate->window->rootViewController());
}

// Index 0 is the home column, 1 the detail column. The result is null if the column is no
// navigation controller.
kit::NavigationController* column(test::AppLaunch& app, int index) {
    return dynamic_cast<kit::NavigationController*>(split(app)->viewControllers().at(index).get());
}

TEST(AppLaunch, WideWindowShowsHomeBesideTheSelectHint) {
    test::AppLaunch app;
    EXPECT_TRUE(app.answer);
    ASSERT_NE(split(app), nullptr);
    EXPECT_FALSE(split(app)->isCollapsed());
    EXPECT_EQ(split(app)->delegate(), app.delegate.get());

    auto* home = dynamic_cast<HomeViewController*>(column(app, 0)->topViewController());
    auto* detail = dynamic_cast<VerbDetailTableViewController*>(column(app, 1)->topViewController());
    ASSERT_NE(home, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(detail->isVisible());
    EXPECT_NE(home->searchController, nullptr);
    // The same queue object, so the home screen works on the database the delegate opened and not
    // on a connection of its own.
    EXPECT_EQ(home->queue, app.delegate->queue);
    EXPECT_EQ(detail->navigationItem().leftBarButtonItem(), split(app)->displayModeButtonItem().get());
    EXPECT_FALSE(detail->selectVerbLabel->isHidden());
    EXPECT_EQ(detail->selectVerbLabel->text(), kit::localizedString("select"));

    // The bar appearance set at launch reaches the bars made from the storyboard.
    EXPECT_EQ(kit::NavigationBar::appearance().tintColor, kit::Color::white());
    EXPECT_EQ(column(app, 0)->navigationBar().standardAppearance().backgroundColor,
              kit::Color::named("FrenchPrimary"));
    EXPECT_EQ(home->tabBar->tintColor(), *kit::Color::named("FrenchPrimary"));

    // A screenshot of the window, for people to look at.
    app.delegate->window->view()->layoutIfNeeded();
    // Lets work that the layout put on the main queue run before the picture is taken.
    kit::MainQueue::runFor(0.05);
    // Saving a pixmap does not create missing folders. An existing folder is no error here.
    QDir().mkpath(QString::fromStdString(kit::Bundle::main().resourcePath() + "/../screenshots"));
    auto path = kit::Bundle::main().resourcePath() + "/../screenshots/main-window.png";
    EXPECT_TRUE(app.delegate->window->widget()->grab().save(QString::fromStdString(path)));
}

TEST(AppLaunch, NarrowWindowShowsTheHomeScreenAlone) {
    test::AppLaunch app(true);
    ASSERT_TRUE(split(app)->isCollapsed());
    auto* primary = column(app, 0);
    // One screen means that the detail column, which has no verb at launch, was dropped and not
    // pushed over home.
    ASSERT_EQ(primary->viewControllers().size(), 1u);
    EXPECT_NE(dynamic_cast<HomeViewController*>(primary->topViewController()), nullptr);
    EXPECT_TRUE(primary->topViewController()->isVisible());

    app.delegate->window->view()->layoutIfNeeded();
    kit::MainQueue::runFor(0.05);
    auto path = kit::Bundle::main().resourcePath() + "/../screenshots/main-window-narrow.png";
    app.delegate->window->widget()->grab().save(QString::fromStdString(path));
}

TEST(WindowResizes, TheDetailPaneShowsTheVerbOrTheSelectHintWhateverTheResizes) {
    test::AppLaunch app;
    auto& window = *app.delegate->window;
    auto* home = dynamic_cast<HomeViewController*>(column(app, 0)->topViewController());
    auto& list = *home->verbListTableViewController();
    list.tableView->layoutIfNeeded();
    // Turns the main queue for 0.4 s, so what a tap, a back press or a resize has started can
    // finish before the state is read.
    auto settle = [] { kit::MainQueue::runFor(0.4); };
    // Looked up at each use, since a resize may put another screen there. Null means that the
    // column's top screen is not a conjugation screen.
    auto pane = [&] {
        return dynamic_cast<VerbDetailTableViewController*>(column(app, 1)->topViewController());
    };

    // A verb opened wide, the window narrowed, "‹ French Verbs" pressed, the window widened.
    list.tableView->tapRow({0, 0});
    settle();
    // 400 wide collapses the split view and 1100 opens it again. The open verb moves over home,
    // which makes a stack of 2.
    window.resize({400, 720});
    ASSERT_TRUE(split(app)->isCollapsed());
    ASSERT_EQ(column(app, 0)->viewControllers().size(), 2u);
    column(app, 0)->navigationBar().pressBack();
    settle();
    window.resize({1100, 720});
    settle();
    ASSERT_NE(pane(), nullptr) << "an empty pane";
    EXPECT_TRUE(pane()->isVisible());
    // Going back while collapsed gave the verb up, so the widened window must show the hint and
    // not the verb opened first.
    EXPECT_EQ(pane()->selectedVerb, nullptr);
    EXPECT_FALSE(pane()->selectVerbLabel->isHidden()) << "no \"Select a verb\"";
    EXPECT_EQ(pane()->navigationItem().leftBarButtonItem(), split(app)->displayModeButtonItem().get());
    // Narrowed and widened again: still the hint; a verb open through the resizes comes back.
    window.resize({400, 720});
    EXPECT_EQ(column(app, 0)->viewControllers().size(), 1u) << "the hint is no screen of its own";
    window.resize({1100, 720});
    ASSERT_NE(pane(), nullptr);
    EXPECT_FALSE(pane()->selectVerbLabel->isHidden());
    window.resize({400, 720});
    // Another row than the first tap, so a pane still showing the earlier verb would be caught.
    // This one is opened while collapsed and must move to the second column on widening.
    list.tableView->tapRow({0, 1});
    settle();
    window.resize({1100, 720});
    settle();
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->selectedVerb, list.verbAt({0, 1}));
    EXPECT_TRUE(pane()->isVisible());

    // Collapsed, the "Verbs" button beside the back button goes back to the list.
    window.resize({400, 720});
    // Home with the verb on top: the button is tried with a screen that it has to leave.
    ASSERT_EQ(column(app, 0)->viewControllers().size(), 2u);
    split(app)->displayModeButtonItem()->trigger();
    settle();
    EXPECT_EQ(column(app, 0)->topViewController(), home);
    EXPECT_TRUE(home->isVisible());
}

TEST(AppLaunch, AnswersFalseOnlyForAQuickAction) {
    EXPECT_FALSE(test::AppLaunch(false, test::AppLaunch::shortcut("com.quorvan.shortcut.list")).answer);
    // The type does not matter: the presence of a shortcut item alone makes the answer false.
    EXPECT_FALSE(test::AppLaunch(false, test::AppLaunch::shortcut("unknown.type")).answer);
    EXPECT_TRUE(test::AppLaunch(false, std::nullopt).answer);
    // Options that are empty, or that hold only some other key, count as a plain launch.
    EXPECT_TRUE(test::AppLaunch(false, kit::LaunchOptions{}).answer);
    EXPECT_TRUE(test::AppLaunch(false, kit::LaunchOptions{{"url", std::string("x")}}).answer);
    // Something under the shortcut key that is not a shortcut item is a plain launch.
    EXPECT_TRUE(test::AppLaunch(false, kit::LaunchOptions{{kit::LaunchOptionsKey::shortcutItem,
                                                           std::string("com.quorvan.shortcut.list")}})
                    .answer);
}

// A delegate whose packaged database does not exist, so a copy from it must fail. Shortcuts are
// noted and then passed to the base class, so the action still takes effect and can be checked on
// screen.
class FailingInstall : public AppDelegate {
public:
    std::vector<std::string> shortcuts;
    kit::URL packagedDatabaseURL() override { return kit::URL::fileURLWithPath("/no/such/verbs.db"); }
    void handleShortcut(const kit::ShortcutItem& item) override {
        shortcuts.push_back(item.type);
        AppDelegate::handleShortcut(item);
    }
};

TEST(AppLaunch, AFailedDatabaseInstallStillHandsOnTheQuickAction) {
    // A first launch: nothing installed yet.
    kit::UserDefaults::standard().removeObjectForKey("installed_version");
    // With the recorded version and the working copy both gone, the install has to copy, and there
    // is no old file to fall back on. That is why the queue is expected to be null below. Removing
    // a file that is not there is no error.
    std::filesystem::remove(AppDelegate().databaseURL().path());
    std::ostringstream console;
    // Standard error goes to a string during the launch, so its text can be checked.
    auto* old = std::cerr.rdbuf(console.rdbuf());
    auto delegate = std::make_unique<FailingInstall>();
    // Kept because the unique_ptr is moved into the launch, while the recorded shortcuts are still
    // needed afterwards.
    auto* failing = delegate.get();
    test::AppLaunch app(false, test::AppLaunch::shortcut("com.quorvan.shortcut.history"),
                        std::move(delegate));
    // Put back before the checks, and before `console` goes away and leaves the stream with a dead
    // buffer.
    std::cerr.rdbuf(old);
    EXPECT_FALSE(app.answer);
    EXPECT_EQ(failing->queue, nullptr);
    auto* home = dynamic_cast<HomeViewController*>(column(app, 0)->topViewController());
    EXPECT_EQ(home->queue, nullptr);
    std::string printed = console.str();
    // rfind with position 0 can match only at the start, so this tests a prefix. The search from 1
    // then shows that the message is not printed a second time.
    EXPECT_EQ(printed.rfind("Unable to initialise database ", 0), 0u) << printed;
    EXPECT_EQ(printed.find("Unable to initialise database ", 1), std::string::npos);
    // The action is applied although there is no database, but perhaps only after the launch has
    // returned.
    EXPECT_TRUE(test::runMainQueueUntil(
        [&] { return home->tabBar->selectedItem() == home->historyTabBarItem.get(); }));
    EXPECT_EQ(failing->shortcuts.front(), "com.quorvan.shortcut.history");
}

} // namespace
