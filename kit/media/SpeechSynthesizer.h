#pragma once

#include "kit/media/SpeechSynthesizerDelegate.h"
#include "kit/media/SpeechUtterance.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

enum class SpeechBoundary {
    immediate, // stop now, within the word being spoken
};

// Speaks utterances with the speech engine (loaded on first use) on the default sound output.
// Synthesis runs on a worker thread; everything the synthesizer tells its delegate comes on
// the main thread, and the synthesizer is used from the main thread only.
//
// Order of the callbacks for one utterance: will-speak-range for each word in order, each as
// the sound reaches the word, then exactly one of did-finish or did-cancel, after which nothing
// more is said about it. Where the machine has no sound output, the words and the end come at
// the pace the sound would have had, and one console line says so once.
//
// Stopping is synchronous: stopSpeaking(immediate) delivers did-cancel for the utterance being
// spoken before it returns, and nothing is delivered about that utterance afterwards. So a
// caller may stop and speak again in one go (and may call stopSpeaking from its own cancel
// callback, which then finds nothing to stop): the cancel always comes before the new
// utterance's first range, and cannot touch the new utterance.
class SpeechSynthesizer {
public:
    SpeechSynthesizer();
    // Stops silently: a synthesizer that goes tells no one.
    ~SpeechSynthesizer();
    SpeechSynthesizer(const SpeechSynthesizer&) = delete;
    SpeechSynthesizer& operator=(const SpeechSynthesizer&) = delete;

    // Non-owning; it must outlive the synthesizer or be cleared first.
    void setDelegate(SpeechSynthesizerDelegate* delegate);

    // True from speak() until the last queued utterance has finished or been cancelled.
    bool isSpeaking() const;
    // Speaks the utterance now, or after those already queued.
    void speak(SpeechUtterancePtr utterance);
    // Stops the utterance being spoken (did-cancel, before returning) and drops the queued
    // ones (which were never begun and get no callback). False when nothing was speaking.
    bool stopSpeaking(SpeechBoundary boundary);

    // Tests and benchmarks: what was handed to the sound output for each utterance, reported
    // on the main thread right after the samples went to the device (or, with no device, to
    // the pacing timer), before the utterance's first range. Null: no observer.
    struct PlaybackReport {
        SpeechUtterancePtr utterance;
        std::int64_t sampleCount = 0;
        int sampleRate = 0;
        std::shared_ptr<const std::vector<std::int16_t>> samples; // mono
        bool audioDevice = false;                                 // false: paced by a timer, no sound
    };
    static void setPlaybackObserverForTesting(std::function<void(const PlaybackReport&)> observer);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kit
