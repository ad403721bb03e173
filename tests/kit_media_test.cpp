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
#include <fstream>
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

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + library) != std::string::npos)
            return true;
    return false;
}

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

} // namespace

TEST(MediaLibrary, AudioLibrariesLoadOnFirstUseNotAtLaunch) {
    const std::vector<std::string> libraries = {"libespeak-ng.so", "libsonic.so", "libQt6Multimedia.so",
                                                "libpulse.so", "libkitmedia.so"};
    test::AppFixture app;
    test::AppLaunch launch;
    ASSERT_TRUE(launch.answer);
    ASSERT_FALSE(kit::MediaLibrary::isLoaded()) << "an earlier test used speech";
    for (const auto& library : libraries)
        EXPECT_FALSE(mapped(library)) << library << " is loaded at launch";

    ASSERT_TRUE(kit::SpeechSynthesisVoice::voiceWithLanguage("fr"));
    EXPECT_TRUE(kit::MediaLibrary::isLoaded());
    for (const auto& library : libraries)
        EXPECT_TRUE(mapped(library)) << library << " is not what the module loads";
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
        {kRoadText, {"nous", "nous", "serions", "levé", "e", "s"}},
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

TEST(SpeechSynthesizer, EachSlowerSpeedGivesLongerSound) {
    std::map<kit::SpeechUtterancePtr, std::int64_t> samples;
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(
        [&](const kit::SpeechSynthesizer::PlaybackReport& report) {
            samples[report.utterance] = report.sampleCount;
        });
    kit::SpeechSynthesizer synthesizer;
    std::vector<std::int64_t> counts;
    for (float speed : {1.0f, 0.75f, 0.5f, 0.25f}) {
        auto u = test::frenchUtterance(kRoadText, speed);
        synthesizer.speak(u);
        ASSERT_TRUE(waitUntil([&] { return samples.count(u) > 0; })) << speed;
        synthesizer.stopSpeaking(kit::SpeechBoundary::immediate);
        counts.push_back(samples[u]);
    }
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(nullptr);
    for (std::size_t i = 1; i < counts.size(); ++i)
        EXPECT_GT(counts[i], counts[i - 1]) << "speed #" << i << " is not slower";
    // Half speed is clearly longer, and a quarter (below the engine's slowest rate, so
    // stretched afterwards) clearly longer again.
    EXPECT_GT(counts[2], counts[0] * 16 / 10);
    EXPECT_GT(counts[3], counts[2] * 14 / 10);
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
