#pragma once

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QEvent;
class QPainter;
class QWidget;

namespace kit {

class GradientLayer;
class LayoutConstraint;
class ViewEventFilter;

// The base of every visual element: one QWidget positioned by a frame in its superview's coordinates.
// A view owns its subviews (and through them their widgets); the superview link is non-owning.
// Geometry is kept in floating-point points and rounded onto the widget.
class View : public std::enable_shared_from_this<View> {
public:
    // Values as on the phone platform, so that 18 means flexible width and height.
    enum AutoresizingMask : unsigned {
        AutoresizingNone = 0,
        FlexibleLeftMargin = 1u << 0,
        FlexibleWidth = 1u << 1,
        FlexibleRightMargin = 1u << 2,
        FlexibleTopMargin = 1u << 3,
        FlexibleHeight = 1u << 4,
        FlexibleBottomMargin = 1u << 5,
    };

    // The backing layer's drawing properties (corner radius, border, clipping, gradient sublayers).
    class Layer {
    public:
        double cornerRadius() const { return cornerRadius_; }
        void setCornerRadius(double radius);
        double borderWidth() const { return borderWidth_; }
        void setBorderWidth(double width);
        Color borderColor() const { return borderColor_; }
        void setBorderColor(const Color& color);
        bool masksToBounds() const { return masksToBounds_; }
        void setMasksToBounds(bool masks);
        // Gradient sublayers are drawn behind the view's content, lowest index first.
        void insertSublayer(std::shared_ptr<GradientLayer> layer, std::size_t index);
        const std::vector<std::shared_ptr<GradientLayer>>& sublayers() const { return sublayers_; }

    private:
        friend class View;
        explicit Layer(View* view) : view_(view) {}
        View* view_;
        double cornerRadius_ = 0;
        double borderWidth_ = 0;
        Color borderColor_ = Color::black();
        bool masksToBounds_ = false;
        std::vector<std::shared_ptr<GradientLayer>> sublayers_;
    };

    View();
    explicit View(const Rect& frame);
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View();

    // The widget that shows this view; controllers embed it into their own widgets.
    QWidget* widget() const;
    // The view whose widget this is, or the nearest view among the widget's ancestors.
    static View* fromWidget(const QWidget* widget);

    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame);
    // The origin is the scrolled-to point for scrolling views, else (0, 0).
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }

    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    void setAlpha(double alpha);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled);

    void setTag(int tag) { tag_ = tag; }
    // This view when its tag matches, else the first match among its descendants, depth first.
    View* viewWithTag(int tag);

    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    // The view's own tint, else its superview's (or enclosing widget's view), else the default tint.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    static Color defaultTintColor();

    Layer& layer() { return layer_; }
    bool clipsToBounds() const { return layer_.masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    // Off: the mask is ignored and the constraints naming the view size it from its content where
    // they leave a size open.
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
        translatesAutoresizingMask_ = translates;
    }

    // Coordinate conversion; a null view stands for the window (top-level widget).
    Point convertPointTo(Point point, const View* view) const;
    Point convertPointFrom(Point point, const View* view) const;
    Rect convertRectTo(const Rect& rect, const View* view) const;

    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(const std::string& identifier);

    // Constraints this view applies to its own size or to its subviews at every layout pass.
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }

    void setNeedsLayout();
    void layoutIfNeeded();
    void setNeedsDisplay();

    // The size the view would like within the given space; by default the widget's size hint.
    virtual Size sizeThatFits(Size size) const;

protected:
    // Subclasses that show a Qt control hand it over; the view takes ownership of it.
    explicit View(QWidget* widget, const Rect& frame = {});

    // Called when the view needs its subviews placed; the base applies the constraints.
    virtual void layoutSubviews();
    virtual void tintColorDidChange();
    // Draws over the background and under the widget's own content and the subviews.
    virtual void drawBackground(QPainter& painter);
    // Custom drawing for views made on the plain widget (called from its paint event).
    virtual void draw(QPainter& painter);
    // Events of the widget before it handles them; answer true to consume.
    virtual bool handleEvent(QEvent* event);
    virtual void didMoveToSuperview() {}
    // Scrolling views show their content from this point on (it shifts coordinate conversion).
    void setBoundsOrigin(Point origin) { boundsOrigin_ = origin; }

private:
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
    void removeConstraint(const LayoutConstraint* constraint);
    friend class Window;

    static View* enclosingView(const QWidget* widget);

    friend class ViewEventFilter;
    friend class PlainViewWidget;
    friend class LayoutConstraint;
    void init(QWidget* widget, const Rect& frame);
    void applyFrameToWidget();
    void sizeChanged(Size oldSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);
    void widgetGeometryChanged();
    void notifyTintChange();
    void updateMask();
    void detachSubview(View* view);
    // Widget stacking follows the subview order: later ones on top, above other child widgets.
    void stackSubviews();
    // The deferred layouts asked for since the last run, in the order they were asked for.
    static void runDeferredLayouts();

    QWidget* widget_ = nullptr;
    ViewEventFilter* filter_ = nullptr;
    Rect frame_;
    Point boundsOrigin_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    // Constraints of other owners that measure from this view: their owners lay out again when
    // this view's size changes.
    std::vector<std::weak_ptr<LayoutConstraint>> measuredBy_;
    bool hidden_ = false;
    double alpha_ = 1;
    bool userInteractionEnabled_ = true;
    int tag_ = 0;
    std::optional<Color> backgroundColor_;
    std::optional<Color> tintColor_;
    Layer layer_{this};
    unsigned autoresizingMask_ = AutoresizingNone;
    bool translatesAutoresizingMask_ = true;
    std::string accessibilityIdentifier_;
    bool needsLayout_ = true;
    bool layoutScheduled_ = false;
    bool inLayout_ = false;
};

} // namespace kit
