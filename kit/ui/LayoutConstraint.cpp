/*
 * Works out where each constraint wants its item and rewrites the item's frame to match. activate
 * picks an owner and hands the constraint over; applyAll walks such a list and calls apply, which
 * compares the frame with target() and sets a new one. The frames are what one step passes to the
 * next, so later constraints see what earlier ones did, and their order matters. Goals for edges
 * and centres are in the coordinates of the item's superview.
 */
#include "kit/ui/LayoutConstraint.h"

#include "kit/ui/View.h"

#include <algorithm>

namespace kit {

namespace {
using Attribute = LayoutConstraint::Attribute;
using Relation = LayoutConstraint::Relation;

double valueOf(const Rect& r, Attribute attribute) {
    switch (attribute) {
    case Attribute::Width:
        return r.width();
    case Attribute::Height:
        return r.height();
    case Attribute::Top:
        return r.minY();
    case Attribute::Bottom:
        return r.maxY();
    case Attribute::Leading:
        return r.minX();
    case Attribute::Trailing:
        return r.maxX();
    case Attribute::CenterX:
        return r.midX();
    case Attribute::CenterY:
        return r.midY();
    }
    return 0;
}

// The edge of a sibling that an edge of the storyboard's form measures from.
Attribute facing(Attribute attribute) {
    switch (attribute) {
    case Attribute::Top:
        return Attribute::Bottom;
    case Attribute::Bottom:
        return Attribute::Top;
    case Attribute::Leading:
        return Attribute::Trailing;
    case Attribute::Trailing:
        return Attribute::Leading;
    default:
        return attribute;
    }
}

// `view`'s rectangle in the coordinates of `item`'s superview, where `item`'s frame lies.
Rect referenceRect(const View* item, const View* view) {
    // The superview is measured by its bounds, because the item's frame lies in that space and not
    // in the one the superview's own frame uses. A sibling's frame fits as it is; a view elsewhere
    // in the tree is converted first.
    const View* super = item->superview();
    if (view == super)
        return view->bounds();
    if (view->superview() == super || !super)
        return view->frame();
    return view->convertRectTo(Rect{{0, 0}, view->frame().size}, super);
}

// Starts with the view itself and ends at the root, so a search from the front finds the nearest
// match and a view can be its own ancestor.
std::vector<const View*> ancestry(const View* view) {
    std::vector<const View*> chain;
    for (const View* v = view; v; v = v->superview())
        chain.push_back(v);
    return chain;
}
} // namespace

LayoutConstraint::LayoutConstraint(View* item, Attribute attribute, double constant, View* toItem)
    : item_(item), attribute_(attribute), toItem_(toItem), toAttribute_(attribute), constant_(constant),
      storyboardForm_(true) {}

LayoutConstraint::LayoutConstraint(View* item, Attribute attribute, Relation relation, View* toItem,
                                   Attribute toAttribute, double multiplier, double constant)
    : item_(item), attribute_(attribute), relation_(relation), toItem_(toItem), toAttribute_(toAttribute),
      multiplier_(multiplier), constant_(constant) {}

void LayoutConstraint::setConstant(double constant) {
    if (constant == constant_)
        return;
    constant_ = constant;
    if (owner_)
        owner_->setNeedsLayout();
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (auto& c : constraints) {
        if (!c || !c->item_)
            continue;
        // Set before the owner check, so a constraint that still has an owner is switched on again
        // without being added a second time.
        c->active_ = true;
        if (c->owner_)
            continue;
        View* owner = c->item_;
        if (c->toItem_) {
            // The nearest view of the item's ancestry that the other view also descends from.
            const auto other = ancestry(c->toItem_);
            // For a label tied to its superview, the label is not in the other chain but the
            // superview is, so the superview becomes the owner. With no common view the item
            // itself stays the owner.
            for (const View* v : ancestry(c->item_))
                if (std::find(other.begin(), other.end(), v) != other.end()) {
                    owner = const_cast<View*>(v);
                    break;
                }
        } else if (!c->isSize() && c->item_->superview()) {
            owner = c->item_->superview();
        }
        owner->addConstraint(c);
    }
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (auto& c : constraints) {
        if (!c)
            continue;
        c->active_ = false;
        if (c->owner_)
            c->owner_->removeConstraint(c.get());
    }
}

double LayoutConstraint::target() const {
    if (storyboardForm_) {
        if (isSize())
            return constant_;
        // A second view other than the direct superview counts as a sibling and is measured from
        // its facing edge.
        const bool sibling = toItem_ && toItem_ != item_->superview();
        const View* reference = toItem_ ? toItem_ : item_->superview();
        const Rect ref = reference ? referenceRect(item_, reference) : item_->frame();
        // Constants of this form count inwards, so they are subtracted at the bottom and trailing
        // edges. If the superview's bottom is at 300, a constant of 20 gives a Bottom goal of 280;
        // above a sibling whose top is at 100, a constant of 8 gives 92.
        const bool inset = attribute_ == Attribute::Bottom || attribute_ == Attribute::Trailing;
        return valueOf(ref, sibling ? facing(attribute_) : attribute_) + (inset ? -constant_ : constant_);
    }
    if (!toItem_)
        return constant_;
    return valueOf(referenceRect(item_, toItem_), toAttribute_) * multiplier_ + constant_;
}

void LayoutConstraint::apply(bool sizeFixed) const {
    if (!active_ || !item_)
        return;
    Rect f = item_->frame();
    const double goal = target();
    const double now = valueOf(f, attribute_);
    // An inequality that fails is then treated like an equality, which takes the item just to the
    // limit: a width of 80 under >= 100 becomes 100, while 120 is left alone.
    if ((relation_ == Relation::LessThanOrEqual && now <= goal) ||
        (relation_ == Relation::GreaterThanOrEqual && now >= goal))
        return;
    switch (attribute_) {
    case Attribute::Width:
        f.size.width = std::max(0.0, goal);
        break;
    case Attribute::Height:
        f.size.height = std::max(0.0, goal);
        break;
    case Attribute::Top:
        // For y 10, height 50 and a goal of 20, a fixed size gives y 20 and height 50, while
        // stretching gives y 20 and height 40, because the bottom stays at 60.
        f = sizeFixed ? Rect{f.minX(), goal, f.width(), f.height()}
                      : Rect{f.minX(), goal, f.width(), std::max(0.0, f.maxY() - goal)};
        break;
    case Attribute::Bottom:
        if (sizeFixed)
            f.origin.y = goal - f.height();
        else
            f.size.height = std::max(0.0, goal - f.minY());
        break;
    case Attribute::Leading:
        f = sizeFixed ? Rect{goal, f.minY(), f.width(), f.height()}
                      : Rect{goal, f.minY(), std::max(0.0, f.maxX() - goal), f.height()};
        break;
    case Attribute::Trailing:
        if (sizeFixed)
            f.origin.x = goal - f.width();
        else
            f.size.width = std::max(0.0, goal - f.minX());
        break;
    case Attribute::CenterX:
        f.origin.x = goal - f.width() / 2;
        break;
    case Attribute::CenterY:
        f.origin.y = goal - f.height() / 2;
        break;
    }
    item_->setFrame(f);
}

void LayoutConstraint::applyAll(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    // Inactive constraints are dropped first, so they neither act nor count when the helpers below
    // decide whether a size is fixed.
    std::vector<const LayoutConstraint*> active;
    for (auto& c : constraints)
        if (c && c->active_ && c->item_)
            active.push_back(c.get());
    auto has = [&](const View* item, auto predicate) {
        return std::any_of(active.begin(), active.end(), [&](const LayoutConstraint* c) {
            return c->item_ == item && c->isEquality() && predicate(*c);
        });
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
    auto applyEdge = [&](const LayoutConstraint* c) {
        const bool horizontal = c->isHorizontal();
        // With both edges pinned, each one must stretch. From x 0 and width 100, a leading goal of
        // 20 gives x 20 and width 80, and a trailing goal of 300 then gives width 280; moving the
        // view instead would undo the first edge.
        const bool fixed =
            !bothEdges(c->item_, horizontal) &&
            (sizeConstrained(c->item_, horizontal) || !c->item_->translatesAutoresizingMaskIntoConstraints());
        c->apply(fixed);
    };
    // Equalities: sizes.
    for (auto* c : active)
        if (c->isEquality() && c->isSize())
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
        // An axis settled by a size constraint or by two edges keeps its length. The other takes
        // the content's, which must be in place before the edges and centres below position the
        // view by it.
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
    for (auto* c : active)
        if (c->isEquality() && !c->isSize() && !c->isCenter())
            applyEdge(c);
    // Centring uses the item's size, so edges that stretch it must have run before.
    for (auto* c : active)
        if (c->isEquality() && c->isCenter())
            c->apply(true);
    // Inequalities last, each only where it does not hold already.
    for (auto* c : active) {
        if (c->isEquality())
            continue;
        if (c->isSize() || c->isCenter())
            c->apply(true);
        else
            applyEdge(c);
    }
}

} // namespace kit
