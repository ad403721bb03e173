/*
 * Checks the visual format language for layout constraints, from parsing to the finished layout.
 * The first test turns the parsed constraints back into text through Views and compares them,
 * order included, with the expected lists. The second feeds in strings that must fail and checks
 * both the reason and the caret in the error. The last one lets constraints from two formats place
 * a real label, resizes the view behind it and checks the frame again, then takes one set away.
 */
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/View.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using kit::LayoutConstraint;
using kit::Rect;
using kit::View;

namespace {

using Attribute = LayoutConstraint::Attribute;
using Relation = LayoutConstraint::Relation;

// The table is indexed by the enum's value, so its order must match Attribute; a value past
// centerY would read outside it.
std::string nameOf(Attribute attribute) {
    static const char* names[] = {"width",  "height",   "top",     "leading",
                                  "bottom", "trailing", "centerX", "centerY"};
    return names[int(attribute)];
}

// Three siblings a, b, c in a superview, and their constraints as text:
// "b.leading == a.trailing + 8", "a.width >= 50 @750".
struct Views {
    std::shared_ptr<View> super = std::make_shared<View>(Rect{0, 0, 400, 300});
    std::shared_ptr<View> a = std::make_shared<View>(Rect{0, 0, 10, 10});
    std::shared_ptr<View> b = std::make_shared<View>(Rect{0, 0, 10, 10});
    std::shared_ptr<View> c = std::make_shared<View>(Rect{0, 0, 10, 10});
    // These are raw pointers, valid as long as the shared pointers above hold the views. The
    // superview has no key, as formats write it as "|".
    std::map<std::string, View*> names{{"a", a.get()}, {"b", b.get()}, {"c", c.get()}};

    Views() {
        // The views need a common superview: a "|" in a format stands for the superview of the
        // view next to it.
        super->addSubview(a);
        super->addSubview(b);
        super->addSubview(c);
    }
    std::string name(const View* view) const {
        if (view == super.get())
            return "super";
        for (auto& [n, v] : names)
            if (v == view)
                return n;
        // An unexpected item shows up as "?" in the compared text, so the test fails with a
        // readable line.
        return "?";
    }
    std::vector<std::string>
    describe(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) const {
        std::vector<std::string> out;
        for (auto& constraint : constraints) {
            const auto& k = *constraint;
            const char* relation = k.relation() == Relation::Equal             ? "=="
                                   : k.relation() == Relation::LessThanOrEqual ? "<="
                                                                               : ">=";
            std::string text = name(k.firstItem()) + "." + nameOf(k.attribute()) + " " + relation + " ";
            // A constraint with no second item is a plain size such as "a.width >= 50". With one,
            // the plus sign is fixed, so a negative constant reads "+ -20".
            if (k.secondItem())
                text += name(k.secondItem()) + "." + nameOf(k.secondAttribute()) + " + ";
            char number[32];
            // %g drops trailing zeros, so 8.0 prints as "8", but it keeps the sign of a negative
            // zero, hence the "-0" expected below.
            std::snprintf(number, sizeof number, "%g", k.constant());
            text += number;
            // The required priority is the normal case and is left out of the text.
            if (k.priority() != LayoutConstraint::RequiredPriority)
                text += " @" + std::to_string(int(k.priority()));
            out.push_back(text);
        }
        return out;
    }
};

TEST(VisualFormatTest, EachPartOfTheLanguageGivesItsConstraints) {
    struct Case {
        std::string format;
        unsigned options;
        std::vector<std::string> expected;
    };
    // Order matters in the expected lists: a view's own sizes come before the link to the view in
    // front of it, and alignments come last, tying a view to its predecessor (c to b, not c to a).
    // Constants at the trailing or bottom edge are negated, as the inset points inwards: 20
    // becomes -20 and 0 becomes -0. In the flipped case, "at least 10 from a to the edge" turns
    // into a.trailing <= super.trailing - 10.
    const std::vector<Case> cases = {
        // Standard spacing: 20 to the superview's edges, 8 between views; flush without a dash.
        {"|-[a]-[b]-|",
         0,
         {"a.leading == super.leading + 20", "b.leading == a.trailing + 8",
          "b.trailing == super.trailing + -20"}},
        {"V:|[a][b]|",
         0,
         {"a.top == super.top + 0", "b.top == a.bottom + 0", "b.bottom == super.bottom + -0"}},
        // Sizes, relations, priorities, metrics and the size of another view.
        {"H:[a(>=50@750,<=wide)]-gap-[b(==a)]",
         0,
         {"a.width >= 50 @750", "a.width <= 300", "b.width == a.width + 0", "b.leading == a.trailing + 12"}},
        // A relation to the trailing edge reads from the superview's side, so it flips.
        {"H:[a]-(>=10)-|", 0, {"a.trailing <= super.trailing + -10"}},
        {"V:[a]-(<=1)-[b]-(-4)-[c(40)]",
         LayoutConstraint::AlignAllCenterX,
         {"b.top <= a.bottom + 1", "c.height == 40", "c.top == b.bottom + -4", "b.centerX == a.centerX + 0",
          "c.centerX == b.centerX + 0"}},
        {"[a][b]",
         LayoutConstraint::AlignAllTop | LayoutConstraint::AlignAllBottom,
         {"b.leading == a.trailing + 0", "b.top == a.top + 0", "b.bottom == a.bottom + 0"}},
    };
    for (const auto& test : cases) {
        // Fresh views for each format, so nothing from one case can affect the next.
        Views views;
        auto constraints = LayoutConstraint::constraintsWithVisualFormat(
            test.format, test.options, {{"wide", 300}, {"gap", 12}}, views.names);
        EXPECT_EQ(views.describe(constraints), test.expected) << test.format;
    }
}

TEST(VisualFormatTest, AStringThatDoesNotParseSaysWhatAndWhere) {
    struct Case {
        std::string format;
        unsigned options;
        std::string reason;
        // Counted from 0 in the whole format, with the "H:" included.
        std::size_t caret;
    };
    // The caret marks the start of the offending part: in "H:[a]-[zed]" the z is at 7. When
    // something is missing at the end, it stands one past the last character, as the 4 for "H:[a".
    // An alignment that does not suit the direction concerns the whole format, so it points to 0.
    const std::vector<Case> cases = {
        {"", 0, "the format is empty", 0},
        {"H:[a", 0, "expected ']' to end the view", 4},
        {"H:[a]-[zed]", 0, "'zed' is not a key in the views dictionary", 7},
        {"H:[a]-space-[b]", 0, "'space' is not a key in the metrics dictionary", 6},
        {"H:[a]-(==b)-[c]", 0, "a view name ('b') can only size another view", 9},
        {"H:[a]-8[b]", 0, "expected '-' to end the connection", 7},
        {"H:[a(>=)]", 0, "expected a number, a metric or a view name", 7},
        {"H:[a(10@2000)]", 0, "a priority lies between 1 and 1000", 8},
        {"H:[a]|[b]", 0, "nothing may follow the superview's edge", 6},
        {"H:a", 0, "expected '|' or a view in brackets", 2},
        {"H:[a][b]", LayoutConstraint::AlignAllCenterX,
         "a \"H:\" format can only align them on top, bottom or centerY", 0},
        {"|-[lone]", 0, "needs a superview", 2},
    };
    for (const auto& test : cases) {
        Views views;
        // A view without a superview, so that the "|" beside it has nothing to refer to. The
        // shared pointer keeps it alive while names holds its raw pointer.
        auto lone = std::make_shared<View>();
        auto names = views.names;
        names["lone"] = lone.get();
        try {
            // The metrics are empty here, which is what makes 'space' an unknown key.
            LayoutConstraint::constraintsWithVisualFormat(test.format, test.options, {}, names);
            ADD_FAILURE() << "no error for " << test.format;
        } catch (const kit::LayoutFormatError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(test.reason), std::string::npos) << message;
            // The format, then a caret under the place.
            const std::string expected = "\n" + test.format + "\n" + std::string(test.caret, ' ') + "^";
            EXPECT_EQ(message.substr(message.size() - expected.size()), expected) << message;
        }
    }
}

// The empty-list view of a list: a label 300 wide, centred in its background by the two formats,
// one added to an outer view, the other activated. It stays centred when the background changes.
TEST(VisualFormatTest, InequalitiesAndAlignmentCentreALabelAndFollowItsBackground) {
    auto outer = std::make_shared<View>(Rect{0, 0, 400, 600});
    auto background = std::make_shared<View>(Rect{0, 0, 400, 600});
    outer->addSubview(background);
    auto label = std::make_shared<kit::Label>();
    label->setText("Nothing here yet.\nSwipe a row to add one.");
    label->setNumberOfLines(0);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    background->addSubview(label);
    const std::map<std::string, View*> views{{"background", background.get()}, {"label", label.get()}};

    // Gives two constraints: label.top <= background.bottom + 1, loose enough to hold for a
    // centred label, and equal centerX, which does the centring. A vertical format thus centres
    // horizontally, and the horizontal one below centres vertically.
    outer->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        "V:[background]-(<=1)-[label]", LayoutConstraint::AlignAllCenterX, {}, views));
    auto horizontal = LayoutConstraint::constraintsWithVisualFormat(
        "H:[background]-(<=1)-[label(300)]", LayoutConstraint::AlignAllCenterY, {}, views);
    // activate() finds the owner by itself, unlike addConstraints() above, where the caller picks
    // outer.
    LayoutConstraint::activate(horizontal);
    // A view and its superview: the superview owns what ties them; the label its own width.
    for (auto& c : horizontal)
        EXPECT_EQ(c->owner(), c->secondItem() ? background.get() : label.get());
    // Just the two vertical constraints: activating the horizontal ones must not have put them on
    // outer.
    EXPECT_EQ(outer->constraints().size(), 2u);

    auto centred = [&] {
        outer->layoutIfNeeded();
        const Rect f = label->frame();
        EXPECT_EQ(f.width(), 300);
        EXPECT_GT(f.height(), 20) << "two lines tall";
        // The label's frame is in the background's coordinates, so it is compared with half the
        // background's size, not with the background's own middle. After the resize to 700 x 200
        // that means (350, 100).
        EXPECT_DOUBLE_EQ(f.midX(), background->frame().width() / 2);
        EXPECT_DOUBLE_EQ(f.midY(), background->frame().height() / 2);
    };
    centred();
    // The outer view owns the vertical constraints: it lays out again when the background it
    // measures from changes size.
    background->setFrame({0, 0, 700, 200});
    // Lets Qt deliver pending events, so layout work queued by the resize can run before the frame
    // is read.
    QApplication::processEvents();
    centred();

    // Deactivating must take the constraints off the view that activate() chose, leaving the
    // background with none.
    LayoutConstraint::deactivate(horizontal);
    EXPECT_TRUE(background->constraints().empty());
}

} // namespace
