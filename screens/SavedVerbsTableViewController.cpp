/*
 * Loads a list of verbs from the database, shows it as table rows and removes a row by swipe; the
 * query, the removal and the message keys are passed in by the caller. `verbs` is the shared
 * state: `load` refills it, the row methods read it, and the swipe handler edits it before the
 * database is changed, putting the verb back if storing fails. `numberOfRows` also switches the
 * empty-list view, so that view follows the table's next row count. `setupBackgroundView` needs
 * the table view already loaded, while `load` loads it itself.
 */
#include "screens/SavedVerbsTableViewController.h"

#include "kit/foundation/LocalizedString.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/View.h"
#include "screens/VerbRows.h"

#include <algorithm>

SavedVerbsTableViewController::~SavedVerbsTableViewController() {
    // Handlers registered through `observe` are withdrawn here, so none is called on a destroyed
    // screen.
    for (auto token : observers_)
        kit::NotificationCenter::defaultCenter().removeObserver(token);
}

void SavedVerbsTableViewController::observe(const std::string& name,
                                            kit::NotificationCenter::Handler handler) {
    observers_.push_back(kit::NotificationCenter::defaultCenter().addObserver(name, std::move(handler)));
}

kit::TableView& SavedVerbsTableViewController::listTable() {
    loadViewIfNeeded();
    return *tableView;
}

void SavedVerbsTableViewController::setupBackgroundView(const std::string& messageKey) {
    using Constraint = kit::LayoutConstraint;
    backgroundView = std::make_shared<kit::View>(kit::Rect{});
    auto label = std::make_shared<kit::Label>();
    label->setAttributedText(kit::AttributedString(kit::localizedString(messageKey),
                                                   {kit::Font::boldSystemFont(18), std::nullopt}));
    // Without this, constraints derived from the label's empty frame would conflict with the ones
    // added below.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setNumberOfLines(0);
    backgroundView->addSubview(label);
    tableView->setBackgroundView(backgroundView);

    // Centring in visual format works across the format's axis: the vertical format aligns the
    // centres' x, the horizontal one their y. The gap of at most 1 may be negative, which lets the
    // label lie over the background instead of beside it.
    const std::map<std::string, kit::View*> views{{"background", backgroundView.get()},
                                                  {"label", label.get()}};
    tableView->addConstraints(Constraint::constraintsWithVisualFormat(
        "V:[background]-(<=1)-[label]", Constraint::AlignAllCenterX, {}, views));
    Constraint::activate(Constraint::constraintsWithVisualFormat("H:[background]-(<=1)-[label(300)]",
                                                                 Constraint::AlignAllCenterY, {}, views));
}

// Asking for the count also sets the look: with no verbs the separators go and the message shows,
// with one or more it is the reverse. `backgroundView` is null until its set-up has run.
int SavedVerbsTableViewController::numberOfRows(kit::TableView& table, int) {
    const bool rows = !verbs.empty();
    table.setSeparatorStyle(rows ? kit::TableView::SeparatorStyle::SingleLine
                                 : kit::TableView::SeparatorStyle::None);
    if (backgroundView)
        backgroundView->setHidden(rows);
    return int(verbs.size());
}

std::shared_ptr<kit::TableViewCell>
SavedVerbsTableViewController::cellForRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(VerbRows::cellIdentifier, indexPath);
    VerbRows::fill(*cell, *verbs.at(std::size_t(indexPath.row)));
    return cell;
}

void SavedVerbsTableViewController::didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
}

bool SavedVerbsTableViewController::shouldPerformSegue(const std::string&, const std::any&) {
    return true;
}

// The lookup answers null for a row outside the list, so with three verbs rows 0 to 2 give a verb
// and row 3 gives none.
void SavedVerbsTableViewController::prepareForSegue(kit::StoryboardSegue& segue, const std::any& sender) {
    VerbRows::handOver(
        segue, sender, *this, *tableView, queue, [this](const kit::IndexPath& path) -> VerbPtr {
            return path.row >= 0 && std::size_t(path.row) < verbs.size() ? verbs[std::size_t(path.row)]
                                                                         : nullptr;
        });
}

// On a failed read the error is logged and whatever verbs came with it still replace the list.
// Every return after the flag is set clears it, otherwise later loads would be refused.
void SavedVerbsTableViewController::load(const std::function<VerbStore::Verbs(kit::DatabaseQueue&)>& read) {
    if (isReloading)
        return;
    isReloading = true;
    verbs.clear();
    if (!queue) {
        isReloading = false;
        return;
    }
    auto list = read(*queue);
    if (list.failure)
        list.failure->log("An error occurred when reading list of verbs: %@ (%d)");
    verbs = std::move(list.verbs);
    // Still guarded: a first load may load the view here, and its set-up asks for a load.
    listTable().reloadData();
    isReloading = false;
}

std::shared_ptr<kit::SwipeActionsConfiguration>
SavedVerbsTableViewController::removalAction(const kit::IndexPath& indexPath, const std::string& titleKey,
                                             std::function<void(const VerbPtr&)> beforeReport,
                                             std::function<bool(const VerbPtr&)> store) {
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= verbs.size())
        return nullptr;
    // The action can outlive the screen, so it holds a weak reference; locking it keeps `this`
    // valid until the handler ends.
    std::weak_ptr<kit::ViewController> weak = shared_from_this();
    VerbPtr verb = verbs[std::size_t(indexPath.row)];
    auto action = kit::ContextualAction::make(
        kit::ContextualAction::Style::Destructive, kit::localizedString(titleKey),
        [this, weak, verb, beforeReport, store](kit::ContextualAction&, kit::View*,
                                                kit::ContextualAction::Completion completion) {
            auto alive = weak.lock();
            if (!alive) {
                completion(false);
                return;
            }
            // The row's place, while the list still holds the verb (a reload since the action
            // was built holds new ones).
            const auto found = std::find(verbs.begin(), verbs.end(), verb);
            const bool listed = found != verbs.end();
            const auto position = found - verbs.begin();
            // The verb must be gone before success is reported, so that the row count agrees with
            // the table's deletion of the row. If the verb is no longer listed, this changes
            // nothing.
            verbs.erase(std::remove(verbs.begin(), verbs.end(), verb), verbs.end());
            if (beforeReport)
                beforeReport(verb);
            completion(true);
            if (store && !store(verb) && listed) {
                // The database still has the row: the list shows it again rather than claim
                // a removal that was not stored.
                verbs.insert(verbs.begin() + std::min(position, std::ptrdiff_t(verbs.size())), verb);
                listTable().reloadData();
                return;
            }
            if (verbs.empty())
                listTable().reloadData();
        });
    action->setImage(kit::Image::named("remove"));
    return kit::SwipeActionsConfiguration::make({action});
}

// The outcome holds a value only on failure. The result suits the `store` step of `removalAction`,
// where false brings the row back.
bool SavedVerbsTableViewController::remove(
    const std::function<VerbStore::Outcome(kit::DatabaseQueue&)>& removal, const std::string& failureLine) {
    if (!queue)
        return false;
    const auto failure = removal(*queue);
    if (failure)
        failure->log(failureLine);
    return !failure;
}
