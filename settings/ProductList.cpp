/*
 * Reads the catalogue once, on construction, and fills apps only after every item has proved to be
 * a dictionary, so a partly read list is never seen.
 */
#include "settings/ProductList.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/PropertyList.h"

ProductList::ProductList() {
    auto path = kit::Bundle::main().pathForResource("Products", "plist");
    if (!path)
        return;
    auto root = kit::PropertyList::readFile(*path);
    if (!root || !root->isArray())
        return;
    std::vector<Entry> entries;
    for (const auto& item : *root->asArray()) {
        auto* dictionary = item.asDictionary();
        if (!dictionary)
            return;
        Entry entry;
        // Values that are not text are left out of the entry.
        for (const auto& [key, value] : *dictionary)
            if (auto* text = value.asString())
                entry[key] = *text;
        entries.push_back(std::move(entry));
    }
    apps = std::move(entries);
}
