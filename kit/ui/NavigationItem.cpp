#include "kit/ui/NavigationItem.h"

namespace kit {

void NavigationItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    left_.clear();
    if (item)
        left_.push_back(std::move(item));
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    left_ = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    right_.clear();
    if (item)
        right_.push_back(std::move(item));
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    right_ = std::move(items);
    changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool supplement) {
    supplementBack_ = supplement;
    changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBack_ = hides;
    changed();
}

void NavigationItem::setLargeTitleDisplayMode(LargeTitleDisplayMode mode) {
    largeTitleMode_ = mode;
    changed();
}

void NavigationItem::setSearchController(std::shared_ptr<SearchController> controller) {
    searchController_ = std::move(controller);
    changed();
}

void NavigationItem::setHidesSearchBarWhenScrolling(bool hides) {
    hidesSearchBar_ = hides;
    changed();
}

} // namespace kit
