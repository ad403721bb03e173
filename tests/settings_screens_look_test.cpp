// Screenshots of the settings screens, for people to look at.
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SideMenuNavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/foundation/MainQueue.h"
#include "kit/storyboard/Storyboard.h"
#include "support/AppLaunch.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Both casts rely on the launched window having a split view at its root with a navigation
// controller first in it; a change to that structure has to be followed here.
kit::ViewController* home(test::AppLaunch& app) {
    auto* split = dynamic_cast<kit::SplitViewController*>(app.delegate->window->rootViewController());
    auto* nav = dynamic_cast<kit::NavigationController*>(split->viewControllers().front().get());
    return nav->topViewController();
}

// Presents a scene of the Main storyboard over the home screen. A drawer gets its settings before
// it is presented, so that the dimming of the screen behind it applies from the start.
void presentScene(test::AppLaunch& app, const std::string& scene) {
    auto controller = kit::Storyboard::named("Main")->instantiateViewController(scene);
    if (auto drawer = std::dynamic_pointer_cast<kit::SideMenuNavigationController>(controller)) {
        kit::SideMenuSettings settings;
        settings.presentationStyle.presentingEndAlpha = 0.5;
        drawer->setSettings(settings);
    }
    home(app)->present(controller, true);
    // Lets the presentation play out, or the screenshot would catch it halfway.
    kit::MainQueue::runFor(0.6);
}

TEST(SettingsLook, Drawer) {
    test::AppLaunch app;
    presentScene(app, "NavigationDrawer");
    EXPECT_TRUE(test::saveScreenshot(*app.delegate->window, "drawer"));
}

TEST(SettingsLook, Options) {
    test::AppLaunch app;
    presentScene(app, "OptionsNavigation");
    EXPECT_TRUE(test::saveScreenshot(*app.delegate->window, "settings"));
}

TEST(SettingsLook, MoreApps) {
    test::AppLaunch app;
    presentScene(app, "MoreAppsNavigation");
    EXPECT_TRUE(test::saveScreenshot(*app.delegate->window, "more-apps"));
}

} // namespace
