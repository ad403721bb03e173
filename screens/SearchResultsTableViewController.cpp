/*
 * Runs a search for each text it is given, keeps the matches in `verbs` for the table's rows, and
 * passes the verb of a tapped row to the delegate.
 */
#include "screens/SearchResultsTableViewController.h"

#include "screens/VerbRows.h"
#include "store/ListSettings.h"
#include "store/VerbStore.h"

void SearchResultsTableViewController::searchVerbs(const std::string& text) {
    const auto search = ListSettings::search(text);
    verbs.clear();
    if (!queue)
        return;
    // A failed search is logged, and the list then holds whatever verbs were returned with the
    // failure.
    auto found = VerbStore::search(*queue, search);
    if (found.failure)
        found.failure->log("An error occurred when performing search: %@ (%d)");
    verbs = std::move(found.verbs);
    // A search may come before the results were ever shown, and the table exists only once the
    // view is loaded.
    loadViewIfNeeded();
    tableView->reloadData();
}

void SearchResultsTableViewController::configureResultCell(kit::TableViewCell& cell,
                                                           const kit::IndexPath& indexPath) {
    // The checked access throws for a row outside `verbs`, so the table's row count has to match
    // the list.
    VerbRows::fill(cell, *verbs.at(std::size_t(indexPath.row)));
}

int SearchResultsTableViewController::numberOfSections(kit::TableView&) {
    return 1;
}

int SearchResultsTableViewController::numberOfRows(kit::TableView&, int) {
    return int(verbs.size());
}

std::shared_ptr<kit::TableViewCell>
SearchResultsTableViewController::cellForRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(VerbRows::cellIdentifier, indexPath);
    configureResultCell(*cell, indexPath);
    return cell;
}

void SearchResultsTableViewController::didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    if (auto selected = table.indexPathForSelectedRow())
        table.deselectRow(*selected, true);
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= verbs.size())
        return;
    // The local pointer keeps the verb at hand even if the delegate starts a new search that
    // refills `verbs`.
    auto verb = verbs[std::size_t(indexPath.row)];
    if (delegate)
        delegate->searchResultSelected(verb);
}
