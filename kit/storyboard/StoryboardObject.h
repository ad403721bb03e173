#pragma once

#include <any>
#include <memory>
#include <type_traits>

namespace kit {

class View;
class ViewController;

// Something a storyboard made (a view, a constraint, a bar or tab item), held strongly.
class StoryboardObject {
public:
    StoryboardObject() = default;
    // Views are kept as std::shared_ptr<View> so that outlets of any view class can take them.
    template <typename T> static StoryboardObject of(std::shared_ptr<T> object) {
        StoryboardObject o;
        o.owner_ = object;
        if constexpr (std::is_base_of_v<View, T>)
            o.pointer_ = std::shared_ptr<View>(object);
        else
            o.pointer_ = std::move(object);
        return o;
    }

    template <typename M> std::shared_ptr<M> as() const {
        if constexpr (std::is_base_of_v<View, M>) {
            auto* view = std::any_cast<std::shared_ptr<View>>(&pointer_);
            return view ? std::dynamic_pointer_cast<M>(*view) : nullptr;
        } else {
            auto* object = std::any_cast<std::shared_ptr<M>>(&pointer_);
            return object ? *object : nullptr;
        }
    }
    std::shared_ptr<View> view() const { return as<View>(); }
    const std::shared_ptr<void>& owner() const { return owner_; }

private:
    std::any pointer_;
    std::shared_ptr<void> owner_;
};

// The object outlets and actions of a storyboard element are bound to: a screen, or a cell
// (with the screen whose table it is made for, when there is one).
struct StoryboardOwner {
    ViewController* controller = nullptr;
    View* view = nullptr;

    template <typename T> T* as() const {
        if constexpr (std::is_base_of_v<ViewController, T>)
            return dynamic_cast<T*>(controller);
        else
            return dynamic_cast<T*>(view);
    }
};

} // namespace kit
