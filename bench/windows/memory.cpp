// Memory per action on real controls: runs each kind of user action many times
// in the main window and prints how the process's private bytes move, so a
// leak shows up as steady growth of one kind.
#include "catalogue/CatalogText.h"
#include "catalogue/ResourceCatalogText.h"
#include "platform/Toolkit.h"
#include "tests/toolkit/User.h"
#include "ui/about/frmAbout.h"
#include "ui/main/Form1.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

double PrivateKiB() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters);
    // Committed private memory (Wine reports it as PagefileUsage, not PrivateUsage).
    return static_cast<double>(counters.PagefileUsage) / 1024.0;
}

} // namespace

int main() {
    quorvel::Form1 form(quorvel::ReadResourceCatalogBytes);
    form.Start();
    tk::DoEvents();
    struct Kind {
        const char* name;
        std::function<void(int)> act;
        int runs = 400;
    };
    // The About window as the button opens it and OK closes it, with its slides
    // shortened to a millisecond so that a few hundred runs take seconds.
    quorvel::AboutServices quickSlides;
    quickSlides.animateWindow = [](void* window, std::uint32_t, std::uint32_t flags) {
        return tk::sys::AnimateWindow(window, 1, flags);
    };
    const Kind kinds[] = {
        {"category pick", [&](int i) { user::Pick(form.CB1, static_cast<std::int16_t>(i % 3)); }},
        {"dialect pick", [&](int i) { user::Pick(form.CB2, static_cast<std::int16_t>(i % 2)); }},
        {"search keystroke",
         [&](int i) {
             user::Type(form.Text2, std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
             if (i % 8 == 7)
                 user::Paste(form.Text2, u"");
         }},
        {"add and clear",
         [&](int i) {
             form.LB1.SetListIndex(static_cast<std::int16_t>(i % form.LB1.ListCount()));
             form.Command4_Click();
             if (i % 10 == 9)
                 form.Command3_Click();
         }},
        {"scope switch", [&](int i) { user::Click(form.Option1.Element(static_cast<std::int16_t>(i % 2))); }},
        {"copy and append", [&](int i) { i % 2 ? form.Command1_Click() : form.Command2_Click(); }},
        {"About open, close",
         [&](int) {
             quorvel::ShowAboutWindowWith(quickSlides);
             tk::DoEvents();
             if (quorvel::frmAbout* about = quorvel::AboutWindow())
                 about->cmdOK_Click();
             tk::DoEvents();
         },
         200},
    };
    std::printf("committed memory per kind of action on real controls (KiB)\n");
    std::printf("%-18s %8s %12s %12s %12s\n", "action", "runs", "after warmup", "after runs", "per 100 runs");
    for (const Kind& kind : kinds) {
        constexpr int warmup = 50;
        const int runs = kind.runs;
        for (int i = 0; i < warmup; ++i)
            kind.act(i);
        tk::DoEvents();
        const double before = PrivateKiB();
        for (int i = 0; i < runs; ++i) {
            kind.act(i);
            if (i % 20 == 0)
                tk::DoEvents();
        }
        tk::DoEvents();
        const double after = PrivateKiB();
        std::printf("%-18s %8d %12.0f %12.0f %12.1f\n", kind.name, runs, before, after,
                    (after - before) * 100 / runs);
        std::fflush(stdout);
    }
    form.window.Close();
    return 0;
}
