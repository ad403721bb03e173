/*
 * Couples a tree of views to a tree of Qt widgets and keeps frames, stacking, tint and layout in
 * step. A view owns its widget, the widget points back through a property, and an event filter
 * brings geometry, show and paint events to the view. Frames travel both ways: setFrame pushes to
 * the widget, widgetGeometryChanged reads from it, and a new size resizes the subviews and lays
 * out at once. Other layout requests gather in a shared list that one queued call works through.
 * Nothing is locked, so views belong on the GUI thread like their widgets.
 */
#include "kit/ui/View.h"

#include "kit/ui/GradientLayer.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/detail/FocusRing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit {

namespace {
constexpr const char* kViewProperty = "kitView";
Color gDefaultTint = Color::systemBlue();

QRect roundedGeometry(const Rect& r) {
    const int x0 = int(std::lround(r.minX()));
    const int y0 = int(std::lround(r.minY()));
    const int x1 = int(std::lround(r.maxX()));
    const int y1 = int(std::lround(r.maxY()));
    return QRect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}
} // namespace

namespace {
// Views whose layout waits for the main queue. One posted call runs them all: a call posted per
// view cost a wake-up of the event loop for each of a screen's hundreds of views. A view that goes
// leaves a null behind, in the waiting list or in a batch being run.
struct DeferredLayouts {
    std::vector<View*> waiting;
    // Batches taken out of waiting, by pointer so that forget() can reach them. It is a stack
    // because a layout that spins an event loop can start another batch inside the first.
    std::vector<std::vector<View*>*> running;
    bool posted = false;

    // Entries are nulled, not erased, because runDeferredLayouts may be iterating over the same
    // vector.
    void forget(View* view) {
        for (auto* batch : running)
            std::replace(batch->begin(), batch->end(), view, static_cast<View*>(nullptr));
        std::replace(waiting.begin(), waiting.end(), view, static_cast<View*>(nullptr));
    }
};

DeferredLayouts& deferredLayouts() {
    static DeferredLayouts layouts;
    return layouts;
}
} // namespace

// The widget of a plain view: draws what the view draws.
class PlainViewWidget : public QWidget {
public:
    explicit PlainViewWidget(View* view) : view_(view) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The event filter sees the paint event first and has already drawn the background, so
        // this lands on top of it.
        view_->draw(painter);
    }

private:
    View* view_;
};

// Watches the view's widget: outside geometry changes, background drawing, deferred layout.
class ViewEventFilter : public QObject {
public:
    ViewEventFilter(View* view, QWidget* w) : widget(w), view_(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view_->widget_)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            view_->widgetGeometryChanged();
            break;
        case QEvent::Show:
            // Pending layout is done before the widget is first painted, not at the next turn of
            // the event loop.
            view_->layoutIfNeeded();
            break;
        case QEvent::Paint: {
            // This painter must end before handleEvent or the widget's own paintEvent opens
            // another on the same widget; the braces of the case end it.
            QPainter painter(view_->widget_);
            painter.setRenderHint(QPainter::Antialiasing);
            view_->drawBackground(painter);
            break;
        }
        default:
            break;
        }
        // True from handleEvent stops the event here, so the widget does not get it.
        return view_->handleEvent(event);
    }

    QPointer<QWidget> widget; // the widget may be deleted from outside, e.g. by a Qt parent

private:
    View* view_;
};

namespace {
// Widgets of views that are still alive (held elsewhere, such as a table's cells) leave before our
// widget deletes its children; a view's widget loses its mark when that view goes.
void detachLivingViews(QWidget* widget) {
    // A copy, because setParent(nullptr) below changes the widget's child list.
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        // The search stops at a view's widget, whose own children leave with it. Plain widgets are
        // searched deeper, since a view may sit inside them.
        if (View::fromWidget(w)) {
            w->hide();
            w->setParent(nullptr);
        } else {
            detachLivingViews(w);
        }
    }
}
} // namespace

// ---- Layer ----

void View::Layer::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    // The mask depends on radius and masking flag together, so both setters refresh it; border
    // changes need just a repaint.
    view_->updateMask();
    view_->setNeedsDisplay();
}

void View::Layer::setBorderWidth(double width) {
    borderWidth_ = width;
    view_->setNeedsDisplay();
}

void View::Layer::setBorderColor(const Color& color) {
    borderColor_ = color;
    view_->setNeedsDisplay();
}

void View::Layer::setMasksToBounds(bool masks) {
    masksToBounds_ = masks;
    view_->updateMask();
    view_->setNeedsDisplay();
}

void View::Layer::insertSublayer(std::shared_ptr<GradientLayer> layer, std::size_t index) {
    // An index past the end appends. Sublayers are drawn in list order, so a higher index lies
    // further in front.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + std::ptrdiff_t(index), std::move(layer));
    view_->setNeedsDisplay();
}

// ---- View ----

View::View() {
    init(new PlainViewWidget(this), {});
}

View::View(const Rect& frame) {
    init(new PlainViewWidget(this), frame);
}

View::View(QWidget* widget, const Rect& frame) {
    init(widget, frame);
}

void View::init(QWidget* widget, const Rect& frame) {
    FocusRing::install();
    widget_ = widget;
    widget_->setProperty(kViewProperty, QVariant::fromValue(quintptr(this)));
    filter_ = new ViewEventFilter(this, widget);
    widget_->installEventFilter(filter_);
    // frame_ is set before the widget is touched, so the geometry event that follows matches it
    // and widgetGeometryChanged returns early.
    frame_ = frame;
    applyFrameToWidget();
}

View::~View() {
    // The flag is set exactly while a raw pointer to this view stands in the waiting list or in a
    // batch, so other views skip the search.
    if (layoutScheduled_)
        deferredLayouts().forget(this);
    // Subviews that others still hold keep their widgets: take them out of ours first.
    for (auto& sub : subviews_) {
        sub->superview_ = nullptr;
        if (sub->widget_ && sub->widget_->parentWidget() == widget_) {
            sub->widget_->hide();
            sub->widget_->setParent(nullptr);
        }
    }
    subviews_.clear();
    // Constraints are shared and may live on, so their back pointer is cleared.
    for (auto& c : constraints_)
        c->owner_ = nullptr;
    // The filter's QPointer turns null when Qt has deleted the widget first; widget_ itself would
    // then dangle, hence the checks.
    if (filter_->widget)
        detachLivingViews(widget_);
    if (filter_->widget) {
        // Filter and property go before the widget, so events sent during its destruction do not
        // reach a view that is half gone.
        widget_->removeEventFilter(filter_);
        widget_->setProperty(kViewProperty, QVariant());
        delete widget_;
    }
    // The filter has no Qt parent and is deleted last, as its QPointer is read above.
    delete filter_;
}

QWidget* View::widget() const {
    return widget_;
}

View* View::fromWidget(const QWidget* widget) {
    if (!widget)
        return nullptr;
    QVariant v = widget->property(kViewProperty);
    return v.isValid() ? reinterpret_cast<View*>(v.value<quintptr>()) : nullptr;
}

View* View::enclosingView(const QWidget* widget) {
    // The search starts with the widget itself, so a view's own widget yields that view.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (View* v = fromWidget(w))
            return v;
    return nullptr;
}

void View::applyFrameToWidget() {
    const QRect g = roundedGeometry(frame_);
    if (widget_->geometry() != g)
        widget_->setGeometry(g);
}

void View::setFrame(const Rect& frame) {
    const Size oldSize = frame_.size;
    frame_ = frame;
    applyFrameToWidget();
    // A mere move leaves the subviews alone, as their frames are relative to this view.
    if (oldSize != frame.size)
        sizeChanged(oldSize);
}

void View::widgetGeometryChanged() {
    // A Qt layout or the window manager moved or resized the widget: adopt its geometry.
    const QRect g = widget_->geometry();
    // Equal after rounding means the event echoes our own setGeometry, and the fractional frame is
    // kept: x 10.4 stays 10.4 though the widget stands at 10.
    if (g == roundedGeometry(frame_))
        return;
    const Size oldSize = frame_.size;
    Rect next = frame_;
    // Origin and size are adopted separately. If a frame with x 10.4 and width 20.3 is moved to 50
    // with its 21 pixels unchanged, x becomes 50 and the width stays 20.3.
    if (g.topLeft() != roundedGeometry(frame_).topLeft())
        next.origin = {double(g.x()), double(g.y())};
    if (g.size() != roundedGeometry(frame_).size())
        next.size = {double(g.width()), double(g.height())};
    frame_ = next;
    if (oldSize != frame_.size)
        sizeChanged(oldSize);
}

void View::sizeChanged(Size oldSize) {
    std::erase_if(measuredBy_, [](const std::weak_ptr<LayoutConstraint>& weak) { return weak.expired(); });
    // Constraints owned by other views may measure this one, so their owners must lay out again.
    // The tests drop entries that have since lost their owner.
    for (auto& weak : measuredBy_)
        if (auto c = weak.lock(); c && c->owner_ && c->owner_ != this && c->toItem_ == this)
            c->owner_->setNeedsLayout();
    // Iterates over a copy, because resizing a subview runs its layout code, which may add or
    // remove subviews here.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_))
        sub->autoresize(oldSize, frame_.size);
    updateMask();
    setNeedsLayout();
    // Lays out now, so callers see final frames. If this view is already in layoutSubviews the
    // call skips it, and the queued request from setNeedsLayout picks it up later.
    layoutIfNeeded();
}

namespace {
// Spreads a change of the superview's extent over the flexible parts, in proportion to their
// current extents (evenly when they are all zero), as the phone platform does.
void resizeAxis(double delta, bool flexLead, bool flexSize, bool flexTrail, double& lead, double& size,
                double trail) {
    const double parts[3] = {flexLead ? lead : 0, flexSize ? size : 0, flexTrail ? trail : 0};
    const int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || delta == 0)
        return;
    // With lead 20, size 60 and trail 20, the first two flexible, and delta 40, the total is 80:
    // lead gains 10 and size 30, giving 30 + 90 + 20 = 140. The trail is not written back; it is
    // what remains.
    double total = parts[0] + parts[1] + parts[2];
    double share[3];
    for (int i = 0; i < 3; ++i) {
        const bool flex = (i == 0 && flexLead) || (i == 1 && flexSize) || (i == 2 && flexTrail);
        share[i] = !flex ? 0 : total > 0 ? parts[i] / total : 1.0 / count;
    }
    lead += delta * share[0];
    // Shrinking stops at zero, so a frame never gets a negative extent from here.
    size = std::max(0.0, size + delta * share[1]);
}
} // namespace

void View::autoresize(Size oldSuper, Size newSuper) {
    // Views that have opted out of mask translation are placed by constraints, and resizing them
    // here would compete with that.
    if (autoresizingMask_ == AutoresizingNone || !translatesAutoresizingMask_)
        return;
    Rect f = frame_;
    double x = f.minX(), w = f.width(), y = f.minY(), h = f.height();
    resizeAxis(newSuper.width - oldSuper.width, autoresizingMask_ & FlexibleLeftMargin,
               autoresizingMask_ & FlexibleWidth, autoresizingMask_ & FlexibleRightMargin, x, w,
               oldSuper.width - f.maxX());
    resizeAxis(newSuper.height - oldSuper.height, autoresizingMask_ & FlexibleTopMargin,
               autoresizingMask_ & FlexibleHeight, autoresizingMask_ & FlexibleBottomMargin, y, h,
               oldSuper.height - f.maxY());
    setFrame({x, y, w, h});
}

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubview(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view || view.get() == this)
        return;
    auto keep = view; // removal from the old superview may drop the last other reference
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        // The view leaves the list before the index is applied, so the index counts the others:
        // moving A in [A, B, C] to 2 gives [B, C, A].
        subviews_.erase(it);
    } else if (view->superview_) {
        view->removeFromSuperview();
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), keep);
    keep->superview_ = this;
    // setParent hides the widget and moves it to the new parent's origin, so the frame and the
    // visibility are applied again below.
    if (keep->widget_->parentWidget() != widget_)
        keep->widget_->setParent(widget_);
    keep->applyFrameToWidget();
    stackSubviews();
    keep->widget_->setVisible(!keep->hidden_);
    keep->didMoveToSuperview();
    // The inherited tint may differ under the new superview.
    keep->notifyTintChange();
}

void View::stackSubviews() {
    // A widget given a parent goes on top, so a view added last is usually in place already;
    // raising every subview again at each addition would be quadratic.
    const QObjectList& children = widget_->children();
    // Qt keeps child widgets in stacking order, the topmost last. Both lists are compared from the
    // back, passing over children that are not widgets, such as layouts.
    auto child = children.rbegin();
    bool inOrder = true;
    for (auto sub = subviews_.rbegin(); sub != subviews_.rend() && inOrder; ++sub) {
        while (child != children.rend() && !(*child)->isWidgetType())
            ++child;
        inOrder = child != children.rend() && *child == (*sub)->widget_;
        if (inOrder)
            ++child;
    }
    // Raising from first to last restores the order and also puts the subviews above other child
    // widgets.
    if (!inOrder)
        for (auto& sub : subviews_)
            sub->widget_->raise();
}

void View::detachSubview(View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
    if (it == subviews_.end())
        return;
    // Holds the view through the erase below, which may drop the last other reference.
    auto keep = *it;
    // Constraints that tie the leaving view (or anything inside it) go with it, as on the phone platform.
    auto involves = [&](const LayoutConstraint& c) {
        // isDescendantOf counts a view as its own descendant, so constraints on the leaving view
        // itself match too.
        return (c.item_ && c.item_->isDescendantOf(view)) || (c.toItem_ && c.toItem_->isDescendantOf(view));
    };
    for (auto c = constraints_.begin(); c != constraints_.end();) {
        if (involves(**c)) {
            (*c)->owner_ = nullptr;
            c = constraints_.erase(c);
        } else {
            ++c;
        }
    }
    subviews_.erase(it);
    keep->superview_ = nullptr;
    // Hidden before it loses its parent, since a visible widget without one would be a window.
    keep->widget_->hide();
    keep->widget_->setParent(nullptr);
    keep->didMoveToSuperview();
}

void View::removeFromSuperview() {
    if (superview_)
        superview_->detachSubview(this);
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view)
            return true;
    return false;
}

void View::setHidden(bool hidden) {
    hidden_ = hidden;
    // A widget without a parent would become a window of its own: it is shown once added.
    if (widget_->parentWidget())
        widget_->setVisible(!hidden);
}

void View::setAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    // At full opacity the effect is removed, which also deletes it, and Qt paints the widget
    // directly again.
    if (alpha_ >= 1) {
        widget_->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget_->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget_);
        widget_->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha_);
}

void View::setUserInteractionEnabled(bool enabled) {
    userInteractionEnabled_ = enabled;
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

View* View::viewWithTag(int tag) {
    // Depth first, own tag before the subviews: with duplicate tags the first in that order wins.
    if (tag_ == tag)
        return this;
    for (auto& sub : subviews_)
        if (View* found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

void View::setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    setNeedsDisplay();
}

Color View::tintColor() const {
    if (tintColor_)
        return *tintColor_;
    if (superview_)
        return superview_->tintColor();
    // A view may sit in a plain Qt widget without a superview; the widget chain then leads to the
    // view around it.
    if (View* outer = enclosingView(widget_->parentWidget()))
        return outer->tintColor();
    return gDefaultTint;
}

void View::setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    notifyTintChange();
}

void View::notifyTintChange() {
    tintColorDidChange();
    // A subview with its own colour shields everything below it from the change, so the walk stops
    // there.
    for (auto& sub : subviews_)
        if (!sub->tintColor_)
            sub->notifyTintChange();
}

Color View::defaultTintColor() {
    return gDefaultTint;
}

void View::tintColorDidChange() {
    setNeedsDisplay();
}

Point View::convertPointTo(Point p, const View* view) const {
    // No view means the coordinates of the window.
    const QWidget* target = view ? view->widget_ : widget_->window();
    // Points are in bounds coordinates, so the bounds origin is taken off first: with an origin y
    // of 100, a point at y 130 lies 30 below the widget's top edge. The target's origin is added
    // back at the end.
    const QPointF global = widget_->mapToGlobal(QPointF(p.x - boundsOrigin_.x, p.y - boundsOrigin_.y));
    const QPointF local = target->mapFromGlobal(global);
    const Point shift = view ? view->boundsOrigin_ : Point{};
    return {local.x() + shift.x, local.y() + shift.y};
}

Point View::convertPointFrom(Point p, const View* view) const {
    const QWidget* source = view ? view->widget_ : widget_->window();
    const Point shift = view ? view->boundsOrigin_ : Point{};
    const QPointF global = source->mapToGlobal(QPointF(p.x - shift.x, p.y - shift.y));
    const QPointF local = widget_->mapFromGlobal(global);
    return {local.x() + boundsOrigin_.x, local.y() + boundsOrigin_.y};
}

Rect View::convertRectTo(const Rect& r, const View* view) const {
    // The conversion only shifts, so the size carries over unchanged.
    return {convertPointTo(r.origin, view), r.size};
}

void View::setAccessibilityIdentifier(const std::string& identifier) {
    accessibilityIdentifier_ = identifier;
    widget_->setObjectName(QString::fromStdString(identifier));
    widget_->setAccessibleName(QString::fromStdString(identifier));
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    if (!constraint)
        return;
    // A constraint has one owner at a time, so it leaves the previous one first.
    if (constraint->owner_ && constraint->owner_ != this)
        constraint->owner_->removeConstraint(constraint.get());
    constraints_.push_back(constraint);
    constraint->owner_ = this;
    if (View* reference = constraint->toItem_; reference && reference != this)
        reference->measuredBy_.push_back(constraint);
    setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (auto& constraint : constraints)
        addConstraint(constraint);
}

void View::removeConstraint(const LayoutConstraint* constraint) {
    auto it = std::find_if(constraints_.begin(), constraints_.end(),
                           [&](auto& c) { return c.get() == constraint; });
    if (it == constraints_.end())
        return;
    (*it)->owner_ = nullptr;
    constraints_.erase(it);
    setNeedsLayout();
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    // Already queued: the flag is enough, so a view is listed once however often it is marked.
    if (layoutScheduled_)
        return;
    layoutScheduled_ = true;
    auto& deferred = deferredLayouts();
    deferred.waiting.push_back(this);
    // Without an application object nothing is posted; the view stays listed, and the next one
    // queued after the application exists posts the call for both.
    if (!deferred.posted && QCoreApplication::instance())
        deferred.posted = QMetaObject::invokeMethod(QCoreApplication::instance(), &View::runDeferredLayouts,
                                                    Qt::QueuedConnection);
}

void View::runDeferredLayouts() {
    auto& deferred = deferredLayouts();
    // Reset before any layout runs, so requests made during the batch go to the emptied waiting
    // list and post a call of their own.
    deferred.posted = false;
    std::vector<View*> batch;
    batch.swap(deferred.waiting);
    deferred.running.push_back(&batch);
    // A destructor takes the batch off the stack, so no pointer to the local vector remains even
    // when a layout throws.
    struct Done {
        DeferredLayouts& deferred;
        ~Done() { deferred.running.pop_back(); }
    } done{deferred};
    for (auto& entry : batch) {
        // The entry is emptied before the flag is cleared, which keeps the flag true to the lists
        // if the layout marks the view again.
        View* view = std::exchange(entry, nullptr);
        if (!view)
            continue;
        view->layoutScheduled_ = false;
        view->layoutIfNeeded();
    }
}

void View::layoutIfNeeded() {
    if (needsLayout_ && !inLayout_) {
        // Cleared before the layout, so a request made during it is not lost; inLayout_ keeps such
        // a request from recursing.
        needsLayout_ = false;
        inLayout_ = true;
        layoutSubviews();
        inLayout_ = false;
    }
    // Subviews are visited even when this view was clean, as they carry flags of their own. The
    // copy keeps them alive and the loop valid if a layout changes the list.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_))
        sub->layoutIfNeeded();
}

void View::setNeedsDisplay() {
    widget_->update();
}

void View::layoutSubviews() {
    // Works on a copy, so changes to constraints_ while frames are being set do not disturb the
    // pass.
    LayoutConstraint::applyAll(std::vector(constraints_));
}

Size View::sizeThatFits(Size) const {
    const QSize hint = widget_->sizeHint();
    // A plain widget without a layout has no valid hint; the view then keeps its present size. The
    // proposed size is not used.
    if (!hint.isValid())
        return frame_.size;
    return {double(hint.width()), double(hint.height())};
}

void View::updateMask() {
    // Qt clips child widgets to the parent's rectangle already; rounded clipping needs a mask.
    if (layer_.masksToBounds() && layer_.cornerRadius() > 0 && !frame_.isEmpty()) {
        const QRectF r(0, 0, frame_.width(), frame_.height());
        widget_->setMask(QRegion(roundedPath(r, layer_.cornerRadius()).toFillPolygon().toPolygon()));
    } else if (!widget_->mask().isEmpty()) {
        widget_->clearMask();
    }
}

void View::drawBackground(QPainter& painter) {
    const QRectF rect(0, 0, frame_.width(), frame_.height());
    // Painted from back to front: background, sublayers, border. Subviews have widgets of their
    // own, which Qt paints afterwards, so they cover the border.
    const QPainterPath shape = roundedPath(rect, layer_.cornerRadius());
    if (backgroundColor_ && backgroundColor_->alpha() > 0)
        painter.fillPath(shape, backgroundColor_->toQColor());
    if (!layer_.sublayers().empty()) {
        painter.save();
        if (layer_.masksToBounds())
            painter.setClipPath(shape);
        for (auto& sub : layer_.sublayers())
            sub->draw(painter);
        painter.restore();
    }
    if (layer_.borderWidth() > 0) {
        const double w = layer_.borderWidth();
        QPen pen(layer_.borderColor().toQColor(), w);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half the width. With width 2 and
        // radius 8 it is inset by 1 with radius 7, and the stroke's outer edge meets the
        // background's outline.
        const double r = std::max(0.0, layer_.cornerRadius() - w / 2);
        painter.drawPath(roundedPath(rect.adjusted(w / 2, w / 2, -w / 2, -w / 2), r));
    }
}

void View::draw(QPainter&) {}

bool View::handleEvent(QEvent*) {
    // False lets the event go on to the widget.
    return false;
}

} // namespace kit
