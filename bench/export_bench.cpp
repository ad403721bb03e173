// One export of a verb with every tense filled: reading the script and templates,
// building the data, a fresh JavaScript context, the engine and both renders.
#include "screens/VerbExport.h"
#include "tests/fixtures/SampleVerbs.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

void BM_ExportFullVerb(benchmark::State& state) {
    const VerbPtr verb = sample::etre();
    for (auto _ : state) {
        auto documents = VerbExport::exportVerb(*verb);
        if (!documents)
            throw std::runtime_error("export gave no result: are the resources built?");
        benchmark::DoNotOptimize(documents);
    }
}
BENCHMARK(BM_ExportFullVerb)->Unit(benchmark::kMillisecond);

} // namespace
