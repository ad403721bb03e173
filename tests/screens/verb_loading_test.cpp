// Opening a verb: the view counter and the review request, the forms, the history and "VerbViewed".
#include "kit/controllers/Application.h"
#include "kit/controllers/StoreReviewController.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/ProcessInfo.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "screens/VerbDetailTableViewController.h"
#include "store/SettingsKeys.h"
#include "support/AppLaunch.h"
#include "support/ConjugationScreen.h"
#include "support/FixtureDatabase.h"

#include <QAbstractButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// History timestamps count from this moment, so a clock set to kReferenceDate + 500 is stored as
// 500.
constexpr double kReferenceDate = 978307200; // 1 January 2001, in seconds since 1970

kit::UserDefaults& defaults() {
    return kit::UserDefaults::standard();
}

// Gives the newest view first, so front() is the latest verb and back() the oldest; rows with
// equal timestamps follow their _id. The values come back as text, a timestamp of 2 as "2.0".
std::vector<std::vector<std::string>> history(const test::VerbsDatabase& db) {
    return test::querySql(db.path, "SELECT verbid, timestamp FROM history ORDER BY timestamp DESC, _id");
}

// Fixes the clock at `seconds` since 1970 while it lives.
struct FixedClock {
    explicit FixedClock(double seconds) { set(seconds); }
    // Also runs when a fatal check leaves the test early, so the fixed time does not reach later
    // tests.
    ~FixedClock() { kit::Clock::setSourceForTesting(nullptr); }
    void set(double seconds) {
        // The lambda holds its own copy of the time, so a later call of set() has to install a new
        // source.
        kit::Clock::setSourceForTesting([seconds] { return seconds; });
    }
};

// The rows of `count` other verbs viewed at the timestamps 1, 2, ... (oldest first).
std::string earlierViews(int count, int firstTimestamp = 1) {
    // The ids start at 1000 to stay clear of the verb under test, which is 5 for "parler". A count
    // of 2 gives the rows (1000, 1) and (1001, 2).
    std::string sql;
    for (int i = 0; i < count; ++i)
        sql += "INSERT INTO history(verbid, timestamp) VALUES(" + std::to_string(1000 + i) + ", " +
               std::to_string(firstTimestamp + i) + ");";
    return sql;
}

// Resets the defaults, the crash log and the review prompt, which are shared by the whole process,
// so that counts and log lines start anew in each test.
class VerbLoading : public testing::Test {
protected:
    void SetUp() override {
        defaults().resetForTesting(test::TestEnvironment::containerPath() +
                                   "/Library/Preferences/test.plist");
        kit::CrashReporter::shared().resetForTesting();
        kit::StoreReviewController::resetForTesting();
    }
    void TearDown() override { kit::StoreReviewController::resetForTesting(); }
};

} // namespace

TEST_F(VerbLoading, TheReviewIsAskedForOnceAtTheTwentyFirstCountedView) {
    test::AppLaunch app; // a window scene, active in the foreground
    test::VerbsDatabase db;
    auto verb = db.verb("se lever");
    // Twenty views bring the counter to 20 and must not ask yet. The next one makes it 21 and is
    // the first to show the prompt.
    for (int view = 1; view <= 20; ++view)
        test::loadConjugationScreen(verb, db.queue);
    EXPECT_EQ(defaults().integerForKey(SettingsKeys::number_of_verbs_viewed), 20);
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);
    EXPECT_FALSE(defaults().boolForKey(SettingsKeys::asked_for_review));

    test::loadConjugationScreen(verb, db.queue);
    kit::View* prompt = kit::StoreReviewController::shownPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isDescendantOf(app.delegate->window->view()));
    EXPECT_TRUE(defaults().boolForKey(SettingsKeys::asked_for_review));

    // "Rate" opens the app's own page in the store.
    std::vector<std::string> opened;
    // The replacement records the address instead of opening it. It refers to the local vector, so
    // it is taken out again right after the click.
    kit::Application::shared().setURLOpenerForTesting([&](const kit::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    app.delegate->window->widget()->findChild<QAbstractButton*>("StoreReviewRate")->click();
    kit::Application::shared().setURLOpenerForTesting({});
    ASSERT_EQ(opened.size(), 1u);
    // The start and the end of the address are checked separately, which leaves the part between
    // them open.
    EXPECT_EQ(opened[0].rfind("https://apps.apple.com/", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("/app/french-verbs-conjugation/id1459230417?mt=8&uo=4&at=1010lq"),
              std::string::npos)
        << opened[0];

    // Later views are counted and ask for nothing more.
    kit::StoreReviewController::resetForTesting();
    test::loadConjugationScreen(verb, db.queue);
    test::loadConjugationScreen(verb, db.queue);
    EXPECT_EQ(defaults().integerForKey(SettingsKeys::number_of_verbs_viewed), 23);
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);

    // A count past 21 that never asked asks at the next view.
    defaults().setInteger(SettingsKeys::number_of_verbs_viewed, 30);
    // The 21st view set this flag, so it has to be cleared by hand. The view then raises 30 to 31
    // and asks, which shows that the limit is a minimum and not an exact match.
    defaults().setBool(SettingsKeys::asked_for_review, false);
    test::loadConjugationScreen(verb, db.queue);
    EXPECT_NE(kit::StoreReviewController::shownPrompt(), nullptr);
    EXPECT_EQ(defaults().integerForKey(SettingsKeys::number_of_verbs_viewed), 31);
}

TEST_F(VerbLoading, WithoutAnActiveWindowSceneTheReviewIsCountedAsAskedAllTheSame) {
    test::AppLaunch app;
    kit::Application::shared().applicationStateChanged(kit::Scene::ActivationState::foregroundInactive);
    test::VerbsDatabase db;
    // Starting at 20, a single view reaches the count at which the review is asked for.
    defaults().setInteger(SettingsKeys::number_of_verbs_viewed, 20);
    test::loadConjugationScreen(db.verb("se lever"), db.queue);
    EXPECT_TRUE(defaults().boolForKey(SettingsKeys::asked_for_review));
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);
    kit::Application::shared().applicationStateChanged(kit::Scene::ActivationState::foregroundActive);
    // The scene is active again and the count is far past the limit, so the flag alone can hold
    // the prompt back.
    defaults().setInteger(SettingsKeys::number_of_verbs_viewed, 40);
    test::loadConjugationScreen(db.verb("se lever"), db.queue);
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr) << "asked once, even if nothing showed";
}

TEST_F(VerbLoading, UnderUiTestNothingIsCountedButTheVerbStillLoadsAndIsRecorded) {
    test::AppLaunch app;
    test::VerbsDatabase db;
    auto verb = db.verb("se lever");
    // Set just below the limit: if this view were counted, it would also ask for the review.
    defaults().setInteger(SettingsKeys::number_of_verbs_viewed, 20);
    // The arguments belong to the process, so they are kept here and put back after the load.
    const auto arguments = kit::ProcessInfo::arguments();
    kit::ProcessInfo::setArguments({"french-verbs", "ui_test"});
    std::vector<VerbPtr> viewed;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "VerbViewed", [&](const kit::Notification& n) { viewed.push_back(*n.info<VerbPtr>("verb")); });
    test::loadConjugationScreen(verb, db.queue);
    kit::NotificationCenter::defaultCenter().removeObserver(token);
    kit::ProcessInfo::setArguments(arguments);
    EXPECT_EQ(defaults().integerForKey(SettingsKeys::number_of_verbs_viewed), 20);
    // Checks that no value was stored at all, which is stricter than reading the flag as false.
    EXPECT_FALSE(defaults().objectForKey(SettingsKeys::asked_for_review));
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);
    EXPECT_EQ(verb->indicatifPresent.size(), 6u);
    EXPECT_EQ(history(db).size(), 1u);
    EXPECT_EQ(viewed, std::vector<VerbPtr>{verb});
}

TEST_F(VerbLoading, FormsLoadInOrderOnlyWhenShownAndOnlyIntoTheArrayTheirTypeNames) {
    // Each row tries one rule: order 4 is inserted before 2, the row with display 0 must stay
    // hidden, NULL texts must be read, one type differs in its first letter, and the last row
    // belongs to another verb.
    test::VerbsDatabase db(R"(
        INSERT INTO conjugation(verbid, pronoun, verb, type, conj_order, display) VALUES
          (5, 'nous', 'parlons', 'indicatifPresent', 4, 1),
          (5, 'tu', 'parles', 'indicatifPresent', 2, 1),
          (5, 'il', 'parle (hidden)', 'indicatifPresent', 3, 0),
          (5, NULL, NULL, 'participe', 7, 1),
          (5, 'je', 'parlai', 'IndicatifPasseSimple', 1, 1),
          (4, 'je', 'm''assieds', 'indicatifPresent', 1, 1);
    )");
    auto verb = db.verb("parler");
    verb->imperatif.push_back(std::make_shared<Conjugation>()); // from an earlier load
    auto loaded = test::loadConjugationScreen(verb, db.queue);

    std::vector<std::string> present;
    for (auto& form : verb->indicatifPresent)
        present.push_back(form->pronoun + " " + form->verb + " " + std::to_string(form->order));
    // "je parler" is not among the rows added above; it comes with the test database. Order 3 is
    // absent because its row is hidden.
    EXPECT_EQ(present, (std::vector<std::string>{"je parler 1", "tu parles 2", "nous parlons 4"}));
    ASSERT_EQ(verb->participe.size(), 1u);
    // NULL columns are expected as empty strings.
    EXPECT_EQ(verb->participe[0]->pronoun, "");
    EXPECT_EQ(verb->participe[0]->verb, "");
    EXPECT_EQ(verb->participe[0]->type, "participe");
    EXPECT_TRUE(verb->indicatifPasseSimple.empty()) << "the type must match the array's name exactly";
    EXPECT_TRUE(verb->imperatif.empty()) << "every array is replaced";
}

TEST_F(VerbLoading, AViewReplacesTheVerbsHistoryRowAndAnnouncesItWithEverythingInPlace) {
    test::VerbsDatabase db(earlierViews(3));
    auto verb = db.verb("parler");
    // Later than the earlier views at 1 to 3, so the new row sorts to the top.
    FixedClock clock(kReferenceDate + 500);
    bool readyWhenAnnounced = false;
    auto token =
        kit::NotificationCenter::defaultCenter().addObserver("VerbViewed", [&](const kit::Notification& n) {
            // Evaluated inside the observer, so it records the state at the moment of the
            // announcement: no sender object, the same verb, its forms loaded and its row already
            // on top of the history.
            readyWhenAnnounced = !n.object.has_value() && *n.info<VerbPtr>("verb") == verb &&
                                 !verb->indicatifPresent.empty() && history(db).front()[0] == "5";
        });
    test::loadConjugationScreen(verb, db.queue);
    EXPECT_TRUE(readyWhenAnnounced);
    clock.set(kReferenceDate + 700.25);
    test::loadConjugationScreen(verb, db.queue);
    kit::NotificationCenter::defaultCenter().removeObserver(token);

    auto rows = history(db);
    // Three earlier views plus one row for the verb, although it was viewed twice.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"5", "700.25"})) << "seconds since 2001, the later view";
    EXPECT_EQ(test::querySql(db.path, "SELECT count(*) FROM history WHERE verbid = 5")[0][0], "1");
}

TEST_F(VerbLoading, TheHistoryIsRecordedAtTheNextTurnAlsoWhenTheScreenIsAlreadyGone) {
    test::VerbsDatabase db(earlierViews(2));
    auto verb = db.verb("parler");
    std::vector<std::string> announced;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "VerbViewed", [&](const kit::Notification&) { announced.push_back(history(db).front()[0]); });
    {
        // This load returns before the view is recorded, so the checks in the block see the
        // history as it was. The screen is kept until the block ends.
        auto loaded = test::loadConjugationScreen(verb, db.queue, false, false);
        EXPECT_FALSE(verb->indicatifPresent.empty()) << "the forms are read at once";
        EXPECT_EQ(history(db).size(), 2u) << "the disk write waits for the screen's first layout";
        EXPECT_TRUE(announced.empty()) << "announced only once recorded";
    }
    // By now the screen is destroyed, so the recording that is still waiting on the main queue
    // must not depend on it.
    kit::MainQueue::runFor(0);
    kit::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(history(db).size(), 3u);
    EXPECT_EQ(announced, std::vector<std::string>{"5"}) << "the history list finds the verb on top";
}

TEST_F(VerbLoading, TheHistoryKeepsTheNewestFiftyOneRows) {
    // Newer than the timestamps of the earlier views, which go up to 51, so the viewed verb is not
    // the one to be trimmed.
    FixedClock clock(kReferenceDate + 1000);
    {
        // 51 rows and the new one make 52. The row at timestamp 1 goes, and 2 becomes the oldest.
        test::VerbsDatabase db(earlierViews(51));
        test::loadConjugationScreen(db.verb("parler"), db.queue);
        auto rows = history(db);
        ASSERT_EQ(rows.size(), 51u);
        EXPECT_EQ(rows.front()[0], "5");
        EXPECT_EQ(rows.back()[1], "2.0") << "the oldest went";
    }
    {
        // 40 + 1 = 41 rows are below the limit, so nothing is trimmed.
        test::VerbsDatabase db(earlierViews(40));
        test::loadConjugationScreen(db.verb("parler"), db.queue);
        EXPECT_EQ(history(db).size(), 41u);
    }
    {
        // Two oldest rows at the same time: both go with the cutoff.
        test::VerbsDatabase db(earlierViews(1) + earlierViews(50, 1));
        test::loadConjugationScreen(db.verb("parler"), db.queue);
        auto rows = history(db);
        EXPECT_EQ(rows.size(), 50u);
        EXPECT_EQ(rows.back()[1], "2.0");
    }
    {
        // Viewing a verb already among 51 rows trims nothing: its row is replaced.
        test::VerbsDatabase db(earlierViews(50) + "INSERT INTO history(verbid, timestamp) VALUES(5, 60);");
        test::loadConjugationScreen(db.verb("parler"), db.queue);
        // 51 - 1 + 1 = 51: the old row is taken out before the trim, so the oldest row at 1
        // survives.
        EXPECT_EQ(history(db).size(), 51u);
        EXPECT_EQ(history(db).back()[1], "1.0");
    }
}

TEST_F(VerbLoading, TheHistorySettingDecidesWhetherAViewIsRecorded) {
    struct Case {
        std::optional<kit::Value> stored;
        bool recorded;
    };
    // Only a stored boolean false turns the recording off. A missing setting and the text "no"
    // both leave it on.
    const Case cases[] = {
        {std::nullopt, true}, {kit::Value(true), true}, {kit::Value("no"), true}, {kit::Value(false), false}};
    for (const auto& c : cases) {
        test::VerbsDatabase db;
        if (c.stored)
            defaults().set(SettingsKeys::UseHistory, *c.stored);
        else
            defaults().removeObjectForKey(SettingsKeys::UseHistory);
        int announced = 0;
        auto token = kit::NotificationCenter::defaultCenter().addObserver(
            "VerbViewed", [&](const kit::Notification&) { ++announced; });
        auto verb = db.verb("se lever");
        test::loadConjugationScreen(verb, db.queue);
        kit::NotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(history(db).size(), c.recorded ? 1u : 0u);
        EXPECT_EQ(verb->subjonctifPresent.size(), 6u);
        // The announcement is made even when the setting keeps the view out of the history.
        EXPECT_EQ(announced, 1);
    }
}

TEST_F(VerbLoading, AFailingQueryIsLoggedAndLeavesTheFormsAndTheHistoryAsTheyWere) {
    test::VerbsDatabase db("DROP TABLE conjugation;" + earlierViews(2));
    auto verb = db.verb("parler");
    auto earlier = std::make_shared<Conjugation>();
    // A form from before the load, compared by pointer below, shows that a failed query keeps the
    // old array and does not empty it.
    verb->indicatifPresent = {earlier};
    int announced = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "VerbViewed", [&](const kit::Notification&) { ++announced; });
    test::loadConjugationScreen(verb, db.queue);
    kit::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(verb->indicatifPresent, std::vector<ConjugationPtr>{earlier});
    // Still the two earlier views: when the forms cannot be read, the view is not recorded either,
    // though it is announced.
    EXPECT_EQ(history(db).size(), 2u);
    EXPECT_EQ(announced, 1);
    ASSERT_EQ(kit::CrashReporter::shared().lines().size(), 1u);
    // The number in brackets is SQLite's result code; 1 is its general error.
    EXPECT_NE(kit::CrashReporter::shared().lines().back().find(
                  "An error occurred when reading verb conjugation: no such table: conjugation (1)"),
              std::string::npos)
        << kit::CrashReporter::shared().lines().back();
}

TEST_F(VerbLoading, AHistoryRecordThatFailsHalfWayLeavesTheHistoryAsItWas) {
    // The new row cannot be inserted after the old one was deleted; then the trim cannot delete.
    const std::string insertFails =
        "CREATE TRIGGER full BEFORE INSERT ON history BEGIN SELECT RAISE(ABORT, 'disk full'); END;";
    // The verb's own row at 100 can still be deleted and replaced, so the trigger first strikes
    // when the trim reaches the oldest row, at 1.
    const std::string trimFails = "CREATE TRIGGER keep BEFORE DELETE ON history WHEN old.timestamp < 3 BEGIN "
                                  "SELECT RAISE(ABORT, 'disk full'); END;";
    for (const auto& trigger : {insertFails, trimFails}) {
        // Cleared in each round, because exactly one logged line is expected per failure.
        kit::CrashReporter::shared().resetForTesting();
        // The 51 earlier views and the verb's own row make 52, so replacing that row still leaves
        // one to trim. The trigger is created last, otherwise it would block the inserts of this
        // setup.
        test::VerbsDatabase db(earlierViews(51) + "INSERT INTO history(verbid, timestamp) VALUES(5, 100);" +
                               trigger);
        const auto before = history(db);
        auto verb = db.verb("parler");
        test::loadConjugationScreen(verb, db.queue);
        EXPECT_EQ(history(db), before) << trigger;
        EXPECT_FALSE(verb->indicatifPresent.empty()) << "the forms, read first, stay";
        ASSERT_EQ(kit::CrashReporter::shared().lines().size(), 1u);
        // 19 is SQLite's code for a constraint violation, which RAISE(ABORT) reports together with
        // its message.
        EXPECT_NE(kit::CrashReporter::shared().lines().back().find(
                      "An error occurred when reading verb conjugation: disk full (19)"),
                  std::string::npos)
            << kit::CrashReporter::shared().lines().back();

        // Nothing is left half done: with the obstacle gone, the next view is recorded.
        test::execSql(db.path, "DROP TRIGGER IF EXISTS full; DROP TRIGGER IF EXISTS keep;");
        test::loadConjugationScreen(verb, db.queue);
        // The verb's row is replaced, which leaves 52, and the trim then takes the oldest.
        EXPECT_EQ(history(db).size(), 51u);
        EXPECT_EQ(history(db).front()[0], "5");
    }
}

TEST_F(VerbLoading, APeekIsAViewAndAScreenWithoutAVerbDoesNothing) {
    test::VerbsDatabase db;
    int announced = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "VerbViewed", [&](const kit::Notification&) { ++announced; });
    // Opened as a peek, the verb is counted, recorded and announced like a full view.
    test::loadConjugationScreen(db.verb("se lever"), db.queue, true);
    EXPECT_EQ(defaults().integerForKey(SettingsKeys::number_of_verbs_viewed), 1);
    EXPECT_EQ(history(db).size(), 1u);
    // Without a verb there is nothing to count or announce, so both numbers below stay at 1 from
    // the peek.
    test::loadConjugationScreen(nullptr, nullptr);
    kit::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(defaults().integerForKey(SettingsKeys::number_of_verbs_viewed), 1);
    EXPECT_EQ(announced, 1);
}
