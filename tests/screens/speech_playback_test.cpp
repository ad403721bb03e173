// Speaking the forms of the conjugation screen with the real synthesizer: the text, the voice and
// speed, the ring, stopping and restarting, the low-volume hint and what a tap reaches.
#include "kit/controllers/AlertController.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/AudioSession.h"
#include "kit/media/SpeechSynthesizer.h"
#include "kit/ui/Button.h"
#include "kit/ui/ProgressRing.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/lists/CollectionView.h"
#include "kit/ui/lists/TableView.h"
#include "screens/VerbCollectionViewCell.h"
#include "screens/VerbDetailTableViewController.h"
#include "store/SettingsKeys.h"
#include "support/ConjugationScreen.h"
#include "support/SpeechRecorder.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Screen = VerbDetailTableViewController;
using Report = kit::SpeechSynthesizer::PlaybackReport;

// What the screen handed to the sound output, utterance by utterance.
struct Playback {
    // The observer is one for the whole process and holds the address of this object, so have one
    // Playback at a time and don't copy it. The destructor takes the observer away. Declared
    // before the screen in a test, it is destroyed after it and can still receive reports while
    // the screen closes.
    std::vector<Report> reports;
    Playback() {
        kit::SpeechSynthesizer::setPlaybackObserverForTesting(
            [this](const Report& r) { reports.push_back(r); });
    }
    ~Playback() { kit::SpeechSynthesizer::setPlaybackObserverForTesting(nullptr); }
    // Counts from the start of the Playback, not from the call: to wait for one more report, pass
    // the current count plus one. False means that the reports did not come in time.
    bool waitFor(std::size_t count) {
        return test::waitUntil([&] { return reports.size() >= count; });
    }
};

// Null when the row has no cell at the moment or its accessory is something other than a ring.
std::shared_ptr<kit::ProgressRing> ringOfRow(Screen& screen, const kit::IndexPath& row) {
    auto cell = screen.tableView->cellForRow(row);
    return cell ? std::dynamic_pointer_cast<kit::ProgressRing>(cell->accessoryView()) : nullptr;
}

// The play button is the first subview of the ring, which must have at least one. The pointer is
// borrowed from the ring, so use it while the ring lives.
kit::Button* buttonOf(const std::shared_ptr<kit::ProgressRing>& ring) {
    return ring ? dynamic_cast<kit::Button*>(ring->subviews().front().get()) : nullptr;
}

// Waits until the screen has stopped speaking; `seen` gets every progress the ring showed meanwhile.
bool waitForSilence(Screen& screen, const std::shared_ptr<kit::ProgressRing>& ring,
                    std::vector<double>* seen = nullptr) {
    // Takes one sample at each poll, before asking whether the speech is over. So `seen` has at
    // least one entry, which taking its maximum relies on, and values between two polls are
    // missed.
    return test::waitUntil([&] {
        if (seen && ring)
            seen->push_back(ring->progress());
        return !screen.speechSynthesizer().isSpeaking();
    });
}

// Hands the key press straight to the widget and returns once it is handled, so the window need
// not be active. No key release follows.
void sendKey(QWidget* w, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The database belongs to the fixture and so outlives the screens, which are locals of the tests
// and use its queue.
class SpeechPlayback : public testing::Test {
protected:
    test::VerbsDatabase db;
    // The settings start afresh from a file in the test's container, so no speed or hint time is
    // carried over. The volume of 0.8 is well above the limit for the low-volume hint, which keeps
    // the alert out of the tests that are not about it.
    void SetUp() override {
        kit::UserDefaults::standard().resetForTesting(test::TestEnvironment::containerPath() +
                                                      "/Library/Preferences/test.plist");
        // A sound server may or may not answer here: the volume is the test's own.
        kit::AudioSession::setOutputVolumeForTesting([] { return std::optional<float>(0.8f); });
    }
    // The volume source is shared by the process and may refer to locals of a test, so it must not
    // stay set after it.
    void TearDown() override { kit::AudioSession::setOutputVolumeForTesting(nullptr); }
};

} // namespace

TEST(SpokenText, ReadsThePronounAndTheFormAsTheyAreSaid) {
    // A slash is read as " ou ", and a space goes between pronoun and form unless the pronoun ends
    // in a straight apostrophe. The one inside "qu'ils/elles se" is not at the end, so the space
    // stays. An empty pronoun still gets its space, hence the leading one in " parlé".
    const struct {
        const char* pronoun;
        const char* form;
        const char* spoken;
    } cases[] = {
        {"il/elle", "parle", "il ou elle parle"},
        {"qu'ils/elles se", "lèvent", "qu'ils ou elles se lèvent"},
        {"j'", "aime", "j'aime"},
        {"j\xE2\x80\x99", "aime", "j\xE2\x80\x99 aime"}, // the typographic apostrophe does not join
        {"", "parlé", " parlé"},
    };
    for (const auto& c : cases) {
        Conjugation conjugation;
        conjugation.pronoun = c.pronoun;
        conjugation.verb = c.form;
        EXPECT_EQ(Screen::spokenText(conjugation), c.spoken);
    }
}

TEST_F(SpeechPlayback, APlayedRowIsSpokenInFrenchWhileItsRingFillsThenEmpties) {
    Playback playback;
    // The width picks the layout: 420 shows the table of rows, and the 1100 used further down
    // shows the cards.
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 420);
    Screen& screen = *shown.screen;
    // Section 0 holds the verb itself, so section 1 is the first tense and row 0 its first form.
    auto ring = ringOfRow(screen, {1, 0});
    ASSERT_TRUE(ring);
    buttonOf(ring)->performClick();
    // The ring and the audio session are set by the click itself, before any sound, so nothing is
    // waited for here.
    EXPECT_EQ(screen.currentAudioProgress, ring);
    EXPECT_EQ(kit::AudioSession::shared().category(), kit::AudioSessionCategory::playback);
    EXPECT_TRUE(kit::AudioSession::shared().isActive());

    std::vector<double> seen;
    ASSERT_TRUE(waitForSilence(screen, ring, &seen));
    ASSERT_EQ(playback.reports.size(), 1u);
    const auto& utterance = *playback.reports[0].utterance;
    EXPECT_EQ(utterance.speechString(), "je me lève");
    ASSERT_TRUE(utterance.voice());
    // Just the language is compared, as the region of the French voice depends on what is
    // installed.
    EXPECT_EQ(utterance.voice()->language().substr(0, 2), "fr");
    EXPECT_EQ(utterance.rate(), kit::SpeechUtteranceDefaultSpeechRate);
    // The ring filled from at least the floor while the words came, and ends empty.
    EXPECT_GE(*std::max_element(seen.begin(), seen.end()), 0.5);
    // Once it moves, the ring shows at least 0.1. A smaller value above 0 would mean that the
    // floor was missed.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 0.1; }), 0);
    EXPECT_EQ(ring->progress(), 0);
}

TEST_F(SpeechPlayback, TheSpeedSettingSetsTheRateAndSlowerSpeedsSoundLonger) {
    // Anything but a real number above 0 must leave the normal rate: nothing stored, zero, a
    // negative number or a text. The integer 1 gives the factor 1 as well, and the other values
    // multiply the rate.
    const struct {
        std::optional<kit::Value> stored;
        float factor;
    } cases[] = {{std::nullopt, 1},
                 {kit::Value(0.0), 1},
                 {kit::Value(-0.5), 1},
                 {kit::Value("fast"), 1},
                 {kit::Value(std::int64_t(1)), 1},
                 {kit::Value(0.75), 0.75f},
                 {kit::Value(0.5), 0.5f},
                 {kit::Value(0.25), 0.25f}};
    Playback playback;
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 420);
    Screen& screen = *shown.screen;
    std::vector<std::int64_t> samplesBySpeed;
    for (const auto& c : cases) {
        // A missing setting is a case of its own, so the key is removed and not set to some
        // default.
        if (c.stored)
            kit::UserDefaults::standard().set(SettingsKeys::audio_speed, *c.stored);
        else
            kit::UserDefaults::standard().removeObjectForKey(SettingsKeys::audio_speed);
        // The count before the click tells the new report from the earlier ones. The form need not
        // be heard to its end: the next click replaces it, and the last one is stopped after the
        // loop.
        const std::size_t before = playback.reports.size();
        buttonOf(ringOfRow(screen, {1, 3}))->performClick();
        ASSERT_TRUE(playback.waitFor(before + 1));
        const Report& report = playback.reports.back();
        EXPECT_FLOAT_EQ(report.utterance->rate(), kit::SpeechUtteranceDefaultSpeechRate * c.factor);
        // Keeps the four speeds to be compared, from fast to slow. The integer 1 enters through
        // the second condition, which leaves out 0, -0.5 and the text although their factor is 1
        // too. The test for a stored value comes first, as the missing one can't be read.
        if (c.stored && (c.factor < 1 || c.stored->asReal() == 1.0))
            samplesBySpeed.push_back(report.sampleCount);
    }
    screen.speechSynthesizer().stopSpeaking(kit::SpeechBoundary::immediate);
    // 1, 0.75, 0.5 and 0.25: each clearly longer than the one before.
    ASSERT_EQ(samplesBySpeed.size(), 4u);
    // By the speeds alone the steps would be 1.33, 1.5 and 2 times as long. 1.2 lies below the
    // smallest of them, which leaves room for parts of the sound that don't stretch evenly.
    for (std::size_t i = 1; i < samplesBySpeed.size(); ++i)
        EXPECT_GT(samplesBySpeed[i], samplesBySpeed[i - 1] * 1.2) << i;
    // Compares 0.5 with 1, ideally twice as long; 1.6 allows for the same unevenness.
    EXPECT_GT(samplesBySpeed[2], samplesBySpeed[0] * 1.6) << "half the speed, about twice as long";
}

TEST_F(SpeechPlayback, AnotherTapStopsTheFormAtOnceAndTheNewOneRunsToItsEnd) {
    Playback playback;
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 420);
    Screen& screen = *shown.screen;
    auto first = ringOfRow(screen, {1, 3});
    auto second = ringOfRow(screen, {1, 1});
    buttonOf(first)->performClick();
    // Waits for the ring to reach its floor, so that the second tap interrupts a form that is
    // really being spoken.
    ASSERT_TRUE(test::waitUntil([&] { return first->progress() >= 0.1; }));

    buttonOf(second)->performClick();
    // Checked with no wait in between: the tap empties the old ring itself and doesn't leave it to
    // the later news of the cancellation.
    EXPECT_EQ(first->progress(), 0) << "emptied by the tap itself";
    EXPECT_EQ(screen.currentAudioProgress, second);
    std::vector<double> seen;
    ASSERT_TRUE(waitForSilence(screen, second, &seen));
    // The first one's cancellation reached neither the new ring nor the new utterance.
    EXPECT_GE(*std::max_element(seen.begin(), seen.end()), 0.5);
    EXPECT_EQ(first->progress(), 0);
    // The interrupted form counts as well, so the new one is the second report.
    ASSERT_EQ(playback.reports.size(), 2u);
    EXPECT_EQ(playback.reports[1].utterance->speechString(), "tu te lèves");

    // The button of the form being spoken starts it again from the beginning.
    buttonOf(second)->performClick();
    // Half full first, so that a value below 0.5 straight after the next click can come only from
    // a new start.
    ASSERT_TRUE(test::waitUntil([&] { return second->progress() >= 0.5; }));
    buttonOf(second)->performClick();
    EXPECT_LT(second->progress(), 0.5);
    ASSERT_TRUE(waitForSilence(screen, second));
    // The four are the interrupted form, the second form in full, its next start, and the restart
    // by its own button.
    ASSERT_EQ(playback.reports.size(), 4u);
    EXPECT_EQ(playback.reports[3].utterance->speechString(), "tu te lèves");
}

// The screen keeps hold of the ring it started with. A reload gives the row another ring, and
// progress goes on to the old one even though it is no longer in the table.
TEST_F(SpeechPlayback, AReloadedRowGetsAnEmptyRingWhileTheFormGoesOnWithTheFirst) {
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 420);
    Screen& screen = *shown.screen;
    auto ring = ringOfRow(screen, {1, 5});
    buttonOf(ring)->performClick();
    // Going to another mood and back builds the rows anew. These calls act as the user's choice,
    // with the reload that follows from it.
    screen.verbTypeSegmentedControl->selectSegmentByUser(2);
    screen.verbTypeSegmentedControl->selectSegmentByUser(0);
    auto fresh = ringOfRow(screen, {1, 5});
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, ring);
    std::vector<double> seen;
    // Watches the old ring, which is still the one being filled.
    ASSERT_TRUE(waitForSilence(screen, ring, &seen));
    EXPECT_GE(*std::max_element(seen.begin(), seen.end()), 0.5);
    EXPECT_EQ(fresh->progress(), 0);
}

TEST_F(SpeechPlayback, TheLowVolumeHintShowsAtMostOnceADayAndTheFormIsSpokenAnyway) {
    // The clock stands still until the test moves it. It starts far above a day's 86400 seconds,
    // so with no hint stored yet the first one is due.
    double now = 1.7e9;
    // The source reads a local variable, so it has to be taken away before the test returns.
    kit::Clock::setSourceForTesting([&] { return now; });
    float volume = 0.1f;
    kit::AudioSession::setOutputVolumeForTesting([&] { return std::optional<float>(volume); });
    Playback playback;
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 420);
    Screen& screen = *shown.screen;
    auto& defaults = kit::UserDefaults::standard();
    // Plays the first row and tells whether the hint came up. It waits for the report while the
    // alert may still be open, which shows that the form does not wait for an answer. It then
    // closes the alert, so that the next play can present one again. ASSERT can't be used in here,
    // since it returns without a value.
    auto play = [&] {
        const std::size_t before = playback.reports.size();
        buttonOf(ringOfRow(screen, {1, 0}))->performClick();
        const bool spoken = playback.waitFor(before + 1);
        auto* alert = dynamic_cast<kit::AlertController*>(screen.presentedViewController());
        if (alert) {
            EXPECT_EQ(alert->alertTitle(), std::nullopt);
            EXPECT_EQ(alert->message(), kit::localizedString("volume.low.warning"));
            EXPECT_EQ(alert->actions().size(), 1u);
            EXPECT_EQ(alert->actions()[0]->title(), kit::localizedString("common.ok"));
            EXPECT_EQ(alert->actions()[0]->style(), kit::AlertAction::Style::cancel);
            // Gives the alert time to finish appearing, and after the choice to finish closing.
            shown.settle(0.4);
            alert->chooseAction(*alert->actions()[0]);
            shown.settle(0.4);
        }
        EXPECT_TRUE(spoken);
        return alert != nullptr;
    };
    struct Step {
        double at; // seconds after the first play
        float volume;
        bool hint;
    };
    // More than a day must pass: 86400 seconds after the first hint is too early, 86400.5 is
    // enough. At 200000 over 113000 seconds have passed since the last hint, so the volume alone
    // decides, and 0.15 no longer counts as low.
    const Step steps[] = {{0, 0.1f, true},       {100, 0.1f, false},     {86400, 0.1f, false},
                          {86400.5, 0.1f, true}, {200000, 0.15f, false}, {200000, 0.5f, false}};
    const double start = now;
    double lastHint = 0;
    for (const auto& step : steps) {
        now = start + step.at;
        volume = step.volume;
        EXPECT_EQ(play(), step.hint) << step.at << " s, volume " << step.volume;
        if (step.hint)
            lastHint = now;
        // The time is stored with a hint and not with each play. Otherwise the play at 100 seconds
        // would have put off the hint at 86400.5.
        EXPECT_EQ(defaults.doubleForKey(SettingsKeys::time_audio_warning), lastHint);
    }
    // Loud enough, or no way to tell: no hint, and the time is left alone.
    defaults.removeObjectForKey(SettingsKeys::time_audio_warning);
    // With the stored time gone a hint would be due, so what holds it back here is the volume.
    volume = 0.15f;
    EXPECT_FALSE(play());
    kit::AudioSession::setOutputVolumeForTesting([] { return std::nullopt; });
    EXPECT_FALSE(play());
    // Asks for the object, because a number read from a missing key can't be told from a stored 0.
    EXPECT_FALSE(defaults.objectForKey(SettingsKeys::time_audio_warning));
    screen.speechSynthesizer().stopSpeaking(kit::SpeechBoundary::immediate);
    kit::Clock::setSourceForTesting(nullptr);
}

TEST_F(SpeechPlayback, OnlyARowOrACardLineWithAFormPlays) {
    Playback playback;
    {
        // Each block has its own screen, gone before the next is built, while the reports are
        // shared by both.
        test::ConjugationScreen shown(db.verb("se lever"), db.queue, 420);
        Screen& screen = *shown.screen;
        EXPECT_EQ(screen.conjugationForRow({0, 0}), nullptr) << "the verb row";
        EXPECT_EQ(screen.conjugationForRow({9, 0}), nullptr) << "past the indicative's tenses";
        EXPECT_EQ(screen.conjugationForRow({1, 6}), nullptr) << "past the tense's forms";
        // The last form of the last tense: the indicative fills sections 1 to 8, which is why
        // section 9 above has none.
        EXPECT_EQ(screen.conjugationForRow({8, 5})->verb, "furent levé(e)s");
        screen.accessoryButtonTapped(*screen.tableView, {0, 0});
        screen.verbTypeSegmentedControl->setSelectedSegmentIndex(3);
        // The row is looked up by the mood selected in the control, so the same position now gives
        // a form of the imperative.
        EXPECT_EQ(screen.conjugationForRow({1, 0})->verb, "lève-toi");
        EXPECT_EQ(screen.conjugationForRow({3, 0}), nullptr);
        // Asks first whether there is a synthesizer at all, since a screen that has spoken nothing
        // may have none.
        EXPECT_FALSE(screen.hasSpeechSynthesizer() && screen.speechSynthesizer().isSpeaking());
    }
    {
        // The imperative's card has three lines: the fourth line's button is hidden and plays nothing.
        test::ConjugationScreen shown(db.verb("se lever"), db.queue, 1100);
        Screen& screen = *shown.screen;
        screen.verbTypeSegmentedControl->selectSegmentByUser(3);
        // Lets the cards be laid out for the new mood before one of them is fetched.
        shown.settle();
        auto* card = dynamic_cast<VerbCollectionViewCell*>(screen.collectionView->cellForItem({0, 0}).get());
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->progressViewPlaceholder4->isHidden());
        // Sends the action directly, past the hidden view that would keep a finger away, so the
        // screen itself must notice that the card has no fourth form.
        card->audioButton4->sendActions(kit::Control::TouchUpInside);
        EXPECT_FALSE(screen.hasSpeechSynthesizer() && screen.speechSynthesizer().isSpeaking());
        card->audioButton2->sendActions(kit::Control::TouchUpInside);
        EXPECT_EQ(screen.currentAudioProgress, card->progressView2);
        ASSERT_TRUE(playback.waitFor(1));
        // The leading space is the one left by an empty pronoun.
        EXPECT_EQ(playback.reports.back().utterance->speechString(), " levons-nous");
        screen.speechSynthesizer().stopSpeaking(kit::SpeechBoundary::immediate);
        // Stopping at once also empties the ring before the call returns.
        EXPECT_EQ(card->progressView2->progress(), 0);
    }
}

TEST_F(SpeechPlayback, EnterOrSpacePlaysTheFocusedRowOrCardLine) {
    Playback playback;
    {
        test::ConjugationScreen narrow(db.verb("se lever"), db.queue, 420);
        QWidget* table = narrow.screen->tableView->widget();
        // Nothing has the focus at first, so the first press lands on the verb row and the third
        // on the second form.
        sendKey(table, Qt::Key_Down); // the verb row
        sendKey(table, Qt::Key_Down); // je me lève
        sendKey(table, Qt::Key_Down); // tu te lèves
        sendKey(table, Qt::Key_Return);
        ASSERT_TRUE(playback.waitFor(1));
        EXPECT_EQ(playback.reports.back().utterance->speechString(), "tu te lèves");
        EXPECT_EQ(narrow.screen->currentAudioProgress, ringOfRow(*narrow.screen, {1, 1}));
        narrow.screen->speechSynthesizer().stopSpeaking(kit::SpeechBoundary::immediate);
    }
    {
        test::ConjugationScreen wide(db.verb("se lever"), db.queue, 1100);
        QWidget* cards = wide.screen->collectionView->widget();
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        // A focus event with the Tab reason stands in for tabbing into the cards, so the window
        // need not be active. The check after it makes sure that the arrow keys have a place to
        // start from.
        QApplication::sendEvent(cards, &focus);
        ASSERT_TRUE(wide.screen->collectionView->keyboardFocusFrame());
        sendKey(cards, Qt::Key_Right); // the present perfect
        sendKey(cards, Qt::Key_Down);  // its second line
        sendKey(cards, Qt::Key_Space);
        // The reports go on from the first block, so this is the second one.
        ASSERT_TRUE(playback.waitFor(2));
        EXPECT_EQ(playback.reports.back().utterance->speechString(), "tu t'es levé(e)");
        wide.screen->speechSynthesizer().stopSpeaking(kit::SpeechBoundary::immediate);
    }
}

TEST_F(SpeechPlayback, TheRingFollowsTheRangesOverTheCharactersOfTheText) {
    test::ConjugationScreen shown(db.verb("se lever"), db.queue, 420);
    Screen& screen = *shown.screen;
    // Taken from a screen that has spoken nothing. The test then calls the delegate methods by
    // hand, so no sound or timing is involved.
    auto& synthesizer = screen.speechSynthesizer();
    auto ring = std::make_shared<kit::ProgressRing>();
    auto utterance = kit::SpeechUtterance::make("je parle");
    // Without a ring, nothing moves.
    screen.speechSynthesizerWillSpeakRange(synthesizer, {3, 5}, utterance);
    screen.currentAudioProgress = ring;
    // The progress is the location over the number of characters, times 1.1, and the start gives
    // 0.1. For "je parle", 3 / 8 * 1.1 is 0.4125, and the end gives 1.1, which the ring keeps as
    // it is. The last text has five code points but four characters: 2 / 4 * 1.1 is 0.55, where
    // code points would give 0.44.
    const struct {
        const char* text;
        int location;
        float progress;
    } cases[] = {
        {"je parle", 0, 0.1f},
        {"je parle", 3, 3.0f / 8.0f * 1.1f},
        {"je parle", 8, 1.1f},
        {"le\xCC\x81ve", 2, 0.55f}, // four characters, the accent combined with its letter
    };
    for (const auto& c : cases) {
        screen.speechSynthesizerWillSpeakRange(synthesizer, {c.location, 1},
                                               kit::SpeechUtterance::make(c.text));
        EXPECT_FLOAT_EQ(float(ring->progress()), c.progress) << c.text << " at " << c.location;
    }
    screen.speechSynthesizerDidFinish(synthesizer, utterance);
    EXPECT_EQ(ring->progress(), 0);
    // The end of the speech has just emptied the ring, so it is filled again to give the
    // cancellation something to empty.
    ring->setProgress(0.7);
    screen.speechSynthesizerDidCancel(synthesizer, utterance);
    EXPECT_EQ(ring->progress(), 0);
}

TEST_F(SpeechPlayback, WithoutAVerbNothingIsSpoken) {
    test::ConjugationScreen shown(nullptr, nullptr, 420);
    test::ConsoleCapture console;
    // The form and the ring are both there, so the missing verb alone is what stops the playing.
    auto conjugation = std::make_shared<Conjugation>();
    shown.screen->playConjugation(conjugation, std::make_shared<kit::ProgressRing>());
    EXPECT_EQ(console.text(), "It shouldn't be possible for the verb to be null when we reach here.\n");
    // The check for the verb comes before a synthesizer is made, so none is left behind.
    EXPECT_FALSE(shown.screen->hasSpeechSynthesizer());
}
