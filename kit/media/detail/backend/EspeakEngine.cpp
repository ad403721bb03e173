/*
 * Turns text into 16-bit samples and word positions with espeak-ng. synthesize() starts the engine
 * if need be, selects the voice, sets the rate, and lets espeak call onSynthesis, which gathers
 * sound and words into a Collector on synthesize()'s stack. Speech slower than espeak can go is
 * stretched afterwards, and the word offsets with it. The library's state and gCollector are
 * global, so both public methods hold mutex_ throughout.
 */
#include "kit/media/detail/backend/EspeakEngine.h"

#include "kit/media/detail/backend/TimeStretch.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// espeak's callback is a plain function: the synthesis under way, set with the lock held.
struct Collector {
    Samples samples;
    std::vector<SynthesizedWord> words;
    int sampleRate = 0;
    const std::atomic<bool>* cancelled = nullptr;
};
Collector* gCollector = nullptr;

int onSynthesis(short* wav, int count, espeak_EVENT* events) {
    Collector* collector = gCollector;
    if (!collector)
        return 1;
    for (espeak_EVENT* event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        // Converts espeak's milliseconds to samples: at 22050 samples a second, a word at 500 ms
        // gets offset 11025. Multiplying in 64 bits before dividing keeps the precision and avoids
        // overflow.
        if (event->type == espeakEVENT_WORD)
            collector->words.push_back(
                {static_cast<std::int64_t>(event->audio_position) * collector->sampleRate / 1000,
                 event->text_position, event->length});
    }
    if (wav && count > 0)
        collector->samples.insert(collector->samples.end(), wav, wav + count);
    // Non-zero asks espeak to abandon the text.
    return collector->cancelled && collector->cancelled->load() ? 1 : 0;
}

std::string statusMessage(espeak_ng_STATUS status) {
    char text[512] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return text;
}

// espeak's language list: pairs of a priority byte and a tag, ended by a zero byte.
std::vector<VoiceLanguage> languagesOf(const char* list) {
    std::vector<VoiceLanguage> languages;
    if (!list)
        return languages;
    while (*list) {
        int priority = static_cast<unsigned char>(*list++);
        std::string tag = list;
        // Steps over the tag and its terminating zero, to the next priority byte or the list's
        // end.
        list += tag.size() + 1;
        languages.push_back({std::move(tag), priority});
    }
    return languages;
}

} // namespace

// Attempts the start only once: success and failure are both remembered, so after a failure later
// calls return false at once and the first error is kept.
bool EspeakEngine::initialize() {
    if (initialized_)
        return true;
    if (!initializationError_.empty())
        return false;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) {
        initializationError_ = "espeak-ng could not start: " + statusMessage(status);
        return false;
    }
    espeak_SetSynthCallback(onSynthesis);
    sampleRate_ = espeak_ng_GetSampleRate();
    initialized_ = true;
    return true;
}

std::vector<VoiceDescription> EspeakEngine::voices() {
    std::lock_guard lock(mutex_);
    if (voices_)
        return *voices_;
    std::vector<VoiceDescription> list;
    if (initialize()) {
        for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice)
            list.push_back({(*voice)->identifier ? (*voice)->identifier : "",
                            (*voice)->name ? (*voice)->name : "", languagesOf((*voice)->languages)});
        // Kept only after a successful start; a failed one gives an empty list.
        voices_ = list;
    }
    return list;
}

bool EspeakEngine::selectVoice(const std::string& identifier) {
    // espeak's own default voice when the utterance names none.
    const std::string wanted = identifier.empty() ? "en" : identifier;
    if (currentVoice_ == wanted)
        return true;
    if (espeak_ng_SetVoiceByName(wanted.c_str()) != ENS_OK)
        return false;
    // Recorded only on success, so a refused name is tried again the next time.
    currentVoice_ = wanted;
    return true;
}

SynthesisResult EspeakEngine::synthesize(const SynthesisRequest& request) {
    std::lock_guard lock(mutex_);
    SynthesisResult result;
    if (!initialize()) {
        result.error = initializationError_;
        return result;
    }
    if (!selectVoice(request.voiceIdentifier)) {
        result.error = "espeak-ng has no voice '" + request.voiceIdentifier + "'";
        return result;
    }
    // Below espeak's slowest rate the samples are stretched; a rate of 0 still speaks, at a
    // tenth of the normal speed.
    const double wordsPerMinute = normalRate * std::max(request.rateFactor, 0.1);
    // Splits the speed between espeak and the stretch. A factor of 0.2 wants 35 words a minute:
    // espeak speaks at 80 and stretch is 0.4375. A factor of 2 wants 350, which espeak does alone,
    // with stretch 1.
    const int rate =
        static_cast<int>(std::lround(std::clamp<double>(wordsPerMinute, minimumRate, maximumRate)));
    const double stretch = std::min(1.0, wordsPerMinute / minimumRate);
    espeak_ng_SetParameter(espeakRATE, rate, 0);

    Collector collector;
    collector.sampleRate = sampleRate_;
    collector.cancelled = request.cancelled.get();
    gCollector = &collector;
    // The size counts the terminating zero. In synchronous mode the callbacks run inside this
    // call, so the local collector outlives them.
    espeak_ng_STATUS status = espeak_ng_Synthesize(request.text.c_str(), request.text.size() + 1, 0,
                                                   POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    gCollector = nullptr;
    if (status != ENS_OK) {
        result.error = "espeak-ng could not speak the text: " + statusMessage(status);
        return result;
    }
    // Samples cut short by a cancel must not pass for the whole text.
    if (request.cancelled && request.cancelled->load()) {
        result.error = "cancelled";
        return result;
    }

    if (stretch < 1 && !collector.samples.empty()) {
        const double before = static_cast<double>(collector.samples.size());
        collector.samples =
            TimeStretch::changeSpeed(collector.samples, sampleRate_, static_cast<float>(stretch));
        // Measured from the real lengths, so that the words match the stretched sound: if 1000
        // samples become 2286, a word at 500 moves to 1143.
        const double scale = static_cast<double>(collector.samples.size()) / before;
        for (auto& word : collector.words)
            word.sampleOffset = std::llround(static_cast<double>(word.sampleOffset) * scale);
    }
    result.sampleRate = sampleRate_;
    result.words = std::move(collector.words);
    result.samples = std::make_shared<const Samples>(std::move(collector.samples));
    return result;
}

} // namespace kit
