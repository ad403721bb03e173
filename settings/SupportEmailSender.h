#pragma once

#include "kit/controllers/MailComposeViewControllerDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ViewController;
}

// Writes a support e-mail on behalf of a screen: the user's mail program gets the support
// address, the app title as subject and a short report of the app, machine and system; where
// no mail program is set up, the maker's contact page opens instead, and where that cannot
// open either, an error alert. The screen keeps the sender while the composer is shown.
class SupportEmailSender : public kit::MailComposeViewControllerDelegate,
                           public std::enable_shared_from_this<SupportEmailSender> {
public:
    explicit SupportEmailSender(const std::shared_ptr<kit::ViewController>& sender);

    // The screen that presents the composer and the alerts; held weakly, as it holds this.
    const std::weak_ptr<kit::ViewController> sender;

    void send();
    void showAlert(const std::string& title, const std::string& message);
    void mailComposeControllerDidFinish(kit::MailComposeViewController& controller,
                                        kit::MailComposeResult result,
                                        const std::optional<kit::Error>& error) override;
    // The machine as the desktop knows it, or nothing.
    std::optional<std::string> deviceMachineIdentifier() const;

    // The report that makes the body: plain text, one fact a line, below three empty lines
    // and a rule left for the user's message.
    std::string messageBody() const;
};
