#pragma once

#include "store/VerbQueries.h"

#include <string>

// The settings the lists and the search read at every load, each as its readers take it.
class ListSettings {
public:
    // SortByLang as a stored Bool; absent or of another type, on.
    static bool sortByFrench();
    // translation_language when it is set and not empty, else the device's first preferred
    // language; "" when the device names none (which sorts and matches as English).
    static std::string language();
    // The search of `text` with IncludeEnglish (absent: off), SearchFrom ("S" or absent: from the
    // start), IncludeConjugations (a stored Bool; else off) and the two above.
    static VerbQueries::Search search(const std::string& text);
};
