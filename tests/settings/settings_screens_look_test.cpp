// Screenshots of the side drawer over the home screen, the settings screen and the more-apps
// screen, each reached as the user reaches it, for people to look at.
#include "kit/controllers/NavigationController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/BarButtonItem.h"
#include "support/HomeScreen.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

struct Look {
    explicit Look(bool phone = false) : screen(test::defaultFixtureVerbs(), "", phone) {
        // The fixture's package has no website of its own; the settings show the maker's.
        kit::UserDefaults::standard().setString("website_address", "https://www.quorvan.com/");
    }
    test::HomeScreen screen;
    HomeViewController& home = *screen.home();
    bool settled(const std::function<void()>& open) {
        open();
        return test::runMainQueueUntil([&] {
            auto* shown = home.presentedViewController();
            auto* nav = dynamic_cast<kit::NavigationController*>(shown);
            return shown && shown->isVisible() && (!nav || nav->topViewController()->isVisible());
        });
    }
    bool save(const std::string& name) { return test::saveScreenshot(*screen.app->delegate->window, name); }
};

TEST(SettingsLook, TheDrawerOverTheHomeScreen) {
    Look look;
    ASSERT_TRUE(look.settled([&] { look.home.navigationItem().leftBarButtonItem()->trigger(); }));
    EXPECT_TRUE(look.save("drawer"));
}

TEST(SettingsLook, TheSettingsScreen) {
    Look look;
    ASSERT_TRUE(look.settled([&] { look.home.showOptions(); }));
    EXPECT_TRUE(look.save("settings"));
}

TEST(SettingsLook, TheSettingsScreenOnAPhone) {
    Look look(true);
    ASSERT_TRUE(look.settled([&] { look.home.showOptions(); }));
    EXPECT_TRUE(look.save("settings-phone"));
}

TEST(SettingsLook, TheMoreAppsScreen) {
    Look look;
    ASSERT_TRUE(look.settled([&] { look.home.showMoreApps(); }));
    EXPECT_TRUE(look.save("more-apps"));
}

} // namespace
