#pragma once

#include "kit/foundation/Geometry.h"
#include "kit/foundation/TraitCollection.h"

#include <memory>

class QWidget;

namespace kit {

class View;
class ViewController;
class WindowWidget;

// A top-level desktop window showing one root screen; presented screens lie over it.
class Window {
public:
    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    ViewController* rootViewController() const { return root_.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Shows the window (the root screen appears) and gives it the keyboard focus.
    void makeKeyAndVisible();
    bool isVisible() const;

    // The view that holds the root screen's view and the overlays of presented screens.
    View* view() const { return view_.get(); }
    QWidget* widget() const;

    Size size() const;
    void resize(Size size);

    // The screen the user sees on top: the root or the last one presented over it.
    ViewController* topmostViewController() const;

    // A strip of this height along the bottom edge that the root screen leaves free, for a
    // panel of the window's own (a prompt) that must cover none of the screen's controls.
    void setBottomInset(double height);

private:
    // Compact below the width at which the split view collapses.
    TraitCollection::SizeClass horizontalSizeClass() const;

    friend class ViewController;
    friend class WindowWidget;
    void sizeChanged();
    // Tells every screen when the palette's light or dark style or the size class changed.
    void traitsMayHaveChanged();

    WindowWidget* widget_;
    std::shared_ptr<View> view_;
    std::shared_ptr<ViewController> root_;
    TraitCollection traits_;
    double bottomInset_ = 0;
};

} // namespace kit
