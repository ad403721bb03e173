#pragma once

#include "kit/ui/lists/CollectionViewCell.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Button;
class Label;
class LayoutConstraint;
class ProgressRing;
class View;
} // namespace kit

// A tense card ("Conjugations" in the storyboard): the caption and up to six lines, each a
// pronoun, its form and the audio area whose ring and play button the screen makes on first use.
class VerbCollectionViewCell : public kit::CollectionViewCell {
public:
    VerbCollectionViewCell();
    explicit VerbCollectionViewCell(const kit::Rect& frame);

    kit::Label* titleLabel = nullptr;
    kit::Label* pronoun1Label = nullptr;
    kit::Label* pronoun2Label = nullptr;
    kit::Label* pronoun3Label = nullptr;
    kit::Label* pronoun4Label = nullptr;
    kit::Label* pronoun5Label = nullptr;
    kit::Label* pronoun6Label = nullptr;
    kit::Label* verb1Label = nullptr;
    kit::Label* verb2Label = nullptr;
    kit::Label* verb3Label = nullptr;
    kit::Label* verb4Label = nullptr;
    kit::Label* verb5Label = nullptr;
    kit::Label* verb6Label = nullptr;
    kit::LayoutConstraint* audio1WidthConstraint = nullptr;
    kit::LayoutConstraint* audio2WidthConstraint = nullptr;
    kit::LayoutConstraint* audio3WidthConstraint = nullptr;
    kit::LayoutConstraint* audio4WidthConstraint = nullptr;
    kit::LayoutConstraint* audio5WidthConstraint = nullptr;
    kit::LayoutConstraint* audio6WidthConstraint = nullptr;
    kit::LayoutConstraint* audio1PaddingConstraint = nullptr;
    kit::LayoutConstraint* audio2PaddingConstraint = nullptr;
    kit::LayoutConstraint* audio3PaddingConstraint = nullptr;
    kit::LayoutConstraint* audio4PaddingConstraint = nullptr;
    kit::LayoutConstraint* audio5PaddingConstraint = nullptr;
    kit::LayoutConstraint* audio6PaddingConstraint = nullptr;
    kit::View* progressViewPlaceholder1 = nullptr;
    kit::View* progressViewPlaceholder2 = nullptr;
    kit::View* progressViewPlaceholder3 = nullptr;
    kit::View* progressViewPlaceholder4 = nullptr;
    kit::View* progressViewPlaceholder5 = nullptr;
    kit::View* progressViewPlaceholder6 = nullptr;
    std::shared_ptr<kit::ProgressRing> progressView1;
    std::shared_ptr<kit::ProgressRing> progressView2;
    std::shared_ptr<kit::ProgressRing> progressView3;
    std::shared_ptr<kit::ProgressRing> progressView4;
    std::shared_ptr<kit::ProgressRing> progressView5;
    std::shared_ptr<kit::ProgressRing> progressView6;
    std::shared_ptr<kit::Button> audioButton1;
    std::shared_ptr<kit::Button> audioButton2;
    std::shared_ptr<kit::Button> audioButton3;
    std::shared_ptr<kit::Button> audioButton4;
    std::shared_ptr<kit::Button> audioButton5;
    std::shared_ptr<kit::Button> audioButton6;

    static constexpr int lineCount = 6;

    // The seven properties of line `number` (1 to 6), for filling the card line by line.
    struct Line {
        kit::Label*& pronounLabel;
        kit::Label*& verbLabel;
        kit::LayoutConstraint*& widthConstraint;
        kit::LayoutConstraint*& paddingConstraint;
        kit::View*& placeholder;
        std::shared_ptr<kit::ProgressRing>& progressView;
        std::shared_ptr<kit::Button>& audioButton;
    };
    Line line(int number);

    // The keyboard goes through the lines that show a form; Enter or Space plays the line.
    std::vector<KeyboardPart> keyboardParts() override;

protected:
    // Shares each line's width between its pronoun and its form by their measured widths, so that
    // neither is cut: see the source for the steps.
    void layoutSubviews() override;

private:
    // Where each line's text may go, as the storyboard placed its labels: the right edge, the
    // top and the height (the left edge follows the audio area). Taken at the first layout.
    struct LineArea {
        double right, top, height;
    };
    std::array<std::optional<LineArea>, lineCount> lineAreas_;
};
