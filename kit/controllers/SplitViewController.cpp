/*
 * Shows a primary and a secondary screen side by side, or folds the secondary's screens into the
 * primary's navigation stack when the width is small. A layout pass picks the mode from the width,
 * which may run collapse or expand, and then places the columns. The column list keeps the
 * secondary even while collapsed, although it is then no child of the split view. What collapse
 * records about the merge tells expand which screens to move back.
 */
#include "kit/controllers/SplitViewController.h"

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/detail/ViewControllerView.h"
#include "kit/foundation/Device.h"
#include "kit/ui/BarButtonItem.h"

#include <algorithm>

namespace kit {

SplitViewController::SplitViewController() = default;
SplitViewController::~SplitViewController() = default;

NavigationController* SplitViewController::primaryNavigation() const {
    return columns_.empty() ? nullptr : dynamic_cast<NavigationController*>(columns_.front().get());
}

void SplitViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    // A column that stays keeps its view in place: taken out, it would lose the keyboard focus
    // (the list whose row opened a new detail screen, say).
    auto stays = [&](const std::shared_ptr<ViewController>& old) {
        // Being in the new list is not enough: while collapsed, only index 0 may be a child, so a
        // primary that moves to index 1 is taken out too.
        for (std::size_t i = 0; i < controllers.size(); ++i)
            if (controllers[i] == old)
                return !(collapsed_ && i > 0);
        return false;
    };
    for (auto& old : columns_) {
        // The parent check passes over a collapsed secondary, which this view has already given up
        // and must not detach again.
        if (old->parent() == this && !stays(old)) {
            old->willMoveToParent(nullptr);
            if (old->isViewLoaded())
                old->view()->removeFromSuperview();
            old->removeFromParent();
        }
    }
    columns_ = std::move(controllers);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // While collapsed, a later column is only stored, and expand makes it a child. A column
        // that is already a child is skipped, so its view isn't added a second time.
        if ((collapsed_ && i > 0) || columns_[i]->parent() == this)
            continue;
        addChild(columns_[i]);
        if (isViewLoaded())
            view()->addSubview(columns_[i]->viewShared());
        columns_[i]->didMoveToParent(this);
    }
    if (isViewLoaded())
        layoutColumns();
}

std::vector<ViewController*> SplitViewController::childrenShown() const {
    std::vector<ViewController*> shown;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (collapsed_ && i > 0)
            break;
        // Collapsing overrides the hidden flag: the primary is then the only column and counts as
        // shown.
        if (i == 0 && primaryHidden_ && !collapsed_)
            continue;
        if (columns_[i]->parent() == this && columns_[i]->isViewLoaded())
            shown.push_back(columns_[i].get());
    }
    return shown;
}

void SplitViewController::loadView() {
    auto root = std::make_shared<ViewControllerView>(this);
    root->setFrame({0, 0, 1024, 700});
    divider_ = std::make_shared<View>();
    divider_->setBackgroundColor(Color::separator());
    root->addSubview(divider_);
    // Columns set before the view was loaded became children without their views being added, so
    // that is made up for here.
    for (auto& column : columns_)
        if (column->parent() == this)
            root->addSubview(column->viewShared());
    setView(root);
}

void SplitViewController::viewDidLayoutSubviews() {
    // The mode is settled first, because the layout depends on it. The second call is still needed
    // for a resize that changes no mode.
    updateForWidth(view()->bounds().width());
    layoutColumns();
}

void SplitViewController::layoutColumns() {
    // The divider exists only once loadView has run, so nothing below may be reached earlier.
    if (!isViewLoaded() || columns_.empty())
        return;
    Rect bounds = view()->bounds();
    auto& primary = columns_.front();
    if (collapsed_ || columns_.size() < 2) {
        divider_->setHidden(true);
        primary->view()->setHidden(false);
        primary->view()->setFrame(bounds);
        return;
    }
    auto& secondary = columns_[1];
    // With bounds 1024 wide and the primary shown, the primary covers 0 to 320, the divider 320 to
    // 321, and the secondary starts at 321 with width 703. Hidden, the first two get width 0 and
    // the secondary takes all 1024.
    double primaryWidth = primaryHidden_ ? 0 : primaryColumnWidth;
    primary->view()->setHidden(primaryHidden_);
    primary->view()->setFrame({0, 0, primaryWidth, bounds.height()});
    divider_->setHidden(primaryHidden_);
    divider_->setFrame({primaryWidth, 0, primaryHidden_ ? 0.0 : 1.0, bounds.height()});
    double x = primaryHidden_ ? 0 : primaryWidth + 1;
    if (secondary->isViewLoaded())
        secondary->view()->setFrame({x, 0, std::max(0.0, bounds.width() - x), bounds.height()});
}

void SplitViewController::updateForWidth(double width) {
    bool narrow =
        width < collapseWidth || Device::current().userInterfaceIdiom() == Device::UserInterfaceIdiom::phone;
    // The comparison is strict, so a width of exactly 700 keeps two columns unless the idiom is
    // phone. Nothing happens when the mode already fits.
    if (narrow && !collapsed_)
        collapse();
    else if (!narrow && collapsed_)
        expand();
}

void SplitViewController::collapse() {
    // Set even with fewer than two columns, so that a secondary given later is stored without
    // becoming a child.
    collapsed_ = true;
    if (columns_.size() < 2)
        return;
    auto primary = columns_[0];
    auto secondary = columns_[1];
    // Read once, so that each begun appearance transition is also ended even if visibility changes
    // in between.
    bool shown = isVisible();
    if (shown)
        secondary->beginAppearanceTransition(false, false);
    secondary->willMoveToParent(nullptr);
    if (secondary->isViewLoaded())
        secondary->view()->removeFromSuperview();
    secondary->removeFromParent();
    if (shown)
        secondary->endAppearanceTransition();

    secondaryMerged_ = false;
    bool dropped = delegate_ && delegate_->collapseSecondary(*this, *secondary, *primary);
    auto* primaryNav = primaryNavigation();
    if (!dropped && primaryNav) {
        // Must be read before appending. If the primary has 2 screens and the secondary 3, this
        // stores 2, the stack grows to 5, and expand later takes the screens from index 2 on.
        primaryDepthAtCollapse_ = primaryNav->viewControllers().size();
        if (auto* secondaryNav = dynamic_cast<NavigationController*>(secondary.get()))
            primaryNav->appendViewControllers(secondaryNav->takeViewControllers(0));
        else
            primaryNav->appendViewControllers({secondary});
        secondaryMerged_ = true;
    }
    if (isViewLoaded())
        layoutColumns();
}

void SplitViewController::expand() {
    collapsed_ = false;
    if (columns_.size() < 2)
        return;
    auto secondary = columns_[1];
    auto* primaryNav = primaryNavigation();
    if (secondaryMerged_ && primaryNav) {
        // A secondary that is not a navigation controller is itself the screen taken off here, and
        // it returns as the column below. If the user went back past the merged screens, nothing
        // is moved and a navigation secondary stays empty.
        auto moved = primaryNav->takeViewControllers(primaryDepthAtCollapse_);
        if (auto* secondaryNav = dynamic_cast<NavigationController*>(secondary.get())) {
            if (!moved.empty())
                secondaryNav->setViewControllers(moved, false);
        }
    } else if (primaryNav && primaryNav->viewControllers().size() > 1) {
        // Screens shown while collapsed become the secondary column.
        auto moved = primaryNav->takeViewControllers(1);
        if (auto* secondaryNav = dynamic_cast<NavigationController*>(secondary.get()))
            secondaryNav->setViewControllers(moved, false);
    }
    secondaryMerged_ = false;
    // Runs after the screens have moved back, since only then is it known whether the column is
    // empty. A replacement goes into both the list and the local pointer, so that the one listed
    // is the one added below.
    if (auto* secondaryNav = dynamic_cast<NavigationController*>(secondary.get());
        secondaryNav && secondaryNav->viewControllers().empty() && delegate_)
        if (auto replacement = delegate_->separateSecondary(*this, *columns_[0])) {
            columns_[1] = replacement;
            secondary = replacement;
        }
    addChild(secondary);
    if (isViewLoaded()) {
        bool shown = isVisible();
        if (shown)
            secondary->beginAppearanceTransition(true, false);
        view()->addSubview(secondary->viewShared());
        if (shown)
            secondary->endAppearanceTransition();
    }
    secondary->didMoveToParent(this);
    if (isViewLoaded())
        layoutColumns();
}

void SplitViewController::setPrimaryHidden(bool hidden) {
    if (primaryHidden_ == hidden)
        return;
    primaryHidden_ = hidden;
    // Appearance calls go out only when the column really comes or goes on screen. While collapsed
    // the flag is merely stored, and it takes effect at the next expansion.
    if (!collapsed_ && isVisible() && !columns_.empty()) {
        columns_[0]->beginAppearanceTransition(!hidden, false);
        layoutColumns();
        columns_[0]->endAppearanceTransition();
    } else {
        layoutColumns();
    }
}

std::shared_ptr<BarButtonItem> SplitViewController::displayModeButtonItem() {
    if (!displayModeButton_) {
        // Made once and handed out again on later calls. The action checks the mode when pressed,
        // so the same item works in both.
        displayModeButton_ = std::make_shared<BarButtonItem>("☰", [this](BarButtonItem&) {
            if (!collapsed_)
                setPrimaryHidden(!primaryHidden_);
            else if (auto* primaryNav = primaryNavigation())
                // One column: the primary screen is what the button shows, under the detail.
                primaryNav->popToRootViewController(true);
        });
    }
    return displayModeButton_;
}

void SplitViewController::showDetailViewController(std::shared_ptr<ViewController> controller) {
    if (!controller || columns_.empty())
        return;
    if (collapsed_) {
        if (auto* primaryNav = primaryNavigation()) {
            auto* nav = dynamic_cast<NavigationController*>(controller.get());
            if (!nav) {
                primaryNav->pushViewController(controller, true);
                return;
            }
            auto screens = nav->takeViewControllers(0);
            if (screens.empty())
                return;
            // Only the top screen is pushed with animation; the others are slipped in beneath it.
            // For A, B, C, the stack gains A and B at once and then C slides in, so going back
            // leads to B.
            auto top = screens.back();
            screens.pop_back();
            primaryNav->appendViewControllers(screens);
            primaryNav->pushViewController(top, true);
            // The new secondary, for when the window widens again.
            if (columns_.size() > 1)
                columns_[1] = controller;
            else
                columns_.push_back(controller);
            return;
        }
    }
    // A copy is changed because setViewControllers compares the new list with the current one to
    // find which columns leave.
    auto columns = columns_;
    if (columns.size() > 1)
        columns[1] = controller;
    else
        columns.push_back(controller);
    bool shown = isVisible();
    // This pointer keeps the replaced screen alive after the list lets go of it, so that its
    // transition can still be ended.
    auto old = columns_.size() > 1 ? columns_[1] : nullptr;
    if (shown && old)
        old->beginAppearanceTransition(false, false);
    if (shown)
        controller->beginAppearanceTransition(true, false);
    setViewControllers(columns);
    if (shown && old)
        old->endAppearanceTransition();
    if (shown)
        controller->endAppearanceTransition();
}

} // namespace kit
