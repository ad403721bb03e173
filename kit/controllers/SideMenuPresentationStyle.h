#pragma once

namespace kit {

// How the side drawer and the screen it covers move.
struct SideMenuPresentationStyle {
    // The drawer slides in from the left while the screen behind slides out to the right.
    static SideMenuPresentationStyle viewSlideOutMenuIn() { return {}; }

    // How far the screen behind moves, as a share of the drawer's width.
    double presentingTranslateFactor = 1;
    // The opacity of the screen behind once the drawer is in: 1 leaves it as it is, 0.5
    // dims it to half (a black veil of 50 %).
    float presentingEndAlpha = 1;
};

} // namespace kit
