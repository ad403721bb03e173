/*
 * Keeps a table's row counts, heights and cells in step with its data source. A reload reads
 * everything into sections_; row updates and deletions then patch sections_ and visible_ in place,
 * mark the offsets dirty and lay out the rows in sight. Reloads asked for between beginUpdates and
 * endUpdates are gathered and carried out when the outermost pair closes. Selection and the
 * keyboard's row are held as index paths, so a deletion has to move them along with the cells.
 */
#include "kit/ui/lists/TableView.h"

#include "kit/ui/detail/FocusRing.h"
#include "kit/ui/lists/detail/ListLayoutPass.h"
#include "kit/ui/lists/detail/ReusePool.h"
#include "kit/ui/lists/detail/TableHeaderFooterView.h"
#include "kit/ui/lists/detail/TableInteraction.h"
#include "kit/ui/lists/detail/TableSectionIndex.h"
#include "kit/ui/lists/detail/TableSwipe.h"

#include <QPalette>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <utility>

// The table view's data: the sections and row heights read from the data source, row updates and
// deletions, selection and appearance. Row layout, sections, swipe actions and input have files of
// their own (TableViewLayout, TableViewSections, TableViewSwipe, TableViewInput).

namespace kit {

// ---- construction ----

TableView::TableView(Style style)
    : ScrollView(Rect{0, 0, 320, 480}), pass_(std::make_unique<ListLayoutPass>()), style_(style) {
    init();
}

TableView::TableView(const Rect& frame, Style style)
    : ScrollView(frame), pass_(std::make_unique<ListLayoutPass>()), style_(style) {
    init();
}

void TableView::init() {
    interaction_ = std::make_unique<TableInteraction>();
    pool_ = std::make_unique<ReusePool<TableViewCell>>();
    QWidget* w = widget();
    content_ = contentWidget();
    sectionIndex_ = std::make_shared<TableSectionIndex>(this);
    sectionIndex_->widget()->setParent(w);
    sectionIndex_->widget()->hide();
    interaction_->wheelSettle.setSingleShot(true);
    interaction_->wheelSettle.setInterval(180);
    // The widget is the connection's context object, so Qt drops the connection when the widget is
    // destroyed and the captured this is not used after that.
    QObject::connect(&interaction_->wheelSettle, &QTimer::timeout, w, [this] { finishSwipeDrag(); });
    interaction_->previewHold.setSingleShot(true);
    interaction_->previewHold.setInterval(int(previewHoldDuration * 1000));
    QObject::connect(&interaction_->previewHold, &QTimer::timeout, w, [this] {
        TableInteraction& in = *interaction_;
        // The press may have changed while the timer ran, so the state is checked again here.
        if (in.mode != TableInteraction::Mode::Pending || !in.pressRow || swipe_)
            return;
        unhighlightPressedRow();
        // When no preview can be shown, the mode stays Pending and the press goes on as an
        // ordinary one.
        if (previewRow(*in.pressRow))
            in.mode = TableInteraction::Mode::Previewing;
    });
    // The focused row carries the ring, not the whole table.
    w->setProperty(FocusRing::drawsOwnRingProperty, true);
    const bool grouped = style_ != Style::Plain;
    setBackgroundColor(grouped ? Color::fromRGB255(242, 242, 247)
                               : Color::fromQColor(w->palette().color(QPalette::Base)));
}

TableView::~TableView() {
    *alive_ = false;
    closeSwipeNow();
    // Cells held elsewhere outlive us: they must not reach back to this table.
    for (auto& [ip, cell] : visible_)
        cell->table_ = nullptr;
    pool_->forEach([](TableViewCell& cell) { cell.table_ = nullptr; });
    // Cleared after the back pointers are cut, so a cell destroyed here already has a null table_.
    visible_.clear();
    pool_->clear();
    headers_.clear();
    footers_.clear();
    headerPool_.clear();
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    // sections_ keeps the old content until reloadNow runs, so numberOfRows answers from the
    // previous source until then.
    pass_->setNeedsReload();
    setNeedsLayout();
}

// ---- data ----

int TableView::numberOfRows(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[std::size_t(section)].rows : 0;
}

void TableView::reloadData() {
    pass_->reloadData(*this, [this] { layoutVisible(); });
}

void TableView::reloadNow() {
    closeSwipeNow();
    auto shown = std::move(visible_);
    // A moved-from map has unspecified content, so it is emptied explicitly before endDisplaying
    // runs for the old cells.
    visible_.clear();
    for (auto& [ip, cell] : shown)
        endDisplaying(cell, ip);
    for (auto& [s, h] : headers_)
        headerPool_.push_back(h);
    // Headers and footers share one pool.
    for (auto& [s, f] : footers_)
        headerPool_.push_back(f);
    for (auto& h : headerPool_)
        h->widget()->hide();
    headers_.clear();
    footers_.clear();
    selected_.reset();
    // The keyboard stays on its row where the row is still there: a sheet that changed a
    // setting and reloaded the list gives the focus back to the row it came from.
    const auto keyRow = std::exchange(keyRow_, std::nullopt);
    gapAt_ = {-1, -1};
    gapHeight_ = 0;

    sections_.clear();
    if (dataSource_) {
        // A negative count is taken as none; cast to size_t it would become a huge size.
        const int count = std::max(0, dataSource_->numberOfSections(*this));
        sections_.resize(std::size_t(count));
        for (int s = 0; s < count; ++s) {
            Section& sec = sections_[std::size_t(s)];
            sec.rows = std::max(0, dataSource_->numberOfRows(*this, s));
            sec.header = dataSource_->titleForHeader(*this, s);
            sec.footer = dataSource_->titleForFooter(*this, s);
            sec.heights.resize(std::size_t(sec.rows));
            sec.measured.assign(std::size_t(sec.rows), 0);
            // Heights are asked for while the sections are still being filled, so a delegate that
            // calls numberOfRows for a later section gets 0 here.
            for (int r = 0; r < sec.rows; ++r)
                sec.heights[std::size_t(r)] = resolvedHeight({s, r});
        }
        indexTitles_ = dataSource_->sectionIndexTitles(*this);
    } else {
        indexTitles_.clear();
    }
    // The row is matched by position, not by content: {0, 4} is kept if section 0 still has at
    // least 5 rows and dropped if it has 4.
    if (keyRow && keyRow->section >= 0 && keyRow->section < int(sections_.size()) && keyRow->row >= 0 &&
        keyRow->row < sections_[std::size_t(keyRow->section)].rows)
        keyRow_ = keyRow;
    sectionIndex_->titles = indexTitles_;
    offsetsDirty_ = true;
    updateChrome();
}

// The first usable answer wins: the delegate's height, rowHeight_, the delegate's estimate,
// estimatedRowHeight_, then 44. An exact height may be 0, but an estimate must be above 0. With no
// delegate, rowHeight_ at -1 and estimatedRowHeight_ at 60, the result is 60.
double TableView::resolvedHeight(const IndexPath& ip) {
    if (delegate_)
        if (auto h = delegate_->heightForRow(*this, ip); h && *h >= 0)
            return *h;
    if (rowHeight_ >= 0)
        return rowHeight_;
    if (delegate_)
        if (auto e = delegate_->estimatedHeightForRow(*this, ip); e && *e > 0)
            return *e;
    return estimatedRowHeight_ > 0 ? estimatedRowHeight_ : 44;
}

// ---- updates ----

void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    // Calls nest: at depth 2 this goes to 1 and returns, and at depth 1 it goes to 0 and carries
    // on. A call without a matching beginUpdates returns before the decrement, so the depth can't
    // go negative.
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    auto rows = std::move(pendingReloads_);
    pendingReloads_.clear();
    // The depth is 0 by now, so reloadRows does the work instead of queueing the paths again.
    reloadRows(rows);
}

// Refreshes the cells and heights of existing rows; the row counts are not read again.
void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation) {
    if (updateDepth_ > 0) {
        pendingReloads_.insert(pendingReloads_.end(), indexPaths.begin(), indexPaths.end());
        return;
    }
    for (const IndexPath& ip : indexPaths) {
        // Queued paths are checked here too, against the counts at the time they are carried out.
        if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
            ip.row >= numberOfRows(ip.section))
            continue;
        if (swipe_ && swipe_->row == ip)
            closeSwipeNow();
        if (auto it = visible_.find(ip); it != visible_.end()) {
            // This copy keeps the cell alive once its map entry is erased.
            auto cell = it->second;
            visible_.erase(it);
            endDisplaying(cell, ip);
        }
        Section& s = sections_[std::size_t(ip.section)];
        // Back to 0, as after a full reload, because the height below is resolved afresh.
        s.measured[std::size_t(ip.row)] = 0;
        s.heights[std::size_t(ip.row)] = resolvedHeight(ip);
    }
    offsetsDirty_ = true;
    layoutVisible();
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation) {
    closeSwipeNow();
    auto sorted = indexPaths;
    // Sorts in descending order, so that removing a row does not shift those still to be removed:
    // for rows 1 and 3, row 3 goes first and row 1 keeps its index.
    std::sort(sorted.rbegin(), sorted.rend());
    // A path given twice would otherwise delete the row that has just moved up into its place.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    double removedHeight = 0;
    std::optional<IndexPath> gap;
    for (const IndexPath& ip : sorted) {
        if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
            ip.row >= numberOfRows(ip.section))
            continue;
        Section& s = sections_[std::size_t(ip.section)];
        removedHeight += s.heights[std::size_t(ip.row)];
        // Ends as the lowest valid path, since the order is descending. One gap there stands for
        // all the removed rows.
        gap = ip;
        s.heights.erase(s.heights.begin() + ip.row);
        s.measured.erase(s.measured.begin() + ip.row);
        --s.rows;
        // Cells below move up one row; the deleted row's cell goes back to the pool.
        std::map<IndexPath, std::shared_ptr<TableViewCell>> shifted;
        std::shared_ptr<TableViewCell> deleted;
        for (auto& [p, cell] : visible_) {
            if (p == ip)
                deleted = cell;
            else if (p.section == ip.section && p.row > ip.row)
                shifted[{p.section, p.row - 1}] = cell;
            else
                shifted[p] = cell;
        }
        visible_ = std::move(shifted);
        if (deleted)
            endDisplaying(deleted, ip);
        // Keeps a stored path on its row. After deleting {0, 2}, {0, 5} becomes {0, 4}, {0, 2} is
        // cleared, and {0, 1} and paths in other sections stay.
        auto shift = [&](std::optional<IndexPath>& p) {
            if (!p || p->section != ip.section)
                return;
            if (p->row == ip.row)
                p.reset();
            else if (p->row > ip.row)
                --p->row;
        };
        shift(selected_);
        shift(keyRow_);
    }
    // The data source must agree with what is left; if not, take its word for everything.
    bool consistent = dataSource_ && dataSource_->numberOfSections(*this) == numberOfSections();
    // The source must have dropped the rows before deleteRows is called. If a section of 10 loses
    // 2 here but the source still reports 10, the mismatch with 8 leads to a full reload without
    // animation.
    for (int s = 0; consistent && s < numberOfSections(); ++s)
        consistent = dataSource_->numberOfRows(*this, s) == sections_[std::size_t(s)].rows;
    if (!consistent) {
        reloadData();
        return;
    }
    if (gapAnimation_) {
        gapAnimation_->stop();
        // Deferred deletion keeps the object alive in case one of its own signals is being
        // delivered.
        gapAnimation_->deleteLater();
        gapAnimation_ = nullptr;
    }
    if (gap && animation != RowAnimation::None && widget()->isVisible()) {
        gapAt_ = *gap;
        gapHeight_ = removedHeight;
        gapAnimation_ = new QVariantAnimation(widget());
        // Runs from the total removed height to 0: two rows of 44 start at 88. Each step changes
        // gapHeight_, so the offsets must be worked out again.
        gapAnimation_->setStartValue(removedHeight);
        gapAnimation_->setEndValue(0.0);
        gapAnimation_->setDuration(250);
        gapAnimation_->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(gapAnimation_, &QVariantAnimation::valueChanged, widget(),
                         [this](const QVariant& v) {
                             gapHeight_ = v.toDouble();
                             offsetsDirty_ = true;
                             layoutVisible();
                         });
        QObject::connect(gapAnimation_, &QVariantAnimation::finished, widget(), [this] {
            gapAt_ = {-1, -1};
            gapHeight_ = 0;
            offsetsDirty_ = true;
            layoutVisible();
        });
        gapAnimation_->start();
    } else {
        gapAt_ = {-1, -1};
        gapHeight_ = 0;
    }
    offsetsDirty_ = true;
    layoutVisible();
}

// ---- selection ----

void TableView::selectRow(std::optional<IndexPath> ip, bool animated, ScrollPosition position) {
    // A row out of sight has no cell to update; replacing selected_ is then enough.
    if (selected_)
        if (auto old = cellForRow(*selected_))
            old->setSelected(false, animated);
    selected_ = ip;
    if (!ip)
        return;
    if (position != ScrollPosition::None)
        scrollToRow(*ip, position, animated);
    // Looked up after scrolling, which may have brought the row into sight.
    if (auto cell = cellForRow(*ip))
        cell->setSelected(true, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
    if (auto cell = cellForRow(ip))
        cell->setSelected(false, animated);
    // The cell is unhighlighted in either case, but the stored selection is dropped only if it is
    // this row.
    if (selected_ == ip)
        selected_.reset();
}

bool TableView::previewRow(const IndexPath& ip) {
    if (!previewShow_ || ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
        ip.row >= numberOfRows(ip.section))
        return false;
    auto cell = cellForRow(ip);
    if (!cell)
        return false;
    if (swipe_)
        hideSwipeActions(false);
    keyRow_ = ip;
    updateFocusRing();
    // Calls a copy, so the callable survives if the handler replaces previewShow_ while running.
    auto show = previewShow_;
    show(ip, cell);
    return true;
}

void TableView::updateFocusRing() {
    const bool focused = widget()->hasFocus() && keyboardFocus_;
    // Visits every visible cell, so the ring also leaves the row that had it before.
    for (auto& [ip, cell] : visible_)
        cell->setShowsFocusRing(focused && keyRow_ == ip);
}

void TableView::tapRow(const IndexPath& ip) {
    if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
        ip.row >= numberOfRows(ip.section))
        return;
    // While swipe actions are open, a tap only closes them and selects nothing.
    if (swipe_) {
        hideSwipeActions();
        return;
    }
    // A copy of the shared flag outlives the table. The segue handler may destroy the table, and
    // the flag is then false, which stops the code below from reading delegate_.
    auto alive = alive_;
    selectRow(ip, false);
    keyRow_ = ip;
    updateFocusRing();
    if (selectionSegueHandler_)
        selectionSegueHandler_(ip, cellForRow(ip));
    if (*alive && delegate_)
        delegate_->didSelectRow(*this, ip);
}

// ---- appearance ----

void TableView::setRowHeight(double height) {
    // A negative height counts as unset and lets resolvedHeight go on to the estimates.
    rowHeight_ = height;
    pass_->setNeedsReload();
    setNeedsLayout();
}

void TableView::setEstimatedRowHeight(double height) {
    estimatedRowHeight_ = height;
    pass_->setNeedsReload();
    setNeedsLayout();
}

void TableView::setSectionHeaderTopPadding(double padding) {
    sectionHeaderTopPadding_ = std::max(0.0, padding);
    // Padding leaves the row heights alone, so new offsets are enough and the data source need not
    // be read again.
    offsetsDirty_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    if (separatorStyle_ == style)
        return;
    separatorStyle_ = style;
    setNeedsLayout();
}

} // namespace kit
