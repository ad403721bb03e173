/*
 * Holds a colour as four doubles and offers fixed colours, lookups by name and conversion to and
 * from Qt. Components are stored as given, without clamping, so callers must keep them between 0
 * and 1.
 */
#pragma once

#include <optional>
#include <string>

class QColor;

namespace kit {

// An RGBA colour with components from 0 to 1.
class Color {
public:
    // The default is transparent black, equal to clear().
    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha = 1)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    static Color fromWhite(double white, double alpha = 1) { return {white, white, white, alpha}; }
    // Dividing by a double keeps the fraction: 122 becomes about 0.478. Alpha is not on the 255
    // scale but stays from 0 to 1.
    static Color fromRGB255(int red, int green, int blue, double alpha = 1) {
        return {red / 255.0, green / 255.0, blue / 255.0, alpha};
    }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color darkGray() { return fromWhite(1.0 / 3.0); }
    static Color lightGray() { return fromWhite(2.0 / 3.0); }
    static Color gray() { return fromWhite(0.5); }
    static Color systemBlue() { return fromRGB255(0, 122, 255); }
    static Color systemRed() { return fromRGB255(255, 59, 48); }
    static Color lightText() { return fromWhite(1, 0.6); }
    static Color separator() { return {0.24, 0.24, 0.26, 0.29}; }

    // A colour of the app's colour table (resources/Colors.json), in the variant for the
    // current light or dark appearance; nothing when the name is unknown.
    static std::optional<Color> named(const std::string& name);
    // Takes the variant from the caller and ignores the current palette.
    static std::optional<Color> named(const std::string& name, bool dark);

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    // Replaces the alpha instead of multiplying it: lightText() with 0.5 ends at 0.5, not 0.3.
    Color withAlphaComponent(double alpha) const { return {red_, green_, blue_, alpha}; }

    QColor toQColor() const;
    static Color fromQColor(const QColor& c);

    // Compares the doubles exactly. QColor stores components with less precision, so a colour
    // converted there and back may differ from its original.
    friend bool operator==(const Color&, const Color&) = default;

private:
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
    double alpha_ = 0;
};

} // namespace kit
