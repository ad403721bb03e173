// The conjugation screen as the user meets it: set-up and appearance, favourite, moods, peek,
// table, cards, export, keyboard and the window's width.
#include "kit/controllers/ActivityViewController.h"
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/data/DatabaseHandle.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/ProgressRing.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/lists/CollectionView.h"
#include "kit/ui/lists/TableView.h"
#include "screens/HomeViewController.h"
#include "screens/TenseTable.h"
#include "screens/VerbCollectionViewCell.h"
#include "screens/VerbCollectionViewHeader.h"
#include "screens/VerbDetailTableViewController.h"
#include "shell/StoryboardClasses.h"
#include "store/SettingsKeys.h"
#include "support/AppLaunch.h"
#include "support/ConjugationScreen.h"
#include "support/FixtureDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPixmap>
#include <QPrinter>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

namespace {

using Screen = VerbDetailTableViewController;

// sendEvent delivers the key before it returns, so callers can check the effect on the next line,
// and the event can live on the stack. No key release follows.
void pressKeys(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
}

// Records the posts of one notification name while it lives.
struct Posts {
    // Declared before token, so the list exists by the time the observer is registered.
    std::vector<kit::Notification> seen;
    kit::NotificationCenter::Token token;
    // The observer holds this object's address, so a Posts must stay where it was built. The
    // destructor takes the observer off, or a later post would write into a dead object.
    explicit Posts(const std::string& name)
        : token(kit::NotificationCenter::defaultCenter().addObserver(
              name, [this](const kit::Notification& n) { seen.push_back(n); })) {}
    ~Posts() { kit::NotificationCenter::defaultCenter().removeObserver(token); }
};

bool showsImage(kit::BarButtonItem* item, const char* name) {
    return item->image() == kit::Image::named(name);
}

// A verb of the small fixture whose forms are written by the test.
const char* kForms = R"(
    INSERT INTO conjugation(verbid, pronoun, verb, type, conj_order, display) VALUES
      (5, 'tu', 'parles', 'indicatifPresent', 2, 1),
      (5, 'il/elle', 'parle', 'indicatifPresent', 3, 1),
      (5, 'que je', 'parle', 'subjonctifPresent', 1, 1),
      (5, '', 'parlé', 'participe', 1, 1),
      (5, '', 'parlant', 'participe', 2, 1),
      (5, 'a', '1', 'imperatif', 1, 1), (5, 'b', '2', 'imperatif', 2, 1), (5, 'c', '3', 'imperatif', 3, 1),
      (5, 'd', '4', 'imperatif', 4, 1), (5, 'e', '5', 'imperatif', 5, 1), (5, 'f', '6', 'imperatif', 6, 1),
      (5, 'g', '7', 'imperatif', 7, 1);
)";

// The widest lines of each tense of the real verb database, measured in the cards' fonts: the
// widest pronoun (with its widest form), the widest form and the widest pronoun and form together,
// then lines nearly as wide as that one, six lines at most. Every row is first measured cheaply, as
// the sum of its characters' advances; only rows within a few pixels of the widest are measured
// as drawn.
std::map<std::string, std::vector<Conjugation>> widestLinesOfEachTense(const QFont& pronounFont,
                                                                       const QFont& formFont) {
    constexpr double kNear = 8; // more than shaping moves a text away from its advances' sum
    // Measures text in one font and remembers the advance of each UTF-16 unit, so a long table of
    // forms costs one font query for each distinct character.
    struct Measure {
        QFontMetricsF metrics;
        std::unordered_map<char16_t, double> advances;
        // Adds up single advances and so leaves out kerning and shaping. try_emplace stores 0 for
        // a new character and reports it as added, which is when the font is asked.
        double approximate(const QString& text) {
            double width = 0;
            for (QChar c : text) {
                auto [at, added] = advances.try_emplace(c.unicode(), 0);
                if (added)
                    at->second = metrics.horizontalAdvance(c);
                width += at->second;
            }
            return width;
        }
    };
    Measure pronouns{QFontMetricsF(pronounFont), {}}, forms{QFontMetricsF(formFont), {}};
    using Row = std::pair<QString, QString>; // pronoun, form
    // The rows whose measure is near the widest so far.
    struct Near {
        double widest = 0;
        std::vector<std::pair<double, Row>> rows;
        // Keeps a row unless it is more than kNear below the widest so far. With a widest of 100,
        // a row of 91 is dropped and one of 93 kept. If 110 comes next, the 93 stays in the list
        // until a purge, although the bar is now 102. Such leftovers do no harm, because the
        // callers sort the rows again by their drawn width.
        void offer(double width, const Row& row) {
            if (width < widest - kNear)
                return;
            widest = std::max(widest, width);
            rows.push_back({width, row});
            // Bounds the list while the widest is still growing: beyond 4096 rows, those that the
            // present widest has left behind are thrown out.
            if (rows.size() > 4096)
                std::erase_if(rows, [&](const auto& near) { return near.first < widest - kNear; });
        }
    };
    struct Tense {
        // For each pronoun, the approximate width of its widest form and that form.
        std::map<QString, std::pair<double, QString>> widestFormOfPronoun;
        Near forms, lines;
    };
    std::map<std::string, Tense> tenses;
    // Opens the database shipped with the app, not the small test one, because the longest forms
    // are found there.
    auto db = kit::DatabaseHandle::open(kit::Bundle::main().resourcePath() + "/verbs.db");
    auto rows = db->executeQuery("SELECT type, pronoun, verb FROM conjugation WHERE display = 1");
    while (rows->next()) {
        const Row row{QString::fromStdString(rows->stringForColumn("pronoun")),
                      QString::fromStdString(rows->stringForColumn("verb"))};
        // Approximate widths; the exact, slower measuring waits until the candidates are few.
        const double p = pronouns.approximate(row.first), f = forms.approximate(row.second);
        Tense& tense = tenses[rows->stringForColumn("type")];
        auto& ofPronoun = tense.widestFormOfPronoun[row.first];
        // A new entry starts at width 0 with no text. With >= even a form of width 0 is recorded,
        // and of two equal widths the later row stays.
        if (f >= ofPronoun.first)
            ofPronoun = {f, row.second};
        tense.forms.offer(f, row);
        tense.lines.offer(p + f, row);
    }

    // The rows of a list in order of a measure as drawn, widest first.
    auto widestFirst = [](const std::vector<Row>& list, auto measure) {
        std::vector<std::pair<double, Row>> measured;
        for (const Row& row : list)
            measured.push_back({measure(row), row});
        std::stable_sort(measured.begin(), measured.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<Row> ordered;
        for (const auto& [width, row] : measured)
            ordered.push_back(row);
        return ordered;
    };
    auto rowsOf = [](const Near& near) {
        std::vector<Row> list;
        for (const auto& [width, row] : near.rows)
            list.push_back(row);
        return list;
    };
    const auto pronounWidth = [&](const Row& row) { return pronouns.metrics.horizontalAdvance(row.first); };
    const auto formWidth = [&](const Row& row) { return forms.metrics.horizontalAdvance(row.second); };
    std::map<std::string, std::vector<Conjugation>> widest;
    for (auto& [type, tense] : tenses) {
        std::vector<Row> byPronoun;
        for (const auto& [pronoun, form] : tense.widestFormOfPronoun)
            byPronoun.push_back({pronoun, form.second});
        std::vector<Row> chosen;
        // Adds the first count rows that are not chosen yet. A row chosen before does not use up
        // the count: if the row with the widest pronoun also has the widest form, the second call
        // takes the next widest form. The three calls ask for 1 + 1 + 4 rows, which gives at most
        // the six lines of a card, and fewer when a tense has fewer distinct candidates.
        auto take = [&](const std::vector<Row>& ordered, std::size_t count) {
            for (const Row& row : ordered)
                if (count > 0 && std::find(chosen.begin(), chosen.end(), row) == chosen.end()) {
                    chosen.push_back(row);
                    --count;
                }
        };
        take(widestFirst(byPronoun, pronounWidth), 1);
        take(widestFirst(rowsOf(tense.forms), formWidth), 1);
        take(widestFirst(rowsOf(tense.lines),
                         [&](const Row& row) { return pronounWidth(row) + formWidth(row); }),
             4);
        // The tense's database name goes along as the type, and callers look the lines up under
        // the same name.
        for (const auto& [pronoun, form] : chosen)
            widest[type].push_back({pronoun.toStdString(), form.toStdString(), type, 0});
    }
    return widest;
}

class ConjugationScreenTest : public testing::Test {
protected:
    // Settings, crash lines and logged events belong to the whole process and outlive a test.
    // Without this reset, a ShowTranslated left on by one test would give the next one French
    // captions, and event counts would include earlier screens.
    void SetUp() override {
        kit::UserDefaults::standard().resetForTesting(test::TestEnvironment::containerPath() +
                                                      "/Library/Preferences/test.plist");
        kit::CrashReporter::shared().resetForTesting();
        test::clearAnalytics();
    }
};

} // namespace

TEST_F(ConjugationScreenTest, WithoutAVerbTheScreenOnlyInvitesAChoice) {
    Posts toggled("VerbFavouriteToggled");
    // Captures from before the screen is built, so anything printed during set-up would show up in
    // the comparison at the end.
    test::ConsoleCapture console;
    // Neither a verb nor a queue is handed over.
    test::ConjugationScreen shown(nullptr, nullptr);
    Screen& screen = *shown.screen;
    EXPECT_EQ(screen.title(), "");
    // The favourite and export buttons are there but disabled.
    for (auto& item : screen.navigationItem().rightBarButtonItems())
        EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(showsImage(screen.favouriteBarButton, "ic_favorite_toolbar_border"));
    EXPECT_FALSE(screen.selectVerbLabel->isHidden());
    EXPECT_EQ(screen.selectVerbLabel->text(), kit::localizedString("select"));
    EXPECT_TRUE(screen.toolbar->isHidden());
    // Hiding the toolbar is not enough: its height must be 0 as well, or an empty strip would
    // remain in the layout.
    EXPECT_EQ(screen.toolbarHeightConstaint->constant(), 0);
    EXPECT_EQ(screen.tableView->numberOfSections(), 0);
    EXPECT_EQ(screen.collectionView->numberOfItems(0), 0);
    EXPECT_TRUE(test::analyticsEvents("select_content").empty());

    // The method and the shortcut are both tried, since a disabled button stops neither of them.
    // With no verb there is nothing to write and no post may go out.
    screen.toggleSelectedVerbFavourite();
    pressKeys(shown.window.widget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(toggled.seen.empty());
    screen.exportOptions({});
    EXPECT_EQ(screen.presentedViewController(), nullptr);
    // The whole console text is compared, so the two favourite attempts above must have printed
    // nothing.
    EXPECT_EQ(console.text(),
              "Unable to export verb. Most likely an issue with the template (or no verb, somehow)\n");
}

TEST_F(ConjugationScreenTest, SetUpAndEveryAppearanceFollowTheHandOver) {
    test::VerbsDatabase db;
    // The test keeps this pointer and gives the same object to the screen, so changes to the verb
    // are visible on both sides.
    auto verb = db.verb("se lever");
    test::ConjugationScreen shown(verb, db.queue);
    Screen& screen = *shown.screen;
    EXPECT_EQ(screen.title(), "se lever");
    EXPECT_EQ(screen.navigationItem().largeTitleDisplayMode(),
              kit::NavigationItem::LargeTitleDisplayMode::never);
    for (auto& item : screen.navigationItem().rightBarButtonItems())
        EXPECT_TRUE(item->isEnabled());
    // Segment 1 carries the full caption at this width.
    EXPECT_EQ(screen.verbTypeSegmentedControl->titleForSegment(1),
              kit::localizedString("type.subjunctive.full"));
    EXPECT_EQ(screen.verbTypeSegmentedControl->selectedSegmentTintColor(),
              kit::Color::named("FrenchSecondary"));
    EXPECT_EQ(screen.tableView->estimatedRowHeight(), 44);
    EXPECT_EQ(screen.tableView->rowHeight(), kit::TableView::AutomaticDimension);
    EXPECT_EQ(screen.defaultToolbarHeight, 44);
    EXPECT_EQ(screen.toolbarHeightConstaint->constant(), 44);
    // The banner's place is hidden and the bottom constraint is 0, so no room is kept for it.
    EXPECT_TRUE(screen.bannerViewPlaceholder->isHidden());
    EXPECT_EQ(screen.contentViewBottomConstraint->constant(), 0);
    EXPECT_TRUE(screen.selectVerbLabel->isHidden());
    EXPECT_FALSE(screen.toolbar->isHidden());
    // The content reaches the bottom of the screen, above the toolbar.
    EXPECT_EQ(screen.collectionView->frame().maxY(), screen.toolbar->frame().minY());
    // Together with the check before it, this leaves no gap: cards, then toolbar, then the bottom
    // edge.
    EXPECT_EQ(screen.toolbar->frame().maxY(), screen.view()->bounds().height());

    // Each showing logs the verb again.
    auto events = test::analyticsEvents("select_content");
    // One event after the first showing; it carries the id as text, not as a number.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parameters.at("item_id"), kit::Value(std::to_string(verb->id)));
    EXPECT_EQ(events[0].parameters.at("item_name"), kit::Value("se lever"));
    // A full disappearance and then a full appearance, each begun and ended as a container does
    // it. The view is not loaded again, so the second event must come from the appearance itself.
    screen.beginAppearanceTransition(false, false);
    screen.endAppearanceTransition();
    screen.beginAppearanceTransition(true, false);
    screen.endAppearanceTransition();
    EXPECT_EQ(test::analyticsEvents("select_content").size(), 2u);
}

TEST_F(ConjugationScreenTest, TheListButtonIsTitledOnATabletOnly) {
    for (auto idiom : {kit::Device::UserInterfaceIdiom::pad, kit::Device::UserInterfaceIdiom::phone}) {
        // The idiom has to be set before the storyboard builds the screen and the view loads,
        // because the button's title is decided by then.
        kit::Device::current().setUserInterfaceIdiom(idiom);
        registerStoryboardClasses();
        auto navigation = kit::Storyboard::named("Main")->instantiateViewController("detailNavigation");
        // navigation owns the screen; this pointer is good until the end of the loop body.
        auto* screen = dynamic_cast<Screen*>(
            static_cast<kit::NavigationController*>(navigation.get())->topViewController());
        auto button = std::make_shared<kit::BarButtonItem>(std::string("Back"));
        // The button must be in place before the view loads. On a phone its own title, "Back",
        // stays.
        screen->navigationItem().setLeftBarButtonItem(button);
        screen->loadViewIfNeeded();
        EXPECT_EQ(button->title(),
                  idiom == kit::Device::UserInterfaceIdiom::pad ? kit::localizedString("verb.list") : "Back");
    }
    // The device object is shared, so the override is lifted for the tests that follow.
    kit::Device::current().setUserInterfaceIdiom(std::nullopt);
}

TEST_F(ConjugationScreenTest, APeekHidesTheSelectorAndCollapsesTheToolbarEachTimeItShows) {
    test::VerbsDatabase db;
    // The last argument shows the screen as a peek. The width is that of the card layout, so the
    // collapsed toolbar is not an effect of a narrow window.
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 1100, true);
    Screen& screen = *shown.screen;
    EXPECT_TRUE(screen.verbTypeSegmentedControl->isHidden());
    EXPECT_EQ(screen.toolbarHeightConstaint->constant(), 0);
    // The constraint and the laid-out frame are both checked: the first is what was asked for, the
    // second what the layout made of it.
    EXPECT_EQ(screen.toolbar->frame().height(), 0);
    for (auto& item : screen.navigationItem().rightBarButtonItems())
        EXPECT_TRUE(item->isEnabled());
    // A peek counts as a showing and is logged like any other.
    EXPECT_EQ(test::analyticsEvents("select_content").size(), 1u);
    // Reloads keep it collapsed; the moods cannot be switched from the keyboard either.
    screen.refreshConjugations();
    EXPECT_EQ(screen.toolbarHeightConstaint->constant(), 0);
    // Ctrl+2 would choose the subjunctive; with the selector hidden the index must stay at 0.
    pressKeys(shown.window.widget(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(screen.verbTypeSegmentedControl->selectedSegmentIndex(), 0);
}

TEST_F(ConjugationScreenTest, TheFavouriteToggleWritesPostsAndShowsTheState) {
    test::VerbsDatabase db;
    auto verb = db.verb("se lever");
    Posts toggled("VerbFavouriteToggled");
    test::ConjugationScreen shown(verb, db.queue);
    Screen& screen = *shown.screen;
    // Counts rows in the file itself, not in the screen's state. Read after each toggle, it shows
    // that the write has been done by the time the toggle returns.
    const std::string rows = "SELECT count(*) FROM favourite WHERE verbid = " + std::to_string(verb->id);

    // The first toggle goes through the button and the second through the shortcut, so both ways
    // are covered and the second undoes the first.
    screen.favouriteBarButton->trigger();
    EXPECT_TRUE(verb->isFavourite) << "the list row's own object changes";
    EXPECT_TRUE(showsImage(screen.favouriteBarButton, "ic_favorite_toolbar"));
    EXPECT_EQ(test::querySql(db.path, rows)[0][0], "1");
    pressKeys(shown.window.widget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(verb->isFavourite);
    EXPECT_TRUE(showsImage(screen.favouriteBarButton, "ic_favorite_toolbar_border"));
    EXPECT_EQ(test::querySql(db.path, rows)[0][0], "0");

    ASSERT_EQ(toggled.seen.size(), 2u);
    for (auto& post : toggled.seen) {
        // The sender lets other conjugation screens recognise such a post, and the verb inside is
        // the very object handed over, not a copy: comparing the two pointers compares identity.
        EXPECT_EQ(post.sender, &screen);
        ASSERT_NE(post.info<VerbPtr>("verb"), nullptr);
        EXPECT_EQ(*post.info<VerbPtr>("verb"), verb);
    }
}

TEST_F(ConjugationScreenTest, AFavouriteThatCannotBeWrittenIsNotShownAsOne) {
    // The trigger makes each insert into favourite fail with the text "disk full", while reads
    // still work. That fails the write without touching the file system.
    test::VerbsDatabase db(
        "CREATE TRIGGER full BEFORE INSERT ON favourite BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    auto verb = db.verb("parler");
    Posts toggled("VerbFavouriteToggled");
    test::ConjugationScreen shown(verb, db.queue);
    // Starts after the screen is built, so the comparison covers the toggle's output alone.
    test::ConsoleCapture console;
    shown.screen->toggleSelectedVerbFavourite();
    EXPECT_EQ(console.text(), "Unable to update favourite disk full\n");
    // The flag and the icon must stay as the database is: no row was written, so no favourite is
    // shown.
    EXPECT_FALSE(verb->isFavourite);
    EXPECT_TRUE(showsImage(shown.screen->favouriteBarButton, "ic_favorite_toolbar_border"));
    EXPECT_EQ(toggled.seen.size(), 1u) << "the others still hear of it and read the database again";
    // The queue lends an open handle again after the screen closed its own.
    shown.screen->toggleSelectedVerbFavourite();
    // The second attempt fails on the same trigger, yet gets as far as its post.
    EXPECT_EQ(toggled.seen.size(), 2u);
}

TEST_F(ConjugationScreenTest, FavouritesToggledElsewhereReachTheScreenOfTheSameVerbOnly) {
    test::VerbsDatabase db;
    auto verb = db.verb("se lever");
    test::ConjugationScreen shown(verb, db.queue);
    Screen& screen = *shown.screen;
    auto& center = kit::NotificationCenter::defaultCenter();
    struct List {}; // any screen but a conjugation screen
    // Just an address to use as a sender that is not a conjugation screen.
    List list;
    // A second object for the same verb. Its flag is set while the screen's own verb is still
    // unset, so any change on the screen has to come from a post.
    auto sameVerb = db.verb("se lever"); // the same verb as another list built it
    sameVerb->isFavourite = true;

    // Another conjugation screen's post changes nothing here, even for the same verb.
    test::ConjugationScreen other(db.verb("lever"), db.queue);
    // Same verb with the flag set, but the sender is a conjugation screen, so it must be ignored.
    center.postFrom("VerbFavouriteToggled", other.screen, kit::UserInfo{{"verb", sameVerb}});
    EXPECT_FALSE(verb->isFavourite);
    // Neither a post about another verb nor one that carries no verb may change this screen; the
    // second must also not be read as if a verb were there.
    center.postFrom("VerbFavouriteToggled", &list, kit::UserInfo{{"verb", db.verb("lever")}});
    center.postFrom("VerbFavouriteToggled", &list, kit::UserInfo{});
    EXPECT_FALSE(verb->isFavourite);
    EXPECT_TRUE(showsImage(screen.favouriteBarButton, "ic_favorite_toolbar_border"));

    // Now sender and verb both fit. The two verb objects differ, so the screen has to match them
    // by what they hold and copy the flag over to its own.
    center.postFrom("VerbFavouriteToggled", &list, kit::UserInfo{{"verb", sameVerb}});
    EXPECT_TRUE(verb->isFavourite);
    EXPECT_TRUE(showsImage(screen.favouriteBarButton, "ic_favorite_toolbar"));
}

TEST_F(ConjugationScreenTest, EachMoodShowsItsTensesInBothViewsAndIsLogged) {
    test::VerbsDatabase db;
    test::ConjugationScreen shown(db.verb("se lever"), db.queue);
    Screen& screen = *shown.screen;
    struct Mood {
        int sections;
        int cards;
        const char* name;
    };
    // Indexed by segment. The table has one section more than there are cards, for the verb row at
    // its top: 9 and 8, 5 and 4, 4 and 3, 3 and 2.
    const Mood moods[] = {{9, 8, "CONJUGATIONS_IND"},
                          {5, 4, "CONJUGATIONS_SUB"},
                          {4, 3, "CONJUGATIONS_CON"},
                          {3, 2, "CONJUGATIONS_OTHER"}};
    // Starts at 1 and ends at 0, so each press is a real change of mood, and the checks after the
    // loop find the indicative showing.
    for (int segment : {1, 2, 3, 0}) {
        // Ctrl+1 to Ctrl+4 choose as a click on the segment does.
        pressKeys(shown.window.widget(), Qt::Key_1 + segment, Qt::ControlModifier);
        EXPECT_EQ(screen.verbTypeSegmentedControl->selectedSegmentIndex(), segment);
        EXPECT_EQ(screen.tableView->numberOfSections(), moods[segment].sections);
        EXPECT_EQ(screen.collectionView->numberOfItems(0), moods[segment].cards);
        // The latest event is looked at, as earlier ones stay in the log.
        EXPECT_EQ(test::analyticsEvents("conjugation_tab").back().parameters.at("name"),
                  kit::Value(moods[segment].name));
        EXPECT_EQ(screen.tableView->numberOfRows(0), 1) << "the verb row, in every mood";
    }
    // Section 1 is the first tense, the present, with its six persons.
    EXPECT_EQ(screen.tableView->numberOfRows(1), 6);
    // The selector with no segment chosen names no mood.
    screen.verbTypeSegmentedControl->setSelectedSegmentIndex(kit::SegmentedControl::NoSegment);
    // Choosing a segment from code does not run the action, so the test calls it by hand.
    screen.selectVerbTypes({});
    EXPECT_EQ(test::analyticsEvents("conjugation_tab").back().parameters.at("name"),
              kit::Value("CONJUGATIONS_NA"));
    EXPECT_EQ(screen.tableView->numberOfSections(), 0);
    EXPECT_EQ(screen.collectionView->numberOfItems(0), 0);
    // Four key presses and one direct call make five. Opening the screen and setting the segment
    // from code must add none.
    EXPECT_EQ(test::analyticsEvents("conjugation_tab").size(), 5u);
}

TEST_F(ConjugationScreenTest, EachMoodStartsAtItsTopWhereverTheLastOneWasScrolledTo) {
    test::VerbsDatabase db;
    // The table where the window is narrow, the cards where it is wide.
    for (kit::Size size : {kit::Size{500, 500}, kit::Size{1000, 400}}) {
        test::ConjugationScreen shown(db.verb("se lever"), db.queue, size.width);
        // The constructor takes a width only. The low height set here makes the content taller
        // than the view, so that there is something to scroll.
        shown.window.resize(size);
        shown.settle();
        Screen& screen = *shown.screen;
        // Picks whichever view is showing. The cast gives both branches one common type, which the
        // conditional operator needs.
        kit::ScrollView* view = screen.tableView->isHidden()
                                    ? static_cast<kit::ScrollView*>(screen.collectionView)
                                    : screen.tableView;
        view->setContentOffset({0, 300});
        // Guards the check at the end: if the content fitted, the offset would be 0 from the start
        // and the test would prove nothing.
        ASSERT_GT(view->contentOffset().y, 0) << size.width << ": nothing to scroll";
        pressKeys(shown.window.widget(), Qt::Key_2, Qt::ControlModifier);
        // The new mood is laid out before the offset is read.
        shown.settle();
        EXPECT_EQ(view->contentOffset().y, 0) << size.width;
    }
}

TEST_F(ConjugationScreenTest, TheTableNamesTheVerbThenTitlesEveryTenseOfTheMood) {
    test::VerbsDatabase db;
    auto verb = db.verb("se lever");
    // 420 is narrow enough for the table; the assertion below makes sure of it.
    test::ConjugationScreen shown(verb, db.queue, 420);
    Screen& screen = *shown.screen;
    kit::TableView& table = *screen.tableView;
    ASSERT_FALSE(table.isHidden());
    // Section 0 holds one row, the verb with its translation in brackets, and so has no header.
    EXPECT_EQ(table.cellForRow({0, 0})->textLabel()->text(), "se lever (get up, stand up, rise)");
    EXPECT_EQ(screen.titleForHeader(table, 0), std::nullopt);
    // Sections count from 1 for the tenses, so section p is tense p of mood 0. Section 9 is one
    // past the last and must give no title instead of reading beyond the tenses.
    for (int p = 1; p <= 8; ++p)
        EXPECT_EQ(screen.titleForHeader(table, p), kit::localizedString(TenseTable::tense(0, p)->captionKey));
    EXPECT_EQ(screen.titleForHeader(table, 9), std::nullopt);

    // A form row: pronoun, form and a fresh play control in a ring.
    auto cell = table.cellForRow({2, 1});
    ASSERT_TRUE(cell);
    // Section 2 is the present perfect and row 1 its second person. The reflexive pronoun and its
    // apostrophe belong to the left label, the auxiliary to the right one.
    EXPECT_EQ(cell->textLabel()->text(), "tu t'");
    EXPECT_EQ(cell->detailTextLabel()->text(), "es levé(e)");
    EXPECT_EQ(cell->selectionStyle(), kit::TableViewCell::SelectionStyle::None);
    auto ring = std::dynamic_pointer_cast<kit::ProgressRing>(cell->accessoryView());
    ASSERT_TRUE(ring);
    // The ring is 50 wide and the button takes 10 to 40 of it, which leaves 10 free on either
    // side.
    EXPECT_EQ(ring->frame().size, (kit::Size{50, 30}));
    EXPECT_EQ(ring->tintColor(), kit::Color::fromRGB255(1, 85, 179));
    EXPECT_EQ(ring->progress(), 0);
    ASSERT_EQ(ring->subviews().size(), 1u);
    auto* button = dynamic_cast<kit::Button*>(ring->subviews().front().get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame(), (kit::Rect{10, 0, 30, 30}));
    EXPECT_EQ(button->backgroundImageForState(kit::Control::Normal), kit::Image::named("Play"));
    EXPECT_EQ(button->backgroundImageForState(kit::Control::Selected), kit::Image::named("Pause"));

    // A reload gives the row a new ring; the captions follow the setting only then.
    kit::UserDefaults::standard().setBool(SettingsKeys::ShowTranslated, true);
    // Asking for a cell after the setting has changed is not a reload: the row keeps its text.
    EXPECT_EQ(screen.tableView->cellForRow({1, 0})->textLabel()->text(), "je me");
    screen.refreshConjugations();
    // The test still holds the old ring, so its memory cannot be reused and two different
    // addresses really mean two rings.
    EXPECT_NE(table.cellForRow({2, 1})->accessoryView(), ring);
    EXPECT_EQ(screen.titleForHeader(table, 2), kit::localizedString("tense.ind.presentperfect_french"));
}

TEST_F(ConjugationScreenTest, TheTableKeepsEmptyTensesAndReportsRowsThatNameNoForm) {
    test::VerbsDatabase db(kForms);
    auto verb = db.verb("parler");
    // Changed in memory before the screen is built. The brackets stay even with nothing to put in
    // them.
    verb->english = "";
    test::ConjugationScreen shown(verb, db.queue, 420);
    Screen& screen = *shown.screen;
    kit::TableView& table = *screen.tableView;
    EXPECT_EQ(table.cellForRow({0, 0})->textLabel()->text(), "parler ()");
    // A tense without forms keeps its section and title. Dropping it would shift the later
    // sections away from the tense numbers that the title lookup uses.
    EXPECT_EQ(table.numberOfRows(2), 0) << "the present perfect has no forms";
    EXPECT_EQ(screen.titleForHeader(table, 2), kit::localizedString("tense.ind.presentperfect"));

    // Asks the screen directly, since section 0 has a single row and the table would not ask for
    // its fourth. The answer must still be a usable cell, without a play control, and the event is
    // written to the crash reporter's lines.
    auto cell = screen.cellForConjugationRow(table, {0, 3});
    EXPECT_EQ(cell->reuseIdentifier(), "CellConjugation");
    EXPECT_EQ(cell->accessoryView(), nullptr);
    ASSERT_FALSE(kit::CrashReporter::shared().lines().empty());
    EXPECT_NE(kit::CrashReporter::shared().lines().back().find("Unable to find conjugation for table row"),
              std::string::npos);
}

TEST_F(ConjugationScreenTest, CardsShowTheCaptionAndUpToSixLines) {
    test::VerbsDatabase db(kForms);
    auto verb = db.verb("parler");
    test::ConjugationScreen shown(verb, db.queue, 1100);
    Screen& screen = *shown.screen;
    kit::CollectionView& cards = *screen.collectionView;
    ASSERT_FALSE(cards.isHidden());
    // Gives the card now shown for an item, or null if there is none. The pointer belongs to the
    // collection view, so the test asks again after each change of mood or reload.
    auto card = [&](int item) {
        return dynamic_cast<VerbCollectionViewCell*>(cards.cellForItem({0, item}).get());
    };

    // The present: three forms, then three blank lines without an audio area.
    VerbCollectionViewCell* present = card(0);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->titleLabel->text(), kit::localizedString("tense.ind.present"));
    EXPECT_EQ(present->pronoun1Label->text(), "je");
    EXPECT_EQ(present->verb3Label->text(), "parle");
    for (int n = 1; n <= 6; ++n) {
        auto line = present->line(n);
        const bool used = n <= 3;
        EXPECT_EQ(line.placeholder->isHidden(), !used) << n;
        // A blank line gives up 30 for the ring and 8 for the padding. Both constraints go to 0,
        // because hiding the area alone would leave its 38 points empty.
        EXPECT_EQ(line.widthConstraint->constant(), used ? 30 : 0) << n;
        EXPECT_EQ(line.paddingConstraint->constant(), used ? 8 : 0) << n;
        if (!used) {
            // A blank line holds a space, unlike a used line whose form has no pronoun: that one
            // is left empty, as the participle below shows.
            EXPECT_EQ(line.pronounLabel->text(), " ");
            EXPECT_EQ(line.verbLabel->text(), " ");
        }
        ASSERT_TRUE(line.progressView);
        EXPECT_EQ(line.progressView->frame(), (kit::Rect{0, 0, 30, 30}));
        // The nesting is placeholder, ring, button, on blank lines as well, so a card that is
        // filled again later finds its controls in place.
        EXPECT_EQ(line.progressView->superview(), line.placeholder);
        EXPECT_EQ(line.audioButton->superview(), line.progressView.get());
    }
    // A shown line's form follows its audio area; a hidden one starts where the area was.
    EXPECT_GT(present->pronoun1Label->frame().minX(), present->progressViewPlaceholder1->frame().maxX());
    EXPECT_EQ(present->pronoun4Label->frame().minX(), present->progressViewPlaceholder4->frame().minX());

    // Refilling keeps each line's one ring and button.
    for (int round = 0; round < 3; ++round)
        screen.refreshConjugations();
    // If each refill added controls, a placeholder would hold more than one view after these three
    // rounds.
    for (auto& visible : cards.visibleCells()) {
        auto* filled = dynamic_cast<VerbCollectionViewCell*>(visible.get());
        ASSERT_NE(filled, nullptr);
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(filled->line(n).placeholder->subviews().size(), 1u);
    }

    // The imperative has seven forms: the card shows the first six; the header names the verb.
    pressKeys(shown.window.widget(), Qt::Key_4, Qt::ControlModifier);
    VerbCollectionViewCell* imperative = card(0);
    ASSERT_NE(imperative, nullptr);
    EXPECT_EQ(imperative->verb6Label->text(), "6");
    EXPECT_FALSE(imperative->progressViewPlaceholder6->isHidden());
    VerbCollectionViewCell* participle = card(1);
    // The participle's two forms have an empty pronoun; the third line is blank and has no audio
    // area.
    EXPECT_EQ(participle->pronoun1Label->text(), "");
    EXPECT_EQ(participle->verb2Label->text(), "parlant");
    EXPECT_TRUE(participle->progressViewPlaceholder3->isHidden());
    // The header is asked for with a kind that means nothing, so the screen must answer without
    // looking at the kind.
    auto* heading = dynamic_cast<VerbCollectionViewHeader*>(
        screen.viewForSupplementaryElement(cards, "any kind", {0, 0}).get());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->titleLabel->text(), "parler (speak)");

    // A tense without forms keeps its card: the caption over six blank lines.
    pressKeys(shown.window.widget(), Qt::Key_1, Qt::ControlModifier);
    // This mood's second card is the present perfect, for which the test wrote no forms.
    VerbCollectionViewCell* perfect = card(1);
    ASSERT_NE(perfect, nullptr);
    EXPECT_EQ(perfect->titleLabel->text(), kit::localizedString("tense.ind.presentperfect"));
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(perfect->line(n).placeholder->isHidden()) << n;
    // The French captions, as the table's, from the next reload on.
    kit::UserDefaults::standard().setBool(SettingsKeys::ShowTranslated, true);
    screen.refreshConjugations();
    EXPECT_EQ(card(1)->titleLabel->text(), kit::localizedString("tense.ind.presentperfect_french"));

    // A card whose item names no tense (the sixth of "other") is captioned with nothing.
    pressKeys(shown.window.widget(), Qt::Key_4, Qt::ControlModifier);
    // Asked of the screen directly, because "other" has two cards and the view would not ask for a
    // sixth. The shared pointer keeps the cell alive during the checks.
    auto stray =
        std::dynamic_pointer_cast<VerbCollectionViewCell>(screen.cellForConjugationItem(cards, {0, 5}));
    EXPECT_EQ(stray->titleLabel->text(), "");
    EXPECT_TRUE(stray->progressViewPlaceholder1->isHidden());
}

// No pronoun and no form of any verb is cut on its card: the widest lines of every tense of the
// real verb database, laid out on real cards, are each shown whole, readable and clear of the rest.
TEST_F(ConjugationScreenTest, CardsShowTheWidestLinesOfEveryTenseWhole) {
    test::VerbsDatabase db("");
    auto verb = db.verb("parler");
    test::ConjugationScreen shown(verb, db.queue, 1100);
    shown.window.resize({1100, 1400}); // every card of a mood in sight
    shown.settle();
    Screen& screen = *shown.screen;
    kit::CollectionView& cards = *screen.collectionView;
    // A real card supplies the fonts, so the lines are chosen by the same measure in which they
    // are later drawn.
    auto* first = dynamic_cast<VerbCollectionViewCell*>(cards.cellForItem({0, 0}).get());
    ASSERT_NE(first, nullptr);
    const auto widest =
        widestLinesOfEachTense(first->pronoun1Label->font().toQFont(), first->verb1Label->font().toQFont());
    for (const TenseTable::Tense* tense : TenseTable::allTenses()) {
        auto lines = widest.find(tense->arrayName);
        // The type column of the database and arrayName must be spelled alike; a tense that has no
        // displayed row under its name stops the test here.
        ASSERT_NE(lines, widest.end()) << tense->arrayName;
        // array is a pointer to a member, so this is the verb's own list for the tense. The screen
        // shares the verb, which is why refilling the list here puts the widest lines on its
        // cards.
        auto& forms = (*verb).*(tense->array);
        forms.clear();
        for (const Conjugation& line : lines->second)
            forms.push_back(std::make_shared<Conjugation>(line));
    }

    for (int segment = 0; segment < TenseTable::moodCount; ++segment) {
        // Goes through the control as a user's choice does, so the cards are filled again; a
        // segment set from code would not run the action.
        screen.verbTypeSegmentedControl->selectSegmentByUser(segment);
        shown.settle();
        const auto& tenses = TenseTable::moodForSegment(segment)->tenses;
        for (std::size_t item = 0; item < tenses.size(); ++item) {
            auto* card = dynamic_cast<VerbCollectionViewCell*>(cards.cellForItem({0, int(item)}).get());
            ASSERT_NE(card, nullptr) << tenses[item].arrayName;
            const auto& forms = tenses[item].forms(*verb);
            // The lowest edge used so far. It starts under the caption and moves down with each
            // line, so any overlap with something higher up is caught.
            double above = card->titleLabel->frame().maxY();
            for (std::size_t i = 0; i < forms.size(); ++i) {
                // Lines are numbered from 1. The list holds at most six rows, so the number stays
                // within the card.
                auto line = card->line(int(i) + 1);
                SCOPED_TRACE(std::string(tenses[item].arrayName) + ": " + forms[i]->pronoun + " | " +
                             forms[i]->verb);
                // These stop the test, because the measurements below mean nothing if the card
                // still shows other text.
                ASSERT_EQ(line.pronounLabel->text(), forms[i]->pronoun);
                ASSERT_EQ(line.verbLabel->text(), forms[i]->verb);
                for (kit::Label* label : {line.pronounLabel, line.verbLabel}) {
                    const kit::Rect frame = label->frame();
                    // A label may shrink its text to fit. Down to 0.8 counts as readable; below
                    // that the line fails even though nothing is cut.
                    const double scale = label->currentFontScale();
                    EXPECT_FALSE(label->isTruncated()) << label->text() << " in " << frame.width();
                    EXPECT_GE(scale, 0.8) << label->text();
                    // sizeThatFits gives the height at full size, so it is scaled first: 20 at a
                    // scale of 0.8 needs 16. The half point allows for rounding.
                    EXPECT_LE(label->sizeThatFits({0, 0}).height * scale, frame.height() + 0.5)
                        << label->text();
                    // Beside the audio area, inside the card, below the lines above.
                    EXPECT_GE(frame.minX(), line.placeholder->frame().maxX());
                    EXPECT_LE(frame.maxX(), card->contentView()->frame().width());
                    EXPECT_GE(frame.minY(), above);
                }
                // The pronoun before its form or above it, never over it.
                const kit::Rect p = line.pronounLabel->frame(), f = line.verbLabel->frame();
                // Either arrangement passes. A pronoun ending at 80 with its form starting at 88
                // stands beside it; if both start at 40, the pronoun's lower edge must not be
                // below the form's upper edge.
                EXPECT_TRUE(p.maxX() <= f.minX() || p.maxY() <= f.minY()) << p.maxX() << " " << f.minX();
                // The lower of the two labels counts, since a form set under its pronoun reaches
                // further down.
                above = std::max(p.maxY(), f.maxY());
            }
        }
    }
}

TEST_F(ConjugationScreenTest, CardsFlowInAsManyColumnsAsFit) {
    test::VerbsDatabase db;
    // Cards are 300 wide. Four would need 1200, more than 1100, and three would need 900, more
    // than 750, even before insets and gaps.
    for (auto [width, columns] : {std::pair{1100.0, 3}, std::pair{750.0, 2}}) {
        test::ConjugationScreen shown(db.verb("se lever"), db.queue, width);
        kit::CollectionView& cards = *shown.screen->collectionView;
        // Distinct left edges count the columns, distinct top edges the rows; as the sets are
        // sorted, begin() is the first column or row.
        std::set<double> lefts, tops;
        for (int item = 0; item < 8; ++item) {
            const kit::Rect frame = cards.frameForItem({0, item});
            EXPECT_EQ(frame.size, (kit::Size{300, 300}));
            lefts.insert(frame.x());
            tops.insert(frame.y());
        }
        EXPECT_EQ(int(lefts.size()), columns) << width;
        EXPECT_EQ(*lefts.begin(), 20);
        // Division rounded up: (8 + 3 - 1) / 3 is 3 rows, and (8 + 2 - 1) / 2 is 4.
        EXPECT_EQ(int(tops.size()), (8 + columns - 1) / columns);
        EXPECT_EQ(*tops.begin(), 64 + 20) << "below the header and the section inset";
    }
}

TEST_F(ConjugationScreenTest, ResizingTheWindowSwitchesBetweenCardsAndTableLive) {
    test::VerbsDatabase db;
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 1100);
    Screen& screen = *shown.screen;
    // The mood is changed before any resizing, so the checks below also show that the choice
    // survives both switches.
    pressKeys(shown.window.widget(), Qt::Key_3, Qt::ControlModifier);
    shown.window.resize({500, 720});
    shown.settle();
    EXPECT_TRUE(screen.collectionView->isHidden());
    ASSERT_FALSE(screen.tableView->isHidden());
    // The verb row and the three tenses of the conditional.
    EXPECT_EQ(screen.tableView->numberOfSections(), 4) << "the table was fed all along";
    EXPECT_EQ(screen.tableView->cellForRow({1, 0})->detailTextLabel()->text(), "lèverais");
    shown.window.resize({1000, 720});
    shown.settle();
    EXPECT_FALSE(screen.collectionView->isHidden());
    EXPECT_TRUE(screen.tableView->isHidden());
    // Fetched after the window is wide again, so the card is one filled for the present layout.
    auto* card = dynamic_cast<VerbCollectionViewCell*>(screen.collectionView->cellForItem({0, 0}).get());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->verb1Label->text(), "lèverais");
}

TEST_F(ConjugationScreenTest, ExportOffersTheShareSheetAtTheExportButtonWithoutFacebook) {
    test::VerbsDatabase db;
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 1100);
    Screen& screen = *shown.screen;
    // The shortcut alone is used here; the second export below calls the action directly.
    pressKeys(shown.window.widget(), Qt::Key_E, Qt::ControlModifier);
    auto* sheet = dynamic_cast<kit::ActivityViewController*>(screen.presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->excludedActivityTypes,
              std::vector<std::string>{kit::ActivityViewController::postToFacebook});
    // The sheet's popover has to point at the export button, wherever the bar has placed it.
    EXPECT_EQ(sheet->popoverPresentationController().barButtonItem, screen.exportBarButton);
    const auto offered = sheet->availableActivities();
    for (const auto& type :
         {kit::ActivityViewController::copyToPasteboard, kit::ActivityViewController::saveAsText,
          kit::ActivityViewController::print, kit::ActivityViewController::saveAsPDF})
        EXPECT_NE(std::find(offered.begin(), offered.end(), type), offered.end()) << type;

    // The text goes to the file, the HTML to the printer.
    test::TemporaryFolder folder;
    std::string suggested;
    // Answers the question of where to save, and notes the path that was suggested. It refers to
    // locals of this test, so it is taken off again as soon as the save is done.
    kit::ActivityViewController::setSavePathProvider([&](const std::string& path, const std::string&) {
        suggested = path;
        return std::optional<std::string>(folder.file("se lever.txt"));
    });
    sheet->performActivity(kit::ActivityViewController::saveAsText);
    // The activity does its work while the main loop runs, so the file is read only after this.
    shown.settle(0.5);
    kit::ActivityViewController::setSavePathProvider({});
    EXPECT_EQ(std::filesystem::path(suggested).filename(), "se lever.txt") << "named after the verb";
    std::ifstream saved(folder.file("se lever.txt"));
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The export sets forms in a column: four spaces, the nine characters of "nous nous", then
    // five spaces, so that the form starts 18 characters in.
    EXPECT_NE(text.find("    nous nous     serions levé(e)s\n"), std::string::npos);
    shown.settle(0.5);
    // The sheet has closed itself after the activity. The next export therefore presents a new
    // one, and the old pointer must not be used again.
    EXPECT_EQ(screen.presentedViewController(), nullptr);

    // Printing: the HTML document goes to the printer (here one that writes a PDF file).
    screen.exportOptions({});
    sheet = dynamic_cast<kit::ActivityViewController*>(screen.presentedViewController());
    ASSERT_NE(sheet, nullptr);
    bool printed = false;
    kit::ActivityViewController::setPrintRunner([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(folder.file("printed.pdf")));
        // Sets the flag and returns true, which reports the printing as done.
        return printed = true;
    });
    sheet->performActivity(kit::ActivityViewController::print);
    shown.settle(0.5);
    kit::ActivityViewController::setPrintRunner({});
    EXPECT_TRUE(printed);
    // A rough lower limit, to tell a document with content from an empty file.
    EXPECT_GT(std::filesystem::file_size(folder.file("printed.pdf")), 1000u);
}

TEST_F(ConjugationScreenTest, ExportFailuresAreReportedAndShowNothing) {
    test::VerbsDatabase db;
    auto verb = db.verb("se lever");
    // A package whose text template is missing, then one whose text template cannot be read.
    test::TemporaryFolder package;
    // Read before the path is replaced below, as the links must point to the real resources.
    const std::string real = kit::Bundle::main().resourcePath();
    // Builds a folder of links to each resource but the text template. One file can then be
    // missing, and later unreadable, without any change to the real package.
    for (const auto& entry : std::filesystem::directory_iterator(real))
        if (entry.path().filename() != "export_txt.mustache")
            std::filesystem::create_symlink(entry.path(), package.file(entry.path().filename().string()));
    test::ConjugationScreen shown(verb, db.queue);
    // The screen was built just before, from the full package; from here on the export looks into
    // the incomplete one.
    kit::Bundle::main().setResourcePathForTesting(package.path());
    {
        test::ConsoleCapture console;
        shown.screen->exportOptions({});
        EXPECT_EQ(console.text(),
                  "Unable to find mustache JS file\nUnable to export verb. Most likely an issue "
                  "with the template (or no verb, somehow)\n");
    }
    // 0xFF and 0xFE do not occur in UTF-8, so the template is now found but cannot be read as
    // text. That takes the other failure path, which reports to the crash reporter instead of the
    // console.
    std::ofstream(package.file("export_txt.mustache")) << "\xFF\xFE not text";
    shown.screen->exportOptions({});
    // Undone before the checks, since a failed ASSERT would leave the test and the path would stay
    // changed for the tests after it.
    kit::Bundle::main().setResourcePathForTesting("");
    EXPECT_EQ(shown.screen->presentedViewController(), nullptr);
    ASSERT_FALSE(kit::CrashReporter::shared().lines().empty());
    // rfind with position 0 can match only at the start, so this tests the beginning of the line
    // and leaves the error's own wording open.
    EXPECT_EQ(kit::CrashReporter::shared().lines().back().rfind("Unable to export. An error occurred. ", 0),
              0u)
        << kit::CrashReporter::shared().lines().back();
}

TEST_F(ConjugationScreenTest, TheFocusedCardLineIsRingedInsideTheCard) {
    test::VerbsDatabase db;
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 1100);
    kit::CollectionView& cards = *shown.screen->collectionView;
    // The focus event is sent by hand, so the test does not depend on the window system making
    // this window active.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(cards.widget(), &focus);
    // Right goes from card 0 to card 1, and the two Downs from its first line to its third. The
    // checks below are about that card and that line.
    pressKeys(cards.widget(), Qt::Key_Right);
    pressKeys(cards.widget(), Qt::Key_Down);
    pressKeys(cards.widget(), Qt::Key_Down);
    auto ring = cards.keyboardFocusFrame();
    ASSERT_TRUE(ring);
    const kit::Rect card = cards.frameForItem({0, 1});
    auto* cell = dynamic_cast<VerbCollectionViewCell*>(cards.cellForItem({0, 1}).get());
    ASSERT_NE(cell, nullptr);
    // Round the third line: its ring, pronoun and form, within the card.
    const kit::Point line = cell->pronoun3Label->convertPointTo({0, 0}, &cards);
    // Card, ring and line are all compared in the collection view's coordinates, hence the
    // conversions. The ring has to go round the whole line, audio area included, and yet stay
    // within the sides of the card, where it would otherwise be cut or cover its neighbour.
    EXPECT_GE(ring->minX(), card.minX());
    EXPECT_LE(ring->maxX(), card.maxX());
    EXPECT_LE(ring->minY(), line.y);
    EXPECT_GE(ring->maxY(), line.y + cell->pronoun3Label->frame().height());
    EXPECT_LE(ring->minX(), cell->progressViewPlaceholder3->convertPointTo({0, 0}, &cards).x);
    EXPECT_TRUE(shown.saveScreenshot("conjugation-keyboard-focus"));
}

TEST_F(ConjugationScreenTest, EveryControlIsReachedByTabButNotEachPlayButton) {
    test::VerbsDatabase db;
    for (double width : {1100.0, 420.0}) {
        test::ConjugationScreen shown(db.verb("se lever"), db.queue, width);
        Screen& screen = *shown.screen;
        std::vector<QWidget*> chain;
        QWidget* start = shown.window.widget();
        // Qt's focus chain is a circle of all the window's widgets, including those Tab passes
        // over. The loop ends when it is back at the window and keeps the visible, enabled ones
        // that accept focus by Tab.
        for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain())
            if (w->isVisibleTo(start) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                chain.push_back(w);
        auto reached = [&](kit::View* view) {
            return std::find(chain.begin(), chain.end(), view->widget()) != chain.end();
        };
        int barButtons = 0;
        // Each tool button adds one, as the comparison counts as 1 or 0.
        for (QWidget* w : chain)
            barButtons += qobject_cast<QToolButton*>(w) != nullptr;
        EXPECT_GE(barButtons, 2) << "the favourite and export buttons";
        EXPECT_TRUE(reached(screen.verbTypeSegmentedControl));
        // 700 merely tells the two test widths apart. The view that is showing must be in the
        // chain, and the hidden one must not, or the focus would vanish for one press of Tab.
        EXPECT_TRUE(reached(width > 700 ? static_cast<kit::View*>(screen.collectionView) : screen.tableView));
        EXPECT_FALSE(
            reached(width > 700 ? static_cast<kit::View*>(screen.tableView) : screen.collectionView));
        // A widget that belongs to no kit button gives null and passes. Play buttons are left out
        // because a stop for each form would make Tab useless for getting across the screen.
        for (QWidget* w : chain)
            EXPECT_EQ(dynamic_cast<kit::Button*>(kit::View::fromWidget(w)), nullptr)
                << "no play button on its own";
    }
}

// The app's window as the user sees it after choosing "se lever": beside the home screen as cards
// when wide; alone, as the subjunctive's table, when narrow.
TEST_F(ConjugationScreenTest, ScreenshotsOfSeLeverWideAndNarrow) {
    for (bool phone : {false, true}) {
        test::AppLaunch app(phone);
        auto* split = dynamic_cast<kit::SplitViewController*>(app.delegate->window->rootViewController());
        auto* home = dynamic_cast<HomeViewController*>(
            static_cast<kit::NavigationController*>(split->viewControllers().front().get())
                ->topViewController());
        ASSERT_NE(home, nullptr);
        // Takes the id from the app's own database, since the test cannot know it in advance.
        auto rows = test::querySql(app.delegate->databaseURL().path(),
                                   "SELECT _id, english FROM verb WHERE french = 'se lever'");
        ASSERT_EQ(rows.size(), 1u);
        // Only the id and the two texts are set. The forms checked further down must therefore
        // have been loaded by the app after the verb was chosen.
        auto verb = std::make_shared<Verb>();
        verb->id = std::stoll(rows[0][0]);
        verb->french = "se lever";
        verb->english = rows[0][1];
        home->searchResultSelected(verb);
        kit::MainQueue::runFor(0.5); // the column's transition

        // The screen on top of the detail column, or of the one stack when collapsed.
        auto* column = static_cast<kit::NavigationController*>(split->viewControllers().back().get());
        auto* top = phone ? static_cast<kit::NavigationController*>(split->viewControllers().front().get())
                                ->topViewController()
                          : column->topViewController();
        // Null when the top is itself a navigation controller, which can happen with a detail
        // column; the screen is then one level further down.
        Screen* screen = dynamic_cast<Screen*>(top);
        if (!screen) // a detail column shown by its navigation controller
            if (auto* nav = dynamic_cast<kit::NavigationController*>(top))
                screen = dynamic_cast<Screen*>(nav->topViewController());
        ASSERT_NE(screen, nullptr);
        // Compares pointers: the screen must hold the object that was chosen, so that a favourite
        // set there shows in the list too.
        ASSERT_EQ(screen->selectedVerb, verb);
        if (phone) {
            // Segment 1 is the subjunctive, whose first row is checked below.
            screen->verbTypeSegmentedControl->selectSegmentByUser(1);
            ASSERT_FALSE(screen->tableView->isHidden());
            EXPECT_EQ(screen->tableView->cellForRow({1, 0})->textLabel()->text(), "que je me");
            EXPECT_EQ(screen->tableView->cellForRow({1, 0})->detailTextLabel()->text(), "lève");
        } else {
            ASSERT_FALSE(screen->collectionView->isHidden());
            auto* card =
                dynamic_cast<VerbCollectionViewCell*>(screen->collectionView->cellForItem({0, 1}).get());
            ASSERT_NE(card, nullptr);
            // Item 1 is the present perfect, and its fourth line the first person plural.
            EXPECT_EQ(card->verb4Label->text(), "sommes levé(e)s");
        }
        // Finishes the layout and gives the main loop a moment to paint before the window is
        // grabbed.
        app.delegate->window->view()->layoutIfNeeded();
        kit::MainQueue::runFor(0.05);
        const std::string folder = kit::Bundle::main().resourcePath() + "/../screenshots";
        QDir().mkpath(QString::fromStdString(folder));
        const std::string name =
            phone ? "/conjugation-se-lever-narrow.png" : "/conjugation-se-lever-wide.png";
        // save gives false when the picture cannot be written, so a missing folder or a full disk
        // fails the test.
        EXPECT_TRUE(app.delegate->window->widget()->grab().save(QString::fromStdString(folder + name)));
    }
}
