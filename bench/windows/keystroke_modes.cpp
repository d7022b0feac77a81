// A keystroke on real controls in the searches that list only what they find:
// part of a name (a leading "*") and a constant by its value. Each keystroke
// changes the search box's text, the search runs, the list is refilled with
// what was found and its first entry selected, the status and details lines
// take their text, and all three repaint. The constants of the committed
// catalogue repeated to 150000 names. Prints the median and the worst of each
// case in milliseconds, beside the 16 ms of one frame.
//   bench_keystroke_modes [keystrokes per case]
#include "bench/LargeCatalogue.h"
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

double NowMs() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return 1e3 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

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
    std::printf("a keystroke on real controls, the list refilled, %d constants, %d keystrokes a case (ms)\n",
                form.catalog.Count(quorvel::Category::Constants), strokes);
    std::printf("%-56s %8s %8s %8s %8s\n", "", "listed", "median", "worst", "frame");
    for (const Case& c : cases) {
        std::vector<double> times;
        std::int32_t listed = 0;
        for (int i = 0; i < strokes; ++i) {
            const double start = NowMs();
            form.Text2.SetText(i % 2 == 0 ? c.text : c.other);
            UpdateWindow(Handle(form.LB1));
            UpdateWindow(Handle(form.StatusLine));
            UpdateWindow(Handle(form.DetailsLine));
            times.push_back(NowMs() - start);
            if (i % 2 == 0)
                listed = form.LB1.ListCount();
            tk::DoEvents();
        }
        std::sort(times.begin(), times.end());
        std::printf("%-56s %8d %8.2f %8.2f %8.1f\n", c.what, listed, times[times.size() / 2], times.back(),
                    16.0);
    }
    return 0;
}
