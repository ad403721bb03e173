/*
 * Holds what one screen wants in the navigation bar and reports edits through changed_, whose
 * handler the showing bar's side installs. Most setters hand the new value to changed_.assign; the
 * two single-item setters rebuild their list and call changed_ themselves.
 */
#include "kit/ui/NavigationItem.h"

namespace kit {

void NavigationItem::setTitle(const std::string& title) {
    changed_.assign(title_, title);
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    // A null item leaves the side empty. The notifier is called even if the same item is set
    // again.
    left_.clear();
    if (item)
        left_.push_back(std::move(item));
    changed_();
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    changed_.assign(left_, std::move(items));
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    right_.clear();
    if (item)
        right_.push_back(std::move(item));
    changed_();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    changed_.assign(right_, std::move(items));
}

void NavigationItem::setLeftItemsSupplementBackButton(bool supplement) {
    changed_.assign(supplementBack_, supplement);
}

void NavigationItem::setLargeTitleDisplayMode(LargeTitleDisplayMode mode) {
    changed_.assign(largeTitleMode_, mode);
}

void NavigationItem::setSearchController(std::shared_ptr<SearchController> controller) {
    changed_.assign(searchController_, std::move(controller));
}

void NavigationItem::setHidesSearchBarWhenScrolling(bool hides) {
    changed_.assign(hidesSearchBar_, hides);
}

} // namespace kit
