#pragma once

#include <string>

namespace kit {

// Appends one Unicode code point to `out` as UTF-8.
void appendUtf8(std::string& out, unsigned code);

} // namespace kit
