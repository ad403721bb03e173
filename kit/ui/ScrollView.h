#pragma once

#include "kit/ui/View.h"

class QScrollBar;
class QVariantAnimation;
class QWidget;

namespace kit {

// A view that shows part of a larger content, scrolled vertically by wheel, touchpad, keys or its
// scroll bar. Content widgets go into contentWidget(), laid out in content coordinates; bounds().origin
// is the scroll position (so converted points are content points).
class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    Size contentSize() const { return contentSize_; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);

protected:
    void setContentSize(Size size);
    void setShowsVerticalScrollIndicator(bool shows);

    QWidget* contentWidget() const { return content_; }
    // Moves to a y (kept within the content) and tells contentOffsetDidChange.
    void scrollToY(double y);
    double maximumOffsetY() const;
    // Called after every change of the scroll position.
    virtual void contentOffsetDidChange() {}
    void updateScrollIndicator();
    bool handleEvent(QEvent* event) override;
    void layoutSubviews() override;

private:
    QWidget* content_;
    QScrollBar* scrollBar_;
    QVariantAnimation* scrollAnimation_ = nullptr;
    Size contentSize_;
    bool scrollEnabled_ = true;
    bool showsIndicator_ = true;
};

} // namespace kit
