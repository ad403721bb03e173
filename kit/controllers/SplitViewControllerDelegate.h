#pragma once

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
};

} // namespace kit
