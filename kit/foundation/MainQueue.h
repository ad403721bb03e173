#pragma once

#include <functional>

namespace kit {

// Work handed to the main thread's event loop.
class MainQueue {
public:
    // Runs `work` on the main thread after `seconds` (0: at the next turn of the loop).
    static void asyncAfter(double seconds, std::function<void()> work);
    static void async(std::function<void()> work) { asyncAfter(0, std::move(work)); }
    // Runs the event loop until `seconds` have passed (tests).
    static void runFor(double seconds);
};

} // namespace kit
