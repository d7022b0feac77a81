// Start-up: from process start to the main window shown, and the process's
// memory then, under Wine or Windows, beside the same measures for a bare
// program that only shows an empty window (bench_bare_window.exe, built
// beside this one: the floor, what starting any GUI process costs here). The program runs as built and as a
// copy whose catalogue has its constants repeated to 150000 names (its resources replaced by UpdateResource:
// the copy is made in the temporary folder).
//   bench_startup PATH\quorvel.exe [runs]
#include "bench/LargeCatalogue.h"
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

struct Started {
    double milliseconds = -1; // from CreateProcess to the window shown; -1: no window
    double privateMiB = 0;    // committed private memory then (Wine reports it as PagefileUsage)
    double workingSetMiB = 0;
};

// Starts a program, waits for its visible top-level window with `caption`,
// notes the time and its memory, and closes it.
Started TimeToWindow(std::wstring commandLine, const wchar_t* caption) {
    Started started;
    LARGE_INTEGER freq, start, now;
    QueryPerformanceFrequency(&freq);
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
    QueryPerformanceCounter(&now);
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
    if (found.hwnd)
        started.milliseconds =
            1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart);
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
    for (const auto& [type, id] :
         {std::pair<const wchar_t*, int>{L"CONSTANTS", 100}, {L"CONSTANTS", 101}, {L"INDEX", 100}}) {
        const std::wstring wide(type);
        const std::string_view bytes = source(std::string(wide.begin(), wide.end()), id);
        ok = ok &&
             UpdateResourceW(update, type, MAKEINTRESOURCEW(id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                             const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    }
    if (!EndUpdateResourceW(update, !ok) || !ok)
        return {};
    return copy;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The medians of a program's runs.
struct Runs {
    std::vector<double> milliseconds, privateMiB, workingSetMiB;
    bool failed = false;
    void Add(const Started& s) {
        failed = failed || s.milliseconds < 0;
        milliseconds.push_back(s.milliseconds);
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
        const wchar_t* caption;
        Runs runs;
    } programs[] = {
        {"bare window (the floor)", folder + L"bench_bare_window.exe", L"Bare", {}},
        {"the main window, empty catalogue", folder + L"bench_window_without_catalogue.exe", L"API", {}},
        {"quorvel.exe (committed catalogue)", argv[1], L"API", {}},
        {"quorvel.exe, 150000 constants", large, L"API", {}},
    };
    for (int i = 0; i < runs; ++i)
        for (Program& p : programs)
            p.runs.Add(TimeToWindow(L"\"" + p.path + L"\"", p.caption));
    DeleteFileW(large.c_str());
    const Runs& bare = programs[0].runs;
    const Runs& window = programs[1].runs;
    for (const Program& p : programs)
        if (p.runs.failed) {
            std::printf("startup: the window of %s did not appear\n", p.name);
            return 1;
        }
    const double b = Median(bare.milliseconds), bp = Median(bare.privateMiB), w = Median(window.milliseconds);
    std::printf("start-up, median of %d runs: process start to the window shown; private (committed) memory "
                "and working set then\n",
                runs);
    std::printf("%-36s %8s %8s %14s %12s %12s %12s\n", "program", "ms", "ratio", "to the window",
                "private MiB", "above bare", "working MiB");
    for (const Program& p : programs) {
        const double ms = Median(p.runs.milliseconds), mib = Median(p.runs.privateMiB);
        std::printf("%-36s %8.1f %8.2f %14.2f %12.2f %12.2f %12.2f\n", p.name, ms, b > 0 ? ms / b : 0.0,
                    w > 0 ? ms / w : 0.0, mib, mib - bp, Median(p.runs.workingSetMiB));
    }
    return 0;
}
