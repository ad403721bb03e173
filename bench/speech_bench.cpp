// Speech: from speak() to the first samples handed to the sound output (or, without one, to
// the pacing timer), for a form as long as the longest the conjugation screen speaks.
#include "FirstSamples.h"
#include "kit/media/SpeechSynthesizer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

const char* const kText = "nous nous serions levé(e)s";

// Speaks `utterance` until its first samples went out; answers the seconds.
double secondsToFirstSamples(kit::SpeechSynthesizer& synthesizer, const kit::SpeechUtterancePtr& utterance) {
    const double seconds = bench::secondsToFirstSamples([&] { synthesizer.speak(utterance); });
    synthesizer.stopSpeaking(kit::SpeechBoundary::immediate);
    return seconds;
}

kit::SpeechUtterancePtr utterance() {
    auto u = kit::SpeechUtterance::make(kText);
    u->setVoice(kit::SpeechSynthesisVoice::voiceWithLanguage("fr"));
    return u;
}

// The first speech of the process: loading the module, starting the engine, reading its voices,
// opening the sound output. Once per process, so one iteration.
void BM_FirstSpeechOfTheProcess(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        kit::SpeechSynthesizer synthesizer;
        auto u = utterance();
        const double lookup = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(lookup + secondsToFirstSamples(synthesizer, u));
    }
}
BENCHMARK(BM_FirstSpeechOfTheProcess)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A play tap on a screen that has spoken before, at each speed: speak() to the first samples.
void BM_SpeakToFirstSamples(benchmark::State& state) {
    kit::SpeechSynthesizer synthesizer;
    const float speed = static_cast<float>(state.range(0)) / 100.0f;
    for (auto _ : state) {
        auto u = utterance();
        u->setRate(kit::SpeechUtteranceDefaultSpeechRate * speed);
        state.SetIterationTime(secondsToFirstSamples(synthesizer, u));
    }
}
BENCHMARK(BM_SpeakToFirstSamples)
    ->Arg(100)
    ->Arg(50)
    ->Arg(25)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
