#pragma once

#include <string_view>
#include <vector>

namespace kit {

// Where each code point of a UTF-8 text starts when the text is counted in UTF-16 code units,
// to turn the speech engine's code point positions into the ranges the platform reports.
// A byte that starts no valid sequence counts as one code point of one unit.
class Utf16Index {
public:
    explicit Utf16Index(std::string_view utf8);

    int codePointCount() const { return static_cast<int>(offsets_.size()) - 1; }
    int utf16Length() const { return offsets_.back(); }
    // The UTF-16 offset of the code point at `codePoint` (0-based), kept within the text.
    int offsetOf(int codePoint) const;

private:
    std::vector<int> offsets_; // one per code point, then the total
};

} // namespace kit
