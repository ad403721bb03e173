#pragma once

#include <memory>
#include <string>

namespace kit {

class ViewController;

// A transition from one scene to another, given to prepareForSegue before it is performed.
class StoryboardSegue {
public:
    // preview: the destination is shown as a preview over the window (ViewController::presentPreview);
    // committing it performs the segue `commitIdentifier` with the same destination.
    enum class Kind { show, showDetail, modal, popover, drawer, preview };

    StoryboardSegue(std::string identifier, Kind kind, ViewController* source,
                    std::shared_ptr<ViewController> destination)
        : identifier_(std::move(identifier)), kind_(kind), source_(source),
          destination_(std::move(destination)) {}

    const std::string& identifier() const { return identifier_; }
    ViewController* source() const { return source_; }
    const std::shared_ptr<ViewController>& destination() const { return destination_; }
    void setCommitIdentifier(std::string identifier) { commit_ = std::move(identifier); }

    static Kind kindFromString(const std::string& text); // throws StoryboardError on unknown kinds

private:
    Kind kind() const { return kind_; }
    const std::string& commitIdentifier() const { return commit_; }
    friend class ViewController;
    std::string identifier_;
    Kind kind_;
    ViewController* source_;
    std::shared_ptr<ViewController> destination_;
    std::string commit_;
};

} // namespace kit
