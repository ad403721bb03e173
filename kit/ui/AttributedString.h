#pragma once

#include "kit/ui/Color.h"
#include "kit/ui/Font.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

// Text with font and colour attributes over ranges (in UTF-16 code units, as Qt counts).
class AttributedString {
public:
    struct Attributes {
        std::optional<Font> font;
        std::optional<Color> foregroundColor;
    };
    struct Run {
        int location = 0;
        int length = 0;
        Attributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, Attributes attributes = {});

    const std::string& string() const { return text_; }
    const std::vector<Run>& runs() const { return runs_; }

private:
    std::string text_;
    std::vector<Run> runs_;
};

} // namespace kit
