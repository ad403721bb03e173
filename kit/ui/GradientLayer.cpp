/*
 * Fills the layer's frame with its colours, in the coordinates of the view being painted.
 */
#include "kit/ui/GradientLayer.h"

#include <QLinearGradient>
#include <QPainter>

namespace kit {

void GradientLayer::draw(QPainter& painter) const {
    if (colors_.empty() || frame_.isEmpty())
        return;
    const QRectF r(frame_.x(), frame_.y(), frame_.width(), frame_.height());
    // A single colour is filled flat, since the spread below would divide by size() - 1, which is
    // 0.
    if (colors_.size() == 1) {
        painter.fillRect(r, colors_.front().toQColor());
        return;
    }
    // Maps unit points into the frame: with x 10 and width 200, a start of 0.5 lands at 110.
    QLinearGradient g(QPointF(r.x() + startPoint_.x * r.width(), r.y() + startPoint_.y * r.height()),
                      QPointF(r.x() + endPoint_.x * r.width(), r.y() + endPoint_.y * r.height()));
    // The colours spread evenly from the start point to the end point.
    for (std::size_t i = 0; i < colors_.size(); ++i)
        g.setColorAt(double(i) / double(colors_.size() - 1), colors_[i].toQColor());
    painter.fillRect(r, g);
}

} // namespace kit
