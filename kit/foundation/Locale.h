#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit {

// The user's languages and region, from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
class Locale {
public:
    // Language tags such as "de-DE", first preferred first; may be empty.
    static std::vector<std::string> preferredLanguages();
    // The region of the current locale ("FR"), or empty when it has none.
    static std::string currentRegionCode();

    // Tests fix what the device reports; nothing restores the environment's answer.
    static void setPreferredLanguagesForTesting(std::optional<std::vector<std::string>> languages);
    static void setRegionCodeForTesting(std::optional<std::string> region);
};

} // namespace kit
