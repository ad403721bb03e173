#pragma once

#include "kit/foundation/IndexPath.h"

#include <QPointF>
#include <QTimer>

#include <optional>

namespace kit {

// A table view's pointer and wheel state between events.
class TableInteraction {
public:
    // Previewing: a press held on a row opened its preview; the release closes it.
    enum class Mode { None, Pending, Scrolling, Swiping, Previewing };
    Mode mode = Mode::None;
    QPointF pressPos;
    std::optional<IndexPath> pressRow;
    double startOffset = 0;
    double startReveal = 0;
    double wheelReveal = 0;
    QTimer wheelSettle;
    QTimer previewHold;
};

} // namespace kit
