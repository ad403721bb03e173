/*
 * Holds the one table of translation languages and the two ways into it. A stored code has to
 * match a row whole and may find none, while a device tag is matched by its beginning and always
 * yields a row with columns, English if need be. Both return rows of the constant table, so the
 * results stay valid for the whole run.
 */
#include "store/TranslationLanguage.h"

namespace {
// English has a null simplified field, so code that applies that member pointer has to test it
// first.
constexpr TranslationLanguage::Table kLanguages = {{
    {"en", &Verb::english, nullptr, "english", "english", "english", "settings.translations.english", true},
    {"nl", &Verb::dutch, &Verb::simplified_dutch, "dutch", "simplified_dutch", "simplified_dutch",
     "settings.translations.dutch", true},
    {"fr", &Verb::french, &Verb::simplified_french, "french", "simplified_french", "simplified_french",
     "settings.translations.french", true},
    {"de", &Verb::german, &Verb::simplified_german, "german", "simplified_german", "simplified_german",
     "settings.translations.german", true},
    {"it", &Verb::italian, &Verb::simplified_italian, "italian", "simplified_italian", "simplified_italian",
     "settings.translations.italian", true},
    {"pt", &Verb::portuguese, &Verb::simplified_portuguese, "portuguese", "simplified_portuguese",
     "portuguese", "settings.translations.portuguese", true},
    {"es", &Verb::spanish, &Verb::simplified_spanish, "spanish", "simplified_spanish", "simplified_spanish",
     "settings.translations.spanish", true},
    {"tr", &Verb::turkish, &Verb::simplified_turkish, nullptr, nullptr, nullptr,
     "settings.translations.turkish", false},
}};
// English's columns stand in for a language the verb table has none of.
constexpr const TranslationLanguage& kEnglish = kLanguages[0];
// The fallback is taken by position, so moving English from the first row stops the build here.
static_assert(std::string_view(kEnglish.code) == "en");
} // namespace

const TranslationLanguage::Table& TranslationLanguage::all() {
    return kLanguages;
}

const TranslationLanguage* TranslationLanguage::withCode(std::string_view code) {
    for (const auto& language : kLanguages)
        if (code == language.code)
            return &language;
    return nullptr;
}

const TranslationLanguage& TranslationLanguage::ofTag(std::string_view tag) {
    // "pt-BR" starts with "pt" and gives Portuguese. "tr-TR" matches Turkish, but its null column
    // rules the row out and English is returned, as for an empty tag.
    for (const auto& language : kLanguages)
        if (language.column && tag.starts_with(language.code))
            return language;
    return kEnglish;
}
