#include "store/VerbReader.h"

#include "kit/data/DatabaseHandle.h"
#include "kit/data/ResultSet.h"

bool VerbReader::each(kit::DatabaseHandle& db, const VerbQueries::Statement& statement,
                      const std::function<void(const kit::ResultSet&)>& row) {
    try {
        auto rows = db.executeQuery(statement.sql, statement.arguments);
        while (rows->next())
            row(*rows);
        const bool complete = !rows->hadError();
        rows->close();
        return complete;
    } catch (const kit::DatabaseError&) {
        return false;
    }
}

VerbPtr VerbReader::listRow(const kit::ResultSet& row) {
    auto verb = std::make_shared<Verb>();
    verb->id = row.intForColumn("_id");
    verb->english = row.stringForColumn("english");
    verb->german = row.stringForColumn("german");
    verb->french = row.stringForColumn("french");
    verb->spanish = row.stringForColumn("spanish");
    verb->dutch = row.stringForColumn("dutch");
    verb->italian = row.stringForColumn("italian");
    verb->portuguese = row.stringForColumn("portuguese");
    verb->isFavourite = row.boolForColumn("favourite_available");
    return verb;
}

VerbPtr VerbReader::verbListRow(const kit::ResultSet& row) {
    auto verb = listRow(row);
    verb->simplified_german = row.stringForColumn("simplified_german");
    verb->simplified_french = row.stringForColumn("simplified_french");
    verb->simplified_spanish = row.stringForColumn("simplified_spanish");
    verb->simplified_dutch = row.stringForColumn("simplified_dutch");
    verb->simplified_italian = row.stringForColumn("simplified_italian");
    verb->simplified_portuguese = row.stringForColumn("simplified_portuguese");
    return verb;
}
