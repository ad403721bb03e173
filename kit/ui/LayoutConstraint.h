#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class View;

// One adjustable measure of a layout: the width or height of a view, the distance of one of its edges
// from the same edge of its superview (or from the facing edge of a sibling), or the offset of its centre.
// The view that owns the constraint (View::addConstraint) applies it at every layout pass, so setting
// `constant` moves the item at the next pass (or at once through layoutIfNeeded).
// Sizes come first, then edges, then centres. An edge moves the item when its size along that axis is
// fixed (by a width or height constraint, or by its content for views that do not translate their
// autoresizing mask), and stretches it otherwise; two opposite edges set both.
class LayoutConstraint {
public:
    enum class Attribute { Width, Height, Top, Leading, Bottom, Trailing, CenterX, CenterY };

    LayoutConstraint(View* item, Attribute attribute, double constant, View* toItem = nullptr);

    View* firstItem() const { return item_; }
    View* secondItem() const { return toItem_; }
    Attribute attribute() const { return attribute_; }
    View* owner() const { return owner_; }

    double constant() const { return constant_; }
    void setConstant(double constant);

    bool isActive() const { return active_; }
    void setActive(bool active);

    // For constraints that stand for a measure the owner keeps some other way (a Qt layout's
    // spacing, say): called after every change of the constant.
    void setConstantChangedHandler(std::function<void(double)> handler) { changed_ = std::move(handler); }

    // Applies the active constraints of one owner, in the order above.
    static void applyAll(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

private:
    friend class View;
    bool isSize() const { return attribute_ == Attribute::Width || attribute_ == Attribute::Height; }
    bool isCenter() const { return attribute_ == Attribute::CenterX || attribute_ == Attribute::CenterY; }
    bool isHorizontal() const {
        return attribute_ == Attribute::Width || attribute_ == Attribute::Leading ||
               attribute_ == Attribute::Trailing || attribute_ == Attribute::CenterX;
    }
    void apply(bool sizeFixed) const;
    View* item_;
    Attribute attribute_;
    double constant_;
    View* toItem_;
    View* owner_ = nullptr;
    bool active_ = true;
    std::function<void(double)> changed_;
};

} // namespace kit
