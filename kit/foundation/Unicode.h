#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// Text operations that must not depend on the user's locale, on UTF-8 text. Ill-formed
// input is read with each bad sequence taken as U+FFFD, so no operation fails.
class Unicode {
public:
    // Full Unicode upper-case mapping, the same in every locale (no Turkish dotted I, say):
    // "é" gives "É", "ß" gives "SS".
    static std::string uppercased(std::string_view text);
    // Canonical composition (NFC): "e" followed by U+0301 gives "é".
    static std::string precomposed(std::string_view text);
    // Ordering by Unicode scalar values after NFC, with no collation and no folding of case
    // or accents: "" < "A" < "Z" < "a" < "É".
    static bool precedesInCodePointOrder(std::string_view a, std::string_view b);
    // User-perceived characters: "é" written as "e" and U+0301 counts once.
    static std::size_t graphemeClusterCount(std::string_view text);
    // Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
    // forms, no surrogates, nothing above U+10FFFF.
    static bool isWellFormed(std::string_view text);
};

} // namespace kit
