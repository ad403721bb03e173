#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kit {

class View;

// A format string of the visual format language that cannot be read; the message names the
// reason and shows the format with a caret under the place.
class LayoutFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// One adjustable measure of a layout. Two forms:
// - the storyboard's: the width or height of a view, the distance of one of its edges from the same
//   edge of its superview (or from the facing edge of a sibling), or the offset of its centre;
// - the general one: item.attribute (==, <= or >=) toItem.toAttribute * multiplier + constant, where
//   toItem is the item's superview, a sibling or any view of the same window (or nothing, for sizes).
// The view that owns the constraint (View::addConstraint, or `activate`) applies it at every layout
// pass, so setting `constant` moves the item at the next pass (or at once through layoutIfNeeded).
// This is no solver: equalities are applied in turn (sizes, then edges, then centres), then each
// inequality that does not hold moves its item just far enough. An edge moves the item when its
// size along that axis is fixed (by a width or height constraint, or by its content for views that
// do not translate their autoresizing mask), and stretches it otherwise; two opposite edges set both.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    enum class Attribute { Width, Height, Top, Leading, Bottom, Trailing, CenterX, CenterY };
    enum class Relation { LessThanOrEqual, Equal, GreaterThanOrEqual };
    // Options of constraintsWithVisualFormat: every view of the format aligned on the attribute
    // (across the format's direction: vertical attributes for "H:", horizontal ones for "V:").
    enum FormatOptions : unsigned {
        FormatOptionsNone = 0,
        AlignAllLeft = 1u << 1,
        AlignAllRight = 1u << 2,
        AlignAllTop = 1u << 3,
        AlignAllBottom = 1u << 4,
        AlignAllLeading = 1u << 5,
        AlignAllTrailing = 1u << 6,
        AlignAllCenterX = 1u << 9,
        AlignAllCenterY = 1u << 10,
    };
    static constexpr float RequiredPriority = 1000;

    LayoutConstraint(View* item, Attribute attribute, double constant, View* toItem = nullptr);
    LayoutConstraint(View* item, Attribute attribute, Relation relation, View* toItem, Attribute toAttribute,
                     double multiplier = 1, double constant = 0);

    View* firstItem() const { return item_; }
    View* secondItem() const { return toItem_; }
    Attribute attribute() const { return attribute_; }
    Attribute secondAttribute() const { return toAttribute_; }
    Relation relation() const { return relation_; }
    View* owner() const { return owner_; }

    double constant() const { return constant_; }
    void setConstant(double constant);

    // Kept as the format gave it; every constraint is applied as a required one.
    float priority() const { return priority_; }
    void setPriority(float priority) { priority_ = priority; }

    // Adds each constraint to the nearest common ancestor of its views (a view and its superview:
    // the superview); `deactivate` takes them off their owners again.
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    // The constraints a visual format string describes, over the named views and metrics, e.g.
    // "H:|-20-[name(>=100@750)]-(8)-[value(==name)]-|" or "V:[background]-(<=1)-[label]". Throws
    // LayoutFormatError for a string that does not parse, an unknown view or metric name, a
    // superview edge ("|") for a view without a superview, or alignment options along the format's
    // own direction.
    static std::vector<std::shared_ptr<LayoutConstraint>>
    constraintsWithVisualFormat(const std::string& format, unsigned options,
                                const std::map<std::string, double>& metrics,
                                const std::map<std::string, View*>& views);

private:
    // Applies the active constraints of one owner, in the order above.
    static void applyAll(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    friend class View;
    bool isSize() const { return attribute_ == Attribute::Width || attribute_ == Attribute::Height; }
    bool isCenter() const { return attribute_ == Attribute::CenterX || attribute_ == Attribute::CenterY; }
    bool isHorizontal() const {
        return attribute_ == Attribute::Width || attribute_ == Attribute::Leading ||
               attribute_ == Attribute::Trailing || attribute_ == Attribute::CenterX;
    }
    bool isEquality() const { return relation_ == Relation::Equal; }
    double target() const;
    void apply(bool sizeFixed) const;

    View* item_;
    Attribute attribute_;
    Relation relation_ = Relation::Equal;
    View* toItem_;
    Attribute toAttribute_;
    double multiplier_ = 1;
    double constant_;
    float priority_ = RequiredPriority;
    // The storyboard's form: the reference and its edge follow from the views (see above).
    bool storyboardForm_ = false;
    View* owner_ = nullptr;
    bool active_ = true;
};

} // namespace kit
