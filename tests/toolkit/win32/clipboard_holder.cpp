// Another program that holds the clipboard, for the tests: opens it, says
// "held" on its standard output, keeps it open until its standard input says
// "release" or ends, then closes it and says "released".
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
    const HWND window = CreateWindowExW(0, L"STATIC", L"clipboard holder", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    while (!OpenClipboard(window))
        Sleep(5);
    std::puts("held");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin) && std::strncmp(line, "release", 7) != 0) {
    }
    CloseClipboard();
    std::puts("released");
    std::fflush(stdout);
    return 0;
}
