#pragma once

#include <functional>

namespace bench {

// Runs `start`, which begins speaking, and spins the main queue until the first samples of
// that utterance went to the sound output (or, without one, to the pacing timer); answers the
// seconds from the call. Throws when no samples come within ten seconds.
double secondsToFirstSamples(const std::function<void()>& start);

} // namespace bench
