#include "kit/controllers/ViewController.h"
#include "kit/controllers/Window.h"
#include "kit/storyboard/Storyboard.h"
#include "shell/StoryboardClasses.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Reading and checking the app's storyboard, as every launch does first.
void BM_LoadMainStoryboard(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(kit::Storyboard::named("Main"));
}
BENCHMARK(BM_LoadMainStoryboard)->Unit(benchmark::kMicrosecond);

// From the storyboard to a shown window: the split view, both navigation stacks and the two
// screens loaded, laid out and appeared.
void BM_ShowInitialWindow(benchmark::State& state) {
    auto storyboard = kit::Storyboard::named("Main");
    for (auto _ : state) {
        kit::Window window;
        window.setRootViewController(storyboard->instantiateInitialViewController());
        window.makeKeyAndVisible();
        benchmark::DoNotOptimize(window.rootViewController()->view());
    }
}
BENCHMARK(BM_ShowInitialWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    registerStoryboardClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
