#include "screens/SearchResultsTableViewController.h"

#include "kit/services/CrashReporter.h"
#include "screens/VerbRows.h"
#include "store/ListSettings.h"
#include "store/VerbQueries.h"
#include "store/VerbReader.h"

void SearchResultsTableViewController::searchVerbs(const std::string& text) {
    const auto statement = VerbQueries::search(ListSettings::search(text));
    verbs.clear();
    if (!queue)
        return;
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        if (!VerbReader::each(db, statement,
                              [&](const kit::ResultSet& row, const VerbReader::Columns& columns) {
                                  verbs.push_back(VerbReader::listRow(row, columns));
                              })) {
            kit::CrashReporter::shared().log("An error occurred when performing search: %@ (%d)",
                                             {db.lastErrorMessage(), std::int64_t(db.lastErrorCode())});
            verbs.clear();
        }
        loadViewIfNeeded();
        tableView->reloadData();
    });
}

void SearchResultsTableViewController::configureResultCell(kit::TableViewCell& cell,
                                                           const kit::IndexPath& indexPath) {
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
    auto verb = verbs[std::size_t(indexPath.row)];
    if (delegate)
        delegate->searchResultSelected(verb);
}
