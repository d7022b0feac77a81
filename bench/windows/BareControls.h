#pragma once
// The floor of a keystroke on real controls: a plain window with a bare
// no-data list box (owner-drawn, its names drawn by its window from `names`)
// and a bare static control, of the sizes and font of the main window's LB1
// and status line.
#include <windows.h>

#include <string>
#include <vector>

namespace bench {

struct BareControls {
    HWND window = nullptr, list = nullptr, status = nullptr;
    static std::vector<std::wstring>& Names() {
        static std::vector<std::wstring> names;
        return names;
    }

    // lb1, status: the screen rectangles of the controls to match.
    BareControls(const RECT& lb1, const RECT& statusRect, WPARAM font) {
        WNDCLASSW bareClass{};
        bareClass.lpfnWndProc = Proc;
        bareClass.hInstance = GetModuleHandleW(nullptr);
        bareClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        bareClass.lpszClassName = L"QuorvelBareKeystroke";
        RegisterClassW(&bareClass);
        window = CreateWindowExW(0, bareClass.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                 700, 500, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NODATA | LBS_OWNERDRAWFIXED, 8, 8,
                               lb1.right - lb1.left, lb1.bottom - lb1.top, window, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        status = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ENDELLIPSIS, 8,
                                 16 + lb1.bottom - lb1.top, statusRect.right - statusRect.left,
                                 statusRect.bottom - statusRect.top, window, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
        SendMessageW(list, WM_SETFONT, font, FALSE);
        SendMessageW(status, WM_SETFONT, font, FALSE);
    }
    ~BareControls() { DestroyWindow(window); }
    BareControls(const BareControls&) = delete;
    BareControls& operator=(const BareControls&) = delete;

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->itemID < Names().size()) {
                const bool selected = (item->itemState & ODS_SELECTED) != 0;
                SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
                SetBkColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
                const std::wstring& name = Names()[item->itemID];
                ExtTextOutW(item->hDC, item->rcItem.left + 1, item->rcItem.top, ETO_OPAQUE | ETO_CLIPPED,
                            &item->rcItem, name.c_str(), static_cast<UINT>(name.size()), nullptr);
            }
            return TRUE;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

} // namespace bench
