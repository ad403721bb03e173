#pragma once

#include <optional>
#include <string>

namespace kit {

// What the app runs on. A desktop window behaves as the tablet idiom; the phone idiom is
// chosen with the command-line option --phone or PREFIX_IDIOM=phone, PREFIX from the
// app's identity (the window then opens at a phone's size, so the split view shows one
// column).
class Device {
public:
    enum class UserInterfaceIdiom { phone, pad };

    static Device& current();

    UserInterfaceIdiom userInterfaceIdiom() const;
    void setUserInterfaceIdiom(std::optional<UserInterfaceIdiom> idiom) { idiomOverride_ = idiom; }

    // The computer's product name ("ThinkPad X1 Carbon"), or "Linux desktop" when unknown.
    std::string model() const;
    // The hardware architecture, such as "x86_64".
    std::string machine() const;
    std::string systemName() const;
    std::string systemVersion() const;

private:
    Device() = default;
    std::optional<UserInterfaceIdiom> idiomOverride_;
};

} // namespace kit
