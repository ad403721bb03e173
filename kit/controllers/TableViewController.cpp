/*
 * Builds the screen's view around a table, keeping whatever the storyboard scene supplied and
 * filling in only a missing view, table, data source or delegate.
 */
#include "kit/controllers/TableViewController.h"

#include "kit/controllers/detail/ViewControllerView.h"

namespace kit {

void TableViewController::loadView() {
    ViewController::loadView();
    // Must precede viewShared() below, which would call loadView again while no view is set.
    if (!isViewLoaded())
        setView(std::make_shared<ViewControllerView>(this));
    if (!tableView) {
        tableView = std::make_shared<TableView>(style_);
        tableView->setFrame(viewShared()->bounds());
        tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        viewShared()->addSubview(tableView);
    }
    if (!tableView->dataSource())
        tableView->setDataSource(this);
    if (!tableView->delegate())
        tableView->setDelegate(this);
}

} // namespace kit
