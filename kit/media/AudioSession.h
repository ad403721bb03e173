#pragma once

#include <functional>
#include <optional>

namespace kit {

enum class AudioSessionCategory {
    soloAmbient,
    playback,
};

// The app's use of the sound output. On this desktop the category and the activation are
// bookkeeping that also loads the audio libraries and readies the output; the volume comes from
// the desktop's sound server (PulseAudio, or PipeWire through its PulseAudio service).
class AudioSession {
public:
    static AudioSession& shared();

    AudioSessionCategory category() const { return category_; }
    bool isActive() const { return active_; }

    // Each throws kit::Error when the audio libraries cannot be loaded (its user info names
    // the module and the loader's reason); the setting is then left as it was.
    void setCategory(AudioSessionCategory category);
    void setActive(bool active);

    // The default output's volume on the 0 to 1 scale of the desktop's volume control (muted:
    // 0). Nothing when no sound server answers: the volume is unknown. The first call may wait
    // briefly for the server's first answer; later ones read the value the server last sent.
    std::optional<float> outputVolume() const;

    // Tests: a source that replaces the sound server's answer; null goes back to the server.
    static void setOutputVolumeForTesting(std::function<std::optional<float>()> source);

private:
    AudioSession() = default;

    AudioSessionCategory category_ = AudioSessionCategory::soloAmbient;
    bool active_ = false;
};

} // namespace kit
