/*
 * Keeps an utterance's speech rate a number from 0 to 1.
 */
#include "kit/media/SpeechUtterance.h"

#include <algorithm>
#include <cmath>

namespace kit {

void SpeechUtterance::setRate(float rate) {
    // Tested first because std::clamp would let NaN through.
    rate_ = std::isnan(rate)
                ? SpeechUtteranceDefaultSpeechRate
                : std::clamp(rate, SpeechUtteranceMinimumSpeechRate, SpeechUtteranceMaximumSpeechRate);
}

} // namespace kit
