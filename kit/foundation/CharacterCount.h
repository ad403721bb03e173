#pragma once

#include <cstddef>
#include <string_view>

namespace kit {

// The number of characters a reader sees in UTF-8 text: its extended grapheme clusters, so that
// "é" written as "e" and a combining accent is one character, as is a flag of two regional
// indicators (Unicode::graphemeClusterCount, under the name the speech progress uses).
std::size_t characterCount(std::string_view utf8);

} // namespace kit
