#pragma once

#include "kit/foundation/IndexPath.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/lists/IndexedViews.h"
#include "kit/ui/lists/SwipeActionsConfiguration.h"
#include "kit/ui/lists/TableViewCell.h"
#include "kit/ui/lists/TableViewDataSource.h"
#include "kit/ui/lists/TableViewDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPointF;
class QVariantAnimation;
class QWheelEvent;
class QWidget;

namespace kit {

class ListLayoutPass;
class TableHeaderFooterView;
class TableInteraction;
class TableSectionIndex;
template <class T> class ReusePool;
struct TableSwipe;

// A scrolling list of rows in sections. Only the rows in sight have cells: cells that scroll away go
// back to a pool per reuse identifier and are handed out again by dequeueReusableCell. Row heights are
// fixed, given by the delegate, or measured from the cells (self-sizing), with an estimate for rows
// not yet seen. Coordinates of the table (indexPathForRow, rectForRow, converted points) are content
// coordinates: bounds().origin is the scroll position. A hidden table reads its sections and rows
// from the data source but makes no cells until it is shown.
class TableView : public ScrollView {
public:
    enum class Style { Plain, Grouped, InsetGrouped };
    enum class SeparatorStyle { None, SingleLine };
    enum class RowAnimation { None, Automatic };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    static constexpr double AutomaticDimension = -1;
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    explicit TableView(Style style = Style::Plain);
    TableView(const Rect& frame, Style style);
    ~TableView() override;

    Style style() const { return style_; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

    // Cells by reuse identifier: storyboard prototypes and code register how to make one.
    void registerCellFactory(const std::string& identifier, CellFactory factory);
    // A cell from the pool, else a new one from the factory (a plain default cell when none is registered).
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier,
                                                       const IndexPath& indexPath);
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    void reloadData();
    void beginUpdates();
    void endUpdates();
    // Asks the data source again for these rows (after endUpdates when inside an update block).
    void reloadRows(const std::vector<IndexPath>& indexPaths,
                    RowAnimation animation = RowAnimation::Automatic);
    // The data source has already dropped these rows; the rows below close up with an animation.
    void deleteRows(const std::vector<IndexPath>& indexPaths,
                    RowAnimation animation = RowAnimation::Automatic);

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRows(int section) const;

    // The cell of a row in sight, else null.
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForRow(Point point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    Rect rectForRow(const IndexPath& indexPath);
    Rect rectForHeader(int section);
    // Cells the table holds, in sight or pooled: stays small however long the list is.
    std::size_t materializedCellCount() const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRow(std::optional<IndexPath> indexPath, bool animated,
                   ScrollPosition position = ScrollPosition::None);
    void deselectRow(const IndexPath& indexPath, bool animated);
    // What a tap (or Return) on a row does: select it, run the selection segue hook, tell the delegate.
    void tapRow(const IndexPath& indexPath);
    // Run after a tapped row is selected and before the delegate hears of it: storyboard segues
    // triggered by a cell go here, so they are prepared while the row is still selected.
    void
    setSelectionSegueHandler(std::function<void(const IndexPath&, const std::shared_ptr<TableViewCell>&)> h) {
        selectionSegueHandler_ = std::move(h);
    }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height);
    void setSectionHeaderTopPadding(double padding);

    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);

    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);

    void scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated);

    // The index titles as last read from the data source, and a tap on one of them.
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }
    void jumpToSectionIndex(int index);

    // The row the keyboard is on: Up and Down move it, Return opens it, Space previews it; a tap
    // moves it to the tapped row. While the table has the focus, a ring marks it.
    std::optional<IndexPath> focusedRow() const { return keyRow_; }
    void moveFocusedRow(int step) { moveKeyRow(step); }

    // A preview of a row, as a desktop's quick look: Space on the focused row, or a press held
    // still on a row for `previewHoldDuration`, calls `show` with the row and its cell; releasing
    // that press calls `end`. What the preview is, and how else it closes, is the handler's.
    static constexpr double previewHoldDuration = 0.5;
    using PreviewHandler = std::function<void(const IndexPath&, const std::shared_ptr<TableViewCell>&)>;
    void setPreviewHandler(PreviewHandler show, std::function<void()> end) {
        previewShow_ = std::move(show);
        previewEnd_ = std::move(end);
    }
    bool previewRow(const IndexPath& indexPath);

    // Trailing swipe actions: what a horizontal swipe, a right-click or the Left key reveals.
    bool showTrailingSwipeActions(const IndexPath& indexPath, bool animated = true);
    void hideSwipeActions(bool animated = true);
    std::optional<IndexPath> swipedRow() const;
    // What a tap on the revealed action button at this position does.
    void performSwipeAction(std::size_t index);

protected:
    void layoutSubviews() override;
    bool handleEvent(QEvent* event) override;
    void tintColorDidChange() override;
    void contentOffsetDidChange() override;

private:
    Color separatorColor() const { return separatorColor_; }
    EdgeInsets separatorInset() const { return separatorInset_; }
    friend class TableViewCell;

    struct Section {
        int rows = 0;
        std::optional<std::string> header;
        std::optional<std::string> footer;
        double headerHeight = 0;
        double footerHeight = 0;
        double top = 0;
        std::vector<double> heights;
        std::vector<char> measured;
        std::vector<double> rowTops; // absolute content y of each row
    };
    void init();
    void reloadNow();
    double resolvedHeight(const IndexPath& ip);
    double headerHeightFor(const Section& s) const;
    double footerHeightFor(const Section& s) const;
    void rebuildOffsets();
    void ensureOffsets();
    double contentHeight();
    void layoutVisible();
    void placeInSight();
    void placeCell(TableViewCell& cell, const IndexPath& ip);
    void placeHeadersAndFooters();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    // A cell that showed the row at `ip` leaves it (the delegate hears of it) for the pool.
    void endDisplaying(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip);
    void updateChrome();
    void replaceContentView(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
    std::optional<IndexPath> rowAtContentY(double y);
    void moveKeyRow(int step);
    void updateFocusRing();

    Point contentPoint(const QPointF& position) const;
    bool mousePressEvent(QMouseEvent* event);
    bool mouseMoveEvent(QMouseEvent* event);
    bool mouseReleaseEvent(QMouseEvent* event);
    void settleDrag(const QPointF& moved);
    void clickPressedRow(Point point);
    void unhighlightPressedRow();
    bool wheelEvent(QWheelEvent* event);
    bool swipeByWheel(double dx, Point point);
    bool keyPressEvent(QKeyEvent* event);
    bool pressKeyRowButton();
    void openKeyRow();
    bool previewKeyRow();
    void revealKeyRowActions();
    bool closeSwipeByKey();
    void scrollByKey(int key);
    void focusInEvent(QFocusEvent* event);

    void beginSwipeDrag(const IndexPath& ip);
    void setSwipeReveal(double offset, bool animated);
    void finishSwipeDrag();
    void layoutSwipeButtons();
    void closeSwipeNow();
    double swipeActionsWidth() const;

    // First, so that it outlives the cells and views below while they go.
    std::unique_ptr<ListLayoutPass> pass_;
    Style style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    std::unique_ptr<ReusePool<TableViewCell>> pool_;
    IndexedViews<TableViewCell> visible_;
    std::vector<Section> sections_;
    double contentHeight_ = 0;
    bool offsetsDirty_ = true;
    int updateDepth_ = 0;
    std::vector<IndexPath> pendingReloads_;

    double rowHeight_ = AutomaticDimension;
    double estimatedRowHeight_ = 44;
    double sectionHeaderTopPadding_ = 6;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    Color separatorColor_ = Color::separator();
    EdgeInsets separatorInset_{0, 16, 0, 0};
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> keyRow_;
    // The ring shows once the keyboard has come into play: focus by Tab, or a key pressed here.
    bool keyboardFocus_ = false;
    std::function<void(const IndexPath&, const std::shared_ptr<TableViewCell>&)> selectionSegueHandler_;
    PreviewHandler previewShow_;
    std::function<void()> previewEnd_;

    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    QWidget* content_ = nullptr; // the scroll view's content widget
    std::shared_ptr<TableSectionIndex> sectionIndex_;
    std::vector<std::string> indexTitles_;
    std::map<int, std::shared_ptr<TableHeaderFooterView>> headers_;
    std::map<int, std::shared_ptr<TableHeaderFooterView>> footers_;
    std::vector<std::shared_ptr<TableHeaderFooterView>> headerPool_;

    // A deleted row's space closing up: rows from `gapAt` on in its section sit lower by `gapHeight`.
    IndexPath gapAt_{-1, -1};
    double gapHeight_ = 0;
    QVariantAnimation* gapAnimation_ = nullptr;

    std::unique_ptr<TableSwipe> swipe_;
    std::unique_ptr<TableInteraction> interaction_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kit
