#include "kit/ui/LayoutConstraint.h"

#include "kit/ui/View.h"

#include <algorithm>

namespace kit {

LayoutConstraint::LayoutConstraint(View* item, Attribute attribute, double constant, View* toItem)
    : item_(item), attribute_(attribute), constant_(constant), toItem_(toItem) {}

void LayoutConstraint::setConstant(double constant) {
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

void LayoutConstraint::apply(bool sizeFixed) const {
    if (!active_ || !item_)
        return;
    Rect f = item_->frame();
    // The reference is a sibling's frame when one is named, else the item's superview's bounds.
    const bool sibling = toItem_ && toItem_ != item_->superview();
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
        f = sizeFixed ? Rect{f.minX(), top, f.width(), f.height()}
                      : Rect{f.minX(), top, f.width(), std::max(0.0, f.maxY() - top)};
        break;
    }
    case Attribute::Bottom: {
        const double bottom = (sibling ? ref.minY() : ref.maxY()) - c;
        if (sizeFixed)
            f.origin.y = bottom - f.height();
        else
            f.size.height = std::max(0.0, bottom - f.minY());
        break;
    }
    case Attribute::Leading: {
        const double left = (sibling ? ref.maxX() : ref.minX()) + c;
        f = sizeFixed ? Rect{left, f.minY(), f.width(), f.height()}
                      : Rect{left, f.minY(), std::max(0.0, f.maxX() - left), f.height()};
        break;
    }
    case Attribute::Trailing: {
        const double right = (sibling ? ref.minX() : ref.maxX()) - c;
        if (sizeFixed)
            f.origin.x = right - f.width();
        else
            f.size.width = std::max(0.0, right - f.minX());
        break;
    }
    case Attribute::CenterX:
        f.origin.x = ref.midX() + c - f.width() / 2;
        break;
    case Attribute::CenterY:
        f.origin.y = ref.midY() + c - f.height() / 2;
        break;
    }
    item_->setFrame(f);
}

void LayoutConstraint::applyAll(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    std::vector<const LayoutConstraint*> active;
    for (auto& c : constraints)
        if (c && c->active_ && c->item_)
            active.push_back(c.get());
    auto has = [&](const View* item, auto predicate) {
        return std::any_of(active.begin(), active.end(),
                           [&](const LayoutConstraint* c) { return c->item_ == item && predicate(*c); });
    };
    auto sizeConstrained = [&](const View* item, bool horizontal) {
        return has(item,
                   [&](const LayoutConstraint& c) { return c.isSize() && c.isHorizontal() == horizontal; });
    };
    auto bothEdges = [&](const View* item, bool horizontal) {
        const Attribute lead = horizontal ? Attribute::Leading : Attribute::Top;
        const Attribute trail = horizontal ? Attribute::Trailing : Attribute::Bottom;
        return has(item, [&](const LayoutConstraint& c) { return c.attribute_ == lead; }) &&
               has(item, [&](const LayoutConstraint& c) { return c.attribute_ == trail; });
    };
    // Sizes.
    for (auto* c : active)
        if (c->isSize())
            c->apply(true);
    // Content sizes for views laid out by constraints alone (a centred label, say).
    std::vector<View*> fitted;
    for (auto* c : active) {
        View* item = c->item_;
        if (item->translatesAutoresizingMaskIntoConstraints() ||
            std::find(fitted.begin(), fitted.end(), item) != fitted.end())
            continue;
        fitted.push_back(item);
        Rect f = item->frame();
        const bool fixW = sizeConstrained(item, true) || bothEdges(item, true);
        const bool fixH = sizeConstrained(item, false) || bothEdges(item, false);
        const Size fit = item->sizeThatFits({fixW ? f.width() : 0, 0});
        if (!fixW)
            f.size.width = fit.width;
        if (!fixH)
            f.size.height = fit.height;
        item->setFrame(f);
    }
    // Edges, then centres.
    for (auto* c : active) {
        if (c->isSize() || c->isCenter())
            continue;
        const bool horizontal = c->isHorizontal();
        const bool fixed =
            !bothEdges(c->item_, horizontal) &&
            (sizeConstrained(c->item_, horizontal) || !c->item_->translatesAutoresizingMaskIntoConstraints());
        c->apply(fixed);
    }
    for (auto* c : active)
        if (c->isCenter())
            c->apply(true);
}

} // namespace kit
