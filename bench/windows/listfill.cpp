// The list fill on real controls, timed inside the program: picking each
// category in the main window (lock, clear, reserve, add every name, unlock,
// repaint), beside reserving and adding the same strings to a bare list box
// of the same size. Prints medians in milliseconds.
//   bench_listfill [runs]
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

double Milliseconds(const std::function<void()>& work) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Reserves and adds `names` to a bare list box with its drawing switched off,
// as a plain Win32 program would: the floor for any fill.
void FillBare(HWND list, const quorvel::EntryTable& table) {
    std::size_t characters = 0;
    for (const quorvel::CatalogEntry& entry : table)
        characters += entry.Name.size() + 1;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_INITSTORAGE, table.size(), characters * sizeof(wchar_t));
    for (const quorvel::CatalogEntry& entry : table)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.Name.c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 9;
    quorvel::Form1 form(quorvel::ReadResourceCatalogText);
    double startMs = Milliseconds([&] { form.Start(); });
    tk::DoEvents();

    // The bare list box: a plain top-level window holding one list box of LB1's size.
    const RECT lb1 = [&] {
        RECT r{};
        GetWindowRect(static_cast<HWND>(form.LB1.NativeHandle()), &r);
        return r;
    }();
    HWND bareWindow = CreateWindowExW(0, L"STATIC", L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 700,
                                      400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND bare = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 8, 8,
                                lb1.right - lb1.left, lb1.bottom - lb1.top, bareWindow, nullptr,
                                GetModuleHandleW(nullptr), nullptr);

    std::printf("list fill on real controls, median of %d runs (ms)\n", runs);
    std::printf("start-up (Start(): create, load, fill, show): %.1f ms\n", startMs);
    std::printf("%-12s %7s %12s %16s %14s %8s\n", "category", "names", "fill", "fill + repaint",
                "bare, no redraw", "ratio");
    const char* names[] = {"Declarares", "Constants", "Types"};
    for (std::int16_t category = 0; category < 3; ++category) {
        const quorvel::EntryTable& table = *form.catalog.TableFor(category);
        std::vector<double> fill, painted, plain;
        for (int i = 0; i < runs; ++i) {
            // Another category first, so each pick fills afresh.
            form.CB1.SetListIndex(static_cast<std::int16_t>((category + 1) % 3));
            tk::DoEvents();
            fill.push_back(Milliseconds([&] { form.CB1.SetListIndex(category); }));
            form.CB1.SetListIndex(static_cast<std::int16_t>((category + 1) % 3));
            tk::DoEvents();
            painted.push_back(Milliseconds([&] {
                form.CB1.SetListIndex(category);
                UpdateWindow(static_cast<HWND>(form.LB1.NativeHandle()));
            }));
            plain.push_back(Milliseconds([&] { FillBare(bare, table); }));
            tk::DoEvents();
        }
        if (form.LB1.ListCount() != static_cast<int>(table.size()))
            std::printf("  (LB1 holds %d items, the table %u)\n", form.LB1.ListCount(),
                        static_cast<unsigned>(table.size()));
        const double f = Median(fill), p = Median(painted), b = Median(plain);
        std::printf("%-12s %7u %12.2f %16.2f %14.2f %8.2f\n", names[category],
                    static_cast<unsigned>(table.size()), f, p, b, b > 0 ? p / b : 0.0);
    }
    DestroyWindow(bareWindow);
    return 0;
}
