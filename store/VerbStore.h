#pragma once

#include "store/Verb.h"
#include "store/VerbQueries.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class DatabaseQueue;
}

// What the screens read from and write to the verb database, one call each through the queue.
// Each runs its statements inside one `withDatabase` and answers why it failed, if it did, so
// that the screen writes its own line; none of them retries. Each closes the handle when it is
// done (a removal only once it succeeded, the search never), so that the next call opens the
// file the path names by then.
class VerbStore {
public:
    // The handle's last error message and code when a statement failed.
    struct Failure {
        std::string message;
        int code = 0;
        // The crash reporter's line `formatLine` with the message for "%@" and the code for "%d".
        void log(const std::string& formatLine) const;
    };
    // Nothing when every statement ran.
    using Outcome = std::optional<Failure>;

    // A list of the user's verbs, or of the search: new records in the rows' order; none when
    // the query failed.
    struct Verbs {
        std::vector<VerbPtr> verbs;
        Outcome failure;
    };
    // The verb list: its verbs by upper-cased index letter in the rows' order, and the letters
    // in code-point order; both empty when the query failed.
    struct VerbIndex {
        std::map<std::string, std::vector<VerbPtr>> verbs;
        std::vector<std::string> keys;
        Outcome failure;
    };

    static Verbs search(kit::DatabaseQueue& queue, const VerbQueries::Search& search);
    static Verbs favourites(kit::DatabaseQueue& queue, bool sortByFrench, const std::string& language);
    static Verbs history(kit::DatabaseQueue& queue);
    static VerbIndex verbList(kit::DatabaseQueue& queue, bool sortByFrench, const std::string& language);

    // Files the verb's forms into its tense arrays, each replaced whole; a failed read leaves
    // the arrays as they were.
    static Outcome loadConjugations(kit::DatabaseQueue& queue, Verb& verb);
    // Makes the verb the newest entry of the history and trims the history to its length, all
    // or nothing.
    static Outcome recordInHistory(kit::DatabaseQueue& queue, const Verb& verb);

    // Writes the verb's favourite row as `favourite` says (the toggles of the lists and the
    // conjugation screen).
    static Outcome setFavourite(kit::DatabaseQueue& queue, std::int64_t verbId, bool favourite);
    // The removals of the favourites and the history lists.
    static Outcome removeFavourite(kit::DatabaseQueue& queue, std::int64_t verbId);
    static Outcome removeFromHistory(kit::DatabaseQueue& queue, std::int64_t verbId);
    static Outcome clearHistory(kit::DatabaseQueue& queue);
};
