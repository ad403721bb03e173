#pragma once

#include "kit/ui/View.h"

namespace kit {

// The keyboard focus drawn over a part of a list: a 2-point ring in the palette's highlight
// colour inside its bounds, with corners of 3 points. It lets the pointer through.
class FocusRingView : public View {
public:
    FocusRingView();

protected:
    void draw(QPainter& painter) override;
};

} // namespace kit
