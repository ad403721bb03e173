/*
 * Measures opening, scrolling and painting a table whose 10,000 rows are held in memory. Each
 * benchmark fills the rows once, builds a table over them and calls reloadData before it reads
 * cells or moves the content offset. The table gets the rows as a raw pointer, so they are
 * declared first and outlive it. The main function creates the QApplication before the benchmarks
 * run, because the widgets need it.
 */
#include "kit/ui/Image.h"
#include "kit/ui/lists/TableView.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace kit;

namespace {

// The verb list's shape: 10,000 subtitle rows with a French infinitive and a translation.
class VerbRows : public TableViewDataSource {
public:
    std::vector<std::string> french, english;
    std::shared_ptr<Image> favourite = Image::named("ic_favorite_list");
    VerbRows() {
        for (int i = 0; i < 10000; ++i) {
            french.push_back("verbe " + std::to_string(i));
            english.push_back("to verb " + std::to_string(i));
        }
    }
    int numberOfRows(TableView&, int) override { return int(french.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("VerbCell", ip);
        cell->textLabel()->setText(french[std::size_t(ip.row)]);
        cell->detailTextLabel()->setText(english[std::size_t(ip.row)]);
        // Set for every row, null included, so that a reused cell does not depend on its last
        // image; rows 0, 3 and 6 get the icon.
        cell->imageView()->setImage(ip.row % 3 == 0 ? favourite : nullptr);
        return cell;
    }
};

std::shared_ptr<TableView> makeTable(VerbRows& rows, bool selfSizing) {
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 700}, TableView::Style::Plain);
    table->registerCellFactory(
        "VerbCell", [] { return std::make_shared<TableViewCell>(TableViewCell::Style::Subtitle); });
    table->setRowHeight(selfSizing ? TableView::AutomaticDimension : 44);
    table->setDataSource(&rows);
    return table;
}

// Opening: the table reads the counts and materialises the first screen of rows.
void BM_OpenTenThousandRows(benchmark::State& state) {
    VerbRows rows;
    for (auto _ : state) {
        // Building and destroying the table falls inside the timed loop; filling the rows above
        // does not.
        auto table = makeTable(rows, state.range(0) != 0);
        table->reloadData();
        benchmark::DoNotOptimize(table->cellForRow({0, 0}));
    }
}
BENCHMARK(BM_OpenTenThousandRows)->Arg(0)->Arg(1)->ArgName("selfSizing")->Unit(benchmark::kMillisecond);

// Scrolling: one step of a fling (three rows) per iteration, bouncing through the whole list.
void BM_ScrollTenThousandRows(benchmark::State& state) {
    VerbRows rows;
    auto table = makeTable(rows, state.range(0) != 0);
    table->reloadData();
    double y = 0, step = 44 * 3;
    for (auto _ : state) {
        y += step;
        // Past either end the step turns and is added twice, once to undo the overshoot and once
        // to move back: from 0, a step of -132 gives -132, then 132.
        if (y > table->contentSize().height || y < 0) {
            step = -step;
            y += 2 * step;
        }
        table->setContentOffset({0, y});
    }
    state.counters["cells"] = double(table->materializedCellCount());
}
BENCHMARK(BM_ScrollTenThousandRows)->Arg(0)->Arg(1)->ArgName("selfSizing")->Unit(benchmark::kMicrosecond);

// A frame while scrolling: one step, then the table drawn at a device pixel ratio of 2.
void BM_ScrollAndPaintFrame(benchmark::State& state) {
    VerbRows rows;
    auto table = makeTable(rows, true);
    table->reloadData();
    // 750 by 1400 pixels at a ratio of 2 match the table's 375 by 700.
    QImage frame(QSize(375 * 2, 700 * 2), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    double y = 0;
    for (auto _ : state) {
        y += 44 * 3;
        // Starts again at the top before the 700-high viewport would reach past the end of the
        // content.
        if (y > table->contentSize().height - 700)
            y = 0;
        table->setContentOffset({0, y});
        table->widget()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ScrollAndPaintFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to precede the QApplication, which picks its platform when constructed; a value already
    // set is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
