/*
 * Passes the text on unchanged; the counting rules live in Unicode.
 */
#include "kit/foundation/CharacterCount.h"

#include "kit/foundation/Unicode.h"

namespace kit {

std::size_t characterCount(std::string_view utf8) {
    return Unicode::graphemeClusterCount(utf8);
}

} // namespace kit
