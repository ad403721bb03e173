#pragma once

#include <functional>
#include <string>

namespace kit {

class View;

// A keyboard shortcut: while the view it is added to is shown in the active window, and no
// presented screen lies over it, the key runs the action, wherever the focus is in that window.
class KeyCommand {
public:
    enum ModifierFlags : unsigned { NoModifier = 0, Control = 1u << 0, Shift = 1u << 1, Alternate = 1u << 2 };
    // Shortcuts whose keys the desktop decides (Find: Ctrl+F, and the keyboard's Find key).
    enum class StandardKey { Find };

    // A character key ("f", "1") with modifiers.
    KeyCommand(std::string input, unsigned modifiers, std::function<void()> action);
    KeyCommand(StandardKey key, std::function<void()> action);

    // Adds the command to `view`; it lives as long as the view.
    void addTo(View& view) const;

private:
    std::string input_;
    unsigned modifiers_ = NoModifier;
    bool standard_ = false;
    StandardKey standardKey_ = StandardKey::Find;
    std::function<void()> action_;
};

} // namespace kit
