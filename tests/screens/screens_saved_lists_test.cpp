// The favourites and history tabs on a small fixture: their order, the empty-list view, the
// removal by swipe, the guarded reload and the notifications each one answers.
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "kit/ui/Label.h"
#include "kit/ui/lists/TableView.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/HistoryTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "support/HomeScreen.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>

namespace {

using test::HomeScreen;

// Favourites 1 aller, 3 avoir, 5 parler; history (oldest first) parler, aller, être.
const char* kSetup = "UPDATE verb SET simplified_german = german;"
                     "INSERT INTO favourite(verbid) VALUES(1), (3), (5);"
                     "INSERT INTO history(verbid, timestamp) VALUES(5, 100), (1, 200), (2, 300);";

// Reduces a list to its French words in list order, so one comparison checks both membership and
// order. Record identity is lost here; the tests that care whether a list was reloaded compare the
// verb pointers instead.
std::vector<std::string> frenchOf(const std::vector<VerbPtr>& verbs) {
    std::vector<std::string> out;
    for (auto& verb : verbs)
        out.push_back(verb->french);
    return out;
}

// The empty-list view: no separators and the message in sight, or separators and no message.
void expectEmptyView(SavedVerbsTableViewController& list, const std::string& key, bool empty) {
    // The view's state follows the table's row count, so the table is reloaded and laid out, and
    // pending events are handled, before anything is read. A failed ASSERT below leaves only this
    // helper; the calling test carries on after it.
    auto& table = *list.tableView;
    table.reloadData();
    table.layoutIfNeeded();
    QApplication::processEvents();
    ASSERT_TRUE(list.backgroundView);
    EXPECT_EQ(table.backgroundView(), list.backgroundView);
    // The view stays installed in both states and only its hidden flag changes, which is why the
    // label can be checked even when the list has rows.
    EXPECT_EQ(list.backgroundView->isHidden(), !empty);
    EXPECT_EQ(table.separatorStyle(),
              empty ? kit::TableView::SeparatorStyle::None : kit::TableView::SeparatorStyle::SingleLine);
    // The message label has to be the first subview. A subview of another type gives a null
    // pointer here, and the ASSERT stops before it is used.
    auto* label = dynamic_cast<kit::Label*>(list.backgroundView->subviews().at(0).get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->attributedText()->string(), kit::localizedString(key));
    EXPECT_EQ(label->attributedText()->runs().at(0).attributes.font, kit::Font::boldSystemFont(18));
    // The position is checked only while the message is in sight. Both layouts run first, table
    // then background view, because the label's frame depends on the size the table gives its
    // background. Centring is measured in the background view's own coordinates, hence half its
    // width and height.
    if (empty) {
        table.layoutIfNeeded();
        list.backgroundView->layoutIfNeeded();
        const kit::Rect frame = label->frame();
        EXPECT_EQ(frame.width(), 300);
        EXPECT_DOUBLE_EQ(frame.midX(), list.backgroundView->frame().width() / 2);
        EXPECT_DOUBLE_EQ(frame.midY(), list.backgroundView->frame().height() / 2);
    }
}

// Member order matters: the two references are initialised from `screen`, so it must be declared
// first. GoogleTest builds a new fixture for each test, so one test's rows and edits do not carry
// over to the next.
struct SavedListsTest : testing::Test {
    HomeScreen screen{test::defaultFixtureVerbs(), kSetup};
    FavouritesTableViewController& favourites = *screen.home()->favouritesTableViewController();
    HistoryTableViewController& history = *screen.home()->historyTableViewController();

    // Loading the views is what first fills both `verbs` vectors; the tests read them without
    // asking for a load. The crash log is shared by the process, so it is emptied here.
    void SetUp() override {
        kit::CrashReporter::shared().resetForTesting();
        favourites.loadViewIfNeeded();
        history.loadViewIfNeeded();
    }
};

TEST_F(SavedListsTest, FavouritesFollowTheSortColumnAndHistoryTheNewestFirst) {
    EXPECT_EQ(frenchOf(favourites.verbs), (std::vector<std::string>{"aller", "avoir", "parler"}));
    // The edits give each sort column a different result: "aussprechen" brings parler to the front
    // in German, and "walk" sends aller to the end in English, while French has aller first and
    // parler last. A sort on the wrong column therefore shows.
    screen.sql("UPDATE verb SET simplified_german = 'aussprechen' WHERE _id = 5;"
               "UPDATE verb SET english = 'walk' WHERE _id = 1;");
    auto& defaults = kit::UserDefaults::standard();
    // With this flag off the order follows the translation instead of the French word. The list
    // does not watch these settings here, so a load is asked for after each change.
    defaults.setBool("SortByLang", false);
    defaults.setString("translation_language", "de");
    favourites.loadFavourites();
    EXPECT_EQ(frenchOf(favourites.verbs), (std::vector<std::string>{"parler", "aller", "avoir"}));
    // With "tr" the order is the English one, so this language takes the English column for
    // sorting.
    defaults.setString("translation_language", "tr");
    favourites.loadFavourites();
    EXPECT_EQ(frenchOf(favourites.verbs), (std::vector<std::string>{"avoir", "parler", "aller"}))
        << "by English: have, speak, walk";
    EXPECT_TRUE(favourites.verbs[0]->isFavourite);

    // Timestamps 300, 200 and 100 belong to verbs 2, 1 and 5, so the newest-first order is the
    // reverse of the insertion order.
    EXPECT_EQ(frenchOf(history.verbs), (std::vector<std::string>{"être", "aller", "parler"}));
    // être is verb 2, which is not among favourites 1, 3 and 5; aller is verb 1, which is.
    EXPECT_EQ(history.verbs[0]->isFavourite, false);
    EXPECT_EQ(history.verbs[1]->isFavourite, true) << "history marks favourites";
    // A NULL translation reads as "".
    screen.sql("UPDATE verb SET english = NULL WHERE _id = 2");
    history.loadHistory();
    EXPECT_EQ(history.verbs[0]->english, "");
    EXPECT_NE(history.verbs[0], favourites.verbs[0]) << "each list builds its own records";
    expectEmptyView(history, "history.empty", false);
}

TEST_F(SavedListsTest, RemovingTheLastFavouriteEndsWithTheEmptyMessage) {
    expectEmptyView(favourites, "favourites.empty", false);
    auto& table = *favourites.tableView;
    table.layoutIfNeeded();
    std::vector<std::string> posts;
    // Records the word and the mark as they stand when the post goes out. The pointer form of
    // any_cast gives null for a sender of another type instead of throwing, so a wrong sender is a
    // plain test failure.
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "VerbFavouriteToggled", [&](const kit::Notification& n) {
            auto verb = *n.info<VerbPtr>("verb");
            posts.push_back(verb->french + (verb->isFavourite ? " on" : " off"));
            EXPECT_TRUE(std::any_cast<FavouritesTableViewController*>(&n.object));
        });
    // A copy of the pointers, not of the verbs. It keeps the old records alive, so a reload that
    // builds new ones must give different pointers even when the words are the same.
    const auto historyBefore = history.verbs;

    // Revealed and let go: nothing changes, and the row still opens its verb.
    ASSERT_TRUE(table.showTrailingSwipeActions({0, 1}, false));
    table.hideSwipeActions(false);
    EXPECT_EQ(favourites.verbs.size(), 3u);
    EXPECT_EQ(screen.query("SELECT count(*) FROM favourite")[0][0], "3");

    // Holding the verb keeps it readable after the list has dropped it, so its cleared mark can be
    // checked.
    auto avoir = favourites.verbs[1];
    auto config = favourites.trailingSwipeActionsConfiguration(table, {0, 1});
    EXPECT_EQ(config->actions()[0]->title(), kit::localizedString("action.favourite.remove"));
    EXPECT_EQ(config->actions()[0]->style(), kit::ContextualAction::Style::Destructive);
    ASSERT_TRUE(table.showTrailingSwipeActions({0, 1}, false));
    // The argument is the action's index within the revealed row, not a row number. Row 1 is
    // avoir, verb 3, so verbs 1 and 5 are left in the list and in the table.
    table.performSwipeAction(0);
    EXPECT_EQ(frenchOf(favourites.verbs), (std::vector<std::string>{"aller", "parler"}));
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_FALSE(avoir->isFavourite);
    // One removal gives exactly one post, and the mark is already off by then: observers see the
    // new state.
    EXPECT_EQ(posts, std::vector<std::string>{"avoir off"});
    EXPECT_EQ(screen.query("SELECT verbid FROM favourite ORDER BY verbid"),
              (std::vector<std::vector<std::string>>{{"1"}, {"5"}}));
    EXPECT_EQ(favourites.verbs[0]->french, "aller") << "its own post does not reload it";
    EXPECT_NE(history.verbs, historyBefore) << "the history reloads on it";

    // Row 0 is removed twice because the next row moves up into its place: aller goes first, then
    // parler. The layout brings the rows up to date before the next swipe.
    for (int i = 0; i < 2; ++i) {
        table.layoutIfNeeded();
        ASSERT_TRUE(table.showTrailingSwipeActions({0, 0}, false));
        table.performSwipeAction(0);
    }
    EXPECT_TRUE(favourites.verbs.empty());
    EXPECT_EQ(table.numberOfRows(0), 0);
    expectEmptyView(favourites, "favourites.empty", true);
    // The observer must go before the post below: that post carries no verb, and the observer
    // reads one without checking.
    kit::NotificationCenter::defaultCenter().removeObserver(token);

    // The first favourite added elsewhere brings the separators back and hides the message.
    screen.sql("INSERT INTO favourite(verbid) VALUES(2)");
    kit::NotificationCenter::defaultCenter().post("VerbFavouriteToggled");
    EXPECT_EQ(frenchOf(favourites.verbs), std::vector<std::string>{"être"});
    expectEmptyView(favourites, "favourites.empty", false);
}

TEST_F(SavedListsTest, EachListAnswersItsOwnNotifications) {
    auto& center = kit::NotificationCenter::defaultCenter();
    // A row inserted by SQL does not reach the lists by itself. The favourites hold 3 verbs until
    // they reload and 4 afterwards, so their size tells whether a post was answered.
    screen.sql("INSERT INTO favourite(verbid) VALUES(4)");
    auto fromFavourites = favourites.verbs;
    // Posted by a favourites screen (this one or another): ignored by the favourites only.
    auto other = std::make_shared<FavouritesTableViewController>();
    // The sender is a different object from the fixture's list and is still ignored, so what
    // counts is the sender's type, not whether it is the list itself.
    center.postFrom("VerbFavouriteToggled", other.get());
    EXPECT_EQ(favourites.verbs, fromFavourites);
    EXPECT_EQ(history.verbs.size(), 3u);
    // With no object, or from the verb list: reloaded.
    center.post("VerbFavouriteToggled");
    EXPECT_EQ(favourites.verbs.size(), 4u);
    screen.sql("DELETE FROM favourite WHERE verbid = 4");
    // The row count in the database is back to 3, and the list drops from 4 to 3 only if this
    // sender leads to a reload.
    center.postFrom("VerbFavouriteToggled", screen.home()->verbListTableViewController().get());
    EXPECT_EQ(favourites.verbs.size(), 3u);

    // The history: every post of its three names, whatever the sender.
    screen.sql("INSERT INTO history(verbid, timestamp) VALUES(3, 400)");
    // Timestamp 400 is later than the fixture's newest, 300, so avoir must come to the front once
    // the list has reloaded.
    center.post("VerbViewed");
    EXPECT_EQ(history.verbs.front()->french, "avoir");
    screen.sql("DELETE FROM history");
    center.post("RefreshHistory");
    EXPECT_TRUE(history.verbs.empty());
    expectEmptyView(history, "history.empty", true);
}

TEST_F(SavedListsTest, RemovingFromTheHistoryDeletesOnlyItsRow) {
    auto& table = *history.tableView;
    table.layoutIfNeeded();
    // aller is in the history and among the favourites, so removing it here shows that the other
    // table and the verb's mark are left alone.
    auto aller = history.verbs[1];
    auto config = history.trailingSwipeActionsConfiguration(table, {0, 1});
    EXPECT_EQ(config->actions()[0]->title(), kit::localizedString("action.remove"));
    ASSERT_TRUE(table.showTrailingSwipeActions({0, 1}, false));
    table.performSwipeAction(0);
    EXPECT_EQ(frenchOf(history.verbs), (std::vector<std::string>{"être", "parler"}));
    EXPECT_TRUE(aller->isFavourite);
    // The query sorts oldest first, so verbs 5 and 2 appear in the opposite order to the list's
    // être, parler.
    EXPECT_EQ(screen.query("SELECT verbid FROM history ORDER BY timestamp"),
              (std::vector<std::vector<std::string>>{{"5"}, {"2"}}));
    EXPECT_EQ(screen.query("SELECT count(*) FROM favourite")[0][0], "3");
}

TEST(SavedListsFailures, FailingStatementsAreLoggedAndTheListsStayEmpty) {
    kit::CrashReporter::shared().resetForTesting();
    // The setup still inserts favourite and history rows, but the verbs they point to do not exist
    // in this database.
    HomeScreen screen(std::vector<test::FixtureVerb>{}, kSetup);
    auto& favourites = *screen.home()->favouritesTableViewController();
    auto& history = *screen.home()->historyTableViewController();
    // A load asked for before the view was ever loaded: the view loads inside it, and its own
    // request for a load returns at once (nested database work would throw).
    EXPECT_FALSE(history.isViewLoaded());
    EXPECT_NO_THROW(history.loadHistory());
    EXPECT_TRUE(history.isViewLoaded());
    favourites.loadViewIfNeeded();
    EXPECT_TRUE(favourites.verbs.empty()) << "no verbs: the favourites join finds nothing";

    screen.sql("DROP TABLE history");
    history.loadHistory();
    EXPECT_TRUE(history.verbs.empty());
    // The guard has to be released on the failing path too; left set, it would make later loads
    // return at once.
    EXPECT_FALSE(history.isReloading);
    // The number in brackets is SQLite's result code; 1 is its general error, given here for the
    // missing table.
    EXPECT_EQ(kit::CrashReporter::shared().lines().back(),
              "An error occurred when reading list of verbs: no such table: history (1)");
    expectEmptyView(history, "history.empty", true);
}

TEST(SavedListsFailures, AFailedRemovalIsLoggedAndTheRowStaysAsTheDatabaseHasIt) {
    // `table` names the table in the trigger's SQL and also decides which posts are expected.
    // `list` is a function because each case builds its own home screen, and it returns the common
    // base so that the same steps run on both lists.
    struct Case {
        const char* table;
        std::function<SavedVerbsTableViewController&(HomeScreen&)> list;
        const char* line;
    };
    // The lambdas spell out their reference return type. Left to deduction, they would return by
    // value, not the screen's own controller.
    const std::vector<Case> cases = {
        {"favourite",
         [](HomeScreen& s) -> SavedVerbsTableViewController& {
             return *s.home()->favouritesTableViewController();
         },
         "An error occurred when removing the favourite: kept (19)"},
        {"history",
         [](HomeScreen& s) -> SavedVerbsTableViewController& {
             return *s.home()->historyTableViewController();
         },
         "An error occurred when removing the item from history: kept (19)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The log is emptied for each case so that its last line cannot come from the case before.
        kit::CrashReporter::shared().resetForTesting();
        HomeScreen screen(test::defaultFixtureVerbs(), kSetup);
        auto& list = c.list(screen);
        list.loadViewIfNeeded();
        auto& table = *list.tableView;
        table.layoutIfNeeded();
        // SQLite reports RAISE(ABORT) as a constraint failure, code 19, with the trigger's text as
        // the message; that is the "kept (19)" of the expected lines. The trigger goes in after
        // the list has loaded and blocks deletes only, so reads still work.
        screen.sql(std::string("CREATE TRIGGER keep BEFORE DELETE ON ") + c.table +
                   " BEGIN SELECT RAISE(ABORT, 'kept'); END;");
        // Row 1 is avoir in the favourites and aller in the history. Both are favourites, so the
        // mark check below holds for either case.
        const auto before = list.verbs;
        std::vector<bool> posted;
        auto token = kit::NotificationCenter::defaultCenter().addObserver(
            "VerbFavouriteToggled",
            [&](const kit::Notification& n) { posted.push_back((*n.info<VerbPtr>("verb"))->isFavourite); });
        ASSERT_TRUE(table.showTrailingSwipeActions({0, 1}, false));
        table.performSwipeAction(0);
        // The observer writes to `posted` by reference, so it is removed before that vector goes
        // out of scope.
        kit::NotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(kit::CrashReporter::shared().lines().back(), c.line);
        // The row is back in its place at once, with its mark; the favourites still post, with
        // the verb as it still is.
        EXPECT_EQ(list.verbs, before);
        // The layout comes before the cell is asked for, so that the restored row has one to show.
        table.layoutIfNeeded();
        EXPECT_EQ(table.numberOfRows(0), 3);
        EXPECT_EQ(table.cellForRow({0, 1})->textLabel()->text(), before[1]->french);
        EXPECT_TRUE(before[1]->isFavourite);
        // A favourite that could not be removed is posted once with its mark still on; the history
        // case posts nothing.
        EXPECT_EQ(posted,
                  std::string(c.table) == "favourite" ? std::vector<bool>{true} : std::vector<bool>{});
    }
}

} // namespace
