#pragma once

#include "kit/ui/ChangeNotifier.h"
#include "kit/ui/View.h"

#include <functional>
#include <vector>

namespace kit {

// A view that sends actions for user events (touch-up-inside, value changed) to its handlers.
class Control : public View {
public:
    // Values as on the phone platform.
    enum Event : unsigned { TouchUpInside = 1u << 6, ValueChanged = 1u << 12 };
    enum State : unsigned { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };
    using Action = std::function<void(Control* sender)>;

    void addAction(unsigned events, Action action);
    void removeAllActions() { actions_.clear(); }
    // Runs the handlers registered for the event, in the order they were added.
    void sendActions(Event event);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    virtual void setSelected(bool selected);
    void setHighlighted(bool highlighted);

protected:
    bool isHighlighted() const { return highlighted_; }
    unsigned state() const;

    using View::View;

private:
    std::vector<std::pair<unsigned, Action>> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    ChangeNotifier changed_{[this] { setNeedsDisplay(); }};
};

} // namespace kit
