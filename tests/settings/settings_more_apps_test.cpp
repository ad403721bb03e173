/*
 * Checks the screen that lists the other apps: its rows against the catalogue, the analytics
 * events it logs, and the store link it opens for a chosen row. The fixture presents the screen
 * over an empty root controller, fixes the region to FR and replaces the URL opener with one that
 * records addresses, so no browser starts. Region and opener belong to shared state, which is why
 * TearDown resets them. `open` has to run before `cell`, which works on the presented screen.
 */
#include "kit/controllers/Application.h"
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Locale.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "settings/MoreAppsTableViewController.h"
#include "shell/StoryboardClasses.h"
#include "support/AnalyticsLog.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

class MoreAppsTest : public testing::Test {
public:
    kit::Window window;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::NavigationController> nav;
    // Points into the stack that `nav` owns, so it is usable only while that controller lives.
    MoreAppsTableViewController* screen = nullptr;
    std::vector<std::string> opened;

    void SetUp() override {
        registerStoryboardClasses();
        window.setRootViewController(root);
        window.resize({900, 900});
        window.makeKeyAndVisible();
        // The event log outlives a single test, and the tests below compare exact counts.
        test::clearAnalyticsEvents();
        kit::Locale::setRegionCodeForTesting("FR");
        // The callback holds a pointer to this fixture, so it must be removed in TearDown before
        // the fixture is destroyed.
        kit::Application::shared().setURLOpenerForTesting([this](const kit::URL& url) {
            opened.push_back(url.absoluteString());
            return true;
        });
    }
    void TearDown() override {
        kit::Locale::setRegionCodeForTesting(std::nullopt);
        kit::Application::shared().setURLOpenerForTesting({});
    }
    void open(const std::shared_ptr<kit::Storyboard>& board = kit::Storyboard::named("Main"),
              const std::string& scene = "MoreAppsNavigation") {
        nav = std::dynamic_pointer_cast<kit::NavigationController>(board->instantiateViewController(scene));
        screen = dynamic_cast<MoreAppsTableViewController*>(nav->topViewController());
        root->present(nav, true);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return screen->isVisible(); }));
    }
    std::shared_ptr<kit::TableViewCell> cell(int row) {
        auto path = kit::IndexPath::forRow(row, 0);
        // Rows outside the visible area may have no cell, so the row is scrolled in without
        // animation and laid out before it is asked for.
        screen->tableView->scrollToRow(path, kit::TableView::ScrollPosition::Middle, false);
        screen->tableView->layoutIfNeeded();
        return screen->tableView->cellForRow(path);
    }
};

TEST_F(MoreAppsTest, ListsTheOtherElevenAppsInCatalogueOrderWithTheirIcons) {
    std::ostringstream console;
    auto* old = std::cout.rdbuf(console.rdbuf());
    open();
    // Put back before the first check, so that just the output of `open` is compared and failure
    // messages reach the real console.
    std::cout.rdbuf(old);
    EXPECT_EQ(screen->title(), kit::localizedString("moreapps"));
    EXPECT_EQ(console.str(), kit::localizedString("moreapps") + "\n");
    ASSERT_NE(screen->navigationItem().rightBarButtonItem(), nullptr);

    ProductList catalogue;
    ASSERT_TRUE(catalogue.apps && screen->otherApps);
    // Skips the first catalogue entry, which is this app itself, as the check of its bundle below
    // confirms. Twelve entries therefore leave eleven rows.
    std::vector<ProductList::Entry> expected(catalogue.apps->begin() + 1, catalogue.apps->end());
    ASSERT_EQ(catalogue.apps->front().at("bundle"), "com.quorvan.frenchverbs");
    EXPECT_EQ(*screen->otherApps, expected);
    ASSERT_EQ(screen->tableView->numberOfRows(0), 11);
    for (int row = 0; row < 11; ++row) {
        auto c = cell(row);
        auto* icon = dynamic_cast<kit::ImageView*>(c->viewWithTag(100));
        auto* name = dynamic_cast<kit::Label*>(c->viewWithTag(101));
        ASSERT_TRUE(icon && name);
        ASSERT_TRUE(icon->image()) << "every app has an icon of ours: "
                                   << expected[std::size_t(row)].at("icon");
        EXPECT_EQ(icon->image()->name(), expected[std::size_t(row)].at("icon"));
        EXPECT_EQ(name->text(), expected[std::size_t(row)].at("name"));
    }
    // Gives queued work a moment to run, so that a second event would show up in the exact
    // comparison below.
    kit::MainQueue::runFor(0.05);
    EXPECT_EQ(test::analyticsEvents(),
              (std::vector<std::pair<std::string, kit::Dictionary>>{{"more_apps", {}}}));
}

TEST_F(MoreAppsTest, AChosenAppLogsItsSlugAndOpensItsStorePage) {
    open();
    auto entry = screen->otherApps->at(2);
    screen->tableView->tapRow(kit::IndexPath::forRow(2, 0));
    EXPECT_EQ(screen->tableView->indexPathForSelectedRow(), std::nullopt);
    ASSERT_EQ(opened.size(), 1u);
    // The region set in SetUp appears in lower case in the path: "FR" gives "/fr/". The name and
    // number come from the entry of the tapped row.
    EXPECT_EQ(opened[0], "https://apps.apple.com/fr/app/" + entry.at("storedesc") + "/id" +
                             entry.at("appid") + "?mt=8&uo=4&at=1010lq");
    auto events = test::analyticsEvents();
    // The first event comes from opening the screen, the second from the tap, so the selection is
    // at index 1.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1],
              (std::pair<std::string, kit::Dictionary>{"more_apps", {{"select", entry.at("storedesc")}}}));
    EXPECT_EQ(root->presentedViewController(), nav.get()) << "the screen stays";

    // The right bar button closes the screen. Closing takes time, hence the wait.
    screen->navigationItem().rightBarButtonItem()->trigger();
    EXPECT_TRUE(test::runMainQueueUntil([&] { return !root->presentedViewController(); }));
}

TEST_F(MoreAppsTest, ACellWithoutItsTaggedViewsIsShownAsDequeued) {
    // The two tags are present but swapped, a label under 100 and an image view under 101, so
    // neither is the kind of view the screen looks for.
    auto board = kit::Storyboard::fromString(R"(<storyboard>
  <scene id="nav" class="NavigationController" root="apps"/>
  <scene id="apps" class="MoreAppsTableViewController">
    <view frame="0 0 320 600">
      <tableView outlet="tableView" rowHeight="64" frame="0 0 320 600" autoresizing="fill">
        <prototypeCell reuseIdentifier="Cell"><label tag="100"/><imageView tag="101"/></prototypeCell>
      </tableView>
    </view>
  </scene>
</storyboard>)");
    std::ostringstream console;
    auto* old = std::cout.rdbuf(console.rdbuf());
    open(board, "nav");
    std::cout.rdbuf(old);
    auto* label = dynamic_cast<kit::Label*>(cell(0)->viewWithTag(100));
    ASSERT_NE(label, nullptr);
    // Empty text here and no image below show that the cell was left as the storyboard made it.
    EXPECT_EQ(label->text(), "");
    EXPECT_FALSE(dynamic_cast<kit::ImageView*>(cell(0)->viewWithTag(101))->image());
}

} // namespace
