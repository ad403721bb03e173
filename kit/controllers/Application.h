#pragma once

#include "kit/controllers/ApplicationDelegate.h"
#include "kit/controllers/LaunchOptions.h"
#include "kit/controllers/Scene.h"
#include "kit/controllers/ShortcutItem.h"
#include "kit/foundation/AppIdentity.h"
#include "kit/foundation/URL.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class SceneLoader;

// The running app: its delegate, its window scene, the quick actions it declares and the
// desktop's URL handlers.
class Application {
public:
    static Application& shared();

    // Loads the initial scene of `scenes` (the storyboard) into a new window, hands the window to the
    // delegate, runs the launch callback and shows the window. Answers the callback's result.
    bool launch(ApplicationDelegate& delegate, const SceneLoader& scenes,
                const std::optional<LaunchOptions>& options);

    // A quick action for the running app (from a second launch): goes to the delegate.
    void performShortcutItem(const ShortcutItem& item);
    // The quick actions of the information property list (UIApplicationShortcutItems).
    std::vector<ShortcutItem> shortcutItems() const;

    // Whether some desktop application handles the URL's scheme (files: whether it exists).
    bool canOpenURL(const URL& url) const;
    // Hands the URL to xdg-open without waiting for it. The completion comes through the main
    // queue and gets whether the URL was opened: xdg-open's own verdict (exit status 0) once it
    // ends, false when it cannot be started. Its output reaches standard error only when it fails.
    void openURL(const URL& url, std::function<void(bool)> completion = {});
    // Tests watch what would be opened instead of starting programs.
    using URLOpener = std::function<bool(const URL&)>;
    void setURLOpenerForTesting(URLOpener opener, std::function<bool(const URL&)> canOpen = {});

    const std::vector<std::shared_ptr<Scene>>& connectedScenes() const { return scenes_; }
    // The active window's scene, or nothing before launch.
    Scene* foregroundActiveScene() const;

    // Forwarded from the desktop session's state (active, inactive, hidden) and quitting.
    void applicationStateChanged(Scene::ActivationState state);
    void terminate();

private:
    Application() = default;

    ApplicationDelegate* delegate_ = nullptr;
    std::vector<std::shared_ptr<Scene>> scenes_;
    URLOpener opener_;
    std::function<bool(const URL&)> canOpen_;
    bool terminated_ = false;
};

// The program's entry point: adopts the app's identity, then runs the event loop with a
// delegate made by `delegateFactory`. Options: --shortcut TYPE launches with that quick
// action (a running instance receives it instead, and this process exits), --phone selects
// the phone idiom; --help and --version print their text and exit.
int applicationMain(int argc, char** argv, AppIdentity identity,
                    std::function<std::unique_ptr<ApplicationDelegate>()> delegateFactory);

} // namespace kit
