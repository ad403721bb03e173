/*
 * Passes user events to the registered handlers and combines the enabled, selected and highlighted
 * flags into one state mask.
 */
#include "kit/ui/Control.h"

#include <QWidget>

namespace kit {

void Control::addAction(unsigned events, Action action) {
    actions_.emplace_back(events, std::move(action));
}

void Control::sendActions(Event event) {
    // A handler may add or remove actions, or drop the last reference to this control.
    auto keep = weak_from_this().lock();
    // Iterating over a copy means that a handler added during the dispatch waits for the next
    // event, and one removed still runs in this one.
    auto actions = actions_;
    // A mask may join events: TouchUpInside | ValueChanged is 64 + 4096 = 4160 and matches either.
    for (auto& [events, action] : actions)
        if ((events & event) && action)
            action(this);
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    widget()->setEnabled(enabled);
    changed_();
}

void Control::setSelected(bool selected) {
    changed_.assign(selected_, selected);
}

void Control::setHighlighted(bool highlighted) {
    changed_.assign(highlighted_, highlighted);
}

unsigned Control::state() const {
    unsigned s = Normal;
    if (highlighted_)
        s |= Highlighted;
    if (!enabled_)
        s |= Disabled;
    if (selected_)
        s |= Selected;
    return s;
}

} // namespace kit
