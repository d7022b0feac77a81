// How the window goes on while another program holds the clipboard: Copy and
// Append wait for it (about a second) and then say it is busy. Meanwhile a
// second thread posts a message to a window of the program every
// millisecond; the figure is the longest gap between two of them being
// handled, from the click until the busy message shows. Beside it the same
// gap while the program idles in its message loop, and the median gaps.
// Prints milliseconds.
//   bench_clipboard_wait [rounds]
#include "catalogue/ResourceCatalogText.h"
#include "platform/Toolkit.h"
#include "tests/toolkit/Outside.h"
#include "tests/toolkit/User.h"
#include "ui/main/Form1.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double Now() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return 1e3 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::vector<double> handled; // when each posted message was handled

LRESULT CALLBACK TickProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP) {
        handled.push_back(Now());
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct Gaps {
    double longest = 0, median = 0;
    std::size_t messages = 0;
};

// The gaps between messages handled from `from` to `to`.
Gaps GapsBetween(double from, double to) {
    std::vector<double> gaps;
    double last = from;
    Gaps result;
    for (const double at : handled) {
        if (at < from || at > to)
            continue;
        gaps.push_back(at - last);
        last = at;
        ++result.messages;
    }
    gaps.push_back(to - last);
    std::sort(gaps.begin(), gaps.end());
    result.longest = gaps.back();
    result.median = gaps[gaps.size() / 2];
    return result;
}

// Answers the program's message box with OK, noting when it showed.
std::atomic<double> boxShown{0};
BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process == GetCurrentProcessId() && lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window)) {
        if (boxShown == 0)
            boxShown = Now();
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 3;
    quorvel::Form1 form(quorvel::ReadResourceCatalogText);
    form.Start();
    form.LB1.SetListIndex(0);
    form.Command4_Click(); // something to copy
    tk::DoEvents();

    WNDCLASSW tick{};
    tick.lpfnWndProc = TickProc;
    tick.hInstance = GetModuleHandleW(nullptr);
    tick.lpszClassName = L"QuorvelBenchTick";
    RegisterClassW(&tick);
    const HWND ticker = CreateWindowExW(0, tick.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        tick.hInstance, nullptr);
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop) {
            PostMessageW(ticker, WM_APP, 0, 0);
            Sleep(1);
        }
    });
    std::thread answerer([&] {
        while (!stop) {
            EnumWindows(AnswerBox, 0);
            Sleep(2);
        }
    });

    std::printf("the window while another program holds the clipboard: %d rounds of Copy and Append (ms)\n",
                rounds);
    std::printf("%-44s %10s %10s %10s %10s\n", "", "wait", "longest", "median", "messages");
    double worst = 0;
    for (int round = 0; round < rounds; ++round) {
        const double idleFrom = Now();
        while (Now() - idleFrom < 500) {
            tk::DoEvents();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        const Gaps idle = GapsBetween(idleFrom, Now());
        std::printf("%-44s %10s %10.1f %10.2f %10zu\n", "idle in the message loop (floor)", "", idle.longest,
                    idle.median, idle.messages);
        for (tk::Button* button : {&form.Command1, &form.Command2}) {
            outside::ClipboardHolder holder;
            boxShown = 0;
            const double from = Now();
            user::Click(*button);
            const double to = boxShown > 0 ? boxShown.load() : Now();
            const Gaps busy = GapsBetween(from, to);
            worst = std::max(worst, busy.longest);
            std::printf("%-44s %10.0f %10.1f %10.2f %10zu\n",
                        button == &form.Command1 ? "Copy, the clipboard held" : "Append, the clipboard held",
                        to - from, busy.longest, busy.median, busy.messages);
        }
    }
    std::printf("%-44s %10s %10.1f\n", "longest gap while the clipboard was busy", "", worst);
    stop = true;
    poster.join();
    answerer.join();
    DestroyWindow(ticker);
    return 0;
}
