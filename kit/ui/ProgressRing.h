#pragma once

#include "kit/ui/View.h"

namespace kit {

// A round progress view: a disc in the track colour with a pie in the tint colour that grows
// clockwise from twelve o'clock with the progress. Subviews (the play button) sit on top.
class ProgressRing : public View {
public:
    ProgressRing();
    explicit ProgressRing(const Rect& frame);

    double progress() const { return progress_; }
    void setProgress(double progress);
    // The share of the disc that is filled: the progress kept within 0 to 1.
    double filledFraction() const;

protected:
    void draw(QPainter& painter) override;

private:
    double progress_ = 0;
    Color trackColor_ = Color::fromWhite(0.88);
};

} // namespace kit
