#pragma once

#include "kit/controllers/ShortcutItem.h"

#include <memory>

namespace kit {
class Window;
}

// The home-screen quick actions: the search action focuses the home screen's search
// field, in the narrow and the wide window alike; the others open a tab through "TabOpenEvent".
class QuickActions {
public:
    // `window` is the application delegate's, read at every action.
    explicit QuickActions(const std::shared_ptr<kit::Window>& window) : window_(window) {}

    void handle(const kit::ShortcutItem& item);

    // Seconds between a search action and the focus of the search field.
    static constexpr double searchFocusDelay = 0.1;

private:
    bool homeScreenIsSetUp() const;
    void focusSearch();

    const std::shared_ptr<kit::Window>& window_;
    bool deferred_ = false;
    // Work put on the main queue checks this before it touches the object.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
