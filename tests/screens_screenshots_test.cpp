// The home screen on the real verb database, as people look at it: each test saves a screenshot
// under build/screenshots/.
#include "kit/controllers/AlertController.h"
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/lists/TableView.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/HistoryTableViewController.h"
#include "screens/HomeViewController.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "settings/OptionsTableViewController.h"
#include "support/AppLaunch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Goes from the window's root split view to its first column and takes the bottom entry of that
// navigation stack, so it still finds the home screen after other screens have been pushed. It
// needs a split view as root and a navigation controller in the first column.
HomeViewController* home(test::AppLaunch& app) {
    auto* split = dynamic_cast<kit::SplitViewController*>(app.delegate->window->rootViewController());
    auto* primary = dynamic_cast<kit::NavigationController*>(split->viewControllers().front().get());
    return dynamic_cast<HomeViewController*>(primary->viewControllers().front().get());
}

// Lays the window out, then runs the main queue for 0.4 seconds so that pending updates and short
// animations can finish before the picture is taken. The checks are EXPECT, so a picture that
// can't be written fails the test without ending it.
void save(test::AppLaunch& app, const std::string& name) {
    app.delegate->window->view()->layoutIfNeeded();
    kit::MainQueue::runFor(0.4);
    // The folder lies next to the resource folder. mkpath creates missing parents and accepts a
    // folder that is already there, so tests can run in any order.
    const std::string folder = kit::Bundle::main().resourcePath() + "/../screenshots";
    QDir().mkpath(QString::fromStdString(folder));
    EXPECT_TRUE(
        app.delegate->window->widget()->grab().save(QString::fromStdString(folder + "/" + name + ".png")));
}

struct ScreenshotTest : testing::Test {
    void SetUp() override {
        auto& defaults = kit::UserDefaults::standard();
        // The defaults are shared by the whole process, and one test below switches this key on.
        // Removing it here keeps that choice from reaching the next test.
        defaults.removeObjectForKey("IncludeConjugations");
        defaults.setString("translation_language", "en");
        // The app starts after the preferences are in place. phone() is called here rather than in
        // a constructor because a base constructor would not reach the override in the derived
        // fixture.
        app = std::make_unique<test::AppLaunch>(phone());
    }
    virtual bool phone() const { return false; }
    std::unique_ptr<test::AppLaunch> app;
};

TEST_F(ScreenshotTest, HomeWideWithTheVerbListAndItsIndex) {
    // The list is there for the first frame: loaded while the window was set up.
    auto& list = *home(*app)->verbListTableViewController();
    // A lower bound, not an exact count: 21 sections pass and 20 fail.
    EXPECT_GT(list.tableView->numberOfSections(), 20);
    EXPECT_FALSE(list.tableView->visibleCells().empty());
    EXPECT_EQ(list.tableView->sectionIndexTitles().front(), "A");
    save(*app, "home-wide");
}

TEST_F(ScreenshotTest, ASearchForMangWithTheForms) {
    // Switched on after the launch but before the first letter, so every search of this test runs
    // with the setting.
    kit::UserDefaults::standard().setBool("IncludeConjugations", true);
    auto* bar = home(*app)->searchController->searchBar();
    bar->becomeFirstResponder();
    // Each call passes the whole text so far, not just the new letter, as a search field does
    // while someone types.
    for (const char* text : {"m", "ma", "man", "mang"})
        bar->userDidType(text);
    auto& results = *home(*app)->searchResultsController;
    ASSERT_FALSE(results.verbs.empty());
    // Looks for the verb anywhere in the results, so the test doesn't depend on their ranking.
    EXPECT_TRUE(std::any_of(results.verbs.begin(), results.verbs.end(),
                            [](const VerbPtr& verb) { return verb->french == "manger"; }));
    save(*app, "search-mang-with-forms");
}

TEST_F(ScreenshotTest, TheEmptyFavouritesView) {
    home(*app)->tabBar->tap(*home(*app)->favouritesTabBarItem);
    auto& favourites = *home(*app)->favouritesTableViewController();
    // The test needs a start without stored favourites. A filled list ends it here, before a
    // misleading picture is saved.
    ASSERT_TRUE(favourites.verbs.empty());
    EXPECT_FALSE(favourites.backgroundView->isHidden());
    save(*app, "favourites-empty");
}

TEST_F(ScreenshotTest, TheHistoryAfterOpeningThreeVerbs) {
    auto& list = *home(*app)->verbListTableViewController();
    auto& table = *list.tableView;
    // The rows are opened out of order, so that the history's order can be told apart from the
    // list's. The pause after each tap lets the opened verb settle before the next one.
    for (int row : {2, 5, 3}) {
        table.tapRow({0, row});
        kit::MainQueue::runFor(0.35);
    }
    home(*app)->tabBar->tap(*home(*app)->historyTabBarItem);
    auto& history = *home(*app)->historyTableViewController();
    ASSERT_EQ(history.verbs.size(), 3u);
    // The newest verb comes first: after rows 2, 5 and 3 the front entry must be row 3's verb.
    // Oldest first would give row 2, and list order would too.
    EXPECT_EQ(history.verbs.front()->id, list.verbAt({0, 3})->id);
    save(*app, "history-three-verbs");
}

TEST_F(ScreenshotTest, APreviewOfARowOverTheList) {
    auto& list = *home(*app)->verbListTableViewController();
    ASSERT_TRUE(list.tableView->previewRow({0, 3}));
    ASSERT_TRUE(list.isPresentingPreview());
    save(*app, "preview-of-a-row");
    // The picture needs the preview open, so it is ended only afterwards and given time to close
    // before the app is destroyed.
    list.endPreview();
    kit::MainQueue::runFor(0.35);
}

// The window in front, so that focus changes reach the widgets.
void activate(test::AppLaunch& app) {
    // Gives up after 2000 ms without reporting it. The caller notices through its own check that
    // the button has the focus.
    QElapsedTimer clock;
    clock.start();
    while (QApplication::activeWindow() != app.delegate->window->widget() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST_F(ScreenshotTest, TheFocusRingOnTheBlueBarAndOnARow) {
    activate(*app);
    // The first button of the home screen's bar (the drawer's), reached from the keyboard.
    auto* nav = dynamic_cast<kit::NavigationController*>(home(*app)->navigationController());
    auto buttons = nav->navigationBar().widget()->findChildren<QToolButton*>();
    // findChildren also returns hidden buttons, which can't take the focus, so the first visible
    // one is chosen.
    auto shown = std::find_if(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->isVisible(); });
    ASSERT_NE(shown, buttons.end());
    (*shown)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE((*shown)->hasFocus());
    save(*app, "focus-ring-on-bar");

    auto& table = *home(*app)->verbListTableViewController()->tableView;
    table.widget()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(table.widget(), Qt::Key_Down);
    // Three presses end on row 2 because the first one lands on row 0: 0, 1, 2.
    ASSERT_EQ(table.focusedRow(), (kit::IndexPath{0, 2}));
    save(*app, "focus-ring-on-row");
}

TEST_F(ScreenshotTest, TheWindowWidenedAgainAfterGoingBackToTheListWhileNarrow) {
    auto& window = *app->delegate->window;
    auto* split = dynamic_cast<kit::SplitViewController*>(window.rootViewController());
    home(*app)->verbListTableViewController()->tableView->tapRow({0, 2});
    kit::MainQueue::runFor(0.35);
    // The order matters: the verb is opened while the window is wide, the back button is pressed
    // at 400 wide, and only then does the window grow to 1100. The saved picture shows whether the
    // columns come back properly; the code checks nothing else.
    window.resize({400, 720});
    auto* primary = dynamic_cast<kit::NavigationController*>(split->viewControllers().front().get());
    primary->navigationBar().pressBack();
    kit::MainQueue::runFor(0.35);
    window.resize({1100, 720});
    save(*app, "widened-after-going-back");
}

TEST_F(ScreenshotTest, TheClearHistoryDialogWithItsCancelButton) {
    home(*app)->showOptions();
    kit::MainQueue::runFor(0.35);
    auto* nav = dynamic_cast<kit::NavigationController*>(home(*app)->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto* options = dynamic_cast<OptionsTableViewController*>(nav->topViewController());
    ASSERT_NE(options, nullptr);
    // Brings the row into view without animation and lays the table out at once, so that the tap
    // below meets a row that is in place.
    options->tableView->scrollToRow({2, 1}, kit::TableView::ScrollPosition::Middle, false);
    options->tableView->layoutIfNeeded();
    options->tableView->tapRow({2, 1});
    kit::MainQueue::runFor(0.35);
    auto* sheet = dynamic_cast<kit::AlertController*>(options->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->shownActions().size(), 2u);
    EXPECT_EQ(sheet->shownActions().back()->style(), kit::AlertAction::Style::cancel);
    save(*app, "clear-history-dialog");
    // Answers the dialog with its last action, checked above to be the cancel one, and lets it
    // close before the app goes away.
    sheet->chooseAction(*sheet->shownActions().back());
    kit::MainQueue::runFor(0.35);
}

struct PhoneScreenshotTest : ScreenshotTest {
    bool phone() const override { return true; }
};

TEST_F(PhoneScreenshotTest, TheNarrowHomeScreen) {
    auto* split = dynamic_cast<kit::SplitViewController*>(app->delegate->window->rootViewController());
    // Phone mode starts with the split view collapsed. home() still works because the first column
    // keeps the home screen at the bottom of its stack.
    EXPECT_TRUE(split->isCollapsed());
    EXPECT_GT(home(*app)->verbListTableViewController()->tableView->numberOfSections(), 20);
    save(*app, "home-phone");
}

} // namespace
