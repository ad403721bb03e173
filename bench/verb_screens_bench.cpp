// The home screen's lists and search end to end on the packaged verbs.db, as the user meets
// them: the statement, the Verb records and the table's reload (and, for the list, its letters
// and sorted keys), each paired with the same statement run raw through the sqlite3 C API with
// SQLite's default settings (the time is the screen's; "raw_ms" and "ratio" set it beside the
// reference). Then frames of the full list scrolled by its index and by the keyboard: one step
// and the paint of the list's column. Last, the memory with the list and a search through the forms.
#include "BenchDatabase.h"
#include "kit/controllers/NavigationController.h"
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/lists/TableView.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "shell/StoryboardClasses.h"
#include "store/ListSettings.h"
#include "store/SettingsKeys.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The list's column of the wide window.
const kit::Rect kColumn{0, 0, 320, 660};

std::shared_ptr<kit::DatabaseQueue> openQueue() {
    return kit::DatabaseQueue::create(*bench::WorkingCopy::shared().path());
}

std::shared_ptr<VerbListTableViewController> makeVerbList() {
    auto list = std::dynamic_pointer_cast<VerbListTableViewController>(
        kit::Storyboard::named("Main")->instantiateViewController("VerbListTableViewController"));
    list->queue = openQueue();
    list->view()->setFrame(kColumn);
    list->view()->layoutIfNeeded();
    return list;
}

// The search results inside the navigation controller that the home screen shows them in.
struct SearchResults {
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<SearchResultsTableViewController> results;
};

SearchResults makeSearchResults() {
    SearchResults screen;
    screen.navigation = std::dynamic_pointer_cast<kit::NavigationController>(
        kit::Storyboard::named("Main")->instantiateViewController("TableSearchResultsNavController"));
    screen.results = std::dynamic_pointer_cast<SearchResultsTableViewController>(
        screen.navigation->viewControllers().front());
    screen.results->queue = openQueue();
    screen.results->view()->setFrame(kColumn);
    return screen;
}

// The search settings as the settings screen writes them.
void setSearchSettings(bool fromStart, bool forms) {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(SettingsKeys::IncludeEnglish, true);
    defaults.setString(SettingsKeys::SearchFrom, fromStart ? "S" : "W");
    defaults.setBool(SettingsKeys::IncludeConjugations, forms);
}

void LoadVerbs(benchmark::State& state) {
    if (!bench::haveDatabase(state))
        return;
    auto list = makeVerbList();
    // Beside the list's statement as first written, with its DISTINCT.
    bench::runPaired(
        state, VerbQueries::verbListWithDistinct(ListSettings::sortByFrench(), ListSettings::language()),
        [&] { list->loadVerbs(); });
    state.counters["sections"] = double(list->keys.size());
}

void Search(benchmark::State& state, const std::string& text, bool fromStart, bool forms) {
    if (!bench::haveDatabase(state))
        return;
    setSearchSettings(fromStart, forms);
    const auto screen = makeSearchResults();
    auto& results = screen.results;
    bench::runPaired(state, VerbQueries::search(ListSettings::search(text)),
                     [&] { results->searchVerbs(text); });
    state.counters["rows"] = double(results->verbs.size());
}

// The memory of a window's worth of screens with the full list loaded and a search through the
// forms shown ("man%"): the process's resident set after it and its peak so far (run alone, the
// peak is this case's own).
void MemoryWithListAndFormsSearch(benchmark::State& state) {
    if (!bench::haveDatabase(state))
        return;
    setSearchSettings(true, true);
    auto list = makeVerbList();
    const auto screen = makeSearchResults();
    auto& results = screen.results;
    for (auto _ : state)
        results->searchVerbs("man");
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["rss_MiB"] = double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["rows"] = double(results->verbs.size());
    state.counters["list_sections"] = double(list->keys.size());
}

// One frame: `step` moves the list, then its column is painted as the window would paint it.
void Frames(benchmark::State& state, const std::function<void(kit::TableView&)>& step) {
    if (!bench::haveDatabase(state))
        return;
    auto list = makeVerbList();
    kit::TableView& table = *list->tableView;
    QImage frame(QSize(int(kColumn.width()), int(kColumn.height())), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        step(table);
        list->view()->layoutIfNeeded();
        list->view()->widget()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void FramesByIndex(benchmark::State& state) {
    int section = 0;
    Frames(state, [&section](kit::TableView& table) {
        table.jumpToSectionIndex(section);
        section = (section + 1) % table.numberOfSections();
    });
}

void FramesByKeyboard(benchmark::State& state) {
    int steps = 0;
    Frames(state, [&steps](kit::TableView& table) {
        // Down through the list, back to the top every 500 rows.
        if (steps++ % 500 == 0)
            table.jumpToSectionIndex(0);
        table.moveFocusedRow(1);
    });
}

const bool registered = [] {
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("LoadVerbs", LoadVerbs)->UseManualTime()->Unit(benchmark::kMillisecond);
    struct Case {
        const char* name;
        const char* text;
        bool fromStart, forms;
    };
    for (const Case& c : {Case{"SearchWithoutForms/start", "man", true, false},
                          Case{"SearchWithoutForms/anywhere", "man", false, false},
                          Case{"SearchWithForms/start", "man", true, true},
                          Case{"SearchWithForms/anywhere", "man", false, true},
                          Case{"SearchWithForms/start/suis", "suis", true, true},
                          Case{"SearchWithForms/anywhere/suis", "suis", false, true},
                          Case{"SearchWithForms/start/ent", "ent", true, true},
                          Case{"SearchWithForms/start/mangeons", "mangeons", true, true},
                          Case{"SearchWithForms/anywhere/mangeons", "mangeons", false, true},
                          Case{"SearchWithForms/start/m", "m", true, true},
                          Case{"SearchWithForms/anywhere/m", "m", false, true},
                          Case{"SearchWithForms/start/zz", "zz", true, true},
                          Case{"SearchWithForms/anywhere/zz", "zz", false, true},
                          Case{"SearchWithForms/start/empty", "", true, true},
                          Case{"SearchWithForms/anywhere/empty", "", false, true}}) {
        RegisterBenchmark(c.name, [c](benchmark::State& s) { Search(s, c.text, c.fromStart, c.forms); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    RegisterBenchmark("ScrolledFrame/index", FramesByIndex)->Unit(benchmark::kMillisecond);
    RegisterBenchmark("ScrolledFrame/keyboard", FramesByKeyboard)->Unit(benchmark::kMillisecond);
    RegisterBenchmark("MemoryWithListAndFormsSearch", MemoryWithListAndFormsSearch)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The settings the searches write go to a folder of the run's own, not the user's.
    auto home = std::filesystem::temp_directory_path() / ("verb_screens_bench_" + std::to_string(::getpid()));
    setenv("FRENCH_VERBS_HOME", home.c_str(), 1);
    QApplication app(argc, argv);
    registerStoryboardClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
