/*
 * Fills a verb's table row and prepares the conjugation screen for a segue. handOver filters on
 * the segue's identifier, lets prepareDetail find and set up the screen, then works out which row
 * was meant and asks the caller's verbAt for its verb. It keeps no state, so the table, the queue
 * and the lookup come from the calling list.
 */
#include "screens/VerbRows.h"

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/StoryboardSegue.h"
#include "kit/ui/Image.h"
#include "kit/ui/lists/TableView.h"
#include "screens/VerbDetailTableViewController.h"

void VerbRows::fill(kit::TableViewCell& cell, const Verb& verb) {
    cell.textLabel()->setText(verb.french);
    // The detail label can be null, in which case the translation is left out.
    if (auto* detail = cell.detailTextLabel())
        detail->setText(verb.translation());
    cell.setAccessibilityIdentifier(verb.french);
    cell.imageView()->setImage(verb.isFavourite ? kit::Image::named("ic_favorite_list") : nullptr);
    cell.setNeedsLayout();
}

VerbDetailTableViewController* VerbRows::prepareDetail(kit::StoryboardSegue& segue,
                                                       kit::ViewController& source,
                                                       const std::shared_ptr<kit::DatabaseQueue>& queue) {
    auto* navigation = dynamic_cast<kit::NavigationController*>(segue.destination().get());
    auto* detail =
        navigation ? dynamic_cast<VerbDetailTableViewController*>(navigation->topViewController()) : nullptr;
    if (!detail)
        return nullptr;
    auto* split = source.splitViewController();
    // Outside a split view the left button is explicitly cleared.
    detail->navigationItem().setLeftBarButtonItem(split ? split->displayModeButtonItem() : nullptr);
    detail->navigationItem().setLeftItemsSupplementBackButton(true);
    detail->queue = queue;
    detail->isPeeking = false;
    return detail;
}

void VerbRows::handOver(kit::StoryboardSegue& segue, const std::any& sender, kit::ViewController& source,
                        kit::TableView& table, const std::shared_ptr<kit::DatabaseQueue>& queue,
                        const std::function<VerbPtr(const kit::IndexPath&)>& verbAt) {
    const bool peek = segue.identifier() == "showDetailPeek";
    if (!peek && segue.identifier() != "showDetail")
        return;
    auto* detail = prepareDetail(segue, source, queue);
    if (!detail)
        return;
    std::optional<kit::IndexPath> row;
    if (peek) {
        detail->isPeeking = true;
        // Matches only a sender stored as a plain kit::TableViewCell pointer; with anything else
        // the row stays empty.
        if (auto* const* cell = std::any_cast<kit::TableViewCell*>(&sender))
            row = table.indexPathForCell(*cell);
    } else {
        row = table.indexPathForSelectedRow();
    }
    // Without a row or a verb, selectedVerb is left as it was, though the queue and isPeeking are
    // already set.
    if (row)
        if (auto verb = verbAt(*row))
            detail->selectedVerb = verb;
}
