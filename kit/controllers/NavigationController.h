/*
 * Declares a controller that shows the last of its children under a navigation bar. The stack is
 * the inherited list of children, so the class stores just the bar, the content view and the
 * hidden flag. Public calls change that list, and the private helpers then bring the views and the
 * bar in line with it.
 */
#pragma once

#include "kit/controllers/ViewController.h"
#include "kit/ui/NavigationBar.h"

#include <memory>
#include <vector>

namespace kit {

// A stack of screens under a navigation bar; the top screen is shown.
class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);

    // Bottom screen first, top last. This refers to the live list, so copy it before pushing or
    // popping in a loop.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children(); }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    ViewController* topViewController() const {
        return children().empty() ? nullptr : children().back().get();
    }

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

    // Loads the view if needed, since the bar is made in loadView.
    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::vector<ViewController*> childrenShown() const override;

private:
    // The split view's column moves screens between stacks without transitions.
    std::vector<std::shared_ptr<ViewController>> takeViewControllers(std::size_t from);
    void appendViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    friend class SplitViewController;

    void transition(ViewController* from, const std::shared_ptr<ViewController>& to, bool forward,
                    bool animated, std::function<void()> after);
    void showTop();
    void updateBar();
    void layoutContent();

    // Null until loadView runs, as is the content; updateBar and showTop test for this and return
    // early.
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<View> content_;
    bool barHidden_ = false;
};

} // namespace kit
