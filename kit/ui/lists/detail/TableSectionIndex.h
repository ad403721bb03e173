#pragma once

#include "kit/ui/View.h"

#include <string>
#include <vector>

namespace kit {

class TableView;

// The column of index titles down a table view's right edge; a press or drag jumps to the title
// under it.
class TableSectionIndex : public View {
public:
    static constexpr double width = 20;

    explicit TableSectionIndex(TableView* table) : table_(table) {}
    std::vector<std::string> titles;

    int indexAt(double y) const;

protected:
    double itemHeight() const;
    void draw(QPainter& p) override;
    bool handleEvent(QEvent* e) override;

private:
    TableView* table_;
    int last_ = -1;
};

} // namespace kit
