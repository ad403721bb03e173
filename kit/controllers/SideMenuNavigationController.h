#pragma once

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SideMenuSettings.h"

namespace kit {

// The side drawer: a navigation controller presented from the leading edge (the left, or the
// right in a right-to-left layout) over the dimmed screen that presents it (the segue kind
// "drawer"). A click on the dimmed part or Escape closes it; once in, the keyboard focus goes to
// its first control, so that the arrow keys and Return choose in it.
class SideMenuNavigationController : public NavigationController {
public:
    using NavigationController::NavigationController;

    const SideMenuSettings& settings() const { return settings_; }
    void setSettings(const SideMenuSettings& settings) { settings_ = settings; }

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    ModalPresentationStyle effectivePresentationStyle() const override {
        return ModalPresentationStyle::overFullScreen;
    }
    Rect presentationFrame(const Rect& hostBounds, ModalPresentationStyle style) override;
    double presentationDimming(ModalPresentationStyle style) const override;
    void presentationProgress(View& content, const Rect& finalFrame, double progress) override;
    bool dismissesOnOutsideClick(ModalPresentationStyle) const override { return true; }
    double presentationDuration() const override;

private:
    SideMenuSettings settings_;
};

// Knows the app's drawer while something keeps it. It does not keep it itself: a drawer that
// outlived the window would be torn down after the desktop's application object has gone.
class SideMenuManager {
public:
    static SideMenuManager& defaultManager();
    std::weak_ptr<SideMenuNavigationController> leftMenuNavigationController;
};

} // namespace kit
