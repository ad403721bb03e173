#pragma once

#include "kit/media/detail/MediaBackend.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// espeak-ng in its synchronous mode, so that the samples come back to us rather than going to
// espeak's own audio output. The library keeps global state and is not re-entrant: every use
// goes through one lock.
class EspeakEngine {
public:
    std::vector<VoiceDescription> voices();
    SynthesisResult synthesize(const SynthesisRequest& request);

    // espeak-ng's limits, in words a minute; slower speech is stretched afterwards.
    static constexpr int normalRate = 175;
    static constexpr int minimumRate = 80;
    static constexpr int maximumRate = 450;

private:
    bool initialize();                               // with the lock held
    bool selectVoice(const std::string& identifier); // with the lock held

    std::mutex mutex_;
    bool initialized_ = false;
    std::string initializationError_;
    int sampleRate_ = 0;
    std::optional<std::string> currentVoice_;
    std::optional<std::vector<VoiceDescription>> voices_;
};

} // namespace kit
