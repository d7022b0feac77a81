// The start-up benchmark's floor for a program of this kind: what any Windows
// program with this window must do before it is seen, written with nothing
// but the system (see startup.cpp). The program's manifest (common controls
// version 6, DPI awareness), the common controls set up, the message font, and
// the main window's thirteen standard controls in their places with their
// texts: two drop-down lists holding their choices, the composition area, a
// plain list box given the names it shows, the search box, two options, five
// buttons and the status line. To tell the parts apart, "empty" on its
// command line stops short of the font and the controls (the empty window
// with the manifest), "lists" makes the two drop-down lists alone.
//   bench_bare_controls [empty | lists]
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <iterator>

namespace {

LRESULT CALLBACK FloorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

struct Child {
    const wchar_t* className;
    const wchar_t* text;
    DWORD style, exStyle;
    RECT place; // pixels at 96 DPI: left, top, width, height
};

// The main window's controls, as placed at 96 DPI.
constexpr DWORD kCombo = CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
const Child kChildren[] = {
    {WC_COMBOBOXW, L"", kCombo, 0, {400, 8, 129, 21}},
    {WC_COMBOBOXW, L"", kCombo, 0, {536, 8, 89, 21}},
    {WC_EDITW,
     L"",
     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
     WS_EX_CLIENTEDGE,
     {8, 208, 617, 209}},
    {WC_LISTBOXW, L"", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, {8, 32, 521, 173}},
    {WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, {8, 8, 377, 19}},
    {WC_BUTTONW, L"P&rivate", BS_RADIOBUTTON | WS_TABSTOP, 0, {536, 32, 89, 17}},
    {WC_BUTTONW, L"P&ublic", BS_RADIOBUTTON | WS_TABSTOP, 0, {536, 56, 89, 17}},
    {WC_BUTTONW, L"&Copy", kButton, 0, {536, 112, 89, 17}},
    {WC_BUTTONW, L"&Append", kButton, 0, {536, 136, 89, 17}},
    {WC_BUTTONW, L"C&lear", kButton, 0, {536, 160, 89, 17}},
    {WC_BUTTONW, L"Add &selected", kButton, 0, {536, 88, 89, 17}},
    {WC_BUTTONW, L"A&bout", kButton, 0, {536, 184, 89, 17}},
    {WC_STATICW,
     L"8129 names  |  Declare Function AbortDoc Lib \"gdi32\" (ByVal hdc As Long) As Long",
     SS_NOTIFY | SS_NOPREFIX | SS_ENDELLIPSIS,
     0,
     {8, 425, 617, 17}},
};

void Fill(HWND combo, const wchar_t* const* items, int count) {
    for (int i = 0; i < count; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

int Loop(HWND hwnd) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}

int Run(std::size_t controlCount) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = FloorProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"QuorvelFloorWindow";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassW(&wc);
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT outer{0, 0, 633, 445};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_CONTROLPARENT);
    HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, wc.lpszClassName, L"Controls", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                nullptr, instance, nullptr);
    if (controlCount == 0) {
        ShowWindow(hwnd, SW_SHOW);
        return Loop(hwnd);
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HWND made[std::size(kChildren)] = {};
    for (std::size_t i = 0; i < controlCount; ++i) {
        const Child& c = kChildren[i];
        const int height = c.style == kCombo ? c.place.bottom + 12 * 16 : c.place.bottom; // 12 rows dropped
        made[i] =
            CreateWindowExW(c.exStyle, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, c.place.left,
                            c.place.top, c.place.right, height, hwnd, nullptr, instance, nullptr);
        SendMessageW(made[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    const wchar_t* const categories[] = {L"Declarares", L"Constants", L"Types"};
    const wchar_t* const dialects[] = {L"VB 6", L"VB.NET", L"VBA 7", L"VB.NET x64"};
    Fill(made[0], categories, 3);
    Fill(made[1], dialects, 4);
    // As many names as the list shows.
    const wchar_t* const names[] = {L"AbortDoc",
                                    L"AbortPath",
                                    L"AbortPrinter",
                                    L"AbortSystemShutdown",
                                    L"AccessCheck",
                                    L"AccessCheckAndAuditAlarm",
                                    L"AcquireSRWLockExclusive",
                                    L"AcquireSRWLockShared",
                                    L"ActivateActCtx",
                                    L"ActivateKeyboardLayout",
                                    L"AddAccessAllowedAce",
                                    L"AddAccessDeniedAce",
                                    L"AddAce",
                                    L"AddAtom",
                                    L"AddClipboardFormatListener"};
    if (controlCount == std::size(kChildren)) {
        for (const wchar_t* name : names)
            SendMessageW(made[3], LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageW(made[5], BM_SETCHECK, BST_CHECKED, 0);
    }
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(made[0]);
    const int result = Loop(hwnd);
    DeleteObject(font);
    return result;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::size_t all = std::size(kChildren);
    return Run(lstrcmpiW(commandLine, L"empty") == 0 ? 0 : lstrcmpiW(commandLine, L"lists") == 0 ? 2 : all);
}
