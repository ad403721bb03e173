/*
 * Builds an entry's store address from the settings, the region and the entry's own fields, and
 * opens it if linkURL accepts the result.
 */
#include "settings/ProductUpgrade.h"

#include "kit/controllers/Application.h"
#include "kit/foundation/Locale.h"
#include "settings/LinkSettings.h"
#include "store/SettingsKeys.h"

#include <cctype>

namespace {

// A missing key adds an empty text, so the address is still put together, with "/app//id" where
// both fields are missing.
std::string field(const ProductList::Entry& entry, const char* key) {
    auto it = entry.find(key);
    return it == entry.end() ? std::string() : it->second;
}

} // namespace

std::optional<kit::URL> ProductUpgrade::storePageURL(const ProductList::Entry& entry) {
    std::string country = kit::Locale::currentRegionCode();
    // "US" becomes "us"; the unsigned cast is needed because std::tolower is undefined for
    // negative values.
    for (auto& c : country)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string text = LinkSettings::value(SettingsKeys::store_address) + country + "/app/" +
                             field(entry, "storedesc") + "/id" + field(entry, "appid") +
                             "?mt=8&uo=4&at=" + LinkSettings::value(SettingsKeys::affiliate_token);
    return LinkSettings::linkURL(text);
}

void ProductUpgrade::openStorePage(const ProductList::Entry& entry) {
    if (auto url = storePageURL(entry))
        kit::Application::shared().openURL(*url);
}
