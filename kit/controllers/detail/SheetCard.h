#pragma once

#include "kit/controllers/detail/ViewControllerView.h"

#include <memory>

class QVBoxLayout;

namespace kit {

// The rounded panel in which alerts and the share sheet stack their texts and buttons.
struct SheetCard {
    std::shared_ptr<ViewControllerView> view;
    QVBoxLayout* layout = nullptr;

    static SheetCard make(ViewController* owner, int margin);
};

} // namespace kit
