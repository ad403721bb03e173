#pragma once

#include <functional>

namespace kit {

// Drives a transition: `step` gets the progress from 0 to 1, `done` runs once at the end.
// Without animation both run at once, before the call returns.
void runTransition(bool animated, double duration, std::function<void(double)> step,
                   std::function<void()> done);

} // namespace kit
