#pragma once

#include "kit/media/detail/MediaBackend.h"
#include "kit/media/detail/backend/EspeakEngine.h"
#include "kit/media/detail/backend/PulseVolumeMonitor.h"

namespace kit {

// The media module's backend: espeak-ng and Sonic for the samples, Qt Multimedia for the
// sound output, libpulse for the volume. One for the process, never unloaded.
class MediaModule : public MediaBackend {
public:
    std::vector<VoiceDescription> voices() override { return engine_.voices(); }
    SynthesisResult synthesize(const SynthesisRequest& request) override {
        return engine_.synthesize(request);
    }
    std::unique_ptr<AudioOutput> makeAudioOutput() override;
    std::optional<float> outputVolume() override { return volume_.volume(); }

private:
    EspeakEngine engine_;
    PulseVolumeMonitor volume_;
};

} // namespace kit
