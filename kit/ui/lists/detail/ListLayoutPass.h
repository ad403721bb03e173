#pragma once

#include "kit/ui/View.h"

#include <utility>

namespace kit {

// When a list reads its data source again and lays out the views in sight. A reload asked for
// during a layout pass is left to the next one, since the pass may be what asked (a data source
// answering a cell request); a hidden list reads its data but makes no views until it is shown.
class ListLayoutPass {
public:
    bool needsReload() const { return needsReload_; }
    void setNeedsReload() { needsReload_ = true; }
    // Whether the data is stale, which it no longer is once the caller has read it again.
    bool takeReload() { return std::exchange(needsReload_, false); }
    bool isLaying() const { return laying_; }

    // The data is stale: laid out now, or by the next pass when one is under way.
    template <class Layout> void reloadData(View& list, Layout&& layout) {
        needsReload_ = true;
        if (laying_)
            list.setNeedsLayout();
        else
            layout();
    }

    // One pass: `reload` if the data is stale, then `place` unless the list is hidden, which
    // leaves it to `shown`. False when nothing was placed (hidden, or a pass already under way).
    template <class Reload, class Place> bool run(const View& list, Reload&& reload, Place&& place) {
        if (laying_)
            return false;
        laying_ = true;
        if (takeReload())
            reload();
        const bool hidden = list.isHidden();
        if (hidden)
            deferred_ = true;
        else
            place();
        laying_ = false;
        return !hidden;
    }

    // The list was shown: the pass it missed while hidden.
    template <class Layout> void shown(Layout&& layout) {
        if (std::exchange(deferred_, false))
            layout();
    }

private:
    bool needsReload_ = true;
    bool deferred_ = false;
    bool laying_ = false;
};

} // namespace kit
