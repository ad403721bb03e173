/*
 * Drives the settings screen through its table, controls and sheets, and checks what each step
 * leaves in the user defaults, the notification center, the analytics log and the delegate. A test
 * stores its values first and then calls open(), which builds the screen from a storyboard and
 * presents it from root. Rows are read through cell(), which scrolls them into view; sheets are
 * opened by sheetOfRow() and answered by choose(), which waits until the sheet is gone. The
 * defaults, the observers, the URL opener and the analytics switch are shared by the whole
 * process, so the fixture and the Notifications destructor put them back between tests.
 */
#include "kit/controllers/AlertController.h"
#include "kit/controllers/Application.h"
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/Window.h"
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/Analytics.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"
#include "settings/OptionsTableViewController.h"
#include "settings/SupportEmailSender.h"
#include "shell/StoryboardClasses.h"
#include "support/AnalyticsLog.h"
#include "support/FixtureDatabase.h"
#include "support/StandInTools.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

using kit::localizedString;
using kit::Value;

// Keeps the flags in the order of the closes, so one comparison checks both how often the screen
// closed and what it reported: {false, true} is a close without changes followed by one with a
// change.
struct Delegate : OptionsTableViewControllerDelegate {
    std::vector<bool> closes;
    void optionsDidClose(bool fieldsChanged) override { closes.push_back(fieldsChanged); }
};

// Records posts with their payload for as long as it lives. The observers capture this, so an
// instance must stay where it was built; a copy would leave them writing into the first object and
// would remove the same tokens twice.
struct Notifications {
    std::vector<std::pair<std::string, std::any>> posts;
    std::vector<kit::NotificationCenter::Token> tokens;
    explicit Notifications(std::initializer_list<const char*> names) {
        for (const char* name : names)
            tokens.push_back(kit::NotificationCenter::defaultCenter().addObserver(
                name, [this](const kit::Notification& n) { posts.emplace_back(n.name, n.object); }));
    }
    // Without the removal, a later post would run a callback that writes into a vector already
    // destroyed.
    ~Notifications() {
        for (auto token : tokens)
            kit::NotificationCenter::defaultCenter().removeObserver(token);
    }
};

class OptionsTest : public testing::Test {
public:
    // Declared first and therefore destroyed last, after the window and the controllers; TearDown
    // has moved the defaults to another file by then.
    test::TemporaryFolder folder;
    kit::Window window;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::NavigationController> nav;
    // The front controller of nav. It is null until open() runs, and a second open() replaces it,
    // so pointers taken from the earlier screen must not be used afterwards.
    std::shared_ptr<OptionsTableViewController> options;
    Delegate delegate;

    // The storyboard classes are registered before a test can instantiate a scene, and the window
    // is laid out and visible before root has to present anything.
    void SetUp() override {
        registerStoryboardClasses();
        // Points the shared store at a file in this test's own folder, so no value from another
        // test is seen as a stored setting.
        defaults().resetForTesting(folder.file("defaults.plist"));
        window.setRootViewController(root);
        window.resize({900, 900});
        window.makeKeyAndVisible();
        // Comes last, so that events logged during the setup are not taken for those of the
        // settings screen.
        test::clearAnalyticsEvents();
    }
    void TearDown() override {
        // Tests install openers that capture their local variables by reference; the empty
        // function takes such an opener out before it could be called again.
        kit::Application::shared().setURLOpenerForTesting({});
        // The analytics switch changes the live collection state as well as the stored key, so
        // resetting the defaults alone would not bring it back.
        kit::Analytics::setAnalyticsCollectionEnabled(true);
        defaults().resetForTesting(test::TestEnvironment::containerPath() +
                                   "/Library/Preferences/test.plist");
    }
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

    // Builds a new controller at each call. Settings that the first display should show must be
    // stored before it, and a test that opens twice dismisses the earlier screen from root in
    // between.
    void open() {
        nav = std::dynamic_pointer_cast<kit::NavigationController>(
            kit::Storyboard::named("Main")->instantiateViewController("OptionsNavigation"));
        options = std::dynamic_pointer_cast<OptionsTableViewController>(nav->viewControllers().front());
        options->delegate = &delegate;
        root->present(nav, false);
        // Lays the table out at once, so rows can be read and tapped without waiting for a later
        // pass.
        options->tableView->layoutIfNeeded();
    }
    kit::TableView& table() { return *options->tableView; }
    // The row's cell as the table shows it, scrolled into sight.
    std::shared_ptr<kit::TableViewCell> cell(int section, int row) {
        auto path = kit::IndexPath::forRow(row, section);
        // The scroll only moves the table; the layout after it gives the row its cell before
        // cellForRow is asked. Since this can move other rows out of sight, a control taken from
        // an earlier call should be used before the next one.
        table().scrollToRow(path, kit::TableView::ScrollPosition::Middle, false);
        table().layoutIfNeeded();
        return table().cellForRow(path);
    }
    // Prefers the label tagged 100 and falls back to the cell's own text label, so one helper
    // serves both the control rows and plain cells without a tagged label.
    std::string label(int section, int row) {
        auto c = cell(section, row);
        if (auto* tagged = dynamic_cast<kit::Label*>(c->viewWithTag(100)))
            return tagged->text();
        return c->textLabel()->text();
    }
    std::string detail(int section, int row) { return cell(section, row)->detailTextLabel()->text(); }
    // Switches and segmented controls share the tag 101, so the cast tells them apart: asking for
    // the wrong kind gives null, and so does a cell without the tag.
    kit::Switch* toggle(int section, int row) {
        return dynamic_cast<kit::Switch*>(cell(section, row)->viewWithTag(101));
    }
    kit::SegmentedControl* segments(int section, int row) {
        return dynamic_cast<kit::SegmentedControl*>(cell(section, row)->viewWithTag(101));
    }
    // Taps a row and answers the sheet it opens.
    std::shared_ptr<kit::AlertController> sheetOfRow(int section, int row) {
        // Gives null when the tap presents nothing or something other than an alert. Taking shared
        // ownership of the presented controller keeps the sheet and its actions alive while
        // choose() dismisses it.
        table().tapRow(kit::IndexPath::forRow(row, section));
        auto sheet = std::dynamic_pointer_cast<kit::AlertController>(
            options->presentedViewController() ? options->presentedViewController()->shared_from_this()
                                               : nullptr);
        return sheet;
    }
    // Picks the first action whose title matches exactly. The assertions in here return from this
    // helper only, so after a failure the calling test still runs on.
    void choose(const std::shared_ptr<kit::AlertController>& sheet, const std::string& title) {
        for (auto& action : sheet->actions())
            if (action->title() == title) {
                sheet->chooseAction(*action);
                // The dismissal may finish later on the main queue. Waiting for it keeps the next
                // tap from finding the old sheet still presented.
                ASSERT_TRUE(test::runMainQueueUntil([&] { return !options->presentedViewController(); }));
                return;
            }
        FAIL() << "no action " << title;
    }
};

TEST_F(OptionsTest, AnEmptyStoreShowsEverySettingsDefault) {
    open();
    EXPECT_EQ(options->title(), localizedString("settings"));
    EXPECT_EQ(options->titleLabel->text(), localizedString("app.title"));
    EXPECT_EQ(options->copyrightLabel->text(), localizedString("settings.copyright"));
    EXPECT_EQ(options->openWebsiteButton->titleForState(kit::Control::Normal), "https://www.quorvan.com/");
    EXPECT_EQ(options->emailSupportButton->titleForState(kit::Control::Normal),
              localizedString("support.email"));
    ASSERT_NE(options->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(options->navigationItem().rightBarButtonItem()->systemItem(),
              kit::BarButtonItem::SystemItem::Done);

    ASSERT_EQ(table().numberOfSections(), 4);
    // The sections hold 4, 3, 2 and 1 rows; section 1, for instance, has 4 - 1 = 3.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(table().numberOfRows(s), 4 - s);
    EXPECT_EQ(options->titleForHeader(table(), 1), localizedString("settings.conjugations"));
    EXPECT_EQ(options->titleForFooter(table(), 1), std::nullopt);
    EXPECT_EQ(options->titleForFooter(table(), 2), "The history keeps the last 50 verbs you opened.");

    // With no language stored, the search row names English while the language row below says
    // automatic: the same missing key is read in two ways.
    EXPECT_EQ(label(0, 0), "Include English translations");
    EXPECT_FALSE(toggle(0, 0)->isOn());
    EXPECT_EQ(segments(0, 1)->selectedSegmentIndex(), 0);
    EXPECT_EQ(segments(0, 1)->titleForSegment(1), localizedString("settings.searchtype.wildcard"));
    // Segment 1 stands for true in the two rows backed by a Bool, so an index of 1 here means that
    // sorting by language is on by default.
    EXPECT_EQ(segments(0, 2)->selectedSegmentIndex(), 1);
    EXPECT_FALSE(toggle(0, 3)->isOn());
    EXPECT_EQ(segments(1, 0)->selectedSegmentIndex(), 1);
    EXPECT_EQ(detail(1, 1), localizedString("settings.translations.automatic"));
    EXPECT_EQ(detail(1, 2), "100%");
    EXPECT_TRUE(toggle(2, 0)->isOn());
    EXPECT_EQ(label(2, 1), localizedString("settings.history_clear"));
    EXPECT_TRUE(toggle(3, 0)->isOn());

    using Selection = kit::TableViewCell::SelectionStyle;
    // Rows that carry a control are not selectable as a whole, whereas the language row is,
    // because tapping it opens a sheet.
    EXPECT_EQ(cell(0, 0)->selectionStyle(), Selection::None);
    EXPECT_EQ(cell(1, 0)->selectionStyle(), Selection::None);
    EXPECT_NE(cell(1, 1)->selectionStyle(), Selection::None);

    // Gives the main queue time to deliver the event. Only the last one is compared, since others
    // may come before it, and the check for an empty list must precede back().
    kit::MainQueue::runFor(0.05);
    auto events = test::analyticsEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (std::pair<std::string, kit::Dictionary>{"settings", {}}));
}

TEST_F(OptionsTest, RowsShowWhatIsStored) {
    // The store function runs before the screen is opened and the check after it, so a case tests
    // how the rows read a value and not how they follow a change.
    struct Case {
        std::function<void()> store;
        std::function<void(OptionsTest&)> check;
    };
    const std::vector<Case> cases = {
        // Turkish shows in both rows although the sheet cannot choose it.
        {[] { defaults().setString("translation_language", "tr"); },
         [](OptionsTest& t) {
             EXPECT_EQ(t.label(0, 0), "Include Turkish translations");
             EXPECT_EQ(t.detail(1, 1), localizedString("settings.translations.turkish"));
         }},
        // An unlisted code: English in the search row, automatic in the language row.
        {[] { defaults().setString("translation_language", "DE"); },
         [](OptionsTest& t) {
             EXPECT_EQ(t.label(0, 0), "Include English translations");
             EXPECT_EQ(t.detail(1, 1), localizedString("settings.translations.automatic"));
         }},
        {[] { defaults().setDouble("audio_speed", 0.75); },
         [](OptionsTest& t) { EXPECT_EQ(t.detail(1, 2), "75%"); }},
        {[] { defaults().setDouble("audio_speed", 0.25); },
         [](OptionsTest& t) { EXPECT_EQ(t.detail(1, 2), "25%"); }},
        {[] { defaults().setInteger("audio_speed", 0); },
         [](OptionsTest& t) { EXPECT_EQ(t.detail(1, 2), "100%"); }},
        {[] { defaults().setDouble("audio_speed", -0.5); },
         [](OptionsTest& t) { EXPECT_EQ(t.detail(1, 2), "100%"); }},
        {[] { defaults().setString("audio_speed", "fast"); },
         [](OptionsTest& t) { EXPECT_EQ(t.detail(1, 2), "100%"); }},
        {[] { defaults().setDouble("audio_speed", 1e30); },
         [](OptionsTest& t) { EXPECT_EQ(t.detail(1, 2).back(), '%'); }},
        // Switches defaulting on count anything but a Bool as on; the English switch reads a number.
        {[] {
             defaults().setString("SortByLang", "0");
             defaults().setInteger("UseHistory", 0);
             defaults().setInteger("IncludeEnglish", 1);
             // The text "1" does not turn this switch on, although the integer 1 turns on the
             // English one: only the latter accepts a number.
             defaults().setString("IncludeConjugations", "1");
         },
         [](OptionsTest& t) {
             EXPECT_EQ(t.segments(0, 2)->selectedSegmentIndex(), 1);
             EXPECT_TRUE(t.toggle(2, 0)->isOn());
             EXPECT_TRUE(t.toggle(0, 0)->isOn());
             EXPECT_FALSE(t.toggle(0, 3)->isOn());
         }},
        {[] {
             // Real Bools of false do switch these settings off, unlike the text and the integer
             // in the case before, and "W" selects the second search segment.
             defaults().setBool("SortByLang", false);
             defaults().setBool("ShowTranslated", false);
             defaults().setString("SearchFrom", "W");
             defaults().setBool("analytics_collection_enabled", false);
         },
         [](OptionsTest& t) {
             EXPECT_EQ(t.segments(0, 2)->selectedSegmentIndex(), 0);
             EXPECT_EQ(t.segments(1, 0)->selectedSegmentIndex(), 0);
             EXPECT_EQ(t.segments(0, 1)->selectedSegmentIndex(), 1);
             EXPECT_FALSE(t.toggle(3, 0)->isOn());
         }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Adds the index of the case to a failure message, since the lambdas themselves carry no
        // name.
        SCOPED_TRACE(i);
        // Each case starts from a reset store, so the rows show nothing but what its own function
        // wrote.
        defaults().resetForTesting(folder.file("case.plist"));
        cases[i].store();
        open();
        cases[i].check(*this);
        root->dismiss(false);
    }
}

TEST_F(OptionsTest, EachControlWritesItsKeyAtOnceWithItsType) {
    open();
    // Registered after the screen is open, so posts made while it opens do not count towards the
    // single one expected below.
    Notifications history({"HistoryFeatureToggled"});
    // This pointer is used before another helper scrolls the table, which is why it may be kept
    // across a line.
    auto* english = toggle(0, 0);
    english->toggle();
    EXPECT_EQ(defaults().objectForKey("IncludeEnglish"), Value(true));
    EXPECT_TRUE(options->fieldsChanged);
    toggle(0, 3)->toggle();
    EXPECT_EQ(defaults().objectForKey("IncludeConjugations"), Value(true));

    segments(0, 1)->selectSegmentByUser(1);
    // The search setting is stored as a letter and not as an index: "W" for segment 1 and "S" for
    // segment 0.
    EXPECT_EQ(defaults().objectForKey("SearchFrom"), Value("W"));
    segments(0, 1)->selectSegmentByUser(0);
    EXPECT_EQ(defaults().objectForKey("SearchFrom"), Value("S"));
    segments(0, 2)->selectSegmentByUser(0);
    EXPECT_EQ(defaults().objectForKey("SortByLang"), Value(false));
    segments(1, 0)->selectSegmentByUser(0);
    EXPECT_EQ(defaults().objectForKey("ShowTranslated"), Value(false));

    toggle(2, 0)->toggle();
    EXPECT_EQ(defaults().objectForKey("UseHistory"), Value(false));
    // Stops the test if nothing was posted, because the next lines index the first post.
    ASSERT_EQ(history.posts.size(), 1u);
    // The pointer form of any_cast gives null on another type instead of throwing, so a payload
    // that is no bool fails here with a plain message.
    ASSERT_NE(std::any_cast<bool>(&history.posts[0].second), nullptr);
    EXPECT_FALSE(std::any_cast<bool>(history.posts[0].second));

    // Toggled twice to see the live collection state follow in both directions, not just the
    // stored key.
    toggle(3, 0)->toggle();
    EXPECT_EQ(defaults().objectForKey("analytics_collection_enabled"), Value(false));
    EXPECT_FALSE(kit::Analytics::isCollectionEnabled());
    toggle(3, 0)->toggle();
    EXPECT_TRUE(kit::Analytics::isCollectionEnabled());

    // Written through to the file, as a new store reading it sees.
    kit::UserDefaults reread(defaults().filePath());
    EXPECT_EQ(reread.objectForKey("SortByLang"), Value(false));

    options->close();
    EXPECT_EQ(delegate.closes, std::vector<bool>{true});
}

TEST_F(OptionsTest, AControlOutsideTheTableWritesNothingButCountsAsAChange) {
    open();
    auto stray = std::make_shared<kit::Switch>();
    // Set to on, so that a write made by mistake would store a value that stands out from a
    // missing key.
    stray->setOn(true);
    // std::any keeps exactly the type put into it, so the cast decides that the handler receives a
    // View pointer and not a Switch pointer.
    options->switchToggled(std::any(static_cast<kit::View*>(stray.get())));
    auto straySegments = std::make_shared<kit::SegmentedControl>(std::vector<std::string>{"a", "b"});
    options->segmentChanged(std::any(static_cast<kit::View*>(straySegments.get())));
    EXPECT_TRUE(options->fieldsChanged);
    for (const char* key :
         {"IncludeEnglish", "IncludeConjugations", "UseHistory", "SearchFrom", "SortByLang"})
        EXPECT_FALSE(defaults().objectForKey(key)) << key;
}

TEST_F(OptionsTest, SheetsStoreTypedValuesReloadAndCountAsChanges) {
    // A language must be stored first, or the removal checked after choosing "Automatic" would
    // pass without anything having been removed.
    defaults().setString("translation_language", "fr");
    open();
    auto languages = sheetOfRow(1, 1);
    ASSERT_TRUE(languages);
    EXPECT_EQ(languages->preferredStyle(), kit::AlertController::Style::actionSheet);
    EXPECT_EQ(languages->popoverPresentationController().sourceView, options->tableView.get());
    std::vector<std::string> titles;
    for (auto& action : languages->actions())
        titles.push_back(action->title());
    // The exact list also fixes the order and shows that Turkish is not offered.
    EXPECT_EQ(titles, (std::vector<std::string>{"Automatic", "English", "Dutch", "French", "German",
                                                "Italian", "Portuguese", "Spanish", "Cancel"}));
    EXPECT_EQ(languages->actions().back()->style(), kit::AlertAction::Style::cancel);
    choose(languages, "Automatic");
    EXPECT_FALSE(defaults().objectForKey("translation_language")) << "the automatic choice removes the key";
    EXPECT_TRUE(options->fieldsChanged);

    choose(sheetOfRow(1, 1), "German");
    EXPECT_EQ(defaults().objectForKey("translation_language"), Value("de"));
    EXPECT_EQ(label(0, 0), "Include German translations") << "the table reloads";

    auto speeds = sheetOfRow(1, 2);
    EXPECT_EQ(speeds->alertTitle(), "Audio Speed");
    choose(speeds, "75%");
    // A speed of 75% is stored as the factor 0.75, while 100% is stored as the integer 1, which is
    // why the type is checked separately below.
    EXPECT_EQ(defaults().objectForKey("audio_speed"), Value(0.75));
    EXPECT_EQ(detail(1, 2), "75%");
    choose(sheetOfRow(1, 2), "100%");
    // Guards the dereference on the next line, which would be undefined for a missing key.
    ASSERT_TRUE(defaults().objectForKey("audio_speed"));
    EXPECT_TRUE(defaults().objectForKey("audio_speed")->isInteger());
    EXPECT_EQ(defaults().integerForKey("audio_speed"), 1);

    // A new appearance starts unchanged; a cancelled sheet changes nothing.
    options->viewWillAppear(false);
    EXPECT_FALSE(options->fieldsChanged);
    choose(sheetOfRow(1, 2), "Cancel");
    EXPECT_FALSE(options->fieldsChanged);
    EXPECT_EQ(defaults().integerForKey("audio_speed"), 1);
    // The first close comes right after a cancelled sheet and reports false. The toggle then
    // raises the flag, and cancelling another sheet does not lower it again, so the second close
    // reports true.
    options->close();
    toggle(0, 0)->toggle();
    choose(sheetOfRow(1, 1), "Cancel");
    options->close();
    EXPECT_EQ(delegate.closes, (std::vector<bool>{false, true}));

    // Other rows open nothing.
    table().tapRow(kit::IndexPath::forRow(0, 0));
    EXPECT_EQ(options->presentedViewController(), nullptr);
}

TEST_F(OptionsTest, SheetsMarkTheChoiceInForce) {
    open();
    // Collects the checked titles and then cancels, which leaves the stored value alone and clears
    // the way for the next sheet. An empty result means that no action is marked.
    auto marked = [this](int row) {
        auto sheet = sheetOfRow(1, row);
        std::vector<std::string> titles;
        for (auto& action : sheet->actions())
            if (action->isChecked())
                titles.push_back(action->title());
        choose(sheet, "Cancel");
        return titles;
    };
    using Titles = std::vector<std::string>;
    struct Case {
        std::optional<Value> stored;
        Titles expected;
    };
    // Automatic for no code or an unlisted one; Turkish, which the sheet cannot choose, marks nothing.
    for (const auto& [stored, expected] : std::vector<Case>{{std::nullopt, {"Automatic"}},
                                                            {Value("fr"), {"French"}},
                                                            {Value("xx"), {"Automatic"}},
                                                            {Value("tr"), {}}}) {
        // The screen was opened once before the loop and is not reopened, so the mark has to come
        // from the value stored at the time of the tap. An absent value removes the key, because
        // the previous round may have left one.
        stored ? defaults().set("translation_language", *stored)
               : defaults().removeObjectForKey("translation_language");
        EXPECT_EQ(marked(1), expected) << stored.value_or(Value());
    }
    // The speed the row shows: none or 0 is 100%, a factor outside the sheet marks nothing.
    for (const auto& [stored, expected] : std::vector<Case>{{std::nullopt, {"100%"}},
                                                            {Value(0.5), {"50%"}},
                                                            {Value(0), {"100%"}},
                                                            {Value(1), {"100%"}},
                                                            {Value(0.3), {}}}) {
        stored ? defaults().set("audio_speed", *stored) : defaults().removeObjectForKey("audio_speed");
        EXPECT_EQ(marked(2), expected) << stored.value_or(Value());
    }
}

TEST_F(OptionsTest, ClearingTheHistoryEmptiesItAndTellsTheHistoryList) {
    const std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    test::execSql(path, "INSERT INTO history(verbid, timestamp) VALUES(1, 1.0), (2, 2.0)");
    open();
    // Set after open(), since the queue belongs to the controller that open() creates.
    options->queue = kit::DatabaseQueue::create(path);
    Notifications refresh({"RefreshHistory"});
    // Neither 0 nor 2 rows can give 99, so the check below also fails if the observer never ran.
    std::size_t rowsWhenTold = 99;
    // Counts the rows at the moment of the post. A post sent before the deletion would record 2,
    // which a count taken after the call could not reveal.
    auto early =
        kit::NotificationCenter::defaultCenter().addObserver("RefreshHistory", [&](const kit::Notification&) {
            rowsWhenTold = test::querySql(path, "SELECT * FROM history").size();
        });

    auto sheet = sheetOfRow(2, 1);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->alertTitle(), localizedString("settings.history_items_clear"));
    ASSERT_EQ(sheet->actions().size(), 2u);
    EXPECT_EQ(sheet->actions()[1]->style(), kit::AlertAction::Style::cancel);
    choose(sheet, "Cancel");
    EXPECT_EQ(test::querySql(path, "SELECT * FROM history").size(), 2u);
    // Cancelling must not even tell the list, so the first post counted later belongs to the
    // confirmed deletion.
    EXPECT_TRUE(refresh.posts.empty());

    choose(sheetOfRow(2, 1), localizedString("settings.history_clear_yes"));
    EXPECT_TRUE(test::querySql(path, "SELECT * FROM history").empty());
    EXPECT_EQ(refresh.posts.size(), 1u);
    EXPECT_EQ(rowsWhenTold, 0u) << "told after the deletion";
    EXPECT_FALSE(options->fieldsChanged) << "clearing is no change of the settings";
    // Has to go before the table is dropped, as the next post would otherwise make it query a
    // table that no longer exists.
    kit::NotificationCenter::defaultCenter().removeObserver(early);

    // A failed deletion is printed, and the list is still told.
    test::execSql(path, "DROP TABLE history");
    std::ostringstream console;
    auto* old = std::cout.rdbuf(console.rdbuf());
    options->clearHistory();
    // The old buffer is put back before the checks, so that their failure messages reach the
    // console and not the captured text.
    std::cout.rdbuf(old);
    EXPECT_NE(console.str().find("Unable to clear the history"), std::string::npos) << console.str();
    EXPECT_EQ(refresh.posts.size(), 2u);

    // No database: nothing happens at all.
    options->queue = nullptr;
    // The count stays at 2, one post from the confirmed deletion and one from the failed one.
    options->clearHistory();
    EXPECT_EQ(refresh.posts.size(), 2u);
}

TEST_F(OptionsTest, TheWebsiteOpensOnlyWhenItsAddressParses) {
    std::vector<std::string> opened;
    kit::Application::shared().setURLOpenerForTesting([&](const kit::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    open();
    options->openWebsiteButton->performClick();
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.quorvan.com/"});
    root->dismiss(false);

    defaults().setString("website_address", "not an address");
    open();
    EXPECT_EQ(options->webUrl, "not an address");
    options->openWebsiteButton->performClick();
    // Still the one address from the first screen: the text is kept in webUrl as stored but never
    // reaches the opener.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_NE(root->presentedViewController(), nullptr) << "the screen stays";

    // Only web and mail addresses go to the desktop; a file or a program is not a website.
    for (const auto& [address, opens] :
         std::vector<std::pair<std::string, bool>>{{"file:///etc/passwd", false},
                                                   {"smb://server/share", false},
                                                   {"HTTP://www.example.com/", true},
                                                   {"mailto:hello@example.com", true}}) {
        // Takes away the screen of the round before, or in the first round the one left shown
        // above.
        root->dismiss(false);
        defaults().setString("website_address", address);
        open();
        // Cleared for each address, so the expected count is 0 or 1 and does not add up over the
        // rounds. The upper-case scheme counts as a web address too.
        opened.clear();
        options->openWebsiteButton->performClick();
        EXPECT_EQ(opened.size(), opens ? 1u : 0u) << address;
    }
}

TEST_F(OptionsTest, APrototypeWithoutItsTaggedViewsShowsTheRowAsDequeued) {
    // SwitchCell has no view tagged 101, and SegmentCell has a switch where a segmented control is
    // expected. Both keep an empty label tagged 100, which shows whether the row was filled in
    // spite of that.
    auto board = kit::Storyboard::fromString(R"(<storyboard>
  <scene id="nav" class="NavigationController" root="options"/>
  <scene id="options" class="OptionsTableViewController">
    <view frame="0 0 540 800">
      <tableView outlet="tableView" rowHeight="48" frame="0 0 540 800" autoresizing="fill">
        <tableHeaderView>
          <view frame="0 0 540 100">
            <imageView outlet="iconImageView"/> <label outlet="titleLabel"/> <label outlet="copyrightLabel"/>
            <button outlet="openWebsiteButton"/> <button outlet="emailSupportButton"/>
          </view>
        </tableHeaderView>
        <prototypeCell reuseIdentifier="SwitchCell"><label tag="100"/></prototypeCell>
        <prototypeCell reuseIdentifier="SegmentCell"><switch tag="101"/><label tag="100"/></prototypeCell>
        <prototypeCell reuseIdentifier="DetailCell" style="value1"/>
      </tableView>
    </view>
  </scene>
</storyboard>)");
    // Repeats the steps of open() for this storyboard, because open() loads "Main". The delegate
    // stays unset, which does no harm as nothing here closes the screen.
    nav = std::dynamic_pointer_cast<kit::NavigationController>(board->instantiateViewController("nav"));
    options = std::dynamic_pointer_cast<OptionsTableViewController>(nav->viewControllers().front());
    root->present(nav, false);
    table().layoutIfNeeded();
    // Two rows built on the switch prototype, (0, 0) and (3, 0), and two on the segment prototype.
    for (auto [section, row] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {3, 0}}) {
        auto* tagged = dynamic_cast<kit::Label*>(cell(section, row)->viewWithTag(100));
        ASSERT_NE(tagged, nullptr);
        EXPECT_EQ(tagged->text(), "") << section << "," << row;
    }
    EXPECT_EQ(detail(1, 2), "100%") << "the other rows still fill";
}

TEST_F(OptionsTest, TheWebsiteAndTheSupportAddressEachShowWholeInANarrowOrAWideWindow) {
    defaults().setString("website_address", "https://www.quorvan.com/");
    for (double width : {390.0, 900.0}) {
        SCOPED_TRACE(width);
        // Resized before the screen is opened, so its first layout already has the width under
        // test.
        window.resize({width, 800});
        open();
        options->view()->layoutIfNeeded();
        auto* website = options->openWebsiteButton;
        auto* email = options->emailSupportButton;
        // Both rectangles are converted to the same target, since frames in different parent views
        // could not be compared.
        const kit::Rect site = website->convertRectTo(website->bounds(), nullptr);
        const kit::Rect mail = email->convertRectTo(email->bounds(), nullptr);
        EXPECT_FALSE(site.intersects(mail)) << "one drawn over the other";
        for (auto* button : {website, email}) {
            // A button narrower than the size its content asks for would cut the text; the next
            // check keeps its right edge inside the window.
            EXPECT_GE(button->frame().width(), button->sizeThatFits({0, 0}).width) << button->currentTitle();
            EXPECT_LE(button->convertRectTo(button->bounds(), nullptr).maxX(), width);
        }
        root->dismiss(false);
        kit::MainQueue::runFor(0.05);
    }
}

TEST_F(OptionsTest, DoneWithoutADelegateLeavesTheScreenShown) {
    open();
    options->delegate = nullptr;
    options->navigationItem().rightBarButtonItem()->trigger();
    // Leaves time for a dismissal that might start late, so the screen found afterwards really
    // stayed.
    kit::MainQueue::runFor(0.3);
    EXPECT_EQ(root->presentedViewController(), nav.get());
    options->delegate = &delegate;
    options->navigationItem().rightBarButtonItem()->trigger();
    // A single entry shows that the first trigger, without a delegate, was not kept and reported
    // later. It is false because no control was touched.
    EXPECT_EQ(delegate.closes, std::vector<bool>{false});
}

TEST_F(OptionsTest, EachSupportRequestHasANewSender) {
    test::StandInTools tools;
    tools.install("xdg-mime", 0, ""); // no mail program
    // The second function answers false for every address, and the request then ends in the error
    // alert checked below.
    kit::Application::shared().setURLOpenerForTesting([](const kit::URL&) { return true; },
                                                      [](const kit::URL&) { return false; });
    open();
    options->emailSupportButton->performClick();
    // A weak pointer does not keep the sender alive, so its expiry later proves that the screen
    // let go of it.
    std::weak_ptr<SupportEmailSender> first = options->supportEmailSender;
    ASSERT_FALSE(first.expired());
    auto* alert = dynamic_cast<kit::AlertController*>(options->presentedViewController());
    ASSERT_NE(alert, nullptr) << "the settings screen shows the outcome";
    EXPECT_EQ(alert->alertTitle(), localizedString("export.email.error"));
    // Removes the alert from the settings screen, so that the second request can present its own
    // outcome.
    options->dismiss(false);
    options->emailSupportButton->performClick();
    EXPECT_TRUE(first.expired()) << "the earlier sender is released";
    EXPECT_NE(options->supportEmailSender, nullptr);
}

} // namespace
