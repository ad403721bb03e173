/*
 * Shows the catalogue without the running app and opens a chosen entry's store page. Loading the
 * view reads the catalogue into otherApps, and the row count, the cells and the selection all work
 * from that vector, so a row number is an index into it. While otherApps holds nothing the table
 * has no rows. The appearance and each valid choice are logged under one event name, the choice
 * with its "storedesc".
 */
#include "settings/MoreAppsTableViewController.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/services/Analytics.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "settings/ProductUpgrade.h"

#include <iostream>

namespace {

// Nothing for a missing key, which keeps it apart from an empty text; each caller picks its own
// fallback.
std::optional<std::string> field(const ProductList::Entry& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end())
        return std::nullopt;
    return it->second;
}

} // namespace

void MoreAppsTableViewController::viewDidLoad() {
    kit::TableViewController::viewDidLoad();
    navigationItem().setRightBarButtonItem(std::make_shared<kit::BarButtonItem>(
        kit::BarButtonItem::SystemItem::Done, [this](kit::BarButtonItem&) { close(); }));
    const std::string title = kit::localizedString("moreapps");
    setTitle(title);
    std::cout << title << std::endl;

    ProductList list;
    if (!list.apps)
        return;
    const std::optional<std::string> running = kit::Bundle::main().bundleIdentifier();
    std::vector<ProductList::Entry> others;
    // Both sides are optional: an entry without "bundle" is listed when the running app has an
    // identifier, and left out when it has none, as two empty optionals are equal.
    for (const auto& entry : *list.apps)
        if (field(entry, "bundle") != running)
            others.push_back(entry);
    otherApps = std::move(others);
}

void MoreAppsTableViewController::viewDidAppear(bool animated) {
    kit::TableViewController::viewDidAppear(animated);
    kit::Analytics::logEvent("more_apps", {});
}

void MoreAppsTableViewController::close() {
    dismiss(true);
}

int MoreAppsTableViewController::numberOfRows(kit::TableView&, int) {
    return otherApps ? int(otherApps->size()) : 0;
}

std::shared_ptr<kit::TableViewCell> MoreAppsTableViewController::cellForRow(kit::TableView& table,
                                                                            const kit::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("Cell", indexPath);
    auto* image = dynamic_cast<kit::ImageView*>(cell->viewWithTag(100));
    auto* label = dynamic_cast<kit::Label*>(cell->viewWithTag(101));
    if (!image || !label || !otherApps || indexPath.row >= int(otherApps->size()))
        return cell;
    const auto& entry = (*otherApps)[std::size_t(indexPath.row)];
    auto icon = field(entry, "icon");
    // Set even without an icon, since a reused cell may still hold another row's image.
    image->setImage(icon ? kit::Image::named(*icon) : nullptr);
    label->setText(field(entry, "name").value_or(""));
    return cell;
}

void MoreAppsTableViewController::didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    // Comes before the range check, so the highlight goes even when no page is opened.
    if (auto selected = table.indexPathForSelectedRow())
        table.deselectRow(*selected, true);
    if (!otherApps || indexPath.row >= int(otherApps->size()))
        return;
    const auto& entry = (*otherApps)[std::size_t(indexPath.row)];
    kit::Analytics::logEvent("more_apps", {{"select", field(entry, "storedesc").value_or("")}});
    ProductUpgrade().openStorePage(entry);
}
