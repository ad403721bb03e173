#pragma once

#include "kit/foundation/IndexPath.h"
#include "kit/ui/lists/SwipeActionsConfiguration.h"

#include <memory>
#include <vector>

class QAbstractButton;
class QVariantAnimation;
class QWidget;

namespace kit {

// A table row's swipe actions while they are revealed: the overlay with one button per action,
// and how far the row has moved aside.
struct TableSwipe {
    IndexPath row;
    std::shared_ptr<SwipeActionsConfiguration> config;
    QWidget* overlay = nullptr;
    std::vector<QAbstractButton*> buttons;
    double reveal = 0;
    QVariantAnimation* animation = nullptr;
};

} // namespace kit
