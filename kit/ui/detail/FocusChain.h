#pragma once

class QWidget;

namespace kit {

// The widgets the keyboard may reach in a window, and Tab's way through them. A widget is
// reachable when it is shown, enabled and takes Tab focus, and nothing lies over it: the dimmed
// backdrop of a presented sheet, alert or drawer covers everything behind it, the search results
// cover the screen they lie on, so Tab keeps inside what the user can click.
class FocusChain {
public:
    static bool reachable(const QWidget* widget);
    // Whether a click at the widget (its middle or a corner) would reach it or a part of it.
    static bool inSight(const QWidget* widget);
    // Moves the focus to the next (or previous) reachable widget of the window, from the
    // focused widget; false when there is none other. When the focused widget is going, the
    // window itself takes the focus.
    static bool move(QWidget* window, bool next);
};

} // namespace kit
