/*
 * Works out where each row lies and keeps cells only for the rows in sight, plus the swiped row.
 * rebuildOffsets turns section and row heights into content positions; changes just set
 * offsetsDirty_, and ensureOffsets catches up before a position is read. Scrolling and resizing
 * both lead through layoutVisible and pass_ to placeInSight, which compares visible_ with the
 * scroll offset, returns unneeded cells to pool_, asks the data source for missing ones and then
 * places everything.
 */
#include "kit/ui/lists/TableView.h"

#include "kit/ui/lists/detail/ListLayoutPass.h"
#include "kit/ui/lists/detail/ReusePool.h"
#include "kit/ui/lists/detail/TableSectionIndex.h"
#include "kit/ui/lists/detail/TableSwipe.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

// The table view's rows: their offsets, which rows are in sight, the cells that show them and
// where cells come from and go back to.

namespace kit {

// ---- cell reuse ----

void TableView::registerCellFactory(const std::string& identifier, CellFactory factory) {
    pool_->registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              const IndexPath&) {
    // The index path plays no part in the choice of cell.
    return dequeueReusableCell(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto cell = pool_->dequeue(identifier, content_, [&] {
        return std::make_shared<TableViewCell>(TableViewCell::Style::Default, identifier);
    });
    // Set here because placeInSight sets table_ only on cells it has to move under content_.
    cell->table_ = this;
    return cell;
}

void TableView::rebuildOffsets() {
    // Cleared first, so that a geometry query made while the frames below are set does not start
    // the rebuild again.
    offsetsDirty_ = false;
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (std::size_t si = 0; si < sections_.size(); ++si) {
        Section& s = sections_[si];
        s.top = y;
        s.headerHeight = headerHeightFor(s);
        y += s.headerHeight;
        // heights must already hold an entry for each of the s.rows rows, as it is read without a
        // check. With a table header of 50, a section header of 28 and rows of 44, the section's
        // top is 50, its rows start at 78 and 122, and the next part starts at 166.
        s.rowTops.resize(std::size_t(s.rows));
        for (int r = 0; r < s.rows; ++r) {
            // The gap pushes this row and all that follows down without belonging to any row, so
            // rowAtContentY finds nothing inside it.
            if (gapAt_.section == int(si) && gapAt_.row == r)
                y += gapHeight_;
            s.rowTops[std::size_t(r)] = y;
            y += s.heights[std::size_t(r)];
        }
        // A gap at or past the last row has no row to precede, so it opens between the rows and
        // the footer.
        if (gapAt_.section == int(si) && gapAt_.row >= s.rows)
            y += gapHeight_;
        s.footerHeight = footerHeightFor(s);
        y += s.footerHeight;
    }
    const double footerTop = y;
    contentHeight_ = footerTop;
    // The table footer lies after the last section, so its place is known only now, and its height
    // still has to be added to the content.
    if (tableFooterView_) {
        const Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame({0, footerTop, frame().width(), f.height()});
        contentHeight_ += f.height();
    }
    setContentSize({frame().width(), contentHeight_});
    if (tableHeaderView_) {
        const Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame({0, 0, frame().width(), f.height()});
    }
}

void TableView::ensureOffsets() {
    // A reload waits while a layout is running, because placeInSight calls in here through
    // rectForRow while it holds references into sections_. Otherwise it comes before the rebuild,
    // which needs the new sections.
    if (!pass_->isLaying() && pass_->takeReload())
        reloadNow();
    if (offsetsDirty_)
        rebuildOffsets();
}

double TableView::contentHeight() {
    ensureOffsets();
    return contentHeight_;
}

// ---- geometry queries ----

std::optional<IndexPath> TableView::rowAtContentY(double y) {
    ensureOffsets();
    // The last section starting at or above y, then the last row starting at or above y.
    auto sit = std::upper_bound(sections_.begin(), sections_.end(), y,
                                [](double v, const Section& s) { return v < s.top; });
    // Above the first section lies the table header view.
    if (sit == sections_.begin())
        return std::nullopt;
    // Where sections without any height share a top, the last one starting there is taken: with
    // tops 0, 100 and 100, y 100 belongs to the third.
    --sit;
    const Section& s = *sit;
    if (s.rows == 0)
        return std::nullopt;
    auto rit = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), y);
    if (rit == s.rowTops.begin())
        return std::nullopt; // in the header
    // upper_bound gives the first row starting below y, so the one before it is meant: with tops
    // 28, 72 and 116, y 80 finds index 2 and r is 1. A row's bottom edge already belongs to what
    // follows it.
    const int r = int(rit - s.rowTops.begin()) - 1;
    if (y >= s.rowTops[std::size_t(r)] + s.heights[std::size_t(r)])
        return std::nullopt; // in the footer (or a closing gap)
    return IndexPath{int(sit - sections_.begin()), r};
}

std::optional<IndexPath> TableView::indexPathForRow(Point point) {
    if (point.x < 0 || point.x >= frame().width())
        return std::nullopt;
    return rowAtContentY(point.y);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    return pathOf(visible_, cell);
}

Rect TableView::rectForRow(const IndexPath& ip) {
    ensureOffsets();
    // Checked after ensureOffsets, as a reload there can change the counts. A path out of range
    // gives an empty rectangle, by which scrollToRow knows to do nothing.
    if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
        ip.row >= numberOfRows(ip.section))
        return {};
    const Section& s = sections_[std::size_t(ip.section)];
    return {0, s.rowTops[std::size_t(ip.row)], frame().width(), s.heights[std::size_t(ip.row)]};
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) const {
    // Knows only the rows that have a cell now, so callers must expect null for the others.
    return viewAt(visible_, ip);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    return allViews(visible_);
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    return allPaths(visible_);
}

std::size_t TableView::materializedCellCount() const {
    return visible_.size() + pool_->pooledCount();
}

// ---- layout ----

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (pass_->takeReload())
        reloadNow();
    offsetsDirty_ = true; // header/footer heights depend on the width
    layoutVisible();
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->widget()->hide();
    // A cell must not come back for another row still shifted by a swipe.
    cell->setSwipeOffset(0);
    pool_->put(cell);
}

void TableView::endDisplaying(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    // The delegate hears of it before the cell enters the pool, while it still belongs to this row
    // alone.
    if (delegate_)
        delegate_->didEndDisplayingCell(*this, *cell, ip);
    enqueue(cell);
}

void TableView::placeCell(TableViewCell& cell, const IndexPath& ip) {
    // ip is used as an index unchecked, so it must be valid and the offsets up to date.
    const Section& s = sections_[std::size_t(ip.section)];
    const double inset = indexTitles_.empty() ? 0 : TableSectionIndex::width;
    // The inset keeps the row's content clear of the section index. A change of inset leaves the
    // frame as it was, so a new layout has to be asked for.
    if (cell.trailingInset_ != inset) {
        cell.trailingInset_ = inset;
        cell.setNeedsLayout();
    }
    cell.setFrame({0, s.rowTops[std::size_t(ip.row)], frame().width(), s.heights[std::size_t(ip.row)]});
    cell.layoutIfNeeded();
}

void TableView::contentOffsetDidChange() {
    layoutVisible();
}

void TableView::layoutVisible() {
    pass_->run(
        *this, [this] { reloadNow(); }, [this] { placeInSight(); });
}

void TableView::placeInSight() {
    if (offsetsDirty_)
        rebuildOffsets();
    const double width = frame().width();
    const double height = frame().height();
    const bool selfSizing = rowHeight_ < 0;

    // Measuring a new cell can change heights and with them the rows in sight, so the choice is
    // made again, at most four times.
    for (int pass = 0; pass < 4; ++pass) {
        double top = contentOffset().y;
        // Keep within range after content changes.
        const double maxY = std::max(0.0, contentHeight() - height);
        // With content 900 high in a view of 500, an offset of 600 becomes 400; content shorter
        // than the view goes back to 0.
        if (top > maxY) {
            top = maxY;
            scrollToY(top);
        }
        const double bottom = top + height;

        // Which rows are in sight.
        std::vector<IndexPath> wanted;
        auto sit = std::upper_bound(sections_.begin(), sections_.end(), top,
                                    [](double v, const Section& s) { return v < s.top; });
        int si = sit == sections_.begin() ? 0 : int(sit - sections_.begin()) - 1;
        for (; si < numberOfSections(); ++si) {
            const Section& s = sections_[std::size_t(si)];
            if (s.top >= bottom)
                break;
            auto rit = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), top);
            // Starts at the row that may be cut by the top edge. With top 100 and rows of 44 at 60
            // and 104, the first ends at 104 and is still wanted; had it ended at 100 it would be
            // left out.
            int r = rit == s.rowTops.begin() ? 0 : int(rit - s.rowTops.begin()) - 1;
            for (; r < s.rows && s.rowTops[std::size_t(r)] < bottom; ++r)
                if (s.rowTops[std::size_t(r)] + s.heights[std::size_t(r)] > top)
                    wanted.push_back({si, r});
        }

        // Rows gone from sight give their cells back first, so the new rows can reuse them.
        for (auto it = visible_.begin(); it != visible_.end();) {
            // binary_search needs wanted in order, which it is, since sections and rows were
            // walked upwards. The swiped row keeps its cell even out of sight, because
            // layoutSwipeButtons closes the swipe when it finds none.
            if (!std::binary_search(wanted.begin(), wanted.end(), it->first) &&
                !(swipe_ && swipe_->row == it->first)) {
                // Path and cell are copied before the erase destroys the entry, and the row is
                // gone from visible_ by the time the delegate is called.
                auto [ip, cell] = *it;
                it = visible_.erase(it);
                endDisplaying(cell, ip);
            } else {
                ++it;
            }
        }

        // The first row in sight keeps its place on screen when heights above it change.
        std::optional<IndexPath> anchor = wanted.empty() ? std::nullopt : std::optional(wanted.front());
        const double anchorShift = anchor ? rectForRow(*anchor).y() - top : 0;

        bool heightsChanged = false;
        for (const IndexPath& ip : wanted) {
            auto cell = cellForRow(ip);
            if (!cell) {
                // A row for which no cell can be had stays blank and is asked for again at the
                // next layout.
                if (!dataSource_)
                    continue;
                cell = dataSource_->cellForRow(*this, ip);
                if (!cell)
                    continue;
                // A cell the data source made itself, rather than dequeued, still needs its parent
                // and its table.
                if (cell->widget()->parentWidget() != content_) {
                    cell->widget()->setParent(content_);
                    cell->table_ = this;
                }
                // Entered before the delegate is called, so that cellForRow already finds the
                // cell.
                visible_[ip] = cell;
                cell->setSelected(selected_ == ip);
                if (delegate_)
                    delegate_->willDisplayCell(*this, *cell, ip);
                Section& s = sections_[std::size_t(ip.section)];
                // Only rows of automatic height not yet measured are measured, and a height of 0
                // or more from the delegate takes precedence.
                if (selfSizing && !s.measured[std::size_t(ip.row)] &&
                    !(delegate_ && delegate_->heightForRow(*this, ip).value_or(-1) >= 0)) {
                    // The cell gets its real width first, then is asked for its height. A cell
                    // wanting 61.3 gives 62; against an estimate of 44 that is a change, while
                    // differences up to half a unit are let go.
                    cell->setFrame(
                        {0, s.rowTops[std::size_t(ip.row)], width, s.heights[std::size_t(ip.row)]});
                    const double h = std::ceil(cell->sizeThatFits({width, 0}).height);
                    s.measured[std::size_t(ip.row)] = 1;
                    if (std::abs(h - s.heights[std::size_t(ip.row)]) > 0.5) {
                        s.heights[std::size_t(ip.row)] = h;
                        heightsChanged = true;
                    }
                }
                cell->widget()->show();
            }
        }
        if (heightsChanged) {
            rebuildOffsets();
            // An anchor at 480 with the offset at 500 has a shift of -20; if it moves to 510, the
            // offset becomes 530 and the row looks unmoved.
            if (anchor)
                scrollToY(rectForRow(*anchor).y() - anchorShift);
            continue; // rows in sight may differ now
        }
        break;
    }

    // Place what is shown.
    const bool focused = widget()->hasFocus() && keyboardFocus_;
    for (auto& [ip, cell] : visible_) {
        cell->setShowsFocusRing(focused && keyRow_ == ip);
        placeCell(*cell, ip);
        const bool lastInTable =
            ip.section == numberOfSections() - 1 && ip.row == numberOfRows(ip.section) - 1;
        // Setting a property does not repaint by itself, hence the update below.
        cell->widget()->setProperty("kitSeparator",
                                    separatorStyle_ == SeparatorStyle::SingleLine && !lastInTable);
        cell->widget()->update();
    }
    // The order here sets the stacking: section headers and footers are raised above the cells,
    // the table header above those, then the swipe buttons.
    placeHeadersAndFooters();
    if (tableHeaderView_)
        tableHeaderView_->widget()->raise();
    if (swipe_)
        layoutSwipeButtons();
    updateChrome();
}

// ---- scrolling ----

void TableView::scrollToRow(const IndexPath& ip, ScrollPosition position, bool animated) {
    const Rect r = rectForRow(ip);
    if (r.isEmpty())
        return;
    const double h = frame().height();
    double y = contentOffset().y;
    // Pinned headers cover the top of the section's rows.
    const double pinned = style_ == Style::Plain ? sections_[std::size_t(ip.section)].headerHeight : 0;
    // None moves as little as possible. In a view of 500 with a pinned header of 28, a row at 100
    // to 144 seen from offset 120 scrolls to 72, and a row at 700 to 744 scrolls to 244. A row
    // already in full view leaves the offset alone.
    switch (position) {
    case ScrollPosition::Top:
        y = r.minY() - pinned;
        break;
    case ScrollPosition::Middle:
        y = r.midY() - h / 2;
        break;
    case ScrollPosition::Bottom:
        y = r.maxY() - h;
        break;
    case ScrollPosition::None:
        if (r.minY() - pinned < y)
            y = r.minY() - pinned;
        else if (r.maxY() > y + h)
            y = r.maxY() - h;
        break;
    }
    setContentOffset({0, y}, animated);
}

} // namespace kit
