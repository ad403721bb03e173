#pragma once

#include "kit/ui/Color.h"

#include <optional>

namespace kit {

// Values every segmented control the storyboard makes starts from (the app sets them at launch).
struct SegmentedControlAppearance {
    std::optional<Color> tintColor;

    static SegmentedControlAppearance& appearance() {
        static SegmentedControlAppearance proxy;
        return proxy;
    }
};

} // namespace kit
