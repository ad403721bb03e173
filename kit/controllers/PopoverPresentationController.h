#pragma once

#include "kit/foundation/Geometry.h"

namespace kit {

class BarButtonItem;
class View;

// Where a popover points: a rectangle of a view, or a bar item.
class PopoverPresentationController {
public:
    View* sourceView = nullptr;
    Rect sourceRect;
    BarButtonItem* barButtonItem = nullptr;
};

} // namespace kit
