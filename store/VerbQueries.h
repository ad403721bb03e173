#pragma once

#include "kit/data/DatabaseHandle.h"

#include <cstdint>
#include <string>

// Every statement the app runs on the verb database, each with the values for its `?`
// arguments. Only the columns of the languages' table (TranslationLanguage) are ever joined
// into a text; what the user types is always bound.
class VerbQueries {
public:
    struct Statement {
        std::string sql;
        kit::SqlArguments arguments;
    };

    // The search settings as the search results read them at every search.
    struct Search {
        std::string text;         // as typed; the typographic apostrophe is taken as "'"
        bool sortByFrench = true; // SortByLang
        bool translation = false; // IncludeEnglish: also match the translation
        bool fromStart = true;    // SearchFrom "S"
        bool forms = false;       // IncludeConjugations: also match conjugated forms
        std::string language;     // translation_language, else the device's first language
    };

    // Who orders by the sort column: the favourites and the verb list sort Portuguese by
    // `portuguese`, the search by `simplified_portuguese`.
    enum class SortFor { Lists, Search };

    // The column after ORDER BY: `simplified_french` when sorting by French, else the
    // column of the language, matched by its two-letter prefix ("english" for any other).
    static const char* sortColumn(bool sortByFrench, const std::string& language, SortFor use);

    // Lists. Through the forms, the search reads the tables the builder makes for it (each
    // verb's forms in a text or two, its set of compound heads, the first one to three letters
    // of every form) and finds exactly the rows of `searchByJoin`, in the same order; without the
    // forms the two are one.
    static Statement search(const Search& search);
    // The search as the screens first ran it: every verb joined with each of its forms and the
    // LIKE tried on every pair, some 840,000 of them. Kept as the meaning of the search.
    static Statement searchByJoin(const Search& search);
    static Statement verbList(bool sortByFrench, const std::string& language);
    // The verb list as first written, with a DISTINCT that copies every row's fifteen values to
    // compare it with the others and can remove nothing (each row is one verb and at most one of
    // its favourite rows, both by primary key). Kept as the meaning of the list.
    static Statement verbListWithDistinct(bool sortByFrench, const std::string& language);
    static Statement favourites(bool sortByFrench, const std::string& language);
    static Statement history();
    // One verb's forms, in their order, as the conjugation screen loads them.
    static Statement verbForms(std::int64_t verbId);

    // Favourites: the toggles of the verb list and the conjugation screen (and the
    // carry-over) insert and delete; the favourites list removes with its own text.
    static Statement insertFavourite(std::int64_t verbId);
    static Statement deleteFavourite(std::int64_t verbId);
    static Statement removeFavourite(std::int64_t verbId);

    // History: a view replaces the verb's row and trims the table to `historyLength`
    // rows, all in one transaction; the history list removes one verb; the settings
    // screen clears it all.
    static constexpr int historyLength = 51;
    static Statement deleteHistoryOfVerb(std::int64_t verbId);
    static Statement insertHistory(std::int64_t verbId, double timestamp);
    static Statement historyByRecency();
    static Statement trimHistory(double cutoffTimestamp);
    static Statement removeHistoryEntry(std::int64_t verbId);
    static Statement clearHistory();

    // The user's rows read from an old working copy; they are written back with
    // insertFavourite and insertHistory, in one transaction on the new copy.
    static Statement carriedFavourites();
    static Statement carriedHistory();

    // Writes that happen whole or not at all: the carry-over and the history record. The
    // write lock is taken at the start, so a busy database fails there, before any change.
    static Statement beginTransaction();
    static Statement commitTransaction();
    static Statement rollBackTransaction();
    // Nobody reads the new copy before it is synced as a whole and renamed into place.
    static Statement unsyncedWrites();

    // The cheap look at a working copy at launch: its tables, one verb.
    static Statement tableNames();
    static Statement anyVerb();

    // The stamp the install leaves in a new copy's header (SQLite's user version, which
    // nothing else here uses): which app version the copy was made for, readable even when
    // the settings could not record it.
    static Statement installStamp();
    static Statement setInstallStamp(std::int32_t stamp);
};
