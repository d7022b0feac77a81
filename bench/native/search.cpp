// A keystroke's search: the letter-index walk and the prefix comparisons in
// the largest table, for a hit and for a miss that scans its whole group,
// beside the floor of one case-insensitive comparison per entry of the table.
// Run on our catalogue's largest table and on synthetic tables of 32767 names
// (spread over the alphabet, and all in one letter group: the worst case).
// The last case is a whole keystroke through the window on the in-memory
// toolkit (Text2's Change to LB1's selection).
#include "catalogue/Catalog.h"
#include "catalogue/CatalogText.h"
#include "catalogue/NameSearch.h"
#include "ui/main/Form1.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

using quorvel::Catalog;
using quorvel::EntryTable;
using quorvel::LetterIndex;

struct Table {
    EntryTable entries;
    LetterIndex letters;
    std::u16string hit;  // the last name of the largest group, typed whole
    std::u16string miss; // the largest group's letter, then text no name has
};

// The group of the letter with most names, and its last name.
void PickTexts(Table& t) {
    std::size_t best = 0, bestSize = 0;
    for (std::size_t p = 0; p < t.entries.size();) {
        const char16_t letter =
            quorvel::FoldAsciiCase(t.entries[p].Name.empty() ? u' ' : t.entries[p].Name[0]);
        std::size_t end = p;
        while (end < t.entries.size() && !t.entries[end].Name.empty() &&
               quorvel::FoldAsciiCase(t.entries[end].Name[0]) == letter)
            ++end;
        if (end == p)
            end = p + 1;
        if (end - p > bestSize) {
            best = p;
            bestSize = end - p;
        }
        p = end;
    }
    t.hit = t.entries[best + bestSize - 1].Name;
    t.miss = std::u16string(1, t.hit[0]) + u"\u007f~";
}

// Builds entries and marks the way the catalogue does, from sorted names.
Table FromNames(std::vector<std::u16string> names) {
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char16_t x, char16_t y) { return quorvel::FoldAsciiCase(x) < quorvel::FoldAsciiCase(y); });
    });
    Table t;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::int32_t index = static_cast<std::int32_t>(i);
        if (t.letters.empty() || t.letters.back().Letter != names[i][0])
            t.letters.push_back({names[i][0], index});
        t.entries.push_back({names[i], u"", index});
    }
    PickTexts(t);
    return t;
}

std::u16string SyntheticName(std::mt19937& random, char16_t first) {
    static const char16_t tail[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
    std::u16string name(1, first);
    const std::size_t length = 6 + random() % 20;
    for (std::size_t i = 0; i < length; ++i)
        name.push_back(tail[random() % (sizeof tail / sizeof tail[0] - 1)]);
    return name;
}

const Table& Synthetic(bool oneGroup) {
    static std::unique_ptr<Table> tables[2];
    std::unique_ptr<Table>& table = tables[oneGroup];
    if (!table) {
        std::mt19937 random(42);
        std::vector<std::u16string> names;
        for (int i = 0; i < quorvel::kMaxCatalogEntries; ++i)
            names.push_back(
                SyntheticName(random, oneGroup ? u'S' : static_cast<char16_t>(u'A' + random() % 26)));
        table = std::make_unique<Table>(FromNames(std::move(names)));
    }
    return *table;
}

// Our catalogue's largest table.
const Table& Ours() {
    static std::unique_ptr<Table> table;
    if (!table) {
        Catalog catalog(quorvel::ReadEmbeddedCatalogText);
        catalog.Build();
        table = std::make_unique<Table>();
        for (std::int16_t c = 0; c < 3; ++c) {
            if (catalog.TableFor(c)->size() > table->entries.size()) {
                table->entries = *catalog.TableFor(c);
                table->letters = *catalog.LettersFor(c);
            }
        }
        PickTexts(*table);
    }
    return *table;
}

const Table& Pick(std::int64_t which) {
    return which == 0 ? Ours() : Synthetic(which == 2);
}
const char* kTableNames[] = {"ours", "synthetic", "synthetic-one-group"};

void Search(benchmark::State& state, bool hit) {
    const Table& t = Pick(state.range(0));
    const std::u16string& text = hit ? t.hit : t.miss;
    std::int32_t found = 0;
    for (auto _ : state) {
        found = quorvel::FindNameBeginningWith(t.entries, t.letters, text);
        benchmark::DoNotOptimize(found);
    }
    if ((found >= 0) != hit)
        state.SkipWithError("unexpected result");
    state.SetLabel(std::string(kTableNames[state.range(0)]) + ", " + std::to_string(t.entries.size()) +
                   " names");
}

void BM_KeystrokeHit(benchmark::State& state) {
    Search(state, true);
}
void BM_KeystrokeMiss(benchmark::State& state) {
    Search(state, false);
}

// The floor: one case-insensitive comparison against every entry of the table.
void BM_OneComparisonPerEntry(benchmark::State& state) {
    const Table& t = Pick(state.range(0));
    const std::u16string& text = t.miss;
    for (auto _ : state) {
        std::size_t matches = 0;
        for (const quorvel::CatalogEntry& entry : t.entries)
            matches += quorvel::BeginsWithFolded(entry.Name, text);
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(std::string(kTableNames[state.range(0)]) + ", " + std::to_string(t.entries.size()) +
                   " names");
}

// The search alone for the same keystrokes as the window's below: the letter
// mark, then the names of its group.
void BM_KeystrokeSearchAlone(benchmark::State& state) {
    const Table& t = Synthetic(true);
    const std::u16string texts[] = {t.hit, t.miss};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::u16string& text = texts[i++ & 1];
        const std::int32_t mark = quorvel::FindLetterMark(t.letters, text[0]);
        benchmark::DoNotOptimize(mark >= 0 ? quorvel::FindNameBeginningWith(t.entries, t.letters, text) : -1);
    }
    state.SetLabel("32767 names in one group, hit and miss alternating");
}

// A whole keystroke through the window, its full path: Text2's Change, the
// search, LB1's selection and the status line's text (the entry's first line
// or the miss). A synthetic one-group catalogue of 32767 declarations; the
// text alternates between a hit and a miss.
void BM_KeystrokeThroughTheWindow(benchmark::State& state) {
    const Table& t = Synthetic(true);
    std::u16string names;
    for (const quorvel::CatalogEntry& entry : t.entries)
        names.append(entry.Name).append(u"\r\n");
    // Only the declaration names matter here; every other text is one line.
    quorvel::Form1 form([&](std::string_view type, int id) -> std::u16string {
        return type == "DECLARATIONS" && id == 100 ? names : u"x\r\n";
    });
    form.Start();
    const std::u16string texts[] = {t.hit, t.miss};
    std::size_t i = 0;
    for (auto _ : state) {
        form.Text2.SetText(texts[i++ & 1]);
        benchmark::DoNotOptimize(form.LB1.ListIndex());
    }
    state.SetLabel("32767 names in one group, hit and miss alternating");
}

BENCHMARK(BM_KeystrokeHit)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeMiss)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneComparisonPerEntry)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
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
    const char* tables[] = {"ours", "synthetic", "synthetic, one group"};
    for (int t = 0; t < 3; ++t) {
        const std::string floor = "BM_OneComparisonPerEntry/" + std::to_string(t);
        const std::string what = std::string(" / one comparison per entry (") + tables[t] + ")";
        reporter.PrintRatio(("keystroke hit" + what).c_str(), "BM_KeystrokeHit/" + std::to_string(t), floor);
        reporter.PrintRatio(("keystroke miss" + what).c_str(), "BM_KeystrokeMiss/" + std::to_string(t),
                            floor);
    }
    reporter.PrintRatio("keystroke's full path (search, status line) / one comparison per entry (one group)",
                        "BM_KeystrokeThroughTheWindow", "BM_OneComparisonPerEntry/2");
    reporter.PrintRatio("keystroke's full path / the search alone", "BM_KeystrokeThroughTheWindow",
                        "BM_KeystrokeSearchAlone");
    benchmark::Shutdown();
    return 0;
}
