#include "kit/ui/detail/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

namespace kit {

namespace {
// Lies over the focused widget, as its last child, and lets every pointer event through.
class RingWidget : public QWidget {
public:
    explicit RingWidget(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("kitFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FocusRing::draw(painter, QRectF(rect()), FocusRing::colorFor(parentWidget()));
    }
};

constexpr const char* wasMarkedProperty = "kitFocusRingWasMarked";

bool focusable(const QWidget* widget) {
    return widget && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->property(FocusRing::drawsOwnRingProperty).toBool();
}
} // namespace

FocusRing::FocusRing() : QObject(qApp) {
    // Focus events carry how the focus came; only they are looked at.
    qApp->installEventFilter(this);
}

bool FocusRing::marks(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

void FocusRing::install() {
    static FocusRing* ring = nullptr;
    if (!ring && qApp)
        ring = new FocusRing;
}

void FocusRing::draw(QPainter& painter, const QRectF& bounds, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Each stroke lies on a rectangle's outline: inset by half its width, it stays inside.
    const double half = width / 2;
    painter.setPen(QPen(color, width));
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), cornerRadius, cornerRadius);
    // A white line inside the coloured one: the ring shows on backgrounds of the highlight's own
    // colour too (the blue bars, the drawer's gradient), where the coloured line alone is lost.
    const double inset = width + haloWidth / 2;
    painter.setPen(QPen(Qt::white, haloWidth));
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - half,
                            cornerRadius - half);
    painter.restore();
}

QColor FocusRing::colorFor(const QWidget* widget) {
    return (widget ? widget->palette() : QApplication::palette())
        .color(QPalette::Active, QPalette::Highlight);
}

void FocusRing::focusIn(QWidget* widget, Qt::FocusReason reason) {
    bool wanted = false;
    if (focusable(widget)) {
        if (reason == Qt::PopupFocusReason) // coming back after a popup or a sheet: as it was
            wanted = widget->property(wasMarkedProperty).toBool();
        else if (qobject_cast<const QLineEdit*>(widget))
            wanted = reason != Qt::ActiveWindowFocusReason;
        else
            wanted = marks(reason);
    }
    target_ = wanted ? widget : nullptr;
    if (!target_) {
        if (ring_)
            ring_->hide();
        return;
    }
    if (!ring_)
        ring_ = new RingWidget(target_);
    else
        ring_->setParent(target_);
    place();
}

void FocusRing::place() {
    if (!target_ || !ring_)
        return;
    ring_->setGeometry(target_->rect());
    ring_->raise();
    ring_->show();
    ring_->update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto* widget = qobject_cast<QWidget*>(watched))
            focusIn(widget, static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::FocusOut:
        // Each widget remembers whether it was marked when it lost the focus, for when a sheet
        // over it (or a sheet over that sheet) gives the focus back.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && focusable(widget))
            widget->setProperty(wasMarkedProperty, watched == target_);
        if (watched == target_) {
            if (ring_)
                ring_->hide();
            target_ = nullptr;
        }
        break;
    case QEvent::Resize:
    case QEvent::ChildAdded:
        if (watched == target_)
            place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kit
