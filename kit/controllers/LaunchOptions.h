#pragma once

#include <any>
#include <map>
#include <string>

namespace kit {

// What the app was launched for, by key; a launch with nothing special gives no options at all.
using LaunchOptions = std::map<std::string, std::any>;

namespace LaunchOptionsKey {
// Holds a kit::ShortcutItem when a quick action launched the app.
inline const std::string shortcutItem = "UIApplicationLaunchOptionsShortcutItemKey";
} // namespace LaunchOptionsKey

} // namespace kit
