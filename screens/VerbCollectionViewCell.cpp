#include "screens/VerbCollectionViewCell.h"

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressRing.h"

#include <algorithm>
#include <stdexcept>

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
