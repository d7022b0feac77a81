// A dialect switch with 400 lines collected, on real controls, timed inside
// the program: the main window holding 200 declarations (each a line and the
// empty line after it) switches between VB 6 and VB.NET (CB2's Click: every
// entry rendered again, the composition area given the new text, the status
// line), then the area repaints. Beside it the floor: a bare edit control of
// the same size, style and font taking the same new text (WM_SETTEXT) and
// repainting. Prints medians in milliseconds.
//   bench_dialect_switch [switches]
#include "bench/windows/Timing.h"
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
using bench::Milliseconds;

constexpr int kEntries = 200;
constexpr int kVB6 = 0, kVBNet = 1;

void Repaint(HWND box) {
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::size_t Lines(const std::u16string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n'));
}

} // namespace

int main(int argc, char** argv) {
    const int switches = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 21;
    quorvel::Form1 form(quorvel::ReadResourceCatalogBytes);
    form.Start();
    tk::DoEvents();
    const HWND text1 = static_cast<HWND>(form.Text1.NativeHandle());
    const int count = form.LB1.ListCount();
    for (int i = 0; i < kEntries; ++i) {
        form.LB1.SetListIndex((i * 97) % count);
        form.Command4_Click();
    }
    Pump();

    // The texts the two dialects give, for the bare control.
    std::wstring texts[2];
    for (const int dialect : {kVBNet, kVB6}) {
        form.CB2.SetListIndex(dialect);
        const std::u16string& text = form.composition.Text();
        texts[dialect].assign(text.begin(), text.end());
    }
    Pump();
    const std::size_t lines = Lines(form.composition.Text());

    // The bare edit control: a plain top-level window holding one of Text1's size, style and font.
    RECT r{};
    GetWindowRect(text1, &r);
    HWND bareWindow = CreateWindowExW(0, L"STATIC", L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 700,
                                      400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND bare = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 8, 8,
        r.right - r.left, r.bottom - r.top, bareWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(bare, WM_SETFONT, SendMessageW(text1, WM_GETFONT, 0, 0), FALSE);
    SendMessageW(bare, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(bare, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(texts[kVB6].c_str()));
    Pump();

    std::vector<double> window[2], floor[2];
    for (int i = 0; i < switches; ++i) {
        for (const int dialect : {kVBNet, kVB6}) {
            window[dialect].push_back(Milliseconds([&] {
                form.CB2.SetListIndex(dialect);
                Repaint(text1);
            }));
            Pump();
            floor[dialect].push_back(Milliseconds([&] {
                SendMessageW(bare, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(texts[dialect].c_str()));
                Repaint(bare);
            }));
            Pump();
        }
    }
    std::printf(
        "dialect switch on real controls, %d entries (%u lines, %u / %u characters), median of %d (ms)\n",
        kEntries, static_cast<unsigned>(lines), static_cast<unsigned>(texts[kVB6].size()),
        static_cast<unsigned>(texts[kVBNet].size()), switches);
    std::printf("%-12s %12s %16s %8s\n", "to", "main window", "bare edit control", "ratio");
    for (const int dialect : {kVBNet, kVB6}) {
        const double w = Median(window[dialect]), f = Median(floor[dialect]);
        std::printf("%-12s %12.2f %16.2f %8.2f\n", dialect == kVB6 ? "VB 6" : "VB.NET", w, f,
                    f > 0 ? w / f : 0.0);
    }
    DestroyWindow(bareWindow);
    return 0;
}
