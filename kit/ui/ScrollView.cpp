/*
 * Scrolls a child widget vertically inside the view. Wheel, keys, scroll bar and setContentOffset
 * all end in scrollToY, which clamps the position, stores it as the bounds origin, moves the
 * content widget the opposite way, syncs the scroll bar and calls contentOffsetDidChange. Changes
 * of content size or layout pull the position back into range through the same method.
 */
#include "kit/ui/ScrollView.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
constexpr int kMaxWidgetExtent = 16'000'000; // below Qt's widget size limit
constexpr int kScrollBarWidth = 10;
} // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    QWidget* w = widget();
    w->setFocusPolicy(Qt::StrongFocus);
    content_ = new QWidget(w);
    content_->setObjectName(QStringLiteral("scrollContent"));
    content_->show();
    scrollBar_ = new QScrollBar(Qt::Vertical, w);
    scrollBar_->hide();
    QObject::connect(scrollBar_, &QScrollBar::valueChanged, w, [this](int v) {
        // The bar holds whole numbers and the offset may not: at 10.4 the bar shows 10, and that
        // must not count as a request to scroll.
        if (std::lround(contentOffset().y) != v)
            scrollToY(v);
    });
}

ScrollView::~ScrollView() = default;

double ScrollView::maximumOffsetY() const {
    // Content 500 high in a frame of 300 can scroll by 200; content that fits gives 0.
    return std::max(0.0, contentSize_.height - frame().height());
}

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
    // The content widget is at least as large as the frame, so short content still fills the view.
    content_->resize(int(std::ceil(std::max(size.width, frame().width()))),
                     std::min(kMaxWidgetExtent, int(std::ceil(std::max(size.height, frame().height())))));
    // Shrinking content can strand the position: at 700 in a frame of 300, a new height of 600
    // brings it back to 300.
    if (contentOffset().y > maximumOffsetY())
        scrollToY(maximumOffsetY());
    updateScrollIndicator();
}

void ScrollView::scrollToY(double y) {
    y = std::clamp(y, 0.0, maximumOffsetY());
    setBoundsOrigin({0, y});
    content_->move(0, -int(std::lround(y)));
    updateScrollIndicator();
    contentOffsetDidChange();
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // A running animation would keep writing its own positions over the new one. It is deleted
    // later because this call may come from one of its steps, by way of contentOffsetDidChange.
    if (scrollAnimation_) {
        scrollAnimation_->stop();
        scrollAnimation_->deleteLater();
        scrollAnimation_ = nullptr;
    }
    // A view that is not visible jumps straight to the target. Only the y of the offset is used in
    // either case.
    if (!animated || !widget()->isVisible()) {
        scrollToY(offset.y);
        return;
    }
    scrollAnimation_ = new QVariantAnimation(widget());
    scrollAnimation_->setStartValue(contentOffset().y);
    scrollAnimation_->setEndValue(offset.y);
    scrollAnimation_->setDuration(250);
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(scrollAnimation_, &QVariantAnimation::valueChanged, widget(),
                     [this](const QVariant& v) { scrollToY(v.toDouble()); });
    scrollAnimation_->start();
}

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    updateScrollIndicator();
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
    showsIndicator_ = shows;
    updateScrollIndicator();
}

void ScrollView::updateScrollIndicator() {
    const Rect b = bounds();
    const int maxY = int(std::ceil(maximumOffsetY()));
    // Signals stay blocked while range and value change, or the bar would call scrollToY in the
    // middle of its own update.
    scrollBar_->blockSignals(true);
    scrollBar_->setRange(0, maxY);
    scrollBar_->setPageStep(std::max(1, int(b.height())));
    scrollBar_->setSingleStep(44);
    scrollBar_->setValue(int(std::lround(b.y())));
    scrollBar_->blockSignals(false);
    scrollBar_->setGeometry(int(b.width()) - kScrollBarWidth, 0, kScrollBarWidth, int(b.height()));
    scrollBar_->setVisible(maxY > 0 && scrollEnabled_ && showsIndicator_ && widget()->isVisible());
    scrollBar_->raise();
}

void ScrollView::layoutSubviews() {
    View::layoutSubviews();
    content_->resize(
        int(std::ceil(std::max(contentSize_.width, frame().width()))),
        std::min(kMaxWidgetExtent, int(std::ceil(std::max(contentSize_.height, frame().height())))));
    if (contentOffset().y > maximumOffsetY())
        scrollToY(maximumOffsetY());
    updateScrollIndicator();
}

bool ScrollView::handleEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel: {
        if (!scrollEnabled_)
            return false;
        auto* we = static_cast<QWheelEvent*>(event);
        const QPoint px = we->pixelDelta();
        // Touchpads that report pixels are followed exactly; otherwise a wheel notch of 120 units
        // moves 66. Turning the wheel down gives a negative delta, so subtracting it raises the
        // offset.
        const double dy = !px.isNull() ? px.y() : we->angleDelta().y() / 120.0 * 66;
        scrollToY(contentOffset().y - dy);
        event->accept();
        return true;
    }
    case QEvent::KeyPress: {
        if (!scrollEnabled_)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        switch (ke->key()) {
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            // Moves nine tenths of the frame, leaving some overlap: 270 in a frame of 300.
            scrollToY(contentOffset().y + (ke->key() == Qt::Key_PageDown ? 1 : -1) * frame().height() * 0.9);
            return true;
        case Qt::Key_Home:
            scrollToY(0);
            return true;
        case Qt::Key_End:
            scrollToY(maximumOffsetY());
            return true;
        default:
            return false;
        }
    }
    case QEvent::Show:
        // The scroll bar's visibility depends on the view being visible, so it is worked out again
        // here.
        updateScrollIndicator();
        return false;
    default:
        return false;
    }
}

} // namespace kit
