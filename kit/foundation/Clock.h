#pragma once

#include <functional>

namespace kit {

// The current time in seconds since 1970; tests replace the source.
class Clock {
public:
    static double now();
    // Seconds since 1 January 2001 UTC, the platform's reference date.
    static double nowSinceReferenceDate() { return now() - 978307200.0; }
    static void setSourceForTesting(std::function<double()> source);
};

} // namespace kit
