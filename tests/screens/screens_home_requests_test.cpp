// The home screen's requests: the side drawer from the bar button or F10, the screens its rows
// lead to, and the settings taking effect on the real screens once they close.
#include "kit/controllers/AlertController.h"
#include "kit/controllers/Application.h"
#include "kit/controllers/SideMenuNavigationController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TabBar.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/HistoryTableViewController.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "settings/MoreAppsTableViewController.h"
#include "settings/NavigationDrawerTableTableViewController.h"
#include "settings/OptionsTableViewController.h"
#include "support/HomeScreen.h"
#include "support/StandInTools.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Ids 1 to 3, each with its French, English and German word. The tests lean on the ids: the setup
// puts verb 2 (aller, go, gehen) in the history, and one test adds verb 3 (parler, speak,
// sprechen) to the favourites.
const std::vector<test::FixtureVerb> kVerbs = {
    {1, "manger", "eat", "essen"}, {2, "aller", "go", "gehen"}, {3, "parler", "speak", "sprechen"}};
// "mangeons" occurs in none of the fixture verbs' own words, so a search for it can find manger
// through this conjugation row alone. The single history row gives the history tests a known
// starting size of one.
const char* kSetup = "INSERT INTO conjugation(verbid, pronoun, verb, type, conj_order, display) VALUES"
                     "(1, 'nous', 'mangeons', 'indicatifPresent', 4, 1);"
                     "INSERT INTO history(verbid, timestamp) VALUES(2, 1.0);";

// The members are built from top to bottom, so the screen must come before the reference into it,
// and the counter before the observer that increments it. Googletest makes a new fixture object
// for each test, which starts the counter and the list of addresses afresh.
struct RequestsTest : testing::Test {
    test::HomeScreen screen{kVerbs, kSetup};
    HomeViewController& home = *screen.home();
    // Addresses handed to the URL opener, in the order in which they arrived.
    std::vector<std::string> opened;
    int conjugationRefreshes = 0;
    // The default centre outlives this fixture and the callback captures the fixture's address, so
    // the token is kept for TearDown to unregister.
    kit::NotificationCenter::Token refreshToken = kit::NotificationCenter::defaultCenter().addObserver(
        "RefreshConjugations", [this](const kit::Notification&) { ++conjugationRefreshes; });

    // No test here starts a real browser: the first callback records the address and reports
    // success. The second answers false for any URL, which the contact support test counts on to
    // end at its alert.
    void SetUp() override {
        kit::Application::shared().setURLOpenerForTesting(
            [this](const kit::URL& url) {
                opened.push_back(url.absoluteString());
                return true;
            },
            [](const kit::URL&) { return false; });
    }
    // Both the observer and the opener live in shared objects and capture this fixture. Left in
    // place, they would be called in a later test with a pointer to a destroyed object.
    void TearDown() override {
        kit::NotificationCenter::defaultCenter().removeObserver(refreshToken);
        kit::Application::shared().setURLOpenerForTesting({});
    }
    // Looks through a navigation controller to the screen on top of it, so callers name the
    // content and not its wrapper. An alert, which has no such wrapper, is matched directly. The
    // result is null when nothing is presented or when the screen is of another type.
    template <typename Screen> Screen* presented() {
        auto* top = home.presentedViewController();
        if (auto* nav = dynamic_cast<kit::NavigationController*>(top))
            top = nav->topViewController();
        return dynamic_cast<Screen*>(top);
    }
    // Being presented is not enough here: the screen must also be visible, so one still on its way
    // in is waited for. If the wait runs out, the test is marked as failed but goes on, and the
    // result may be null; callers that go on to use it mostly assert on it first.
    template <typename Screen> Screen* waitFor() {
        EXPECT_TRUE(test::runMainQueueUntil([&] {
            auto* shown = presented<Screen>();
            return shown && shown->isVisible();
        }));
        return presented<Screen>();
    }
    bool waitUntilNothingPresented() {
        return test::runMainQueueUntil([&] { return home.presentedViewController() == nullptr; });
    }
    // Goes through the bar button's own action, as a click would. The returned pointer does not
    // keep the drawer alive, so it is good for the tap that follows and not for use after the
    // drawer has closed.
    NavigationDrawerTableTableViewController* openDrawer() {
        home.navigationItem().leftBarButtonItem()->trigger();
        return waitFor<NavigationDrawerTableTableViewController>();
    }
    // The drawer is still the presented screen just after the tap. The wait sees null for as long
    // as the cast to the settings type fails, and so bridges the drawer's leaving and the
    // settings' arrival.
    OptionsTableViewController* openSettings() {
        openDrawer()->tableView->tapRow(kit::IndexPath::forRow(0, 0));
        return waitFor<OptionsTableViewController>();
    }
    // A switch of the settings screen, as the user flips it.
    void flip(OptionsTableViewController& options, int section, int row) {
        // The arguments change places here: forRow takes the row first, while this helper takes
        // the section first. flip(options, 0, 3) therefore reaches row 3 of section 0.
        auto path = kit::IndexPath::forRow(row, section);
        // The cell is dereferenced two lines on, so it has to exist by then. Scrolling without
        // animation and laying out at once bring the row in before it is asked for.
        options.tableView->scrollToRow(path, kit::TableView::ScrollPosition::Middle, false);
        options.tableView->layoutIfNeeded();
        // The switch is found by its tag inside the cell, so the test does not depend on how the
        // cell nests its views.
        dynamic_cast<kit::Switch*>(options.tableView->cellForRow(path)->viewWithTag(101))->toggle();
    }
    // A translation language chosen in the settings' sheet, by the localisation key of its name.
    void chooseLanguage(OptionsTableViewController& options, const std::string& key) {
        // Row 1 of section 1 is the language row, and its tap puts up the sheet synchronously: the
        // next line already reads it.
        options.tableView->tapRow(kit::IndexPath::forRow(1, 1));
        auto* sheet = dynamic_cast<kit::AlertController*>(options.presentedViewController());
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void.
        ASSERT_NE(sheet, nullptr);
        // Titles are compared after localisation, so the choice holds whichever language's strings
        // are loaded and does not depend on the order of the actions.
        for (auto& action : sheet->actions())
            if (action->title() == kit::localizedString(key))
                sheet->chooseAction(*action);
        // The sheet has to be gone before the caller goes on to close the settings screen beneath
        // it.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !options.presentedViewController(); }));
    }
    // The translations a list's rows show now, sorted.
    static std::vector<std::string> shownTranslations(kit::TableView& table) {
        // Just the visible cells are read, which is enough for the few rows of these fixtures.
        // Sorting makes the comparison independent of row order: in the order aller, manger,
        // parler the German words would come as gehen, essen, sprechen, and here they come out as
        // essen, gehen, sprechen.
        table.layoutIfNeeded();
        std::vector<std::string> translations;
        for (auto& cell : table.visibleCells())
            translations.push_back(cell->detailTextLabel()->text());
        std::sort(translations.begin(), translations.end());
        return translations;
    }
    // The short run after the dismissal lets work that closing has queued take place before the
    // caller looks at its effects. Without it, a check that nothing was refreshed could pass
    // merely by looking too early.
    void done(OptionsTableViewController& options) {
        options.navigationItem().rightBarButtonItem()->trigger();
        ASSERT_TRUE(waitUntilNothingPresented());
        kit::MainQueue::runFor(0.05);
    }
};

// Walks through three of the drawer's rows in turn, each from a newly opened drawer, because a
// tapped row closes the drawer before its request is carried out.
TEST_F(RequestsTest, TheDrawerOpensFromTheBarButtonOrF10AndItsRowsLeadOnOnceItHasClosed) {
    auto* item = home.navigationItem().leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->image()->name(), "IconMenu");
    EXPECT_EQ(item->keyboardShortcut(), "F10");

    auto* drawer = openDrawer();
    ASSERT_NE(drawer, nullptr);
    auto* menu = dynamic_cast<kit::SideMenuNavigationController*>(home.presentedViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->settings().presentationStyle.presentingEndAlpha, 0.5f);
    EXPECT_EQ(menu->settings().statusBarEndAlpha, 0);
    // The home screen is cast to its delegate interface so that both sides of the comparison are
    // pointers of the same type.
    EXPECT_EQ(drawer->delegate.get(), static_cast<HomeViewControllerDelegate*>(&home));
    // The dimming colour sits on the view that contains the menu. It may be absent, so it is
    // asserted before its alpha is read.
    ASSERT_TRUE(menu->view()->superview()->backgroundColor());
    EXPECT_DOUBLE_EQ(menu->view()->superview()->backgroundColor()->alpha(), 0.5) << "the veil";
    EXPECT_EQ(home.selectedSearchResult, nullptr);

    // Settings: the drawer goes first, then the settings screen comes with the queue.
    drawer->tableView->tapRow(kit::IndexPath::forRow(0, 0));
    auto* options = waitFor<OptionsTableViewController>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->delegate, &home);
    EXPECT_EQ(options->queue, home.queue);
    // The settings are closed without a single switch touched, so the count checked next must
    // still be zero.
    done(*options);
    EXPECT_EQ(conjugationRefreshes, 0) << "nothing changed, nothing refreshed";

    // F10, then more apps.
    auto* window = screen.app->delegate->window.get();
    // The key is sent to the window and not to the button, so this checks the shortcut's whole
    // path. The window has to be active first for the shortcut to be taken.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->widget()));
    QTest::keyClick(window->widget(), Qt::Key_F10);
    drawer = waitFor<NavigationDrawerTableTableViewController>();
    ASSERT_NE(drawer, nullptr);
    drawer->tableView->tapRow(kit::IndexPath::forRow(1, 0));
    auto* apps = waitFor<MoreAppsTableViewController>();
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(apps->tableView->numberOfRows(0), 11);
    // The helper for closing takes the settings screen's type, so this screen's right bar button
    // is triggered directly.
    apps->navigationItem().rightBarButtonItem()->trigger();
    ASSERT_TRUE(waitUntilNothingPresented());

    // The privacy policy opens in the browser once the drawer has gone.
    openDrawer()->tableView->tapRow(kit::IndexPath::forRow(3, 0));
    // Still empty directly after the tap, which shows that the address waits for the drawer to
    // close. The comparison after the wait also proves that it was opened just once.
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{kit::localizedString("privacy.url")});
    EXPECT_EQ(home.presentedViewController(), nullptr);
}

TEST_F(RequestsTest, ContactSupportKeepsANewSenderForEachRequest) {
    test::StandInTools tools;
    // This must be in place before the row is tapped, so that the request already meets a desktop
    // without a mail program.
    tools.install("xdg-mime", 0, ""); // no mail program, and the opener cannot show the page
    openDrawer()->tableView->tapRow(kit::IndexPath::forRow(2, 0));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return presented<kit::AlertController>() != nullptr; }));
    EXPECT_EQ(presented<kit::AlertController>()->alertTitle(), kit::localizedString("export.email.error"));
    // A weak pointer watches the sender without keeping it alive. A shared copy would itself
    // prevent the expiry that the test looks for further down.
    std::weak_ptr<SupportEmailSender> first = home.supportEmailSender;
    ASSERT_FALSE(first.expired());
    // The alert is taken down without animation, so the second request finds nothing presented.
    // That request is made directly, without the drawer.
    home.dismiss(false);
    home.contactSupport();
    EXPECT_TRUE(first.expired()) << "the earlier sender is replaced";
    EXPECT_NE(home.supportEmailSender, nullptr);
}

// Each change is made in the settings screen and then looked for elsewhere, in search, tabs, list
// and crash keys. The steps build on one another, as the refresh count is carried through to the
// end.
TEST_F(RequestsTest, SettingsTakeEffectOnTheRealScreensOnceClosed) {
    auto& defaults = kit::UserDefaults::standard();
    // Known starting values: English is left out of the search, and the language is English, so
    // choosing German later is a real change.
    defaults.setBool("IncludeEnglish", false);
    defaults.setString("translation_language", "en");
    auto& bar = *home.searchController->searchBar();
    // The names are copied before the field is emptied, since emptying it starts another search
    // that may change the results.
    auto found = [&](const std::string& text) {
        bar.userDidType(text);
        std::vector<std::string> names;
        for (auto& verb : home.searchResultsController->verbs)
            names.push_back(verb->french);
        bar.userDidType("");
        return names;
    };
    // The baseline: without conjugated forms the same text finds nothing, so the later hit must
    // come from the switch.
    EXPECT_EQ(found("mangeons"), std::vector<std::string>{});

    // Conjugated forms: switched on and closed, the search finds manger from "mangeons".
    auto* options = openSettings();
    flip(*options, 0, 3);
    done(*options);
    EXPECT_EQ(found("mangeons"), std::vector<std::string>{"manger"});
    EXPECT_EQ(conjugationRefreshes, 1) << "open conjugation screens are told";

    // History off: two tabs at once.
    options = openSettings();
    ASSERT_EQ(home.tabBar->items().size(), 3u);
    // The tab goes as soon as the switch is flipped, with the settings still open. Closing them
    // must then leave the two tabs as they are.
    flip(*options, 2, 0);
    EXPECT_EQ(home.tabBar->items().size(), 2u);
    done(*options);
    EXPECT_EQ(home.tabBar->items().size(), 2u);

    // German translations in the list, and in the crash reporter's keys.
    options = openSettings();
    chooseLanguage(*options, "settings.translations.german");
    done(*options);
    EXPECT_EQ(kit::CrashReporter::shared().customValues().at("TranslationLanguage"), kit::Value("de"));
    // The list is read without being reopened or reloaded by the test, so closing the settings
    // must have brought its rows up to date.
    EXPECT_EQ(shownTranslations(*home.verbListTableViewController()->tableView),
              (std::vector<std::string>{"essen", "gehen", "sprechen"}));
    // Three closings with a change so far, for conjugated forms, history and language, and one
    // refresh for each.
    EXPECT_EQ(conjugationRefreshes, 3);
}

TEST_F(RequestsTest, ALanguageChangeReachesTheHistoryAndTheFavouritesThatWereMade) {
    kit::UserDefaults::standard().setString("translation_language", "en");
    // The row goes in before the favourites tab is first shown, so the tab's first load already
    // finds it.
    screen.sql("INSERT INTO favourite(verbid) VALUES(3)");
    // Both tabs have shown their rows in English.
    home.showFavouritesTab();
    // This reference and the one to the history's table are read again after the change. The same
    // screens must therefore still exist and show new text, which would not hold if the home
    // screen made new ones.
    auto& favourites = *home.favouritesTableViewController()->tableView;
    EXPECT_EQ(shownTranslations(favourites), std::vector<std::string>{"speak"});
    home.showHistoryTab();
    auto& history = *home.historyTableViewController()->tableView;
    EXPECT_EQ(shownTranslations(history), std::vector<std::string>{"go"});
    // Neither tab is on show while the language changes, so both have to pick it up out of sight
    // or when they come back.
    home.showListTab();

    auto* options = openSettings();
    chooseLanguage(*options, "settings.translations.german");
    done(*options);
    home.showFavouritesTab();
    EXPECT_EQ(shownTranslations(favourites), std::vector<std::string>{"sprechen"});
    home.showHistoryTab();
    EXPECT_EQ(shownTranslations(history), std::vector<std::string>{"gehen"});
}

TEST_F(RequestsTest, ClearingTheHistoryFromTheSettingsEmptiesTheHistoryList) {
    // The history screen is loaded without its tab being opened, and its one verb comes from the
    // setup's row. The check after the clearing then cannot pass on a list that was empty from the
    // start.
    auto history = home.historyTableViewController();
    history->loadViewIfNeeded();
    ASSERT_EQ(history->verbs.size(), 1u);
    auto* options = openSettings();
    // Row 1 of section 2, just below the switch that turns the history off. The tap asks for
    // confirmation in a sheet, whose first action does the clearing.
    options->tableView->tapRow(kit::IndexPath::forRow(1, 2));
    auto* sheet = dynamic_cast<kit::AlertController*>(options->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    sheet->chooseAction(*sheet->actions().front());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !options->presentedViewController(); }));
    // The list in memory and the table in the database are both checked while the settings are
    // still open, so the clearing does not wait for them to close.
    EXPECT_TRUE(history->verbs.empty());
    EXPECT_TRUE(screen.query("SELECT * FROM history").empty());
    done(*options);
    EXPECT_EQ(conjugationRefreshes, 0) << "a cleared history is no change of the settings";
}

TEST_F(RequestsTest, APrivacyAddressThatDoesNotParseOpensNothing) {
    // The package's English table, with the privacy address replaced.
    const std::string folder = screen.fixture.resourcesPath() + "/en.lproj";
    // The language folder is a symbolic link. Its target is noted and just the link is removed, so
    // the package's own files stay untouched while a real folder takes its place.
    const auto real = std::filesystem::read_symlink(folder);
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // strings are reloaded.
    std::ofstream(folder + "/Localizable.strings") << "\"privacy.url\" = \"not an address\";\n";
    kit::reloadLocalizedStringsForTesting();
    home.openPrivacyPolicy();
    EXPECT_TRUE(opened.empty());
    // The folder has to go before a link of the same name can be made. With the real table back,
    // the same call opens one address, which shows that the malformed text alone held the first
    // call back.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory_symlink(real, folder);
    kit::reloadLocalizedStringsForTesting();
    home.openPrivacyPolicy();
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace
