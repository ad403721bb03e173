#pragma once

#include "kit/controllers/AlertAction.h"
#include "kit/controllers/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// An alert (centred over the window) or an action sheet (a popover at its anchor where the
// window is wide, else a sheet at the bottom). Choosing an action dismisses the alert and
// then runs the action's handler. Its cancel action is always shown, popover or not, as a
// desktop dialog's Cancel button, beside Escape.
class AlertController : public ViewController {
public:
    enum class Style { actionSheet, alert };

    AlertController(std::optional<std::string> title, std::optional<std::string> message, Style style);
    static std::shared_ptr<AlertController> make(std::optional<std::string> title,
                                                 std::optional<std::string> message, Style style) {
        return std::make_shared<AlertController>(std::move(title), std::move(message), style);
    }

    const std::optional<std::string>& alertTitle() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    Style preferredStyle() const { return style_; }

    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    // What a click on the action's button does.
    void chooseAction(AlertAction& action);
    // The actions in the order they are shown (a sheet's cancel action last).
    std::vector<AlertAction*> shownActions() const;

protected:
    void loadView() override;
    ModalPresentationStyle effectivePresentationStyle() const override;
    Rect presentationFrame(const Rect& hostBounds, ModalPresentationStyle style) override;
    double presentationDimming(ModalPresentationStyle style) const override;
    bool dismissesOnOutsideClick(ModalPresentationStyle style) const override;
    void outsideClicked() override;
    // Escape chooses the cancel action, when there is one.
    void escapePressed() override;

private:
    bool isPopover() const;

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    Style style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    bool choosing_ = false;
};

} // namespace kit
