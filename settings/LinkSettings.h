#pragma once

#include <string>

// The maker's web addresses and tokens: a setting of the user's when there is one, else
// the app package's default under the same key, else "".
class LinkSettings {
public:
    static std::string value(const std::string& key);
};
