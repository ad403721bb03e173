#pragma once

#include <compare>

namespace kit {

// A row (or item) within a section of a table or collection view.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section) { return {section, row}; }
    int item() const { return row; }

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

} // namespace kit
