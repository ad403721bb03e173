#pragma once

namespace kit {

class TabBar;
class TabBarItem;

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    // The user chose `item` (programmatic selection does not call this).
    virtual void didSelectItem(TabBar& tabBar, TabBarItem& item) = 0;
};

} // namespace kit
