// A keystroke's full path on real controls, timed inside the program: the
// search box's text changes, the search selects in LB1 (or selects nothing)
// and the status line takes the entry's first line or the miss; then both
// repaint. The constants of the committed catalogue repeated to 150000 names.
// Beside it the floor: a bare no-data list box (owner-drawn, its names drawn by
// its window) selecting the same position and a bare static control taking the
// same text, repainted likewise. Hits and misses alternate; prints the median
// of each and their mean, in microseconds.
//   bench_keystroke [keystrokes]
#include "bench/windows/Timing.h"
#include "bench/LargeCatalogue.h"
#include "bench/windows/BareControls.h"
#include "catalogue/ResourceCatalogText.h"
#include "platform/Toolkit.h"
#include "ui/main/Form1.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Median;

// The clock in microseconds, the unit of this benchmark's figures.
double Now() {
    return 1e3 * bench::NowMs();
}

HWND Handle(const tk::Control& control) {
    return static_cast<HWND>(control.NativeHandle());
}

} // namespace

int main(int argc, char** argv) {
    const int strokes = argc >= 2 ? std::max(2, std::atoi(argv[1])) : 400;
    const bench::LargeCatalogue large(quorvel::ReadResourceCatalogBytes, 150000);
    quorvel::Form1 form(large.Source());
    form.Start();
    form.CB1.SetListIndex(1); // the constants, the largest kind
    tk::DoEvents();
    const quorvel::Catalog& catalog = form.catalog;
    const auto kind = quorvel::Category::Constants;
    const std::int32_t count = catalog.Count(kind);

    // The texts typed: names spread over the kind (hits), and the same names
    // with a character no name has after them (misses).
    std::vector<std::u16string> texts;
    for (std::int32_t i = 0; i < strokes; ++i) {
        std::u16string name = quorvel::WidenCatalogBytes(catalog.Name(kind, (i / 2 * 7919) % count));
        if (i % 2 == 1)
            name += u"~";
        texts.push_back(name);
    }

    // The floor's controls, of the same sizes, on a plain window that draws its list's names.
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view name = catalog.Name(kind, i);
        bench::BareControls::Names().emplace_back(name.begin(), name.end());
    }
    RECT lb1{}, status{};
    GetWindowRect(Handle(form.LB1), &lb1);
    GetWindowRect(Handle(form.StatusLine), &status);
    const bench::BareControls bare(lb1, status, SendMessageW(Handle(form.LB1), WM_GETFONT, 0, 0));
    const HWND bareList = bare.list, bareStatus = bare.status;
    SendMessageW(bareList, LB_SETCOUNT, static_cast<WPARAM>(count), 0);
    tk::DoEvents();

    // Hits scroll the list and misses do not: each kind is timed apart, the
    // keystrokes alternate, and the figure is their mean. The full path begins
    // with the box taking the text (the edit control's own work); the window's
    // part, from the box's Change on, does what the floor does.
    std::vector<double> full[2], part[2], floor[2];
    std::vector<std::int32_t> selected;
    std::vector<std::wstring> statusTexts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double start = Now();
        form.Text2.SetText(texts[i]);
        UpdateWindow(Handle(form.LB1));
        UpdateWindow(Handle(form.StatusLine));
        full[i % 2].push_back(Now() - start);
        selected.push_back(form.LB1.ListIndex());
        const std::u16string caption = form.StatusLine.Caption();
        statusTexts.emplace_back(caption.begin(), caption.end());
    }
    const auto change = std::move(form.Text2.onChange);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        form.Text2.SetText(texts[i]);
        tk::DoEvents();
        const double start = Now();
        form.Text2_Change();
        UpdateWindow(Handle(form.LB1));
        UpdateWindow(Handle(form.StatusLine));
        part[i % 2].push_back(Now() - start);
    }
    form.Text2.onChange = change;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double start = Now();
        SendMessageW(bareList, LB_SETCURSEL, static_cast<WPARAM>(selected[i]), 0);
        SetWindowTextW(bareStatus, statusTexts[i].c_str());
        UpdateWindow(bareList);
        UpdateWindow(bareStatus);
        floor[i % 2].push_back(Now() - start);
    }
    tk::DoEvents();
    std::printf("a keystroke on real controls, %d names, medians of %d keystrokes (us)\n", count, strokes);
    std::printf("%-58s %10s %10s %10s %8s\n", "", "hit", "miss", "mean", "ratio");
    const double floorMean = (Median(floor[0]) + Median(floor[1])) / 2;
    for (const auto& [what, times] : {std::pair<const char*, std::vector<double>*>{
                                          "full path: the box takes the text, then the window's part", full},
                                      {"the window's part: search, selection, status line, repaint", part},
                                      {"floor: bare no-data list select + static text, repaint", floor}}) {
        const double hit = Median(times[0]), miss = Median(times[1]), mean = (hit + miss) / 2;
        std::printf("%-58s %10.1f %10.1f %10.1f %8.2f\n", what, hit, miss, mean,
                    floorMean > 0 ? mean / floorMean : 0.0);
    }
    return 0;
}
