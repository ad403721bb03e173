#pragma once

#include "kit/controllers/SearchResultsUpdating.h"

#include <memory>

namespace kit {

class SearchBar;
class View;
class ViewController;

// Runs a search from a search bar: while active, the results screen lies over the screen that
// shows the bar (or over the nearest one that defines the presentation context). Down in the
// field moves the keyboard into the results' rows, when the results screen is a table's.
class SearchController {
public:
    explicit SearchController(std::shared_ptr<ViewController> searchResultsController);
    ~SearchController();

    SearchBar* searchBar() const { return searchBar_.get(); }
    ViewController* searchResultsController() const { return results_.get(); }

    void setSearchResultsUpdater(SearchResultsUpdating* updater) { updater_ = updater; }

    bool isActive() const { return active_; }
    bool obscuresBackgroundDuringPresentation = true;

private:
    void setActive(bool active);

    // The screen whose navigation item shows the bar; its navigation controller tells it.
    void setPresentingViewController(ViewController* controller) { presenting_ = controller; }
    std::shared_ptr<SearchBar> searchBarShared() const { return searchBar_; }
    friend class NavigationController;

    void update();
    void showResults(bool show);
    bool moveIntoResults(int step);

    std::shared_ptr<ViewController> results_;
    std::shared_ptr<SearchBar> searchBar_;
    SearchResultsUpdating* updater_ = nullptr;
    ViewController* presenting_ = nullptr;
    std::shared_ptr<View> overlay_;
    bool active_ = false;
};

} // namespace kit
