/*
 * Turns Qt events into scrolling, row taps, swipes and keyboard moves; handleEvent picks the
 * handler by event type. A left press opens a Pending gesture in interaction_, settleDrag turns it
 * into Scrolling, Swiping or None once it has moved far enough, and the release taps the row or
 * settles the swipe. Wheel and keys leave that mode alone and work on swipe_ and keyRow_ directly.
 * swipe_ is null unless a row's actions are open, and calls that begin or hide a swipe can change
 * it, so it has to be tested again after them.
 */
#include "kit/ui/lists/TableView.h"

#include "kit/ui/Button.h"
#include "kit/ui/detail/FocusRing.h"
#include "kit/ui/lists/detail/ListLayoutPass.h"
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
#include <utility>

// The table view's pointer, wheel and keyboard input.

namespace kit {

namespace {
// How far a press moves before it becomes a scroll or a swipe.
constexpr double kDragThreshold = 8;

// The button a row carries in its accessory view (a play button inside a ring, say), if any.
Button* accessoryButton(const TableViewCell& cell) {
    // Searches the accessory view and its subviews depth first with an explicit stack. The last
    // one pushed is looked at first, so of two sibling buttons the later subview wins. A hidden
    // button is passed over, though its subviews are still searched.
    std::vector<View*> views;
    if (auto accessory = cell.accessoryView())
        views.push_back(accessory.get());
    while (!views.empty()) {
        View* view = views.back();
        views.pop_back();
        if (auto* button = dynamic_cast<Button*>(view); button && !button->isHidden())
            return button;
        for (auto& sub : view->subviews())
            views.push_back(sub.get());
    }
    return nullptr;
}
} // namespace

// ---- events ----

void TableView::moveKeyRow(int step) {
    if (numberOfSections() == 0)
        return;
    // Without a row to move from, the first key press lands on the first row in sight.
    std::optional<IndexPath> from = keyRow_ ? keyRow_ : selected_;
    // Starts one step short of the target, as the loop below steps before it looks. With row 3
    // first in sight, Down starts from 2 and Up from 4, and both land on 3.
    if (!from) {
        const auto shown = indexPathsForVisibleRows();
        const IndexPath first = shown.empty() ? IndexPath{0, 0} : shown.front();
        from = IndexPath{first.section, first.row - step};
    }
    IndexPath ip = *from;
    // Step over sections without rows.
    for (int guard = 0; guard < 100000; ++guard) {
        ip.row += step;
        // Going up, the row becomes the previous section's row count, one past its last row: with
        // 4 rows it is set to 4 and the next round makes it 3. An empty section gives 0, which the
        // next round takes below zero again. Leaving the table at either end returns with keyRow_
        // unchanged.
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
    // The old row loses its highlight before keyRow_ moves on, unless it is also the selected row.
    if (keyRow_)
        if (auto old = cellForRow(*keyRow_); old && keyRow_ != selected_)
            old->setHighlighted(false);
    keyRow_ = ip;
    // Scrolls before the lookup, since cellForRow finds only rows that have a cell, and a row out
    // of sight may have none yet.
    scrollToRow(ip, ScrollPosition::None, false);
    if (auto cell = cellForRow(ip))
        cell->setHighlighted(true);
    updateFocusRing();
}

// Maps a position in the widget to one in the scrolled content: y 50 at offset 300 is content y
// 350.
Point TableView::contentPoint(const QPointF& position) const {
    return {position.x(), position.y() + contentOffset().y};
}

// Leaves pressRow set, because clickPressedRow still needs it after the release has removed the
// highlight.
void TableView::unhighlightPressedRow() {
    const auto& row = interaction_->pressRow;
    if (row)
        if (auto cell = cellForRow(*row); cell && selected_ != row)
            cell->setHighlighted(false);
}

bool TableView::handleEvent(QEvent* event) {
    if (!interaction_) // members going away send child events too
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePressEvent(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return mouseMoveEvent(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return mouseReleaseEvent(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return wheelEvent(static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
        return keyPressEvent(static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        focusInEvent(static_cast<QFocusEvent*>(event));
        return false;
    // Only the ring is refreshed; keyboardFocus_ keeps its value until the next FocusIn or key
    // press decides it.
    case QEvent::FocusOut:
        updateFocusRing();
        return false;
    case QEvent::ContextMenu:
        return true; // a right-click shows the swipe actions instead
    case QEvent::Show:
        pass_->shown([this] { layoutVisible(); });
        return ScrollView::handleEvent(event);
    default:
        return ScrollView::handleEvent(event);
    }
}

// ---- mouse ----

bool TableView::mousePressEvent(QMouseEvent* event) {
    const Point point = contentPoint(event->position());
    if (event->button() == Qt::RightButton) {
        if (auto ip = indexPathForRow(point))
            showTrailingSwipeActions(*ip);
        event->accept();
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    widget()->setFocus(Qt::MouseFocusReason);
    TableInteraction& in = *interaction_;
    in.mode = TableInteraction::Mode::Pending;
    in.pressPos = event->position();
    in.pressRow = indexPathForRow(point);
    // The starting values are recorded once and drags are measured from them, so mouseMoveEvent
    // needs no running total.
    in.startOffset = contentOffset().y;
    // A press on the row that is already open carries on from its present reveal: opened to 120, a
    // drag of 30 to the left gives 150. Any other row starts from 0.
    in.startReveal = swipe_ && in.pressRow == swipe_->row ? swipe_->reveal : 0;
    // With actions open the press gives no highlight and starts no preview, since a click then
    // only closes them.
    if (in.pressRow && !swipe_) {
        if (auto cell = cellForRow(*in.pressRow);
            cell && cell->selectionStyle() != TableViewCell::SelectionStyle::None)
            cell->setHighlighted(true);
        if (previewShow_)
            in.previewHold.start();
    }
    event->accept();
    return true;
}

bool TableView::mouseMoveEvent(QMouseEvent* event) {
    TableInteraction& in = *interaction_;
    if (in.mode == TableInteraction::Mode::None || !(event->buttons() & Qt::LeftButton))
        return false;
    // While a preview is up, moves are taken but ignored, so moving the pointer starts neither a
    // scroll nor a swipe.
    if (in.mode == TableInteraction::Mode::Previewing)
        return true;
    const QPointF d = event->position() - in.pressPos;
    if (in.mode == TableInteraction::Mode::Pending)
        settleDrag(d);
    // Both follow the pointer from the press: 40 upwards from offset 200 scrolls to 240. Dragging
    // a swipe back to 0 closes it and clears swipe_, so the rest of that drag does nothing, though
    // the mode is still Swiping.
    if (in.mode == TableInteraction::Mode::Scrolling)
        scrollToY(in.startOffset - d.y());
    else if (in.mode == TableInteraction::Mode::Swiping && swipe_)
        setSwipeReveal(std::clamp(in.startReveal - d.x(), 0.0, frame().width()), false);
    event->accept();
    return true;
}

// A press that has moved far enough becomes a swipe of its row (sideways) or a scroll.
void TableView::settleDrag(const QPointF& moved) {
    TableInteraction& in = *interaction_;
    // Sideways needs a pressed row and more x than y: (-12, 5) swipes, (9, 20) scrolls, and (6, 7)
    // stays Pending, so a release there still counts as a click.
    if (std::abs(moved.x()) > kDragThreshold && std::abs(moved.x()) > std::abs(moved.y()) && in.pressRow) {
        // Another row's actions close first and without animation, because beginSwipeDrag replaces
        // swipe_.
        if (!swipe_ || swipe_->row != *in.pressRow) {
            hideSwipeActions(false);
            beginSwipeDrag(*in.pressRow);
            in.startReveal = 0;
        }
        // beginSwipeDrag leaves swipe_ null when the row offers no actions. The mode is then None,
        // which makes further moves and the release do nothing until the next press.
        in.mode = swipe_ ? TableInteraction::Mode::Swiping : TableInteraction::Mode::None;
    } else if (std::abs(moved.y()) > kDragThreshold) {
        in.mode = isScrollEnabled() ? TableInteraction::Mode::Scrolling : TableInteraction::Mode::None;
    }
    // Once the press is no longer a click, the hold timer and the highlight must go here; a
    // release in mode None returns too early to do it.
    if (in.mode != TableInteraction::Mode::Pending) {
        in.previewHold.stop();
        unhighlightPressedRow();
    }
}

bool TableView::mouseReleaseEvent(QMouseEvent* event) {
    TableInteraction& in = *interaction_;
    if (event->button() != Qt::LeftButton || in.mode == TableInteraction::Mode::None)
        return false;
    // Reset before any callback runs, so that code called from here finds no gesture under way.
    const auto mode = std::exchange(in.mode, TableInteraction::Mode::None);
    in.previewHold.stop();
    if (mode == TableInteraction::Mode::Previewing) {
        if (previewEnd_) {
            // Called through a copy, so the function stays alive even if the call replaces or
            // clears previewEnd_.
            auto end = previewEnd_;
            end();
        }
    } else {
        unhighlightPressedRow();
        if (mode == TableInteraction::Mode::Swiping)
            finishSwipeDrag();
        else if (mode == TableInteraction::Mode::Pending)
            clickPressedRow(contentPoint(event->position()));
    }
    event->accept();
    return true;
}

// A press let go where it began: it closes revealed actions, else taps its row, or the row's
// detail button, which reports itself instead of selecting the row.
void TableView::clickPressedRow(Point point) {
    const auto row = interaction_->pressRow;
    if (swipe_) {
        hideSwipeActions();
        return;
    }
    // A click may drift by up to the threshold, enough to end on the neighbouring row; that taps
    // neither.
    if (!row || indexPathForRow(point) != row)
        return;
    auto cell = cellForRow(*row);
    const auto type = cell ? cell->accessoryType() : TableViewCell::AccessoryType::None;
    const bool detail = type == TableViewCell::AccessoryType::DetailButton ||
                        type == TableViewCell::AccessoryType::DetailDisclosureButton;
    // The button's area reaches from its left edge to the right end of the row: at width 320,
    // inset 20 and accessory width 40 it starts at x 260. A custom accessory view has no such
    // area. cell is not null when detail is true, as a missing cell counts as type None.
    if (detail && !cell->accessoryView() &&
        point.x >= frame().width() - cell->trailingInset_ - cell->accessoryWidth() && delegate_)
        delegate_->accessoryButtonTapped(*this, *row);
    else
        tapRow(*row);
}

// ---- wheel ----

bool TableView::wheelEvent(QWheelEvent* event) {
    // Pixel deltas are used when there are any; otherwise wheel angles are scaled, so a notch of
    // 120 gives 66 vertically or 60 sideways. dy only helps to tell the direction here, as the
    // base class is handed the event itself.
    const QPoint px = event->pixelDelta();
    const QPoint ang = event->angleDelta();
    const double dx = !px.isNull() ? px.x() : ang.x() / 2.0;
    const double dy = !px.isNull() ? px.y() : ang.y() / 120.0 * 66;
    // A sideways movement is not passed to the scroll view, even over a row without actions. Equal
    // deltas count as vertical.
    if (std::abs(dx) > std::abs(dy)) {
        if (swipeByWheel(dx, contentPoint(event->position())))
            event->accept();
        return true;
    }
    if (swipe_)
        hideSwipeActions();
    return ScrollView::handleEvent(event);
}

// Two fingers moving left reveal the row's actions, moving right close them; they settle once
// the fingers stop.
bool TableView::swipeByWheel(double dx, Point point) {
    if (!swipe_ && dx < 0)
        if (auto ip = indexPathForRow(point))
            beginSwipeDrag(*ip);
    if (!swipe_)
        return false;
    TableInteraction& in = *interaction_;
    // dx is negative to the left: -30 at a reveal of 50 gives 80. A result of 0 closes the swipe
    // inside setSwipeReveal.
    in.wheelReveal = std::clamp(swipe_->reveal - dx, 0.0, frame().width());
    setSwipeReveal(in.wheelReveal, false);
    in.wheelSettle.start();
    return true;
}

// ---- keyboard ----

bool TableView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The first key after a mouse click brings the focus ring back; Escape alone does not.
    if (!keyboardFocus_ && key != Qt::Key_Escape) {
        keyboardFocus_ = true;
        updateFocusRing();
    }
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        moveKeyRow(key == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!pressKeyRowButton())
            openKeyRow();
        return true;
    case Qt::Key_Space:
        // Space is reported as handled only when it did something, unlike Enter.
        return pressKeyRowButton() || previewKeyRow();
    case Qt::Key_Left:
    case Qt::Key_Menu:
        revealKeyRowActions();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Escape:
        // With no swipe open these keys return false and stay free for other use.
        return closeSwipeByKey();
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_End:
        scrollByKey(key);
        return true;
    default:
        return false;
    }
}

// The keyboard reaches a button inside a row through its row: Enter or Space presses it.
bool TableView::pressKeyRowButton() {
    // With actions open, Enter belongs to the first action in openKeyRow, so the row's own button
    // steps aside.
    if (!keyRow_ || swipe_)
        return false;
    auto cell = cellForRow(*keyRow_);
    Button* button = cell ? accessoryButton(*cell) : nullptr;
    if (!button || !button->isEnabled())
        return false;
    button->performClick();
    return true;
}

void TableView::openKeyRow() {
    if (swipe_) {
        performSwipeAction(0);
        return;
    }
    if (!keyRow_)
        return;
    // Takes back the highlight that moveKeyRow gave the row before tapping it.
    if (auto cell = cellForRow(*keyRow_))
        cell->setHighlighted(false);
    tapRow(*keyRow_);
}

bool TableView::previewKeyRow() {
    if (!keyRow_ || !previewShow_ || swipe_)
        return false;
    previewRow(*keyRow_);
    return true;
}

// The actions open with the keyboard on the first of them.
void TableView::revealKeyRowActions() {
    // showTrailingSwipeActions is also true when the row is already open, so pressing the key
    // again just returns the focus to the first button.
    if (keyRow_ && showTrailingSwipeActions(*keyRow_) && swipe_ && !swipe_->buttons.empty())
        swipe_->buttons.front()->setFocus(Qt::TabFocusReason);
}

bool TableView::closeSwipeByKey() {
    if (!swipe_)
        return false;
    hideSwipeActions();
    // The focus may be on one of the action buttons, which are about to go, so the table takes it
    // back.
    widget()->setFocus();
    return true;
}

void TableView::scrollByKey(int key) {
    if (!isScrollEnabled())
        return;
    // End asks for the full content height, and placeInSight brings that back to the last
    // screenful: content 2000 in a height of 500 ends at 1500. A page is nine tenths of the
    // height, 450 here, so 50 of the old content stays in sight.
    if (key == Qt::Key_Home || key == Qt::Key_End)
        scrollToY(key == Qt::Key_Home ? 0 : contentHeight());
    else
        scrollToY(contentOffset().y + (key == Qt::Key_PageDown ? 1 : -1) * frame().height() * 0.9);
}

void TableView::focusInEvent(QFocusEvent* event) {
    // Focus coming back from a popup or a preview keeps the ring as it was.
    if (const auto reason = event->reason(); reason != Qt::PopupFocusReason)
        keyboardFocus_ = FocusRing::marks(reason);
    updateFocusRing();
}

} // namespace kit
