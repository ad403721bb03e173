// Opening a verb from the lists: the hand-over on "showDetail", the preview on "showDetailPeek"
// that commits through "showDetail", and the keys a desktop user reaches for on the home screen.
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/Scene.h"
#include "kit/controllers/StoreReviewController.h"
#include "kit/controllers/StoryboardSegue.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/MainQueue.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/lists/TableView.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "settings/OptionsTableViewController.h"
#include "support/HomeScreen.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using test::HomeScreen;

// Presses Tab and checks each time that the focus stays inside the presented screen.
void tabAround(kit::ViewController& inside, int presses) {
    // Each key goes to the widget that has the focus at that moment, so the presented screen must
    // hold the focus before the first press. The check after each press names the step at which
    // the focus got out.
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(inside.view()->widget()->isAncestorOf(QApplication::focusWidget()))
            << "Tab " << i + 1 << " left the presented screen";
    }
}

// Each reference is taken from the member above it, so their order matters, and the screen has to
// come first. Keys and clicks are sent to the plain Qt widgets, so they take the path of real
// input.
struct OpenVerbTest : testing::Test {
    HomeScreen screen;
    HomeViewController& home = *screen.home();
    VerbListTableViewController& list = *home.verbListTableViewController();
    kit::TableView& table = *list.tableView;
    QWidget* window = screen.app->delegate->window->widget();

    // Qt gives the keyboard focus to widgets of the active window, so the tests wait up to two
    // seconds for this one to become active. The list is then laid out, so its rows have places
    // before any test measures or taps them.
    void SetUp() override {
        QElapsedTimer clock;
        clock.start();
        while (QApplication::activeWindow() != window && clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        table.layoutIfNeeded();
    }
    // A fixed wait that gives queued work and transitions time to finish. Where a slow machine
    // could overrun it, the tests below wait for the condition itself.
    void settle() { kit::MainQueue::runFor(0.35); }
};

// The verb is compared by pointer, not by name: the conjugation screen must hold the list's own
// object and not an equal copy.
TEST_F(OpenVerbTest, ATappedRowHandsItsVeryVerbToANewConjugationScreen) {
    auto* before = screen.detail();
    auto avoir = list.verbAt({0, 1});
    ASSERT_EQ(avoir->french, "avoir");
    table.tapRow({0, 1});
    settle();
    auto* detail = screen.detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_NE(detail, before) << "a new screen each time";
    EXPECT_EQ(detail->selectedVerb, avoir);
    EXPECT_FALSE(detail->isPeeking);
    EXPECT_EQ(detail->queue, list.queue);
    // The button that shows or hides the side column is handed over with each new screen, and it
    // must stand beside the back button instead of replacing it.
    EXPECT_EQ(detail->navigationItem().leftBarButtonItem(), screen.split()->displayModeButtonItem().get());
    EXPECT_TRUE(detail->navigationItem().leftItemsSupplementBackButton());
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt) << "deselected once the segue was prepared";

    // Any other segue is left alone.
    auto other = std::dynamic_pointer_cast<kit::NavigationController>(
        list.storyboard()->instantiateViewController("detailNavigation"));
    // The destination is of the same kind as for a real opening, so just the identifier tells this
    // segue apart. A row is selected first: without one there would be no verb to hand over, and
    // the null checks would prove nothing.
    kit::StoryboardSegue segue("elsewhere", kit::StoryboardSegue::Kind::show, &list, other);
    table.selectRow(kit::IndexPath{0, 1}, false);
    list.prepareForSegue(segue, std::any());
    auto* untouched = dynamic_cast<VerbDetailTableViewController*>(other->topViewController());
    EXPECT_EQ(untouched->selectedVerb, nullptr);
    EXPECT_EQ(untouched->queue, nullptr);
}

TEST_F(OpenVerbTest, SpacePreviewsTheFocusedRowAndReturnCommitsThroughShowDetail) {
    auto* before = screen.detail();
    table.widget()->setFocus(Qt::TabFocusReason);
    // The first Down puts the focus on row 0 and the second on row 1, which is the row that the
    // preview is compared with.
    QTest::keyClick(table.widget(), Qt::Key_Down);
    QTest::keyClick(table.widget(), Qt::Key_Down);
    QTest::keyClick(table.widget(), Qt::Key_Space);
    ASSERT_TRUE(list.isPresentingPreview());
    auto* navigation = dynamic_cast<kit::NavigationController*>(list.presentedViewController());
    auto* preview = dynamic_cast<VerbDetailTableViewController*>(navigation->topViewController());
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isPeeking);
    EXPECT_EQ(preview->selectedVerb, list.verbAt({0, 1}));
    // The conjugation screen in the split view is still the earlier one, as the preview is
    // presented over the list and kept apart from it.
    EXPECT_EQ(screen.detail(), before) << "a preview is no opening";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The preview leaves with an animation, which a loaded machine may run late.
    EXPECT_TRUE(test::waitUntil([&] { return !list.presentedViewController(); }, 3000));
    // The list needs the keyboard back here, because the next Space goes to it and must preview
    // the same row again.
    EXPECT_TRUE(table.widget()->hasFocus());

    QTest::keyClick(table.widget(), Qt::Key_Space);
    navigation = dynamic_cast<kit::NavigationController*>(list.presentedViewController());
    preview = dynamic_cast<VerbDetailTableViewController*>(navigation->topViewController());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return !list.presentedViewController(); }, 3000));
    // Compared by pointer: the previewed screen itself moves into place, and no second one is made
    // for the same verb. Its peeking mark has to be cleared on the way.
    EXPECT_EQ(screen.detail(), preview) << "the previewed screen goes full size";
    EXPECT_FALSE(preview->isPeeking);
    EXPECT_EQ(preview->selectedVerb, list.verbAt({0, 1}));
}

TEST_F(OpenVerbTest, APressHeldOnARowPreviewsItUntilTheRelease) {
    auto* favourites = home.favouritesTableViewController().get();
    home.showFavouritesTab();
    // The row is written behind the screen's back while its tab is already open, so the list is
    // loaded again by hand and laid out before the row is measured.
    screen.sql("INSERT INTO favourite(verbid) VALUES(5)");
    favourites->loadFavourites();
    auto& rows = *favourites->tableView;
    rows.layoutIfNeeded();
    QWidget* target = rows.widget();
    // The middle of the first row, in the table's own coordinates.
    const QPoint at(100, int(rows.rectForRow({0, 0}).midY()));
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    QElapsedTimer clock;
    clock.start();
    // The hold is recognised by time, so events are processed for up to two seconds with the
    // button still down. The loop ends at the first sign of a preview, and the assertion after it
    // tells that from a timeout.
    while (!favourites->isPresentingPreview() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(favourites->isPresentingPreview());
    auto* navigation = dynamic_cast<kit::NavigationController*>(favourites->presentedViewController());
    auto* preview = dynamic_cast<VerbDetailTableViewController*>(navigation->topViewController());
    EXPECT_TRUE(preview->isPeeking);
    EXPECT_EQ(preview->selectedVerb, favourites->verbs.at(0));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    settle();
    EXPECT_FALSE(favourites->presentedViewController());

    // A peek from something that is not a row: the queue and isPeeking, but no verb.
    favourites->performSegue("showDetailPeek", std::any());
    navigation = dynamic_cast<kit::NavigationController*>(favourites->presentedViewController());
    preview = dynamic_cast<VerbDetailTableViewController*>(navigation->topViewController());
    EXPECT_TRUE(preview->isPeeking);
    EXPECT_EQ(preview->selectedVerb, nullptr);
    EXPECT_EQ(preview->queue, favourites->queue);
    favourites->endPreview();
    settle();
}

// One run through the keyboard's routes: into the search field, out of it, from the field into the
// results, and along the list. Each part starts from the focus that the part before has left or
// sets its own.
TEST_F(OpenVerbTest, TheKeyboardFindsSearchesAndOpensVerbs) {
    auto* bar = home.searchController->searchBar();
    QLineEdit* field = bar->lineEdit();
    // Ctrl+F (or the Find key) from anywhere in the window.
    table.widget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table.widget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(bar->isFirstResponder());

    QTest::keyClicks(field, "av");
    auto& results = *home.searchResultsController;
    ASSERT_EQ(results.verbs.size(), 1u);
    EXPECT_TRUE(results.isVisible());
    // Escape cancels as the Cancel button does.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(home.searchController->isActive());
    EXPECT_FALSE(results.isVisible());

    // Down goes into the results, Return opens the focused one.
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(field, "a");
    // The first Down leaves the field for the first result, and the second, sent to the results,
    // moves on to the one after it. That verb is kept before Return, so later changes to the
    // results cannot alter what is compared.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(results.tableView->widget(), Qt::Key_Down);
    auto second = results.verbs.at(1);
    QTest::keyClick(results.tableView->widget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(screen.detail()->selectedVerb, second);

    // Up, Down and Return in the list.
    QTest::keyClick(field, Qt::Key_Escape);
    table.widget()->setFocus(Qt::TabFocusReason);
    // From no focused row, three times Down gives rows 0, 1 and 2, and Up goes back to row 1,
    // which is the verb expected after Return.
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(table.widget(), key);
    QTest::keyClick(table.widget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(screen.detail()->selectedVerb, list.verbAt({0, 1}));
}

// The keys after the click are sent to whatever widget has the focus, not to a named one. If the
// opened verb took the keyboard, they would go there and the next verb would not open.
TEST_F(OpenVerbTest, AClickedRowKeepsTheKeyboardSoDownAndReturnOpenTheNextVerb) {
    const QPoint onFirstRow(100, int(table.rectForRow({0, 0}).midY()));
    QTest::mouseClick(table.widget(), Qt::LeftButton, Qt::NoModifier, onFirstRow);
    settle();
    ASSERT_EQ(screen.detail()->selectedVerb, list.verbAt({0, 0}));
    EXPECT_EQ(QApplication::focusWidget(), table.widget()) << "the opened verb took the keyboard";
    EXPECT_EQ(table.focusedRow(), (kit::IndexPath{0, 0}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(screen.detail()->selectedVerb, list.verbAt({0, 1}));

    // The same after Return on a search result: the results keep the keyboard on it.
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(home.searchController->searchBar()->lineEdit(), "a");
    auto& results = *home.searchResultsController;
    // The last step reads the second result, so at least two are needed.
    ASSERT_GE(results.verbs.size(), 2u);
    // One Down from the field reaches result 0, and Return opens it. The results must keep the
    // focus, so that the next Down moves on to result 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    ASSERT_EQ(screen.detail()->selectedVerb, results.verbs.at(0));
    EXPECT_EQ(QApplication::focusWidget(), results.tableView->widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(screen.detail()->selectedVerb, results.verbs.at(1));
}

// Collects each widget that Tab visits in one round and then checks them all, so a failure shows
// which control was wrongly reached.
TEST_F(OpenVerbTest, TabDuringASearchStopsOnlyOnControlsInSight) {
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* field = home.searchController->searchBar()->lineEdit();
    QTest::keyClicks(field, "a");
    ASSERT_TRUE(home.searchResultsController->isVisible());
    // Once round the window and back to the field.
    std::vector<QWidget*> stops;
    // The focus starts on the field, so the test for an empty list lets the first press happen.
    // After that the loop ends on coming back to the field, or after 40 presses if it never does.
    for (int i = 0; i < 40 && (stops.empty() || QApplication::focusWidget() != field); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops.push_back(QApplication::focusWidget());
    }
    ASSERT_EQ(stops.back(), field) << "Tab never came back to the search field";
    const QWidget* results = home.searchResultsController->tableView->widget();
    EXPECT_NE(std::find(stops.begin(), stops.end(), results), stops.end()) << "Tab skipped the results";
    // Qt calls a widget visible even when another one covers it. The tab bar and the list under
    // the results therefore need checks of their own.
    for (QWidget* stop : stops) {
        ASSERT_NE(stop, nullptr);
        EXPECT_TRUE(stop->isVisible()) << stop->metaObject()->className();
        EXPECT_FALSE(home.tabBar->widget()->isAncestorOf(stop)) << "a tab button under the results";
        EXPECT_FALSE(table.widget()->isAncestorOf(stop) || stop == table.widget())
            << "the list under the results";
    }
}

TEST_F(OpenVerbTest, TheSettingsSheetAndItsPickerKeepTheFocusInsideAndGiveItBack) {
    table.widget()->setFocus(Qt::TabFocusReason);
    // Puts the focus on row 0 of the list, so the end of the test can check that the row was
    // remembered as well as the widget.
    QTest::keyClick(table.widget(), Qt::Key_Down);
    home.showOptions();
    settle();
    auto* sheet = home.presentedViewController();
    ASSERT_NE(sheet, nullptr);
    auto* options = dynamic_cast<OptionsTableViewController*>(
        dynamic_cast<kit::NavigationController*>(sheet)->topViewController());
    ASSERT_NE(options, nullptr);
    tabAround(*sheet, 25);

    // The language picker, from the keyboard: it keeps the focus too, and gives it back to its row.
    auto& rows = *options->tableView;
    rows.widget()->setFocus(Qt::TabFocusReason);
    // No row is focused at first, so that case is tested before the row is compared. Paths compare
    // by section and then by row, so the walk goes through section 0 and stops at row 1 of section
    // 1, the language row.
    while (!rows.focusedRow() || *rows.focusedRow() < kit::IndexPath{1, 1})
        QTest::keyClick(rows.widget(), Qt::Key_Down);
    QTest::keyClick(rows.widget(), Qt::Key_Return);
    settle();
    auto* picker = options->presentedViewController();
    ASSERT_NE(picker, nullptr);
    tabAround(*picker, 12);
    // Chooses the picker's focused action, whichever it is after the presses of Tab. The test
    // needs the picker to close, not a certain language.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(options->presentedViewController(), nullptr) << "the choice closes the picker";
    EXPECT_EQ(QApplication::focusWidget(), rows.widget());
    EXPECT_EQ(rows.focusedRow(), (kit::IndexPath{1, 1}));
    // One more Space after the picker has gone. It must stay within the settings: had it reached
    // the tab bar, another tab might now be selected.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(home.tabBar->selectedItem(), home.listTabBarItem) << "a key reached the tab bar behind";

    // Done: the focus goes back to the list's row.
    options->close();
    settle();
    EXPECT_EQ(home.presentedViewController(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), table.widget());
    EXPECT_EQ(table.focusedRow(), (kit::IndexPath{0, 0}));
}

// The drawer is opened by key and left by key, so the pointer plays no part in where the focus
// ends up. Row 0 is focused first as the place to return to.
TEST_F(OpenVerbTest, TheDrawerKeepsTheFocusUntilEscapeAndGivesItBack) {
    table.widget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table.widget(), Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_F10);
    settle();
    auto* drawer = home.presentedViewController();
    ASSERT_NE(drawer, nullptr);
    tabAround(*drawer, 10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The drawer slides out, which a loaded machine may animate late.
    EXPECT_TRUE(test::waitUntil([&] { return home.presentedViewController() == nullptr; }, 3000));
    EXPECT_EQ(QApplication::focusWidget(), table.widget());
    EXPECT_EQ(table.focusedRow(), (kit::IndexPath{0, 0}));
}

// In the phone layout the split view is collapsed to a single column, and the tapped verb must
// still reach a conjugation screen there.
TEST(OpenVerbOnAPhone, TheConjugationScreenGoesOnTopOfTheHomeScreen) {
    HomeScreen screen(test::defaultFixtureVerbs(), "", true);
    auto& list = *screen.home()->verbListTableViewController();
    list.tableView->layoutIfNeeded();
    list.tableView->tapRow({0, 0});
    kit::MainQueue::runFor(0.35);
    ASSERT_TRUE(screen.split()->isCollapsed());
    auto* detail = screen.detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->selectedVerb, list.verbAt({0, 0}));
}

// The control that a click at the middle of `view` reaches in the window.
bool reachable(kit::Window& window, kit::View& view) {
    // With no target view given, the rectangle is converted to window coordinates, which are what
    // childAt expects. childAt gives the topmost child at that point or null, so a panel lying
    // over the middle makes the result false. A child of the view counts too, because a control
    // may be built of smaller widgets.
    const kit::Rect frame = view.convertRectTo(view.bounds(), nullptr);
    QWidget* hit = window.widget()->childAt(int(frame.midX()), int(frame.midY()));
    return hit && (hit == view.widget() || view.widget()->isAncestorOf(hit));
}

// Runs the whole sequence once in the wide layout and once on the phone, with a new home screen
// for each.
TEST(ReviewPanel, LeavesTheMoodSelectorOfTheConjugationScreenUsable) {
    for (bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "wide");
        // The prompt is shared state outside the screen, so one left from an earlier round or test
        // is cleared before the new window is made.
        kit::StoreReviewController::resetForTesting();
        HomeScreen screen(test::defaultFixtureVerbs(), "", phone);
        auto& window = *screen.app->delegate->window;
        auto& list = *screen.home()->verbListTableViewController();
        list.tableView->layoutIfNeeded();
        list.tableView->tapRow({0, 0});
        kit::MainQueue::runFor(0.35);
        auto* detail = screen.detail();
        ASSERT_NE(detail, nullptr);
        auto& moods = *detail->verbTypeSegmentedControl;
        // The baseline: the selector can be clicked before the panel comes, so a later failure is
        // due to the panel.
        ASSERT_TRUE(reachable(window, moods));

        kit::Scene scene(&window);
        kit::StoreReviewController::requestReview(scene, kit::URL::fromString("https://store.example/app"));
        kit::View* panel = kit::StoreReviewController::shownPrompt();
        ASSERT_NE(panel, nullptr);
        // Layout and pending events come first, because the widgets' places are read right after.
        // The panel must end within the window, and the selector must end above the panel's top
        // edge; a clear middle alone would still allow a partial overlap.
        auto check = [&] {
            window.view()->layoutIfNeeded();
            QApplication::processEvents();
            const kit::Rect shown = panel->convertRectTo(panel->bounds(), nullptr);
            EXPECT_LE(shown.maxY(), window.size().height);
            EXPECT_TRUE(reachable(window, moods)) << "the mood selector is not under the panel";
            EXPECT_LE(moods.convertRectTo(moods.bounds(), nullptr).maxY(), shown.minY());
        };
        check();
        // The window made smaller and larger while the panel shows.
        const kit::Size size = window.size();
        window.resize({size.width - 20, size.height - 100});
        check();
        window.resize(size);
        check();

        // Closed: the screen has the whole window again.
        kit::StoreReviewController::resetForTesting();
        window.view()->layoutIfNeeded();
        EXPECT_EQ(window.rootViewController()->view()->frame().height(), size.height);
    }
}

} // namespace
