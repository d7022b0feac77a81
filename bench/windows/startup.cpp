// Start-up time: from process start to the main window shown, under Wine or
// Windows, beside the same measure for a bare program that only shows an empty
// window (the floor: what starting any GUI process costs here).
//   bench_startup PATH\quorvel.exe [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK BareProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int RunBare() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuorvelBareWindow";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                                480, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

struct Found {
    DWORD pid;
    const wchar_t* caption;
    HWND hwnd;
};

BOOL CALLBACK Match(HWND hwnd, LPARAM param) {
    auto* f = reinterpret_cast<Found*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    if (pid == f->pid && IsWindowVisible(hwnd) && std::wcscmp(text, f->caption) == 0) {
        f->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from CreateProcess to a visible top-level window with `caption`.
double TimeToWindow(std::wstring commandLine, const wchar_t* caption) {
    LARGE_INTEGER freq, start, now;
    QueryPerformanceFrequency(&freq);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    Found found{pi.dwProcessId, caption, nullptr};
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!found.hwnd && GetTickCount64() < deadline) {
        EnumWindows(Match, reinterpret_cast<LPARAM>(&found));
        if (!found.hwnd)
            Sleep(1);
    }
    QueryPerformanceCounter(&now);
    if (found.hwnd)
        PostMessageW(found.hwnd, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (!found.hwnd)
        return -1;
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wcscmp(argv[1], L"--bare") == 0)
        return RunBare();
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: bench_startup PATH\\quorvel.exe [runs]\n");
        return 2;
    }
    const int runs = argc >= 3 ? _wtoi(argv[2]) : 7;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::vector<double> program, bare;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(TimeToWindow(L"\"" + std::wstring(self) + L"\" --bare", L"Bare"));
        program.push_back(TimeToWindow(L"\"" + std::wstring(argv[1]) + L"\"", L"API"));
    }
    if (std::find(program.begin(), program.end(), -1.0) != program.end()) {
        std::printf("startup: the main window did not appear\n");
        return 1;
    }
    const double p = Median(program), b = Median(bare);
    std::printf("startup (process start to main window shown, median of %d): %.1f ms; bare window: %.1f ms; "
                "ratio %.2f\n",
                runs, p, b, b > 0 ? p / b : 0.0);
    return 0;
}
