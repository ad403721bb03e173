/*
 * Reads the system's wall clock, which can jump when the system time is set, unless a test source
 * is in place.
 */
#include "kit/foundation/Clock.h"

#include <chrono>

namespace kit {

namespace {
std::function<double()>& source() {
    static std::function<double()> s;
    return s;
}
} // namespace

double Clock::now() {
    if (source())
        return source()();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Clock::setSourceForTesting(std::function<double()> s) {
    // An empty function brings the system clock back.
    source() = std::move(s);
}

} // namespace kit
