#pragma once

#include "kit/ui/TabBarDelegate.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QToolButton;

namespace kit {

// A row of tabs; the selected one is drawn in the tint colour.
class TabBar : public View {
public:
    struct Appearance {
        std::optional<Color> tintColor;
    };
    // Values every new tab bar starts from.
    static Appearance& appearance();

    TabBar();
    ~TabBar() override;

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    TabBarItem* selectedItem() const { return selected_; }
    // Selects without telling the delegate; an item not in the bar is remembered and shown
    // as selected once it is added.
    void setSelectedItem(TabBarItem* item);

    void setDelegate(TabBarDelegate* delegate) { delegate_ = delegate; }

    // What a click on the item's tab does: select it and tell the delegate.
    void tap(TabBarItem& item);

    Size sizeThatFits(Size size) const override { return {size.width, 49}; }

protected:
    void tintColorDidChange() override;

private:
    void rebuild();
    void restyle();

    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<QToolButton*> buttons_;
    TabBarItem* selected_ = nullptr;
    TabBarDelegate* delegate_ = nullptr;
    QHBoxLayout* layout_;
};

} // namespace kit
