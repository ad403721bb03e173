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

    // The machine as the desktop knows it: the DMI vendor and product name ("LENOVO ThinkPad
    // X1 Carbon") where they can be read, else the kernel's machine type ("x86_64"); nothing
    // when neither can be read.
    std::optional<std::string> machineIdentifier() const;
    // The distribution's name and version from os-release ("Debian GNU/Linux 12"); nothing
    // when no os-release file can be read.
    std::optional<std::string> operatingSystem() const;

    // Tests read the facts above from a folder laid out as the root file system (the
    // kernel's machine type from proc/sys/kernel/arch there); nothing restores the real one.
    void setSystemRootForTesting(std::optional<std::string> root) { systemRoot_ = std::move(root); }

private:
    Device() = default;
    std::string systemPath(const std::string& path) const;

    std::optional<UserInterfaceIdiom> idiomOverride_;
    std::optional<std::string> systemRoot_;
};

} // namespace kit
