/*
 * Drives a search controller and its bar through a shown window and checks what becomes visible
 * and which callbacks arrive. The screen used here is both results updater and search bar
 * delegate, and it writes both kinds of callback into one log, so a test can assert their order as
 * well as their content. Its search controller is built when its view loads, so the tests show the
 * window before they touch it. The last two tests use a bare bar with no window.
 */
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SearchController.h"
#include "kit/controllers/Window.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/View.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class SearchingScreen : public kit::ViewController,
                        public kit::SearchResultsUpdating,
                        public kit::SearchBarDelegate {
public:
    std::shared_ptr<kit::ViewController> results = std::make_shared<kit::ViewController>();
    std::shared_ptr<kit::SearchController> search;
    std::vector<std::string> log;

    // Creates the controller and wires both callbacks to this object. Until the view has loaded,
    // search is null.
    void viewDidLoad() override {
        search = std::make_shared<kit::SearchController>(results);
        search->setSearchResultsUpdater(this);
        search->searchBar()->setDelegate(this);
        // Lets the results be presented within this screen: the first test expects their view to
        // be a descendant of this screen's view.
        definesPresentationContext = true;
        navigationItem().setSearchController(search);
    }
    void updateSearchResults(kit::SearchController& controller) override {
        log.push_back("update:" + controller.searchBar()->text());
    }
    void textDidChange(kit::SearchBar&, const std::string& text) override {
        log.push_back("changed:" + text);
    }
    void cancelButtonClicked(kit::SearchBar&) override { log.push_back("cancel"); }
};

TEST(SearchController, ResultsLieOverTheScreenWhileASearchRuns) {
    kit::Window window;
    auto screen = std::make_shared<SearchingScreen>();
    auto nav = std::make_shared<kit::NavigationController>(screen);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    // Safe to dereference only because showing the window has loaded the screen's view and so run
    // viewDidLoad.
    auto* bar = screen->search->searchBar();
    EXPECT_TRUE(bar->isDescendantOf(&nav->navigationBar())) << "the bar shows in the navigation bar";

    bar->becomeFirstResponder();
    EXPECT_TRUE(screen->search->isActive());
    EXPECT_FALSE(screen->results->isVisible()) << "nothing to show before any text";

    // Each call passes the whole new text, not the added letter: after the second call the text is
    // "all", not "alall".
    bar->userDidType("al");
    bar->userDidType("all");
    EXPECT_TRUE(screen->results->isVisible());
    EXPECT_TRUE(screen->results->view()->isDescendantOf(screen->view()));
    // Focusing the bar gives the first update, with empty text. Each typed text then reaches the
    // updater before the delegate, so the count is 1 + 2 + 2 = 5.
    EXPECT_EQ(screen->log,
              (std::vector<std::string>{"update:", "update:al", "changed:al", "update:all", "changed:all"}));

    screen->log.clear();
    bar->pressCancel();
    EXPECT_FALSE(screen->search->isActive());
    EXPECT_FALSE(screen->results->isVisible());
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(bar->isFirstResponder());
    // The delegate hears of the cancel first, and the updater then sees text that is already
    // empty. Clearing by cancel gives no "changed:" entry.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"cancel", "update:"}));
}

TEST(SearchController, TheNavigationBarShowsTheSearchBarOfTheTopScreenOnly) {
    kit::Window window;
    auto screen = std::make_shared<SearchingScreen>();
    auto nav = std::make_shared<kit::NavigationController>(screen);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    kit::NavigationBar& navigationBar = nav->navigationBar();
    auto shown = [&](kit::SearchController& search) {
        return search.searchBar()->isDescendantOf(&navigationBar);
    };
    const double plainHeight = kit::NavigationBar::barHeight;
    auto first = screen->search;
    ASSERT_TRUE(shown(*first));
    // The search bar adds its full height below or beside nothing else: the preferred height is
    // exactly the sum of the two constants.
    EXPECT_EQ(navigationBar.preferredHeight(), plainHeight + kit::SearchBar::height);

    nav->pushViewController(std::make_shared<kit::ViewController>(), false);
    EXPECT_FALSE(shown(*first)) << "a screen without a search controller shows no search bar";
    EXPECT_EQ(navigationBar.preferredHeight(), plainHeight);
    nav->popViewController(false);
    EXPECT_TRUE(shown(*first));

    // Changes while the screen is on top show at once.
    auto second = std::make_shared<kit::SearchController>(screen->results);
    screen->navigationItem().setSearchController(second);
    EXPECT_FALSE(shown(*first));
    EXPECT_TRUE(shown(*second));
    screen->navigationItem().setSearchController(nullptr);
    EXPECT_FALSE(shown(*second));
    EXPECT_EQ(navigationBar.preferredHeight(), plainHeight);
}

TEST(SearchBar, ProgrammaticTextIsSilent) {
    kit::SearchBar bar;
    std::vector<std::string> log;
    struct Delegate : kit::SearchBarDelegate {
        std::vector<std::string>& log;
        explicit Delegate(std::vector<std::string>& l) : log(l) {}
        void textDidChange(kit::SearchBar&, const std::string& text) override { log.push_back(text); }
    } delegate(log);
    bar.setDelegate(&delegate);
    bar.setText("silent");
    bar.setPlaceholder("Search verbs");
    EXPECT_EQ(bar.text(), "silent");
    EXPECT_EQ(bar.placeholder(), "Search verbs");
    EXPECT_TRUE(log.empty());
}

TEST(SearchBar, TextFieldAppearanceSetAfterTheBarTakesEffectAtLayout) {
    kit::SearchBar bar;
    auto style = kit::TraitCollection::current().userInterfaceStyle;
    // The appearance belongs to the interface style and not to one bar, so a bar that already
    // exists has to pick it up when it is laid out.
    kit::SearchBar::textFieldAppearance(style).backgroundColor = kit::Color::white();
    bar.setFrame({0, 0, 300, 44});
    bar.layoutIfNeeded();
    EXPECT_TRUE(bar.lineEdit()->styleSheet().contains("#ffffffff"));
    // The appearance is static state, so it is cleared here to keep the white background out of
    // later tests.
    kit::SearchBar::textFieldAppearance(style).backgroundColor.reset();
}

} // namespace
