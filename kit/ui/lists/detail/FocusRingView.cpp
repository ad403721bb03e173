#include "kit/ui/lists/detail/FocusRingView.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace kit {

FocusRingView::FocusRingView() : View(Rect{}) {
    widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget()->setFocusPolicy(Qt::NoFocus);
    setUserInteractionEnabled(false);
}

void FocusRingView::draw(QPainter& painter) {
    const Rect b = bounds();
    if (b.width() < 4 || b.height() < 4)
        return;
    QPen pen(widget()->palette().color(QPalette::Active, QPalette::Highlight), 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path: a path 1 point in keeps the whole ring inside.
    painter.drawRoundedRect(QRectF(1, 1, b.width() - 2, b.height() - 2), 3, 3);
}

} // namespace kit
