// The home screen and the cards on the real verb database, as people look at them: each test saves
// a screenshot under build/screenshots/.
#include "kit/controllers/AlertController.h"
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/lists/CollectionView.h"
#include "kit/ui/lists/TableView.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/HistoryTableViewController.h"
#include "screens/HomeViewController.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbCollectionViewCell.h"
#include "screens/VerbDetailTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "settings/OptionsTableViewController.h"
#include "support/AppLaunch.h"
#include "support/FixtureDatabase.h"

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

// Walks from the window's root to the split view, then to its first column, and takes the bottom
// of that column's stack, so the home screen is found even with other screens pushed above it. The
// casts in between are not checked: a different structure would crash here.
HomeViewController* home(test::AppLaunch& app) {
    auto* split = dynamic_cast<kit::SplitViewController*>(app.delegate->window->rootViewController());
    auto* primary = dynamic_cast<kit::NavigationController*>(split->viewControllers().front().get());
    return dynamic_cast<HomeViewController*>(primary->viewControllers().front().get());
}

// Lays the window out, then runs the main queue for 0.4 seconds so that transitions can settle
// before the picture is taken. The folder is created if needed, and a picture of the same name is
// replaced. Only the writing is checked; no picture is compared with an earlier one.
void save(test::AppLaunch& app, const std::string& name) {
    app.delegate->window->view()->layoutIfNeeded();
    kit::MainQueue::runFor(0.4);
    const std::string folder = kit::Bundle::main().resourcePath() + "/../screenshots";
    QDir().mkpath(QString::fromStdString(folder));
    EXPECT_TRUE(
        app.delegate->window->widget()->grab().save(QString::fromStdString(folder + "/" + name + ".png")));
}

// Opens a verb as a search result does and shows the mood's cards beside the home screen.
VerbDetailTableViewController* openCards(test::AppLaunch& app, const std::string& french, int mood) {
    // Apostrophes are doubled for the SQL literal: s'asseoir becomes 's''asseoir'. Unescaped, the
    // quote would end the string early.
    std::string quoted;
    for (char c : french)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    auto rows = test::querySql(app.delegate->databaseURL().path(),
                               "SELECT _id, english FROM verb WHERE french = '" + quoted + "'");
    // Exactly one match is required. An absent or ambiguous word gives null, which the caller
    // asserts on.
    if (rows.size() != 1)
        return nullptr;
    // Only the id and the two words are filled in; the other fields keep their defaults.
    auto verb = std::make_shared<Verb>();
    verb->id = std::stoll(rows[0][0]);
    verb->french = french;
    verb->english = rows[0][1];
    home(app)->searchResultSelected(verb);
    kit::MainQueue::runFor(0.5); // the column's transition
    auto* split = dynamic_cast<kit::SplitViewController*>(app.delegate->window->rootViewController());
    // The cards are in the last column. The static_cast relies on that column being a navigation
    // controller.
    auto* top =
        static_cast<kit::NavigationController*>(split->viewControllers().back().get())->topViewController();
    // The top controller may be the card screen itself or a navigation controller that wraps it,
    // so the second cast looks one level deeper when the first finds nothing.
    auto* screen = dynamic_cast<VerbDetailTableViewController*>(top);
    if (auto* nav = dynamic_cast<kit::NavigationController*>(top); !screen && nav)
        screen = dynamic_cast<VerbDetailTableViewController*>(nav->topViewController());
    // A hidden collection view means there are no cards to look at, and counts as a failure to
    // open.
    if (!screen || screen->collectionView->isHidden())
        return nullptr;
    // The mood is the segment's index, counted from 0. The layout and the short run of the queue
    // let the new cards take their place before the caller asks for cells.
    screen->verbTypeSegmentedControl->selectSegmentByUser(mood);
    app.delegate->window->view()->layoutIfNeeded();
    kit::MainQueue::runFor(0.05);
    return screen;
}

// The defaults are set before the app is built, so it starts with them. The app is made in SetUp
// and not in a constructor because `phone()` is virtual: a call from the base constructor would
// not reach the derived override.
struct ScreenshotTest : testing::Test {
    void SetUp() override {
        auto& defaults = kit::UserDefaults::standard();
        // The search test turns this setting on in the shared defaults, so it is cleared before
        // each launch.
        defaults.removeObjectForKey("IncludeConjugations");
        defaults.setString("translation_language", "en");
        app = std::make_unique<test::AppLaunch>(phone());
    }
    virtual bool phone() const { return false; }
    std::unique_ptr<test::AppLaunch> app;
};

TEST_F(ScreenshotTest, HomeWideWithTheVerbListAndItsIndex) {
    // The list is there for the first frame: loaded while the window was set up.
    auto& list = *home(*app)->verbListTableViewController();
    // The list's sections are read straight after the launch, with no wait in between, so a load
    // that only started later would fail here.
    EXPECT_GT(list.tableView->numberOfSections(), 20);
    EXPECT_FALSE(list.tableView->visibleCells().empty());
    EXPECT_EQ(list.tableView->sectionIndexTitles().front(), "A");
    save(*app, "home-wide");
}

TEST_F(ScreenshotTest, ASearchForMangWithTheForms) {
    // Set before the first letter is typed, so that the searches include the conjugated forms.
    kit::UserDefaults::standard().setBool("IncludeConjugations", true);
    auto* bar = home(*app)->searchController->searchBar();
    bar->becomeFirstResponder();
    // Typed as a person would, one letter more each time, so the search runs on every step. The
    // results are read right after the loop with no wait, so they must be ready when the last call
    // returns.
    for (const char* text : {"m", "ma", "man", "mang"})
        bar->userDidType(text);
    auto& results = *home(*app)->searchResultsController;
    ASSERT_FALSE(results.verbs.empty());
    // The verb may stand anywhere in the results; its rank is not fixed here.
    EXPECT_TRUE(std::any_of(results.verbs.begin(), results.verbs.end(),
                            [](const VerbPtr& verb) { return verb->french == "manger"; }));
    save(*app, "search-mang-with-forms");
}

TEST_F(ScreenshotTest, TheEmptyFavouritesView) {
    home(*app)->tabBar->tap(*home(*app)->favouritesTabBarItem);
    auto& favourites = *home(*app)->favouritesTableViewController();
    // A precondition of the picture: a freshly launched app has no favourites. If it had some, the
    // message would be hidden and the screenshot would show something else.
    ASSERT_TRUE(favourites.verbs.empty());
    EXPECT_FALSE(favourites.backgroundView->isHidden());
    save(*app, "favourites-empty");
}

TEST_F(ScreenshotTest, TheHistoryAfterOpeningThreeVerbs) {
    auto& list = *home(*app)->verbListTableViewController();
    auto& table = *list.tableView;
    // The rows are out of order on purpose: row 3 is opened last, so it must head the history,
    // which a history sorted by list position would not give. The pause lets each transition end
    // before the next tap.
    for (int row : {2, 5, 3}) {
        table.tapRow({0, row});
        kit::MainQueue::runFor(0.35);
    }
    home(*app)->tabBar->tap(*home(*app)->historyTabBarItem);
    auto& history = *home(*app)->historyTableViewController();
    ASSERT_EQ(history.verbs.size(), 3u);
    // Ids are compared because the history and the verb list may hold different records for the
    // same verb.
    EXPECT_EQ(history.verbs.front()->id, list.verbAt({0, 3})->id);
    save(*app, "history-three-verbs");
}

TEST_F(ScreenshotTest, APreviewOfARowOverTheList) {
    auto& list = *home(*app)->verbListTableViewController();
    ASSERT_TRUE(list.tableView->previewRow({0, 3}));
    ASSERT_TRUE(list.isPresentingPreview());
    save(*app, "preview-of-a-row");
    // The preview is closed and its ending given time to run before the fixture takes the app
    // down.
    list.endPreview();
    kit::MainQueue::runFor(0.35);
}

// The lines the cards used to cut with "…" at the window's first size, now shown whole.
TEST_F(ScreenshotTest, TheCardsOfAllerAndSAsseoirShowEveryLineWhole) {
    // `mood` and `card` count from 0, as segment and item indexes; `line` counts from 1, as the
    // loop over the card's lines does.
    struct Case {
        const char* verb;
        int mood, card, line;
        const char* pronoun;
        const char* form;
        const char* screenshot;
    };
    for (Case c : {Case{"aller", 0, 1, 4, "nous", "sommes allé(e)s", "cards-aller"},
                   Case{"s'asseoir", 1, 0, 4, "que nous nous", "asseyions", "cards-s-asseoir-subjunctive"}}) {
        auto* screen = openCards(*app, c.verb, c.mood);
        ASSERT_NE(screen, nullptr) << c.verb;
        auto* card =
            dynamic_cast<VerbCollectionViewCell*>(screen->collectionView->cellForItem({0, c.card}).get());
        ASSERT_NE(card, nullptr) << c.verb;
        // The expected words show that the right verb, mood and card are on screen before the
        // lines are checked for cutting.
        auto line = card->line(c.line);
        EXPECT_EQ(line.pronounLabel->text(), c.pronoun);
        EXPECT_EQ(line.verbLabel->text(), c.form);
        for (int n = 1; n <= VerbCollectionViewCell::lineCount; ++n)
            for (kit::Label* label : {card->line(n).pronounLabel, card->line(n).verbLabel})
                EXPECT_FALSE(label->isTruncated()) << c.verb << ": " << label->text();
        save(*app, c.screenshot);
    }
}

// The window in front, so that focus changes reach the widgets.
void activate(test::AppLaunch& app) {
    // Activation comes from the window system and takes time, so events are handled in slices of
    // up to 10 ms until the window is active. After 2 seconds the wait ends without an error, and
    // it is left to the caller to check the focus.
    QElapsedTimer clock;
    clock.start();
    while (QApplication::activeWindow() != app.delegate->window->widget() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST_F(ScreenshotTest, TheFocusRingOnTheBlueBarAndOnARow) {
    activate(*app);
    // The first button of the home screen's bar (the drawer's), reached from the keyboard.
    auto* nav = dynamic_cast<kit::NavigationController*>(home(*app)->navigationController());
    // The bar's children can include hidden buttons, which cannot take the focus, so the first
    // visible one is picked.
    auto buttons = nav->navigationBar().widget()->findChildren<QToolButton*>();
    auto shown = std::find_if(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->isVisible(); });
    ASSERT_NE(shown, buttons.end());
    (*shown)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE((*shown)->hasFocus());
    save(*app, "focus-ring-on-bar");

    auto& table = *home(*app)->verbListTableViewController()->tableView;
    // The Tab reason makes the focus count as coming from the keyboard, which is the case the ring
    // is for.
    table.widget()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(table.widget(), Qt::Key_Down);
    // The first Down key lands on row 0 because no row had the focus yet, so three presses reach
    // row 2.
    ASSERT_EQ(table.focusedRow(), (kit::IndexPath{0, 2}));
    save(*app, "focus-ring-on-row");
}

TEST_F(ScreenshotTest, TheWindowWidenedAgainAfterGoingBackToTheListWhileNarrow) {
    auto& window = *app->delegate->window;
    auto* split = dynamic_cast<kit::SplitViewController*>(window.rootViewController());
    // A verb is opened first, so that there is a screen to go back from once the window is narrow.
    home(*app)->verbListTableViewController()->tableView->tapRow({0, 2});
    kit::MainQueue::runFor(0.35);
    window.resize({400, 720});
    auto* primary = dynamic_cast<kit::NavigationController*>(split->viewControllers().front().get());
    // At 400 wide the back button is pressed on the first column's bar. The pause lets that
    // transition finish before the window grows to 1100; resizing earlier would catch it halfway.
    // The result is judged from the saved picture alone.
    primary->navigationBar().pressBack();
    kit::MainQueue::runFor(0.35);
    window.resize({1100, 720});
    save(*app, "widened-after-going-back");
}

TEST_F(ScreenshotTest, TheClearHistoryDialogWithItsCancelButton) {
    home(*app)->showOptions();
    kit::MainQueue::runFor(0.35);
    // The options are presented inside a navigation controller of their own, so the table is
    // reached through its top controller.
    auto* nav = dynamic_cast<kit::NavigationController*>(home(*app)->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto* options = dynamic_cast<OptionsTableViewController*>(nav->topViewController());
    ASSERT_NE(options, nullptr);
    // The row may lie below the visible part of the table, so it is scrolled to the middle without
    // animation and laid out before the tap.
    options->tableView->scrollToRow({2, 1}, kit::TableView::ScrollPosition::Middle, false);
    options->tableView->layoutIfNeeded();
    options->tableView->tapRow({2, 1});
    kit::MainQueue::runFor(0.35);
    auto* sheet = dynamic_cast<kit::AlertController*>(options->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->shownActions().size(), 2u);
    EXPECT_EQ(sheet->shownActions().back()->style(), kit::AlertAction::Style::cancel);
    save(*app, "clear-history-dialog");
    // The dialog is left through Cancel, the last of its two actions, and given time to close
    // before the fixture goes away.
    sheet->chooseAction(*sheet->shownActions().back());
    kit::MainQueue::runFor(0.35);
}

// Changes only the answer of `phone()`; the inherited SetUp passes it to the launch, so the rest
// of the setup is shared with the wide tests.
struct PhoneScreenshotTest : ScreenshotTest {
    bool phone() const override { return true; }
};

TEST_F(PhoneScreenshotTest, TheNarrowHomeScreen) {
    auto* split = dynamic_cast<kit::SplitViewController*>(app->delegate->window->rootViewController());
    EXPECT_TRUE(split->isCollapsed());
    // The verb list must be filled on the narrow layout too, where the split view shows a single
    // column.
    EXPECT_GT(home(*app)->verbListTableViewController()->tableView->numberOfSections(), 20);
    save(*app, "home-phone");
}

} // namespace
