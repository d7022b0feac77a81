// The list fill on real controls, timed inside the program: picking each
// category in the main window (the list is given the kind's count, the search
// text looked up, the status line set), and the list's part alone (given the
// kind's count), with and without the window's repaint that follows, on the
// committed catalogue with its constants repeated to 150000 names; beside a
// bare list box given one item, with and without its repaint. Prints medians
// in milliseconds.
//   bench_listfill [runs]
#include "bench/windows/Timing.h"
#include "bench/LargeCatalogue.h"
#include "catalogue/ResourceCatalogText.h"
#include "platform/Toolkit.h"
#include "ui/main/Form1.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using bench::Median;
using bench::Milliseconds;

// A bare list box given one item, as a plain Win32 program would fill it.
void FillBare(HWND list) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"ABE_BOTTOM"));
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 21;
    const bench::LargeCatalogue large(quorvel::ReadResourceCatalogBytes, 150000);
    quorvel::Form1 form(large.Source());
    const double startMs = Milliseconds([&] { form.Start(); });
    tk::DoEvents();

    // The bare list box: a plain top-level window holding one list box of LB1's size.
    const HWND lb1 = static_cast<HWND>(form.LB1.NativeHandle());
    // Whatever the pick left to paint in the window: the list, its scroll bar, the status line.
    const HWND main = GetAncestor(lb1, GA_ROOT);
    const auto repaint = [main] { RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); };
    RECT r{};
    GetWindowRect(lb1, &r);
    HWND bareWindow = CreateWindowExW(0, L"STATIC", L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 700,
                                      400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND bare = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 8, 8,
                                r.right - r.left, r.bottom - r.top, bareWindow, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    SendMessageW(bare, WM_SETFONT, SendMessageW(lb1, WM_GETFONT, 0, 0), FALSE);

    std::printf("list fill on real controls, median of %d runs (ms)\n", runs);
    std::printf("start-up (Start(): create, load, fill, show): %.2f ms\n", startMs);
    std::vector<double> bareFill, barePainted;
    for (int i = 0; i < runs; ++i) {
        bareFill.push_back(Milliseconds([&] { FillBare(bare); }));
        barePainted.push_back(Milliseconds([&] {
            FillBare(bare);
            UpdateWindow(bare);
        }));
        tk::DoEvents();
    }
    const double bf = Median(bareFill), bp = Median(barePainted);
    std::printf("%-24s %8s %10s %16s %10s %10s\n", "category", "names", "fill", "fill + repaint", "ratio",
                "ratio");
    std::printf("%-24s %8d %10.3f %16.3f %10s %10s\n", "bare, 1 item", 1, bf, bp, "", "");
    const char* names[] = {"Declarares", "Constants", "Types"};
    const auto row = [&](const char* what, std::int32_t count, const std::function<void()>& other,
                         const std::function<void()>& pick) {
        std::vector<double> fill, painted;
        for (int i = 0; i < runs; ++i) {
            // Another category first, so each pick fills afresh.
            other();
            tk::DoEvents();
            fill.push_back(Milliseconds(pick));
            other();
            tk::DoEvents();
            painted.push_back(Milliseconds([&] {
                pick();
                repaint();
            }));
        }
        const double f = Median(fill), p = Median(painted);
        std::printf("%-24s %8d %10.3f %16.3f %10.2f %10.2f\n", what, count, f, p, bf > 0 ? f / bf : 0.0,
                    bp > 0 ? p / bp : 0.0);
    };
    for (std::int32_t category = 0; category < 3; ++category) {
        const auto other = [&] { form.CB1.SetListIndex((category + 1) % 3); };
        form.CB1.SetListIndex(category);
        const std::int32_t count = form.LB1.ListCount();
        row(names[category], count, other, [&] { form.CB1.SetListIndex(category); });
        // The list's part of the same pick: given the count.
        row("  the list's part", count, other, [&] {
            form.LB1.SetVirtualItems(count, [](std::int32_t) { return std::u16string(u"ABE_BOTTOM"); });
        });
    }
    DestroyWindow(bareWindow);
    return 0;
}
