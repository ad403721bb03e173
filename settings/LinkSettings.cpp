/*
 * Looks up text settings, a stored user default winning over the bundle's info dictionary, and
 * parses text into a URL only for web and mail schemes.
 */
#include "settings/LinkSettings.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"

std::string LinkSettings::value(const std::string& key) {
    if (auto setting = kit::UserDefaults::standard().stringForKey(key))
        return *setting;
    // An entry that is not text counts as missing.
    if (auto* fallback = kit::Bundle::main().objectForInfoDictionaryKey(key))
        if (auto* text = fallback->asString())
            return *text;
    return "";
}

std::optional<kit::URL> LinkSettings::linkURL(const std::string& text) {
    auto url = kit::URL::fromString(text);
    if (!url)
        return std::nullopt;
    const std::string& scheme = url->scheme();
    if (scheme != "http" && scheme != "https" && scheme != "mailto")
        return std::nullopt;
    return url;
}
