#pragma once

#include <memory>

namespace kit {
class NavigationController;
class SplitViewController;
class Window;
} // namespace kit

// The window as the storyboard lays it out: a split view at the root, a navigation
// controller around the home screen first, one around a conjugation screen last.
// Each answers null where the window is not laid out that way.
class WindowLayout {
public:
    static kit::SplitViewController* split(const std::shared_ptr<kit::Window>& window);
    static kit::NavigationController* primary(const std::shared_ptr<kit::Window>& window);
    static kit::NavigationController* secondary(const std::shared_ptr<kit::Window>& window);
};
