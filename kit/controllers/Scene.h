#pragma once

namespace kit {

class Window;

// One connected window of the app and whether the user is working in it.
class Scene {
public:
    enum class ActivationState { foregroundActive, foregroundInactive, background };

    explicit Scene(Window* window) : window_(window) {}

    ActivationState activationState() const { return state_; }
    Window* window() const { return window_; }

private:
    void setActivationState(ActivationState state) { state_ = state; }
    friend class Application;

    Window* window_;
    ActivationState state_ = ActivationState::foregroundInactive;
};

} // namespace kit
