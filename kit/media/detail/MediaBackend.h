#pragma once

// What the media module offers the kit. The module (espeak-ng, Sonic, Qt Multimedia and
// libpulse) is loaded with dlopen on first use, so that starting the app loads none of them;
// this header is all the two sides share, and both are built from the same tree.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

using Samples = std::vector<std::int16_t>;

// One language a voice speaks, as the engine lists it: a tag such as "fr-fr" and the
// engine's priority for it (lower first).
struct VoiceLanguage {
    std::string tag;
    int priority = 0;
};

struct VoiceDescription {
    std::string identifier;
    std::string name;
    std::vector<VoiceLanguage> languages;
};

// A word as the engine marks it: where it starts in the samples, and where it stands in the
// text in the engine's own units (a 1-based position and a length, both in code points).
struct SynthesizedWord {
    std::int64_t sampleOffset = 0;
    int textPosition = 0;
    int textLength = 0;
};

struct SynthesisRequest {
    std::string text;            // UTF-8
    std::string voiceIdentifier; // empty: the engine's default voice
    double rateFactor = 1;       // times the engine's normal speaking speed
    // Set from another thread to abandon the synthesis early.
    std::shared_ptr<const std::atomic<bool>> cancelled;
};

struct SynthesisResult {
    std::shared_ptr<const Samples> samples; // mono, 16-bit
    int sampleRate = 0;
    std::vector<SynthesizedWord> words; // in order of their sample offsets
    std::string error;                  // empty when the samples are good
};

// Plays one buffer of samples on the sound device. Main thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // False when the device would not start.
    virtual bool start(std::shared_ptr<const Samples> samples, int sampleRate) = 0;
    // How many samples the device has taken so far; nothing once it has failed.
    virtual std::optional<std::int64_t> playedSamples() = 0;
    virtual void stop() = 0;
};

class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    // Any thread; the engine serialises its own use.
    virtual std::vector<VoiceDescription> voices() = 0;
    virtual SynthesisResult synthesize(const SynthesisRequest& request) = 0;
    // Main thread. Nothing when the machine has no sound output.
    virtual std::unique_ptr<AudioOutput> makeAudioOutput() = 0;
    // The default output's volume from 0 to 1 (muted: 0); nothing where no sound server
    // answers. Any thread.
    virtual std::optional<float> outputVolume() = 0;
};

// The module's one exported symbol: `extern "C" MediaBackend* kitMediaBackend(int version)`,
// which answers nothing when `version` is not the one it was built with.
inline constexpr int mediaBackendVersion = 1;
inline constexpr const char* mediaBackendEntryName = "kitMediaBackend";
using MediaBackendEntry = MediaBackend* (*)(int version);

} // namespace kit
