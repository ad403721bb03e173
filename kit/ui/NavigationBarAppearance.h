#pragma once

#include "kit/ui/Color.h"

#include <optional>

namespace kit {

// How a navigation bar looks: its background and the colour of its title.
struct NavigationBarAppearance {
    std::optional<Color> backgroundColor;
    // The title text attributes' foreground colour.
    std::optional<Color> titleForegroundColor;

    bool operator==(const NavigationBarAppearance&) const = default;
};

} // namespace kit
