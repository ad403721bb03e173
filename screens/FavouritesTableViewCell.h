#pragma once

#include "kit/ui/lists/TableViewCell.h"

namespace kit {
class Label;
}

// The favourites' row class. Its two labels are outlets nothing fills: the rows are filled
// through the cell's own title and detail labels, as every verb row is.
class FavouritesTableViewCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;

    kit::Label* verbLabel = nullptr;
    kit::Label* translationLabel = nullptr;
};
