// The list tab on small fixtures: its sections and index by the sort column, its rows, its
// favourite swipe and what it reloads on.
#include "kit/foundation/Locale.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "kit/ui/Image.h"
#include "kit/ui/lists/TableView.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "support/ConjugationScreen.h"
#include "support/HomeScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

using test::FixtureVerb;
using test::HomeScreen;

// Sort columns that give every kind of section: a NULL one, accented and plain capitals.
const std::vector<FixtureVerb> kVerbs = {
    {1, "aller", "go", "gehen"},         {2, "avoir", "have", "haben"}, {3, "zézayer", "lisp", "lispeln"},
    {4, "écrire", "write", "schreiben"}, {5, "être", "be", "sein"},     {6, "ouïr", "hear", "hören"},
};
// "être" gets a plain sort value and lands under E, while "écrire" keeps its accent and forms a
// section É. "ouïr" has no French sort value. In Portuguese the sort value of "aller" is "abrir"
// but the word itself is "ábrir", which tells the two columns apart.
const char* kSetup = "UPDATE verb SET simplified_german = german;"
                     "UPDATE verb SET simplified_french = 'etre' WHERE _id = 5;"
                     "UPDATE verb SET simplified_french = NULL WHERE _id = 6;"
                     "UPDATE verb SET portuguese = 'ábrir', simplified_portuguese = 'abrir' WHERE _id = 1;"
                     "UPDATE verb SET portuguese = 'ter', simplified_portuguese = 'ter' WHERE _id <> 1;";

// Answers the infinitives of one section in the order of its rows. The letter must have a section:
// at() adds none for a letter that is missing.
std::vector<std::string> sectionRows(VerbListTableViewController& list, const std::string& letter) {
    std::vector<std::string> out;
    for (auto& verb : list.verbs.at(letter))
        out.push_back(verb->french);
    return out;
}

// The list and its table belong to the screen, so the screen is declared first and must outlive
// both references.
struct VerbListTest : testing::Test {
    std::unique_ptr<HomeScreen> screen = std::make_unique<HomeScreen>(kVerbs, kSetup);
    VerbListTableViewController& list = *screen->home()->verbListTableViewController();
    kit::TableView& table = *list.tableView;

    void SetUp() override {
        kit::CrashReporter::shared().resetForTesting();
        // Lays the table out once, so that a test starts with cells on show.
        table.layoutIfNeeded();
    }
    // The language override is shared by the whole process. Taking it away here works even when an
    // ASSERT has left the test early, so that no later test sorts by it.
    void TearDown() override { kit::Locale::setPreferredLanguagesForTesting(std::nullopt); }
    // Brings the row into view without animation and lays out again before asking for its cell, as
    // a row outside the visible part need not have one. The table stays scrolled to that row.
    std::shared_ptr<kit::TableViewCell> cell(int section, int row) {
        table.scrollToRow({section, row}, kit::TableView::ScrollPosition::Top, false);
        table.layoutIfNeeded();
        return table.cellForRow({section, row});
    }
};

TEST_F(VerbListTest, SectionsFollowTheCodePointsOfTheUpperCasedFirstLetters) {
    // NULL first, then A to Z, then the accented capital as a section of its own.
    EXPECT_EQ(list.keys, (std::vector<std::string>{"", "A", "E", "Z", "É"}));
    EXPECT_EQ(table.numberOfSections(), 5);
    // The index strip has one title for each section, in the same order, so a title's place in it
    // is also its section number.
    EXPECT_EQ(table.sectionIndexTitles(), list.keys);
    EXPECT_EQ(sectionRows(list, "A"), (std::vector<std::string>{"aller", "avoir"}));
    EXPECT_EQ(sectionRows(list, ""), std::vector<std::string>{"ouïr"});
    EXPECT_EQ(list.titleForHeader(table, 0), "");
    // The position passed is 0 both times, so the title alone decides: É is the fifth key, hence
    // 4, and a letter without a section gives -1.
    EXPECT_EQ(list.sectionForSectionIndexTitle(table, "É", 0), 4);
    EXPECT_EQ(list.sectionForSectionIndexTitle(table, "Q", 0), -1);

    // By the translation: English first letters in lower case give capitals; Portuguese sorts by
    // its plain column, accent and all.
    auto& defaults = kit::UserDefaults::standard();
    // A changed setting does nothing to the list by itself; it takes effect with the next
    // loadVerbs().
    defaults.setBool("SortByLang", false);
    defaults.setString("translation_language", "en");
    list.loadVerbs();
    EXPECT_EQ(list.keys, (std::vector<std::string>{"B", "G", "H", "L", "W"}));
    // "have" sorts before "hear". "ouïr" now has a letter like the others, as its missing French
    // sort value plays no part in this order.
    EXPECT_EQ(sectionRows(list, "H"), (std::vector<std::string>{"avoir", "ouïr"}));
    defaults.setString("translation_language", "pt");
    list.loadVerbs();
    // Five verbs are "ter" and one is "ábrir", and 't' comes before 'á' by code point. The
    // simplified column would have given A and T instead.
    EXPECT_EQ(list.keys, (std::vector<std::string>{"T", "Á"}));
    // The device's language when the setting is empty; a stored string is not a Bool: French.
    defaults.setString("translation_language", "");
    kit::Locale::setPreferredLanguagesForTesting(std::vector<std::string>{"de-CH"});
    list.loadVerbs();
    // "de-CH" is taken as German, the region aside. The first letter is enough to tell: German
    // starts with G for "gehen", English with B, Portuguese with T and French with the empty key.
    EXPECT_EQ(list.keys.front(), "G");
    defaults.setString("SortByLang", "no");
    list.loadVerbs();
    EXPECT_EQ(list.keys, (std::vector<std::string>{"", "A", "E", "Z", "É"}));
}

TEST_F(VerbListTest, RowsShowTheInfinitiveTheTranslationAndTheFavouriteMark) {
    kit::UserDefaults::standard().setString("translation_language", "de");
    // Written straight into the database, which posts nothing, so the list must be loaded again to
    // see the mark.
    screen->sql("INSERT INTO favourite(verbid) VALUES(2)");
    list.loadVerbs();
    // Section 1 is A, after the empty key, and "avoir" is its second row.
    auto avoir = cell(1, 1);
    ASSERT_TRUE(avoir);
    EXPECT_EQ(avoir->textLabel()->text(), "avoir");
    EXPECT_EQ(avoir->detailTextLabel()->text(), "haben");
    EXPECT_EQ(avoir->accessibilityIdentifier(), "avoir");
    EXPECT_EQ(avoir->imageView()->image(), kit::Image::named("ic_favorite_list"));
    EXPECT_EQ(avoir->separatorInset(), (kit::EdgeInsets{0, 0, 0, 0}));
    auto aller = cell(1, 0);
    EXPECT_EQ(aller->imageView()->image(), nullptr);
    // The same cells, reused for other rows, keep no old mark or name.
    list.loadVerbs();
    // Each cell is checked against the verb at its own position, so a mark or a name left over
    // from an earlier use shows up whichever row the cell now serves.
    for (auto& shown : table.visibleCells()) {
        auto path = table.indexPathForCell(shown.get());
        auto verb = list.verbAt(*path);
        EXPECT_EQ(shown->imageView()->image() != nullptr, verb->isFavourite) << verb->french;
        EXPECT_EQ(shown->accessibilityIdentifier(), verb->french);
    }
}

TEST_F(VerbListTest, TheSwipeTogglesTheFavouriteInPlaceAndTellsTheOtherLists) {
    // The test never brings the favourites tab forward, so its view is loaded by hand before its
    // rows are read.
    auto favourites = screen->home()->favouritesTableViewController();
    favourites->loadViewIfNeeded();
    ASSERT_TRUE(favourites->verbs.empty());
    std::vector<VerbPtr> posted;
    // The sender must be posted as exactly a VerbListTableViewController pointer, since any_cast
    // accepts no other type, a base class included. The verb is read without a null check, so this
    // observer must be gone before anything posts without one, as the end of the test does.
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "VerbFavouriteToggled", [&](const kit::Notification& n) {
            EXPECT_TRUE(std::any_cast<VerbListTableViewController*>(&n.object));
            posted.push_back(*n.info<VerbPtr>("verb"));
        });
    // Kept to tell a verb changed in place, which stays the same object, from a rebuilt list,
    // which holds new ones.
    auto aller = list.verbAt({1, 0});

    // Brings the row on screen, so that it has a cell to swipe.
    ASSERT_TRUE(cell(1, 0));
    // The action is made from the verb's state at the moment of the call, so it has to be asked
    // for again after each toggle.
    auto add = list.trailingSwipeActionsConfiguration(table, {1, 0});
    ASSERT_EQ(add->actions().size(), 1u);
    EXPECT_EQ(add->actions()[0]->title(), kit::localizedString("action.favourite"));
    EXPECT_EQ(add->actions()[0]->backgroundColor(), kit::Color::lightGray());
    EXPECT_EQ(add->actions()[0]->image(), kit::Image::named("favourite"));
    EXPECT_EQ(add->actions()[0]->style(), kit::ContextualAction::Style::Normal);
    // Revealed and let go: nothing changes.
    ASSERT_TRUE(table.showTrailingSwipeActions({1, 0}, false));
    table.hideSwipeActions(false);
    EXPECT_FALSE(aller->isFavourite);
    EXPECT_TRUE(screen->query("SELECT verbid FROM favourite").empty());

    ASSERT_TRUE(table.showTrailingSwipeActions({1, 0}, false));
    // There is one action, so its index is 0. Verb, cell, database and the other list are all up
    // to date when this returns; the checks below wait for nothing.
    table.performSwipeAction(0);
    EXPECT_TRUE(aller->isFavourite);
    EXPECT_EQ(list.verbAt({1, 0}), aller) << "the list is not rebuilt for its own swipe";
    EXPECT_EQ(table.cellForRow({1, 0})->imageView()->image(), kit::Image::named("ic_favorite_list"));
    EXPECT_EQ(screen->query("SELECT verbid FROM favourite"), (std::vector<std::vector<std::string>>{{"1"}}));
    // One post for one swipe, and it carries the object of the list, not a copy.
    EXPECT_EQ(posted, std::vector<VerbPtr>{aller});
    ASSERT_EQ(favourites->verbs.size(), 1u) << "the favourites reload";

    auto remove = list.trailingSwipeActionsConfiguration(table, {1, 0});
    EXPECT_EQ(remove->actions()[0]->title(), kit::localizedString("action.favourite.remove"));
    EXPECT_EQ(remove->actions()[0]->backgroundColor(), kit::Color::systemRed());
    EXPECT_EQ(remove->actions()[0]->image(), kit::Image::named("remove"));
    // The table takes two rows for one verb. Removing the favourite must therefore delete by verb
    // and not stop at the first row, or the mark would return with the next load.
    screen->sql("INSERT INTO favourite(verbid) VALUES(1)"); // a second row for the same verb
    ASSERT_TRUE(table.showTrailingSwipeActions({1, 0}, false));
    table.performSwipeAction(0);
    EXPECT_FALSE(aller->isFavourite);
    EXPECT_EQ(table.cellForRow({1, 0})->imageView()->image(), nullptr);
    EXPECT_TRUE(screen->query("SELECT verbid FROM favourite").empty());
    EXPECT_TRUE(favourites->verbs.empty());

    // A change made elsewhere rebuilds the whole list.
    kit::NotificationCenter::defaultCenter().removeObserver(token);
    // This post has neither sender nor verb, so the list can't tell which row changed and reads
    // everything again.
    kit::NotificationCenter::defaultCenter().post("VerbFavouriteToggled");
    EXPECT_NE(list.verbAt({1, 0}), aller);
    EXPECT_EQ(list.verbAt({1, 0})->french, "aller");
}

// A verb list marks its own rows in place and so ignores posts from its own type. The type of the
// sender decides, not its identity: a second verb list causes no rebuild either.
TEST_F(VerbListTest, AChangePostedByAnyScreenButAVerbListRebuildsTheList) {
    auto& center = kit::NotificationCenter::defaultCenter();
    auto favourites = screen->home()->favouritesTableViewController();
    struct Screen {
    } conjugation; // any other poster, as the conjugation screen posts
    // Serves as a sender alone; its view is not shown.
    auto otherList = std::make_shared<VerbListTableViewController>();
    // The last value tells whether the list must be rebuilt. The posts are functions so that they
    // run one by one in the loop, and the one with a verb then takes the object the list holds at
    // that time, after the earlier rebuilds.
    const std::vector<std::tuple<const char*, std::function<void()>, bool>> posts = {
        {"no object", [&] { center.post("VerbFavouriteToggled"); }, true},
        {"the favourites", [&] { center.postFrom("VerbFavouriteToggled", favourites.get()); }, true},
        {"another screen, with its verb",
         [&] {
             center.postFrom("VerbFavouriteToggled", &conjugation,
                             kit::UserInfo{{"verb", list.verbAt({1, 0})}});
         },
         true},
        {"another verb list", [&] { center.postFrom("VerbFavouriteToggled", otherList.get()); }, false},
        {"this verb list", [&] { center.postFrom("VerbFavouriteToggled", &list); }, false},
    };
    for (const auto& [who, post, rebuilt] : posts) {
        // Taken afresh for each post, since a rebuild replaces the objects. A different pointer
        // for the same row is the sign that it happened.
        auto before = list.verbAt({1, 0});
        post();
        EXPECT_EQ(list.verbAt({1, 0}) != before, rebuilt) << who;
    }
}

// The triggers make SQLite refuse both writes with an error of known text. The favourite is
// inserted before they exist, as it would be refused afterwards.
TEST_F(VerbListTest, AFavouriteThatCannotBeWrittenKeepsTheMarkTheDatabaseHas) {
    // avoir is a favourite; then the working copy takes no favourite write any more.
    screen->sql(
        "INSERT INTO favourite(verbid) VALUES(2);"
        "CREATE TRIGGER noAdd BEFORE INSERT ON favourite BEGIN SELECT RAISE(ABORT, 'read-only'); END;"
        "CREATE TRIGGER noRemove BEFORE DELETE ON favourite BEGIN SELECT RAISE(ABORT, 'read-only'); END;");
    list.loadVerbs();
    int posts = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "VerbFavouriteToggled", [&](const kit::Notification&) { ++posts; });
    // One row for each direction: "aller" has no mark, so its swipe tries an INSERT, and "avoir"
    // has one, so its swipe tries a DELETE.
    for (const kit::IndexPath& path : {kit::IndexPath{1, 0}, kit::IndexPath{1, 1}}) {
        auto verb = list.verbAt(path);
        // Read before the swipe. Afterwards the verb, its cell and the next action offered must
        // all still agree with it.
        const bool favourite = verb->isFavourite;
        SCOPED_TRACE(verb->french);
        ASSERT_TRUE(cell(path.section, path.row));
        // A new capture for each row, so that the text compared holds the message of one swipe.
        test::ConsoleCapture console;
        ASSERT_TRUE(table.showTrailingSwipeActions(path, false));
        table.performSwipeAction(0);
        EXPECT_EQ(console.text(), "Unable to update favourite read-only\n");
        EXPECT_EQ(verb->isFavourite, favourite);
        table.layoutIfNeeded();
        EXPECT_EQ(table.cellForRow(path)->imageView()->image() != nullptr, favourite);
        // The next swipe offers the same action again.
        EXPECT_EQ(list.trailingSwipeActionsConfiguration(table, path)->actions()[0]->title(),
                  kit::localizedString(favourite ? "action.favourite.remove" : "action.favourite"));
    }
    kit::NotificationCenter::defaultCenter().removeObserver(token);
    // Two failed swipes, two posts: the post does not depend on the write having worked.
    EXPECT_EQ(posts, 2) << "the others still hear of it and read the database again";
    EXPECT_EQ(screen->query("SELECT verbid FROM favourite"), (std::vector<std::vector<std::string>>{{"2"}}));
}

// These cases need fixtures of their own, so they build their screens themselves and do without
// the class above.
TEST(VerbListFailures, NoVerbsOrAFailingQueryLeaveTheListEmpty) {
    kit::CrashReporter::shared().resetForTesting();
    HomeScreen empty(std::vector<test::FixtureVerb>{});
    auto& list = *empty.home()->verbListTableViewController();
    EXPECT_EQ(list.tableView->numberOfSections(), 0);
    EXPECT_TRUE(list.tableView->sectionIndexTitles().empty());

    // Built without arguments, the screen brings its own verbs, which fall under four letters.
    HomeScreen broken;
    auto& other = *broken.home()->verbListTableViewController();
    // Shows that the list was filled before, so that its being empty later comes from the failed
    // load.
    ASSERT_EQ(other.keys.size(), 4u);
    // The query of the list reads the favourite marks too, so the missing table makes it fail
    // although the verbs are still there.
    broken.sql("DROP TABLE favourite");
    other.loadVerbs();
    EXPECT_TRUE(other.verbs.empty());
    EXPECT_TRUE(other.keys.empty()) << "no letters left without their rows";
    EXPECT_EQ(other.tableView->numberOfSections(), 0);
    // Must hold before the last line is read, since back() on an empty list is undefined.
    ASSERT_FALSE(kit::CrashReporter::shared().lines().empty());
    EXPECT_EQ(kit::CrashReporter::shared().lines().back(),
              "An error occurred when reading list of verbs: no such table: favourite (1)");
}

} // namespace
