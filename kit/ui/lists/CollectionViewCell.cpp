/*
 * Builds a collection cell around one content view kept at the cell's full size, and drops the
 * selected state when the cell is reused.
 */
#include "kit/ui/lists/CollectionViewCell.h"

namespace kit {

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect{0, 0, 50, 50}) {}

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : CollectionReusableView(frame),
      contentView_(std::make_shared<View>(Rect{0, 0, frame.width(), frame.height()})) {
    contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(contentView_);
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void CollectionViewCell::prepareForReuse() {
    // Goes through setSelected, so the reused cell also asks to be redrawn.
    setSelected(false);
}

void CollectionViewCell::layoutSubviews() {
    CollectionReusableView::layoutSubviews();
    contentView_->setFrame({0, 0, frame().width(), frame().height()});
}

} // namespace kit
