#pragma once

#include "kit/ui/Control.h"
#include "kit/ui/Font.h"

#include <string>
#include <vector>

namespace kit {

// A row of titled segments, at most one selected (-1 for none). A user's choice sends ValueChanged.
class SegmentedControl : public Control {
public:
    static constexpr int NoSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(std::vector<std::string> titles);

    void setTitle(const std::string& title, int segment);
    std::string titleForSegment(int segment) const;

    int selectedSegmentIndex() const { return selected_; }
    // Out-of-range values select nothing.
    void setSelectedSegmentIndex(int index);
    std::optional<Color> selectedSegmentTintColor() const { return selectedTint_; }
    void setSelectedSegmentTintColor(std::optional<Color> color);

    // The segment under a point of the control's own coordinates, or -1.
    int segmentAt(Point point) const;
    // A user's choice of a segment (click, arrow keys, or a test).
    void selectSegmentByUser(int index);

    Size sizeThatFits(Size size) const override;

protected:
    void draw(QPainter& painter) override;
    bool handleEvent(QEvent* event) override;

private:
    int numberOfSegments() const { return int(titles_.size()); }

    void titlesChanged();

    std::vector<std::string> titles_;
    int selected_ = NoSegment;
    std::optional<Color> selectedTint_;
    Font font_ = Font::systemFont(13);
};

} // namespace kit
