#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The user's rows carried from an old working copy of the verb database into a new one.
struct MigrationData {
    std::vector<std::int64_t> favourites;
    // (verb id, timestamp) pairs, in the order the old copy returned them. A timestamp is
    // the floating-point seconds since 2001 the conjugation screen wrote, fraction and all.
    std::vector<std::pair<std::int64_t, double>> history;
};
