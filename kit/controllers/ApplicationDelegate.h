#pragma once

#include "kit/controllers/LaunchOptions.h"
#include "kit/controllers/ShortcutItem.h"

#include <functional>
#include <memory>
#include <optional>

namespace kit {

class Application;
class Window;

// The app's answers to the application's life cycle; all callbacks run on the main thread.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // The application installs the storyboard's window here before the launch callback.
    std::shared_ptr<Window> window;

    // Answers false when the launch consumed a quick action that must not be delivered again.
    virtual bool didFinishLaunchingWithOptions(Application&, const std::optional<LaunchOptions>&) {
        return true;
    }
    virtual void willResignActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
    virtual void willEnterForeground(Application&) {}
    virtual void didBecomeActive(Application&) {}
    virtual void willTerminate(Application&) {}
    virtual void performActionForShortcutItem(Application&, const ShortcutItem&,
                                              std::function<void(bool)> completionHandler) {
        completionHandler(false);
    }
};

} // namespace kit
