// How the window goes on while another program holds the clipboard: Copy and
// Append wait for it (about a second), then say so in the status line and a
// message box. Meanwhile a second thread posts a message to a window of the
// program every millisecond; the figure is the longest gap between two of
// them being handled, from the click until the wait ends (the status line
// says nothing was copied). Beside it the same gap while the program idles in
// its message loop, the median gaps, and how long the busy message then takes
// to show (making a message box, once, after the wait). Prints milliseconds.
//   bench_clipboard_wait [rounds]
#include "bench/windows/Timing.h"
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
#include <cwchar>
#include <thread>
#include <vector>

namespace {

std::vector<double> handled; // when each posted message was handled

LRESULT CALLBACK TickProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP) {
        handled.push_back(bench::NowMs());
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

// Notes when the status line says the wait ended.
std::atomic<double> waitEnded{0};
HWND statusLine = nullptr;
LRESULT CALLBACK WatchStatus(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->hwnd == statusLine && call->message == WM_SETTEXT && waitEnded == 0 &&
        call->lParam && wcsncmp(reinterpret_cast<const wchar_t*>(call->lParam), L"Nothing was", 11) == 0)
        waitEnded = bench::NowMs();
    return CallNextHookEx(nullptr, code, wParam, lParam);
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
            boxShown = bench::NowMs();
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 3;
    quorvel::Form1 form(quorvel::ReadResourceCatalogBytes);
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
    statusLine = static_cast<HWND>(form.StatusLine.NativeHandle());
    const HHOOK watch = SetWindowsHookExW(WH_CALLWNDPROC, WatchStatus, nullptr, GetCurrentThreadId());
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
    std::printf("%-44s %10s %10s %10s %10s %10s\n", "", "wait", "longest", "median", "messages", "then box");
    double worst = 0;
    for (int round = 0; round < rounds; ++round) {
        const double idleFrom = bench::NowMs();
        while (bench::NowMs() - idleFrom < 500) {
            tk::DoEvents();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        const Gaps idle = GapsBetween(idleFrom, bench::NowMs());
        std::printf("%-44s %10s %10.1f %10.2f %10zu\n", "idle in the message loop (floor)", "", idle.longest,
                    idle.median, idle.messages);
        for (tk::Button* button : {&form.Command1, &form.Command2}) {
            outside::ClipboardHolder holder;
            boxShown = 0;
            waitEnded = 0;
            const double from = bench::NowMs();
            user::Click(*button);
            const double to = waitEnded > 0 ? waitEnded.load() : bench::NowMs();
            const Gaps busy = GapsBetween(from, to);
            worst = std::max(worst, busy.longest);
            std::printf("%-44s %10.0f %10.1f %10.2f %10zu %10.1f\n",
                        button == &form.Command1 ? "Copy, the clipboard held" : "Append, the clipboard held",
                        to - from, busy.longest, busy.median, busy.messages, boxShown - to);
        }
    }
    std::printf("%-44s %10s %10.1f\n", "longest gap while waiting for the clipboard", "", worst);
    UnhookWindowsHookEx(watch);
    stop = true;
    poster.join();
    answerer.join();
    DestroyWindow(ticker);
    return 0;
}
