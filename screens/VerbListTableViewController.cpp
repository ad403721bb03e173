/*
 * Shows verbs in a sectioned table backed by two members: keys fixes the order of the sections,
 * and verbs maps each key to its rows. loadVerbs takes both from one VerbStore call and reloads
 * the table; the table callbacks then go from section number to key to row. A swipe changes the
 * shared Verb object, writes the flag to the database and posts "VerbFavouriteToggled", the same
 * notification that makes this list reload when another kind of screen posts it. The segue code
 * passes the row's verb and the queue on through VerbRows.
 */
#include "screens/VerbListTableViewController.h"

#include "kit/foundation/LocalizedString.h"
#include "kit/services/Analytics.h"
#include "kit/ui/Image.h"
#include "screens/VerbRows.h"
#include "store/ListSettings.h"
#include "store/VerbStore.h"

#include <algorithm>
#include <iostream>

VerbListTableViewController::~VerbListTableViewController() {
    // The observer's callback holds a plain this, so it must be gone before the object is. A token
    // of 0 means viewDidLoad never registered one.
    if (observer_)
        kit::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void VerbListTableViewController::viewDidLoad() {
    InterstitialTableViewController::viewDidLoad();
    observer_ = kit::NotificationCenter::defaultCenter().addObserver(
        "VerbFavouriteToggled", [this](const kit::Notification& n) { verbFavouriteToggled(n); });
    // The call is virtual, so a subclass that overrides loadVerbs fills the table its own way from
    // here.
    loadVerbs();
    tableView->setSectionHeaderTopPadding(0);
}

void VerbListTableViewController::viewWillAppear(bool animated) {
    InterstitialTableViewController::viewWillAppear(animated);
    if (auto selected = tableView->indexPathForSelectedRow())
        tableView->deselectRow(*selected, true);
}

void VerbListTableViewController::viewDidAppear(bool animated) {
    InterstitialTableViewController::viewDidAppear(animated);
    kit::Analytics::logEvent("verb_list");
    isVisible = true;
}

void VerbListTableViewController::viewDidDisappear(bool animated) {
    InterstitialTableViewController::viewDidDisappear(animated);
    isVisible = false;
}

void VerbListTableViewController::loadVerbs() {
    const bool sortByFrench = ListSettings::sortByFrench();
    const std::string language = ListSettings::language();
    verbs.clear();
    if (!queue)
        return;
    auto list = VerbStore::verbList(*queue, sortByFrench, language);
    // A failure is only logged; whatever list came back with it still replaces the rows.
    if (list.failure)
        list.failure->log("An error occurred when reading list of verbs: %@ (%d)");
    verbs = std::move(list.verbs);
    keys = std::move(list.keys);
    // The view has to be loaded before tableView is used, since loadVerbs can also be called from
    // outside, ahead of the screen being shown.
    loadViewIfNeeded();
    tableView->reloadData();
}

// Bounds are checked at both levels, so a stale index path gives null rather than a bad access.
// With keys {"A", "B"}, section 1, row 0 is the first verb under "B", and section 2 is null.
VerbPtr VerbListTableViewController::verbAt(const kit::IndexPath& indexPath) const {
    if (indexPath.section < 0 || std::size_t(indexPath.section) >= keys.size())
        return nullptr;
    auto it = verbs.find(keys[std::size_t(indexPath.section)]);
    if (it == verbs.end() || indexPath.row < 0 || std::size_t(indexPath.row) >= it->second.size())
        return nullptr;
    return it->second[std::size_t(indexPath.row)];
}

void VerbListTableViewController::configureCell(kit::TableViewCell& cell, const kit::IndexPath& indexPath) {
    if (auto verb = verbAt(indexPath))
        VerbRows::fill(cell, *verb);
}

void VerbListTableViewController::verbFavouriteToggled(const kit::Notification& notification) {
    // Its own swipes have reloaded their row already.
    if (std::any_cast<VerbListTableViewController*>(&notification.object))
        return;
    loadVerbs();
}

int VerbListTableViewController::numberOfSections(kit::TableView&) {
    return int(keys.size());
}

int VerbListTableViewController::numberOfRows(kit::TableView&, int section) {
    if (section < 0 || std::size_t(section) >= keys.size())
        return 0;
    auto it = verbs.find(keys[std::size_t(section)]);
    // A key without an entry counts as an empty section, which agrees with verbAt giving null
    // there.
    return it == verbs.end() ? 0 : int(it->second.size());
}

std::optional<std::string> VerbListTableViewController::titleForHeader(kit::TableView&, int section) {
    if (section < 0 || std::size_t(section) >= keys.size())
        return std::nullopt;
    return keys[std::size_t(section)];
}

std::vector<std::string> VerbListTableViewController::sectionIndexTitles(kit::TableView&) {
    return keys;
}

// The index titles are the keys themselves, so a title's position in keys is its section: with
// {"", "A", "B"}, "B" gives 2. An unknown title gives -1.
int VerbListTableViewController::sectionForSectionIndexTitle(kit::TableView&, const std::string& title, int) {
    auto it = std::find(keys.begin(), keys.end(), title);
    return it == keys.end() ? -1 : int(it - keys.begin());
}

std::shared_ptr<kit::TableViewCell> VerbListTableViewController::cellForRow(kit::TableView& table,
                                                                            const kit::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(VerbRows::cellIdentifier, indexPath);
    configureCell(*cell, indexPath);
    return cell;
}

void VerbListTableViewController::willDisplayCell(kit::TableView&, kit::TableViewCell& cell,
                                                  const kit::IndexPath&) {
    cell.setSeparatorInset({0, 0, 0, 0});
}

void VerbListTableViewController::didEndDisplayingCell(kit::TableView&, kit::TableViewCell& cell,
                                                       const kit::IndexPath&) {
    // VerbRows::fill sets the infinitive as identifier; clearing it here keeps an off-screen cell
    // from still answering to its old verb.
    cell.setAccessibilityIdentifier("");
}

bool VerbListTableViewController::canEditRow(kit::TableView&, const kit::IndexPath&) {
    return true;
}

std::shared_ptr<kit::SwipeActionsConfiguration>
VerbListTableViewController::trailingSwipeActionsConfiguration(kit::TableView&,
                                                               const kit::IndexPath& indexPath) {
    VerbPtr verb = verbAt(indexPath);
    if (!verb)
        return nullptr;
    // Title, colour and image all follow the flag as it stands when the swipe opens, so they agree
    // with one another.
    const bool favourite = verb->isFavourite;
    // The action holds the screen weakly so that it does not keep it alive. shared_from_this
    // requires the controller to be owned by a shared_ptr already.
    std::weak_ptr<VerbListTableViewController> weak =
        std::static_pointer_cast<VerbListTableViewController>(shared_from_this());
    auto action = kit::ContextualAction::make(
        kit::ContextualAction::Style::Normal,
        kit::localizedString(favourite ? "action.favourite.remove" : "action.favourite"),
        [weak, verb, indexPath](kit::ContextualAction&, kit::View*,
                                kit::ContextualAction::Completion completion) {
            auto self = weak.lock();
            if (!self) {
                // The completion is called on both paths, with false when the screen has gone and
                // nothing was toggled.
                completion(false);
                return;
            }
            self->toggleFavourite(verb, indexPath);
            completion(true);
        });
    action->setBackgroundColor(favourite ? kit::Color::systemRed() : kit::Color::lightGray());
    action->setImage(kit::Image::named(favourite ? "remove" : "favourite"));
    return kit::SwipeActionsConfiguration::make({action});
}

// Flips first and writes second, so the row changes at once. For a verb that is not a favourite,
// the flag becomes true, the row reloads and true is written; if the write fails, the flag returns
// to false and the row reloads without animation. The Verb is shared by pointer, so a conjugation
// screen holding the same object sees each flip.
void VerbListTableViewController::toggleFavourite(const VerbPtr& verb, const kit::IndexPath& indexPath) {
    tableView->beginUpdates();
    verb->isFavourite = !verb->isFavourite;
    tableView->reloadRows({indexPath}, kit::TableView::RowAnimation::Automatic);
    tableView->endUpdates();
    // A write that failed leaves the mark as the database still has it, as the conjugation
    // screen does with its star; the other screens hear of it either way.
    const auto failure =
        queue ? VerbStore::setFavourite(*queue, verb->id, verb->isFavourite) : VerbStore::Outcome();
    if (failure) {
        std::cout << "Unable to update favourite " << failure->message << std::endl;
        verb->isFavourite = !verb->isFavourite;
        tableView->reloadRows({indexPath}, kit::TableView::RowAnimation::None);
    }
    // Posted with this as the sender so that verbFavouriteToggled can recognise it and skip a full
    // reload. It comes after any flip back, so observers see the final flag.
    kit::NotificationCenter::defaultCenter().postFrom("VerbFavouriteToggled", this,
                                                      kit::UserInfo{{"verb", verb}});
}

void VerbListTableViewController::didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
}

bool VerbListTableViewController::shouldPerformSegue(const std::string&, const std::any&) {
    return true;
}

void VerbListTableViewController::prepareForSegue(kit::StoryboardSegue& segue, const std::any& sender) {
    VerbRows::handOver(segue, sender, *this, *tableView, queue,
                       [this](const kit::IndexPath& path) { return verbAt(path); });
}
