// The catalogue build on the committed data beside one plain scan for line
// breaks over the same bytes, and the dialect switches (each, and the three in
// turn) beside re-reading their texts. Prints each ratio after the table of timings.
#include "catalogue/Catalog.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using quorvel::Catalog;
using Resource = std::pair<const char*, int>;

const Resource kStartUpTexts[] = {{"CONSTANTS", 100},    {"CONSTANTS", 101}, {"DECLARATIONS", 100},
                                  {"DECLARATIONS", 101}, {"TYPES", 100},     {"TYPES", 101}};
// The two texts each dialect switch reads, by dialect position.
const std::vector<Resource> kDialectTexts[] = {
    {{"DECLARATIONS", 101}, {"TYPES", 101}}, {{"NET", 100}, {"NET", 101}}, {{"VBA", 100}, {"VBA", 101}}};

std::size_t StartUpBytes() {
    std::size_t bytes = 0;
    for (const auto& [type, id] : kStartUpTexts)
        bytes += quorvel::ReadEmbeddedCatalogBytes(type, id).size();
    return bytes;
}

void CatalogBuild(benchmark::State& state) {
    Catalog catalog(quorvel::ReadEmbeddedCatalogText);
    for (auto _ : state) {
        catalog.Build();
        benchmark::DoNotOptimize(catalog.TypeTable.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * StartUpBytes()));
    state.counters["entries"] = static_cast<double>(catalog.DeclarationTable.size() +
                                                    catalog.ConstantTable.size() + catalog.TypeTable.size());
}
BENCHMARK(CatalogBuild)->Unit(benchmark::kMicrosecond);

// The least any build must do: look at every byte once for its line breaks.
void PlainScan(benchmark::State& state) {
    std::vector<std::string_view> texts;
    for (const auto& [type, id] : kStartUpTexts)
        texts.push_back(quorvel::ReadEmbeddedCatalogBytes(type, id));
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const std::string_view text : texts) {
            const char* at = text.data();
            const char* const end = text.data() + text.size();
            while (
                (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
                ++lines;
                ++at;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * StartUpBytes()));
    state.counters["line breaks"] = static_cast<double>(lines);
}
BENCHMARK(PlainScan)->Unit(benchmark::kMicrosecond);

void SwitchDialect(benchmark::State& state) {
    Catalog catalog(quorvel::ReadEmbeddedCatalogText);
    catalog.Build();
    const auto dialect = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        catalog.SwitchDialect(dialect);
        benchmark::DoNotOptimize(catalog.DeclarationTable.data());
    }
}
BENCHMARK(SwitchDialect)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

// A user switching among the three: VB.NET, VBA 7, then back to VB 6.
void SwitchAmongThree(benchmark::State& state) {
    Catalog catalog(quorvel::ReadCatalogText);
    catalog.Build();
    for (auto _ : state)
        for (const std::int16_t dialect : {1, 2, 0}) {
            catalog.SwitchDialect(dialect);
            benchmark::DoNotOptimize(catalog.DeclarationTable.data());
        }
}
BENCHMARK(SwitchAmongThree)->Unit(benchmark::kMicrosecond);

// Only reading (and widening) the two texts a switch reads.
void ReadDialectTexts(benchmark::State& state) {
    const std::vector<Resource>& texts = kDialectTexts[state.range(0)];
    for (auto _ : state)
        for (const auto& [type, id] : texts) {
            std::u16string text = quorvel::ReadEmbeddedCatalogText(type, id);
            benchmark::DoNotOptimize(text.data());
        }
}
BENCHMARK(ReadDialectTexts)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

// Only reading the six texts of the three switches.
void ReadAllDialectTexts(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& texts : kDialectTexts)
            for (const auto& [type, id] : texts) {
                std::u16string text = quorvel::ReadCatalogText(type, id);
                benchmark::DoNotOptimize(text.data());
            }
}
BENCHMARK(ReadAllDialectTexts)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration (the mean, when repeated) for the ratios.

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("catalogue build / plain scan", "CatalogBuild", "PlainScan");
    reporter.PrintRatio("switch to VB.NET / reading NET 100 and 101", "SwitchDialect/1",
                        "ReadDialectTexts/1");
    reporter.PrintRatio("switch to VBA 7 / reading VBA 100 and 101", "SwitchDialect/2", "ReadDialectTexts/2");
    reporter.PrintRatio("switch to VB 6 / reading its two texts", "SwitchDialect/0", "ReadDialectTexts/0");
    reporter.PrintRatio("VB.NET, VBA 7, VB 6 in turn / reading their six texts", "SwitchAmongThree",
                        "ReadAllDialectTexts");
    benchmark::Shutdown();
    return 0;
}
