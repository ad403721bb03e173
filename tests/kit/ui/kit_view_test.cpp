/*
 * Checks the view tree against the Qt widgets underneath it, and the colour table beside it. The
 * tests build small trees of shared views, change them through the kit calls and read the result
 * back from frames or from the QWidget itself. Geometry comes from two mechanisms, autoresizing
 * masks that react when a superview's frame changes and constraints that act at layout, and each
 * has its own cases. No event loop runs and no window is shown, so each expectation must hold
 * right after the call before it.
 */
#include "kit/ui/Color.h"
#include "kit/ui/GradientLayer.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/View.h"

#include <QColor>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kit;

namespace {
std::shared_ptr<View> makeView(const Rect& frame) {
    return std::make_shared<View>(frame);
}
} // namespace

// The superview link is compared as a raw pointer, so the tree has to clear it itself on each way
// out: a move, a removal and the superview's end.
TEST(ViewTest, SubviewsOwnTheirWidgetsAndDetachOnRemoval) {
    auto root = makeView({0, 0, 200, 100});
    auto child = makeView({10, 20, 30, 40});
    root->addSubview(child);
    EXPECT_EQ(child->superview(), root.get());
    EXPECT_EQ(child->widget()->parentWidget(), root->widget());
    EXPECT_EQ(child->widget()->geometry(), QRect(10, 20, 30, 40));

    // Moving a view to another superview takes it out of the first.
    auto other = makeView({0, 0, 50, 50});
    other->addSubview(child);
    EXPECT_TRUE(root->subviews().empty());
    EXPECT_EQ(child->superview(), other.get());

    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->widget()->parentWidget(), nullptr);
    EXPECT_TRUE(other->subviews().empty());

    // A subview held elsewhere outlives its superview with a usable widget.
    other->addSubview(child);
    // The test holds the one reference to this superview, so the reset destroys it. A QWidget
    // deletes its children, so the child's widget must be detached first, or the setFrame below
    // would reach a deleted widget.
    other.reset();
    EXPECT_EQ(child->superview(), nullptr);
    child->setFrame({0, 0, 5, 5});
    EXPECT_EQ(child->widget()->size(), QSize(5, 5));
}

TEST(ViewTest, ViewWithTagSearchesSelfThenDescendantsDepthFirst) {
    auto root = makeView({});
    auto a = makeView({});
    auto b = makeView({});
    auto deep = makeView({});
    // The order of adding matters: a comes before b, so a depth-first walk meets deep, under a,
    // before b, although b sits higher in the tree and carries the same tag.
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(deep);
    deep->setTag(7);
    b->setTag(7);
    root->setTag(1);
    EXPECT_EQ(root->viewWithTag(1), root.get());
    EXPECT_EQ(root->viewWithTag(7), deep.get());
    EXPECT_EQ(b->viewWithTag(7), b.get());
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

// A mask, and the child's frame expected after the superview grows from 100 x 100 to 200 x 150.
struct AutoresizeCase {
    unsigned mask;
    Rect expected;
};

class AutoresizeTest : public ::testing::TestWithParam<AutoresizeCase> {};

TEST_P(AutoresizeTest, SpreadsTheSuperviewChangeOverFlexibleParts) {
    auto root = makeView({0, 0, 100, 100});
    auto child = makeView({10, 20, 50, 40}); // right margin 40, bottom margin 40
    child->setAutoresizingMask(GetParam().mask);
    // The child joins while the superview still has its old size, so the change to absorb is 100
    // in width and 50 in height.
    root->addSubview(child);
    root->setFrame({0, 0, 200, 150});
    const Rect f = child->frame(), e = GetParam().expected;
    // Shares can be repeating fractions, such as 105.5556, so the frames are compared within a
    // thousandth.
    EXPECT_NEAR(f.x(), e.x(), 1e-3);
    EXPECT_NEAR(f.y(), e.y(), 1e-3);
    EXPECT_NEAR(f.width(), e.width(), 1e-3);
    EXPECT_NEAR(f.height(), e.height(), 1e-3);
}

// Flexible parts share the change in proportion to their old sizes. With both side margins
// flexible, 10 and 40, the left takes 100 * 10 / 50 = 20 and x becomes 30. With width 50 and right
// margin 40, the width takes 100 * 50 / 90 = 55.5556. With top margin 20 and height 40, the 50
// added splits into 16.6667 and 33.3333. An axis without flexible parts keeps its position and
// size.
INSTANTIATE_TEST_SUITE_P(
    Masks, AutoresizeTest,
    ::testing::Values(AutoresizeCase{View::AutoresizingNone, {10, 20, 50, 40}},
                      AutoresizeCase{18, {10, 20, 150, 90}}, // flexible width + height
                      AutoresizeCase{View::FlexibleLeftMargin, {110, 20, 50, 40}},
                      AutoresizeCase{View::FlexibleLeftMargin | View::FlexibleRightMargin, {30, 20, 50, 40}},
                      AutoresizeCase{View::FlexibleWidth | View::FlexibleRightMargin, {10, 20, 105.5556, 40}},
                      AutoresizeCase{View::FlexibleTopMargin | View::FlexibleHeight,
                                     {10, 36.6667, 50, 73.3333}}));

TEST(ViewTest, ConvertsPointsAndRectsBetweenViews) {
    auto root = makeView({0, 0, 300, 300});
    auto a = makeView({10, 20, 100, 100});
    auto b = makeView({5, 5, 50, 50});
    auto c = makeView({200, 100, 50, 50});
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(c);
    // b starts at 10 + 5, 20 + 5 in the root, so its origin converts to 15, 25.
    EXPECT_EQ(b->convertPointTo({0, 0}, root.get()), (Point{15, 25}));
    // Neither view contains the other, so the point is taken through the root: 1, 2 becomes 16, 27
    // there, and less c's origin of 200, 100 that is -184, -73. Asking c with convertPointFrom
    // must give the same.
    EXPECT_EQ(b->convertPointTo({1, 2}, c.get()), (Point{-184, -73}));
    EXPECT_EQ(c->convertPointFrom({1, 2}, b.get()), (Point{-184, -73}));
    // A null target stands for the top of the tree, here the root; the size is carried over
    // unchanged.
    EXPECT_EQ(b->convertRectTo({0, 0, 4, 4}, nullptr), (Rect{15, 25, 4, 4}));
}

TEST(ViewTest, TintIsInheritedUntilSetAndFollowsChanges) {
    auto root = makeView({});
    auto child = makeView({});
    root->addSubview(child);
    EXPECT_EQ(child->tintColor(), View::defaultTintColor());
    root->setTintColor(Color::white());
    EXPECT_EQ(child->tintColor(), Color::white());
    child->setTintColor(Color::darkGray());
    EXPECT_EQ(child->tintColor(), Color::darkGray());
    // An empty optional takes the view's own tint away, so it inherits again instead of staying
    // dark grey.
    child->setTintColor(std::nullopt);
    EXPECT_EQ(child->tintColor(), Color::white());

    // A view embedded straight into another view's widget (as controllers do) inherits too.
    auto loose = makeView({});
    // No addSubview is called, so there is no superview link to follow and the tint has to be
    // found through the parent widget.
    loose->widget()->setParent(root->widget());
    EXPECT_EQ(loose->tintColor(), Color::white());
}

TEST(ViewTest, HiddenAndAccessibilityReachTheWidget) {
    auto root = makeView({0, 0, 10, 10});
    auto child = makeView({});
    // Hidden before it joins a superview, so adding it must not show the widget again.
    child->setHidden(true);
    root->addSubview(child);
    EXPECT_TRUE(child->widget()->isHidden());
    child->setHidden(false);
    // In Qt isHidden tells only whether the widget itself is hidden, so this can hold while the
    // root is not on the screen.
    EXPECT_FALSE(child->widget()->isHidden());
    EXPECT_EQ(root->widget()->parentWidget(), nullptr);
    EXPECT_FALSE(root->widget()->isVisible()); // no stray window for a view without a superview

    child->setAccessibilityIdentifier("playButton");
    EXPECT_EQ(child->widget()->objectName(), QStringLiteral("playButton"));
    EXPECT_EQ(child->widget()->accessibleName(), QStringLiteral("playButton"));
    EXPECT_EQ(View::fromWidget(child->widget()), child.get());
}

TEST(ViewTest, ConstraintsApplyTheirConstantAtLayout) {
    auto root = makeView({0, 0, 320, 480});
    auto toolbar = makeView({0, 436, 320, 44});
    auto content = makeView({0, 0, 320, 400});
    auto label = makeView({0, 0, 100, 20});
    root->addSubview(toolbar);
    root->addSubview(content);
    root->addSubview(label);
    auto height = std::make_shared<LayoutConstraint>(toolbar.get(), LayoutConstraint::Attribute::Height, 44);
    auto bottom = std::make_shared<LayoutConstraint>(content.get(), LayoutConstraint::Attribute::Bottom, 50);
    auto width = std::make_shared<LayoutConstraint>(label.get(), LayoutConstraint::Attribute::Width, 300);
    auto centerX = std::make_shared<LayoutConstraint>(label.get(), LayoutConstraint::Attribute::CenterX, 0);
    auto centerY = std::make_shared<LayoutConstraint>(label.get(), LayoutConstraint::Attribute::CenterY, 0);
    for (auto& c : {height, bottom, width, centerX, centerY})
        root->addConstraint(c);
    root->layoutIfNeeded();
    // A Bottom constant is the gap below: the content keeps its top and stretches to 480 - 50 =
    // 430. The label takes its width of 300 and is centred with it, at (320 - 300) / 2 = 10 and
    // (480 - 20) / 2 = 230.
    EXPECT_EQ(content->frame(), (Rect{0, 0, 320, 430}));
    EXPECT_EQ(label->frame(), (Rect{10, 230, 300, 20}));

    // The constraints stay in place and only their constants change; the next layout must apply
    // them to frames it has already altered, so the content grows from 430 to 480.
    height->setConstant(0);
    bottom->setConstant(0);
    root->layoutIfNeeded();
    EXPECT_EQ(toolbar->frame().height(), 0);
    EXPECT_EQ(content->frame(), (Rect{0, 0, 320, 480}));

    // The label stays centred when the superview resizes.
    root->setFrame({0, 0, 400, 600});
    EXPECT_EQ(label->frame(), (Rect{50, 290, 300, 20}));

    // A padding after a sibling and a width: the audio area of a card line.
    auto form = makeView({10, 0, 100, 30});
    auto audio = makeView({110, 0, 30, 30});
    root->addSubview(form);
    root->addSubview(audio);
    auto padding =
        std::make_shared<LayoutConstraint>(audio.get(), LayoutConstraint::Attribute::Leading, 8, form.get());
    auto audioWidth = std::make_shared<LayoutConstraint>(audio.get(), LayoutConstraint::Attribute::Width, 30);
    root->addConstraint(padding);
    root->addConstraint(audioWidth);
    root->layoutIfNeeded();
    // Leading is measured from the sibling's right edge: 10 + 100 + 8 = 118.
    EXPECT_EQ(audio->frame(), (Rect{118, 0, 30, 30}));
    padding->setConstant(0);
    audioWidth->setConstant(0);
    root->layoutIfNeeded();
    EXPECT_EQ(audio->frame(), (Rect{110, 0, 0, 30}));

    // Removing a view drops the constraints that name it.
    const std::size_t before = root->constraints().size();
    form->removeFromSuperview();
    EXPECT_EQ(root->constraints().size(), before - 1);
    EXPECT_EQ(padding->owner(), nullptr);
}

TEST(ViewTest, ConstraintsSizeAViewFromItsContentWhenItLeavesTheMaskAside) {
    // The empty-list message: 300 points wide, as tall as its text, centred in the background.
    auto background = makeView({0, 0, 320, 480});
    auto label = std::make_shared<Label>();
    // With the mask left aside and no height constraint, the height has to come from the text.
    // Zero lines means no limit, so the text can wrap at 300.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setNumberOfLines(0);
    label->setAttributedText(AttributedString("No favourites yet: swipe a verb in the list to add one",
                                              {Font::boldSystemFont(18), std::nullopt}));
    background->addSubview(label);
    using A = LayoutConstraint::Attribute;
    for (auto a : {A::Width, A::CenterX, A::CenterY})
        background->addConstraint(
            std::make_shared<LayoutConstraint>(label.get(), a, a == A::Width ? 300 : 0));
    background->layoutIfNeeded();
    const Rect f = label->frame();
    EXPECT_EQ(f.width(), 300);
    EXPECT_GT(f.height(), 18 * 1.5); // wraps onto a second line
    EXPECT_DOUBLE_EQ(f.midX(), 160);
    EXPECT_DOUBLE_EQ(f.midY(), 240);
    background->setFrame({0, 0, 600, 300});
    EXPECT_DOUBLE_EQ(label->frame().midX(), 300);
    EXPECT_DOUBLE_EQ(label->frame().midY(), 150);
}

TEST(ColorTest, NamedColoursComeFromTheColourTable) {
    // ASSERT stops the test when the name is missing, because the next line dereferences the
    // optional.
    ASSERT_TRUE(Color::named("FrenchPrimary", false).has_value());
    EXPECT_EQ(Color::named("FrenchPrimary", false)->toQColor(), QColor(1, 85, 179));
    EXPECT_TRUE(Color::named("FrenchSecondary").has_value());
    EXPECT_FALSE(Color::named("NoSuchColour").has_value());
}
