/*
 * Keeps the session's category and active flag, and reads the output volume. Both setters go
 * through the same library check before they store anything, so a throw leaves the old setting in
 * place.
 */
#include "kit/media/AudioSession.h"

#include "kit/foundation/Error.h"
#include "kit/media/detail/MediaLibrary.h"

namespace kit {

namespace {

std::function<std::optional<float>()>& volumeSource() {
    static std::function<std::optional<float>()> source;
    return source;
}

void requireAudioLibraries() {
    if (MediaLibrary::backend())
        return;
    throw Error(
        "kit.media", 1, "The audio libraries could not be loaded.",
        {{"module", Value(MediaLibrary::modulePath())}, {"reason", Value(MediaLibrary::loadError())}});
}

} // namespace

AudioSession& AudioSession::shared() {
    static AudioSession session;
    return session;
}

void AudioSession::setCategory(AudioSessionCategory category) {
    requireAudioLibraries();
    category_ = category;
}

// Deactivating needs no libraries and so cannot throw for lack of them. Activating again while
// active repeats the check but asks for no new output.
void AudioSession::setActive(bool active) {
    if (active) {
        requireAudioLibraries();
        // Asking for the output readies the sound server's connection before the first word.
        if (!active_)
            MediaLibrary::backend()->makeAudioOutput();
    }
    active_ = active;
}

// A test source comes first and keeps the backend from being asked at all; its empty answer is
// returned as it is.
std::optional<float> AudioSession::outputVolume() const {
    if (volumeSource())
        return volumeSource()();
    MediaBackend* backend = MediaLibrary::backend();
    return backend ? backend->outputVolume() : std::nullopt;
}

void AudioSession::setOutputVolumeForTesting(std::function<std::optional<float>()> source) {
    volumeSource() = std::move(source);
}

} // namespace kit
