/*
 * Offers the user a way to write to support, trying three in turn: a mail composer filled in with
 * details of the app and device, then the contact address from the settings, then an error alert.
 * Everything is shown through the presenting screen, which is held weakly, so once that screen is
 * gone nothing more appears. The composer and the opener answer later, and they are given only
 * weak references, so the owner has to keep this object alive until then.
 */
#include "settings/SupportEmailSender.h"

#include "kit/controllers/AlertController.h"
#include "kit/controllers/Application.h"
#include "kit/controllers/MailComposeViewController.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/LocalizedString.h"
#include "settings/LinkSettings.h"
#include "store/SettingsKeys.h"

namespace {

const char* const unknownPlatform = "Unknown Platform";

// Nothing when the key is missing or its value is not text.
std::optional<std::string> infoText(const std::string& key) {
    auto* value = kit::Bundle::main().objectForInfoDictionaryKey(key);
    if (!value || !value->asString())
        return std::nullopt;
    return *value->asString();
}

} // namespace

SupportEmailSender::SupportEmailSender(const std::shared_ptr<kit::ViewController>& presenter)
    : sender(presenter) {}

std::optional<std::string> SupportEmailSender::deviceMachineIdentifier() const {
    return kit::Device::current().machineIdentifier();
}

std::string SupportEmailSender::messageBody() const {
    auto& device = kit::Device::current();
    const std::string title = kit::localizedString("app.title");
    const std::string identifier = deviceMachineIdentifier().value_or(unknownPlatform);
    const std::string system = device.operatingSystem().value_or(unknownPlatform);
    auto shortVersion = infoText("CFBundleShortVersionString");
    auto build = infoText("CFBundleVersion");
    // Needs both parts: "2.1" and "40" give "2.1 (40)", while either one alone leaves the version
    // empty.
    const std::string version = shortVersion && build ? *shortVersion + " (" + *build + ")" : "";
    // The blank lines at the start leave room above the dashes for the user's own message.
    return "\n\n\n----------\nApp: " + title + "\nDevice: " + device.model() + " (" + identifier +
           ")\nSystem: " + system + "\nApp: " + version;
}

void SupportEmailSender::send() {
    if (kit::MailComposeViewController::canSendMail()) {
        const std::string title = kit::localizedString("app.title");
        auto composer = std::make_shared<kit::MailComposeViewController>();
        // Empty unless a shared pointer owns this object, in which case the composer would have no
        // one to report its result to.
        composer->mailComposeDelegate = weak_from_this();
        composer->setToRecipients({kit::localizedString("support.email")});
        composer->setSubject(title);
        composer->setMessageBody(messageBody());
        if (auto presenter = sender.lock())
            presenter->present(composer, true);
        // The contact address is a fallback only; it is not tried after a composer has been made.
        return;
    }
    auto& application = kit::Application::shared();
    auto contact = LinkSettings::linkURL(LinkSettings::value(SettingsKeys::contact_address));
    if (contact && application.canOpenURL(*contact)) {
        // The page counts as shown only once the desktop says it opened it.
        std::weak_ptr<SupportEmailSender> weak = weak_from_this();
        // When this sender has been replaced or destroyed before the answer comes, a failed
        // opening passes without an alert.
        application.openURL(*contact, [weak](bool opened) {
            if (auto self = weak.lock(); self && !opened)
                self->showAlert(kit::localizedString("export.email.error"),
                                kit::localizedString("export.email.message"));
        });
        return;
    }
    // Reached when mail cannot be sent and the contact address is missing, not accepted by
    // linkURL, or one the desktop cannot open.
    showAlert(kit::localizedString("export.email.error"), kit::localizedString("export.email.message"));
}

void SupportEmailSender::showAlert(const std::string& title, const std::string& message) {
    auto alert = kit::AlertController::make(title, message, kit::AlertController::Style::alert);
    alert->addAction(
        kit::AlertAction::make(kit::localizedString("common.ok"), kit::AlertAction::Style::cancel));
    if (auto presenter = sender.lock())
        presenter->present(alert, true);
}

void SupportEmailSender::mailComposeControllerDidFinish(kit::MailComposeViewController&,
                                                        kit::MailComposeResult result,
                                                        const std::optional<kit::Error>&) {
    auto presenter = sender.lock();
    if (!presenter)
        return;
    // Kept until the alert is up, even when the screen has made a new sender meanwhile.
    auto self = shared_from_this();
    // The alert waits for the completion because the same screen presents both: the composer has
    // to be gone before the alert can take its place.
    presenter->dismiss(true, [self, result] {
        switch (result) {
        case kit::MailComposeResult::sent:
            self->showAlert(kit::localizedString("support.emailsuccess.title"),
                            kit::localizedString("support.emailsuccess.subject"));
            break;
        case kit::MailComposeResult::failed:
            self->showAlert(kit::localizedString("export.email.error"),
                            kit::localizedString("export.email.message"));
            break;
        // The user ended these two on purpose and nothing was sent, so no message follows.
        case kit::MailComposeResult::cancelled:
        case kit::MailComposeResult::saved:
            break;
        }
    });
}
