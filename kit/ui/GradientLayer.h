#pragma once

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"

#include <vector>

class QPainter;

namespace kit {

// A linear colour gradient drawn behind a view's content (see View::Layer::insertSublayer).
// Start and end points are in the layer's unit coordinates: (0, 0) top left, (1, 1) bottom right.
class GradientLayer {
public:
    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors) { colors_ = std::move(colors); }
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point p) { startPoint_ = p; }
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point p) { endPoint_ = p; }
    // In the coordinates of the view that holds the layer.
    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }

private:
    void draw(QPainter& painter) const;
    friend class View;

    std::vector<Color> colors_;
    Point startPoint_{0.5, 0};
    Point endPoint_{0.5, 1};
    Rect frame_;
};

} // namespace kit
