#pragma once

#include "kit/foundation/Error.h"

#include <optional>

namespace kit {

class MailComposeViewController;

// How a message given to the mail composer ended.
enum class MailComposeResult { cancelled, saved, sent, failed };

// Told once, on the main thread, when the composer is done with its message; the delegate
// then dismisses the composer.
class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController& controller,
                                                MailComposeResult result,
                                                const std::optional<Error>& error) = 0;
};

} // namespace kit
