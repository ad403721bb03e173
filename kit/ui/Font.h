#pragma once

class QFont;

namespace kit {

// A system font at a size in points, regular or bold.
class Font {
public:
    constexpr Font() = default;
    static Font systemFont(double pointSize) { return Font(pointSize, false); }
    static Font boldSystemFont(double pointSize) { return Font(pointSize, true); }

    // Points map onto pixels (the platform's points are device-independent, like Qt's pixels).
    QFont toQFont() const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    constexpr Font(double pointSize, bool bold) : pointSize_(pointSize), bold_(bold) {}
    double pointSize_ = 17;
    bool bold_ = false;
};

} // namespace kit
