#pragma once

#include "kit/controllers/ViewController.h"
#include "kit/ui/lists/TableView.h"
#include "kit/ui/lists/TableViewDataSource.h"
#include "kit/ui/lists/TableViewDelegate.h"

#include <memory>

namespace kit {

// A screen whose content is a table view; it serves as the table's data source and delegate
// unless the storyboard or the subclass says otherwise.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableView::Style style = TableView::Style::Plain) : style_(style) {}

    // The storyboard's table (outlet "tableView"), else one made to fill the view.
    std::shared_ptr<TableView> tableView;

    int numberOfRows(TableView&, int) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override {
        return table.dequeueReusableCell("Cell", indexPath);
    }

protected:
    void loadView() override;

private:
    TableView::Style style_;
};

} // namespace kit
