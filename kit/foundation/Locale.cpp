/*
 * Turns the POSIX locale variables into language tags and a region code. localeName picks the
 * variable that counts, tagFromLocaleName normalizes its value, and the two public getters build
 * on both. The environment is read anew at each call unless a test override is set.
 */
#include "kit/foundation/Locale.h"

#include <cstdlib>
#include <sstream>

namespace kit {

namespace {
std::optional<std::vector<std::string>> gLanguagesOverride;
std::optional<std::string> gRegionOverride;

// "de_DE.UTF-8@euro" -> "de-DE"; "C" and "POSIX" name no language.
std::string tagFromLocaleName(std::string name) {
    auto cut = name.find_first_of(".@");
    if (cut != std::string::npos)
        name = name.substr(0, cut);
    // Tested after the cut, so "C.UTF-8" is also recognized as naming no language.
    if (name.empty() || name == "C" || name == "POSIX")
        return "";
    for (auto& c : name) {
        if (c == '_')
            c = '-';
    }
    return name;
}

std::string localeName() {
    // The POSIX order of precedence; a variable set to the empty string counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(var); v && *v)
            return v;
    }
    return "";
}
} // namespace

std::vector<std::string> Locale::preferredLanguages() {
    // An override holding an empty list still applies and means no preference.
    if (gLanguagesOverride)
        return *gLanguagesOverride;
    std::vector<std::string> result;
    auto add = [&](const std::string& tag) {
        if (tag.empty())
            return;
        // Keeps the first, most preferred position of a repeated tag.
        for (const auto& existing : result) {
            if (existing == tag)
                return;
        }
        result.push_back(tag);
    };
    std::string main = tagFromLocaleName(localeName());
    // LANGUAGE is only honoured with a real locale, as gettext does.
    if (const char* language = std::getenv("LANGUAGE"); language && *language && !main.empty()) {
        std::stringstream list(language);
        std::string item;
        while (std::getline(list, item, ':'))
            add(tagFromLocaleName(item));
    }
    // The locale itself comes last: LANGUAGE=fr:en with LANG=de_DE.UTF-8 gives fr, en, de-DE.
    add(main);
    return result;
}

std::string Locale::currentRegionCode() {
    if (gRegionOverride)
        return *gRegionOverride;
    std::string tag = tagFromLocaleName(localeName());
    auto dash = tag.find('-');
    if (dash == std::string::npos)
        return "";
    std::string region = tag.substr(dash + 1);
    auto more = region.find('-');
    // Skips a middle part such as a script: "zh-Hant-TW" leaves "Hant-TW" and then "TW".
    return more == std::string::npos ? region : region.substr(more + 1);
}

void Locale::setPreferredLanguagesForTesting(std::optional<std::vector<std::string>> languages) {
    gLanguagesOverride = std::move(languages);
}

void Locale::setRegionCodeForTesting(std::optional<std::string> region) {
    gRegionOverride = std::move(region);
}

} // namespace kit
