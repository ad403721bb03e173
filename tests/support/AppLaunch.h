/*
 * Launches the app inside a test through the shared application object and keeps its delegate and
 * the launch's answer for the test to look at. The device idiom is global, so it is set just
 * before the launch and handed back when the struct goes.
 */
#pragma once

#include "kit/controllers/Application.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Device.h"
#include "kit/storyboard/Storyboard.h"
#include "shell/AppDelegate.h"
#include "shell/StoryboardClasses.h"

#include <memory>
#include <optional>

namespace test {

// The app launched from its own storyboard, as main() does, in a wide (tablet) or narrow
// (phone) window.
struct AppLaunch {
    std::unique_ptr<AppDelegate> delegate = std::make_unique<AppDelegate>();
    bool answer = false;

    explicit AppLaunch(bool phone = false, std::optional<kit::LaunchOptions> options = std::nullopt,
                       std::unique_ptr<AppDelegate> custom = nullptr) {
        // The default delegate already exists here; a custom one replaces it before the launch,
        // which uses whichever delegate is held.
        if (custom)
            delegate = std::move(custom);
        registerStoryboardClasses();
        // Set ahead of the storyboard, so that whatever asks for the idiom during the launch gets
        // the chosen one.
        kit::Device::current().setUserInterfaceIdiom(phone ? kit::Device::UserInterfaceIdiom::phone
                                                           : kit::Device::UserInterfaceIdiom::pad);
        answer = kit::Application::shared().launch(*delegate, *kit::Storyboard::named("Main"), options);
    }
    ~AppLaunch() { kit::Device::current().setUserInterfaceIdiom(std::nullopt); }

    static kit::LaunchOptions shortcut(const std::string& type) {
        return {{kit::LaunchOptionsKey::shortcutItem, kit::ShortcutItem{type, ""}}};
    }
};

} // namespace test
