#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct FixtureVerb {
    std::int64_t id;
    std::string french;
    std::string english;
    std::string german = "";
};

// A small verb database with the app's four tables and the search's tables of forms, made by
// the tests themselves.
const std::vector<FixtureVerb>& defaultFixtureVerbs();
void createFixtureDatabase(const std::string& path,
                           const std::vector<FixtureVerb>& verbs = defaultFixtureVerbs());

// Runs statements against a database file directly (no queue), for setting up and checking.
void execSql(const std::string& path, const std::string& sql);
std::vector<std::vector<std::string>> querySql(const std::string& path, const std::string& sql);

// Runs statements in a child process that then dies with the connection open, as a kill
// leaves a database: a transaction begun and not committed leaves its journal, a database
// in WAL mode its -wal and -shm files.
void execSqlAndDie(const std::string& path, const std::string& sql);

} // namespace test
