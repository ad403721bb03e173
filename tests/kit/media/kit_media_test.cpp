// The speech synthesizer and the audio session on the real engine, where no sound server
// answers: the sound is paced by a timer, as on a headless machine or CI. The tests run in the
// order written: the first one needs the audio libraries not loaded yet, and the first that
// speaks sees the one console line about the missing output.
#include "kit/foundation/MainQueue.h"
#include "kit/media/AudioSession.h"
#include "kit/media/SpeechSynthesizer.h"
#include "kit/media/detail/MediaLibrary.h"
#include "support/AppFixture.h"
#include "support/AppLaunch.h"
#include "support/SpeechRecorder.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

using test::SpeechRecorder;
using test::waitUntil;
using Kind = SpeechRecorder::Kind;

namespace {

// Whatever the machine runs, no sound server answers these tests.
struct NoSoundServer : ::testing::Environment {
    void SetUp() override { setenv("PULSE_SERVER", "unix:/nonexistent/kit-media-test", 1); }
};
[[maybe_unused]] const auto* const gNoSoundServer = ::testing::AddGlobalTestEnvironment(new NoSoundServer);

struct CaptureConsole {
    std::ostringstream text;
    std::streambuf* old = std::cout.rdbuf(text.rdbuf());
    ~CaptureConsole() { std::cout.rdbuf(old); }
};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Every range lies inside the text, starts and ends on whole characters (never inside a
// surrogate pair) and comes no earlier in the text than the one before.
void expectRangesInsideText(const SpeechRecorder& recorder, const kit::SpeechUtterancePtr& u) {
    const std::u16string text = QString::fromStdString(u->speechString()).toStdU16String();
    const auto insidePair = [&](int at) {
        return at > 0 && at < static_cast<int>(text.size()) && text[at] >= 0xDC00 && text[at] <= 0xDFFF;
    };
    int previous = 0;
    for (const auto& e : recorder.of(u)) {
        if (e.kind != Kind::range)
            continue;
        EXPECT_GE(e.range.location, previous) << u->speechString();
        EXPECT_GE(e.range.length, 0);
        EXPECT_LE(e.range.location + e.range.length, static_cast<int>(text.size())) << u->speechString();
        EXPECT_FALSE(insidePair(e.range.location) || insidePair(e.range.location + e.range.length));
        previous = e.range.location;
    }
}

const std::string kRoadText = "nous nous serions levé(e)s";

// The median fundamental frequency of the loud, voiced 30 ms frames, by autocorrelation over
// the lags of 70 to 400 Hz.
double medianPitch(const std::vector<std::int16_t>& samples, int sampleRate) {
    const std::size_t frame = static_cast<std::size_t>(sampleRate) * 30 / 1000;
    const std::size_t minLag = static_cast<std::size_t>(sampleRate) / 400;
    const std::size_t maxLag = static_cast<std::size_t>(sampleRate) / 70;
    std::vector<double> pitches;
    for (std::size_t start = 0; start + frame + maxLag < samples.size(); start += frame) {
        double energy = 0;
        for (std::size_t i = start; i < start + frame; ++i)
            energy += double(samples[i]) * samples[i];
        if (energy / frame < 1e6) // quieter than about 1000 RMS: a pause
            continue;
        double best = 0;
        std::size_t bestLag = 0;
        for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
            double correlation = 0;
            for (std::size_t i = start; i < start + frame; ++i)
                correlation += double(samples[i]) * samples[i + lag];
            if (correlation > best) {
                best = correlation;
                bestLag = lag;
            }
        }
        if (bestLag > 0 && best > 0.5 * energy) // voiced: it repeats
            pitches.push_back(double(sampleRate) / double(bestLag));
    }
    if (pitches.empty())
        return 0;
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

} // namespace

TEST(MediaLibrary, AudioLibrariesLoadOnFirstUseNotAtLaunch) {
    const std::vector<std::string> libraries = {"libespeak-ng.so", "libsonic.so", "libQt6Multimedia.so",
                                                "libpulse.so", "libkitmedia.so"};
    test::AppFixture app;
    test::AppLaunch launch;
    ASSERT_TRUE(launch.answer);
    ASSERT_FALSE(kit::MediaLibrary::isLoaded()) << "an earlier test used speech";
    for (const auto& library : libraries)
        EXPECT_FALSE(test::libraryIsMapped(library)) << library << " is loaded at launch";

    ASSERT_TRUE(kit::SpeechSynthesisVoice::voiceWithLanguage("fr"));
    EXPECT_TRUE(kit::MediaLibrary::isLoaded());
    for (const auto& library : libraries)
        EXPECT_TRUE(test::libraryIsMapped(library)) << library << " is not what the module loads";
}

TEST(SpeechSynthesisVoice, FoundByLanguageCode) {
    const struct {
        std::string code;
        std::optional<std::string> language;
    } cases[] = {
        {"fr", "fr-FR"},    {"FR", "fr-FR"},      {"fr_FR", "fr-FR"}, {"fr-be", "fr-BE"},
        {"fr-CH", "fr-CH"}, {"xx", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto voice = kit::SpeechSynthesisVoice::voiceWithLanguage(c.code);
        ASSERT_EQ(voice.has_value(), c.language.has_value()) << c.code;
        if (voice) {
            EXPECT_EQ(voice->language(), *c.language) << c.code;
            EXPECT_NE(voice->name().find("French"), std::string::npos) << voice->name();
        }
    }
}

TEST(SpeechSynthesizer, WithoutASoundOutputSpeaksInRealTimeAndSaysSoOnce) {
    CaptureConsole console;
    std::vector<kit::SpeechSynthesizer::PlaybackReport> reports;
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(
        [&](const kit::SpeechSynthesizer::PlaybackReport& report) { reports.push_back(report); });
    kit::SpeechSynthesizer synthesizer;
    SpeechRecorder recorder;
    synthesizer.setDelegate(&recorder);

    std::vector<kit::SpeechUtterancePtr> utterances = {test::frenchUtterance("il ou elle parle"),
                                                       test::frenchUtterance("tu parles")};
    for (const auto& u : utterances) {
        synthesizer.speak(u);
        ASSERT_TRUE(waitUntil([&] { return recorder.ended(u); }));
    }
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(nullptr);

    ASSERT_EQ(reports.size(), 2u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].utterance, utterances[i]);
        EXPECT_FALSE(reports[i].audioDevice);
        // The words come over the time the sound lasts, and the end no sooner than the sound's.
        const auto events = recorder.of(utterances[i]);
        ASSERT_GE(events.size(), 2u);
        ASSERT_EQ(events.back().kind, Kind::finished);
        const double sound = static_cast<double>(reports[i].sampleCount) / reports[i].sampleRate;
        EXPECT_GT(sound, 0.3);
        EXPECT_GE(events.back().seconds - events.front().seconds, sound - 0.05);
        EXPECT_GT(events[events.size() - 2].seconds - events.front().seconds, 0.2 * sound);
    }
    EXPECT_EQ(occurrences(console.text.str(), "No audio output"), 1u) << console.text.str();
}

TEST(SpeechSynthesizer, RangesInOrderThenFinished) {
    const struct {
        std::string text;
        std::vector<std::string> words; // in order, among those reported
        bool frenchVoice = true;
    } cases[] = {
        {kRoadText, {"nous", "nous", "serions", "levé(e)s"}},
        {"il ou elle parle", {"il", "ou", "elle", "parle"}},
        {" parlé", {"parlé"}},      // an empty pronoun: the text starts with the space
        {"j’ aime", {"j", "aime"}}, // the typographic apostrophe joins nothing
        {"été à Noël 😀 fin", {"été", "à", "Noël", "😀", "fin"}},
        {"il ou elle parle", {"il", "ou", "elle", "parle"}, false}, // no voice: the default one
    };
    kit::SpeechSynthesizer synthesizer;
    SpeechRecorder recorder;
    synthesizer.setDelegate(&recorder);
    for (const auto& c : cases) {
        auto u = c.frenchVoice ? test::frenchUtterance(c.text) : kit::SpeechUtterance::make(c.text);
        synthesizer.speak(u);
        EXPECT_TRUE(synthesizer.isSpeaking());
        EXPECT_TRUE(recorder.of(u).empty()) << "speak() synthesized on the main thread";
        ASSERT_TRUE(waitUntil([&] { return recorder.ended(u); })) << c.text;
        EXPECT_FALSE(synthesizer.isSpeaking());

        const auto events = recorder.of(u);
        ASSERT_GE(events.size(), 2u) << c.text;
        EXPECT_EQ(events.back().kind, Kind::finished) << c.text;
        for (std::size_t i = 0; i + 1 < events.size(); ++i)
            EXPECT_EQ(events[i].kind, Kind::range) << c.text;
        expectRangesInsideText(recorder, u);

        const auto words = recorder.words(u);
        auto next = words.begin();
        for (const auto& word : c.words) {
            next = std::find(next, words.end(), word);
            ASSERT_NE(next, words.end()) << c.text << ": no range for '" << word << "'";
            ++next;
        }
    }
    // Counted in UTF-16: the emoji takes two units, so "fin" starts at 14 (13 in code points,
    // 20 in bytes).
    auto u = test::frenchUtterance("été à Noël 😀 fin");
    synthesizer.speak(u);
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(u); }));
    const auto events = recorder.of(u);
    EXPECT_EQ(events[events.size() - 2].range, (kit::SpeechRange{14, 3}));
}

// A gender or number mark in brackets inside a word is read as the masculine, which sounds the
// same ("levé(e)s" as "levés", not "levé e esse"); the ranges still point into the text as
// written, whole words with their marks.
TEST(SpeechSynthesizer, TheFrenchVoiceReadsAMarkInBracketsAsTheMasculine) {
    const struct {
        std::string text;
        std::string readAs;
        std::vector<std::string> words; // the ranges reported, in order
    } cases[] = {
        {kRoadText, "nous nous serions levés", {"nous", "nous", "serions", "levé(e)s"}},
        {"tu t'es assis(e)", "tu t'es assis", {"tu", "t", "assis(e)"}},
        // Counted in UTF-16 past the mark and the emoji's two units (the engine marks a word at
        // the space after the emoji).
        {"vous vous êtes assis(es) 😀 là",
         "vous vous êtes assis 😀 là",
         {"vous", "vous", "êtes", "assis(es)", "😀", " ", "là"}},
        {"ils ou elles se sont levé(e)s",
         "ils ou elles se sont levés",
         {"ils", "ou", "elles", "se", "sont", "levé(e)s"}},
        {"elles sont allées", "elles sont allées", {"elles", "sont", "allées"}},
    };
    std::map<kit::SpeechUtterancePtr, kit::SpeechSynthesizer::PlaybackReport> reports;
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(
        [&](const kit::SpeechSynthesizer::PlaybackReport& report) { reports[report.utterance] = report; });
    kit::SpeechSynthesizer synthesizer;
    SpeechRecorder recorder;
    synthesizer.setDelegate(&recorder);
    for (const auto& c : cases) {
        // The fastest rate keeps the test short; both are read at the same one.
        auto u = test::frenchUtterance(c.text, 2);
        auto reading = test::frenchUtterance(c.readAs, 2);
        synthesizer.speak(reading);
        ASSERT_TRUE(waitUntil([&] { return reports.count(reading) > 0; })) << c.readAs;
        synthesizer.stopSpeaking(kit::SpeechBoundary::immediate);
        synthesizer.speak(u);
        ASSERT_TRUE(waitUntil([&] { return recorder.ended(u); })) << c.text;
        ASSERT_EQ(recorder.of(u).back().kind, Kind::finished) << c.text;
        EXPECT_EQ(u->speechString(), c.text);
        // The engine's voice varies a little from one run to the next: the same reading lasts
        // about as long, where "e esse" would add a syllable or two.
        EXPECT_NEAR(double(reports[u].sampleCount), double(reports[reading].sampleCount),
                    0.04 * double(reports[reading].sampleCount))
            << c.text << " is not read as " << c.readAs;
        EXPECT_EQ(recorder.words(u), c.words) << c.text;
        expectRangesInsideText(recorder, u);
    }
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(nullptr);
}

TEST(SpeechSynthesizer, StopThenSpeakCancelsBeforeTheNewUtteranceWhichFinishes) {
    // The old utterance is stopped while it is still being synthesized, or while it plays.
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "stopped while playing" : "stopped while synthesizing");
        kit::SpeechSynthesizer synthesizer;
        SpeechRecorder recorder;
        // As the app does: its cancel handler stops the synthesizer once more.
        recorder.onCancel = [](kit::SpeechSynthesizer& s) {
            EXPECT_FALSE(s.stopSpeaking(kit::SpeechBoundary::immediate));
        };
        synthesizer.setDelegate(&recorder);

        auto old = test::frenchUtterance(kRoadText);
        auto next = test::frenchUtterance("il ou elle parle");
        synthesizer.speak(old);
        if (playing) {
            ASSERT_TRUE(waitUntil([&] { return recorder.hasRange(old); }));
        }

        // One call stack: stop, then speak.
        EXPECT_TRUE(synthesizer.stopSpeaking(kit::SpeechBoundary::immediate));
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.back().kind, Kind::cancelled)
            << "the cancel did not come before stop returned";
        EXPECT_EQ(recorder.events.back().utterance, old);
        EXPECT_FALSE(synthesizer.isSpeaking());
        const std::size_t cancelAt = recorder.events.size() - 1;
        synthesizer.speak(next);

        ASSERT_TRUE(waitUntil([&] { return recorder.ended(next); }));
        // Long enough for anything late about the old utterance to have come.
        kit::MainQueue::runFor(0.3);
        for (std::size_t i = cancelAt + 1; i < recorder.events.size(); ++i)
            EXPECT_EQ(recorder.events[i].utterance, next) << "the old utterance spoke after its cancel";
        const auto events = recorder.of(next);
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front().kind, Kind::range);
        EXPECT_EQ(events.back().kind, Kind::finished);
        EXPECT_EQ(recorder.of(old).back().kind, Kind::cancelled);
    }
}

TEST(SpeechSynthesizer, EachSlowerSpeedGivesLongerSoundAtTheSamePitch) {
    std::map<kit::SpeechUtterancePtr, kit::SpeechSynthesizer::PlaybackReport> reports;
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(
        [&](const kit::SpeechSynthesizer::PlaybackReport& report) { reports[report.utterance] = report; });
    kit::SpeechSynthesizer synthesizer;
    std::vector<kit::SpeechSynthesizer::PlaybackReport> bySpeed;
    for (float speed : {1.0f, 0.75f, 0.5f, 0.25f}) {
        auto u = test::frenchUtterance(kRoadText, speed);
        synthesizer.speak(u);
        ASSERT_TRUE(waitUntil([&] { return reports.count(u) > 0; })) << speed;
        synthesizer.stopSpeaking(kit::SpeechBoundary::immediate);
        bySpeed.push_back(reports[u]);
    }
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(nullptr);
    for (std::size_t i = 1; i < bySpeed.size(); ++i)
        EXPECT_GT(bySpeed[i].sampleCount, bySpeed[i - 1].sampleCount) << "speed #" << i << " is not slower";
    // Half speed is clearly longer, and a quarter (below the engine's slowest rate, so
    // stretched afterwards) clearly longer again.
    EXPECT_GT(bySpeed[2].sampleCount, bySpeed[0].sampleCount * 16 / 10);
    EXPECT_GT(bySpeed[3].sampleCount, bySpeed[2].sampleCount * 14 / 10);
    // The stretched voice keeps its pitch: slowing by playing the samples slower would lower
    // it by almost half.
    const double engineOnly = medianPitch(*bySpeed[2].samples, bySpeed[2].sampleRate);
    const double stretched = medianPitch(*bySpeed[3].samples, bySpeed[3].sampleRate);
    EXPECT_GT(engineOnly, 70);
    EXPECT_NEAR(stretched, engineOnly, 0.1 * engineOnly);
}

TEST(SpeechSynthesizer, QueuedUtterancesSpeakInTurnAndAStopDropsThem) {
    kit::SpeechSynthesizer synthesizer;
    SpeechRecorder recorder;
    synthesizer.setDelegate(&recorder);
    auto first = test::frenchUtterance("tu parles");
    auto second = test::frenchUtterance("il ou elle parle");
    synthesizer.speak(first);
    synthesizer.speak(second);
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(second); }));
    ASSERT_EQ(recorder.of(first).back().kind, Kind::finished);
    EXPECT_EQ(recorder.events.front().utterance, first);
    const auto firstEnd = std::find_if(recorder.events.begin(), recorder.events.end(),
                                       [](const auto& e) { return e.kind == Kind::finished; });
    EXPECT_TRUE(std::all_of(firstEnd + 1, recorder.events.end(),
                            [&](const auto& e) { return e.utterance == second; }));
    EXPECT_EQ(recorder.of(second).back().kind, Kind::finished);

    // A stop cancels the utterance being spoken; the queued one never starts.
    recorder.events.clear();
    auto third = test::frenchUtterance("nous parlons");
    synthesizer.speak(first);
    synthesizer.speak(third);
    EXPECT_TRUE(synthesizer.stopSpeaking(kit::SpeechBoundary::immediate));
    EXPECT_FALSE(synthesizer.isSpeaking());
    kit::MainQueue::runFor(0.3);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, Kind::cancelled);
    EXPECT_EQ(recorder.events[0].utterance, first);
}

TEST(SpeechSynthesizer, AGoneSynthesizerTellsNoOne) {
    SpeechRecorder recorder;
    auto u = test::frenchUtterance(kRoadText);
    {
        kit::SpeechSynthesizer synthesizer;
        synthesizer.setDelegate(&recorder);
        synthesizer.speak(u);
        ASSERT_TRUE(waitUntil([&] { return recorder.hasRange(u); }));
    }
    const std::size_t before = recorder.events.size();
    kit::MainQueue::runFor(0.3);
    EXPECT_EQ(recorder.events.size(), before);
    EXPECT_FALSE(recorder.ended(u));
}

TEST(AudioSession, PlaybackCategoryAndActivationWithAnUnknownVolume) {
    auto& session = kit::AudioSession::shared();
    EXPECT_NO_THROW(session.setCategory(kit::AudioSessionCategory::playback));
    EXPECT_NO_THROW(session.setActive(true));
    EXPECT_EQ(session.category(), kit::AudioSessionCategory::playback);
    EXPECT_TRUE(session.isActive());
    // No sound server answers: the volume is unknown.
    EXPECT_EQ(session.outputVolume(), std::nullopt);

    kit::AudioSession::setOutputVolumeForTesting([] { return std::optional<float>(0.1f); });
    EXPECT_EQ(session.outputVolume(), 0.1f);
    kit::AudioSession::setOutputVolumeForTesting(nullptr);
    EXPECT_EQ(session.outputVolume(), std::nullopt);
}
