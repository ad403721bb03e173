#include "kit/media/detail/Utf16Index.h"

#include <algorithm>

namespace kit {

namespace {

// Bytes in the sequence that `lead` starts, or 0 when it starts none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

Utf16Index::Utf16Index(std::string_view utf8) {
    int units = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        offsets_.push_back(units);
        std::size_t length = sequenceLength(static_cast<unsigned char>(utf8[i]));
        bool valid = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = isContinuation(static_cast<unsigned char>(utf8[i + k]));
        if (!valid)
            length = 1;
        // Four-byte sequences are the code points beyond the Basic Multilingual Plane: a
        // surrogate pair in UTF-16.
        units += valid && length == 4 ? 2 : 1;
        i += length;
    }
    offsets_.push_back(units);
}

int Utf16Index::offsetOf(int codePoint) const {
    return offsets_[static_cast<std::size_t>(std::clamp(codePoint, 0, codePointCount()))];
}

} // namespace kit
