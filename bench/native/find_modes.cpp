// A keystroke in the two searches that list only what they find: part of a
// name, and a constant by its value. Each is timed alone and through the
// window on the in-memory toolkit (Text2's Change, the search, the list
// refilled with what was found, the selection and the status and details
// lines), on the committed catalogue with its constants repeated to 150000
// names. Beside them the floor: one plain case-insensitive substring scan over
// every name of the kind, for the same text.
#include "bench/LargeCatalogue.h"
#include "catalogue/Catalog.h"
#include "catalogue/NameSearch.h"
#include "catalogue/ValueSearch.h"
#include "tests/toolkit/memory/MemoryToolkit.h"
#include "ui/main/Form1.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using quorvel::Catalog;
using quorvel::Category;

constexpr std::int32_t kNames = 150000;

const bench::LargeCatalogue& Large() {
    static const bench::LargeCatalogue large(quorvel::ReadEmbeddedCatalogBytes, kNames);
    return large;
}

const Catalog& Constants() {
    static const std::unique_ptr<Catalog> catalog = [] {
        auto c = std::make_unique<Catalog>(Large().Source());
        c->Open();
        return c;
    }();
    return *catalog;
}

// The texts typed: a part many names hold, one few hold, one none holds; and
// values many, few and no constants have.
const char16_t* const kParts[] = {u"WINDOW", u"CLIPBOARD", u"QZXJ"};
const char* const kPartNames[] = {"many", "few", "none"};
const char16_t* const kValues[] = {u"0", u"1400", u"987654321"};

// The floor: each name against the text, both lowered, with std::search.
std::size_t PlainSubstringScan(const Catalog& catalog, Category kind, const std::string& lowered) {
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    };
    std::size_t matches = 0;
    const std::int32_t count = catalog.Count(kind);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view name = catalog.Name(kind, i);
        matches += std::search(name.begin(), name.end(), lowered.begin(), lowered.end(), same) != name.end();
    }
    return matches;
}

std::string Lowered(const char16_t* text) {
    std::string s;
    for (; *text; ++text)
        s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*text))));
    return s;
}

void BM_SubstringScanFloor(benchmark::State& state) {
    const std::string lowered = Lowered(kParts[state.range(0)]);
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = PlainSubstringScan(Constants(), Category::Constants, lowered);
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(std::string(kPartNames[state.range(0)]) + ": " + std::to_string(matches) + " of " +
                   std::to_string(Constants().Count(Category::Constants)) + " names");
}

void BM_PartOfNameSearch(benchmark::State& state) {
    std::vector<std::int32_t> found;
    for (auto _ : state) {
        quorvel::FindNamesContaining(Constants(), Category::Constants, kParts[state.range(0)], found);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetLabel(std::string(kPartNames[state.range(0)]) + ": " + std::to_string(found.size()) + " found");
}

void BM_ValueSearch(benchmark::State& state) {
    std::vector<std::int32_t> found;
    for (auto _ : state) {
        const quorvel::ValueReading value = quorvel::ReadValue(kValues[state.range(0)]);
        quorvel::FindConstantsOfValue(Constants(), value.value, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetLabel(std::string(kPartNames[state.range(0)]) + ": " + std::to_string(found.size()) + " found");
}

// A whole keystroke through the window: the box's text alternates between
// `text` and `other`, so each keystroke searches and refills the list.
void Through(benchmark::State& state, const std::u16string& text, const std::u16string& other) {
    tk::memory::Reset();
    quorvel::Form1 form(Large().Source());
    form.Start();
    form.CB1.SetListIndex(1); // the constants
    const std::u16string texts[] = {text, other};
    std::size_t i = 0;
    for (auto _ : state) {
        form.Text2.SetText(texts[i++ & 1]);
        benchmark::DoNotOptimize(form.LB1.ListCount());
    }
    form.Text2.SetText(text);
    state.SetLabel(std::to_string(form.LB1.ListCount()) + " listed");
}

// The part typed and the part less its last character.
void BM_PartOfNameThroughTheWindow(benchmark::State& state) {
    std::u16string text = u"*";
    text += kParts[state.range(0)];
    Through(state, text, text.substr(0, text.size() - 1));
}
// The value typed, and with a blank after it: the same constants found again.
void BM_ValueThroughTheWindow(benchmark::State& state) {
    const std::u16string text = kValues[state.range(0)];
    Through(state, text, text + u" ");
}

BENCHMARK(BM_SubstringScanFloor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartOfNameSearch)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueSearch)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartOfNameThroughTheWindow)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueThroughTheWindow)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nagainst one case-insensitive substring scan of the %d constants' names (at most 3x):\n",
                kNames);
    for (int t = 0; t < 3; ++t) {
        const std::string floor = "BM_SubstringScanFloor/" + std::to_string(t);
        const std::string what = std::string(", ") + kPartNames[t] + " found";
        for (const char* b : {"BM_PartOfNameSearch", "BM_PartOfNameThroughTheWindow", "BM_ValueSearch",
                              "BM_ValueThroughTheWindow"})
            reporter.PrintRatio((std::string(b + 3) + what).c_str(), std::string(b) + "/" + std::to_string(t),
                                floor);
    }
    benchmark::Shutdown();
    return 0;
}
