#include "kit/controllers/SideMenuNavigationController.h"

#include "kit/controllers/Window.h"
#include "kit/ui/View.h"

#include <QGuiApplication>
#include <QWidget>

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

namespace {
// The side the drawer comes from: -1 for the left, 1 for the right.
double leadingSide() {
    return QGuiApplication::isRightToLeft() ? 1 : -1;
}
} // namespace

void SideMenuNavigationController::viewDidAppear(bool animated) {
    NavigationController::viewDidAppear(animated);
    // A desktop window may be resized while the drawer is in: it keeps to its edge, full height.
    view()->setAutoresizingMask(View::FlexibleHeight |
                                (leadingSide() > 0 ? View::FlexibleLeftMargin : View::FlexibleRightMargin));
    for (auto* child : view()->widget()->findChildren<QWidget*>())
        if (child->isVisible() && (child->focusPolicy() & Qt::TabFocus)) {
            child->setFocus(Qt::ActiveWindowFocusReason);
            break;
        }
}

Rect SideMenuNavigationController::presentationFrame(const Rect& host, ModalPresentationStyle) {
    double width = std::min(settings_.menuWidth, host.width() * 0.85);
    return {leadingSide() > 0 ? host.width() - width : 0, 0, width, host.height()};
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
    content.setFrame(finalFrame.offsetBy(leadingSide() * (1 - progress) * finalFrame.width(), 0));
    // The screen behind slides out by the drawer's width.
    if (auto* w = window(); w && w->rootViewController() && w->rootViewController()->isViewLoaded()) {
        View* behind = w->rootViewController()->view();
        Rect bounds = w->view()->bounds();
        double shift = progress * finalFrame.width() * settings_.presentationStyle.presentingTranslateFactor;
        behind->setFrame(bounds.offsetBy(-leadingSide() * shift, 0));
    }
}

} // namespace kit
