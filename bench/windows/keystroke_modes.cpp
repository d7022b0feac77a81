// A keystroke on real controls in the searches that list only what they find:
// part of a name (a leading "*") and a constant by its value. Each keystroke
// changes the search box's text, the search runs, the list is refilled with
// what was found and its first entry selected, the status and details lines
// take their text, and all three repaint. The constants of the committed
// catalogue repeated to 150000 names. Prints the median and the worst of each
// case in milliseconds, beside the 16 ms of one frame, and the floor: a bare
// no-data list box given the same names (its count set, the first selected)
// and a bare static control the same status text, repainted likewise.
//   bench_keystroke_modes [keystrokes per case]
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

using bench::NowMs;

HWND Handle(const tk::Control& control) {
    return static_cast<HWND>(control.NativeHandle());
}

struct Case {
    const char* what;
    std::u16string text, other; // typed in turn
};

} // namespace

int main(int argc, char** argv) {
    const int strokes = argc >= 2 ? std::max(2, std::atoi(argv[1])) : 100;
    const bench::LargeCatalogue large(quorvel::ReadResourceCatalogBytes, 150000);
    quorvel::Form1 form(large.Source());
    form.Start();
    form.CB1.SetListIndex(1); // the constants, the largest kind
    tk::DoEvents();

    const Case cases[] = {
        {"part of a name, many found: *WINDOW / *WINDO", u"*WINDOW", u"*WINDO"},
        {"part of a name, few found: *CLIPBOARD / *CLIPBOAR", u"*CLIPBOARD", u"*CLIPBOAR"},
        {"part of a name, none found: *QZXJ / *QZX", u"*QZXJ", u"*QZX"},
        {"value, many found: 0 / 0 and a blank", u"0", u"0 "},
        {"value, few found: 1400 / 140", u"1400", u"140"},
        {"value, none found: 987654321 / 98765432", u"987654321", u"98765432"},
    };
    const auto kind = quorvel::Category::Constants;
    std::printf("a keystroke on real controls, the list refilled, %d constants, %d keystrokes a case (ms;"
                " one frame is 16 ms)\n",
                form.catalog.Count(kind), strokes);
    RECT lb1{}, status{};
    GetWindowRect(Handle(form.LB1), &lb1);
    GetWindowRect(Handle(form.StatusLine), &status);
    const bench::BareControls bare(lb1, status, SendMessageW(Handle(form.LB1), WM_GETFONT, 0, 0));
    std::printf("%-56s %8s %8s %8s %8s %8s\n", "", "listed", "median", "worst", "floor", "ratio");
    for (const Case& c : cases) {
        std::vector<double> times, floor;
        std::int32_t listed = 0;
        // What each of the two texts lists and says, for the floor.
        std::vector<std::wstring> names[2];
        std::wstring said[2];
        for (int i = 0; i < strokes; ++i) {
            const double start = NowMs();
            form.Text2.SetText(i % 2 == 0 ? c.text : c.other);
            UpdateWindow(Handle(form.LB1));
            UpdateWindow(Handle(form.StatusLine));
            UpdateWindow(Handle(form.DetailsLine));
            times.push_back(NowMs() - start);
            if (i < 2) {
                for (std::int32_t k = 0; k < form.LB1.ListCount(); ++k) {
                    const std::string_view name = form.catalog.Name(kind, form.EntryAt(k));
                    names[i].emplace_back(name.begin(), name.end());
                }
                const std::u16string caption = form.StatusLine.Caption();
                said[i].assign(caption.begin(), caption.end());
            }
            if (i % 2 == 0)
                listed = form.LB1.ListCount();
            tk::DoEvents();
        }
        for (int i = 0; i < strokes; ++i) {
            std::vector<std::wstring>& shown = names[i % 2];
            bench::BareControls::Names().swap(shown);
            const double start = NowMs();
            const auto n = static_cast<WPARAM>(bench::BareControls::Names().size());
            if (n == 0) {
                SendMessageW(bare.list, LB_RESETCONTENT, 0, 0);
            } else {
                SendMessageW(bare.list, LB_SETCOUNT, n, 0);
                SendMessageW(bare.list, LB_SETCURSEL, 0, 0);
            }
            SetWindowTextW(bare.status, said[i % 2].c_str());
            UpdateWindow(bare.list);
            UpdateWindow(bare.status);
            floor.push_back(NowMs() - start);
            tk::DoEvents();
            bench::BareControls::Names().swap(shown);
        }
        std::sort(times.begin(), times.end());
        std::sort(floor.begin(), floor.end());
        const double median = times[times.size() / 2], floorMedian = floor[floor.size() / 2];
        std::printf("%-56s %8d %8.2f %8.2f %8.2f %8.2f\n", c.what, listed, median, times.back(), floorMedian,
                    floorMedian > 0 ? median / floorMedian : 0.0);
    }
    return 0;
}
