// One export of a verb with every tense filled: reading the script and templates, building the
// data, a fresh JavaScript context, the engine and both renders. Beside it, in the same run, Node
// doing the same steps with the same Mustache file, templates and data (export_reference.js),
// timed inside Node so that the pipe between the two processes is not counted. Run with
// --benchmark_enable_random_interleaving=true to alternate the two.
#include "kit/foundation/Bundle.h"
#include "kit/foundation/JSONSerialization.h"
#include "screens/TenseTable.h"
#include "screens/VerbExport.h"
#include "tests/fixtures/SampleVerbs.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

VerbExport::Documents exportOrThrow(const Verb& verb) {
    auto documents = VerbExport::exportVerb(verb);
    if (!documents)
        throw std::runtime_error("export gave no result: are the resources built?");
    return *documents;
}

// The data object exactly as the exporter hands it to the engine: the export run once over the
// app's resources with an engine whose render answers with its data as JSON.
std::string exportedData(const Verb& verb) {
    const std::string resources = kit::Bundle::main().resourcePath();
    std::string templ = (fs::temp_directory_path() / "fv-export-bench-XXXXXX").string();
    const fs::path folder = mkdtemp(templ.data());
    for (const auto& entry : fs::directory_iterator(resources))
        if (entry.path().filename() != "mustache.min.js")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    std::ofstream(folder / "mustache.min.js")
        << "var Mustache = { render: function (template, data) { return JSON.stringify(data); } };";
    kit::Bundle::main().setResourcePathForTesting(folder.string());
    const std::string data = exportOrThrow(verb).html;
    kit::Bundle::main().setResourcePathForTesting(resources);
    fs::remove_all(folder);
    return data;
}

std::string path(const char* name, const char* type) {
    auto found = kit::Bundle::main().pathForResource(name, type);
    if (!found)
        throw std::runtime_error(std::string(name) + "." + type + " is not built");
    return *found;
}

// A Node process running export_reference.js, answering one line per command.
class NodeReference {
public:
    explicit NodeReference(const std::string& data) {
        dataFile_ = (fs::temp_directory_path() / ("fv-export-data-" + std::to_string(::getpid()) + ".json"));
        std::ofstream(dataFile_) << data;
        int toNode[2], fromNode[2];
        if (pipe(toNode) != 0 || pipe(fromNode) != 0)
            throw std::runtime_error("no pipe for node");
        const std::string script = path("mustache.min", "js"), html = path("export_html", "mustache"),
                          text = path("export_txt", "mustache"), dataPath = dataFile_.string();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toNode[0], STDIN_FILENO);
            dup2(fromNode[1], STDOUT_FILENO);
            close(toNode[1]);
            close(fromNode[0]);
            execlp("node", "node", FV_EXPORT_REFERENCE_SCRIPT, script.c_str(), html.c_str(), text.c_str(),
                   dataPath.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toNode[0]);
        close(fromNode[1]);
        to_ = fdopen(toNode[1], "w");
        from_ = fdopen(fromNode[0], "r");
    }
    ~NodeReference() {
        fclose(to_); // node ends at the end of its input
        fclose(from_);
        fs::remove(dataFile_);
    }

    std::string ask(const char* command) {
        std::fputs(command, to_);
        std::fputc('\n', to_);
        std::fflush(to_);
        char* line = nullptr;
        size_t capacity = 0;
        const ssize_t length = getline(&line, &capacity, from_);
        std::string answer = length > 0 ? std::string(line, size_t(length) - 1) : std::string();
        std::free(line);
        if (answer.empty())
            throw std::runtime_error(std::string("node gave no answer to ") + command +
                                     ": is node installed and node_modules set up?");
        return answer;
    }

private:
    fs::path dataFile_;
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// Started once, after checking that Node renders exactly the app's two documents.
NodeReference& node() {
    static NodeReference* reference = [] {
        const VerbPtr verb = sample::etre();
        auto* started = new NodeReference(exportedData(*verb));
        const auto ours = exportOrThrow(*verb);
        const auto theirs = kit::JSONSerialization::valueWithString(started->ask("render"));
        auto document = [&](const char* name) -> std::string {
            const kit::Dictionary* documents = theirs ? theirs->asDictionary() : nullptr;
            auto it = documents ? documents->find(name) : kit::Dictionary::const_iterator();
            if (!documents || it == documents->end() || !it->second.asString())
                throw std::runtime_error(std::string("node gave no ") + name + " document");
            return *it->second.asString();
        };
        if (document("html") != ours.html || document("text") != ours.text)
            throw std::runtime_error("node's documents differ from the app's: not the same work");
        return started;
    }();
    return *reference;
}

void BM_Reference_NodeExportFullVerb(benchmark::State& state) {
    NodeReference& reference = node();
    for (auto _ : state)
        state.SetIterationTime(std::stod(reference.ask("time")) / 1e9);
}
BENCHMARK(BM_Reference_NodeExportFullVerb)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_ExportFullVerb(benchmark::State& state) {
    const VerbPtr verb = sample::etre();
    for (auto _ : state) {
        auto documents = VerbExport::exportVerb(*verb);
        if (!documents)
            throw std::runtime_error("export gave no result: are the resources built?");
        benchmark::DoNotOptimize(documents);
    }
}
BENCHMARK(BM_ExportFullVerb)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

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
