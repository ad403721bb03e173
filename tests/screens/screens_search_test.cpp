// The search as the user types it into the home screen's search bar, on a small fixture: what
// each setting matches, text that SQL would misread, failures, and the opening of a result.
#include "kit/controllers/SplitViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/lists/TableView.h"
#include "screens/SearchResultsTableViewController.h"
#include "support/HomeScreen.h"

#include <gtest/gtest.h>

namespace {

using test::HomeScreen;

// Each row is id, French, English, German. "Aimer" comes back from the search as "aimer" while
// "Écrire" keeps its capital, because lower case is applied to ASCII letters alone.
const std::vector<test::FixtureVerb> kVerbs = {
    {1, "manger", "eat", "essen"},       {2, "mangeotter", "nibble", "knabbern"},
    {3, "aller", "go", "gehen"},         {4, "s'asseoir", "sit down", "sich setzen"},
    {5, "Écrire", "write", "schreiben"}, {6, "Aimer", "love", "lieben"},
};
// Two forms of manger match "mangeons"; simplified columns sort the German rows.
const char* kSetup =
    "UPDATE verb SET simplified_german = german;"
    "INSERT INTO conjugation(verbid, pronoun, verb, type, conj_order, display) VALUES"
    "(1, 'nous', 'mangeons', 'indicatifPresent', 4, 1), (1, '(nous)', 'mangeons', 'imperatif', 2, 1),"
    "(1, 'je', 'mangeai', 'indicatifPasseSimple', 1, 1);";

// The members are initialised in the order they are declared. The references point into the
// screen, so it must stay first, and they hold as long as the fixture lives.
struct SearchTest : testing::Test {
    HomeScreen screen{kVerbs, kSetup};
    HomeViewController& home = *screen.home();
    SearchResultsTableViewController& results = *home.searchResultsController;
    kit::SearchBar& bar = *home.searchController->searchBar();

    // Runs once the screen is built, which works because the search reads the settings anew for
    // each typed text. "SearchFrom", "SortByLang" and "IncludeConjugations" are left unset, so a
    // test that doesn't set them gets matching from the start, French order and no forms.
    void SetUp() override {
        kit::CrashReporter::shared().resetForTesting();
        auto& defaults = kit::UserDefaults::standard();
        defaults.setBool("IncludeEnglish", false);
        defaults.setString("translation_language", "en");
    }
    // Types the text as the user does; answers the infinitives listed.
    std::vector<std::string> type(const std::string& text) {
        // The search has finished when this returns: the results are read straight afterwards,
        // with no wait.
        bar.userDidType(text);
        std::vector<std::string> out;
        for (auto& verb : results.verbs)
            out.push_back(verb->french);
        // The rows the table shows must agree with the verbs behind them, after a search that
        // finds nothing or fails as well.
        EXPECT_EQ(results.tableView->numberOfRows(0), int(out.size()));
        return out;
    }
};

using Names = std::vector<std::string>;

// The settings pile up from step to step, so the order matters: "W", for instance, stays in force
// until "SearchFrom" becomes "S" again.
TEST_F(SearchTest, EachSettingChoosesWhatMatches) {
    auto& defaults = kit::UserDefaults::standard();
    // Everything, in the byte order of the sort column (here the infinitive as stored, "Aimer"
    // first), with the infinitive's ASCII in lower case.
    EXPECT_EQ(type(""), (Names{"aimer", "aller", "mangeotter", "manger", "s'asseoir", "Écrire"}));
    // Both share "mange", and the next byte decides the order: 'o' sorts before 'r'.
    EXPECT_EQ(type("man"), (Names{"mangeotter", "manger"}));
    EXPECT_EQ(type("MAN"), (Names{"mangeotter", "manger"})) << "ASCII letters match either case";
    EXPECT_EQ(type("écr"), Names{}) << "accented letters only themselves";
    EXPECT_EQ(type("Écr"), Names{"Écrire"});
    EXPECT_EQ(type("ger"), Names{}) << "from the start";
    defaults.setString("SearchFrom", "W");
    // "W" also matches inside a word. "mangeotter" stays out because its "ge" is followed by 'o'.
    EXPECT_EQ(type("ger"), Names{"manger"});
    EXPECT_EQ(type(""), (Names{"aimer", "aller", "mangeotter", "manger", "s'asseoir", "Écrire"}));

    EXPECT_EQ(type("eat"), Names{});
    defaults.setBool("IncludeEnglish", true);
    EXPECT_EQ(type("eat"), Names{"manger"});
    // The switch named for English covers whichever translation language is set: under "de", "eat"
    // no longer matches and "ess" finds "essen".
    defaults.setString("translation_language", "de");
    EXPECT_EQ(type("eat"), Names{});
    EXPECT_EQ(type("ess"), Names{"manger"});
    defaults.setBool("SortByLang", false);
    // With "W" still set, each verb has an "e" in its infinitive or its German, so this shows the
    // order of the whole fixture. "schreiben" precedes "sich setzen" because 'c' sorts before 'i'.
    EXPECT_EQ(type("e"), (Names{"manger", "aller", "mangeotter", "aimer", "Écrire", "s'asseoir"}))
        << "essen, gehen, knabbern, lieben, schreiben, sich setzen";

    defaults.setBool("SortByLang", true);
    defaults.setString("SearchFrom", "S");
    EXPECT_EQ(type("mangeons"), Names{});
    defaults.setBool("IncludeConjugations", true);
    EXPECT_EQ(type("mangeons"), Names{"manger"}) << "listed once though two forms match";
    // A form is matched from its start too: "mangea" begins "mangeai".
    EXPECT_EQ(type("mangea"), Names{"manger"});
    defaults.setString("IncludeConjugations", "yes");
    EXPECT_EQ(type("mangeons"), Names{}) << "only a stored Bool turns the forms on";
}

TEST_F(SearchTest, TextThatSQLWouldMisreadIsOnlyEverBound) {
    struct Case {
        std::string text;
        Names found;
    };
    // The matching is from the start here, so "'" finds nothing although "s'asseoir" contains one.
    // The text with a NUL has an explicit length of 6; cut at the NUL it would be "al" and find
    // "aller". The typographic apostrophe is a literal of its own because the 'a' after it would
    // be read as another hex digit.
    const std::vector<Case> cases = {
        {"m%r", {"mangeotter", "manger"}}, // the user's wildcards keep their meaning
        {"all_r", {"aller"}},
        {"s'as", {"s'asseoir"}},
        {"s\xE2\x80\x99"
         "as",
         {"s'asseoir"}}, // the typographic apostrophe is taken as "'"
        {"'", {}},
        {"\"", {}},
        {"a'; DROP TABLE verb; --", {}},
        {std::string("al\0ler", 6), {}},
        {std::string(10000, 'a'), {}},
        {"есть", {}},
        {"吃", {}},
        {"%", {"aimer", "aller", "mangeotter", "manger", "s'asseoir", "Écrire"}},
    };
    // Runs the cases with and without the forms, as the forms setting changes what is searched.
    // With "%", the forms of manger match as well and must not list it twice.
    for (bool forms : {false, true}) {
        kit::UserDefaults::standard().setBool("IncludeConjugations", forms);
        // The failure message shows at most 20 bytes of the text, which keeps the one of 10000
        // letters readable.
        for (const auto& test : cases)
            EXPECT_EQ(type(test.text), test.found) << test.text.substr(0, 20) << (forms ? " with forms" : "");
    }
    // An empty log tells "found nothing" from "the statement failed", since both leave the list
    // empty.
    EXPECT_TRUE(kit::CrashReporter::shared().lines().empty());
    EXPECT_EQ(screen.query("SELECT count(*) FROM verb")[0][0], "6");
}

TEST_F(SearchTest, AFailingStatementIsLoggedAndListsNothing) {
    // Fills the list first, so that the failing search has rows to clear.
    type("man");
    // The search also reads the favourites, so without their table its statement can't be
    // prepared.
    screen.sql("DROP TABLE favourite");
    EXPECT_EQ(type("mang"), Names{});
    EXPECT_EQ(kit::CrashReporter::shared().lines().back(),
              "An error occurred when performing search: no such table: favourite (1)");
    EXPECT_EQ(type("man"), Names{}) << "the next search starts afresh";

    // Without a queue no statement runs, and the table is left as it was.
    results.queue = nullptr;
    bar.userDidType("a");
    EXPECT_TRUE(results.verbs.empty());
}

TEST_F(SearchTest, AChosenResultOpensTheVeryVerbOfItsRow) {
    type("ai");
    // Keeps the object itself. The detail screen is compared with it by identity further down, so
    // opening an equal verb read again from the database would not pass.
    auto aimer = results.verbs.at(0);
    // The row gets its cell in the layout pass, so this comes before the cell is asked for.
    results.tableView->layoutIfNeeded();
    auto cell = results.tableView->cellForRow({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "aimer");
    EXPECT_EQ(cell->detailTextLabel()->text(), "love");
    EXPECT_EQ(cell->accessibilityIdentifier(), "aimer");

    // Gives the bar the focus, without which the later check that the tap took it away would prove
    // nothing.
    bar.becomeFirstResponder();
    results.tableView->tapRow({0, 0});
    EXPECT_EQ(results.tableView->indexPathForSelectedRow(), std::nullopt);
    auto* detail = screen.detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->selectedVerb, aimer);
    EXPECT_FALSE(detail->isPeeking);
    EXPECT_EQ(detail->queue, home.queue);
    // The button that brings the list back sits on the left, and the next check makes sure that it
    // stands beside the back button and does not replace it.
    EXPECT_EQ(detail->navigationItem().leftBarButtonItem(), screen.split()->displayModeButtonItem().get());
    EXPECT_TRUE(detail->navigationItem().leftItemsSupplementBackButton());
    // The field that hands the chosen verb over is empty again after the opening.
    EXPECT_EQ(home.selectedSearchResult, nullptr);
    EXPECT_FALSE(bar.isFirstResponder()) << "a tablet closes the keyboard";

    // Without a delegate a tap only deselects.
    results.delegate = nullptr;
    results.tableView->tapRow({0, 0});
    // The same detail object is still shown, so the tap opened no new one.
    EXPECT_EQ(screen.detail(), detail);
}

} // namespace
