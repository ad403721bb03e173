#pragma once

namespace kit {

// The appearance a screen is shown in; light or dark follows the desktop palette.
struct TraitCollection {
    enum class UserInterfaceStyle { light, dark };
    enum class SizeClass { compact, regular };

    UserInterfaceStyle userInterfaceStyle = UserInterfaceStyle::light;
    SizeClass horizontalSizeClass = SizeClass::regular;

    // The style of the running desktop (the application palette's window colour).
    static TraitCollection current();

    bool operator==(const TraitCollection&) const = default;
};

} // namespace kit
