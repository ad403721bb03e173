// One export of a verb with every tense filled: reading the script and templates,
// building the data, a fresh JavaScript context, the engine and both renders.
#include "kit/foundation/JSONSerialization.h"
#include "screens/TenseTable.h"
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

// The JSON step of an export on its own: the verb's fields and every tense's rows written
// as one ordered object, and that text read back.
void BM_ExportJSON(benchmark::State& state) {
    const VerbPtr verb = sample::etre();
    std::vector<std::pair<std::string, kit::Value>> members = {{"french", verb->french},
                                                               {"english", verb->english}};
    for (const TenseTable::Tense* tense : TenseTable::allTenses())
        members.emplace_back(std::string(tense->arrayName) + "_list",
                             VerbExport::conjugationRows(tense->forms(*verb)));
    for (auto _ : state) {
        std::string json = kit::JSONSerialization::orderedObject(members);
        auto parsed = kit::JSONSerialization::valueWithString(json);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ExportJSON)->Unit(benchmark::kMicrosecond);

} // namespace
