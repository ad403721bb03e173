/*
 * Paints a switch over a checkable button that supplies clicks and keyboard input. on_ decides
 * what is drawn and is kept equal to the button's checked state from both sides: the clicked
 * handler copies it in, setOn pushes it out.
 */
#include "kit/ui/Switch.h"

#include "kit/ui/detail/PaintedButtonWidget.h"

#include <QAbstractButton>
#include <QPainter>

namespace kit {

Switch::Switch() : Control(new PaintedButtonWidget, Rect{0, 0, 51, 31}) {
    auto* w = static_cast<PaintedButtonWidget*>(widget());
    w->setCheckable(true);
    w->setFocusPolicy(Qt::TabFocus);
    w->paint = [this](QPainter& p) { draw(p); };
    QObject::connect(w, &QAbstractButton::clicked, w, [this](bool checked) {
        on_ = checked;
        setNeedsDisplay();
        sendActions(ValueChanged);
    });
}

void Switch::setOn(bool on, bool) {
    on_ = on;
    // setChecked emits toggled but not clicked, so the handler that sends ValueChanged stays out
    // of it; toggle() uses click() to go through that handler.
    static_cast<QAbstractButton*>(widget())->setChecked(on);
    setNeedsDisplay();
}

void Switch::toggle() {
    static_cast<QAbstractButton*>(widget())->click();
}

void Switch::draw(QPainter& painter) {
    const Rect b = bounds();
    const double h = std::min(b.height(), 31.0), w = std::min(b.width(), 51.0);
    const QRectF track((b.width() - w) / 2, (b.height() - h) / 2, w, h);
    const QColor on = (onTint_ ? *onTint_ : Color::fromRGB255(52, 199, 89)).toQColor();
    painter.setOpacity(isEnabled() ? 1 : 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on_ ? on : Color::fromWhite(0.47, 0.16).toQColor());
    painter.drawRoundedRect(track, h / 2, h / 2);
    const double knob = h - 4;
    // At 51 by 31 the knob is 27 wide, so x is 2 when off and 51 - 2 - 27 = 22 when on.
    const double x = on_ ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Color::fromWhite(0, 0.1).toQColor(), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace kit
