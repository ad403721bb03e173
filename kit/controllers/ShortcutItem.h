#pragma once

#include <string>

namespace kit {

// A quick action offered by the desktop entry (and the command line's --shortcut).
struct ShortcutItem {
    std::string type;
    std::string localizedTitle;

    bool operator==(const ShortcutItem&) const = default;
};

} // namespace kit
