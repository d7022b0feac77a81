// The generator's reader of C declarations on the catalogue headers as the i686
// preprocessor writes them, beside splitting the same bytes into tokens and one plain
// scan for line breaks. Prints each ratio after the table of timings.
#include "cdecl.hpp"
#include "toolchain.hpp"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

std::string& Headers() {
    static std::string text;
    return text;
}

void ReadDeclarations(benchmark::State& state) {
    std::size_t functions = 0;
    for (auto _ : state) {
        const catgen::c::Declarations d(Headers());
        functions = d.Functions().size();
        benchmark::DoNotOptimize(functions);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Headers().size()));
    state.counters["functions"] = static_cast<double>(functions);
}
BENCHMARK(ReadDeclarations)->Unit(benchmark::kMicrosecond);

// The tokens alone, with no declaration made of them.
void Tokenize(benchmark::State& state) {
    std::size_t tokens = 0;
    for (auto _ : state) {
        tokens = catgen::c::Tokenize(Headers()).size();
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Headers().size()));
    state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(Tokenize)->Unit(benchmark::kMicrosecond);

// The least any reader must do: look at every byte once for its line breaks.
void PlainScan(benchmark::State& state) {
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        const char* at = Headers().data();
        const char* const end = at + Headers().size();
        while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
            ++lines;
            ++at;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Headers().size()));
    state.counters["line breaks"] = static_cast<double>(lines);
}
BENCHMARK(PlainScan)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        Headers() = catgen::Preprocess(catgen::CataloguePrelude(),
                                       catgen::ProbeTarget{}, "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot preprocess the catalogue headers (i686-w64-mingw32-gcc): %s\n",
                     e.what());
        return 1;
    }
    std::printf("catalogue headers, preprocessed for i686: %zu bytes\n", Headers().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("reading the declarations / plain scan", "ReadDeclarations", "PlainScan");
    reporter.PrintRatio("reading the declarations / tokens alone", "ReadDeclarations", "Tokenize");
    benchmark::Shutdown();
    return 0;
}
