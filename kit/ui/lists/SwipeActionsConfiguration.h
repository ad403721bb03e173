#pragma once

#include "kit/ui/lists/ContextualAction.h"

#include <memory>
#include <vector>

namespace kit {

// The actions revealed by swiping a row; the first one is nearest the row's content.
class SwipeActionsConfiguration {
public:
    explicit SwipeActionsConfiguration(std::vector<std::shared_ptr<ContextualAction>> actions)
        : actions_(std::move(actions)) {}
    static std::shared_ptr<SwipeActionsConfiguration>
    make(std::vector<std::shared_ptr<ContextualAction>> actions) {
        return std::make_shared<SwipeActionsConfiguration>(std::move(actions));
    }

    const std::vector<std::shared_ptr<ContextualAction>>& actions() const { return actions_; }

private:
    // A swipe past most of the row's width performs the first action.
    bool performsFirstActionWithFullSwipe() const { return fullSwipe_; }
    friend class TableView;

    std::vector<std::shared_ptr<ContextualAction>> actions_;
    bool fullSwipe_ = true;
};

} // namespace kit
