/*
 * Runs a whole buffer of mono samples through a Sonic stream made for the one call, and collects
 * the result in chunks.
 */
#include "kit/media/detail/backend/TimeStretch.h"

#include <sonic.h>

#include <array>

namespace kit {

Samples TimeStretch::changeSpeed(const Samples& samples, int sampleRate, float speed) {
    sonicStream stream = sonicCreateStream(sampleRate, 1);
    if (!stream)
        return samples;
    sonicSetSpeed(stream, speed);
    sonicSetPitch(stream, 1.0f);
    sonicSetRate(stream, 1.0f);
    // Sonic only reads the samples it is given, whatever its signature says.
    sonicWriteShortToStream(stream, const_cast<short*>(samples.data()), static_cast<int>(samples.size()));
    // Makes Sonic give out the tail it still holds while waiting for more input; without it the
    // end of the sound would be missing.
    sonicFlushStream(stream);
    Samples out;
    // Only an estimate to spare reallocations: 16000 samples at speed 0.5 reserve 36096.
    out.reserve(static_cast<std::size_t>(static_cast<float>(samples.size()) / speed) + 4096);
    std::array<short, 4096> chunk;
    int read = 0;
    while ((read = sonicReadShortFromStream(stream, chunk.data(), static_cast<int>(chunk.size()))) > 0)
        out.insert(out.end(), chunk.begin(), chunk.begin() + read);
    sonicDestroyStream(stream);
    return out;
}

} // namespace kit
