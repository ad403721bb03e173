#pragma once

#include "kit/ui/lists/CollectionReusableView.h"

#include <memory>
#include <vector>

namespace kit {

class Control;

// An item of a collection view; content goes into contentView, which fills the cell.
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);

    View* contentView() const { return contentView_.get(); }

    void prepareForReuse() override;

    // What the keyboard moves through inside the cell, in order, and what Enter or Space does
    // there: press the part's control, or, without one, select the item. By default the cell
    // is one part; a cell with nothing to reach answers none and is passed over.
    struct KeyboardPart {
        Rect area; // in the cell's coordinates, ringed while it has the focus; empty: the whole cell
        Control* control = nullptr; // pressed by Enter or Space; null: the item is selected
    };
    virtual std::vector<KeyboardPart> keyboardParts() { return {KeyboardPart{}}; }

protected:
    void layoutSubviews() override;

private:
    void setSelected(bool selected);

    std::shared_ptr<View> contentView_;
    bool selected_ = false;
};

} // namespace kit
