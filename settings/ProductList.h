#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The maker's apps, from the package's resource "Products.plist", always in its order.
// Every entry holds "bundle", "appid", "storedesc", "name" and "icon"; the running app is
// among them.
class ProductList {
public:
    using Entry = std::map<std::string, std::string>;

    ProductList();

    // Nothing only when the resource is missing or is not an array of dictionaries.
    std::optional<std::vector<Entry>> apps;
};
