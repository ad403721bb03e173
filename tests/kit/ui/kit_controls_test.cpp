/*
 * Checks the kit's controls in two ways: by asking them for their state, and by drawing them into
 * an image and reading single pixels. The drawn checks go through grab(), which paints a view's
 * widget on a transparent image, so alpha 0 means nothing was painted there. Tests of events count
 * calls in local variables captured by reference, and compare the count after a change made in
 * code with the count after one made as if by the user. Tests share no state, but steps within a
 * test build on the state left by the steps before.
 */
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/GradientLayer.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressRing.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"
#include "kit/ui/Toolbar.h"

#include <QAction>
#include <QImage>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace {
// Renders a view's widget into an image at a device pixel ratio.
QImage grab(View& view, double dpr = 1) {
    // The image is sized in device pixels: a 24 x 24 view at a ratio of 2 gives 48 x 48. Fractions
    // of a pixel are cut off, which matters to callers that compare columns with the view's width.
    QImage image(QSize(int(view.frame().width() * dpr), int(view.frame().height() * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, painting stays in the view's own units and is scaled up; without it the
    // view would fill just a corner of a larger image.
    image.setDevicePixelRatio(dpr);
    // A QImage made from a size holds uninitialised pixels, so it must be cleared before the alpha
    // checks mean anything.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the window's background out, so untouched
    // pixels stay transparent.
    view.widget()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
} // namespace

TEST(ProgressRingTest, FillFollowsProgressWithinZeroAndOne) {
    struct Case {
        double progress, filled;
    };
    // Values outside the range are clamped: 1.7 gives 1 and -0.2 gives 0. NaN has to become 0,
    // since a NaN result would equal nothing and would slip through a plain less-than or
    // greater-than clamp.
    for (Case c : {Case{0, 0}, Case{0.25, 0.25}, Case{1, 1}, Case{1.7, 1}, Case{-0.2, 0}, Case{NAN, 0}}) {
        ProgressRing ring({0, 0, 30, 30});
        ring.setProgress(c.progress);
        EXPECT_DOUBLE_EQ(ring.filledFraction(), c.filled) << c.progress;
    }

    // Drawn: above 1 the whole disc is in the tint colour; at 0.25 only the upper right quarter.
    auto ring = std::make_shared<ProgressRing>(Rect{0, 0, 30, 30});
    ring->setTintColor(Color::fromRGB255(1, 85, 179));
    ring->setProgress(1.5);
    QImage full = grab(*ring);
    // The disc's centre is (15, 15), so (8, 22) lies about 10 away at the lower left, the part
    // that a quarter filled clockwise from the top leaves out. (22, 8) is its mirror point at the
    // upper right.
    EXPECT_EQ(full.pixelColor(8, 22).rgb(), QColor(1, 85, 179).rgb());
    ring->setProgress(0.25);
    QImage quarter = grab(*ring);
    EXPECT_EQ(quarter.pixelColor(22, 8).rgb(), QColor(1, 85, 179).rgb());
    EXPECT_NE(quarter.pixelColor(8, 22).rgb(), QColor(1, 85, 179).rgb());
}

TEST(ButtonTest, TouchUpInsideRunsActionsAndStateImagesFollowSelection) {
    auto button = Button::make();
    auto play = Image::named("Play");
    auto pause = Image::named("Pause");
    // Stop here if an image is missing: two nulls would compare equal, and the image checks below
    // would pass without showing anything.
    ASSERT_TRUE(play && pause);
    button->setBackgroundImage(play, Control::Normal);
    button->setBackgroundImage(pause, Control::Selected);
    std::vector<Control*> senders;
    button->addAction(Control::TouchUpInside, [&](Control* sender) { senders.push_back(sender); });
    // FAIL() returns from the enclosing function, here the lambda, so the test itself runs on with
    // the failure recorded.
    button->addAction(Control::ValueChanged, [&](Control*) { FAIL() << "wrong event"; });

    EXPECT_EQ(button->currentBackgroundImage(), play);
    button->performClick();
    // The count is asserted before senders[0] is read, as indexing an empty vector is undefined.
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], button.get());
    button->setSelected(true);
    EXPECT_EQ(button->currentBackgroundImage(), pause);
    // No image for the highlighted state: falls back to normal.
    button->setSelected(false);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentBackgroundImage(), play);

    button->setEnabled(false);
    // A click on a disabled button must not reach the action, so the count stays at the 1 from the
    // first click.
    button->performClick();
    EXPECT_EQ(senders.size(), 1u);
}

TEST(SwitchAndSegmentsTest, OnlyUserChangesSendValueChanged) {
    Switch toggle;
    int switchEvents = 0;
    toggle.addAction(Control::ValueChanged, [&](Control*) { ++switchEvents; });
    // setOn() is a change made in code and stays silent; toggle() counts as the user's, so it
    // turns the switch off again and sends one event.
    toggle.setOn(true);
    EXPECT_EQ(switchEvents, 0);
    toggle.toggle();
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(switchEvents, 1);

    SegmentedControl segments({"Indicatif", "Subjonctif", "Conditionnel", "Autres"});
    // Four segments across 400 give 100 each: x = 350 falls in the last one, index 3, and x = 150
    // in index 1.
    segments.setFrame({0, 0, 400, 32});
    int segmentEvents = 0;
    segments.addAction(Control::ValueChanged, [&](Control*) { ++segmentEvents; });
    EXPECT_EQ(segments.selectedSegmentIndex(), SegmentedControl::NoSegment);
    segments.setSelectedSegmentIndex(2);
    EXPECT_EQ(segments.selectedSegmentIndex(), 2);
    // An index past the last segment clears the selection to -1; it neither keeps the 2 nor stops
    // at 3.
    segments.setSelectedSegmentIndex(9);
    EXPECT_EQ(segments.selectedSegmentIndex(), -1);
    EXPECT_EQ(segmentEvents, 0);
    EXPECT_EQ(segments.segmentAt({350, 10}), 3);
    // The path of a real press: the point is turned into an index, then selected as the user's
    // choice, which does send the event.
    segments.selectSegmentByUser(segments.segmentAt({150, 10}));
    EXPECT_EQ(segments.selectedSegmentIndex(), 1);
    EXPECT_EQ(segmentEvents, 1);
}

TEST(ImageTest, NamedImagesRenderCrispAndTemplatesTakeTheTint) {
    for (const char* name :
         {"ic_favorite_list", "ic_favorite_toolbar", "ic_favorite_toolbar_border", "Play", "Pause", "remove",
          "favourite", "IconSettings", "IconMoreApps", "IconContact", "IconPrivacy", "HelpFrench", "TabList",
          "TabFavourites", "TabHistory", "AppIcon"})
        EXPECT_TRUE(Image::named(name)) << name;
    EXPECT_FALSE(Image::named("no_such_image"));

    auto heart = Image::named("ic_favorite_toolbar");
    EXPECT_EQ(heart->size(), (Size{24, 24}));
    // At a device pixel ratio of 2 the bitmap has twice the pixels, drawn from the vector source.
    QImage sharp = heart->render({24, 24}, 2.0, std::nullopt);
    // QImage::size() counts device pixels, so 24 x 24 at a ratio of 2 reads as 48 x 48.
    EXPECT_EQ(sharp.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);

    auto tinted = heart->withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    // The view is given no frame, so its size has to come from the image. At a ratio of 2 that
    // makes 48 x 48 pixels, with the middle at (24, 24).
    ImageView view(tinted);
    view.setTintColor(Color::white());
    QImage shown = grab(view, 2);
    EXPECT_EQ(shown.pixelColor(24, 24), QColor(Qt::white)); // the heart's middle
    EXPECT_EQ(shown.pixelColor(1, 1).alpha(), 0);           // outside the shape
}

TEST(LabelTest, ShrinksToFitWidthNoFurtherThanTheMinimumScale) {
    Label label({0, 0, 100, 20});
    label.setText("a rather long caption that cannot fit");
    // Shrinking is off at first, so the scale is 1 although the text is too wide.
    EXPECT_DOUBLE_EQ(label.currentFontScale(), 1);
    label.setAdjustsFontSizeToFitWidth(true);
    const double scale = label.currentFontScale();
    EXPECT_LT(scale, 1);
    // The text needs a smaller scale than 0.9, so the result is the limit itself.
    label.setMinimumScaleFactor(0.9);
    EXPECT_DOUBLE_EQ(label.currentFontScale(), 0.9);
    // The scale follows the new text; the one worked out for the long caption must not stick.
    label.setText("short");
    EXPECT_DOUBLE_EQ(label.currentFontScale(), 1);

    // Multi-line text grows in height at a fixed width.
    Label many({0, 0, 120, 20});
    // Zero lines means no limit, so the text may wrap as often as the width of 120 asks for.
    many.setNumberOfLines(0);
    many.setText("one two three four five six seven eight nine ten");
    Size one = Label().sizeThatFits({120, 0});
    EXPECT_GT(many.sizeThatFits({120, 0}).height, one.height + 20);
    AttributedString bold("Aucun favori", {Font::boldSystemFont(18), std::nullopt});
    many.setAttributedText(bold);
    EXPECT_EQ(many.text(), "Aucun favori");
}

// A form a little too wide for its label is drawn whole, shrunk by just what it needs, not at a
// font size rounded back to the full one and cut with "…". Seen in the drawing: the ink ends at
// the label's right edge in a letter, as tall as an "s", not in the low dots of an ellipsis.
TEST(LabelTest, TextShrunkToFitIsDrawnWholeAtItsScale) {
    // On a blank image right stays -1 and the second scan has no columns, so height comes out
    // negative and cannot pass for a letter.
    struct End {
        int right = -1; // the last column with ink
        int height = 0; // the height of the ink in the last three columns
    };
    auto end = [](const QImage& image) {
        // Two passes: the first finds the last inked column, the second measures the ink in that
        // column and the two before it. An alpha of 96 or less is taken as the faint edge of a
        // glyph, not as ink.
        End e;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) > 96)
                    e.right = x;
        // Starting values beyond both ends let the first inked pixel set top and bottom. Both rows
        // count, so ink from row 10 to 17 is 8 high.
        int top = image.height(), bottom = -1;
        for (int x = std::max(0, e.right - 2); x <= e.right; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) > 96) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        e.height = bottom - top + 1;
        return e;
    };
    auto label = std::make_shared<Label>(Rect{0, 0, 400, 36});
    label->setFont(Font::boldSystemFont(15));
    label->setText("serions levé(e)s");
    label->setTextColor(Color::black());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.8);
    // The width at full size, measured after the text and the bold font are set because both
    // decide it.
    const double ideal = label->sizeThatFits({0, 0}).width;

    struct Case {
        double width;
        bool truncated;
    };
    // Just under the text's width, a tenth under it, and below the minimum scale.
    for (Case c : {Case{ideal - 1, false}, Case{std::floor(ideal * 0.9), false}, Case{ideal * 0.7, true}}) {
        label->setFrame({0, 0, c.width, 36});
        EXPECT_EQ(label->isTruncated(), c.truncated) << c.width;
        EXPECT_GE(label->currentFontScale(), 0.8);
        const End drawn = end(grab(*label));
        // More than 4 rows of ink at the end means a letter; the dots of an ellipsis stay within
        // 4.
        EXPECT_EQ(drawn.height > 4, !c.truncated)
            << c.width << ": ink " << drawn.height << " high at the end";
        if (!c.truncated) {
            // For a width of 100 the last column is 99, so ink must reach column 97 or beyond.
            EXPECT_GE(drawn.right, int(c.width) - 3) << c.width;
        }
    }

    // Without shrinking, a text wider than the label is cut; multi-line text wraps instead.
    label->setAdjustsFontSizeToFitWidth(false);
    label->setFrame({0, 0, ideal - 1, 36});
    EXPECT_TRUE(label->isTruncated());
    label->setNumberOfLines(0);
    EXPECT_FALSE(label->isTruncated());
}

TEST(BarButtonItemTest, QtActionFollowsTheItem) {
    int taps = 0;
    auto item = std::make_shared<BarButtonItem>(Image::named("ic_favorite_toolbar_border"),
                                                [&](BarButtonItem&) { ++taps; });
    QAction* action = item->qAction();
    EXPECT_FALSE(action->icon().isNull());
    // Triggering the Qt action must run the item's handler, as a press in a toolbar would.
    action->trigger();
    EXPECT_EQ(taps, 1);
    item->setEnabled(false);
    EXPECT_FALSE(action->isEnabled());
    // The item's own trigger() must respect the disabled state too, not just the Qt action.
    item->trigger();
    EXPECT_EQ(taps, 1);

    auto done = std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::Done);
    EXPECT_EQ(done->qAction()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(done->qAction()->font().bold());

    Toolbar toolbar;
    toolbar.setItems({std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::FlexibleSpace), item, done});
    int buttons = 0;
    // Buttons are matched by their action because a QToolBar also has a tool button of its own for
    // items that do not fit. The disabled item still counts: it gets a button like the other.
    for (auto* b : toolbar.toolBar()->findChildren<QToolButton*>())
        buttons += b->defaultAction() == action || b->defaultAction() == done->qAction();
    EXPECT_EQ(buttons, 2);
}

TEST(GradientLayerTest, DrawsBehindTheContentFromStartToEndColour) {
    View view({0, 0, 100, 40});
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setColors({Color(1, 0, 0), Color(0, 0, 1)});
    gradient->setStartPoint({0, 0});
    // The points are fractions of the layer's frame: (0, 0) to (1, 0) runs from the left edge to
    // the right.
    gradient->setEndPoint({1, 0});
    gradient->setFrame(view.bounds());
    view.layer().insertSublayer(gradient, 0);
    QImage image = grab(view);
    // Samples lie just inside the edges, where the mix has barely begun: at x = 2 red is about 249
    // of 255. In the middle it is near 128, with room for rounding.
    EXPECT_GT(image.pixelColor(2, 20).red(), 240);
    EXPECT_GT(image.pixelColor(97, 20).blue(), 240);
    EXPECT_NEAR(image.pixelColor(50, 20).red(), 128, 12);
}
