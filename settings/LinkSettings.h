#pragma once

#include "kit/foundation/URL.h"

#include <optional>
#include <string>

// The maker's web addresses and tokens: a setting of the user's when there is one, else
// the app package's default under the same key, else "".
class LinkSettings {
public:
    static std::string value(const std::string& key);

    // An address from the settings as the desktop may be handed it: a web page (http, https)
    // or a mail address (mailto). Anything else, a file: address say, is nothing, as a text
    // that is not a URL is.
    static std::optional<kit::URL> linkURL(const std::string& text);
};
