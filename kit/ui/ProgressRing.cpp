/*
 * Paints progress as a pie over a full track disc; setProgress stores the raw value and
 * filledFraction bounds it for drawing.
 */
#include "kit/ui/ProgressRing.h"

#include <QPainter>

#include <cmath>

namespace kit {

ProgressRing::ProgressRing() : View(Rect{}) {}

ProgressRing::ProgressRing(const Rect& frame) : View(frame) {}

void ProgressRing::setProgress(double progress) {
    progress_ = progress;
    setNeedsDisplay();
}

double ProgressRing::filledFraction() const {
    // NaN needs its own test, as clamp would pass it through.
    if (std::isnan(progress_))
        return 0;
    return std::clamp(progress_, 0.0, 1.0);
}

void ProgressRing::draw(QPainter& painter) {
    const Rect b = bounds();
    const double d = std::min(b.width(), b.height());
    if (d <= 0)
        return;
    // The largest centred circle: in 100 by 60 it is 60 wide and starts at x 20.
    const QRectF disc((b.width() - d) / 2, (b.height() - d) / 2, d, d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor_.toQColor());
    painter.drawEllipse(disc);
    const double f = filledFraction();
    if (f <= 0)
        return;
    painter.setBrush(tintColor().toQColor());
    if (f >= 1)
        painter.drawEllipse(disc);
    else // Qt's angles are in sixteenths of a degree, counter-clockwise from three o'clock
        painter.drawPie(disc, 90 * 16, -int(std::lround(f * 360 * 16)));
}

} // namespace kit
