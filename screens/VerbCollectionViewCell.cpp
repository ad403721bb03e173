#include "screens/VerbCollectionViewCell.h"

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressRing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// Between a pronoun and its form on one row.
constexpr double kGap = 6;
// Forms stay in one column while none of them has to shrink below this scale there.
constexpr double kColumnScale = 0.9;
// A line shrinks on one row down to this scale; a longer one puts its form under its pronoun.
constexpr double kOneRowScale = 0.85;

double measuredWidth(const kit::Label& label) {
    return label.sizeThatFits({0, 0}).width;
}
} // namespace

VerbCollectionViewCell::VerbCollectionViewCell() : VerbCollectionViewCell(kit::Rect{0, 0, 300, 300}) {}

VerbCollectionViewCell::VerbCollectionViewCell(const kit::Rect& frame) : kit::CollectionViewCell(frame) {
    // The card's edge; what it holds comes from the storyboard.
    layer().setCornerRadius(8);
    layer().setBorderWidth(1);
    layer().setBorderColor(kit::Color::fromWhite(0.85));
    setClipsToBounds(true);
}

VerbCollectionViewCell::Line VerbCollectionViewCell::line(int number) {
    switch (number) {
    case 1:
        return {pronoun1Label,
                verb1Label,
                audio1WidthConstraint,
                audio1PaddingConstraint,
                progressViewPlaceholder1,
                progressView1,
                audioButton1};
    case 2:
        return {pronoun2Label,
                verb2Label,
                audio2WidthConstraint,
                audio2PaddingConstraint,
                progressViewPlaceholder2,
                progressView2,
                audioButton2};
    case 3:
        return {pronoun3Label,
                verb3Label,
                audio3WidthConstraint,
                audio3PaddingConstraint,
                progressViewPlaceholder3,
                progressView3,
                audioButton3};
    case 4:
        return {pronoun4Label,
                verb4Label,
                audio4WidthConstraint,
                audio4PaddingConstraint,
                progressViewPlaceholder4,
                progressView4,
                audioButton4};
    case 5:
        return {pronoun5Label,
                verb5Label,
                audio5WidthConstraint,
                audio5PaddingConstraint,
                progressViewPlaceholder5,
                progressView5,
                audioButton5};
    case 6:
        return {pronoun6Label,
                verb6Label,
                audio6WidthConstraint,
                audio6PaddingConstraint,
                progressViewPlaceholder6,
                progressView6,
                audioButton6};
    default:
        throw std::out_of_range("a card has lines 1 to 6");
    }
}

// Each line's text goes from the end of its audio area to the line's right edge:
// 1. when every form fits beside the card's widest pronoun, shrinking no further than
//    kColumnScale, the forms start in one column;
// 2. else each form follows its own pronoun, and a line too wide for its row shrinks both alike;
// 3. a line that would shrink below kOneRowScale shows its pronoun above its form, each on the
//    line's whole width (the labels shrink on their own should one still be too wide).
void VerbCollectionViewCell::layoutSubviews() {
    kit::CollectionViewCell::layoutSubviews();
    // The audio areas' constraints decide where each line's text starts.
    contentView()->layoutIfNeeded();

    struct Text {
        kit::Label* pronoun;
        kit::Label* form;
        bool shown;
        double left;
        LineArea area;
        double pronounWidth, formWidth;
    };
    std::vector<Text> texts;
    for (int n = 1; n <= lineCount; ++n) {
        Line l = line(n);
        if (!l.pronounLabel || !l.verbLabel)
            continue;
        auto& area = lineAreas_[std::size_t(n - 1)];
        if (!area)
            area = LineArea{l.verbLabel->frame().maxX(), l.pronounLabel->frame().minY(),
                            l.pronounLabel->frame().height()};
        texts.push_back({l.pronounLabel, l.verbLabel, !l.placeholder || !l.placeholder->isHidden(),
                         l.pronounLabel->frame().minX(), *area, measuredWidth(*l.pronounLabel),
                         measuredWidth(*l.verbLabel)});
    }
    const auto before = [](double pronounWidth) { return pronounWidth > 0 ? pronounWidth + kGap : 0; };
    double column = 0;
    for (const Text& t : texts)
        if (t.shown)
            column = std::max(column, t.pronounWidth);
    const bool inColumn = std::all_of(texts.begin(), texts.end(), [&](const Text& t) {
        return !t.shown || before(column) + t.formWidth * kColumnScale <= t.area.right - t.left;
    });

    for (const Text& t : texts) {
        const double width = std::max(0.0, t.area.right - t.left);
        double pronounWidth = inColumn ? column : t.pronounWidth;
        if (!inColumn && before(pronounWidth) + t.formWidth > width) {
            const double scale = (width - (pronounWidth > 0 ? kGap : 0)) / (pronounWidth + t.formWidth);
            if (scale < kOneRowScale) {
                const double half = std::floor(t.area.height / 2);
                t.pronoun->setFrame({t.left, t.area.top, width, half});
                t.form->setFrame({t.left, t.area.top + half, width, t.area.height - half});
                continue;
            }
            pronounWidth = std::ceil(pronounWidth * scale);
        }
        const double formLeft = std::min(t.left + before(pronounWidth), t.area.right);
        t.pronoun->setFrame({t.left, t.area.top, pronounWidth, t.area.height});
        t.form->setFrame({formLeft, t.area.top, t.area.right - formLeft, t.area.height});
    }
}

std::vector<kit::CollectionViewCell::KeyboardPart> VerbCollectionViewCell::keyboardParts() {
    std::vector<KeyboardPart> parts;
    for (int n = 1; n <= lineCount; ++n) {
        Line l = line(n);
        if (!l.placeholder || l.placeholder->isHidden() || !l.audioButton)
            continue;
        // The whole line is ringed: its audio area, pronoun and form, a little beyond them.
        kit::Rect area = l.placeholder->frame();
        for (kit::View* label :
             {static_cast<kit::View*>(l.pronounLabel), static_cast<kit::View*>(l.verbLabel)})
            if (label) {
                const kit::Rect f = label->frame();
                const double minX = std::min(area.minX(), f.minX()), minY = std::min(area.minY(), f.minY());
                area = {minX, minY, std::max(area.maxX(), f.maxX()) - minX,
                        std::max(area.maxY(), f.maxY()) - minY};
            }
        const kit::Point origin = contentView()->convertPointTo({0, 0}, this);
        parts.push_back({area.insetBy({-2, -4, -2, -4}).offsetBy(origin.x, origin.y), l.audioButton.get()});
    }
    return parts;
}
