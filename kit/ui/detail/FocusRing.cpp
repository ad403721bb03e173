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
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // The stroke lies on the rectangle's outline: inset by half its width, it stays inside.
    const double half = width / 2;
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), cornerRadius, cornerRadius);
    painter.restore();
}

QColor FocusRing::colorFor(const QWidget* widget) {
    return (widget ? widget->palette() : QApplication::palette())
        .color(QPalette::Active, QPalette::Highlight);
}

void FocusRing::focusIn(QWidget* widget, Qt::FocusReason reason) {
    bool wanted = false;
    if (focusable(widget)) {
        if (reason == Qt::PopupFocusReason) // coming back after a popup or a preview: as it was
            wanted = widget == lastMarked_;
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
        if (watched == target_) {
            lastMarked_ = target_;
            if (ring_)
                ring_->hide();
            target_ = nullptr;
        } else if (watched == lastMarked_ &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            lastMarked_ = nullptr;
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
