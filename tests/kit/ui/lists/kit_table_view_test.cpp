/*
 * Runs a table view against Rows, a data source and delegate in one, which hands out texts and
 * records what the table asked for and reported. A test fills the sections, attaches Rows and
 * reloads the table, then scrolls, swipes, clicks or types and compares the records with the
 * table's own answers. When rows change, the tests alter the sections first and tell the table
 * afterwards. With rows of 44 in a view of 440, ten are in sight and positions can be worked out
 * by hand. Timed behaviour, such as a press held still or a closing gap, is awaited by processing
 * events up to a limit.
 */
#include "kit/ui/Button.h"
#include "kit/ui/lists/TableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace {

// A list of sections of texts, shown in "Row" cells; records what the table asked and told.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> indexTitles;
    std::vector<std::string> headers;
    // Counts the calls of cellForRow, reused cells included, while cellsMade counts only what the
    // factory made anew.
    int cellRequests = 0;
    int cellsMade = 0;
    int lastIndexTitleAsked = -1;
    std::vector<IndexPath> selections;
    std::vector<IndexPath> ended;
    // Left empty, it lets all rows be edited.
    std::function<bool(const IndexPath&)> editable;
    std::vector<std::string> events;
    // Left empty, no row has swipe actions, but the table's request is still logged in events.
    std::function<std::shared_ptr<SwipeActionsConfiguration>(const IndexPath&)> swipe;

    // Sets the table up without reloading it. The factory captures this and the table is handed
    // the same object as source and delegate, so Rows must outlive the table.
    void attach(TableView& table) {
        table.registerCellFactory("Row", [this] {
            ++cellsMade;
            return std::make_shared<TableViewCell>(TableViewCell::Style::Subtitle);
        });
        table.setDataSource(this);
        table.setDelegate(this);
    }

    int numberOfSections(TableView&) override { return int(sections.size()); }
    int numberOfRows(TableView&, int section) override { return int(sections[std::size_t(section)].size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        ++cellRequests;
        auto cell = table.dequeueReusableCell("Row", ip);
        cell->textLabel()->setText(sections[std::size_t(ip.section)][std::size_t(ip.row)]);
        // Zero lines means no limit, which lets a long text make its row taller when heights are
        // automatic.
        cell->textLabel()->setNumberOfLines(0);
        return cell;
    }
    std::optional<std::string> titleForHeader(TableView&, int section) override {
        // Sections past the end of headers get no title, so a test that leaves the list empty has
        // no header titles.
        if (section < int(headers.size()))
            return headers[std::size_t(section)];
        return std::nullopt;
    }
    std::vector<std::string> sectionIndexTitles(TableView&) override { return indexTitles; }
    int sectionForSectionIndexTitle(TableView&, const std::string&, int index) override {
        lastIndexTitleAsked = index;
        return index * 2; // the index names every other section
    }
    void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath& ip) override {
        ended.push_back(ip);
    }
    bool canEditRow(TableView&, const IndexPath& ip) override { return !editable || editable(ip); }
    void didSelectRow(TableView& table, const IndexPath& ip) override {
        selections.push_back(ip);
        // Notes whether the table already calls the row selected at the moment of the report, so
        // the order of the two can be tested.
        events.push_back(table.indexPathForSelectedRow() == ip ? "didSelect(selected)" : "didSelect");
    }
    void accessoryButtonTapped(TableView&, const IndexPath& ip) override {
        events.push_back("detail " + std::to_string(ip.row));
    }
    std::shared_ptr<SwipeActionsConfiguration>
    trailingSwipeActionsConfiguration(TableView&, const IndexPath& ip) override {
        events.push_back("swipeConfig");
        return swipe ? swipe(ip) : nullptr;
    }
};

std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(prefix + std::to_string(i));
    return rows;
}

std::string textAt(TableView& table, const IndexPath& ip) {
    auto cell = table.cellForRow(ip);
    return cell ? cell->textLabel()->text() : "<none>";
}

// The position is in the widget's own coordinates, not in scrolled content. A release carries no
// held button, as Qt reports the state after the event.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void sendKey(QWidget* w, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class TableViewTest : public ::testing::Test {
protected:
    // Declared before the table and so destroyed after it, as the table's factory and data source
    // refer to it.
    Rows rows;
    std::shared_ptr<TableView> table =
        std::make_shared<TableView>(Rect{0, 0, 320, 440}, TableView::Style::Plain);

    // The sections must be in place before the reload, which reads them. Passing
    // AutomaticDimension as the height gives rows sized by their content.
    void load(std::vector<std::vector<std::string>> sections, double rowHeight = 44) {
        rows.sections = std::move(sections);
        table->setRowHeight(rowHeight);
        rows.attach(*table);
        table->reloadData();
    }
};

} // namespace

TEST_F(TableViewTest, TenThousandRowsMaterialiseOnlyWhatIsInSightAndReuseCells) {
    load({numbered("verb ", 10000)});
    EXPECT_EQ(table->numberOfRows(0), 10000);
    EXPECT_EQ(table->contentSize().height, 10000 * 44);
    EXPECT_EQ(textAt(*table, {0, 0}), "verb 0");
    EXPECT_EQ(textAt(*table, {0, 9}), "verb 9");
    EXPECT_EQ(table->cellForRow({0, 10}), nullptr); // 440 / 44 = 10 rows in sight
    EXPECT_EQ(table->cellForRow({0, 5000}), nullptr);
    const int madeAtStart = rows.cellsMade;
    EXPECT_LE(madeAtStart, 11);

    // The test keeps a reference to this cell during the scrolling, and the table is still
    // expected to reuse the object.
    auto firstCell = table->cellForRow({0, 0});
    // Steps of 37 rows, 1628 points, are longer than the view is high, so each one replaces all
    // the rows in sight. The last lands on 439560, the furthest offset there is (440000 - 440).
    for (double y = 0; y < 10000 * 44; y += 44 * 37)
        table->setContentOffset({0, y});
    table->setContentOffset({0, 5000 * 44});
    EXPECT_EQ(textAt(*table, {0, 5000}), "verb 5000");
    EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
    // One spare cell is allowed for all that scrolling; more would mean that cells are made where
    // they should be reused.
    EXPECT_LE(rows.cellsMade, madeAtStart + 1);
    EXPECT_LE(table->materializedCellCount(), std::size_t(12));
    // The very cell object that showed row 0 serves another row now.
    auto paths = table->indexPathsForVisibleRows();
    bool reused = false;
    for (auto& ip : paths)
        reused = reused || table->cellForRow(ip) == firstCell;
    EXPECT_TRUE(reused);
    EXPECT_EQ(table->indexPathForCell(firstCell.get()).has_value(), true);
}

TEST_F(TableViewTest, SelfSizingRowsUseTheEstimateUntilMeasured) {
    std::vector<std::string> texts = numbered("row ", 200);
    texts[1] = "a long text that needs several lines at this width, one after the other, and more";
    load({texts}, TableView::AutomaticDimension);
    const Rect tall = table->rectForRow({0, 1});
    EXPECT_GT(tall.height(), 44);
    // The next row has to start after the measured height, not after the estimate of 44.
    EXPECT_EQ(table->rectForRow({0, 2}).y(), tall.maxY());
    // Rows far down have not been measured: they keep the estimate.
    EXPECT_EQ(table->rectForRow({0, 150}).height(), 44);
}

TEST_F(TableViewTest, IndexPathAtPointFollowsScrollingAndViewConversion) {
    rows.headers = {"A", "B"};
    load({numbered("a", 30), numbered("b", 30)});
    auto header = table->rectForHeader(1);
    EXPECT_EQ(table->indexPathForRow({10, header.midY()}), std::nullopt); // a header is no row
    EXPECT_EQ(table->indexPathForRow({10, header.maxY() + 1}), (IndexPath{1, 0}));
    const double firstRowTop = table->rectForHeader(0).maxY();
    // Three rows and 2 points below the top of row 0 lies just inside row 3.
    EXPECT_EQ(table->indexPathForRow({10, firstRowTop + 44 * 3 + 2}), (IndexPath{0, 3}));
    EXPECT_EQ(table->indexPathForRow({10, 1e7}), std::nullopt);

    // A button inside a row finds its row through the table's coordinates, also when scrolled.
    table->setContentOffset({0, 44 * 20});
    auto cell = table->cellForRow({0, 22});
    ASSERT_TRUE(cell);
    auto button = Button::make();
    button->setFrame({10, 5, 30, 30});
    cell->contentView()->addSubview(button);
    const Point origin = button->convertPointTo({0, 0}, table.get());
    EXPECT_EQ(table->indexPathForRow(origin), (IndexPath{0, 22}));
    // The point is in content coordinates, so the scroll offset does not show in it: 22 rows of 44
    // and the button's 5 inside its row.
    EXPECT_EQ(origin.y, firstRowTop + 44 * 22 + 5);
}

TEST_F(TableViewTest, DestructiveSwipeThatSucceedsDeletesItsRow) {
    load({numbered("fav ", 20)});
    int handled = 0;
    // The path is copied into the action because its handler runs after this function has
    // returned. The list, the counter and the table are reached by reference and live as long as
    // the test body.
    rows.swipe = [&](const IndexPath& ip) {
        auto remove = ContextualAction::make(
            ContextualAction::Style::Destructive, "Remove",
            [&, ip](ContextualAction&, View* source, auto done) {
                ++handled;
                EXPECT_EQ(source, table->cellForRow(ip).get());
                auto& list = rows.sections[0];
                list.erase(list.begin() + ip.row); // the list drops the item before it reports success
                done(true);
            });
        return SwipeActionsConfiguration::make({remove});
    };

    // Revealed and let go without tapping: nothing changes.
    ASSERT_TRUE(table->showTrailingSwipeActions({0, 2}));
    EXPECT_EQ(table->swipedRow(), (IndexPath{0, 2}));
    table->hideSwipeActions();
    EXPECT_EQ(table->swipedRow(), std::nullopt);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(table->numberOfRows(0), 20);

    ASSERT_TRUE(table->showTrailingSwipeActions({0, 2}));
    // Index 0 is the one action. Its success makes the table drop the row without a deleteRows
    // call from here: the count falls to 19 and "fav 3" moves up to row 2.
    table->performSwipeAction(0);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(table->numberOfRows(0), 19);
    EXPECT_EQ(textAt(*table, {0, 2}), "fav 3");
    EXPECT_EQ(table->swipedRow(), std::nullopt);

    // A right-click reveals; a full drag to the left performs the first action.
    auto* w = table->widget();
    // A y of 186 lies in row 4, which spans 176 to 220.
    sendMouse(w, QEvent::MouseButtonPress, {100, 44 * 4 + 10}, Qt::RightButton);
    EXPECT_EQ(table->swipedRow(), (IndexPath{0, 4}));
    table->hideSwipeActions();
    // Goes 280 to the left and only 2 down, in a table 320 wide, so it is a sideways drag on row
    // 0. The action then removes "fav 0" and leaves "fav 1" on top.
    sendMouse(w, QEvent::MouseButtonPress, {300, 10});
    sendMouse(w, QEvent::MouseMove, {200, 12});
    sendMouse(w, QEvent::MouseMove, {20, 12});
    sendMouse(w, QEvent::MouseButtonRelease, {20, 12});
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(textAt(*table, {0, 0}), "fav 1");
    EXPECT_TRUE(rows.selections.empty()); // a swipe is no tap

    // Two fingers moving left on a touchpad reveal the row's actions too.
    QWheelEvent wheel({100, 44 * 1 + 10}, w->mapToGlobal(QPointF(100, 54)), QPoint(-60, 0), QPoint(-120, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    EXPECT_EQ(table->swipedRow(), (IndexPath{0, 1}));
}

TEST_F(TableViewTest, NormalOrFailedActionsKeepTheRowAndCloseTheSwipe) {
    load({numbered("verb ", 5)});
    // Two ways for a row to stay: a normal action that succeeds and a destructive one that fails.
    for (auto [style, ok] : {std::pair{ContextualAction::Style::Normal, true},
                             std::pair{ContextualAction::Style::Destructive, false}}) {
        // A C++17 lambda cannot capture structured bindings by name, so style and ok are copied
        // under the same names.
        rows.swipe = [&, style = style, ok = ok](const IndexPath&) {
            return SwipeActionsConfiguration::make({ContextualAction::make(
                style, "Act", [ok](ContextualAction&, View*, auto done) { done(ok); })});
        };
        ASSERT_TRUE(table->showTrailingSwipeActions({0, 1}));
        table->performSwipeAction(0);
        EXPECT_EQ(table->numberOfRows(0), 5);
        EXPECT_EQ(table->swipedRow(), std::nullopt);
    }
    // Without a function Rows answers with a null configuration, which the table must take as a
    // refusal.
    rows.swipe = nullptr;
    EXPECT_FALSE(table->showTrailingSwipeActions({0, 1})); // no configuration, no swipe
}

TEST_F(TableViewTest, SectionIndexJumpsToTheSectionTheDataSourceNames) {
    std::vector<std::vector<std::string>> sections;
    // Twenty sections of eight rows give at least 7040 points of content, enough below section 6
    // for its header to reach the top of the view without the offset being cut short.
    for (int s = 0; s < 20; ++s)
        sections.push_back(numbered("s" + std::to_string(s) + "-", 8));
    rows.indexTitles = {"A", "B", "C", "D", "E"};
    rows.sections = sections;
    table->registerCellFactory("x", nullptr);
    rows.attach(*table);
    table->setRowHeight(44);
    table->reloadData();
    EXPECT_EQ(table->sectionIndexTitles().size(), 5u);
    // Rows answers index 3 with section 3 * 2 = 6, so the table must go by that answer and not by
    // the index itself.
    table->jumpToSectionIndex(3);
    EXPECT_EQ(rows.lastIndexTitleAsked, 3);
    EXPECT_EQ(table->contentOffset().y, table->rectForHeader(6).y());
    EXPECT_EQ(textAt(*table, {6, 0}), "s6-0");
}

TEST_F(TableViewTest, TapsAndKeysSelectWithTheSegueHookFirst) {
    load({numbered("verb ", 30)});
    // Logs whether the row and its cell are already selected when the handler runs. The expected
    // order is selection, this handler, then didSelectRow.
    table->setSelectionSegueHandler([&](const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
        rows.events.push_back(table->indexPathForSelectedRow() == ip && cell && cell->isSelected()
                                  ? "segue(selected)"
                                  : "segue");
    });
    auto* w = table->widget();
    // A click on the row's label reaches the table through the widgets around it.
    QWidget* label = table->cellForRow({0, 2})->textLabel()->widget();
    sendMouse(label, QEvent::MouseButtonPress, {5, 5});
    sendMouse(label, QEvent::MouseButtonRelease, {5, 5});
    ASSERT_EQ(rows.selections, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_EQ(rows.events, (std::vector<std::string>{"segue(selected)", "didSelect(selected)"}));
    // Takes the selection away but not the keyboard's place: Down below goes from row 2 to row 3.
    table->deselectRow({0, 2}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRow({0, 2})->isSelected());

    // Arrows move from the last selection; Return selects; moving past the visible rows scrolls.
    sendKey(w, Qt::Key_Down);
    sendKey(w, Qt::Key_Return);
    EXPECT_EQ(rows.selections.back(), (IndexPath{0, 3}));
    // Fifteen steps from row 3 lead to row 18, which ends at 19 * 44 = 836, outside the first 440.
    // A cell there means the table has scrolled along.
    for (int i = 0; i < 15; ++i)
        sendKey(w, Qt::Key_Down);
    sendKey(w, Qt::Key_Enter);
    EXPECT_EQ(rows.selections.back(), (IndexPath{0, 18}));
    EXPECT_TRUE(table->cellForRow({0, 18}));
}

TEST_F(TableViewTest, CellsLeavingTheirRowsAreReportedAndRowsMayRefuseSwipes) {
    load({numbered("verb ", 40)});
    EXPECT_TRUE(rows.ended.empty());
    // Goes from rows 0 to 9 to rows 20 to 29. The two ranges do not overlap, so all ten cells
    // leave, row 0 reported first.
    table->setContentOffset({0, 44 * 20}, false);
    EXPECT_EQ(rows.ended.size(), 10u) << "the ten rows that scrolled away";
    EXPECT_EQ(rows.ended.front(), (IndexPath{0, 0}));
    rows.ended.clear();
    table->reloadRows({{0, 25}});
    EXPECT_EQ(rows.ended, (std::vector<IndexPath>{{0, 25}}));
    rows.ended.clear();
    // The source is shortened before the table is told, so both agree on 39 rows afterwards. The
    // deleted row is reported under its old path.
    rows.sections[0].erase(rows.sections[0].begin() + 22);
    table->deleteRows({{0, 22}}, TableView::RowAnimation::None);
    EXPECT_EQ(rows.ended, (std::vector<IndexPath>{{0, 22}}));
    rows.ended.clear();
    table->reloadData();
    EXPECT_EQ(rows.ended.size(), 10u) << "every row in sight, before the table asks again";

    rows.swipe = [](const IndexPath&) {
        return SwipeActionsConfiguration::make(
            {ContextualAction::make(ContextualAction::Style::Normal, "Act",
                                    [](ContextualAction&, View*, auto done) { done(true); })});
    };
    // The log is cleared next, so a "swipeConfig" entry could only come from the request on row
    // 21. Row 23 then goes through, which shows the refusal is per row.
    rows.editable = [](const IndexPath& ip) { return ip.row != 21; };
    rows.events.clear();
    EXPECT_FALSE(table->showTrailingSwipeActions({0, 21}));
    EXPECT_TRUE(rows.events.empty()) << "a row that cannot be edited is not asked for actions";
    EXPECT_TRUE(table->showTrailingSwipeActions({0, 23}));
}

TEST_F(TableViewTest, SpaceOrAPressHeldStillPreviewsARowAndTheReleaseEndsIt) {
    load({numbered("verb ", 30)});
    std::vector<std::string> log;
    table->setPreviewHandler(
        [&](const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
            // The words "with its cell" appear only when the handler receives the very object the
            // table shows in that row.
            log.push_back("show " + std::to_string(ip.row) +
                          (cell == table->cellForRow(ip) ? " with its cell" : ""));
        },
        [&] { log.push_back("end"); });
    auto* w = table->widget();
    sendKey(w, Qt::Key_Space);
    EXPECT_TRUE(log.empty()) << "no row to preview before the keyboard is on one";
    // The first Down lands on row 0 and the second on row 1.
    sendKey(w, Qt::Key_Down);
    sendKey(w, Qt::Key_Down);
    sendKey(w, Qt::Key_Space);
    EXPECT_EQ(log, (std::vector<std::string>{"show 1 with its cell"}));

    log.clear();
    sendMouse(w, QEvent::MouseButtonPress, {100, 44 * 4 + 10});
    QElapsedTimer clock;
    clock.start();
    // Ends as soon as the preview shows; the 2 seconds only bound the wait when it does not.
    while (log.empty() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // previewHoldDuration is in seconds. The 50 ms taken off leave room for a timer that fires a
    // little early.
    EXPECT_GE(clock.elapsed(), int(TableView::previewHoldDuration * 1000) - 50);
    EXPECT_EQ(log, (std::vector<std::string>{"show 4 with its cell"}));
    sendMouse(w, QEvent::MouseButtonRelease, {100, 44 * 4 + 10});
    EXPECT_EQ(log, (std::vector<std::string>{"show 4 with its cell", "end"}));
    EXPECT_TRUE(rows.selections.empty()) << "the release after a preview is no tap";
    EXPECT_EQ(table->focusedRow(), (IndexPath{0, 4}));

    // A quick click taps; a press that starts scrolling previews nothing.
    log.clear();
    sendMouse(w, QEvent::MouseButtonPress, {100, 44 * 2 + 10});
    sendMouse(w, QEvent::MouseButtonRelease, {100, 44 * 2 + 10});
    sendMouse(w, QEvent::MouseButtonPress, {100, 44 * 6 + 10});
    // A move of 54 points up makes the press a scroll, which has to call the hold off and must not
    // end in a tap either.
    sendMouse(w, QEvent::MouseMove, {100, 44 * 5});
    clock.restart();
    // That nothing happens can only be seen by letting time pass, so this waits the full 700 ms
    // without an early way out.
    while (clock.elapsed() < 700)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    sendMouse(w, QEvent::MouseButtonRelease, {100, 44 * 5});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rows.selections, (std::vector<IndexPath>{{0, 2}}));
}

// One action that counts how often it ran, for every row.
std::function<std::shared_ptr<SwipeActionsConfiguration>(const IndexPath&)> countingAction(int& runs) {
    return [&runs](const IndexPath&) {
        return SwipeActionsConfiguration::make({ContextualAction::make(
            ContextualAction::Style::Normal, "Act", [&runs](ContextualAction&, View*, auto done) {
                ++runs;
                done(true);
            })});
    };
}

TEST_F(TableViewTest, KeysOpenARowsActionsRunOrCloseThemAndPageThroughTheList) {
    load({numbered("verb ", 40)});
    int runs = 0;
    rows.swipe = countingAction(runs);
    auto* w = table->widget();
    sendKey(w, Qt::Key_Down);
    // Six rounds, each of two opening keys with each of three closing keys. Return comes up twice,
    // hence two runs, while Right and Escape close without running anything.
    for (int open : {Qt::Key_Left, Qt::Key_Menu})
        for (int close : {Qt::Key_Right, Qt::Key_Escape, Qt::Key_Return}) {
            sendKey(w, open);
            EXPECT_EQ(table->swipedRow(), (IndexPath{0, 0})) << open;
            sendKey(w, close);
            EXPECT_EQ(table->swipedRow(), std::nullopt) << close;
        }
    EXPECT_EQ(runs, 2) << "Return runs the first action";
    EXPECT_TRUE(rows.selections.empty()) << "and does not open the row";

    // Forty rows of 44 in 440: a page is nine tenths of the height, End the last full screen.
    const std::pair<int, double> steps[] = {
        {Qt::Key_PageDown, 396}, {Qt::Key_End, 1320}, {Qt::Key_PageUp, 924}, {Qt::Key_Home, 0}};
    for (auto [key, offset] : steps) {
        sendKey(w, key);
        EXPECT_EQ(table->contentOffset().y, offset) << key;
    }
}

TEST_F(TableViewTest, ClicksDragsAndTheWheelOnRowsAndTheirActions) {
    load({numbered("verb ", 40)});
    int runs = 0;
    rows.swipe = countingAction(runs);
    auto* w = table->widget();
    auto click = [&](QPointF at) {
        sendMouse(w, QEvent::MouseButtonPress, at);
        sendMouse(w, QEvent::MouseButtonRelease, at);
    };
    // A click on a row's detail button reports the button; elsewhere on the row it selects.
    table->cellForRow({0, 2})->setAccessoryType(TableViewCell::AccessoryType::DetailButton);
    // An x of 315 is close to the right edge of the 320 wide row, where the button sits; at the
    // same height an x of 100 is plain row.
    click({315, 44 * 2 + 10});
    EXPECT_EQ(rows.events, (std::vector<std::string>{"detail 2"}));
    click({100, 44 * 2 + 10});
    EXPECT_EQ(rows.selections, (std::vector<IndexPath>{{0, 2}}));

    // While a row's actions show, a click anywhere closes them and taps nothing.
    ASSERT_TRUE(table->showTrailingSwipeActions({0, 3}));
    click({100, 44 * 5 + 10});
    EXPECT_EQ(table->swipedRow(), std::nullopt);
    EXPECT_EQ(rows.selections.size(), 1u);

    // A drag up scrolls with the pointer, past the threshold that tells it from a click.
    sendMouse(w, QEvent::MouseButtonPress, {100, 300});
    sendMouse(w, QEvent::MouseMove, {100, 250});
    sendMouse(w, QEvent::MouseMove, {100, 200});
    sendMouse(w, QEvent::MouseButtonRelease, {100, 200});
    EXPECT_EQ(table->contentOffset().y, 100);
    EXPECT_EQ(rows.selections.size(), 1u);

    // A wheel turned down closes the actions and scrolls a notch.
    ASSERT_TRUE(table->showTrailingSwipeActions({0, 4}));
    // An angle of -120 is one notch of a wheel in Qt. The pixel delta is null, so the distance has
    // to come from the angle; it adds 66 to the offset of 100.
    QWheelEvent wheel({100, 200}, w->mapToGlobal(QPointF(100, 200)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    EXPECT_EQ(table->swipedRow(), std::nullopt);
    EXPECT_EQ(table->contentOffset().y, 166);
    EXPECT_EQ(runs, 0);
}

TEST_F(TableViewTest, TheFocusedRowCarriesARingWhileTheKeyboardIsInUse) {
    load({numbered("verb ", 30)});
    QWidget window;
    window.resize(320, 440);
    table->widget()->setParent(&window);
    window.show();
    window.activateWindow();
    QElapsedTimer clock;
    clock.start();
    // Activation depends on the window system and may come later, and real focus events need an
    // active window, so events are processed until it arrives, for about 2 seconds at the longest.
    while (QApplication::activeWindow() != &window && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Lists the rows in sight whose cell shows the ring, so a stray second ring would be noticed
    // as well.
    auto ringed = [&] {
        std::vector<int> out;
        for (auto& cell : table->visibleCells())
            if (cell->showsFocusRing())
                out.push_back(table->indexPathForCell(cell.get())->row);
        return out;
    };
    // Focus from a click marks nothing until a key is pressed.
    table->widget()->setFocus(Qt::MouseFocusReason);
    sendMouse(table->widget(), QEvent::MouseButtonPress, {100, 44 * 3 + 10});
    sendMouse(table->widget(), QEvent::MouseButtonRelease, {100, 44 * 3 + 10});
    EXPECT_TRUE(ringed().empty());
    // The click left the keyboard on row 3, so Down moves to row 4 and turns the ring on.
    sendKey(table->widget(), Qt::Key_Down);
    EXPECT_EQ(ringed(), std::vector<int>{4});

    table->widget()->clearFocus();
    EXPECT_TRUE(ringed().empty());
    // Focus by Tab brings the ring back without a key press and on the same row, so the table must
    // remember its focused row while it has no focus.
    table->widget()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ringed(), std::vector<int>{4});
    // Drawn inside the row in the palette's highlight colour.
    QImage image = table->cellForRow({0, 4})->widget()->grab().toImage();
    const QColor highlight = table->widget()->palette().color(QPalette::Active, QPalette::Highlight);
    // The image is in device pixels, so the point at x = 1 is scaled by the ratio. The left edge
    // at mid height must have the highlight colour and the centre must not, which tells a ring
    // from a filled row.
    EXPECT_EQ(image.pixelColor(1 * int(image.devicePixelRatio()), image.height() / 2).name(),
              highlight.name());
    EXPECT_NE(image.pixelColor(image.width() / 2, image.height() / 2).name(), highlight.name());
    // The window is local and is destroyed before the fixture's table. A QWidget deletes its
    // children, so the table's widget has to leave it first.
    table->widget()->setParent(nullptr);
}

TEST_F(TableViewTest, ReloadedRowsAreAskedForAgainAfterTheUpdateBlock) {
    load({numbered("verb ", 10)});
    const int before = rows.cellRequests;
    table->beginUpdates();
    rows.sections[0][1] = "changed";
    // Inside the block the reload is only noted. The request for a cell waits for endUpdates, and
    // then just this one row is asked for.
    table->reloadRows({{0, 1}});
    EXPECT_EQ(rows.cellRequests, before);
    table->endUpdates();
    EXPECT_EQ(rows.cellRequests, before + 1);
    EXPECT_EQ(textAt(*table, {0, 1}), "changed");

    rows.sections[0].resize(3);
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(0), 3);
    EXPECT_EQ(table->cellForRow({0, 5}), nullptr);
}

// The table is destroyed halfway through while the test still holds one of its cells. Rows is
// declared first and outlives it.
TEST(TableViewLifetimeTest, CellsHeldElsewhereOutliveTheTable) {
    Rows rows;
    rows.sections = {numbered("verb ", 5)};
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 440}, TableView::Style::Plain);
    rows.attach(*table);
    table->reloadData();
    auto cell = table->cellForRow({0, 1});
    ASSERT_TRUE(cell);
    table.reset();
    // The cell's widget left with the table gone: it can still be used and destroyed.
    EXPECT_EQ(cell->widget()->parentWidget(), nullptr);
    cell->textLabel()->setText("still here");
    cell->setFrame({0, 0, 100, 44});
    EXPECT_EQ(cell->widget()->width(), 100);
}

TEST_F(TableViewTest, OnScreenTheDeletedRowsSpaceClosesUpAnimated) {
    load({numbered("fav ", 20)});
    // Puts the table on the screen, so the gap closes over time and both the middle and the end
    // state can be checked.
    table->widget()->show();
    rows.swipe = [&](const IndexPath& ip) {
        return SwipeActionsConfiguration::make({ContextualAction::make(
            ContextualAction::Style::Destructive, "Remove", [&, ip](ContextualAction&, View*, auto done) {
                rows.sections[0].erase(rows.sections[0].begin() + ip.row);
                done(true);
            })});
    };
    // Animations run on the clock: wait for their end state, up to a generous limit.
    auto waitUntil = [](auto done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    ASSERT_TRUE(table->showTrailingSwipeActions({0, 2}, true));
    EXPECT_TRUE(waitUntil([&] { return table->cellForRow({0, 2})->swipeOffset() >= 74; }));
    table->performSwipeAction(0);
    // The count changes at once and the geometry follows: there are 19 rows already while row 2
    // still lies below its final y of 88.
    EXPECT_EQ(table->numberOfRows(0), 19);
    EXPECT_GT(table->rectForRow({0, 2}).y(), 2 * 44); // still closing
    EXPECT_TRUE(waitUntil([&] { return table->rectForRow({0, 2}).y() == 2 * 44; }));
    EXPECT_EQ(textAt(*table, {0, 2}), "fav 3");
    // The row that moved up must not take over the open position of the one that was removed.
    EXPECT_EQ(table->cellForRow({0, 2})->swipeOffset(), 0);
}

TEST_F(TableViewTest, EnterOrSpaceOnARowPressesTheButtonInItsAccessory) {
    load({numbered("form ", 6)});
    std::vector<int> played;
    // Rows 1 and up carry a play button inside a ring; row 0 has no accessory.
    for (int r = 1; r < 6; ++r) {
        auto cell = table->cellForRow({0, r});
        ASSERT_TRUE(cell);
        // The button sits one level inside the accessory view, so the table has to search the
        // view's subviews to find it.
        auto ring = std::make_shared<View>(Rect{0, 0, 50, 30});
        auto button = Button::make();
        button->setFrame({10, 0, 30, 30});
        button->addAction(Control::TouchUpInside, [&played, r](Control*) { played.push_back(r); });
        ring->addSubview(button);
        cell->setAccessoryView(ring);
        EXPECT_EQ(button->widget()->focusPolicy(), Qt::NoFocus) << "Tab does not stop at every row's button";
    }
    auto* w = table->widget();
    // On row 0 Space does nothing and Return selects. On row 1 Space presses the button, and on
    // row 2 Return and Enter press it once each, which gives 1, 2, 2.
    sendKey(w, Qt::Key_Down); // row 0
    sendKey(w, Qt::Key_Space);
    sendKey(w, Qt::Key_Return);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(rows.selections, (std::vector<IndexPath>{{0, 0}})) << "a row without one is selected as before";
    sendKey(w, Qt::Key_Down);
    sendKey(w, Qt::Key_Space);
    sendKey(w, Qt::Key_Down);
    sendKey(w, Qt::Key_Return);
    sendKey(w, Qt::Key_Enter);
    EXPECT_EQ(played, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(rows.selections.size(), 1u) << "pressing the button does not select the row";
}

TEST_F(TableViewTest, AHiddenTableKnowsItsRowsButMakesCellsOnlyOnceShown) {
    QWidget window;
    window.resize(320, 440);
    table->widget()->setParent(&window);
    // Hidden before the load, so the reload meets a table out of sight: it may count the rows but
    // must not ask for cells.
    table->setHidden(true);
    window.show();
    load({numbered("form ", 20)});
    EXPECT_EQ(table->numberOfRows(0), 20) << "the data source was read";
    EXPECT_EQ(rows.cellsMade, 0);
    EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
    // No reload follows, so showing the table must make the cells from the rows it has already
    // counted.
    table->setHidden(false);
    EXPECT_GT(rows.cellsMade, 0);
    EXPECT_EQ(textAt(*table, {0, 0}), "form 0");
    // Taken out of the local window before that window is destroyed, since the fixture's table
    // still needs its widget.
    table->widget()->setParent(nullptr);
}
