#pragma once

#include "store/Verb.h"

#include <array>
#include <string>
#include <string_view>

// A language the verbs are translated into: the code stored under translation_language, the
// record's fields and the verb table's columns for it, and the settings screen's name of it.
// Every rule that goes from a language to a field, a column or a name reads the one table.
struct TranslationLanguage {
    const char* code;               // as stored under translation_language
    std::string Verb::*translation; // what `Verb::translation` returns for it
    std::string Verb::*simplified;  // filled by the verb list; English has no simplified form
    const char* column;             // none for Turkish: the verb table has no column for it
    const char* simplifiedColumn;   // matched by the search and sorted by it; English's own column
    const char* listSortColumn;     // the favourites' and the verb list's: Portuguese's plain column
    const char* nameKey;            // the localisation key of its name
    bool offered;                   // on the settings screen's sheet; Turkish is only shown when stored

    // In the order of the settings screen's sheet. The codes are distinct two-letter texts, so no
    // code or tag matches two rows and the order decides nothing else.
    using Table = std::array<TranslationLanguage, 8>;
    static const Table& all();

    // The language of a stored code, compared whole and case-sensitively; none for any other text.
    static const TranslationLanguage* withCode(std::string_view code);
    // The columns for a language tag (a code, possibly followed by a region): the language whose
    // code starts it, when the verb table has columns for it; else English.
    static const TranslationLanguage& ofTag(std::string_view tag);
};
