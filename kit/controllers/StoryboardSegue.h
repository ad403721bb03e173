#pragma once

#include <memory>
#include <string>

namespace kit {

class ViewController;

// A transition from one scene to another, given to prepareForSegue before it is performed.
class StoryboardSegue {
public:
    enum class Kind { show, showDetail, modal, popover, drawer };

    StoryboardSegue(std::string identifier, Kind kind, ViewController* source,
                    std::shared_ptr<ViewController> destination)
        : identifier_(std::move(identifier)), kind_(kind), source_(source),
          destination_(std::move(destination)) {}

    const std::string& identifier() const { return identifier_; }
    Kind kind() const { return kind_; }
    ViewController* source() const { return source_; }
    const std::shared_ptr<ViewController>& destination() const { return destination_; }

    static Kind kindFromString(const std::string& text); // throws StoryboardError on unknown kinds

private:
    std::string identifier_;
    Kind kind_;
    ViewController* source_;
    std::shared_ptr<ViewController> destination_;
};

} // namespace kit
