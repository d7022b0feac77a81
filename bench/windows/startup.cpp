// Start-up: from process start to the main window shown, and to the window
// drawn and ready for input, and the process's memory then, under Wine or
// Windows, beside the same measures for two floors built beside this one: a
// program that only shows an empty window (bench_bare_window.exe: what
// starting any GUI process costs here), and one that shows the main window's
// standard controls with the program's manifest, made with nothing but the
// system (bench_bare_controls.exe: what any program with this window must do).
// The main window over an empty catalogue (bench_window_without_catalogue.exe)
// tells the window's part from the catalogue's. The program runs as built and
// as a copy whose catalogue has its constants repeated to 150000 names (its
// resources replaced by UpdateResource: the copy is made in the temporary
// folder).
//   bench_startup PATH\quorvel.exe [runs]
#include "bench/LargeCatalogue.h"
#include "bench/windows/Timing.h"
#include "catalogue/ResourceCatalogText.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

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

// Every visible window of the process that `top` belongs to has been painted:
// none waits for a paint, and its thread is back in its message loop (sent
// messages are handled there before any paint, and BeginPaint empties the
// region before the painting, so the second one answers after it).
BOOL CALLBACK WaitsForPaint(HWND hwnd, LPARAM param) {
    if (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(param) = true;
        return FALSE;
    }
    return TRUE;
}
bool Painted(HWND top) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &answer))
        return false;
    bool waits = GetUpdateRect(top, nullptr, FALSE) != FALSE;
    if (!waits)
        EnumChildWindows(top, WaitsForPaint, reinterpret_cast<LPARAM>(&waits));
    return !waits && SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &answer);
}

struct Started {
    double milliseconds = -1;        // from CreateProcess to the window shown; -1: no window
    double paintedMilliseconds = -1; // to the window drawn and the program waiting for input
    double privateMiB = 0;           // committed private memory then (Wine reports it as PagefileUsage)
    double workingSetMiB = 0;
};

double Since(const LARGE_INTEGER& start) {
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart);
}

// Starts a program, waits for its visible top-level window with `caption`,
// notes the time, waits for the window drawn, notes the time and the memory,
// and closes it.
Started TimeToWindow(std::wstring commandLine, const wchar_t* caption) {
    Started started;
    LARGE_INTEGER start;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return started;
    Found found{pi.dwProcessId, caption, nullptr};
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!found.hwnd && GetTickCount64() < deadline) {
        EnumWindows(Match, reinterpret_cast<LPARAM>(&found));
        if (!found.hwnd)
            Sleep(1);
    }
    const double shown = Since(start);
    bool painted = false;
    while (found.hwnd && !(painted = Painted(found.hwnd)) && GetTickCount64() < deadline)
        Sleep(1);
    const double drawn = Since(start);
    if (found.hwnd) {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        K32GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof counters);
        started.privateMiB = static_cast<double>(counters.PagefileUsage) / (1024.0 * 1024.0);
        started.workingSetMiB = static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
        PostMessageW(found.hwnd, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (found.hwnd && painted) {
        started.milliseconds = shown;
        started.paintedMilliseconds = drawn;
    }
    return started;
}

// A copy of the program whose catalogue holds 150000 constants; empty when it
// could not be made.
std::wstring LargeCopy(const wchar_t* program) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring copy = std::wstring(folder) + L"quorvel-150000-constants.exe";
    if (!CopyFileW(program, copy.c_str(), FALSE))
        return {};
    // This program carries the same catalogue as the one it starts.
    const bench::LargeCatalogue large(quorvel::ReadResourceCatalogBytes, 150000);
    const quorvel::CatalogSource source = large.Source();
    HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
    if (!update)
        return {};
    bool ok = true;
    for (const auto& [type, id] : large.Replaced()) {
        const std::wstring wide(type.begin(), type.end());
        const std::string_view bytes = source(type, id);
        ok = ok &&
             UpdateResourceW(update, wide.c_str(), MAKEINTRESOURCEW(id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                             const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    }
    if (!EndUpdateResourceW(update, !ok) || !ok)
        return {};
    return copy;
}

using bench::Median;

// The medians of a program's runs.
struct Runs {
    std::vector<double> milliseconds, paintedMilliseconds, privateMiB, workingSetMiB;
    bool failed = false;
    void Add(const Started& s) {
        failed = failed || s.milliseconds < 0;
        milliseconds.push_back(s.milliseconds);
        paintedMilliseconds.push_back(s.paintedMilliseconds);
        privateMiB.push_back(s.privateMiB);
        workingSetMiB.push_back(s.workingSetMiB);
    }
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: bench_startup PATH\\quorvel.exe [runs]\n");
        return 2;
    }
    const int runs = argc >= 3 ? _wtoi(argv[2]) : 7;
    // The floors are built beside this program.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    const std::wstring large = LargeCopy(argv[1]);
    if (large.empty()) {
        std::printf("startup: the copy with 150000 constants could not be made\n");
        return 1;
    }
    struct Program {
        const char* name;
        std::wstring path;
        const wchar_t* arguments;
        const wchar_t* caption;
        Runs runs;
    } programs[] = {
        {"empty window (bare floor)", folder + L"bench_bare_window.exe", L"", L"Bare", {}},
        {"empty window, the program's manifest",
         folder + L"bench_bare_controls.exe",
         L" empty",
         L"Controls",
         {}},
        {"the same and the two drop-down lists",
         folder + L"bench_bare_controls.exe",
         L" lists",
         L"Controls",
         {}},
        {"its controls, system only (floor)", folder + L"bench_bare_controls.exe", L"", L"Controls", {}},
        {"the main window, empty catalogue", folder + L"bench_window_without_catalogue.exe", L"", L"API", {}},
        {"quorvel.exe (committed catalogue)", argv[1], L"", L"API", {}},
        {"quorvel.exe, 150000 constants", large, L"", L"API", {}},
    };
    for (int i = 0; i < runs; ++i)
        for (Program& p : programs)
            p.runs.Add(TimeToWindow(L"\"" + p.path + L"\"" + p.arguments, p.caption));
    DeleteFileW(large.c_str());
    for (const Program& p : programs)
        if (p.runs.failed) {
            std::printf("startup: the window of %s did not appear or was not drawn\n", p.name);
            return 1;
        }
    const Runs& bare = programs[0].runs;
    const Runs& floor = programs[3].runs;
    const double b = Median(bare.milliseconds), bd = Median(bare.paintedMilliseconds);
    const double f = Median(floor.milliseconds), fd = Median(floor.paintedMilliseconds),
                 bp = Median(bare.privateMiB);
    std::printf("start-up, median of %d runs: process start to the window shown, and to the window drawn and "
                "waiting for input; ratios to the empty window and to its controls made by the system alone; "
                "private (committed) memory and working set when drawn\n",
                runs);
    std::printf("%-38s %8s %7s %7s %9s %7s %7s %12s %11s %12s\n", "program", "shown ms", "/ bare", "/ floor",
                "drawn ms", "/ bare", "/ floor", "private MiB", "above bare", "working MiB");
    for (const Program& p : programs) {
        const double ms = Median(p.runs.milliseconds), drawn = Median(p.runs.paintedMilliseconds);
        const double mib = Median(p.runs.privateMiB);
        std::printf("%-38s %8.1f %7.2f %7.2f %9.1f %7.2f %7.2f %12.2f %11.2f %12.2f\n", p.name, ms, ms / b,
                    ms / f, drawn, drawn / bd, drawn / fd, mib, mib - bp, Median(p.runs.workingSetMiB));
    }
    return 0;
}
