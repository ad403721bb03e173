#include "kit/controllers/SideMenuNavigationController.h"

#include "kit/controllers/Window.h"
#include "kit/ui/View.h"

#include <algorithm>

namespace kit {

SideMenuManager& SideMenuManager::defaultManager() {
    static SideMenuManager manager;
    return manager;
}

void SideMenuNavigationController::viewWillAppear(bool animated) {
    NavigationController::viewWillAppear(animated);
    SideMenuManager::defaultManager().leftMenuNavigationController =
        std::static_pointer_cast<SideMenuNavigationController>(shared_from_this());
}

Rect SideMenuNavigationController::presentationFrame(const Rect& host, ModalPresentationStyle) {
    double width = std::min(settings_.menuWidth, host.width() * 0.85);
    return {0, 0, width, host.height()};
}

double SideMenuNavigationController::presentationDimming(ModalPresentationStyle) const {
    return 1 - double(settings_.presentationStyle.presentingEndAlpha);
}

double SideMenuNavigationController::presentationDuration() const {
    // Dismissal is under way once the drawer has started to disappear.
    return appearanceState() == Appearance::disappearing ? settings_.dismissDuration
                                                         : settings_.presentDuration;
}

void SideMenuNavigationController::presentationProgress(View& content, const Rect& finalFrame,
                                                        double progress) {
    content.setFrame(finalFrame.offsetBy(-(1 - progress) * finalFrame.width(), 0));
    // The screen behind slides out by the drawer's width.
    if (auto* w = window(); w && w->rootViewController() && w->rootViewController()->isViewLoaded()) {
        View* behind = w->rootViewController()->view();
        Rect bounds = w->view()->bounds();
        double shift = progress * finalFrame.width() * settings_.presentationStyle.presentingTranslateFactor;
        behind->setFrame(bounds.offsetBy(shift, 0));
    }
}

} // namespace kit
