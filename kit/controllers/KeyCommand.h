#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kit {

// A keyboard shortcut that a screen offers (ViewController::addKeyCommand), as the platform's
// key commands: a key with Ctrl or Alt (plain keys belong to the focused control), and what it
// does. A screen's commands work while it is on screen, wherever the keyboard focus is in its
// window. When several screens on screen in the window offer the same keys, the one that holds
// the keyboard focus gets them, else the one presented over the others, else the one that added
// its command last.
class KeyCommand {
public:
    enum ModifierFlags : unsigned {
        command = 1u << 0, // Ctrl on this desktop
        shift = 1u << 1,
        alternate = 1u << 2,
    };
    using Action = std::function<void()>;

    // `input` is one character ("1", "d"; letters in either case) or a key's name ("F5").
    KeyCommand(std::string title, std::string input, unsigned modifierFlags, Action action)
        : title_(std::move(title)), input_(std::move(input)), modifierFlags_(modifierFlags),
          action_(std::move(action)) {}
    static std::shared_ptr<KeyCommand> make(std::string title, std::string input, unsigned modifierFlags,
                                            Action action) {
        return std::make_shared<KeyCommand>(std::move(title), std::move(input), modifierFlags,
                                            std::move(action));
    }

    const std::string& title() const { return title_; }
    const std::string& input() const { return input_; }
    unsigned modifierFlags() const { return modifierFlags_; }
    void perform() const {
        if (action_)
            action_();
    }

private:
    std::string title_;
    std::string input_;
    unsigned modifierFlags_;
    Action action_;
};

} // namespace kit
