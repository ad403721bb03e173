/*
 * Carries out the reads and writes of the verb database and turns a database error into a returned
 * Failure. The plain lists go through `readVerbs` and the single-statement writes through
 * `update`, while the lettered verb list, a verb's forms and the history record have sequences of
 * their own. All of them work inside a `withDatabase` block and follow one order: run the
 * statements, copy the handle's last error if one failed, and only then close the handle.
 */
#include "store/VerbStore.h"

#include "kit/data/DatabaseQueue.h"
#include "kit/data/ResultSet.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Unicode.h"
#include "kit/services/CrashReporter.h"
#include "store/VerbReader.h"

#include <algorithm>

namespace {

// Has to be called right after the failure: SQLite keeps only the error of the latest call on a
// connection, so another statement or a close could replace it.
VerbStore::Failure lastFailure(const kit::DatabaseHandle& db) {
    return {db.lastErrorMessage(), db.lastErrorCode()};
}

// When an operation closes the handle: the search, run at every typed letter, leaves it open;
// a removal closes it once the row is gone; the rest close it whatever happened.
enum class Close { never, onSuccess, always };

void closeAfter(kit::DatabaseHandle& db, Close close, const VerbStore::Outcome& outcome) {
    // An empty outcome means success, so `onSuccess` leaves the handle open after a failed
    // statement.
    if (close == Close::always || (close == Close::onSuccess && !outcome))
        db.close();
}

VerbStore::Verbs readVerbs(kit::DatabaseQueue& queue, const VerbQueries::Statement& statement, Close close) {
    VerbStore::Verbs read;
    queue.withDatabase([&](kit::DatabaseHandle& db) {
        if (!VerbReader::each(db, statement,
                              [&](const kit::ResultSet& row, const VerbReader::Columns& columns) {
                                  read.verbs.push_back(VerbReader::listRow(row, columns));
                              })) {
            read.failure = lastFailure(db);
            // `each` may have delivered some rows before a step failed; a list cut short must not
            // pass for a whole one.
            read.verbs.clear();
        }
        closeAfter(db, close, read.failure);
    });
    return read;
}

VerbStore::Outcome update(kit::DatabaseQueue& queue, const VerbQueries::Statement& statement, Close close) {
    VerbStore::Outcome outcome;
    queue.withDatabase([&](kit::DatabaseHandle& db) {
        try {
            db.executeUpdate(statement.sql, statement.arguments);
        } catch (const kit::DatabaseError&) {
            outcome = lastFailure(db);
        }
        closeAfter(db, close, outcome);
    });
    return outcome;
}

// The failure is read while the rows are open: closing them resets the statement.
VerbStore::Outcome readForms(kit::DatabaseHandle& db, Verb& verb) {
    try {
        const auto query = VerbQueries::verbForms(verb.id);
        auto rows = db.executeQuery(query.sql, query.arguments);
        std::vector<ConjugationPtr> forms;
        while (rows->next()) {
            auto form = std::make_shared<Conjugation>();
            form->pronoun = rows->stringForColumn("pronoun");
            form->verb = rows->stringForColumn("verb");
            form->type = rows->stringForColumn("type");
            form->order = rows->intForColumn("pid");
            forms.push_back(std::move(form));
        }
        // A step that failed half-way is a failed query: the arrays keep what they held.
        if (rows->hadError())
            return lastFailure(db);
        // The arrays are touched only once every form has been read. Each named array is cleared
        // even when no form has its type, and a form whose type matches no name is left out. The
        // scan keeps the query's order within each array.
        for (const std::string& name : Verb::tenseArrayNames()) {
            auto& array = *verb.tenseArray(name);
            array.clear();
            for (const auto& form : forms)
                if (form->type == name)
                    array.push_back(form);
        }
        rows->close();
    } catch (const kit::DatabaseError&) {
        return lastFailure(db);
    }
    return std::nullopt;
}

// The statements after the opening of the history's transaction, up to its commit.
void replaceAndTrimHistory(kit::DatabaseHandle& db, const Verb& verb) {
    auto run = [&db](const VerbQueries::Statement& statement) {
        db.executeUpdate(statement.sql, statement.arguments);
    };
    // Deleting first keeps the verb to a single row, so viewing it again moves it to the top
    // instead of listing it twice.
    run(VerbQueries::deleteHistoryOfVerb(verb.id));
    run(VerbQueries::insertHistory(verb.id, kit::Clock::nowSinceReferenceDate()));
    const auto recency = VerbQueries::historyByRecency();
    auto rows = db.executeQuery(recency.sql, recency.arguments);
    std::optional<double> cutoff;
    // Looks for the newest row beyond the allowed length. With 53 rows and a length of 51, the
    // cutoff is the timestamp of the 52nd, and trimming at or below it removes the last two. With
    // 51 rows or fewer there is no cutoff and nothing is trimmed. Rows that share the cutoff's
    // timestamp go together, even one counted within the length.
    for (int count = 0; rows->next();)
        if (++count > VerbQueries::historyLength) {
            cutoff = rows->doubleForColumn("timestamp");
            break;
        }
    // A failed step would otherwise look like a short history and be committed untrimmed; throwing
    // sends it to the caller's rollback.
    if (rows->hadError())
        throw kit::DatabaseError(db.lastErrorMessage(), db.lastErrorCode());
    // The read is finished before rows are deleted from the table it walks.
    rows->close();
    if (cutoff)
        run(VerbQueries::trimHistory(*cutoff));
    // The commit runs inside the caller's try as well, so a commit that fails is reported and
    // rolled back like the statements before it.
    run(VerbQueries::commitTransaction());
}

} // namespace

void VerbStore::Failure::log(const std::string& formatLine) const {
    kit::CrashReporter::shared().log(formatLine, {message, std::int64_t(code)});
}

VerbStore::Verbs VerbStore::search(kit::DatabaseQueue& queue, const VerbQueries::Search& search) {
    return readVerbs(queue, VerbQueries::search(search), Close::never);
}

VerbStore::Verbs VerbStore::favourites(kit::DatabaseQueue& queue, bool sortByFrench,
                                       const std::string& language) {
    return readVerbs(queue, VerbQueries::favourites(sortByFrench, language), Close::always);
}

VerbStore::Verbs VerbStore::history(kit::DatabaseQueue& queue) {
    return readVerbs(queue, VerbQueries::history(), Close::always);
}

VerbStore::VerbIndex VerbStore::verbList(kit::DatabaseQueue& queue, bool sortByFrench,
                                         const std::string& language) {
    VerbIndex index;
    queue.withDatabase([&](kit::DatabaseHandle& db) {
        // The rows come sorted by the column the letters are taken from: consecutive rows
        // mostly share their letter, which is then upper-cased once.
        std::string lastLetter;
        // Points into the map's value for the current letter. Adding other letters does not move
        // it, since a std::map keeps its elements in place.
        std::vector<VerbPtr>* list = nullptr;
        const bool read =
            VerbReader::each(db, VerbQueries::verbList(sortByFrench, language),
                             [&](const kit::ResultSet& row, const VerbReader::Columns& columns) {
                                 const std::string_view letter = row.textForColumnIndex(columns.indexLetter);
                                 // The null test covers the first row, whose letter may be empty
                                 // and so equal the initial `lastLetter`. The comparison uses the
                                 // letter as read: "a" followed by "A" looks the map up again and
                                 // finds the same "A" list.
                                 if (!list || letter != lastLetter) {
                                     list = &index.verbs[kit::Unicode::uppercased(letter)];
                                     // This keeps a copy, because the text of a SQLite column does
                                     // not outlast the step to the next row.
                                     lastLetter = letter;
                                 }
                                 list->push_back(VerbReader::verbListRow(row, columns));
                             });
        if (read) {
            // The keys are gathered only after a complete read, so they are still empty when the
            // failure branch clears the map.
            for (const auto& entry : index.verbs)
                index.keys.push_back(entry.first);
            std::sort(index.keys.begin(), index.keys.end(), kit::Unicode::precedesInCodePointOrder);
        } else {
            index.failure = lastFailure(db);
            // Neither the rows read before the failure nor their letters.
            index.verbs.clear();
        }
        db.close();
    });
    return index;
}

VerbStore::Outcome VerbStore::loadConjugations(kit::DatabaseQueue& queue, Verb& verb) {
    Outcome outcome;
    queue.withDatabase([&](kit::DatabaseHandle& db) {
        // The row set is local to `readForms` and gone by the time the handle is closed.
        outcome = readForms(db, verb);
        db.close();
    });
    return outcome;
}

VerbStore::Outcome VerbStore::recordInHistory(kit::DatabaseQueue& queue, const Verb& verb) {
    // The old entry goes, the new one comes and the table is trimmed in one transaction: a
    // failure half-way leaves the history as it was instead of losing the verb from it.
    Outcome outcome;
    queue.withDatabase([&](kit::DatabaseHandle& db) {
        const auto begin = VerbQueries::beginTransaction();
        try {
            db.executeUpdate(begin.sql, begin.arguments);
        } catch (const kit::DatabaseError&) {
            // No transaction was opened, so there is nothing to roll back. The return leaves only
            // the lambda; the outcome still reaches the caller.
            outcome = lastFailure(db);
            db.close();
            return;
        }
        try {
            replaceAndTrimHistory(db, verb);
        } catch (const kit::DatabaseError&) {
            // Read before the rollback, whose own result would replace the error that caused it.
            outcome = lastFailure(db);
            const auto rollBack = VerbQueries::rollBackTransaction();
            try {
                db.executeUpdate(rollBack.sql, rollBack.arguments);
            } catch (const kit::DatabaseError&) {
                // Nothing more to undo: a failed statement can end the transaction itself.
            }
        }
        db.close();
    });
    return outcome;
}

VerbStore::Outcome VerbStore::setFavourite(kit::DatabaseQueue& queue, std::int64_t verbId, bool favourite) {
    // The delete matches on the verb and not on a row's own id, so switching off removes all the
    // favourite rows the verb has.
    return update(queue,
                  favourite ? VerbQueries::insertFavourite(verbId) : VerbQueries::deleteFavourite(verbId),
                  Close::always);
}

VerbStore::Outcome VerbStore::removeFavourite(kit::DatabaseQueue& queue, std::int64_t verbId) {
    return update(queue, VerbQueries::removeFavourite(verbId), Close::onSuccess);
}

VerbStore::Outcome VerbStore::removeFromHistory(kit::DatabaseQueue& queue, std::int64_t verbId) {
    return update(queue, VerbQueries::removeHistoryEntry(verbId), Close::onSuccess);
}

VerbStore::Outcome VerbStore::clearHistory(kit::DatabaseQueue& queue) {
    return update(queue, VerbQueries::clearHistory(), Close::always);
}
