// The conjugation screen: opening a verb (the screen made from the storyboard, the verb loaded
// from the real verbs.db, the first layout of the table and the cards; and up to its history
// record, which follows at the next turn of the event loop),
// a change of mood, and a play tap up to the first samples handed to the sound output. Each is
// beside a reference measured in the same run: the storyboard's screen without a verb, and the
// synthesizer speaking the same text on its own.
#include "FirstSamples.h"
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/Window.h"
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/SpeechSynthesizer.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/Button.h"
#include "kit/ui/ProgressRing.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/View.h"
#include "kit/ui/lists/CollectionView.h"
#include "kit/ui/lists/TableView.h"
#include "screens/VerbDetailTableViewController.h"
#include "shell/AppDelegate.h"
#include "shell/StoryboardClasses.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const kSpokenForm = "nous nous serions levé(e)s";

// A container of the benchmark's own with a working copy of the real verbs.db, so that the
// history the screen writes and the settings it counts never reach the user's.
struct Sandbox {
    std::string root;
    std::shared_ptr<kit::DatabaseQueue> queue;
    std::shared_ptr<kit::Storyboard> storyboard;
    Sandbox() {
        std::string templ = (fs::temp_directory_path() / "fv-bench-XXXXXX").string();
        root = mkdtemp(templ.data());
        kit::FileManager::defaultManager().setContainerPathForTesting(root);
        kit::UserDefaults::standard().resetForTesting(root + "/Library/Preferences/bench.plist");
        auto packaged = kit::Bundle::main().pathForResource("verbs", "db");
        if (!packaged)
            throw std::runtime_error("verbs.db is not built; build the project first");
        fs::create_directories(root + "/Documents");
        fs::copy_file(*packaged, root + "/Documents/verbs.db");
        queue = kit::DatabaseQueue::create(root + "/Documents/verbs.db");
        registerStoryboardClasses();
        AppDelegate().setupAppearance();
        storyboard = kit::Storyboard::named("Main");
    }
    ~Sandbox() { fs::remove_all(root); }
};

Sandbox& sandbox() {
    static Sandbox shared;
    return shared;
}

// "se lever" as a list row hands it over: the row's fields, no forms yet.
VerbPtr seLever() {
    auto verb = std::make_shared<Verb>();
    verb->id = 1058547971;
    verb->french = "se lever";
    verb->english = "get up, stand up, rise";
    return verb;
}

struct Opened {
    std::shared_ptr<kit::ViewController> navigation;
    VerbDetailTableViewController* screen = nullptr;
};

// Opens a conjugation screen in the window, as a list's segue does, and lays out both views.
Opened open(kit::Window& window, VerbPtr verb) {
    Opened opened;
    opened.navigation = sandbox().storyboard->instantiateViewController("detailNavigation");
    opened.screen = static_cast<VerbDetailTableViewController*>(
        static_cast<kit::NavigationController*>(opened.navigation.get())->topViewController());
    opened.screen->queue = verb ? sandbox().queue : nullptr;
    opened.screen->selectedVerb = std::move(verb);
    window.setRootViewController(opened.navigation);
    window.view()->layoutIfNeeded();
    // Whichever the size class shows, both are fed: the other one lays out too.
    opened.screen->tableView->layoutIfNeeded();
    opened.screen->collectionView->layoutIfNeeded();
    return opened;
}

// Between two openings, untimed: the screen shown before goes and the event loop turns, as in the
// app while the user picks the next verb.
void settle(kit::Window& window) {
    window.setRootViewController(nullptr);
    QCoreApplication::processEvents();
}

void BM_Reference_OpenTheScreenWithoutAVerb(benchmark::State& state) {
    kit::Window window;
    window.resize({1100, 720});
    window.makeKeyAndVisible();
    for (auto _ : state) {
        state.PauseTiming();
        settle(window);
        state.ResumeTiming();
        benchmark::DoNotOptimize(open(window, nullptr).screen);
    }
}
BENCHMARK(BM_Reference_OpenTheScreenWithoutAVerb)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Wide (cards on show) and narrow (the table on show); with the history on (as by default: a
// durable write at each opening) and off, which leaves the reading alone.
void BM_OpenVerb(benchmark::State& state) {
    kit::UserDefaults::standard().setBool("UseHistory", state.range(1) != 0);
    kit::Window window;
    window.resize({double(state.range(0)), 720});
    window.makeKeyAndVisible();
    for (auto _ : state) {
        state.PauseTiming();
        settle(window);
        state.ResumeTiming();
        auto opened = open(window, seLever());
        if (opened.screen->collectionView->numberOfItems(0) != 8 ||
            opened.screen->tableView->numberOfSections() != 9)
            throw std::runtime_error("the verb did not load");
    }
    kit::UserDefaults::standard().removeObjectForKey("UseHistory");
}
BENCHMARK(BM_OpenVerb)
    ->Args({1100, 1})
    ->Args({420, 1})
    ->Args({1100, 0})
    ->ArgNames({"width", "history"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same opening with the history on, up to the announcement of the recorded verb: the first
// layout, then the history's durable commit queued for the next turn of the event loop. What the
// user waits for is the first layout (above); this is the whole of the work an opening costs.
void BM_OpenVerbUntilRecorded(benchmark::State& state) {
    kit::Window window;
    window.resize({1100, 720});
    window.makeKeyAndVisible();
    bool announced = false;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "VerbViewed", [&](const kit::Notification&) { announced = true; });
    for (auto _ : state) {
        state.PauseTiming();
        settle(window);
        announced = false;
        state.ResumeTiming();
        auto opened = open(window, seLever());
        // The queued work alone, not the paint that the next turn would also do.
        while (!announced)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}
BENCHMARK(BM_OpenVerbUntilRecorded)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A click on the next mood: both views reload, the event is logged.
void BM_MoodChange(benchmark::State& state) {
    kit::Window window;
    window.resize({double(state.range(0)), 720});
    window.makeKeyAndVisible();
    auto opened = open(window, seLever());
    int segment = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        segment = (segment + 1) % 4;
        opened.screen->verbTypeSegmentedControl->selectSegmentByUser(segment);
    }
}
BENCHMARK(BM_MoodChange)
    ->Arg(1100)
    ->Arg(420)
    ->ArgName("width")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// What the screen hands the synthesizer for the form.
void speak(kit::SpeechSynthesizer& synthesizer) {
    auto utterance = kit::SpeechUtterance::make(kSpokenForm);
    utterance->setVoice(kit::SpeechSynthesisVoice::voiceWithLanguage("fr"));
    synthesizer.speak(utterance);
}

void BM_Reference_SpeakToFirstSamples(benchmark::State& state) {
    kit::SpeechSynthesizer synthesizer;
    for (auto _ : state) {
        state.SetIterationTime(bench::secondsToFirstSamples([&] { speak(synthesizer); }));
        synthesizer.stopSpeaking(kit::SpeechBoundary::immediate);
    }
}
BENCHMARK(BM_Reference_SpeakToFirstSamples)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The play button of "nous nous serions levé(e)s" in the conditional's first past, tapped on a
// screen that has spoken before.
void BM_PlayTapToFirstSamples(benchmark::State& state) {
    kit::Window window;
    window.resize({420, 720});
    window.makeKeyAndVisible();
    auto opened = open(window, seLever());
    opened.screen->verbTypeSegmentedControl->selectSegmentByUser(2);
    auto row = kit::IndexPath::forRow(3, 2);
    opened.screen->tableView->scrollToRow(row, kit::TableView::ScrollPosition::Middle, false);
    auto cell = opened.screen->tableView->cellForRow(row);
    if (!cell || cell->detailTextLabel()->text() != "serions levé(e)s")
        throw std::runtime_error("the form's row is not on screen");
    auto* button = static_cast<kit::Button*>(cell->accessoryView()->subviews().front().get());
    for (auto _ : state)
        state.SetIterationTime(bench::secondsToFirstSamples([&] { button->performClick(); }));
    opened.screen->speechSynthesizer().stopSpeaking(kit::SpeechBoundary::immediate);
}
BENCHMARK(BM_PlayTapToFirstSamples)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    sandbox();
    {
        // The first speech of the process loads the audio libraries: not what a tap costs later.
        kit::SpeechSynthesizer synthesizer;
        bench::secondsToFirstSamples([&] { speak(synthesizer); });
        synthesizer.stopSpeaking(kit::SpeechBoundary::immediate);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
