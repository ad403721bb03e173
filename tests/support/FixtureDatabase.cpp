/*
 * Creates small verb databases and runs SQL on database files straight through SQLite. Each call
 * opens its own connection, so nothing is kept between calls, and failures are thrown as
 * std::runtime_error. createFixtureDatabase builds one script of tables, trigger and rows and
 * passes it to execSql; the trigger fills the search tables from each form inserted, then or
 * later. querySql reads rows back as text, and execSqlAndDie leaves a database as a killed process
 * would.
 */
#include "support/FixtureDatabase.h"

#include <sqlite3.h>

#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

const std::vector<FixtureVerb>& defaultFixtureVerbs() {
    // Built once and kept for the whole run, so the returned reference stays valid. The set
    // includes an apostrophe (s'asseoir) and a letter of two bytes in UTF-8 (être).
    static const std::vector<FixtureVerb> verbs = {
        {1, "aller", "go", "gehen"},        {2, "être", "be", "sein"},
        {3, "avoir", "have", "haben"},      {4, "s'asseoir", "sit down", "sich setzen"},
        {5, "parler", "speak", "sprechen"},
    };
    return verbs;
}

void execSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a file that does not exist yet, which createFixtureDatabase relies on.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before the text is freed; the pointer stays null when the statements succeed. The
    // connection is closed before the throw below.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("SQL failed: " + message + " in " + sql);
}

void execSqlAndDie(const std::string& path, const std::string& sql) {
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child opens its own connection, because SQLite connections must not be carried
        // across a fork.
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            _exit(2);
        // Leaves without sqlite3_close, so no rollback or checkpoint tidies up and the journal or
        // -wal file stays behind. The codes tell a failed open (2) from failed SQL (3).
        _exit(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("SQL failed in the dying process: " + sql);
}

std::vector<std::vector<std::string>> querySql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // Read-only, so a check cannot change the database, and a missing file is an error instead of
    // a new empty one.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    sqlite3_stmt* statement = nullptr;
    // Prepares the first statement of the text; any after it are not run.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("SQL failed: " + message);
    }
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            auto* text = sqlite3_column_text(statement, i);
            // A null column becomes the text "NULL", so callers cannot tell it from a stored
            // string of that spelling.
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows.push_back(std::move(row));
    }
    // The statement goes first, as sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

void createFixtureDatabase(const std::string& path, const std::vector<FixtureVerb>& verbs) {
    // Plain CREATE TABLE makes the script fail on a file that already has these tables. In the
    // trigger, "suis allé" is added after a tab to verb_forms and after a line feed to
    // verb_compound_forms, and gives the prefixes "s", "su" and "sui". A form of one letter gives
    // the same prefix three times, and OR IGNORE drops the repeats. The heads column stays null
    // and form_heads stays empty. SQLite's own lower() folds ASCII letters alone, so an É keeps
    // its case.
    std::string sql = R"(
        CREATE TABLE verb(_id INTEGER PRIMARY KEY, english TEXT, german TEXT, simplified_german TEXT,
            french TEXT, simplified_french TEXT, spanish TEXT, simplified_spanish TEXT, dutch TEXT,
            simplified_dutch TEXT, italian TEXT, simplified_italian TEXT, portuguese TEXT,
            simplified_portuguese TEXT);
        CREATE TABLE conjugation(_id INTEGER PRIMARY KEY, verbid INTEGER, pronoun TEXT, verb TEXT, type TEXT,
            conj_order INTEGER, display INTEGER);
        CREATE TABLE favourite(_id INTEGER PRIMARY KEY, verbid INTEGER);
        CREATE TABLE history(_id INTEGER PRIMARY KEY, verbid INTEGER, timestamp REAL);
        -- The search's tables of forms, kept from the forms that the tests add: each form after a
        -- line feed, a compound one after a tab (whole, where the builder keeps its last word
        -- and its heads apart) and after a line feed in the compound forms' text.
        CREATE TABLE verb_forms(verbid INTEGER PRIMARY KEY, heads INTEGER, forms TEXT NOT NULL);
        CREATE TABLE verb_compound_forms(verbid INTEGER PRIMARY KEY, forms TEXT NOT NULL);
        CREATE TABLE form_heads(heads INTEGER PRIMARY KEY, text TEXT NOT NULL);
        CREATE TABLE form_prefix(prefix TEXT NOT NULL, verbid INTEGER NOT NULL, PRIMARY KEY(prefix, verbid))
            WITHOUT ROWID;
        CREATE TRIGGER conjugation_search_tables AFTER INSERT ON conjugation WHEN NEW.verb IS NOT NULL BEGIN
            INSERT OR IGNORE INTO verb_forms(verbid, forms) VALUES(NEW.verbid, '');
            UPDATE verb_forms SET forms = forms || iif(instr(NEW.verb, ' ') > 0, char(9), char(10)) || NEW.verb
                WHERE verbid = NEW.verbid;
            INSERT OR IGNORE INTO verb_compound_forms SELECT NEW.verbid, '' WHERE instr(NEW.verb, ' ') > 0;
            UPDATE verb_compound_forms SET forms = forms || char(10) || NEW.verb
                WHERE verbid = NEW.verbid AND instr(NEW.verb, ' ') > 0;
            INSERT OR IGNORE INTO form_prefix VALUES (lower(substr(NEW.verb, 1, 1)), NEW.verbid),
                (lower(substr(NEW.verb, 1, 2)), NEW.verbid), (lower(substr(NEW.verb, 1, 3)), NEW.verbid);
        END;
    )";
    for (const auto& v : verbs) {
        // Makes an SQL literal, doubling quotes inside it: s'asseoir becomes 's''asseoir'.
        auto q = [](const std::string& s) {
            std::string out = "'";
            for (char c : s) {
                out += c;
                if (c == '\'')
                    out += '\'';
            }
            return out + "'";
        };
        // simplified_french takes the French unchanged, accents included; the columns not named
        // here stay null.
        sql += "INSERT INTO verb(_id, english, german, french, simplified_french) VALUES(" +
               std::to_string(v.id) + "," + q(v.english) + "," + q(v.german) + "," + q(v.french) + "," +
               q(v.french) + ");";
        // Gives each verb one form, its infinitive under "je", and so fires the trigger: for
        // aller, verb_forms holds a line feed and "aller", and form_prefix gets "a", "al" and
        // "all".
        sql += "INSERT INTO conjugation(verbid, pronoun, verb, type, conj_order, display) VALUES(" +
               std::to_string(v.id) + ",'je'," + q(v.french) + ",'indicatifPresent',1,1);";
    }
    execSql(path, sql);
}

} // namespace test
