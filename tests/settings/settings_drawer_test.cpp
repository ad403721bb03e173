/*
 * Checks the navigation drawer: how it looks once loaded from a storyboard, and that a tapped row
 * closes it before the matching request reaches the delegate. The fixture shows an empty root
 * controller in a window, `open` presents the drawer over it, and `Requests` acts as the delegate
 * and records what arrives. Opening and closing take time, so the tests run the main queue until a
 * condition holds instead of checking straight after the action. Messages the drawer prints are
 * caught by redirecting std::cout around a piece of work.
 */
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SideMenuNavigationController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/GradientLayer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "settings/NavigationDrawerTableTableViewController.h"
#include "shell/StoryboardClasses.h"
#include "support/TestEnvironment.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

using kit::localizedString;

// Records each request and whether the drawer had gone when it came.
struct Requests : HomeViewControllerDelegate {
    // Not owned. `record` uses it without a test for null, so it must be set before the first
    // request; SetUp points it at the root controller.
    kit::ViewController* presenter = nullptr;
    std::vector<std::string> calls;
    // Once false it stays false, so a single check after several requests covers them all.
    bool drawerGoneEachTime = true;
    void record(const char* name) {
        calls.push_back(name);
        drawerGoneEachTime = drawerGoneEachTime && presenter->presentedViewController() == nullptr;
    }
    void showOptions() override { record("showOptions"); }
    void showMoreApps() override { record("showMoreApps"); }
    void contactSupport() override { record("contactSupport"); }
    void openPrivacyPolicy() override { record("openPrivacyPolicy"); }
};

// The console lines printed while `work` runs.
std::string console(const std::function<void()>& work) {
    std::ostringstream out;
    // rdbuf installs the new buffer and returns the previous one, which is kept so that it can be
    // put back.
    auto* old = std::cout.rdbuf(out.rdbuf());
    work();
    // Must happen before `out` is destroyed at the end of the function, or std::cout would go on
    // writing to a buffer that no longer exists.
    std::cout.rdbuf(old);
    return out.str();
}

class DrawerTest : public testing::Test {
public:
    kit::Window window;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<Requests> requests = std::make_shared<Requests>();
    std::shared_ptr<kit::SideMenuNavigationController> nav;
    // Points into the stack that `nav` owns, and is replaced together with it by each call of
    // `open`.
    NavigationDrawerTableTableViewController* drawer = nullptr;

    void SetUp() override {
        // Storyboard scenes name their controller classes as text, so the classes have to be
        // registered before a scene is instantiated.
        registerStoryboardClasses();
        window.setRootViewController(root);
        // Later checks build on this size: the drawer must be 760 high, and the click beside it
        // lands at x 800 of 1000.
        window.resize({1000, 760});
        window.makeKeyAndVisible();
        requests->presenter = root.get();
    }

    // By default opens the app's own drawer; a test can pass another storyboard and scene. It
    // returns void because the ASSERT macros leave a function without a value.
    void open(const std::shared_ptr<kit::Storyboard>& board = kit::Storyboard::named("Main"),
              const std::string& scene = "NavigationDrawer") {
        nav = std::dynamic_pointer_cast<kit::SideMenuNavigationController>(
            board->instantiateViewController(scene));
        ASSERT_TRUE(nav);
        drawer = dynamic_cast<NavigationDrawerTableTableViewController*>(nav->topViewController());
        ASSERT_NE(drawer, nullptr);
        // Set before the drawer is presented, so that no row can be chosen while the delegate is
        // still missing.
        drawer->delegate = requests;
        root->present(nav, true);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return nav->isVisible(); }));
        // Lays the rows out now, because `cell` dereferences what cellForRow returns and so needs
        // the row to exist.
        drawer->tableView->layoutIfNeeded();
    }
    kit::TableViewCell& cell(int row) {
        return *drawer->tableView->cellForRow(kit::IndexPath::forRow(row, 0));
    }
};

TEST_F(DrawerTest, ShowsTheAppOverAGradientWithFourWhiteRows) {
    open();
    auto& table = *drawer->tableView;
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FALSE(table.isScrollEnabled());
    ASSERT_TRUE(table.tableFooterView());
    EXPECT_EQ(table.tableFooterView()->frame().height(), 0) << "an empty footer: no separators below";

    ASSERT_TRUE(table.backgroundView());
    const auto& layers = table.backgroundView()->layer().sublayers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->colors(), (std::vector<kit::Color>{*kit::Color::named("FrenchSecondary"),
                                                            *kit::Color::named("FrenchPrimary")}));
    EXPECT_EQ(layers[0]->startPoint(), (kit::Point{0, 0}));
    EXPECT_EQ(layers[0]->endPoint(), (kit::Point{1, 0.5}));
    EXPECT_EQ(layers[0]->frame(), drawer->view()->bounds()) << "the gradient fills the drawer, however tall";
    // The full window height from SetUp, which shows that the gradient's frame above was compared
    // with a stretched drawer.
    EXPECT_EQ(drawer->view()->bounds().height(), 760);

    auto header = table.tableHeaderView();
    EXPECT_EQ(header->backgroundColor(), kit::Color::clear());
    // Tags count only within the view that is searched: 101 is the caption in this header but the
    // icon in the rows below.
    auto* image = dynamic_cast<kit::ImageView*>(header->viewWithTag(100));
    ASSERT_TRUE(image && image->image());
    EXPECT_EQ(image->image()->name(), "HelpFrench");
    EXPECT_EQ(image->layer().cornerRadius(), 5);
    EXPECT_EQ(image->layer().borderWidth(), 1);
    EXPECT_EQ(image->layer().borderColor(), kit::Color::lightText());
    EXPECT_TRUE(image->clipsToBounds());
    EXPECT_EQ(dynamic_cast<kit::Label*>(header->viewWithTag(101))->text(), localizedString("verb.list.full"));

    ASSERT_EQ(table.numberOfRows(0), 4);
    // The icon and the text key of each row, in display order. Keys are looked up when compared,
    // so the check holds in whatever language the strings come in.
    const std::vector<std::pair<std::string, std::string>> rows = {{"IconSettings", "options.button"},
                                                                   {"IconMoreApps", "moreapps"},
                                                                   {"IconContact", "contact"},
                                                                   {"IconPrivacy", "privacy"}};
    for (int row = 0; row < 4; ++row) {
        auto* icon = dynamic_cast<kit::ImageView*>(cell(row).viewWithTag(101));
        auto* caption = dynamic_cast<kit::Label*>(cell(row).viewWithTag(102));
        ASSERT_TRUE(icon && caption && icon->image());
        EXPECT_EQ(icon->image()->name(), rows[row].first);
        // A template image is drawn in the tint colour, so this and the white tint together make
        // the icon white.
        EXPECT_EQ(icon->image()->renderingMode(), kit::Image::RenderingMode::AlwaysTemplate);
        EXPECT_EQ(icon->tintColor(), kit::Color::white());
        EXPECT_EQ(caption->text(), localizedString(rows[row].second));
        EXPECT_EQ(caption->textColor(), kit::Color::white());
        EXPECT_TRUE(caption->adjustsFontSizeToFitWidth());
        EXPECT_EQ(cell(row).backgroundColor(), kit::Color::clear());
    }
}

TEST_F(DrawerTest, AChosenRowClosesTheDrawerBeforeItsRequest) {
    const std::vector<std::string> expected = {"showOptions", "showMoreApps", "contactSupport",
                                               "openPrivacyPolicy"};
    for (int row = 0; row < 4; ++row) {
        // One recorder serves all four rounds, so the calls of the previous row have to go first.
        // The drawer is opened anew as well, since each tap closes it.
        requests->calls.clear();
        open();
        drawer->tableView->tapRow(kit::IndexPath::forRow(row, 0));
        EXPECT_TRUE(requests->calls.empty()) << "the drawer is still closing";
        // The row is deselected at once, while the request still waits for the drawer to close.
        EXPECT_EQ(drawer->tableView->indexPathForSelectedRow(), std::nullopt);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !requests->calls.empty(); }));
        // Compares the whole list, so a repeated or additional request fails too. Row 2, for
        // example, must give just "contactSupport".
        EXPECT_EQ(requests->calls, std::vector<std::string>{expected[std::size_t(row)]});
        EXPECT_TRUE(requests->drawerGoneEachTime);
    }
}

TEST_F(DrawerTest, EscapeOrAClickBesideItClosesTheDrawerWithoutARequest) {
    open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the table's widget, so the test doesn't depend on the window being active
    // or holding the keyboard focus.
    QCoreApplication::sendEvent(drawer->tableView->widget(), &escape);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !root->presentedViewController(); }));

    open();
    // The click goes to the view that contains the drawer, at a point the drawer doesn't cover.
    QTest::mouseClick(nav->view()->superview()->widget(), Qt::LeftButton, {}, QPoint(800, 300));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !root->presentedViewController(); }));
    EXPECT_TRUE(requests->calls.empty());
}

TEST_F(DrawerTest, WithoutADelegateOrOutsideTheDrawerARowDoesNothing) {
    open();
    drawer->delegate = nullptr;
    drawer->tableView->tapRow(kit::IndexPath::forRow(3, 0));
    // Long enough for a closing drawer to be gone, so that finding it still presented means the
    // tap didn't start to close it.
    kit::MainQueue::runFor(0.6);
    EXPECT_EQ(root->presentedViewController(), nav.get()) << "the drawer stays open";
    // The table has rows 0 to 3, so row 4 can't be tapped; the method is called directly to reach
    // the branch for an unknown row.
    EXPECT_EQ(console([&] { drawer->didSelectRow(*drawer->tableView, kit::IndexPath::forRow(4, 0)); }),
              "Navigation option not available\n");
    // Closed without animation, so that the root controller is free to present the next screen
    // right away.
    root->dismiss(false);

    // The drawer's screen in a plain navigation controller is no drawer.
    auto plain =
        std::make_shared<kit::NavigationController>(kit::Storyboard::named("Main")->instantiateViewController(
            "NavigationDrawerTableTableViewController"));
    auto* screen = dynamic_cast<NavigationDrawerTableTableViewController*>(plain->topViewController());
    screen->delegate = requests;
    root->present(plain, false);
    // This row has a delegate and a valid index; just the surrounding controller differs from the
    // drawer's, and that alone stops the request.
    EXPECT_EQ(console([&] { screen->tableView->tapRow(kit::IndexPath::forRow(0, 0)); }),
              "Unable to get navigation controller\n");
    kit::MainQueue::runFor(0.4);
    EXPECT_EQ(root->presentedViewController(), plain.get());
    EXPECT_TRUE(requests->calls.empty());
}

TEST_F(DrawerTest, WithoutItsTaggedViewsTheDrawerStillWorks) {
    // The tags exist but sit on the wrong kinds of view: 100 in the header is a label instead of
    // an image view, and 101 in the cell is a label instead of the icon. Tag 102 is absent.
    auto board = kit::Storyboard::fromString(R"(<storyboard>
  <scene id="nav" class="SideMenuNavigationController" root="drawer"/>
  <scene id="drawer" class="NavigationDrawerTableTableViewController">
    <view frame="0 0 300 600">
      <tableView outlet="tableView" rowHeight="56" frame="0 0 300 600" autoresizing="fill">
        <tableHeaderView><view frame="0 0 300 100"><label tag="100"/><imageView tag="101"/></view></tableHeaderView>
        <prototypeCell reuseIdentifier="Cell"><label tag="101"/></prototypeCell>
      </tableView>
    </view>
  </scene>
</storyboard>)");
    std::string printed = console([&] { open(board, "nav"); });
    // Searched for instead of compared whole, since loading several rows may print the message
    // more than once.
    EXPECT_NE(printed.find("Unable to find components in tabcel view cell"), std::string::npos);
    EXPECT_EQ(drawer->tableView->numberOfRows(0), 4);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(drawer->tableView->isScrollEnabled()) << "no header: the set-up is skipped";
    EXPECT_FALSE(drawer->tableView->backgroundView());
    // The footer is there even though the header's set-up was skipped, so it doesn't depend on the
    // header.
    EXPECT_TRUE(drawer->tableView->tableFooterView());
    // Choosing a row depends on its index, not on its views: row 1 still asks for more apps.
    drawer->tableView->tapRow(kit::IndexPath::forRow(1, 0));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !requests->calls.empty(); }));
    EXPECT_EQ(requests->calls, std::vector<std::string>{"showMoreApps"});
}

} // namespace
