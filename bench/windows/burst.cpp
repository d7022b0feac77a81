// 400 Adds in a burst on real controls, timed inside the program: the main
// window adding 400 declarations one after another (each Add puts its text at
// the end of the composition area), beside 400 appends of the same texts to a
// bare edit control of the same size and style (EM_SETSEL to the end and
// EM_REPLACESEL), and beside setting the whole text again for every Add, as
// the composer once did. Each ends with the box repainted. Two ways: all at
// once, and with the messages pumped after every Add (the box repaints as it
// grows, as under a held key). Only the Adds are timed, not the selection of
// each name in the list before it. Prints medians in milliseconds.
//   bench_burst [runs]
#include "bench/windows/Timing.h"
#include "catalogue/ResourceCatalogText.h"
#include "platform/Toolkit.h"
#include "ui/main/Form1.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Median;
using bench::Milliseconds;

constexpr int kAdds = 400;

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

// What a plain Win32 program does to put a text at the end of an edit control.
void AppendBare(HWND box, const std::wstring& text) {
    const LRESULT length = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

void SetWhole(HWND box, const std::wstring& text) {
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(box, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 3;
    quorvel::Form1 form(quorvel::ReadResourceCatalogBytes);
    form.Start();
    tk::DoEvents();
    const HWND text1 = static_cast<HWND>(form.Text1.NativeHandle());
    const int count = form.LB1.ListCount();
    std::vector<std::int16_t> positions;
    for (int i = 0; i < kAdds; ++i)
        positions.push_back(static_cast<std::int16_t>((i * 97) % count));

    // The texts each Add puts at the end, for the bare control.
    std::vector<std::wstring> added;
    for (const std::int16_t position : positions) {
        const std::size_t before = form.composition.Text().size();
        form.LB1.SetListIndex(position);
        form.Command4_Click();
        const std::u16string& text = form.composition.Text();
        added.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(before), text.end());
    }
    const std::size_t characters = form.composition.Text().size();
    form.Command3_Click();
    tk::DoEvents();

    // The bare edit control: a plain top-level window holding one of Text1's size, style and font.
    RECT r{};
    GetWindowRect(text1, &r);
    HWND bareWindow = CreateWindowExW(0, L"STATIC", L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 700, 400,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND bare = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                                8, 8, r.right - r.left, r.bottom - r.top, bareWindow, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    SendMessageW(bare, WM_SETFONT, SendMessageW(text1, WM_GETFONT, 0, 0), FALSE);
    SendMessageW(bare, EM_SETLIMITTEXT, 0, 0);

    std::printf("%d Adds in a burst on real controls (%u characters), median of %d runs (ms)\n", kAdds,
                static_cast<unsigned>(characters), runs);
    std::printf("%-28s %12s %16s %8s\n", "", "main window", "bare edit control", "ratio");
    for (const bool pumped : {false, true}) {
        std::vector<double> window, floor;
        for (int run = 0; run < runs; ++run) {
            double adds = 0;
            for (const std::int16_t position : positions) {
                form.LB1.SetListIndex(position);
                adds += Milliseconds([&] {
                    form.Command4_Click();
                    if (pumped)
                        Pump();
                });
            }
            window.push_back(adds + Milliseconds([&] { Repaint(text1); }));
            form.Command3_Click();
            Pump();
            floor.push_back(Milliseconds([&] {
                for (const std::wstring& text : added) {
                    AppendBare(bare, text);
                    if (pumped)
                        Pump();
                }
                Repaint(bare);
            }));
            SetWindowTextW(bare, L"");
            Pump();
        }
        const double w = Median(window), f = Median(floor);
        std::printf("%-28s %12.1f %16.1f %8.2f\n", pumped ? "repainted after each Add" : "all at once", w, f,
                    f > 0 ? w / f : 0.0);
    }

    // The whole text set again for every Add, once: what the composer did before.
    std::wstring whole;
    const double again = Milliseconds([&] {
        for (const std::wstring& text : added) {
            whole += text;
            SetWhole(bare, whole);
        }
        Repaint(bare);
    });
    std::printf("bare edit control, the whole text set for every Add (once): %.1f ms\n", again);
    DestroyWindow(bareWindow);
    return 0;
}
