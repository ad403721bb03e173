/*
 * Places a view by rewriting one aspect of its frame per constraint. Changing the constant or the
 * active flag only asks the owner, if there is one, for a new layout; the frame moves when apply
 * runs. Each apply starts from the frame the previous one left, so the order of constraints
 * matters.
 */
#include "kit/LayoutConstraint.h"

#include "kit/View.h"

namespace kit {

LayoutConstraint::LayoutConstraint(View* item, Attribute attribute, double constant, View* toItem)
    : item_(item), attribute_(attribute), constant_(constant), toItem_(toItem) {}

void LayoutConstraint::setConstant(double constant) {
    // An equal value stops here, so neither a layout nor the callback follows.
    if (constant == constant_)
        return;
    constant_ = constant;
    if (owner_)
        owner_->setNeedsLayout();
    if (changed_)
        changed_(constant);
}

void LayoutConstraint::setActive(bool active) {
    active_ = active;
    if (owner_)
        owner_->setNeedsLayout();
}

void LayoutConstraint::apply() const {
    if (!active_ || !item_)
        return;
    Rect f = item_->frame();
    // The reference is a sibling's frame when one is named, else the item's superview's bounds.
    const bool sibling = toItem_ && toItem_ != item_->superview();
    // A superview named as the reference counts by its bounds, the coordinates its children's
    // frames use; without any superview the item's own frame serves.
    Rect ref = sibling ? toItem_->frame() : item_->superview() ? item_->superview()->bounds() : f;
    const double c = constant_;
    switch (attribute_) {
    case Attribute::Width:
        f.size.width = c;
        break;
    case Attribute::Height:
        f.size.height = c;
        break;
    case Attribute::Top: {
        const double top = (sibling ? ref.maxY() : ref.minY()) + c;
        // The bottom edge stays put: y 0 and height 100 with a top of 10 become y 10 and height
        // 90.
        f = {f.minX(), top, f.width(), std::max(0.0, f.maxY() - top)};
        break;
    }
    case Attribute::Bottom: {
        const double bottom = (sibling ? ref.minY() : ref.maxY()) - c;
        f.size.height = std::max(0.0, bottom - f.minY());
        break;
    }
    case Attribute::Leading: {
        const double left = (sibling ? ref.maxX() : ref.minX()) + c;
        f = {left, f.minY(), std::max(0.0, f.maxX() - left), f.height()};
        break;
    }
    case Attribute::Trailing: {
        const double right = (sibling ? ref.minX() : ref.maxX()) - c;
        f.size.width = std::max(0.0, right - f.minX());
        break;
    }
    case Attribute::CenterX:
        // Uses the current width, so a Width constraint has to be applied earlier.
        f.origin.x = ref.midX() + c - f.width() / 2;
        break;
    case Attribute::CenterY:
        f.origin.y = ref.midY() + c - f.height() / 2;
        break;
    }
    item_->setFrame(f);
}

} // namespace kit
