#pragma once

#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/IndexPath.h"
#include "store/Verb.h"

#include <any>
#include <functional>
#include <memory>

namespace kit {
class StoryboardSegue;
class TableView;
class TableViewCell;
class ViewController;
} // namespace kit

class VerbDetailTableViewController;

// What the verb lists share: the "VerbCell" row and the hand-over of a row's verb to the
// conjugation screen.
class VerbRows {
public:
    static constexpr const char* cellIdentifier = "VerbCell";

    // Title the infinitive, detail the translation, the infinitive as the accessibility
    // identifier, and the favourite mark, or explicitly none (a reused cell keeps no old mark).
    static void fill(kit::TableViewCell& cell, const Verb& verb);

    // The conjugation screen a segue leads to (the top of its navigation controller), with the
    // split view's display-mode button beside its back button, the queue, and isPeeking false;
    // null when the destination is no such screen.
    static VerbDetailTableViewController* prepareDetail(kit::StoryboardSegue& segue,
                                                        kit::ViewController& source,
                                                        const std::shared_ptr<kit::DatabaseQueue>& queue);

    // The hand-over of a list on "showDetail" (the selected row's verb) and "showDetailPeek" (the
    // sending cell's, as a peek); other segues are left alone. `verbAt` answers the verb of an
    // index path, or null.
    static void handOver(kit::StoryboardSegue& segue, const std::any& sender, kit::ViewController& source,
                         kit::TableView& table, const std::shared_ptr<kit::DatabaseQueue>& queue,
                         const std::function<VerbPtr(const kit::IndexPath&)>& verbAt);
};
