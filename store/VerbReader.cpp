/*
 * Runs a list query and makes Verb records of its rows. `each` finds the column positions once,
 * then hands the rows with them to its callback, which passes both on to `listRow` or
 * `verbListRow`. These set the language fields through `fill`, where one index stands for the same
 * language in the languages' table and in the position arrays.
 */
#include "store/VerbReader.h"

#include "kit/data/DatabaseHandle.h"
#include "kit/data/ResultSet.h"
#include "kit/foundation/PoolAllocator.h"

namespace {
using LanguageField = std::string Verb::*TranslationLanguage::*;

// Sets each language's `field` from its column in the row, where the query has one.
void fill(Verb& verb, const kit::ResultSet& row, const VerbReader::Columns::ByLanguage& columns,
          LanguageField field) {
    // `field` picks a member pointer from the language's entry, and that pointer picks the string
    // of the verb. A negative position leaves the string as it was when the record was made.
    const auto& languages = TranslationLanguage::all();
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (columns[i] >= 0)
            verb.*(languages[i].*field) = row.textForColumnIndex(columns[i]);
}
} // namespace

VerbReader::Columns::Columns(const kit::ResultSet& rows)
    : id(rows.columnIndexForName("_id")), favourite(rows.columnIndexForName("favourite_available")),
      indexLetter(rows.columnIndexForName("index_letter")) {
    const auto& languages = TranslationLanguage::all();
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const auto& language = languages[i];
        translations[i] = language.column ? rows.columnIndexForName(language.column) : -1;
        // English matches its own column a second time, which fills no field of its own.
        simplified[i] =
            language.column && language.simplified ? rows.columnIndexForName(language.simplifiedColumn) : -1;
    }
}

// Rows handed over before a failure stay with the callback, so a caller that wants all or nothing
// must discard them on false.
bool VerbReader::each(kit::DatabaseHandle& db, const VerbQueries::Statement& statement,
                      const std::function<void(const kit::ResultSet&, const Columns&)>& row) {
    try {
        auto rows = db.executeQuery(statement.sql, statement.arguments);
        const Columns columns(*rows);
        while (rows->next())
            row(*rows, columns);
        // `next` also ends the loop when a step fails, so the error is asked for before the rows
        // are closed.
        const bool complete = !rows->hadError();
        rows->close();
        return complete;
    } catch (const kit::DatabaseError&) {
        return false;
    }
}

VerbPtr VerbReader::listRow(const kit::ResultSet& row, const Columns& columns) {
    // The verb list makes some ten thousand records at once, and drops them together.
    auto verb = std::allocate_shared<Verb>(kit::PoolAllocator<Verb>());
    verb->id = row.intForColumnIndex(columns.id);
    fill(*verb, row, columns.translations, &TranslationLanguage::translation);
    verb->isFavourite = row.boolForColumnIndex(columns.favourite);
    return verb;
}

VerbPtr VerbReader::verbListRow(const kit::ResultSet& row, const Columns& columns) {
    auto verb = listRow(row, columns);
    fill(*verb, row, columns.simplified, &TranslationLanguage::simplified);
    return verb;
}
