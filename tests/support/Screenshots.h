#pragma once

#include <string>

namespace kit {
class Window;
}

namespace test {

// Lays the window out, lets pending animations and paints run, and saves it as
// build/screenshots/<name>.png for people to look at; false when it could not be saved.
bool saveScreenshot(kit::Window& window, const std::string& name);

} // namespace test
