#include "kit/ui/lists/TableView.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
constexpr double kIndexWidth = 20;
constexpr double kSwipeButtonMinWidth = 74;
constexpr double kDragThreshold = 8;
constexpr double kFullSwipeShare = 0.6;

// One button of the revealed swipe actions: colour, white icon above a white title.
class SwipeButton : public QAbstractButton {
public:
    SwipeButton(std::shared_ptr<ContextualAction> action, QWidget* parent)
        : QAbstractButton(parent), action_(std::move(action)) {
        setText(QString::fromStdString(action_->title()));
        setObjectName(QString::fromStdString(action_->title()));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), action_->backgroundColor().toQColor());
        const bool hasTitle = !action_->title().empty();
        double y = height() / 2.0;
        if (auto img = action_->image()) {
            const double side = 22;
            const double top = hasTitle ? y - side - 1 : y - side / 2;
            img->draw(p, QRectF((width() - side) / 2, top, side, side), Color::white());
            y = top + side + 2;
        }
        if (hasTitle) {
            p.setPen(Qt::white);
            QFont f = font();
            f.setPixelSize(13);
            p.setFont(f);
            const QRectF r = action_->image() ? QRectF(0, y, width(), 18) : QRectF(rect());
            p.drawText(r, Qt::AlignHCenter | (action_->image() ? Qt::AlignTop : Qt::AlignVCenter), text());
        }
        if (hasFocus()) {
            p.setPen(QPen(Qt::white, 2, Qt::DotLine));
            p.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
    }

private:
    std::shared_ptr<ContextualAction> action_;
};
} // namespace

// Section header or footer title.
class TableView::HeaderFooter : public View {
public:
    HeaderFooter() : label_(std::make_shared<Label>()) { addSubview(label_); }
    Label& label() { return *label_; }

protected:
    void layoutSubviews() override {
        View::layoutSubviews();
        const Rect b = bounds();
        const double h = label_->sizeThatFits({b.width() - 32, 0}).height;
        label_->setFrame({16, std::max(0.0, b.height() - h - 6), std::max(0.0, b.width() - 32), h});
    }

private:
    std::shared_ptr<Label> label_;
};

// The column of index titles down the right edge; a press or drag jumps to the title under it.
class TableView::SectionIndex : public View {
public:
    explicit SectionIndex(TableView* table) : table_(table) {}
    std::vector<std::string> titles;

    int indexAt(double y) const {
        if (titles.empty())
            return -1;
        const double step = itemHeight();
        const double top = (frame().height() - step * double(titles.size())) / 2;
        return std::clamp(int(std::floor((y - top) / step)), 0, int(titles.size()) - 1);
    }

protected:
    double itemHeight() const {
        return titles.empty() ? 0 : std::min(16.0, frame().height() / double(titles.size()));
    }
    void draw(QPainter& p) override {
        const double step = itemHeight();
        const double top = (frame().height() - step * double(titles.size())) / 2;
        QFont f = p.font();
        f.setPixelSize(std::max(6, int(std::min(11.0, step - 2))));
        f.setBold(true);
        p.setFont(f);
        p.setPen(tintColor().toQColor());
        for (std::size_t i = 0; i < titles.size(); ++i)
            p.drawText(QRectF(0, top + step * double(i), frame().width(), step), Qt::AlignCenter,
                       QString::fromStdString(titles[i]));
    }
    bool handleEvent(QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (e->type() == QEvent::MouseButtonPress || (me->buttons() & Qt::LeftButton)) {
                const int i = indexAt(me->position().y());
                if (i >= 0 && i != last_)
                    table_->jumpToSectionIndex(i);
                last_ = i;
            }
            e->accept();
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            last_ = -1;
            e->accept();
            return true;
        }
        return false;
    }

private:
    TableView* table_;
    int last_ = -1;
};

struct TableView::Swipe {
    IndexPath row;
    std::shared_ptr<SwipeActionsConfiguration> config;
    QWidget* overlay = nullptr;
    std::vector<QAbstractButton*> buttons;
    double reveal = 0;
    QVariantAnimation* animation = nullptr;
};

// Pointer and wheel state between events.
class TableView::Interaction {
public:
    enum class Mode { None, Pending, Scrolling, Swiping };
    Mode mode = Mode::None;
    QPointF pressPos;
    std::optional<IndexPath> pressRow;
    double startOffset = 0;
    double startReveal = 0;
    double wheelReveal = 0;
    QTimer wheelSettle;
};

// ---- construction ----

TableView::TableView(Style style) : ScrollView(Rect{0, 0, 320, 480}), style_(style) {
    init();
}

TableView::TableView(const Rect& frame, Style style) : ScrollView(frame), style_(style) {
    init();
}

void TableView::init() {
    interaction_ = std::make_unique<Interaction>();
    QWidget* w = widget();
    content_ = contentWidget();
    sectionIndex_ = std::make_shared<SectionIndex>(this);
    sectionIndex_->widget()->setParent(w);
    sectionIndex_->widget()->hide();
    interaction_->wheelSettle.setSingleShot(true);
    interaction_->wheelSettle.setInterval(180);
    QObject::connect(&interaction_->wheelSettle, &QTimer::timeout, w, [this] { finishSwipeDrag(); });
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
    pool_.forEach([](TableViewCell& cell) { cell.table_ = nullptr; });
    visible_.clear();
    pool_.clear();
    headers_.clear();
    footers_.clear();
    headerPool_.clear();
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::registerCellFactory(const std::string& identifier, CellFactory factory) {
    pool_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              const IndexPath&) {
    return dequeueReusableCell(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto cell = pool_.dequeue(identifier, content_, [&] {
        return std::make_shared<TableViewCell>(TableViewCell::Style::Default, identifier);
    });
    cell->table_ = this;
    return cell;
}

// ---- data ----

int TableView::numberOfRows(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[std::size_t(section)].rows : 0;
}

void TableView::reloadData() {
    needsReload_ = true;
    if (laying_) {
        setNeedsLayout();
        return;
    }
    reloadNow();
    layoutVisible();
}

void TableView::reloadNow() {
    needsReload_ = false;
    closeSwipeNow();
    for (auto& [ip, cell] : std::map(visible_))
        enqueue(cell);
    visible_.clear();
    for (auto& [s, h] : headers_)
        headerPool_.push_back(h);
    for (auto& [s, f] : footers_)
        headerPool_.push_back(f);
    for (auto& h : headerPool_)
        h->widget()->hide();
    headers_.clear();
    footers_.clear();
    selected_.reset();
    keyRow_.reset();
    gapAt_ = {-1, -1};
    gapHeight_ = 0;

    sections_.clear();
    if (dataSource_) {
        const int count = std::max(0, dataSource_->numberOfSections(*this));
        sections_.resize(std::size_t(count));
        for (int s = 0; s < count; ++s) {
            Section& sec = sections_[std::size_t(s)];
            sec.rows = std::max(0, dataSource_->numberOfRows(*this, s));
            sec.header = dataSource_->titleForHeader(*this, s);
            sec.footer = dataSource_->titleForFooter(*this, s);
            sec.heights.resize(std::size_t(sec.rows));
            sec.measured.assign(std::size_t(sec.rows), 0);
            for (int r = 0; r < sec.rows; ++r)
                sec.heights[std::size_t(r)] = resolvedHeight({s, r});
        }
        indexTitles_ = dataSource_->sectionIndexTitles(*this);
    } else {
        indexTitles_.clear();
    }
    sectionIndex_->titles = indexTitles_;
    offsetsDirty_ = true;
    updateChrome();
}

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

double TableView::headerHeightFor(const Section& s) const {
    if (s.header)
        return (style_ == Style::Plain ? 28 : 38) + sectionHeaderTopPadding_;
    return style_ == Style::Plain ? 0 : 18;
}

double TableView::footerHeightFor(const Section& s) const {
    if (!s.footer)
        return style_ == Style::Plain ? 0 : 8;
    const QFontMetricsF fm(Font::systemFont(13).toQFont());
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(10.0, frame().width() - 32), 1e6),
                                     Qt::TextWordWrap, QString::fromStdString(*s.footer));
    return std::ceil(r.height()) + 14;
}

void TableView::rebuildOffsets() {
    offsetsDirty_ = false;
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (std::size_t si = 0; si < sections_.size(); ++si) {
        Section& s = sections_[si];
        s.top = y;
        s.headerHeight = headerHeightFor(s);
        y += s.headerHeight;
        s.rowTops.resize(std::size_t(s.rows));
        for (int r = 0; r < s.rows; ++r) {
            if (gapAt_.section == int(si) && gapAt_.row == r)
                y += gapHeight_;
            s.rowTops[std::size_t(r)] = y;
            y += s.heights[std::size_t(r)];
        }
        if (gapAt_.section == int(si) && gapAt_.row >= s.rows)
            y += gapHeight_;
        s.footerHeight = footerHeightFor(s);
        y += s.footerHeight;
    }
    const double footerTop = y;
    contentHeight_ = footerTop;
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
    if (needsReload_ && !laying_)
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
    if (sit == sections_.begin())
        return std::nullopt;
    --sit;
    const Section& s = *sit;
    if (s.rows == 0)
        return std::nullopt;
    auto rit = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), y);
    if (rit == s.rowTops.begin())
        return std::nullopt; // in the header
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
    if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
        ip.row >= numberOfRows(ip.section))
        return {};
    const Section& s = sections_[std::size_t(ip.section)];
    return {0, s.rowTops[std::size_t(ip.row)], frame().width(), s.heights[std::size_t(ip.row)]};
}

Rect TableView::rectForHeader(int section) {
    ensureOffsets();
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = sections_[std::size_t(section)];
    return {0, s.top, frame().width(), s.headerHeight};
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) const {
    return viewAt(visible_, ip);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    return allViews(visible_);
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    return allPaths(visible_);
}

std::size_t TableView::materializedCellCount() const {
    return visible_.size() + pool_.pooledCount();
}

// ---- layout ----

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (needsReload_)
        reloadNow();
    offsetsDirty_ = true; // header/footer heights depend on the width
    layoutVisible();
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->widget()->hide();
    cell->setSwipeOffset(0);
    pool_.put(cell);
}

void TableView::placeCell(TableViewCell& cell, const IndexPath& ip) {
    const Section& s = sections_[std::size_t(ip.section)];
    const double inset = indexTitles_.empty() ? 0 : kIndexWidth;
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
    if (laying_)
        return;
    laying_ = true;
    if (needsReload_)
        reloadNow();
    if (offsetsDirty_)
        rebuildOffsets();
    const double width = frame().width();
    const double height = frame().height();
    const bool selfSizing = rowHeight_ < 0;

    for (int pass = 0; pass < 4; ++pass) {
        double top = contentOffset().y;
        // Keep within range after content changes.
        const double maxY = std::max(0.0, contentHeight() - height);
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
            int r = rit == s.rowTops.begin() ? 0 : int(rit - s.rowTops.begin()) - 1;
            for (; r < s.rows && s.rowTops[std::size_t(r)] < bottom; ++r)
                if (s.rowTops[std::size_t(r)] + s.heights[std::size_t(r)] > top)
                    wanted.push_back({si, r});
        }

        // Rows gone from sight give their cells back first, so the new rows can reuse them.
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (!std::binary_search(wanted.begin(), wanted.end(), it->first) &&
                !(swipe_ && swipe_->row == it->first)) {
                enqueue(it->second);
                it = visible_.erase(it);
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
                if (!dataSource_)
                    continue;
                cell = dataSource_->cellForRow(*this, ip);
                if (!cell)
                    continue;
                if (cell->widget()->parentWidget() != content_) {
                    cell->widget()->setParent(content_);
                    cell->table_ = this;
                }
                visible_[ip] = cell;
                cell->setSelected(selected_ == ip);
                if (delegate_)
                    delegate_->willDisplayCell(*this, *cell, ip);
                Section& s = sections_[std::size_t(ip.section)];
                if (selfSizing && !s.measured[std::size_t(ip.row)] &&
                    !(delegate_ && delegate_->heightForRow(*this, ip).value_or(-1) >= 0)) {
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
            if (anchor)
                scrollToY(rectForRow(*anchor).y() - anchorShift);
            continue; // rows in sight may differ now
        }
        break;
    }

    // Place what is shown.
    for (auto& [ip, cell] : visible_) {
        placeCell(*cell, ip);
        const bool lastInTable =
            ip.section == numberOfSections() - 1 && ip.row == numberOfRows(ip.section) - 1;
        cell->widget()->setProperty("kitSeparator",
                                    separatorStyle_ == SeparatorStyle::SingleLine && !lastInTable);
        cell->widget()->update();
    }
    placeHeadersAndFooters();
    if (tableHeaderView_)
        tableHeaderView_->widget()->raise();
    if (swipe_)
        layoutSwipeButtons();
    updateChrome();
    laying_ = false;
}

void TableView::placeHeadersAndFooters() {
    const double top = contentOffset().y;
    const double bottom = top + frame().height();
    const double width = frame().width() - (indexTitles_.empty() ? 0 : kIndexWidth);
    auto take = [this]() {
        std::shared_ptr<HeaderFooter> v;
        if (!headerPool_.empty()) {
            v = headerPool_.back();
            headerPool_.pop_back();
        } else {
            v = std::make_shared<HeaderFooter>();
            v->widget()->setParent(content_);
        }
        return v;
    };
    auto sync = [&](std::map<int, std::shared_ptr<HeaderFooter>>& shown, bool header) {
        std::map<int, std::shared_ptr<HeaderFooter>> next;
        for (int s = 0; s < numberOfSections(); ++s) {
            const Section& sec = sections_[std::size_t(s)];
            const auto& title = header ? sec.header : sec.footer;
            const double h = header ? sec.headerHeight : sec.footerHeight;
            if (!title || h <= 0)
                continue;
            const double sectionBottom = sec.rows ? sec.rowTops.back() + sec.heights.back() + sec.footerHeight
                                                  : sec.top + sec.headerHeight + sec.footerHeight;
            double y = header ? sec.top : sectionBottom - sec.footerHeight;
            // Plain tables keep the current section's header pinned to the top.
            if (header && style_ == Style::Plain)
                y = std::clamp(top, sec.top, std::max(sec.top, sectionBottom - sec.footerHeight - h));
            if (y + h <= top || y >= bottom)
                continue;
            std::shared_ptr<HeaderFooter> v;
            if (auto it = shown.find(s); it != shown.end()) {
                v = it->second;
                shown.erase(it);
            } else {
                v = take();
            }
            Label& label = v->label();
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
            v->widget()->raise();
            next[s] = v;
        }
        for (auto& [s, v] : shown) {
            v->widget()->hide();
            headerPool_.push_back(v);
        }
        shown = std::move(next);
    };
    sync(headers_, true);
    sync(footers_, false);
}

void TableView::updateChrome() {
    const Rect b = bounds();
    const bool index = !indexTitles_.empty();
    setShowsVerticalScrollIndicator(!index);
    sectionIndex_->setFrame({b.width() - kIndexWidth, 0, kIndexWidth, b.height()});
    sectionIndex_->widget()->setVisible(index);
    sectionIndex_->widget()->raise();
    sectionIndex_->setNeedsDisplay();
    if (backgroundView_) {
        backgroundView_->setFrame({0, 0, b.width(), b.height()});
        backgroundView_->widget()->lower();
    }
}

// ---- updates ----

void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    auto rows = std::move(pendingReloads_);
    pendingReloads_.clear();
    reloadRows(rows);
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation) {
    if (updateDepth_ > 0) {
        pendingReloads_.insert(pendingReloads_.end(), indexPaths.begin(), indexPaths.end());
        return;
    }
    for (const IndexPath& ip : indexPaths) {
        if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
            ip.row >= numberOfRows(ip.section))
            continue;
        if (swipe_ && swipe_->row == ip)
            closeSwipeNow();
        if (auto it = visible_.find(ip); it != visible_.end()) {
            enqueue(it->second);
            visible_.erase(it);
        }
        Section& s = sections_[std::size_t(ip.section)];
        s.measured[std::size_t(ip.row)] = 0;
        s.heights[std::size_t(ip.row)] = resolvedHeight(ip);
    }
    offsetsDirty_ = true;
    layoutVisible();
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation) {
    closeSwipeNow();
    auto sorted = indexPaths;
    std::sort(sorted.rbegin(), sorted.rend());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    double removedHeight = 0;
    std::optional<IndexPath> gap;
    for (const IndexPath& ip : sorted) {
        if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
            ip.row >= numberOfRows(ip.section))
            continue;
        Section& s = sections_[std::size_t(ip.section)];
        removedHeight += s.heights[std::size_t(ip.row)];
        gap = ip;
        s.heights.erase(s.heights.begin() + ip.row);
        s.measured.erase(s.measured.begin() + ip.row);
        --s.rows;
        // Cells below move up one row; the deleted row's cell goes back to the pool.
        std::map<IndexPath, std::shared_ptr<TableViewCell>> shifted;
        for (auto& [p, cell] : visible_) {
            if (p == ip)
                enqueue(cell);
            else if (p.section == ip.section && p.row > ip.row)
                shifted[{p.section, p.row - 1}] = cell;
            else
                shifted[p] = cell;
        }
        visible_ = std::move(shifted);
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
    for (int s = 0; consistent && s < numberOfSections(); ++s)
        consistent = dataSource_->numberOfRows(*this, s) == sections_[std::size_t(s)].rows;
    if (!consistent) {
        reloadData();
        return;
    }
    if (gapAnimation_) {
        gapAnimation_->stop();
        gapAnimation_->deleteLater();
        gapAnimation_ = nullptr;
    }
    if (gap && animation != RowAnimation::None && widget()->isVisible()) {
        gapAt_ = *gap;
        gapHeight_ = removedHeight;
        gapAnimation_ = new QVariantAnimation(widget());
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
    if (selected_)
        if (auto old = cellForRow(*selected_))
            old->setSelected(false, animated);
    selected_ = ip;
    if (!ip)
        return;
    if (position != ScrollPosition::None)
        scrollToRow(*ip, position, animated);
    if (auto cell = cellForRow(*ip))
        cell->setSelected(true, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
    if (auto cell = cellForRow(ip))
        cell->setSelected(false, animated);
    if (selected_ == ip)
        selected_.reset();
}

void TableView::tapRow(const IndexPath& ip) {
    if (!allowsSelection_ || ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
        ip.row >= numberOfRows(ip.section))
        return;
    if (swipe_) {
        hideSwipeActions();
        return;
    }
    auto alive = alive_;
    selectRow(ip, false);
    keyRow_ = ip;
    if (selectionSegueHandler_)
        selectionSegueHandler_(ip, cellForRow(ip));
    if (*alive && delegate_)
        delegate_->didSelectRow(*this, ip);
}

// ---- appearance ----

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setEstimatedRowHeight(double height) {
    estimatedRowHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderTopPadding(double padding) {
    sectionHeaderTopPadding_ = std::max(0.0, padding);
    offsetsDirty_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    if (separatorStyle_ == style)
        return;
    separatorStyle_ = style;
    setNeedsLayout();
}

void TableView::setSeparatorColor(const Color& color) {
    separatorColor_ = color;
    setNeedsLayout();
}

void TableView::setSeparatorInset(const EdgeInsets& insets) {
    separatorInset_ = insets;
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) {
        backgroundView_->widget()->hide();
        backgroundView_->widget()->setParent(nullptr);
    }
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->widget()->setParent(widget());
        backgroundView_->setFrame({0, 0, frame().width(), frame().height()});
        backgroundView_->widget()->setVisible(!backgroundView_->isHidden());
    }
    updateChrome();
}

void TableView::replaceContentView(std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
    if (slot)
        slot->widget()->setParent(nullptr);
    slot = std::move(view);
    if (slot) {
        slot->widget()->setParent(content_);
        slot->widget()->setVisible(!slot->isHidden());
    }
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

// ---- scrolling ----

void TableView::scrollToRow(const IndexPath& ip, ScrollPosition position, bool animated) {
    const Rect r = rectForRow(ip);
    if (r.isEmpty())
        return;
    const double h = frame().height();
    double y = contentOffset().y;
    // Pinned headers cover the top of the section's rows.
    const double pinned = style_ == Style::Plain ? sections_[std::size_t(ip.section)].headerHeight : 0;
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

void TableView::jumpToSectionIndex(int index) {
    if (!dataSource_ || index < 0 || index >= int(indexTitles_.size()))
        return;
    const int section =
        dataSource_->sectionForSectionIndexTitle(*this, indexTitles_[std::size_t(index)], index);
    if (section < 0 || section >= numberOfSections())
        return;
    hideSwipeActions(false);
    setContentOffset({0, rectForHeader(section).y()}, false);
}

// ---- swipe actions ----

double TableView::swipeActionsWidth() const {
    if (!swipe_)
        return 0;
    double w = 0;
    QFont f = widget()->font();
    f.setPixelSize(13);
    QFontMetricsF fm(f);
    for (auto& a : swipe_->config->actions())
        w += std::max(kSwipeButtonMinWidth, fm.horizontalAdvance(QString::fromStdString(a->title())) + 24);
    return w;
}

bool TableView::showTrailingSwipeActions(const IndexPath& ip, bool animated) {
    if (swipe_ && swipe_->row == ip)
        return true;
    hideSwipeActions(false);
    beginSwipeDrag(ip);
    if (!swipe_)
        return false;
    setSwipeReveal(swipeActionsWidth(), animated);
    return true;
}

void TableView::beginSwipeDrag(const IndexPath& ip) {
    if (!delegate_ || !cellForRow(ip))
        return;
    auto config = delegate_->trailingSwipeActionsConfiguration(*this, ip);
    if (!config || config->actions().empty())
        return;
    swipe_ = std::make_unique<Swipe>();
    swipe_->row = ip;
    swipe_->config = config;
    swipe_->overlay = new QWidget(content_);
    swipe_->overlay->setObjectName(QStringLiteral("swipeActions"));
    for (std::size_t i = 0; i < config->actions().size(); ++i) {
        auto* b = new SwipeButton(config->actions()[i], swipe_->overlay);
        QObject::connect(b, &QAbstractButton::clicked, b, [this, i] { performSwipeAction(i); });
        swipe_->buttons.push_back(b);
    }
    swipe_->overlay->show();
}

void TableView::layoutSwipeButtons() {
    if (!swipe_)
        return;
    auto cell = cellForRow(swipe_->row);
    if (!cell) {
        closeSwipeNow();
        return;
    }
    cell->setSwipeOffset(swipe_->reveal);
    const Rect r = cell->frame();
    const double reveal = swipe_->reveal;
    // The actions end where the row's content ends, clear of the section index.
    swipe_->overlay->setGeometry(int(std::lround(r.maxX() - cell->trailingInset_ - reveal)),
                                 int(std::lround(r.y())), int(std::lround(reveal)),
                                 int(std::lround(r.height())));
    swipe_->overlay->raise();
    // Buttons share the revealed width in proportion to their natural widths; the first sits nearest
    // the content, as on the phone platform.
    const double natural = swipeActionsWidth();
    double x = 0;
    for (auto* b : swipe_->buttons) {
        QFont f = widget()->font();
        f.setPixelSize(13);
        const double w = std::max(kSwipeButtonMinWidth, QFontMetricsF(f).horizontalAdvance(b->text()) + 24);
        const double share = natural > 0 ? reveal * w / natural : 0;
        b->setGeometry(int(std::lround(x)), 0, int(std::lround(share)), int(std::lround(r.height())));
        x += share;
    }
}

void TableView::setSwipeReveal(double offset, bool animated) {
    if (!swipe_)
        return;
    if (swipe_->animation) {
        swipe_->animation->stop();
        swipe_->animation->deleteLater();
        swipe_->animation = nullptr;
    }
    if (!animated || !widget()->isVisible()) {
        swipe_->reveal = offset;
        if (offset <= 0)
            closeSwipeNow();
        else
            layoutSwipeButtons();
        return;
    }
    auto* anim = new QVariantAnimation(widget());
    swipe_->animation = anim;
    anim->setStartValue(swipe_->reveal);
    anim->setEndValue(offset);
    anim->setDuration(200);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(anim, &QVariantAnimation::valueChanged, widget(), [this](const QVariant& v) {
        if (!swipe_)
            return;
        swipe_->reveal = v.toDouble();
        layoutSwipeButtons();
    });
    QObject::connect(anim, &QVariantAnimation::finished, widget(), [this, offset] {
        if (swipe_ && offset <= 0)
            QTimer::singleShot(0, widget(), [this] {
                if (swipe_ && swipe_->reveal <= 0)
                    closeSwipeNow();
            });
    });
    anim->start();
}

void TableView::finishSwipeDrag() {
    if (!swipe_)
        return;
    const double width = swipeActionsWidth();
    if (swipe_->config->performsFirstActionWithFullSwipe() &&
        swipe_->reveal > frame().width() * kFullSwipeShare) {
        performSwipeAction(0);
        return;
    }
    setSwipeReveal(swipe_->reveal > width / 2 ? width : 0, true);
}

void TableView::hideSwipeActions(bool animated) {
    if (swipe_)
        setSwipeReveal(0, animated);
}

void TableView::closeSwipeNow() {
    if (!swipe_)
        return;
    auto swipe = std::move(swipe_);
    if (swipe->animation) {
        swipe->animation->stop();
        swipe->animation->deleteLater();
    }
    if (auto cell = cellForRow(swipe->row))
        cell->setSwipeOffset(0);
    swipe->overlay->hide();
    swipe->overlay->deleteLater();
}

std::optional<IndexPath> TableView::swipedRow() const {
    return swipe_ ? std::optional<IndexPath>(swipe_->row) : std::nullopt;
}

std::shared_ptr<SwipeActionsConfiguration> TableView::swipeConfiguration() const {
    return swipe_ ? swipe_->config : nullptr;
}

void TableView::performSwipeAction(std::size_t index) {
    if (!swipe_ || index >= swipe_->config->actions().size())
        return;
    auto action = swipe_->config->actions()[index];
    auto cell = cellForRow(swipe_->row);
    const IndexPath row = swipe_->row;
    std::weak_ptr<bool> alive = alive_;
    auto done = std::make_shared<bool>(false);
    ContextualAction::Completion completion = [this, alive, done, row, action](bool performed) {
        if (alive.expired() || *done)
            return;
        *done = true;
        if (performed && action->style() == ContextualAction::Style::Destructive)
            deleteRows({row}, RowAnimation::Automatic);
        else
            hideSwipeActions(true);
    };
    if (action->handler())
        action->handler()(*action, cell.get(), completion);
    else
        completion(false);
}

// ---- events ----

void TableView::moveKeyRow(int step) {
    if (numberOfSections() == 0)
        return;
    // Without a row to move from, the first key press lands on the first row in sight.
    std::optional<IndexPath> from = keyRow_ ? keyRow_ : selected_;
    if (!from) {
        const auto shown = indexPathsForVisibleRows();
        const IndexPath first = shown.empty() ? IndexPath{0, 0} : shown.front();
        from = IndexPath{first.section, first.row - step};
    }
    IndexPath ip = *from;
    // Step over sections without rows.
    for (int guard = 0; guard < 100000; ++guard) {
        ip.row += step;
        if (ip.row < 0) {
            if (--ip.section < 0)
                return;
            ip.row = numberOfRows(ip.section);
            continue;
        }
        if (ip.row >= numberOfRows(ip.section)) {
            if (++ip.section >= numberOfSections())
                return;
            ip.row = -1;
            continue;
        }
        break;
    }
    if (keyRow_)
        if (auto old = cellForRow(*keyRow_); old && keyRow_ != selected_)
            old->setHighlighted(false);
    keyRow_ = ip;
    scrollToRow(ip, ScrollPosition::None, false);
    if (auto cell = cellForRow(ip))
        cell->setHighlighted(true);
}

bool TableView::handleEvent(QEvent* event) {
    if (!interaction_) // members going away send child events too
        return false;
    Interaction& in = *interaction_;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF pos = me->position();
        const Point contentPoint{pos.x(), pos.y() + contentOffset().y};
        if (me->button() == Qt::RightButton) {
            if (auto ip = indexPathForRow(contentPoint))
                showTrailingSwipeActions(*ip);
            event->accept();
            return true;
        }
        if (me->button() != Qt::LeftButton)
            return false;
        widget()->setFocus(Qt::MouseFocusReason);
        in.mode = Interaction::Mode::Pending;
        in.pressPos = pos;
        in.pressRow = indexPathForRow(contentPoint);
        in.startOffset = contentOffset().y;
        in.startReveal = swipe_ && in.pressRow == swipe_->row ? swipe_->reveal : 0;
        if (in.pressRow && !swipe_)
            if (auto cell = cellForRow(*in.pressRow);
                cell && cell->selectionStyle() != TableViewCell::SelectionStyle::None)
                cell->setHighlighted(true);
        event->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (in.mode == Interaction::Mode::None || !(me->buttons() & Qt::LeftButton))
            return false;
        const QPointF d = me->position() - in.pressPos;
        if (in.mode == Interaction::Mode::Pending) {
            if (std::abs(d.x()) > kDragThreshold && std::abs(d.x()) > std::abs(d.y()) && in.pressRow) {
                if (!swipe_ || swipe_->row != *in.pressRow) {
                    hideSwipeActions(false);
                    beginSwipeDrag(*in.pressRow);
                    in.startReveal = 0;
                }
                in.mode = swipe_ ? Interaction::Mode::Swiping : Interaction::Mode::None;
            } else if (std::abs(d.y()) > kDragThreshold) {
                in.mode = isScrollEnabled() ? Interaction::Mode::Scrolling : Interaction::Mode::None;
            }
            if (in.mode != Interaction::Mode::Pending && in.pressRow)
                if (auto cell = cellForRow(*in.pressRow); cell && selected_ != in.pressRow)
                    cell->setHighlighted(false);
        }
        if (in.mode == Interaction::Mode::Scrolling)
            scrollToY(in.startOffset - d.y());
        else if (in.mode == Interaction::Mode::Swiping && swipe_)
            setSwipeReveal(std::clamp(in.startReveal - d.x(), 0.0, frame().width()), false);
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || in.mode == Interaction::Mode::None)
            return false;
        const auto mode = in.mode;
        in.mode = Interaction::Mode::None;
        if (in.pressRow)
            if (auto cell = cellForRow(*in.pressRow); cell && selected_ != in.pressRow)
                cell->setHighlighted(false);
        if (mode == Interaction::Mode::Swiping) {
            finishSwipeDrag();
        } else if (mode == Interaction::Mode::Pending) {
            const Point p{me->position().x(), me->position().y() + contentOffset().y};
            if (swipe_)
                hideSwipeActions();
            else if (in.pressRow && indexPathForRow(p) == in.pressRow) {
                // The detail button of a row reports itself instead of selecting the row.
                auto cell = cellForRow(*in.pressRow);
                const auto type = cell ? cell->accessoryType() : TableViewCell::AccessoryType::None;
                const bool detail = type == TableViewCell::AccessoryType::DetailButton ||
                                    type == TableViewCell::AccessoryType::DetailDisclosureButton;
                if (detail && !cell->accessoryView() &&
                    p.x >= frame().width() - cell->trailingInset_ - cell->accessoryWidth() && delegate_)
                    delegate_->accessoryButtonTapped(*this, *in.pressRow);
                else
                    tapRow(*in.pressRow);
            }
        }
        event->accept();
        return true;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        const QPoint px = we->pixelDelta();
        const QPoint ang = we->angleDelta();
        const double dx = !px.isNull() ? px.x() : ang.x() / 2.0;
        const double dy = !px.isNull() ? px.y() : ang.y() / 120.0 * 66;
        if (std::abs(dx) > std::abs(dy)) {
            // Two fingers moving left reveal the row's actions, moving right close them.
            const Point p{we->position().x(), we->position().y() + contentOffset().y};
            if (!swipe_) {
                if (dx >= 0)
                    return true;
                if (auto ip = indexPathForRow(p))
                    beginSwipeDrag(*ip);
                if (!swipe_)
                    return true;
                in.wheelReveal = 0;
            }
            in.wheelReveal = std::clamp(swipe_->reveal - dx, 0.0, frame().width());
            setSwipeReveal(in.wheelReveal, false);
            in.wheelSettle.start();
            event->accept();
            return true;
        }
        if (swipe_)
            hideSwipeActions();
        return ScrollView::handleEvent(event);
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        switch (ke->key()) {
        case Qt::Key_Down:
            moveKeyRow(1);
            return true;
        case Qt::Key_Up:
            moveKeyRow(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (swipe_) {
                performSwipeAction(0);
                return true;
            }
            if (keyRow_) {
                if (auto cell = cellForRow(*keyRow_))
                    cell->setHighlighted(false);
                tapRow(*keyRow_);
            }
            return true;
        case Qt::Key_Left:
        case Qt::Key_Menu:
            if (keyRow_ && showTrailingSwipeActions(*keyRow_) && swipe_ && !swipe_->buttons.empty())
                swipe_->buttons.front()->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Right:
        case Qt::Key_Escape:
            if (!swipe_)
                return false;
            hideSwipeActions();
            widget()->setFocus();
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            if (isScrollEnabled())
                scrollToY(contentOffset().y +
                          (ke->key() == Qt::Key_PageDown ? 1 : -1) * frame().height() * 0.9);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (isScrollEnabled())
                scrollToY(ke->key() == Qt::Key_Home ? 0 : contentHeight());
            return true;
        default:
            return false;
        }
    }
    case QEvent::ContextMenu:
        return true; // a right-click shows the swipe actions instead
    default:
        return ScrollView::handleEvent(event);
    }
}

} // namespace kit
