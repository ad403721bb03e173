#pragma once

#include "kit/controllers/SplitViewControllerDelegate.h"
#include "kit/controllers/ViewController.h"

#include <memory>
#include <vector>

namespace kit {

class BarButtonItem;
class NavigationController;

// Two columns side by side while the window is wide; collapsed into the primary column's
// navigation stack while it is narrow (or always with the phone idiom).
class SplitViewController : public ViewController {
public:
    // Narrower windows collapse to one column.
    static constexpr double collapseWidth = 700;
    static constexpr double primaryColumnWidth = 320;

    SplitViewController();
    ~SplitViewController() override;

    // The primary then the secondary screen; while collapsed only the primary is a child.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return columns_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);

    bool isCollapsed() const { return collapsed_; }
    SplitViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(SplitViewControllerDelegate* delegate) { delegate_ = delegate; }

    // Shows or hides the primary column while both are shown; while collapsed, goes back to the
    // primary screen.
    std::shared_ptr<BarButtonItem> displayModeButtonItem();
    bool isPrimaryHidden() const { return primaryHidden_; }

    // Replaces the secondary screen; while collapsed the screen is pushed on the primary stack.
    void showDetailViewController(std::shared_ptr<ViewController> controller);

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::vector<ViewController*> childrenShown() const override;

private:
    void setPrimaryHidden(bool hidden);
    // Collapses or expands for the given width (the window calls this on every resize).
    void updateForWidth(double width);
    friend class Window;

    void collapse();
    void expand();
    void layoutColumns();
    NavigationController* primaryNavigation() const;

    std::vector<std::shared_ptr<ViewController>> columns_;
    SplitViewControllerDelegate* delegate_ = nullptr;
    bool collapsed_ = false;
    bool primaryHidden_ = false;
    // How many screens of the primary stack were its own before a collapse merged the secondary.
    std::size_t primaryDepthAtCollapse_ = 0;
    bool secondaryMerged_ = false;
    std::shared_ptr<BarButtonItem> displayModeButton_;
    std::shared_ptr<View> divider_;
};

} // namespace kit
