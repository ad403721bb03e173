#include "kit/ui/lists/TableView.h"

#include "kit/ui/detail/FocusRing.h"
#include "kit/ui/lists/detail/TableInteraction.h"
#include "kit/ui/lists/detail/TableSwipe.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

// The table view's pointer, wheel and keyboard input.

namespace kit {

namespace {
// How far a press moves before it becomes a scroll or a swipe.
constexpr double kDragThreshold = 8;
} // namespace

// ---- events ----

void TableView::moveKeyRow(int step) {
    if (numberOfSections() == 0)
        return;
    // Without a row to move from, the first key press lands on the first row in sight.
    std::optional<IndexPath> from = keyRow_ ? keyRow_ : selected_;
    if (!from) {
        const auto shown = indexPathsForVisibleRows();
        const IndexPath first = shown.empty() ? IndexPath{0, 0} : shown.front();
        from = IndexPath{first.section, first.row - step};
    }
    IndexPath ip = *from;
    // Step over sections without rows.
    for (int guard = 0; guard < 100000; ++guard) {
        ip.row += step;
        if (ip.row < 0) {
            if (--ip.section < 0)
                return;
            ip.row = numberOfRows(ip.section);
            continue;
        }
        if (ip.row >= numberOfRows(ip.section)) {
            if (++ip.section >= numberOfSections())
                return;
            ip.row = -1;
            continue;
        }
        break;
    }
    if (keyRow_)
        if (auto old = cellForRow(*keyRow_); old && keyRow_ != selected_)
            old->setHighlighted(false);
    keyRow_ = ip;
    scrollToRow(ip, ScrollPosition::None, false);
    if (auto cell = cellForRow(ip))
        cell->setHighlighted(true);
    updateFocusRing();
}

bool TableView::handleEvent(QEvent* event) {
    if (!interaction_) // members going away send child events too
        return false;
    TableInteraction& in = *interaction_;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF pos = me->position();
        const Point contentPoint{pos.x(), pos.y() + contentOffset().y};
        if (me->button() == Qt::RightButton) {
            if (auto ip = indexPathForRow(contentPoint))
                showTrailingSwipeActions(*ip);
            event->accept();
            return true;
        }
        if (me->button() != Qt::LeftButton)
            return false;
        widget()->setFocus(Qt::MouseFocusReason);
        in.mode = TableInteraction::Mode::Pending;
        in.pressPos = pos;
        in.pressRow = indexPathForRow(contentPoint);
        in.startOffset = contentOffset().y;
        in.startReveal = swipe_ && in.pressRow == swipe_->row ? swipe_->reveal : 0;
        if (in.pressRow && !swipe_)
            if (auto cell = cellForRow(*in.pressRow);
                cell && cell->selectionStyle() != TableViewCell::SelectionStyle::None)
                cell->setHighlighted(true);
        if (in.pressRow && !swipe_ && previewShow_)
            in.previewHold.start();
        event->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (in.mode == TableInteraction::Mode::None || !(me->buttons() & Qt::LeftButton))
            return false;
        if (in.mode == TableInteraction::Mode::Previewing)
            return true;
        const QPointF d = me->position() - in.pressPos;
        if (in.mode == TableInteraction::Mode::Pending) {
            if (std::abs(d.x()) > kDragThreshold && std::abs(d.x()) > std::abs(d.y()) && in.pressRow) {
                if (!swipe_ || swipe_->row != *in.pressRow) {
                    hideSwipeActions(false);
                    beginSwipeDrag(*in.pressRow);
                    in.startReveal = 0;
                }
                in.mode = swipe_ ? TableInteraction::Mode::Swiping : TableInteraction::Mode::None;
            } else if (std::abs(d.y()) > kDragThreshold) {
                in.mode =
                    isScrollEnabled() ? TableInteraction::Mode::Scrolling : TableInteraction::Mode::None;
            }
            if (in.mode != TableInteraction::Mode::Pending)
                in.previewHold.stop();
            if (in.mode != TableInteraction::Mode::Pending && in.pressRow)
                if (auto cell = cellForRow(*in.pressRow); cell && selected_ != in.pressRow)
                    cell->setHighlighted(false);
        }
        if (in.mode == TableInteraction::Mode::Scrolling)
            scrollToY(in.startOffset - d.y());
        else if (in.mode == TableInteraction::Mode::Swiping && swipe_)
            setSwipeReveal(std::clamp(in.startReveal - d.x(), 0.0, frame().width()), false);
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || in.mode == TableInteraction::Mode::None)
            return false;
        const auto mode = in.mode;
        in.mode = TableInteraction::Mode::None;
        in.previewHold.stop();
        if (mode == TableInteraction::Mode::Previewing) {
            if (previewEnd_) {
                auto end = previewEnd_;
                end();
            }
            event->accept();
            return true;
        }
        if (in.pressRow)
            if (auto cell = cellForRow(*in.pressRow); cell && selected_ != in.pressRow)
                cell->setHighlighted(false);
        if (mode == TableInteraction::Mode::Swiping) {
            finishSwipeDrag();
        } else if (mode == TableInteraction::Mode::Pending) {
            const Point p{me->position().x(), me->position().y() + contentOffset().y};
            if (swipe_)
                hideSwipeActions();
            else if (in.pressRow && indexPathForRow(p) == in.pressRow) {
                // The detail button of a row reports itself instead of selecting the row.
                auto cell = cellForRow(*in.pressRow);
                const auto type = cell ? cell->accessoryType() : TableViewCell::AccessoryType::None;
                const bool detail = type == TableViewCell::AccessoryType::DetailButton ||
                                    type == TableViewCell::AccessoryType::DetailDisclosureButton;
                if (detail && !cell->accessoryView() &&
                    p.x >= frame().width() - cell->trailingInset_ - cell->accessoryWidth() && delegate_)
                    delegate_->accessoryButtonTapped(*this, *in.pressRow);
                else
                    tapRow(*in.pressRow);
            }
        }
        event->accept();
        return true;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        const QPoint px = we->pixelDelta();
        const QPoint ang = we->angleDelta();
        const double dx = !px.isNull() ? px.x() : ang.x() / 2.0;
        const double dy = !px.isNull() ? px.y() : ang.y() / 120.0 * 66;
        if (std::abs(dx) > std::abs(dy)) {
            // Two fingers moving left reveal the row's actions, moving right close them.
            const Point p{we->position().x(), we->position().y() + contentOffset().y};
            if (!swipe_) {
                if (dx >= 0)
                    return true;
                if (auto ip = indexPathForRow(p))
                    beginSwipeDrag(*ip);
                if (!swipe_)
                    return true;
                in.wheelReveal = 0;
            }
            in.wheelReveal = std::clamp(swipe_->reveal - dx, 0.0, frame().width());
            setSwipeReveal(in.wheelReveal, false);
            in.wheelSettle.start();
            event->accept();
            return true;
        }
        if (swipe_)
            hideSwipeActions();
        return ScrollView::handleEvent(event);
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (!keyboardFocus_ && ke->key() != Qt::Key_Escape) {
            keyboardFocus_ = true;
            updateFocusRing();
        }
        switch (ke->key()) {
        case Qt::Key_Down:
            moveKeyRow(1);
            return true;
        case Qt::Key_Up:
            moveKeyRow(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (swipe_) {
                performSwipeAction(0);
                return true;
            }
            if (keyRow_) {
                if (auto cell = cellForRow(*keyRow_))
                    cell->setHighlighted(false);
                tapRow(*keyRow_);
            }
            return true;
        case Qt::Key_Space:
            if (!keyRow_ || !previewShow_ || swipe_)
                return false;
            previewRow(*keyRow_);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Menu:
            if (keyRow_ && showTrailingSwipeActions(*keyRow_) && swipe_ && !swipe_->buttons.empty())
                swipe_->buttons.front()->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Right:
        case Qt::Key_Escape:
            if (!swipe_)
                return false;
            hideSwipeActions();
            widget()->setFocus();
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            if (isScrollEnabled())
                scrollToY(contentOffset().y +
                          (ke->key() == Qt::Key_PageDown ? 1 : -1) * frame().height() * 0.9);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (isScrollEnabled())
                scrollToY(ke->key() == Qt::Key_Home ? 0 : contentHeight());
            return true;
        default:
            return false;
        }
    }
    case QEvent::FocusIn:
        // Focus coming back from a popup or a preview keeps the ring as it was.
        if (const auto reason = static_cast<QFocusEvent*>(event)->reason(); reason != Qt::PopupFocusReason)
            keyboardFocus_ = FocusRing::marks(reason);
        updateFocusRing();
        return false;
    case QEvent::FocusOut:
        updateFocusRing();
        return false;
    case QEvent::ContextMenu:
        return true; // a right-click shows the swipe actions instead
    default:
        return ScrollView::handleEvent(event);
    }
}

} // namespace kit
