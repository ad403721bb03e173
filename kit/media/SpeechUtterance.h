#pragma once

#include "kit/media/SpeechSynthesisVoice.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

// Speech rates on the platform's scale: the default is the engine's normal speed, and a rate
// is that speed times rate ÷ default (so default × 0.5 speaks at half speed, and the maximum
// twice as fast as the default).
inline constexpr float SpeechUtteranceMinimumSpeechRate = 0.0f;
inline constexpr float SpeechUtteranceDefaultSpeechRate = 0.5f;
inline constexpr float SpeechUtteranceMaximumSpeechRate = 1.0f;

// A text to speak, with its voice and rate.
class SpeechUtterance {
public:
    explicit SpeechUtterance(std::string speechString) : speechString_(std::move(speechString)) {}
    static std::shared_ptr<SpeechUtterance> make(std::string speechString) {
        return std::make_shared<SpeechUtterance>(std::move(speechString));
    }

    // UTF-8. The ranges that the synthesizer reports count UTF-16 code units into it.
    const std::string& speechString() const { return speechString_; }

    // No voice: the voice of SpeechSynthesisVoice::currentLanguageCode(), else the engine's
    // default voice.
    const std::optional<SpeechSynthesisVoice>& voice() const { return voice_; }
    void setVoice(std::optional<SpeechSynthesisVoice> voice) { voice_ = std::move(voice); }

    float rate() const { return rate_; }
    // Kept within the minimum and maximum rates.
    void setRate(float rate);

private:
    // How many times the normal speed the rate asks for: rate ÷ default.
    float rateFactor() const { return rate_ / SpeechUtteranceDefaultSpeechRate; }
    friend class SpeechSynthesizer;

    std::string speechString_;
    std::optional<SpeechSynthesisVoice> voice_;
    float rate_ = SpeechUtteranceDefaultSpeechRate;
};

using SpeechUtterancePtr = std::shared_ptr<SpeechUtterance>;

} // namespace kit
