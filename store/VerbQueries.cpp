#include "store/VerbQueries.h"

#include "kit/foundation/Unicode.h"
#include "store/TranslationLanguage.h"

#include <algorithm>

namespace {
std::string replacingTypographicApostrophes(const std::string& text) {
    static const std::string rightQuote = "\xE2\x80\x99"; // U+2019
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, rightQuote.size(), rightQuote) == 0) {
            out += '\'';
            i += rightQuote.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}
} // namespace

const char* VerbQueries::sortColumn(bool sortByFrench, const std::string& language, SortFor use) {
    if (sortByFrench)
        return "simplified_french";
    const auto& columns = TranslationLanguage::ofTag(language);
    return use == SortFor::Lists ? columns.listSortColumn : columns.simplifiedColumn;
}

namespace {
// What the search's statements share: the columns, the tests of the infinitive and of the
// translation, the join on the favourites and the order; only the test of the forms differs.
struct SearchPieces {
    std::string sort;
    std::string head;      // the first line, up to "FROM verb"
    std::string condition; // the tests of the infinitive and the translation
    std::size_t arguments; // their `?`s
    std::string text;      // as typed, the typographic apostrophe taken as "'"
    std::string pattern;   // what LIKE is given for the typed text
};

SearchPieces searchPieces(const VerbQueries::Search& search) {
    SearchPieces pieces;
    const auto& columns = TranslationLanguage::ofTag(search.language);
    pieces.sort = VerbQueries::sortColumn(search.sortByFrench, search.language, VerbQueries::SortFor::Search);
    pieces.head = "SELECT verb._id, english, lower(french) as french, simplified_french, german, "
                  "simplified_german, spanish, simplified_spanish, dutch, simplified_dutch, italian, "
                  "simplified_italian, portuguese, simplified_portuguese, substr(" +
                  pieces.sort + ", 0, 1) as index_letter, favourite._id as favourite_available FROM verb\n";
    pieces.condition = "french LIKE ? OR simplified_french LIKE ?";
    pieces.arguments = 2;
    if (search.translation) {
        pieces.condition +=
            std::string(" OR ") + columns.column + " LIKE ? OR " + columns.simplifiedColumn + " LIKE ?";
        pieces.arguments += 2;
    }
    pieces.text = replacingTypographicApostrophes(search.text);
    pieces.pattern = search.fromStart ? pieces.text + "%" : "%" + pieces.text + "%";
    return pieces;
}

// The number of characters of a valid UTF-8 text: its bytes that start one.
std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

// The forms' tables answer for a text only where LIKE reads it as plain letters: without the
// wildcards, without the line feed and the tab that part the forms in a verb's text or a NUL, where LIKE
// stops reading, and short enough that the longer pattern given to the forms' text stays far
// below SQLite's limit. Any other text is tried on the forms themselves.
constexpr std::size_t kLongestPlainText = 1000;

bool formsTablesAnswer(const std::string& text) {
    return text.size() <= kLongestPlainText &&
           text.find_first_of(std::string("%_\n\t\0", 5)) == std::string::npos &&
           kit::Unicode::isWellFormed(text);
}
} // namespace

VerbQueries::Statement VerbQueries::search(const Search& search) {
    if (!search.forms)
        return searchByJoin(search);
    auto pieces = searchPieces(search);
    kit::SqlArguments arguments(pieces.arguments, pieces.pattern);

    // A verb is found by its forms exactly when LIKE finds the text in one of them. The builder's
    // texts of a verb's forms put each form after a line feed, so that a form holding the text
    // is a text holding it and a form starting with it is a line feed followed by it. A text
    // with no space lies within a word: it is in a simple form, in the last word of a compound
    // form (after a tab in `verb_forms`) or in one of its heads ("ai", "me suis"), which a few
    // sets of heads (`form_heads`) hold for all verbs; a text with a space can only be in a
    // compound form (`verb_compound_forms`). The first one to three letters of every form,
    // ASCII capitals made small as LIKE folds them (`form_prefix`), answer a short text from
    // the start alone and pick the verbs whose texts a longer one is tried on.
    const bool space = pieces.text.find(' ') != std::string::npos;
    std::string forms;
    if (!formsTablesAnswer(pieces.text)) {
        forms = "verb._id IN (SELECT verbid FROM conjugation WHERE conjugation.verb LIKE ?)";
        arguments.emplace_back(pieces.pattern);
    } else if (search.fromStart && pieces.text.empty()) {
        forms = "verb._id IN (SELECT verbid FROM verb_forms)";
    } else if (!search.fromStart && space) {
        forms = "verb._id IN (SELECT verbid FROM verb_compound_forms WHERE forms LIKE ?)";
        arguments.emplace_back(pieces.pattern);
    } else if (!search.fromStart) {
        forms =
            "verb._id IN (SELECT verbid FROM verb_forms WHERE forms LIKE ?) OR verb._id IN (SELECT verbid "
            "FROM verb_forms WHERE heads IN (SELECT heads FROM form_heads WHERE text LIKE ?))";
        arguments.emplace_back(pieces.pattern);
        arguments.emplace_back(pieces.pattern);
    } else if (characterCount(pieces.text) <= 3) {
        forms = "verb._id IN (SELECT verbid FROM form_prefix WHERE prefix = lower(?))";
        arguments.emplace_back(pieces.text);
    } else {
        const std::string startingForm = "%\n" + pieces.text + "%";
        forms = "verb._id IN (SELECT form_prefix.verbid FROM form_prefix LEFT JOIN verb_forms ON "
                "verb_forms.verbid "
                "= form_prefix.verbid LEFT JOIN verb_compound_forms ON verb_compound_forms.verbid = "
                "form_prefix.verbid WHERE prefix = lower(substr(?, 1, 3)) AND (";
        arguments.emplace_back(pieces.text);
        if (!space) {
            forms += "verb_forms.forms LIKE ? OR ";
            arguments.emplace_back(startingForm);
        }
        forms += "verb_compound_forms.forms LIKE ?))";
        arguments.emplace_back(startingForm);
    }

    // The grouping stays: a verb with two favourite rows is listed once, as by the join.
    std::string sql = pieces.head + "\n";
    sql += "LEFT OUTER JOIN favourite ON verb._id = favourite.verbid\n";
    sql += "WHERE " + pieces.condition + " OR " + forms + "\n";
    sql += "GROUP BY verb._id\n";
    sql += "ORDER BY " + pieces.sort;
    return {sql, arguments};
}

VerbQueries::Statement VerbQueries::searchByJoin(const Search& search) {
    auto pieces = searchPieces(search);
    std::string condition = pieces.condition;
    std::size_t count = pieces.arguments;
    if (search.forms) {
        condition += " OR conjugation.verb like ?";
        ++count;
    }

    // Six lines; the join and the grouping lines stay empty without the forms.
    std::string sql = pieces.head;
    sql += search.forms ? "LEFT OUTER JOIN conjugation ON verb._id = conjugation.verbid\n" : "\n";
    sql += "LEFT OUTER JOIN favourite ON verb._id = favourite.verbid\n";
    sql += "WHERE " + condition + "\n";
    sql += search.forms ? "GROUP BY verb._id\n" : "\n";
    sql += "ORDER BY " + pieces.sort;
    return {sql, kit::SqlArguments(count, pieces.pattern)};
}

namespace {
std::string verbListStatement(const char* select, bool sortByFrench, const std::string& language) {
    std::string sort = VerbQueries::sortColumn(sortByFrench, language, VerbQueries::SortFor::Lists);
    return std::string(select) +
           " verb._id, english, portuguese, simplified_portuguese, german, simplified_german, "
           "french, simplified_french, dutch, simplified_dutch, spanish, simplified_spanish, italian, "
           "simplified_italian, substr(" +
           sort +
           ", 1, 1) as index_letter, favourite._id as favourite_available\n"
           "FROM verb LEFT OUTER JOIN favourite ON verb._id = favourite.verbid\n"
           "ORDER BY " +
           sort;
}
} // namespace

VerbQueries::Statement VerbQueries::verbList(bool sortByFrench, const std::string& language) {
    return {verbListStatement("SELECT", sortByFrench, language), {}};
}

VerbQueries::Statement VerbQueries::verbListWithDistinct(bool sortByFrench, const std::string& language) {
    return {verbListStatement("SELECT distinct", sortByFrench, language), {}};
}

VerbQueries::Statement VerbQueries::favourites(bool sortByFrench, const std::string& language) {
    std::string sort = sortColumn(sortByFrench, language, SortFor::Lists);
    return {"SELECT distinct verb._id, english, italian, portuguese, german, spanish, french, dutch, "
            "favourite._id as favourite_available\n"
            "FROM favourite INNER JOIN verb ON favourite.verbid = verb._id\n"
            "ORDER BY " +
                sort + " ASC",
            {}};
}

VerbQueries::Statement VerbQueries::history() {
    return {"SELECT distinct verb._id, english, italian, portuguese, german, spanish, french, dutch, "
            "favourite._id as favourite_available\n"
            "FROM history INNER JOIN verb ON history.verbid = verb._id LEFT OUTER JOIN favourite ON "
            "history.verbid = favourite.verbid\n"
            "ORDER BY timestamp DESC",
            {}};
}

VerbQueries::Statement VerbQueries::verbForms(std::int64_t verbId) {
    return {"SELECT _id, pronoun, verb, type, conj_order as pid FROM conjugation WHERE verbid = ? AND "
            "display=1 ORDER BY conj_order",
            {verbId}};
}

VerbQueries::Statement VerbQueries::insertFavourite(std::int64_t verbId) {
    return {"INSERT INTO favourite(verbid) VALUES(?)", {verbId}};
}

VerbQueries::Statement VerbQueries::deleteFavourite(std::int64_t verbId) {
    return {"DELETE FROM favourite WHERE verbid=?", {verbId}};
}

VerbQueries::Statement VerbQueries::removeFavourite(std::int64_t verbId) {
    return {"DELETE FROM favourite WHERE favourite.verbid = ?", {verbId}};
}

VerbQueries::Statement VerbQueries::deleteHistoryOfVerb(std::int64_t verbId) {
    return {"DELETE FROM history WHERE verbid=?", {verbId}};
}

VerbQueries::Statement VerbQueries::insertHistory(std::int64_t verbId, double timestamp) {
    return {"INSERT INTO history(verbid, timestamp) VALUES(?, ?)", {verbId, timestamp}};
}

VerbQueries::Statement VerbQueries::historyByRecency() {
    return {"SELECT _id, timestamp FROM history ORDER BY timestamp DESC", {}};
}

VerbQueries::Statement VerbQueries::trimHistory(double cutoffTimestamp) {
    return {"DELETE FROM history WHERE timestamp <= ?", {cutoffTimestamp}};
}

VerbQueries::Statement VerbQueries::removeHistoryEntry(std::int64_t verbId) {
    return {"DELETE FROM history WHERE history.verbid = ?", {verbId}};
}

VerbQueries::Statement VerbQueries::clearHistory() {
    return {"DELETE FROM history", {}};
}

VerbQueries::Statement VerbQueries::carriedFavourites() {
    return {"SELECT verbid FROM favourite WHERE verbid is not null", {}};
}

VerbQueries::Statement VerbQueries::carriedHistory() {
    return {"SELECT verbid, timestamp FROM history", {}};
}

VerbQueries::Statement VerbQueries::beginTransaction() {
    return {"BEGIN IMMEDIATE", {}};
}

VerbQueries::Statement VerbQueries::commitTransaction() {
    return {"COMMIT", {}};
}

VerbQueries::Statement VerbQueries::rollBackTransaction() {
    return {"ROLLBACK", {}};
}

VerbQueries::Statement VerbQueries::unsyncedWrites() {
    return {"PRAGMA synchronous = OFF", {}};
}

VerbQueries::Statement VerbQueries::tableNames() {
    return {"SELECT name FROM sqlite_master WHERE type = 'table'", {}};
}

VerbQueries::Statement VerbQueries::anyVerb() {
    return {"SELECT _id FROM verb LIMIT 1", {}};
}

VerbQueries::Statement VerbQueries::installStamp() {
    return {"PRAGMA user_version", {}};
}

VerbQueries::Statement VerbQueries::setInstallStamp(std::int32_t stamp) {
    // A pragma takes no bound argument; the stamp is a number of the install's own.
    return {"PRAGMA user_version = " + std::to_string(stamp), {}};
}
