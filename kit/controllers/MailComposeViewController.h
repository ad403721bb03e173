#pragma once

#include "kit/controllers/MailComposeViewControllerDelegate.h"
#include "kit/controllers/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace kit {

// The mail composer. The desktop writes mail in the user's own mail program: once presented,
// the composer hands its recipients, subject and body to `xdg-email`, shows a small sheet while
// the program starts, and tells its delegate what the launch gave: sent when the mail program
// took the message (xdg-email ended well, or still runs a few seconds on: the program it
// started in the foreground has the message), failed when it could not be started or refused
// it, cancelled when the user closed the sheet first. A body is plain text, as mail programs
// take it from a mailto: link.
class MailComposeViewController : public ViewController {
public:
    MailComposeViewController();
    ~MailComposeViewController() override;

    // True exactly when `xdg-email` is there and the desktop names a handler for mailto:
    // links (`xdg-mime query default x-scheme-handler/mailto`).
    static bool canSendMail();

    // Held weakly: a delegate that has gone is told nothing.
    std::weak_ptr<MailComposeViewControllerDelegate> mailComposeDelegate;

    void setToRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    void setMessageBody(std::string body) { body_ = std::move(body); }

    // The sheet's Cancel button: the delegate hears cancelled, unless the launch has already
    // been reported.
    void cancel();
    // Whether the delegate has been told (it is told once).
    bool hasFinished() const { return finished_; }

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    ModalPresentationStyle effectivePresentationStyle() const override {
        return ModalPresentationStyle::formSheet;
    }
    Rect presentationFrame(const Rect& hostBounds, ModalPresentationStyle style) override;

private:
    void launch();
    void finish(MailComposeResult result, std::optional<Error> error);

    std::vector<std::string> recipients_;
    std::string subject_;
    std::string body_;
    bool launched_ = false;
    bool finished_ = false;
    QProcess* process_ = nullptr;
};

} // namespace kit
