/*
 * Keeps a stack of screens as the controller's children, the last one on top, and shows that one's
 * view in a content area below a navigation bar. Wholesale changes go through setViewControllers
 * and showTop at once, while pushes and pops change the children first and then run transition,
 * which slides the two views. Both paths reach updateBar, which fills the bar from the top screen
 * and ends in layoutContent. Until loadView has built the bar and the content, these calls change
 * the stack without showing anything, and loadView then shows whatever is on top.
 */
#include "kit/controllers/NavigationController.h"

#include "kit/controllers/SearchController.h"
#include "kit/controllers/Window.h"
#include "kit/controllers/detail/ViewControllerView.h"
#include "kit/ui/detail/TransitionAnimation.h"

#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace kit {

NavigationController::NavigationController() = default;

// The view is not built yet, so this just fills the stack. The root must not be null, because
// setViewControllers dereferences each entry.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    setViewControllers({std::move(root)}, false);
}

NavigationBar& NavigationController::navigationBar() {
    loadViewIfNeeded();
    return *bar_;
}

void NavigationController::loadView() {
    auto root = std::make_shared<ViewControllerView>(this);
    // A window's root is made at the window's size, which it gets next anyway.
    auto* shownIn = window();
    root->setFrame(shownIn && shownIn->rootViewController() == this ? Rect{{0, 0}, shownIn->size()}
                                                                    : Rect{0, 0, 390, 600});
    content_ = std::make_shared<View>();
    content_->setClipsToBounds(true);
    bar_ = std::make_shared<NavigationBar>();
    root->addSubview(content_);
    root->addSubview(bar_);
    setView(root);
    // The content has its size before the top screen's view goes in, so that the screen is not
    // first grown from an empty content and laid out at that size.
    layoutContent();
    // Alt+Left goes back, as the back button does.
    auto* back = new QShortcut(QKeySequence::Back, root->widget());
    // Reacts while the keyboard focus is on this controller's widget or on one inside it.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(back, &QShortcut::activated, [this] {
        if (!barHidden_)
            bar_->pressBack();
    });
    showTop();
}

// Covered screens stay in the stack but are not reported. The loaded check comes first so that
// asking does not load the top's view.
std::vector<ViewController*> NavigationController::childrenShown() const {
    if (auto* top = topViewController(); top && top->isViewLoaded())
        return {top};
    return {};
}

void NavigationController::layoutContent() {
    if (!isViewLoaded())
        return;
    Rect bounds = view()->bounds();
    double barHeight = barHidden_ ? 0 : bar_->preferredHeight();
    bar_->setHidden(barHidden_);
    bar_->setFrame({0, 0, bounds.width(), barHeight});
    // The content gets what the bar leaves: with bounds 600 high and a bar of 50, it starts at 50
    // and is 550 high. The max stops the height going negative when the bounds are shorter than
    // the bar.
    content_->setFrame({0, barHeight, bounds.width(), std::max(0.0, bounds.height() - barHeight)});
    if (auto* top = topViewController();
        top && top->isViewLoaded() && top->view()->superview() == content_.get())
        top->view()->setFrame(content_->bounds());
}

void NavigationController::viewDidLayoutSubviews() {
    layoutContent();
}

// Relies on the children being up to date already, since the top, the back title and the back
// action are all read from them. With a single screen the back action stays empty.
void NavigationController::updateBar() {
    if (!bar_)
        return;
    auto* top = topViewController();
    std::string backTitle;
    std::function<void()> back;
    if (children().size() > 1) {
        auto& previous = children()[children().size() - 2];
        backTitle = previous->navigationItem().title().empty() ? "Back" : previous->navigationItem().title();
        back = [this] { popViewController(true); };
    }
    // Clears the handlers across the stack first, so that of its screens just the top one can
    // refresh the bar; a screen that has since been covered loses the handler it had.
    for (auto& child : children())
        child->navigationItem().setChangeHandler({});
    std::shared_ptr<SearchBar> searchBar;
    if (auto* search = top ? top->navigationItem().searchController() : nullptr) {
        search->setPresentingViewController(top);
        searchBar = search->searchBarShared();
    }
    if (top)
        top->navigationItem().setChangeHandler([this] {
            updateBar();
            layoutContent();
        });
    bar_->show(top ? &top->navigationItem() : nullptr, backTitle, back, std::move(searchBar));
    // The bar's preferred height can differ for the item just shown, so the frames are worked out
    // again after show.
    layoutContent();
}

void NavigationController::showTop() {
    if (!content_)
        return;
    // Takes covered screens' views out of the content but keeps the screens in the stack. A view
    // that sits elsewhere is left alone.
    for (auto& child : children())
        if (child.get() != topViewController() && child->isViewLoaded() &&
            child->view()->superview() == content_.get())
            child->view()->removeFromSuperview();
    if (auto* top = topViewController()) {
        auto topView = top->viewShared();
        topView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        if (topView->superview() != content_.get()) {
            topView->setFrame(content_->bounds());
            content_->addSubview(topView);
        }
    }
    updateBar();
}

// Replaces the whole stack without animation. Appearance callbacks go out only while this
// controller is visible and the top really changes; they begin before the views are swapped and
// end after showTop.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool /*animated*/) {
    ViewController* oldTop = topViewController();
    bool shown = isVisible();
    auto newTop = controllers.empty() ? nullptr : controllers.back();
    if (shown && oldTop && oldTop != newTop.get())
        oldTop->beginAppearanceTransition(false, false);
    // A copy, because removeFromParent changes the live list during the loop. It also keeps the
    // old top alive until its endAppearanceTransition below.
    auto old = children();
    for (auto& child : old)
        if (std::find(controllers.begin(), controllers.end(), child) == controllers.end()) {
            child->willMoveToParent(nullptr);
            if (child->isViewLoaded() && child->view()->superview() == content_.get())
                child->view()->removeFromSuperview();
            child->removeFromParent();
        }
    for (auto& controller : controllers)
        if (controller->parent() != this) {
            addChild(controller);
            controller->didMoveToParent(this);
        }
    // Keep the given order.
    children_ = controllers;
    if (shown && newTop && newTop.get() != oldTop)
        newTop->beginAppearanceTransition(true, false);
    showTop();
    if (shown && oldTop && oldTop != newTop.get())
        oldTop->endAppearanceTransition();
    if (shown && newTop && newTop.get() != oldTop)
        newTop->endAppearanceTransition();
}

// Cuts the stack at an index and returns the upper part, bottom first: from 1 on A, B, C returns
// B, C and leaves A. An index past the end takes nothing, which the min below ensures.
std::vector<std::shared_ptr<ViewController>> NavigationController::takeViewControllers(std::size_t from) {
    std::vector<std::shared_ptr<ViewController>> taken;
    auto all = children();
    for (std::size_t i = from; i < all.size(); ++i)
        taken.push_back(all[i]);
    std::vector<std::shared_ptr<ViewController>> kept(
        all.begin(), all.begin() + std::ptrdiff_t(std::min(from, all.size())));
    setViewControllers(kept, false);
    return taken;
}

void NavigationController::appendViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    auto all = children();
    all.insert(all.end(), controllers.begin(), controllers.end());
    setViewControllers(all, false);
}

// Expects the caller to have changed the children already, so that updateBar sees the new top.
// Without a loaded view there is nothing to slide, and the after callback runs at once.
void NavigationController::transition(ViewController* from, const std::shared_ptr<ViewController>& to,
                                      bool forward, bool animated, std::function<void()> after) {
    bool shown = isVisible();
    if (!isViewLoaded()) {
        if (after)
            after();
        return;
    }
    if (shown && from)
        from->beginAppearanceTransition(false, animated);
    if (shown && to)
        to->beginAppearanceTransition(true, animated);
    std::shared_ptr<View> toView = to ? to->viewShared() : nullptr;
    // The bar first: its height for the new top (a search bar or none) sets the content's.
    updateBar();
    Rect bounds = content_->bounds();
    if (toView) {
        toView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        toView->setFrame(bounds);
        content_->addSubview(toView);
    }
    std::shared_ptr<View> fromView = from && from->isViewLoaded() ? from->viewShared() : nullptr;
    double w = bounds.width();
    // With a width of 390, a push brings the new view from x 390 to 0 while the old one drifts to
    // -117. A pop runs the other way: the lower view comes from -117 and the popped one leaves to
    // 390.
    runTransition(
        animated, transitionDuration,
        [toView, fromView, bounds, w, forward](double p) {
            if (toView)
                toView->setFrame(bounds.offsetBy((forward ? 1 - p : -(1 - p) * 0.3) * w, 0));
            if (fromView)
                fromView->setFrame(bounds.offsetBy((forward ? -p * 0.3 : p) * w, 0));
        },
        [this, from, to, fromView, bounds, shown, after] {
            if (fromView && fromView->superview() == content_.get())
                fromView->removeFromSuperview();
            // The slide left this view off to one side, so its full frame is restored for the next
            // time it is shown.
            if (fromView)
                fromView->setFrame(bounds);
            if (shown && from)
                from->endAppearanceTransition();
            if (shown && to)
                to->endAppearanceTransition();
            if (after)
                after();
        });
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller || controller->parent() == this)
        return;
    // Read before addChild, which makes the new controller the top.
    ViewController* from = topViewController();
    addChild(controller);
    auto* pushed = controller.get();
    transition(from, controller, true, animated, [pushed, this] { pushed->didMoveToParent(this); });
}

// The root is never popped: with fewer than two screens this returns null and changes nothing.
// Otherwise the caller gets the popped screen.
std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (children().size() < 2)
        return nullptr;
    auto popped = children().back();
    auto to = children()[children().size() - 2];
    popped->willMoveToParent(nullptr);
    // Out of the stack at once, so the bar and topViewController show the new top.
    popped->removeFromParent();
    transition(popped.get(), to, false, animated, {});
    return popped;
}

// With A, B, C this returns B, C and slides just C away to uncover A; B leaves the stack without a
// transition.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (children().size() < 2)
        return {};
    auto popped = std::vector<std::shared_ptr<ViewController>>(children().begin() + 1, children().end());
    auto top = popped.back();
    for (auto& controller : popped) {
        controller->willMoveToParent(nullptr);
        controller->removeFromParent();
    }
    transition(top.get(), children().front(), false, animated, {});
    return popped;
}

// Can be called before the view exists: the flag is kept, and loadView's layout applies it.
void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    barHidden_ = hidden;
    layoutContent();
}

} // namespace kit
