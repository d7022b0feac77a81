// The catalogue made ready (the index checked, every text it names found) beside
// one memchr scan of the index, on the committed catalogue and on it with its
// constants repeated to 150000 names; and a dialect switch through the window
// (in memory) beside reading the two index tables the new dialect reads.
// Prints each ratio after the table of timings.
#include "bench/LargeCatalogue.h"
#include "catalogue/Catalog.h"
#include "tests/toolkit/memory/MemoryToolkit.h"
#include "ui/main/Form1.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using quorvel::Catalog;
using quorvel::Category;
using quorvel::Dialect;

constexpr std::int32_t kConstants = 150000;

const bench::LargeCatalogue& Large() {
    static const bench::LargeCatalogue large(quorvel::ReadEmbeddedCatalogBytes, kConstants);
    return large;
}

// 0: the committed catalogue; 1: its constants repeated to 150000 names.
quorvel::CatalogSource SourceOf(std::int64_t which) {
    return which == 0 ? quorvel::CatalogSource(quorvel::ReadEmbeddedCatalogBytes) : Large().Source();
}

void CatalogReady(benchmark::State& state) {
    const quorvel::CatalogSource source = SourceOf(state.range(0));
    for (auto _ : state) {
        Catalog catalog(source);
        catalog.Open();
        benchmark::DoNotOptimize(catalog.Count(Category::Constants));
    }
    Catalog catalog(source);
    catalog.Open();
    state.counters["names"] =
        static_cast<double>(catalog.Count(Category::Declarations) + catalog.Count(Category::Constants) +
                            catalog.Count(Category::Types));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source("INDEX", 100).size()));
}
BENCHMARK(CatalogReady)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: one look at every byte of the index, memchr running to its end.
void MemchrScanOfTheIndex(benchmark::State& state) {
    const std::string_view index = SourceOf(state.range(0))("INDEX", 100);
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        const char* at = index.data();
        const char* const end = index.data() + index.size();
        while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
            ++found;
            ++at;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * index.size()));
    state.counters["index bytes"] = static_cast<double>(index.size());
}
BENCHMARK(MemchrScanOfTheIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The main window on the large catalogue, in memory, with a declaration selected
// so that the status line shows its text in the dialect chosen.
quorvel::Form1& Window() {
    static std::unique_ptr<quorvel::Form1> form = [] {
        tk::memory::Reset();
        auto f = std::make_unique<quorvel::Form1>(Large().Source());
        f->Start();
        f->LB1.SetListIndex(f->LB1.ListCount() / 2);
        return f;
    }();
    return *form;
}

// What the user's pick in the dialect list runs: CB2's Click.
void DialectSwitch(benchmark::State& state) {
    quorvel::Form1& form = Window();
    const auto dialect = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        form.CB2.SetListIndex(dialect);
        benchmark::DoNotOptimize(form.StatusLine.Caption().size());
    }
}
BENCHMARK(DialectSwitch)->Arg(1)->Arg(2)->Arg(3)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor: every record of the dialect's two tables, the declarations' and the structures'.
void ReadDialectTables(benchmark::State& state) {
    const Catalog& catalog = Window().catalog;
    const auto dialect = static_cast<Dialect>(state.range(0));
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const Category kind : {Category::Declarations, Category::Types})
            for (std::int32_t i = 0; i < catalog.Count(kind); ++i)
                bytes += catalog.TextPiece(kind, i, dialect).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ReadDialectTables)->Arg(1)->Arg(2)->Arg(3)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("catalogue ready / memchr scan of its index (committed)", "CatalogReady/0",
                        "MemchrScanOfTheIndex/0");
    reporter.PrintRatio("catalogue ready / memchr scan of its index (150000 constants)", "CatalogReady/1",
                        "MemchrScanOfTheIndex/1");
    const char* names[] = {"VB 6", "VB.NET", "VBA 7", "VB.NET x64"};
    for (int d : {1, 2, 3, 0}) {
        const std::string what = std::string("switch to ") + names[d] + " / reading its two index tables";
        reporter.PrintRatio(what.c_str(), "DialectSwitch/" + std::to_string(d),
                            "ReadDialectTables/" + std::to_string(d));
    }
    benchmark::Shutdown();
    return 0;
}
