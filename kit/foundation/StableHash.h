#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

// A hash of `text` that is the same in every build and on every machine (64-bit FNV-1a), for
// names and stamps that other runs and versions must find again; not for security.
constexpr std::uint64_t stableHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace kit
