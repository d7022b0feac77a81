// A keystroke's full path on real controls, timed inside the program: the
// search box's text changes, the search selects in LB1 (or selects nothing)
// and the status line takes the entry's first line or the miss; then both
// repaint. Beside it the floor: a bare list box selecting the same position
// and a bare static control taking the same text, repainted likewise. The
// largest table (the constants); hits and misses alternate. Prints medians
// in microseconds.
//   bench_keystroke [keystrokes]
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

double Now() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return 1e6 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

HWND Handle(const tk::Control& control) {
    return static_cast<HWND>(control.NativeHandle());
}

} // namespace

int main(int argc, char** argv) {
    const int strokes = argc >= 2 ? std::max(2, std::atoi(argv[1])) : 400;
    quorvel::Form1 form(quorvel::ReadResourceCatalogText);
    form.Start();
    form.CB1.SetListIndex(1); // the constants, the largest table
    tk::DoEvents();
    const quorvel::EntryTable& table = *form.catalog.TableFor(1);

    // The texts typed: names spread over the table (hits), and the same
    // names with a character no name has after them (misses).
    std::vector<std::u16string> texts;
    for (std::size_t i = 0; i < static_cast<std::size_t>(strokes); ++i) {
        std::u16string name = table[(i / 2 * 7919) % table.size()].Name;
        if (i % 2 == 1)
            name += u"~";
        texts.push_back(name);
    }

    // The floor's controls, of the same sizes, on a plain window.
    RECT lb1{}, status{};
    GetWindowRect(Handle(form.LB1), &lb1);
    GetWindowRect(Handle(form.StatusLine), &status);
    HWND bareWindow = CreateWindowExW(0, L"STATIC", L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 700, 500,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND bareList = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 8, 8,
                                    lb1.right - lb1.left, lb1.bottom - lb1.top, bareWindow, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    HWND bareStatus = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ENDELLIPSIS, 8,
                                      16 + lb1.bottom - lb1.top, status.right - status.left,
                                      status.bottom - status.top, bareWindow, nullptr, GetModuleHandleW(nullptr),
                                      nullptr);
    SendMessageW(bareList, WM_SETREDRAW, FALSE, 0);
    for (const quorvel::CatalogEntry& entry : table)
        SendMessageW(bareList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.Name.c_str()));
    SendMessageW(bareList, WM_SETREDRAW, TRUE, 0);
    tk::DoEvents();

    std::vector<double> full, floor;
    std::vector<std::int16_t> selected;
    std::vector<std::wstring> statusTexts;
    for (const std::u16string& text : texts) {
        const double start = Now();
        form.Text2.SetText(text);
        UpdateWindow(Handle(form.LB1));
        UpdateWindow(Handle(form.StatusLine));
        full.push_back(Now() - start);
        selected.push_back(form.LB1.ListIndex());
        const std::u16string caption = form.StatusLine.Caption();
        statusTexts.emplace_back(caption.begin(), caption.end());
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double start = Now();
        SendMessageW(bareList, LB_SETCURSEL, static_cast<WPARAM>(selected[i]), 0);
        SetWindowTextW(bareStatus, statusTexts[i].c_str());
        UpdateWindow(bareList);
        UpdateWindow(bareStatus);
        floor.push_back(Now() - start);
    }
    tk::DoEvents();
    const double f = Median(full), b = Median(floor);
    std::printf("a keystroke's full path on real controls, %u names, median of %d keystrokes (us)\n",
                static_cast<unsigned>(table.size()), strokes);
    std::printf("%-48s %10.1f\n", "search, selection, status line, repaint", f);
    std::printf("%-48s %10.1f\n", "floor: bare list select + static text, repaint", b);
    std::printf("%-48s %10.2f\n", "ratio", b > 0 ? f / b : 0.0);
    DestroyWindow(bareWindow);
    return 0;
}
