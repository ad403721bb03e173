#pragma once

#include "kit/ui/lists/CollectionReusableView.h"

#include <memory>

namespace kit {

// An item of a collection view; content goes into contentView, which fills the cell.
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);

    View* contentView() const { return contentView_.get(); }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<View> contentView_;
    bool selected_ = false;
};

} // namespace kit
