#pragma once

#include "kit/foundation/URL.h"
#include "settings/ProductList.h"

#include <optional>

// Opens a catalogue entry's page on the store's web site.
class ProductUpgrade {
public:
    // The store's address, the locale's country in lower case, "/app/", the slug, "/id",
    // the store id, "?mt=8&uo=4&at=" and the affiliate token; nothing when that text is
    // not a web address (LinkSettings::linkURL).
    static std::optional<kit::URL> storePageURL(const ProductList::Entry& entry);

    // Hands the page to the desktop's URL opener; an entry without a valid address opens
    // nothing, and a failure to open is not reported.
    void openStorePage(const ProductList::Entry& entry);
};
