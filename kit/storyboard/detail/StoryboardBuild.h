#pragma once

#include "kit/storyboard/StoryboardObject.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kit {

struct StoryboardElement;

// The state of building one scene's (or one cell's) elements: what element factories may
// use to build their children, find views by id and reach the owner.
class StoryboardBuild {
public:
    using Builder = std::function<StoryboardObject(const StoryboardElement&)>;

    StoryboardBuild(StoryboardOwner owner, Builder builder) : owner_(owner), builder_(std::move(builder)) {}

    const StoryboardOwner& owner() const { return owner_; }
    // Builds a child element completely (bound, with its own children); the caller places it.
    StoryboardObject build(const StoryboardElement& child) {
        consumed_.insert(&child);
        return builder_(child);
    }
    bool consumed(const StoryboardElement* child) const { return consumed_.count(child) != 0; }
    void markConsumed(const StoryboardElement* child) { consumed_.insert(child); }

    // The view whose children are being built (non-view children such as constraints attach to it).
    View* parentView() const { return parents_.empty() ? nullptr : parents_.back(); }
    void pushParent(View* view) { parents_.push_back(view); }
    void popParent() { parents_.pop_back(); }

    void registerId(const std::string& id, const StoryboardObject& object) { ids_[id] = object; }
    StoryboardObject objectWithId(const std::string& id) const {
        auto it = ids_.find(id);
        return it == ids_.end() ? StoryboardObject{} : it->second;
    }
    // Work that needs every element built first (constraints between views).
    void later(std::function<void()> work) { deferred_.push_back(std::move(work)); }
    void finish() {
        for (auto& work : deferred_)
            work();
        deferred_.clear();
    }

private:
    StoryboardOwner owner_;
    Builder builder_;
    std::set<const StoryboardElement*> consumed_;
    std::map<std::string, StoryboardObject> ids_;
    std::vector<std::function<void()>> deferred_;
    std::vector<View*> parents_;
};

} // namespace kit
