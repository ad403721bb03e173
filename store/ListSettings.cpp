/*
 * Reads the list and search settings from the standard defaults at each call and keeps no copy, so
 * a changed setting takes effect at the next load.
 */
#include "store/ListSettings.h"

#include "kit/foundation/Locale.h"
#include "kit/foundation/UserDefaults.h"
#include "store/SettingsKeys.h"

bool ListSettings::sortByFrench() {
    return kit::UserDefaults::standard().boolValue(SettingsKeys::SortByLang, true);
}

std::string ListSettings::language() {
    auto chosen = kit::UserDefaults::standard().stringForKey(SettingsKeys::translation_language);
    // An empty stored code counts as unset and falls through to the device's languages.
    if (chosen && !chosen->empty())
        return *chosen;
    auto languages = kit::Locale::preferredLanguages();
    return languages.empty() ? "" : languages.front();
}

VerbQueries::Search ListSettings::search(const std::string& text) {
    auto& defaults = kit::UserDefaults::standard();
    VerbQueries::Search search;
    search.text = text;
    search.sortByFrench = sortByFrench();
    search.translation = defaults.boolForKey(SettingsKeys::IncludeEnglish);
    // Any stored text other than exactly "S" turns this off, the empty text included.
    search.fromStart = defaults.stringForKey(SettingsKeys::SearchFrom).value_or("S") == "S";
    search.forms = defaults.boolValue(SettingsKeys::IncludeConjugations, false);
    search.language = language();
    return search;
}
