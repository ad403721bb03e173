#pragma once

#include <functional>
#include <utility>

namespace kit {

// What an item or a control does after any of its properties changes: tell the bar that shows it,
// bring its Qt action up to date, or repaint. A setter stores its value and notifies in one call.
class ChangeNotifier {
public:
    ChangeNotifier() = default;
    explicit ChangeNotifier(std::function<void()> notify) : notify_(std::move(notify)) {}

    void setHandler(std::function<void()> notify) { notify_ = std::move(notify); }
    void operator()() const {
        if (notify_)
            notify_();
    }
    // Stores `value` in `property`, then notifies.
    template <typename T, typename V> void assign(T& property, V&& value) const {
        property = std::forward<V>(value);
        (*this)();
    }

private:
    std::function<void()> notify_;
};

} // namespace kit
