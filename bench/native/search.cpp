// A keystroke's search: the letter-mark walk and the prefix comparisons in
// the largest kind, for a hit and for a miss that scans its whole group,
// beside the floor of one case-insensitive comparison per name of the kind.
// Run on the committed catalogue with its constants repeated to 150000 names
// and on synthetic kinds of 150000 names in name order, as catgen writes them
// (spread over the alphabet, and all in one letter group), which are searched
// by halving; and on the one group shuffled, which the search walks (the worst
// case, which no catalogue of catgen's has). The last case is a whole
// keystroke through the window on the in-memory toolkit (Text2's Change to
// LB1's selection and the status line).
#include "bench/LargeCatalogue.h"
#include "catalogue/Catalog.h"
#include "catalogue/CatalogIndex.h"
#include "catalogue/NameSearch.h"
#include "tests/toolkit/memory/MemoryToolkit.h"
#include "ui/main/Form1.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using quorvel::Catalog;
using quorvel::Category;

constexpr std::int32_t kNames = 150000;

// A kind of a catalogue, with the texts typed at it.
struct Kind {
    std::map<std::pair<std::string, int>, std::string> texts; // a synthetic catalogue's own
    quorvel::CatalogSource source;
    std::unique_ptr<Catalog> catalog;
    Category kind = Category::Constants;
    std::u16string hit;  // the last name of the largest group, typed whole
    std::u16string miss; // the largest group's letter, then text no name has
};

// The group of the letter with most names, and its last name.
void PickTexts(Kind& k) {
    const Catalog& c = *k.catalog;
    std::int32_t best = 0, bestSize = 0;
    for (std::int32_t m = 0; m < c.MarkCount(k.kind); ++m) {
        const std::int32_t first = c.Mark(k.kind, m).FirstIndex;
        const std::int32_t end =
            m + 1 < c.MarkCount(k.kind) ? c.Mark(k.kind, m + 1).FirstIndex : c.Count(k.kind);
        if (end - first > bestSize) {
            best = first;
            bestSize = end - first;
        }
    }
    k.hit = quorvel::WidenCatalogBytes(c.Name(k.kind, best + bestSize - 1));
    k.miss = std::u16string(1, k.hit[0]) + u"\u007f~";
}

void Open(Kind& k) {
    k.catalog = std::make_unique<Catalog>(k.source);
    k.catalog->Open();
    PickTexts(k);
}

std::string SyntheticName(std::mt19937& random, char first) {
    static const char tail[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
    std::string name(1, first);
    const std::size_t length = 6 + random() % 20;
    for (std::size_t i = 0; i < length; ++i)
        name.push_back(tail[random() % (sizeof tail - 1)]);
    return name;
}

// A catalogue whose declarations (or constants) are `names`, in name order
// unless `shuffled`; every other kind one entry.
void Synthetic(Kind& k, std::vector<std::string> names, Category kind, bool shuffled) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return quorvel::catalog_index::NameBefore(a, quorvel::WidenCatalogBytes(b));
    });
    if (shuffled)
        std::shuffle(names.begin(), names.end(), std::mt19937(7));
    std::string list, lines;
    for (const std::string& name : names) {
        list.append(name).append("\r\n");
        lines.append("x\r\n");
    }
    const char* type = kind == Category::Declarations ? "DECLARATIONS" : "CONSTANTS";
    for (const char* t : {"DECLARATIONS", "CONSTANTS", "TYPES"}) {
        k.texts[{t, 100}] = t == std::string(type) ? list : "X\r\n";
        k.texts[{t, 101}] = t == std::string(type) ? lines : "x\r\n";
    }
    auto* texts = &k.texts;
    const quorvel::CatalogSource plain = [texts](std::string_view t, int id) -> std::string_view {
        const auto found = texts->find({std::string(t), id});
        if (found == texts->end())
            throw quorvel::MissingCatalogText(t, id);
        return found->second;
    };
    k.texts[{"INDEX", 100}] = quorvel::catalog_index::Build(plain);
    k.source = plain;
    k.kind = kind;
    Open(k);
}

const Kind& SyntheticKind(bool oneGroup, bool shuffled = false, Category kind = Category::Constants) {
    static std::unique_ptr<Kind> kinds[2][2][2];
    std::unique_ptr<Kind>& k = kinds[oneGroup][shuffled][kind == Category::Declarations];
    if (!k) {
        std::mt19937 random(42);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < kNames; ++i)
            names.push_back(SyntheticName(random, oneGroup ? 'S' : static_cast<char>('A' + random() % 26)));
        k = std::make_unique<Kind>();
        Synthetic(*k, std::move(names), kind, shuffled);
    }
    return *k;
}

// The committed catalogue with its constants repeated to 150000 names.
const Kind& Ours() {
    static std::unique_ptr<Kind> k;
    static const bench::LargeCatalogue large(quorvel::ReadEmbeddedCatalogBytes, kNames);
    if (!k) {
        k = std::make_unique<Kind>();
        k->source = large.Source();
        Open(*k);
    }
    return *k;
}

const Kind& Pick(std::int64_t which) {
    return which == 0 ? Ours() : SyntheticKind(which >= 2, which == 3);
}
const char* kKindNames[] = {"ours, constants repeated", "synthetic", "synthetic-one-group",
                            "synthetic-one-group-shuffled"};

void Search(benchmark::State& state, bool hit) {
    const Kind& k = Pick(state.range(0));
    const std::u16string& text = hit ? k.hit : k.miss;
    std::int32_t found = 0;
    for (auto _ : state) {
        found = quorvel::FindNameBeginningWith(*k.catalog, k.kind, text);
        benchmark::DoNotOptimize(found);
    }
    if ((found >= 0) != hit)
        state.SkipWithError("unexpected result");
    state.SetLabel(std::string(kKindNames[state.range(0)]) + ", " + std::to_string(k.catalog->Count(k.kind)) +
                   " names");
}

void BM_KeystrokeHit(benchmark::State& state) {
    Search(state, true);
}
void BM_KeystrokeMiss(benchmark::State& state) {
    Search(state, false);
}

// The floor: one case-insensitive comparison against every name of the kind.
void BM_OneComparisonPerEntry(benchmark::State& state) {
    const Kind& k = Pick(state.range(0));
    const std::u16string& text = k.miss;
    const std::int32_t count = k.catalog->Count(k.kind);
    for (auto _ : state) {
        std::size_t matches = 0;
        for (std::int32_t i = 0; i < count; ++i)
            matches += quorvel::BeginsWithFolded(k.catalog->Name(k.kind, i), text);
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(std::string(kKindNames[state.range(0)]) + ", " + std::to_string(count) + " names");
}

// The search alone for the same keystrokes as the window's below: the letter
// mark, then the names of its group.
void BM_KeystrokeSearchAlone(benchmark::State& state) {
    const Kind& k = SyntheticKind(true, false, Category::Declarations);
    const std::u16string texts[] = {k.hit, k.miss};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::u16string& text = texts[i++ & 1];
        const std::int32_t mark = quorvel::FindLetterMark(*k.catalog, k.kind, text[0]);
        benchmark::DoNotOptimize(mark >= 0 ? quorvel::FindNameBeginningWith(*k.catalog, k.kind, text) : -1);
    }
    state.SetLabel("150000 names in one group, hit and miss alternating");
}

// A whole keystroke through the window, its full path: Text2's Change, the
// search, LB1's selection and the status line's text (the entry's first line
// or the miss). A synthetic one-group catalogue of 150000 declarations; the
// text alternates between a hit and a miss.
void BM_KeystrokeThroughTheWindow(benchmark::State& state) {
    const Kind& k = SyntheticKind(true, false, Category::Declarations);
    tk::memory::Reset();
    quorvel::Form1 form(k.source);
    form.Start();
    const std::u16string texts[] = {k.hit, k.miss};
    std::size_t i = 0;
    for (auto _ : state) {
        form.Text2.SetText(texts[i++ & 1]);
        benchmark::DoNotOptimize(form.LB1.ListIndex());
    }
    state.SetLabel("150000 names in one group, hit and miss alternating");
}

BENCHMARK(BM_KeystrokeHit)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeMiss)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneComparisonPerEntry)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeSearchAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeThroughTheWindow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const char* kinds[] = {"ours, constants repeated", "synthetic", "synthetic, one group",
                           "synthetic, one group shuffled"};
    for (int t = 0; t < 4; ++t) {
        const std::string floor = "BM_OneComparisonPerEntry/" + std::to_string(t);
        const std::string what = std::string(" / one comparison per name (") + kinds[t] + ")";
        reporter.PrintRatio(("keystroke hit" + what).c_str(), "BM_KeystrokeHit/" + std::to_string(t), floor);
        reporter.PrintRatio(("keystroke miss" + what).c_str(), "BM_KeystrokeMiss/" + std::to_string(t),
                            floor);
    }
    reporter.PrintRatio("keystroke's full path (search, status line) / the search alone",
                        "BM_KeystrokeThroughTheWindow", "BM_KeystrokeSearchAlone");
    benchmark::Shutdown();
    return 0;
}
