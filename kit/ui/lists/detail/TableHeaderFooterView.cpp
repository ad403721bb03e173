/*
 * Keeps one label near the bottom of the view, inset 16 at each side.
 */
#include "kit/ui/lists/detail/TableHeaderFooterView.h"

#include <algorithm>

namespace kit {

TableHeaderFooterView::TableHeaderFooterView() : label_(std::make_shared<Label>()) {
    addSubview(label_);
}

void TableHeaderFooterView::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    const double h = label_->sizeThatFits({b.width() - 32, 0}).height;
    // In a height of 40, a 17-high label starts at 17; when space runs out it starts at 0.
    label_->setFrame({16, std::max(0.0, b.height() - h - 6), std::max(0.0, b.width() - 32), h});
}

} // namespace kit
