#pragma once

#include "kit/ui/View.h"

namespace kit {

class ViewController;

// The root view of a screen: reports layout to its screen, and starts the screen's
// appearance callbacks when it is put into (or taken out of) a shown hierarchy by hand.
class ViewControllerView : public View {
public:
    explicit ViewControllerView(ViewController* controller) : controller_(controller) {}
    ViewController* controller() const { return controller_; }
    void detachController() { controller_ = nullptr; }

    // The screen whose view contains `view` most closely, or nullptr.
    static ViewController* enclosingController(const View* view);

protected:
    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    ViewController* controller_;
};

} // namespace kit
