#include "store/VerbQueries.h"

#include <array>

namespace {
// The columns of a translation language, found by the prefix of its code, in the order
// the prefixes are tested. Any other language (English, Turkish, ...) uses `english`.
struct LanguageColumns {
    const char* prefix;
    const char* language;   // matched by the search
    const char* simplified; // matched by the search, and its sort column
    const char* listSort;   // the favourites' and the verb list's sort column
};

constexpr std::array<LanguageColumns, 6> kLanguages = {{
    {"de", "german", "simplified_german", "simplified_german"},
    {"es", "spanish", "simplified_spanish", "simplified_spanish"},
    {"nl", "dutch", "simplified_dutch", "simplified_dutch"},
    {"pt", "portuguese", "simplified_portuguese", "portuguese"},
    {"it", "italian", "simplified_italian", "simplified_italian"},
    {"fr", "french", "simplified_french", "simplified_french"},
}};
constexpr LanguageColumns kEnglish = {"", "english", "english", "english"};

const LanguageColumns& columnsFor(const std::string& language) {
    for (const auto& columns : kLanguages)
        if (language.rfind(columns.prefix, 0) == 0)
            return columns;
    return kEnglish;
}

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
    const auto& columns = columnsFor(language);
    return use == SortFor::Lists ? columns.listSort : columns.simplified;
}

VerbQueries::Statement VerbQueries::search(const Search& search) {
    const auto& columns = columnsFor(search.language);
    std::string sort = sortColumn(search.sortByFrench, search.language, SortFor::Search);

    std::string condition = "french LIKE ? OR simplified_french LIKE ?";
    if (search.translation)
        condition += std::string(" OR ") + columns.language + " LIKE ? OR " + columns.simplified + " LIKE ?";
    if (search.forms)
        condition += " OR conjugation.verb like ?";

    // Six lines; the join and the grouping lines stay empty without the forms.
    std::string sql = "SELECT verb._id, english, lower(french) as french, simplified_french, german, "
                      "simplified_german, spanish, simplified_spanish, dutch, simplified_dutch, italian, "
                      "simplified_italian, portuguese, simplified_portuguese, substr(" +
                      sort + ", 0, 1) as index_letter, favourite._id as favourite_available FROM verb\n";
    sql += search.forms ? "LEFT OUTER JOIN conjugation ON verb._id = conjugation.verbid\n" : "\n";
    sql += "LEFT OUTER JOIN favourite ON verb._id = favourite.verbid\n";
    sql += "WHERE " + condition + "\n";
    sql += search.forms ? "GROUP BY verb._id\n" : "\n";
    sql += "ORDER BY " + sort;

    std::string text = replacingTypographicApostrophes(search.text);
    std::string pattern = search.fromStart ? text + "%" : "%" + text + "%";
    std::size_t count = 2 + (search.translation ? 2 : 0) + (search.forms ? 1 : 0);
    return {sql, kit::SqlArguments(count, pattern)};
}

VerbQueries::Statement VerbQueries::verbList(bool sortByFrench, const std::string& language) {
    std::string sort = sortColumn(sortByFrench, language, SortFor::Lists);
    return {
        "SELECT distinct verb._id, english, portuguese, simplified_portuguese, german, simplified_german, "
        "french, simplified_french, dutch, simplified_dutch, spanish, simplified_spanish, italian, "
        "simplified_italian, substr(" +
            sort +
            ", 1, 1) as index_letter, favourite._id as favourite_available\n"
            "FROM verb LEFT OUTER JOIN favourite ON verb._id = favourite.verbid\n"
            "ORDER BY " +
            sort,
        {}};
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
