/*
 * Gives sections their header and footer heights, shows those that are in sight, and keeps the
 * surrounding views in place. rebuildOffsets reads the heights to lay out the rows, and
 * placeInSight calls placeHeadersAndFooters and then updateChrome once the cells are placed.
 * Header and footer views come from one shared headerPool_. Replacing a table header or footer
 * view marks the offsets dirty and asks for a new layout.
 */
#include "kit/ui/lists/TableView.h"

#include "kit/ui/lists/detail/TableHeaderFooterView.h"
#include "kit/ui/lists/detail/TableSectionIndex.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

// The table view's section chrome: section headers and footers, the section index, and the
// background, table header and table footer views.

namespace kit {

double TableView::headerHeightFor(const Section& s) const {
    // A section without a title still takes up 18 in tables that are not plain, as spacing with no
    // view in it.
    if (s.header)
        return (style_ == Style::Plain ? 28 : 38) + sectionHeaderTopPadding_;
    return style_ == Style::Plain ? 0 : 18;
}

double TableView::footerHeightFor(const Section& s) const {
    if (!s.footer)
        return style_ == Style::Plain ? 0 : 8;
    // The text is measured in a box so tall that only the wrapping decides the height, so footers
    // depend on the table's width. The font must match the one placeHeadersAndFooters sets, or the
    // text will not fit. A text 33.2 high gives 34 + 14 = 48.
    const QFontMetricsF fm(Font::systemFont(13).toQFont());
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(10.0, frame().width() - 32), 1e6),
                                     Qt::TextWordWrap, QString::fromStdString(*s.footer));
    return std::ceil(r.height()) + 14;
}

Rect TableView::rectForHeader(int section) {
    ensureOffsets();
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = sections_[std::size_t(section)];
    return {0, s.top, frame().width(), s.headerHeight};
}

void TableView::placeHeadersAndFooters() {
    const double top = contentOffset().y;
    const double bottom = top + frame().height();
    const double width = frame().width() - (indexTitles_.empty() ? 0 : TableSectionIndex::width);
    // Reuses a view put back earlier, or makes one; its parent is set only once, as pooled views
    // stay under content_.
    auto take = [this]() {
        std::shared_ptr<TableHeaderFooterView> v;
        if (!headerPool_.empty()) {
            v = headerPool_.back();
            headerPool_.pop_back();
        } else {
            v = std::make_shared<TableHeaderFooterView>();
            v->widget()->setParent(content_);
        }
        return v;
    };
    // Views still in use move from shown to next, so whatever is left in shown at the end has gone
    // out of sight.
    auto sync = [&](std::map<int, std::shared_ptr<TableHeaderFooterView>>& shown, bool header) {
        std::map<int, std::shared_ptr<TableHeaderFooterView>> next;
        for (int s = 0; s < numberOfSections(); ++s) {
            const Section& sec = sections_[std::size_t(s)];
            const auto& title = header ? sec.header : sec.footer;
            const double h = header ? sec.headerHeight : sec.footerHeight;
            if (!title || h <= 0)
                continue;
            // rowTops and heights have no last element in an empty section, so its end is worked
            // out from the top instead.
            const double sectionBottom = sec.rows ? sec.rowTops.back() + sec.heights.back() + sec.footerHeight
                                                  : sec.top + sec.headerHeight + sec.footerHeight;
            // A pinned header follows the offset within its section. With the section at 100, a
            // header of 28 and the footer starting at 400, offset 250 puts it at 250, but offset
            // 390 holds it at 372, where it slides away with the last rows. The inner max keeps
            // the upper limit from falling below the lower, which std::clamp requires.
            double y = header ? sec.top : sectionBottom - sec.footerHeight;
            // Plain tables keep the current section's header pinned to the top.
            if (header && style_ == Style::Plain)
                y = std::clamp(top, sec.top, std::max(sec.top, sectionBottom - sec.footerHeight - h));
            if (y + h <= top || y >= bottom)
                continue;
            std::shared_ptr<TableHeaderFooterView> v;
            if (auto it = shown.find(s); it != shown.end()) {
                v = it->second;
                shown.erase(it);
            } else {
                v = take();
            }
            Label& label = v->label();
            // Both branches set font, colour and background, because a pooled view may last have
            // served the other kind.
            if (header && style_ == Style::Plain) {
                label.setFont(Font::boldSystemFont(15));
                label.setTextColor(std::nullopt);
                v->setBackgroundColor(Color::fromQColor(widget()->palette().color(QPalette::AlternateBase)));
            } else {
                label.setFont(Font::systemFont(13));
                label.setTextColor(Color::gray());
                label.setNumberOfLines(0);
                v->setBackgroundColor(std::nullopt);
            }
            label.setText(*title);
            v->setFrame({0, y, width, h});
            v->layoutIfNeeded();
            v->widget()->show();
            // Raised so that a pinned header covers the cells passing under it.
            v->widget()->raise();
            next[s] = v;
        }
        for (auto& [s, v] : shown) {
            v->widget()->hide();
            headerPool_.push_back(v);
        }
        shown = std::move(next);
    };
    // Headers go first, so views they give up can serve as footers in the same layout.
    sync(headers_, true);
    sync(footers_, false);
}

void TableView::updateChrome() {
    const Rect b = bounds();
    const bool index = !indexTitles_.empty();
    // The section index takes the place of the scroll indicator at the right edge.
    setShowsVerticalScrollIndicator(!index);
    sectionIndex_->setFrame({b.width() - TableSectionIndex::width, 0, TableSectionIndex::width, b.height()});
    sectionIndex_->widget()->setVisible(index);
    sectionIndex_->widget()->raise();
    sectionIndex_->setNeedsDisplay();
    if (backgroundView_) {
        backgroundView_->setFrame({0, 0, b.width(), b.height()});
        backgroundView_->widget()->lower();
    }
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    // The old view is hidden before it loses its parent, and null may be passed to have no
    // background at all.
    if (backgroundView_) {
        backgroundView_->widget()->hide();
        backgroundView_->widget()->setParent(nullptr);
    }
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->widget()->setParent(widget());
        backgroundView_->setFrame({0, 0, frame().width(), frame().height()});
        // Qt hides a widget when its parent changes, so it has to be made visible again unless the
        // view itself is hidden.
        backgroundView_->widget()->setVisible(!backgroundView_->isHidden());
    }
    updateChrome();
}

// slot is the member to fill, passed by reference so that table header and footer share these
// steps. A null view just removes the old one.
void TableView::replaceContentView(std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
    if (slot)
        slot->widget()->setParent(nullptr);
    slot = std::move(view);
    if (slot) {
        slot->widget()->setParent(content_);
        slot->widget()->setVisible(!slot->isHidden());
    }
    // The view's height shifts the rows or the end of the content, so the offsets no longer hold.
    offsetsDirty_ = true;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    replaceContentView(tableHeaderView_, std::move(view));
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    replaceContentView(tableFooterView_, std::move(view));
}

void TableView::tintColorDidChange() {
    View::tintColorDidChange();
    sectionIndex_->setNeedsDisplay();
}

void TableView::jumpToSectionIndex(int index) {
    if (!dataSource_ || index < 0 || index >= int(indexTitles_.size()))
        return;
    // The data source chooses the section, which need not have the same number as the title, so
    // its answer is checked too.
    const int section =
        dataSource_->sectionForSectionIndexTitle(*this, indexTitles_[std::size_t(index)], index);
    if (section < 0 || section >= numberOfSections())
        return;
    // Closed without animation, so no open row is carried along by the jump.
    hideSwipeActions(false);
    setContentOffset({0, rectForHeader(section).y()}, false);
}

} // namespace kit
