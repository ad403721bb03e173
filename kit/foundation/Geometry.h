/*
 * Defines the small geometry types that are passed by value and compared member by member. A Rect
 * keeps only an origin and a size; its middle and far edges are computed on demand, so they cannot
 * get out of step. The operations return new rectangles and leave the original as it was.
 */
#pragma once

#include <algorithm>

namespace kit {

// Plain value types for positions and extents, in points (device-independent pixels).

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    // A negative extent counts as empty, too.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Half-open, as on the phone platform: a point on the far edges is outside.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Strict comparisons mean that rectangles which only touch do not intersect: (0, 0, 10, 10)
    // and (10, 0, 5, 5) fail at 10 < 10. The empty checks are needed because a zero-sized
    // rectangle inside another would pass the edge tests.
    bool intersects(const Rect& r) const {
        return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() &&
               minY() < r.maxY();
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Extents stop at zero, but the origin still moves by the full inset: width 10 with 8 on both
    // sides gives width 0 at x + 8. Negative insets enlarge the rectangle.
    Rect insetBy(const EdgeInsets& i) const {
        return {origin.x + i.left, origin.y + i.top, std::max(0.0, size.width - i.left - i.right),
                std::max(0.0, size.height - i.top - i.bottom)};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace kit
