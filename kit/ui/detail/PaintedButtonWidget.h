#pragma once

#include <QAbstractButton>
#include <QPainter>

#include <functional>

namespace kit {

// The Qt button behind a kit control: it brings focus, keyboard and accessibility, and leaves the
// drawing to the control.
class PaintedButtonWidget : public QAbstractButton {
public:
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (paint)
            paint(painter);
    }
};

} // namespace kit
