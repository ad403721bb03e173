#include "store/VerbReader.h"

#include "kit/data/DatabaseHandle.h"
#include "kit/data/ResultSet.h"
#include "kit/foundation/PoolAllocator.h"

VerbReader::Columns::Columns(const kit::ResultSet& rows)
    : id(rows.columnIndexForName("_id")), english(rows.columnIndexForName("english")),
      german(rows.columnIndexForName("german")), french(rows.columnIndexForName("french")),
      spanish(rows.columnIndexForName("spanish")), dutch(rows.columnIndexForName("dutch")),
      italian(rows.columnIndexForName("italian")), portuguese(rows.columnIndexForName("portuguese")),
      favourite(rows.columnIndexForName("favourite_available")),
      simplifiedGerman(rows.columnIndexForName("simplified_german")),
      simplifiedFrench(rows.columnIndexForName("simplified_french")),
      simplifiedSpanish(rows.columnIndexForName("simplified_spanish")),
      simplifiedDutch(rows.columnIndexForName("simplified_dutch")),
      simplifiedItalian(rows.columnIndexForName("simplified_italian")),
      simplifiedPortuguese(rows.columnIndexForName("simplified_portuguese")),
      indexLetter(rows.columnIndexForName("index_letter")) {}

bool VerbReader::each(kit::DatabaseHandle& db, const VerbQueries::Statement& statement,
                      const std::function<void(const kit::ResultSet&, const Columns&)>& row) {
    try {
        auto rows = db.executeQuery(statement.sql, statement.arguments);
        const Columns columns(*rows);
        while (rows->next())
            row(*rows, columns);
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
    verb->english = row.textForColumnIndex(columns.english);
    verb->german = row.textForColumnIndex(columns.german);
    verb->french = row.textForColumnIndex(columns.french);
    verb->spanish = row.textForColumnIndex(columns.spanish);
    verb->dutch = row.textForColumnIndex(columns.dutch);
    verb->italian = row.textForColumnIndex(columns.italian);
    verb->portuguese = row.textForColumnIndex(columns.portuguese);
    verb->isFavourite = row.boolForColumnIndex(columns.favourite);
    return verb;
}

VerbPtr VerbReader::verbListRow(const kit::ResultSet& row, const Columns& columns) {
    auto verb = listRow(row, columns);
    verb->simplified_german = row.textForColumnIndex(columns.simplifiedGerman);
    verb->simplified_french = row.textForColumnIndex(columns.simplifiedFrench);
    verb->simplified_spanish = row.textForColumnIndex(columns.simplifiedSpanish);
    verb->simplified_dutch = row.textForColumnIndex(columns.simplifiedDutch);
    verb->simplified_italian = row.textForColumnIndex(columns.simplifiedItalian);
    verb->simplified_portuguese = row.textForColumnIndex(columns.simplifiedPortuguese);
    return verb;
}
