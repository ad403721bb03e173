#pragma once

#include "kit/media/SpeechUtterance.h"

namespace kit {

class SpeechSynthesizer;

// A range of an utterance's speech string, in UTF-16 code units.
struct SpeechRange {
    int location = 0;
    int length = 0;
    bool operator==(const SpeechRange&) const = default;
};

// What a synthesizer tells about the utterance it speaks, always on the main thread. Every
// callback is optional.
class SpeechSynthesizerDelegate {
public:
    virtual ~SpeechSynthesizerDelegate() = default;

    // The utterance was stopped before its end, or could not be spoken.
    virtual void speechSynthesizerDidCancel(SpeechSynthesizer&, const SpeechUtterancePtr&) {}
    // The utterance was spoken to its end.
    virtual void speechSynthesizerDidFinish(SpeechSynthesizer&, const SpeechUtterancePtr&) {}
    // The word at `characterRange` of the utterance's speech string is about to be heard.
    virtual void speechSynthesizerWillSpeakRange(SpeechSynthesizer&, SpeechRange /*characterRange*/,
                                                 const SpeechUtterancePtr&) {}
};

} // namespace kit
