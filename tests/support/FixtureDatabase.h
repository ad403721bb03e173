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

// A small verb database with the app's four tables, made by the tests themselves.
const std::vector<FixtureVerb>& defaultFixtureVerbs();
void createFixtureDatabase(const std::string& path,
                           const std::vector<FixtureVerb>& verbs = defaultFixtureVerbs());

// Runs statements against a database file directly (no queue), for setting up and checking.
void execSql(const std::string& path, const std::string& sql);
std::vector<std::vector<std::string>> querySql(const std::string& path, const std::string& sql);

} // namespace test
