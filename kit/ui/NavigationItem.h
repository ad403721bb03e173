#pragma once

#include "kit/ui/ChangeNotifier.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class BarButtonItem;
class SearchController;

// What a screen shows in the navigation bar while it is on top.
class NavigationItem {
public:
    enum class LargeTitleDisplayMode { automatic, always, never };

    void setTitle(const std::string& title);

    BarButtonItem* leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front().get(); }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);

    BarButtonItem* rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front().get(); }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);

    // With a left item, the back button is still shown (beside it) when this is true.
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool supplement);

    LargeTitleDisplayMode largeTitleDisplayMode() const { return largeTitleMode_; }
    void setLargeTitleDisplayMode(LargeTitleDisplayMode mode);

    // The search bar shown under the title while this screen is on top.
    SearchController* searchController() const { return searchController_.get(); }
    void setSearchController(std::shared_ptr<SearchController> controller);
    void setHidesSearchBarWhenScrolling(bool hides);

private:
    const std::string& title() const { return title_; }
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    // The bar that shows this item listens here.
    void setChangeHandler(std::function<void()> handler) { changed_.setHandler(std::move(handler)); }
    friend class NavigationBar;
    friend class NavigationController;

    std::string title_;
    std::vector<std::shared_ptr<BarButtonItem>> left_;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
    bool supplementBack_ = false;
    LargeTitleDisplayMode largeTitleMode_ = LargeTitleDisplayMode::automatic;
    std::shared_ptr<SearchController> searchController_;
    bool hidesSearchBar_ = true;
    ChangeNotifier changed_;
};

} // namespace kit
