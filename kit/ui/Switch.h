#pragma once

#include "kit/ui/Control.h"

namespace kit {

// An on/off switch; a user toggle sends ValueChanged, setting it from code does not.
class Switch : public Control {
public:
    Switch();

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    // A user's toggle (click, Space key, or a test).
    void toggle();

    Size sizeThatFits(Size) const override { return {51, 31}; }

protected:
    void draw(QPainter& painter) override;

private:
    bool on_ = false;
    std::optional<Color> onTint_;
};

} // namespace kit
