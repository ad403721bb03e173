#pragma once

#include <functional>

namespace test {

// Spins the main thread's event loop until `done` holds or the time runs out; answers `done`.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000);

} // namespace test
