#pragma once

#include "store/TranslationLanguage.h"
#include "store/Verb.h"
#include "store/VerbQueries.h"

#include <array>
#include <functional>
#include <tuple>

namespace kit {
class DatabaseHandle;
class ResultSet;
} // namespace kit

// New Verb records from the current row of a list query: integers read as 32-bit ones and
// widened, a NULL text as "", the favourite flag from "favourite_available".
class VerbReader {
public:
    // Where a list query puts the columns the records take, found once by name for all its
    // rows (-1 for a column it lacks, which reads as NULL).
    struct Columns {
        explicit Columns(const kit::ResultSet& rows);
        // By the rows of the languages' table; -1 too for a language the verb table has no column of.
        using ByLanguage = std::array<int, std::tuple_size_v<TranslationLanguage::Table>>;
        int id, favourite;
        ByLanguage translations, simplified;
        int indexLetter;
    };

    // The rows of the search, the favourites and the history: the id, the infinitive and the
    // six translations.
    static VerbPtr listRow(const kit::ResultSet& row, const Columns& columns);
    // The rows of the verb list: the simplified forms as well.
    static VerbPtr verbListRow(const kit::ResultSet& row, const Columns& columns);

    // Runs a query and hands each row to `row` with the query's columns, then closes the rows;
    // false when the statement or one of its steps failed (the handle's last error then tells
    // why).
    static bool each(kit::DatabaseHandle& db, const VerbQueries::Statement& statement,
                     const std::function<void(const kit::ResultSet&, const Columns&)>& row);
};
