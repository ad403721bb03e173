#pragma once

#include <string>
#include <string_view>

namespace kit {

// Appends one Unicode code point to `out` as UTF-8.
void appendUtf8(std::string& out, unsigned code);

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms,
// no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

} // namespace kit
