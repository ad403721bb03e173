// The home screen on the real verb database, as people look at it: each test saves a screenshot
// under build/screenshots/.
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/lists/TableView.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/HistoryTableViewController.h"
#include "screens/HomeViewController.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "support/AppLaunch.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

HomeViewController* home(test::AppLaunch& app) {
    auto* split = dynamic_cast<kit::SplitViewController*>(app.delegate->window->rootViewController());
    auto* primary = dynamic_cast<kit::NavigationController*>(split->viewControllers().front().get());
    return dynamic_cast<HomeViewController*>(primary->viewControllers().front().get());
}

void save(test::AppLaunch& app, const std::string& name) {
    app.delegate->window->view()->layoutIfNeeded();
    kit::MainQueue::runFor(0.4);
    const std::string folder = kit::Bundle::main().resourcePath() + "/../screenshots";
    QDir().mkpath(QString::fromStdString(folder));
    EXPECT_TRUE(
        app.delegate->window->widget()->grab().save(QString::fromStdString(folder + "/" + name + ".png")));
}

struct ScreenshotTest : testing::Test {
    void SetUp() override {
        auto& defaults = kit::UserDefaults::standard();
        defaults.removeObjectForKey("IncludeConjugations");
        defaults.setString("translation_language", "en");
        app = std::make_unique<test::AppLaunch>(phone());
    }
    virtual bool phone() const { return false; }
    std::unique_ptr<test::AppLaunch> app;
};

TEST_F(ScreenshotTest, HomeWideWithTheVerbListAndItsIndex) {
    // The list is there for the first frame: loaded while the window was set up.
    auto& list = *home(*app)->verbListTableViewController();
    EXPECT_GT(list.tableView->numberOfSections(), 20);
    EXPECT_FALSE(list.tableView->visibleCells().empty());
    EXPECT_EQ(list.tableView->sectionIndexTitles().front(), "A");
    save(*app, "home-wide");
}

TEST_F(ScreenshotTest, ASearchForMangWithTheForms) {
    kit::UserDefaults::standard().setBool("IncludeConjugations", true);
    auto* bar = home(*app)->searchController->searchBar();
    bar->becomeFirstResponder();
    for (const char* text : {"m", "ma", "man", "mang"})
        bar->userDidType(text);
    auto& results = *home(*app)->searchResultsController;
    ASSERT_FALSE(results.verbs.empty());
    EXPECT_TRUE(std::any_of(results.verbs.begin(), results.verbs.end(),
                            [](const VerbPtr& verb) { return verb->french == "manger"; }));
    save(*app, "search-mang-with-forms");
}

TEST_F(ScreenshotTest, TheEmptyFavouritesView) {
    home(*app)->tabBar->tap(*home(*app)->favouritesTabBarItem);
    auto& favourites = *home(*app)->favouritesTableViewController();
    ASSERT_TRUE(favourites.verbs.empty());
    EXPECT_FALSE(favourites.backgroundView->isHidden());
    save(*app, "favourites-empty");
}

TEST_F(ScreenshotTest, TheHistoryAfterOpeningThreeVerbs) {
    auto& list = *home(*app)->verbListTableViewController();
    auto& table = *list.tableView;
    for (int row : {2, 5, 3}) {
        table.tapRow({0, row});
        kit::MainQueue::runFor(0.35);
    }
    home(*app)->tabBar->tap(*home(*app)->historyTabBarItem);
    auto& history = *home(*app)->historyTableViewController();
    ASSERT_EQ(history.verbs.size(), 3u);
    EXPECT_EQ(history.verbs.front()->id, list.verbAt({0, 3})->id);
    save(*app, "history-three-verbs");
}

TEST_F(ScreenshotTest, APreviewOfARowOverTheList) {
    auto& list = *home(*app)->verbListTableViewController();
    ASSERT_TRUE(list.tableView->previewRow({0, 3}));
    ASSERT_TRUE(list.isPresentingPreview());
    save(*app, "preview-of-a-row");
    list.endPreview();
    kit::MainQueue::runFor(0.35);
}

struct PhoneScreenshotTest : ScreenshotTest {
    bool phone() const override { return true; }
};

TEST_F(PhoneScreenshotTest, TheNarrowHomeScreen) {
    auto* split = dynamic_cast<kit::SplitViewController*>(app->delegate->window->rootViewController());
    EXPECT_TRUE(split->isCollapsed());
    EXPECT_GT(home(*app)->verbListTableViewController()->tableView->numberOfSections(), 20);
    save(*app, "home-phone");
}

} // namespace
