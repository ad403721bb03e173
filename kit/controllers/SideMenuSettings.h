#pragma once

#include "kit/controllers/SideMenuPresentationStyle.h"

namespace kit {

// The side drawer's settings; the defaults are those of a plain slide-out drawer.
struct SideMenuSettings {
    SideMenuPresentationStyle presentationStyle = SideMenuPresentationStyle::viewSlideOutMenuIn();
    double menuWidth = 300;
    double presentDuration = 0.35;
    double dismissDuration = 0.35;
    // The opacity of the phone's status bar once the drawer is in. Desktop windows have no
    // status bar, so there is nothing for it to hide; it is kept so that settings read the same.
    double statusBarEndAlpha = 1;
};

} // namespace kit
