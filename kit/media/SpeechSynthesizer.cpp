#include "kit/media/SpeechSynthesizer.h"

#include "kit/foundation/MainQueue.h"
#include "kit/media/detail/MediaLibrary.h"
#include "kit/media/detail/SpeechReading.h"
#include "kit/media/detail/SynthesisWorker.h"
#include "kit/media/detail/Utf16Index.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <iostream>

namespace kit {

namespace {

std::function<void(const SpeechSynthesizer::PlaybackReport&)>& playbackObserver() {
    static std::function<void(const SpeechSynthesizer::PlaybackReport&)> observer;
    return observer;
}

// How often the words are checked against the sound's progress.
constexpr int tickMilliseconds = 10;
// A device that has not taken the samples this long after their end counts as stalled.
constexpr double stallSeconds = 2.0;

bool gToldNoOutput = false;

// Null: the engine's default voice.
const SpeechSynthesisVoice* voiceFor(const SpeechUtterance& utterance) {
    if (utterance.voice())
        return &*utterance.voice();
    static const std::optional<SpeechSynthesisVoice> fallback =
        SpeechSynthesisVoice::voiceWithLanguage(SpeechSynthesisVoice::currentLanguageCode());
    return fallback ? &*fallback : nullptr;
}

} // namespace

// Lives as long as anything may still call back: the worker's jobs and the main queue hold it
// weakly, and every call out to the delegate holds it strongly, since a delegate may drop the
// synthesizer from inside a callback.
struct SpeechSynthesizer::State : std::enable_shared_from_this<State> {
    SpeechSynthesizer* owner = nullptr; // null once the synthesizer has gone
    SpeechSynthesizerDelegate* delegate = nullptr;
    SpeechUtterancePtr current;
    // What the engine reads for the current utterance.
    SpeechReading reading;
    std::deque<SpeechUtterancePtr> queued;
    // Changes whenever the current utterance changes or ends: results and ticks of an older
    // one are recognised and dropped.
    std::uint64_t generation = 0;
    std::shared_ptr<std::atomic<bool>> cancelled;

    // The current utterance's sound, once synthesized.
    std::shared_ptr<const Samples> samples;
    int sampleRate = 0;
    struct Word {
        std::int64_t sampleOffset;
        SpeechRange range;
    };
    std::vector<Word> words;
    std::size_t nextWord = 0;
    std::unique_ptr<AudioOutput> output;
    QTimer timer;
    QElapsedTimer clock;

    State() {
        timer.setInterval(tickMilliseconds);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }

    void start(SpeechUtterancePtr utterance);
    void synthesized(std::uint64_t forGeneration, SynthesisResult result);
    void tick();
    void end(bool finished);
    void stopPlayback();
    void abandon();
};

void SpeechSynthesizer::State::start(SpeechUtterancePtr utterance) {
    current = std::move(utterance);
    ++generation;
    cancelled = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<State> weak = weak_from_this();
    const std::uint64_t forGeneration = generation;
    MediaBackend* backend = MediaLibrary::backend();
    if (!backend) {
        // Nothing can be spoken: the utterance is cancelled, as late as a spoken one would start.
        MainQueue::async([weak, forGeneration] {
            if (auto state = weak.lock(); state && state->generation == forGeneration)
                state->end(false);
        });
        return;
    }
    const SpeechSynthesisVoice* voice = voiceFor(*current);
    reading = SpeechReading(current->speechString(), voice ? voice->language() : std::string());
    SynthesisRequest request{reading.text(), voice ? voice->identifier() : std::string(),
                             current->rateFactor(), cancelled};
    SynthesisWorker::shared().post([weak, forGeneration, backend, request = std::move(request)] {
        auto result = std::make_shared<SynthesisResult>(backend->synthesize(request));
        if (request.cancelled->load())
            return;
        MainQueue::async([weak, forGeneration, result] {
            if (auto state = weak.lock())
                state->synthesized(forGeneration, std::move(*result));
        });
    });
}

void SpeechSynthesizer::State::synthesized(std::uint64_t forGeneration, SynthesisResult result) {
    if (forGeneration != generation || !current)
        return;
    if (!result.error.empty() || !result.samples) {
        std::cout << "Speech synthesis failed: " << result.error << std::endl;
        end(false);
        return;
    }
    samples = result.samples;
    sampleRate = result.sampleRate;
    // The engine counts code points of its reading from 1; the platform reports UTF-16 code
    // units of the utterance's own text from 0. A word at position 0 is one the engine could not
    // place in the text (it marks the end of some elisions so): it has no range to report.
    const Utf16Index index(reading.text());
    words.clear();
    for (const auto& word : result.words) {
        if (word.textPosition < 1)
            continue;
        const int location = index.offsetOf(word.textPosition - 1);
        const int end = index.offsetOf(word.textPosition - 1 + std::max(word.textLength, 0));
        words.push_back({word.sampleOffset, reading.originalRange({location, end - location})});
    }
    nextWord = 0;

    if (!output)
        output = MediaLibrary::backend()->makeAudioOutput();
    const bool audioDevice = output && output->start(samples, sampleRate);
    if (!audioDevice) {
        output.reset();
        if (!gToldNoOutput) {
            gToldNoOutput = true;
            std::cout << "No audio output: speech goes on silently, at the pace it would be heard."
                      << std::endl;
        }
    }
    clock.start();
    if (playbackObserver())
        playbackObserver()(
            {current, static_cast<std::int64_t>(samples->size()), sampleRate, samples, audioDevice});
    timer.start();
    tick();
}

void SpeechSynthesizer::State::tick() {
    if (!current || !samples)
        return;
    auto keep = shared_from_this();
    const std::uint64_t forGeneration = generation;
    const auto total = static_cast<std::int64_t>(samples->size());
    const std::int64_t byClock = clock.nsecsElapsed() * sampleRate / 1000000000;
    // The sound has got no further than the time since it began, nor than what the device has
    // taken. Without a device (or once it fails) the clock alone paces the words.
    std::int64_t position = byClock;
    if (output) {
        const auto played = output->playedSamples();
        const bool stalled = byClock > total + static_cast<std::int64_t>(stallSeconds * sampleRate);
        if (played && !stalled)
            position = std::min(position, *played);
        else
            output.reset();
    }
    // The device counts in microseconds: a sample or two short of the end is the end.
    const bool done = position >= total - (sampleRate / 1000 + 1);
    while (nextWord < words.size() && (done || words[nextWord].sampleOffset <= position)) {
        const SpeechRange range = words[nextWord++].range;
        if (delegate)
            delegate->speechSynthesizerWillSpeakRange(*owner, range, current);
        if (!owner || generation != forGeneration)
            return;
    }
    if (done)
        end(true);
}

void SpeechSynthesizer::State::end(bool finished) {
    auto keep = shared_from_this();
    SpeechUtterancePtr utterance = std::move(current);
    current.reset();
    stopPlayback();
    if (cancelled)
        cancelled->store(true);
    ++generation;
    if (delegate) {
        if (finished)
            delegate->speechSynthesizerDidFinish(*owner, utterance);
        else
            delegate->speechSynthesizerDidCancel(*owner, utterance);
    }
    if (owner && !current && !queued.empty()) {
        SpeechUtterancePtr next = std::move(queued.front());
        queued.pop_front();
        start(std::move(next));
    }
}

void SpeechSynthesizer::State::stopPlayback() {
    timer.stop();
    if (output)
        output->stop();
    samples.reset();
    words.clear();
    nextWord = 0;
}

void SpeechSynthesizer::State::abandon() {
    owner = nullptr;
    delegate = nullptr;
    queued.clear();
    current.reset();
    stopPlayback();
    output.reset();
    if (cancelled)
        cancelled->store(true);
    ++generation;
}

SpeechSynthesizer::SpeechSynthesizer() : state_(std::make_shared<State>()) {
    state_->owner = this;
}

SpeechSynthesizer::~SpeechSynthesizer() {
    state_->abandon();
}

void SpeechSynthesizer::setDelegate(SpeechSynthesizerDelegate* delegate) {
    state_->delegate = delegate;
}

bool SpeechSynthesizer::isSpeaking() const {
    return state_->current || !state_->queued.empty();
}

void SpeechSynthesizer::speak(SpeechUtterancePtr utterance) {
    if (!utterance)
        return;
    if (state_->current)
        state_->queued.push_back(std::move(utterance));
    else
        state_->start(std::move(utterance));
}

bool SpeechSynthesizer::stopSpeaking(SpeechBoundary) {
    state_->queued.clear();
    if (!state_->current)
        return false;
    state_->end(false);
    return true;
}

void SpeechSynthesizer::setPlaybackObserverForTesting(std::function<void(const PlaybackReport&)> observer) {
    playbackObserver() = std::move(observer);
}

} // namespace kit
