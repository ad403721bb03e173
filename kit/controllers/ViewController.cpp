/*
 * Runs a screen's life: its view is built on first access, appearance callbacks are passed down to
 * the children shown, and modal screens are laid over a host view inside an overlay. present() and
 * dismiss() mirror each other: each begins the appearance transitions, hands runTransition a
 * progress step, and ends the transitions in its completion. The link between two screens,
 * presented_ on one side and presenting_ on the other, is made in present() and undone in
 * finishDismissal(). The presenter shares ownership of the presented screen, while the way back is
 * a raw pointer. Segues end in a push, a split view's detail or one of these presentations.
 */
#include "kit/controllers/ViewController.h"

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SceneLoader.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/StoryboardError.h"
#include "kit/controllers/Window.h"
#include "kit/controllers/detail/ViewControllerView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"
#include "kit/ui/detail/TransitionAnimation.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace kit {

namespace {

// The dimmed layer behind a presented screen; a click on it may dismiss the screen.
class PresentationOverlay : public View {
public:
    // An empty handler switches its gesture off. present() fills them according to the style:
    // onEscape for every presentation, onCommit and onClose for previews.
    std::function<void()> onOutsideClick;
    std::function<void()> onEscape;
    // A preview's: its content takes no pointer events, so clicks on it arrive here.
    View* previewContent = nullptr;
    std::function<void()> onCommit;
    std::function<void()> onClose;
    // Turns null by itself if the widget is deleted while the screen is up.
    QPointer<QWidget> returnFocus;

protected:
    // Calls a copy, because the handler may dismiss the screen and so release this overlay
    // together with the std::function being executed.
    static void run(const std::function<void()>& handler) {
        auto copy = handler;
        copy();
    }
    bool handleEvent(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape && onEscape) {
                run(onEscape);
                return true;
            }
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onCommit) {
                run(onCommit);
                return true;
            }
            if (key == Qt::Key_Space && onClose) {
                run(onClose);
                return true;
            }
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            // Tested before the outside click, so that a click on the card commits even where
            // childAt() finds no widget there.
            if (previewContent && onCommit && previewContent->widget()->geometry().contains(at)) {
                run(onCommit);
                return true;
            }
            if (onOutsideClick && widget()->childAt(at) == nullptr) {
                run(onOutsideClick);
                return true;
            }
        }
        return false;
    }
};

// Where a bar item's button is shown, in window coordinates (the bars show it through its action).
std::optional<Rect> barItemFrame(BarButtonItem& item) {
    // An action may be attached to several objects, some hidden or not widgets at all, so the
    // first visible widget counts. With none, the result is empty and presentationFrame() uses a
    // fallback corner.
    for (QObject* object : item.qAction()->associatedObjects()) {
        auto* button = qobject_cast<QWidget*>(object);
        if (!button || !button->isVisible())
            continue;
        QPoint origin = button->mapTo(button->window(), QPoint(0, 0));
        return Rect{double(origin.x()), double(origin.y()), double(button->width()),
                    double(button->height())};
    }
    return std::nullopt;
}

} // namespace

ViewController* ViewControllerView::enclosingController(const View* view) {
    // The climb starts at the view itself. A root that has no controller is passed over and the
    // search goes on above it.
    for (auto* v = view; v; v = v->superview())
        if (auto* root = dynamic_cast<const ViewControllerView*>(v); root && root->controller())
            return root->controller();
    return nullptr;
}

void ViewControllerView::layoutSubviews() {
    View::layoutSubviews();
    // Layout can happen while the view is still loading. Waiting for isViewSetUp() lets a
    // subclass's callback rely on what its viewDidLoad made.
    if (controller_ && controller_->isViewSetUp())
        controller_->viewDidLayoutSubviews();
}

void ViewControllerView::didMoveToSuperview() {
    if (!controller_)
        return;
    // Put by hand into a shown screen (as a child's view is): appear; taken out: disappear.
    ViewController* host = superview() ? enclosingController(superview()) : nullptr;
    using A = ViewController::Appearance;
    // Acting only on the settled states keeps this out of transitions already under way:
    // finishDismissal() removes the view while it is still disappearing, so neither branch starts
    // a second one.
    if (host && host->isVisible() && controller_->appearanceState() == A::disappeared) {
        controller_->beginAppearanceTransition(true, false);
        controller_->endAppearanceTransition();
    } else if (!superview() && controller_->appearanceState() == A::appeared) {
        controller_->beginAppearanceTransition(false, false);
        controller_->endAppearanceTransition();
    }
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
    if (auto* root = dynamic_cast<ViewControllerView*>(view_.get()))
        root->detachController();
    // Children and a presented screen may have other owners and outlive this one, so their raw
    // pointers back to it are cleared.
    for (auto& child : children_)
        child->parent_ = nullptr;
    if (presented_)
        presented_->presenting_ = nullptr;
}

View* ViewController::view() {
    return viewShared().get();
}

std::shared_ptr<View> ViewController::viewShared() {
    // A loadView override must not call view() before setView(), or it would load again without
    // end. By the time viewDidLoad runs view_ is filled, so view() is fine there; viewSetUp_
    // follows only once it has returned.
    if (!view_) {
        loadView();
        if (!view_)
            setView(std::make_shared<ViewControllerView>(this));
        applySizeClassInstallations();
        viewDidLoad();
        viewSetUp_ = true;
    }
    return view_;
}

void ViewController::loadView() {
    // Without a storyboard scene view_ stays null here, and viewShared() supplies a plain view.
    if (sceneLoader_)
        setView(sceneLoader_->makeSceneView(*this, scene_));
}

void ViewController::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
}

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem_.setTitle(title);
    // Runs last, so an override sees the new text in both title_ and the navigation item.
    titleDidChange();
}

void ViewController::installViewInSizeClass(View* view, TraitCollection::SizeClass sizeClass) {
    if (!view)
        return;
    // Held weakly, so this list does not keep a removed view alive. Entries made before the view
    // is loaded wait for viewShared(), which applies the whole list ahead of viewDidLoad.
    sizeClassViews_.emplace_back(view->weak_from_this(), sizeClass);
    if (view_)
        applySizeClassInstallations();
}

void ViewController::applySizeClassInstallations() {
    if (sizeClassViews_.empty())
        return;
    // While the screen has no window to reach, this is the class from TraitCollection::current()
    // and may differ from that of the window it ends up in; beginAppearanceTransition() therefore
    // applies the list again.
    const auto current = traitCollection().horizontalSizeClass;
    for (auto& [weak, sizeClass] : sizeClassViews_)
        if (auto view = weak.lock())
            view->setHidden(sizeClass != current);
}

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    if (!child || child->parent_ == this)
        return;
    // A screen sits in one children_ list at a time, so it leaves its old parent first. The
    // by-value `child` keeps it alive in between.
    if (child->parent_) {
        child->willMoveToParent(nullptr);
        child->removeFromParent();
    }
    child->willMoveToParent(this);
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    if (!parent_)
        return;
    auto* parent = parent_;
    // The parent's list may hold the last reference; `keep` carries this screen through the erase
    // and the callback below.
    auto keep = shared_from_this();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    parent_ = nullptr;
    didMoveToParent(nullptr);
}

std::vector<ViewController*> ViewController::childrenShown() const {
    // Reads view_ directly, since asking a child for view() would load it merely to find out that
    // it is not shown.
    std::vector<ViewController*> shown;
    for (auto& child : children_)
        if (child->isViewLoaded() && view_ && child->view_->isDescendantOf(view_.get()) &&
            !child->view_->isHidden())
            shown.push_back(child.get());
    return shown;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Only a repeated begin is dropped; a reversal goes through. A screen told to disappear while
    // still appearing gets viewWillDisappear without having had viewDidAppear.
    if (appearing && (appearance_ == Appearance::appearing || appearance_ == Appearance::appeared))
        return;
    if (!appearing && (appearance_ == Appearance::disappearing || appearance_ == Appearance::disappeared))
        return;
    // Loading first puts viewDidLoad ahead of viewWillAppear.
    loadViewIfNeeded();
    appearanceAnimated_ = animated;
    appearance_ = appearing ? Appearance::appearing : Appearance::disappearing;
    if (appearing) {
        applySizeClassInstallations();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    forwardAppearance(true, appearing, animated);
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::appearing) {
        // The state changes before the callback, so isVisible() is already true inside
        // viewDidAppear. The children follow after their parent.
        appearance_ = Appearance::appeared;
        viewDidAppear(appearanceAnimated_);
        forwardAppearance(false, true, appearanceAnimated_);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(appearanceAnimated_);
        forwardAppearance(false, false, appearanceAnimated_);
    }
}

void ViewController::forwardAppearance(bool begin, bool appearing, bool animated) {
    // The list is taken afresh for the begin and for the end, each time after the parent's own
    // callback. A child that turns up only at the end is still disappeared, so its end does
    // nothing.
    for (auto* child : childrenShown()) {
        if (begin)
            child->beginAppearanceTransition(appearing, animated);
        else
            child->endAppearanceTransition();
    }
}

ViewController* ViewController::presentingViewController() const {
    // Starts at this screen and climbs through its parents, so a child inside a presented
    // container finds the presenter too.
    for (auto* c = this; c; c = c->parent_)
        if (c->presenting_)
            return c->presenting_;
    return nullptr;
}

NavigationController* ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller does not report itself.
    for (auto* c = parent_; c; c = c->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(c))
            return nav;
    return nullptr;
}

SplitViewController* ViewController::splitViewController() const {
    for (auto* c = parent_; c; c = c->parent_)
        if (auto* split = dynamic_cast<SplitViewController*>(c))
            return split;
    return nullptr;
}

Window* ViewController::window() const {
    // Containment is climbed first; at the top of a presented screen the search crosses over to
    // its presenter. A child of a sheet thus reaches the window that the sheet was presented in.
    for (auto* c = this; c;) {
        if (c->window_)
            return c->window_;
        c = c->parent_ ? c->parent_ : c->presenting_;
    }
    return nullptr;
}

TraitCollection ViewController::traitCollection() const {
    TraitCollection traits = TraitCollection::current();
    if (auto* w = window())
        traits.horizontalSizeClass = w->horizontalSizeClass();
    return traits;
}

// Presentation

ViewController::ModalPresentationStyle ViewController::effectivePresentationStyle() const {
    // For example, automatic becomes a form sheet in a regular window and full screen in a compact
    // one, while a preview stays a preview in both.
    bool compact = traitCollection().horizontalSizeClass == TraitCollection::SizeClass::compact;
    switch (modalPresentationStyle) {
    case ModalPresentationStyle::automatic:
        return compact ? ModalPresentationStyle::fullScreen : ModalPresentationStyle::formSheet;
    case ModalPresentationStyle::formSheet:
    case ModalPresentationStyle::popover:
        return compact ? ModalPresentationStyle::fullScreen : modalPresentationStyle;
    default:
        return modalPresentationStyle;
    }
}

void ViewController::presentPreview(std::shared_ptr<ViewController> controller,
                                    std::function<void()> commit) {
    if (!controller)
        return;
    controller->modalPresentationStyle = ModalPresentationStyle::preview;
    controller->previewCommit_ = std::move(commit);
    // At once: a press held to open it may be released right away.
    present(controller, false);
}

bool ViewController::isPresentingPreview() const {
    return presented_ && presented_->presentedStyle_ == ModalPresentationStyle::preview;
}

void ViewController::endPreview() {
    if (isPresentingPreview())
        dismiss(true);
}

void ViewController::commitPreview() {
    // Taken out of the member first, because finishDismissal() clears previewCommit_ before the
    // completion runs.
    auto commit = std::move(previewCommit_);
    previewCommit_ = nullptr;
    auto* presenter = presenting_;
    if (!presenter || presentationInProgress_)
        return;
    // The presenter lets go of this screen as it dismisses it. The commit runs only afterwards,
    // once presenting_ is null; until then present() would refuse to show the same screen again.
    auto keep = shared_from_this();
    presenter->dismiss(false, [commit] {
        if (commit)
            commit();
    });
}

View* ViewController::presentationHostView(ModalPresentationStyle style) {
    // The nearest screen that defines a context hosts the overlay, beginning with this one. If
    // none does, the window's view is used as for the other styles, or this screen's own view when
    // there is no window.
    if (style == ModalPresentationStyle::overCurrentContext) {
        for (auto* c = this; c; c = c->parent_)
            if (c->definesPresentationContext)
                return c->view();
    }
    if (auto* w = window())
        return w->view();
    return view();
}

Rect ViewController::presentationFrame(const Rect& host, ModalPresentationStyle style) {
    switch (style) {
    case ModalPresentationStyle::formSheet: {
        // At least 20 stays free on each side. In a host of 1000 by 600 the default 540 by 620 is
        // cut to 540 by 560 and placed at (230, 20).
        Size size = preferredContentSize.width > 0 ? preferredContentSize : Size{540, 620};
        size.width = std::min(size.width, host.width() - 40);
        size.height = std::min(size.height, host.height() - 40);
        return {host.midX() - size.width / 2, host.midY() - size.height / 2, size.width, size.height};
    }
    case ModalPresentationStyle::preview: {
        // A card over the middle of the window, most of its height.
        const double width = std::max(0.0, std::min(host.width() - 48, 720.0));
        // A host of 1024 by 768 gives a card of 720 by 688 at (152, 40). The outer max keeps both
        // sizes from going negative in a tiny window.
        const double height = std::max(0.0, host.height() - 80);
        return {host.midX() - width / 2, host.midY() - height / 2, width, height};
    }
    case ModalPresentationStyle::popover: {
        Size size = preferredContentSize.width > 0 ? preferredContentSize : Size{320, 360};
        // The middle of the host serves when no anchor is set. A source view takes precedence over
        // a bar item, and a bar item with no visible button counts as a 44 by 44 square in the top
        // right corner.
        Rect anchor{host.midX(), host.midY(), 0, 0};
        if (auto* source = popover_.sourceView)
            anchor = source->convertRectTo(popover_.sourceRect, nullptr);
        else if (popover_.barButtonItem)
            anchor = barItemFrame(*popover_.barButtonItem).value_or(Rect{host.maxX() - 44, 0, 44, 44});
        // Centred on the anchor but kept 8 from the sides: in a host 800 wide, a 320 wide popover
        // for an anchor centred at 780 would start at 620 and is held at 472. The inner max
        // matters because std::clamp needs its upper bound to be no less than the lower.
        double x =
            std::clamp(anchor.midX() - size.width / 2, 8.0, std::max(8.0, host.width() - size.width - 8));
        double y = anchor.maxY() + 6;
        // Below the anchor if it fits, else above. With a host 600 high, a popover 360 high and an
        // anchor from 400 to 440, y would be 446 and the bottom 806, past 592, so it moves to 400
        // - 360 - 6 = 34.
        if (y + size.height > host.height() - 8)
            y = std::max(8.0, anchor.minY() - size.height - 6);
        // An anchor out of sight (a row scrolled away) leaves the popover in the window still.
        y = std::clamp(y, 8.0, std::max(8.0, host.height() - std::min(size.height, host.height() - 16) - 8));
        return {x, y, size.width, std::min(size.height, host.height() - 16)};
    }
    default:
        return host;
    }
}

double ViewController::presentationDimming(ModalPresentationStyle style) const {
    switch (style) {
    case ModalPresentationStyle::formSheet:
        return 0.4;
    case ModalPresentationStyle::preview:
        return 0.35;
    case ModalPresentationStyle::popover:
        return 0.1;
    default:
        return 0;
    }
}

void ViewController::presentationProgress(View& content, const Rect& finalFrame, double progress) {
    // Slides up from a little below its place, as sheets do.
    content.setFrame(finalFrame.offsetBy(0, (1 - progress) * 40));
    // At progress 0 the content is transparent and 40 below its place; at 0.5 it is half opaque
    // and 20 below.
    content.setAlpha(progress);
}

bool ViewController::dismissesOnOutsideClick(ModalPresentationStyle style) const {
    return style == ModalPresentationStyle::popover || style == ModalPresentationStyle::preview;
}

ViewController* ViewController::screenCoveredBy(ModalPresentationStyle style) {
    // Only a full-screen presentation hides (and so makes disappear) what lies beneath: the root.
    if (style != ModalPresentationStyle::fullScreen)
        return nullptr;
    // The outermost container is the one told to disappear, and it passes this on to the children
    // it shows.
    ViewController* root = this;
    while (root->parent_)
        root = root->parent_;
    return root;
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    // One screen presents at most one other, and a screen that is contained or already presented
    // cannot be presented again. A refused request does not run its completion.
    if (!controller || presented_ || controller->presenting_ || controller->parent_)
        return;
    presented_ = controller;
    // Set before the style is worked out: a screen without a window of its own learns the size
    // class through its presenter.
    controller->presenting_ = this;
    auto style = controller->effectivePresentationStyle();
    // Remembered so that the dismissal treats the screen as it was shown, even if the window's
    // size class has changed since.
    controller->presentedStyle_ = style;

    View* host = presentationHostView(style);
    auto overlay = std::make_shared<PresentationOverlay>();
    overlay->setFrame(host->bounds());
    overlay->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    double dim = controller->presentationDimming(style);
    {
        // The controller owns the overlay through presentationOverlay_, so a strong reference in
        // the overlay's handlers would be a cycle that keeps both alive. The flag drops input once
        // a dismissal has begun.
        std::weak_ptr<ViewController> weak = controller;
        overlay->onEscape = [weak] {
            if (auto c = weak.lock(); c && !c->presentationInProgress_)
                c->escapePressed();
        };
    }
    if (controller->dismissesOnOutsideClick(style)) {
        std::weak_ptr<ViewController> weak = controller;
        overlay->onOutsideClick = [weak] {
            if (auto c = weak.lock(); c && !c->presentationInProgress_)
                c->outsideClicked();
        };
    }
    controller->presentationOverlay_ = overlay;
    // Where the focus goes back to once the screen has gone (the window's, active or not).
    overlay->returnFocus = host->widget()->window()->focusWidget();
    auto content = controller->viewShared();
    if (style == ModalPresentationStyle::preview) {
        std::weak_ptr<ViewController> weak = controller;
        overlay->previewContent = content.get();
        overlay->onCommit = [weak] {
            if (auto c = weak.lock(); c && !c->presentationInProgress_)
                c->commitPreview();
        };
        overlay->onClose = [weak] {
            if (auto c = weak.lock(); c && !c->presentationInProgress_)
                c->dismiss(true);
        };
        content->setUserInteractionEnabled(false);
        content->layer().setCornerRadius(12);
        content->setClipsToBounds(true);
    }
    Rect finalFrame = controller->presentationFrame(host->bounds(), style);
    // Content that fills the host grows with it; a smaller card keeps its size and only its
    // margins give way.
    content->setAutoresizingMask(finalFrame == host->bounds()
                                     ? View::FlexibleWidth | View::FlexibleHeight
                                     : View::FlexibleLeftMargin | View::FlexibleRightMargin |
                                           View::FlexibleTopMargin | View::FlexibleBottomMargin);
    content->setFrame(finalFrame);
    // The overlay has no superview yet, so ViewControllerView::didMoveToSuperview finds no
    // enclosing screen and leaves the appearance callbacks to the transition begun below. Adding
    // the overlay to the host first would set them off early.
    overlay->addSubview(content);

    ViewController* covered = screenCoveredBy(style);
    controller->beginAppearanceTransition(true, animated);
    if (covered)
        covered->beginAppearanceTransition(false, animated);
    host->addSubview(overlay);
    // Key presses reach the overlay's handleEvent through the focus, which makes Escape, Return
    // and Space work.
    overlay->widget()->setFocus();

    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    auto* controllerPtr = controller.get();
    runTransition(
        animated, controller->presentationDuration(),
        [overlay, content, controllerPtr, finalFrame, dim](double p) {
            overlay->setBackgroundColor(Color::black().withAlphaComponent(dim * p));
            controllerPtr->presentationProgress(*content, finalFrame, p);
        },
        [weakSelf, controller, covered, completion] {
            controller->endAppearanceTransition();
            if (covered && weakSelf.lock())
                covered->endAppearanceTransition();
            if (completion)
                completion();
        });
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    // With nothing presented here the request goes to whoever presents this screen or one of its
    // parents, so a child can close the sheet it lies in. If there is no presenter either, the
    // completion still runs, at once.
    if (!presented_) {
        if (auto* presenter = presentingViewController())
            presenter->dismiss(animated, std::move(completion));
        else if (completion)
            completion();
        return;
    }
    auto presented = presented_;
    // A second request during a running dismissal is ignored, and its completion is not run.
    if (presented->presentationInProgress_)
        return;
    // Whatever the presented screen presents goes with it, at once.
    if (presented->presented_)
        presented->dismiss(false);
    presented->presentationInProgress_ = true;
    auto style = presented->presentedStyle_;
    ViewController* covered = screenCoveredBy(style);
    presented->beginAppearanceTransition(false, animated);
    if (covered)
        covered->beginAppearanceTransition(true, animated);
    auto overlay = presented->presentationOverlay_;
    auto content = presented->view_;
    // The frame as it is now, which takes in resizing of the window since the screen was
    // presented.
    Rect finalFrame = content->frame();
    double dim = presented->presentationDimming(style);
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    runTransition(
        animated, presented->presentationDuration(),
        [overlay, content, presented, finalFrame, dim](double p) {
            // The steps of present() in reverse: a form sheet at p = 0.25 has a dimming of 0.4 *
            // 0.75 = 0.3 and lies 10 below its place.
            overlay->setBackgroundColor(Color::black().withAlphaComponent(dim * (1 - p)));
            presented->presentationProgress(*content, finalFrame, 1 - p);
        },
        [weakSelf, presented, covered, completion] {
            if (auto self = weakSelf.lock()) {
                // The uncovered screen thus gets viewDidAppear before the presented one gets
                // viewDidDisappear, which comes from finishDismissal().
                if (covered)
                    covered->endAppearanceTransition();
                self->finishDismissal(presented, completion);
            }
        });
}

void ViewController::finishDismissal(std::shared_ptr<ViewController> presented,
                                     std::function<void()> completion) {
    QPointer<QWidget> returnFocus;
    if (auto* overlay = dynamic_cast<PresentationOverlay*>(presented->presentationOverlay_.get())) {
        // Left alone below if the widget has been deleted or hidden, or lies within the overlay
        // that is about to go.
        returnFocus = overlay->returnFocus;
        // Given back before the screen goes: focus in a widget that goes would move on to
        // whatever comes next, under the screen it lay on.
        if (returnFocus && !overlay->widget()->isAncestorOf(returnFocus) && returnFocus->isVisible())
            returnFocus->setFocus(Qt::PopupFocusReason);
    }
    // Undoes what present() did for the card, since a commit may go on to show this same view as
    // an ordinary screen.
    if (presented->presentedStyle_ == ModalPresentationStyle::preview) {
        presented->view_->setUserInteractionEnabled(true);
        presented->view_->layer().setCornerRadius(0);
        presented->view_->setClipsToBounds(false);
        presented->previewCommit_ = nullptr;
    }
    if (presented->presentationOverlay_) {
        // Removed while the state is still disappearing, so that the end further down is what
        // delivers viewDidDisappear.
        presented->view_->removeFromSuperview();
        presented->presentationOverlay_->removeFromSuperview();
        presented->presentationOverlay_.reset();
    }
    // The transition left the content transparent; a screen shown again by other means would
    // otherwise stay invisible.
    presented->view_->setAlpha(1);
    presented->endAppearanceTransition();
    presented->presentationInProgress_ = false;
    // Both links are cut before the completion runs, so that it can present another screen from
    // here, or this one again. The by-value `presented` keeps the screen alive past the reset.
    presented->presenting_ = nullptr;
    if (presented_ == presented)
        presented_.reset();
    if (completion)
        completion();
}

// Segues

void ViewController::triggerSegue(const std::string& identifier, std::any sender) {
    if (shouldPerformSegue(identifier, sender))
        performSegue(identifier, std::move(sender));
}

void ViewController::performSegue(const std::string& identifier, std::any sender) {
    performSegue(identifier, std::move(sender), nullptr);
}

void ViewController::performSegue(const std::string& identifier, std::any sender,
                                  std::shared_ptr<ViewController> destinationGiven) {
    if (!sceneLoader_)
        throw StoryboardError("performSegue: " + title_ + " has no storyboard scene, so no segue '" +
                              identifier + "'");
    auto segue = sceneLoader_->makeSegue(*this, scene_, identifier, std::move(destinationGiven));
    // Comes before the segue's other values are used, so an override can still set up the
    // destination or change the commit identifier.
    prepareForSegue(segue, sender);
    auto destination = segue.destination();
    switch (segue.kind()) {
    case StoryboardSegue::Kind::preview: {
        // The commit goes on with the previewed screen itself (held weakly: it holds the commit).
        std::weak_ptr<ViewController> self = shared_from_this();
        std::weak_ptr<ViewController> previewed = destination;
        auto commit = segue.commitIdentifier();
        presentPreview(destination, [self, previewed, commit, sender] {
            // Called once the preview has closed. With an empty commit identifier, committing only
            // closes it.
            auto source = self.lock();
            auto screen = previewed.lock();
            if (source && screen && !commit.empty())
                source->performSegue(commit, sender, screen);
        });
        return;
    }
    case StoryboardSegue::Kind::show:
        // A navigation controller is not pushed onto another one; like a destination with no
        // navigation controller around it, it drops to the modal presentation at the end.
        if (auto* nav = navigationController();
            nav && !dynamic_cast<NavigationController*>(destination.get())) {
            nav->pushViewController(destination, true);
            return;
        }
        break;
    case StoryboardSegue::Kind::showDetail:
        // A split view is preferred; without one this acts like show.
        if (auto* split = splitViewController()) {
            split->showDetailViewController(destination);
            return;
        }
        if (auto* nav = navigationController();
            nav && !dynamic_cast<NavigationController*>(destination.get())) {
            nav->pushViewController(destination, true);
            return;
        }
        break;
    case StoryboardSegue::Kind::popover:
        destination->modalPresentationStyle = ModalPresentationStyle::popover;
        // any_cast matches the stored type exactly and gives null otherwise. A sender stored as a
        // pointer to a View subclass is therefore not recognised, and the popover is anchored to
        // this screen's whole view.
        if (auto* const* v = std::any_cast<View*>(&sender))
            destination->popover_.sourceView = *v, destination->popover_.sourceRect = (*v)->bounds();
        else if (auto* const* b = std::any_cast<BarButtonItem*>(&sender))
            destination->popover_.barButtonItem = *b;
        else
            destination->popover_.sourceView = view(), destination->popover_.sourceRect = view()->bounds();
        break;
    // Nothing is set here, so the destination's own modalPresentationStyle decides how it appears.
    case StoryboardSegue::Kind::modal:
    case StoryboardSegue::Kind::drawer:
        break;
    }
    present(destination, true);
}

} // namespace kit
