#pragma once

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

struct StoryboardElement;
class View;

// Reading storyboard attribute values; malformed values throw StoryboardError.
namespace storyboard {

// One name an attribute takes, and the value it stands for.
template <typename T> struct Named {
    std::string_view name;
    T value;
};

// The value that `text` names in the table, else nothing (for attributes whose other values are
// ignored).
template <typename T, std::size_t N>
std::optional<T> lookupName(std::string_view text, const Named<T> (&names)[N]) {
    for (auto& named : names)
        if (named.name == text)
            return named.value;
    return std::nullopt;
}

[[noreturn]] void failBadValue(const std::string& what, const std::string& text);

// The value that `text` names in the table; any other text throws StoryboardError
// ("bad <what> '<text>'").
template <typename T, std::size_t N>
T parseName(const std::string& text, const Named<T> (&names)[N], const std::string& what) {
    if (auto value = lookupName(text, names))
        return *value;
    failBadValue(what, text);
}

// "white", "clear", "black", "darkGray", "lightGray", "#RRGGBB", "#RRGGBBAA" or a named colour.
Color parseColor(const std::string& text);
// "x y width height".
Rect parseRect(const std::string& text);
double parseNumber(const std::string& text);
bool parseBool(const std::string& text);
// A number, or names joined by spaces: flexibleWidth flexibleHeight flexibleLeftMargin ... ("fill" = 18).
unsigned parseAutoresizing(const std::string& text);

// The attributes every view takes: frame, autoresizing, tag, hidden, alpha, backgroundColor,
// tintColor, accessibilityIdentifier, clipsToBounds, cornerRadius.
void applyViewAttributes(View& view, const StoryboardElement& element);

} // namespace storyboard
} // namespace kit
