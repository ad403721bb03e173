#pragma once

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"

#include <optional>
#include <string>

namespace kit {

struct StoryboardElement;
class View;

// Reading storyboard attribute values; malformed values throw StoryboardError.
namespace storyboard {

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
