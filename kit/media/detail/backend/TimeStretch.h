#pragma once

#include "kit/media/detail/MediaBackend.h"

namespace kit {

// Changes the speed of speech samples without changing their pitch, with Sonic.
class TimeStretch {
public:
    // speed < 1 slows down: 0.5 gives twice as many samples.
    static Samples changeSpeed(const Samples& samples, int sampleRate, float speed);
};

} // namespace kit
