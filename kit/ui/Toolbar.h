#pragma once

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"

#include <memory>
#include <vector>

class QToolBar;

namespace kit {

// A bar of items along the bottom of a screen; flexible spaces share the free width.
class Toolbar : public View {
public:
    Toolbar();
    explicit Toolbar(const Rect& frame);

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    QToolBar* toolBar() const { return bar_; }
    Size sizeThatFits(Size size) const override { return {size.width, 44}; }

protected:
    void tintColorDidChange() override;
    void layoutSubviews() override;

private:
    void rebuild();

    QToolBar* bar_;
    std::vector<std::shared_ptr<BarButtonItem>> items_;
};

} // namespace kit
