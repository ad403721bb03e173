#pragma once

#include <memory>

namespace kit {

class SplitViewController;
class ViewController;

class SplitViewControllerDelegate {
public:
    virtual ~SplitViewControllerDelegate() = default;
    // Asked on every collapse to one column: true means the secondary screen has been dealt
    // with and is dropped; false lets the split view push it onto the primary stack.
    virtual bool collapseSecondary(SplitViewController& /*split*/, ViewController& /*secondary*/,
                                   ViewController& /*primary*/) {
        return false;
    }
    // Asked on an expansion to two columns when the secondary column would stay empty (its
    // screens were dropped, or went back off the primary stack while collapsed): the screen it
    // shows instead. None leaves the column as it is.
    virtual std::shared_ptr<ViewController> separateSecondary(SplitViewController& /*split*/,
                                                              ViewController& /*primary*/) {
        return nullptr;
    }
};

} // namespace kit
