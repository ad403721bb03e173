#include "kit/ui/detail/FocusChain.h"

#include <QApplication>
#include <QWidget>

namespace kit {

namespace {
// Whether a click at the widget's point would reach it (or a part of it).
bool hitAt(const QWidget* widget, QPoint point) {
    QWidget* window = widget->window();
    const QWidget* hit = window->childAt(widget->mapTo(window, point));
    return hit && (hit == widget || widget->isAncestorOf(hit));
}
} // namespace

bool FocusChain::reachable(const QWidget* widget) {
    return widget && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() &&
           inSight(widget);
}

bool FocusChain::inSight(const QWidget* widget) {
    if (!widget || widget->isWindow() || !widget->isVisible())
        return false;
    const QRect area = widget->rect();
    if (area.width() < 1 || area.height() < 1)
        return false;
    // Its middle, else a point near each corner: a control half under a bar still counts.
    const int inX = std::min(2, area.width() / 2), inY = std::min(2, area.height() / 2);
    for (QPoint point :
         {area.center(), QPoint(area.left() + inX, area.top() + inY),
          QPoint(area.right() - inX, area.top() + inY), QPoint(area.left() + inX, area.bottom() - inY),
          QPoint(area.right() - inX, area.bottom() - inY)})
        if (hitAt(widget, point))
            return true;
    return false;
}

bool FocusChain::move(QWidget* window, bool next) {
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != window)
        start = window;
    // The focused widget is going (its screen was popped, say): the window keeps the focus, as
    // desktops do, rather than a widget the user did not choose (the search field would start a
    // search). Presented screens give the focus back themselves before they go.
    if (start != window && !start->isVisible()) {
        window->setFocus(Qt::OtherFocusReason);
        return true;
    }
    QWidget* candidate = start;
    // The chain holds every widget of the window, shown or not, and closes on itself.
    for (;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == start)
            return false;
        if (reachable(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

} // namespace kit
