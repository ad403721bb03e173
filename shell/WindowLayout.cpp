/*
 * Finds the split view and its navigation controllers by walking down from the window, checking
 * each step and answering null as soon as one does not fit.
 */
#include "shell/WindowLayout.h"

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/Window.h"

namespace {
kit::NavigationController* column(kit::SplitViewController* split, bool first) {
    if (!split || split->viewControllers().empty())
        return nullptr;
    // With a single controller in the split view, front and back are the same object, so primary
    // and secondary return the same one.
    auto& columns = split->viewControllers();
    return dynamic_cast<kit::NavigationController*>(first ? columns.front().get() : columns.back().get());
}
} // namespace

kit::SplitViewController* WindowLayout::split(const std::shared_ptr<kit::Window>& window) {
    return window ? dynamic_cast<kit::SplitViewController*>(window->rootViewController()) : nullptr;
}

kit::NavigationController* WindowLayout::primary(const std::shared_ptr<kit::Window>& window) {
    return column(split(window), true);
}

kit::NavigationController* WindowLayout::secondary(const std::shared_ptr<kit::Window>& window) {
    return column(split(window), false);
}
