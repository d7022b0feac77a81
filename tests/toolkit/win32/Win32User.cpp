// What a user does, on real controls: keys and clicks posted to the control
// the way the keyboard and the mouse deliver them, through the toolkit's own
// message loop. A key's shift state is the thread's keyboard state, set for the
// key and put back after it, so the loop translates and dispatches it as any.
#include "tests/toolkit/win32/Win32User.h"
#include "tests/toolkit/User.h"

#include "platform/shared/Policy.h"
#include "platform/win32/Win32Dpi.h"
#include "platform/win32/Win32Internal.h"
#include "tests/toolkit/Keys.h"

#include <cmath>
#include <functional>

namespace user {

using namespace tk;

namespace {

// Focus as a user's click or key gives it: at once when the window shows,
// remembered for its first showing otherwise (Control::SetFocus does this).
void Focus(Control& control) {
    control.SetFocus();
}

// Holds Shift, Ctrl and Alt down, or up, in the thread's keyboard state while it lives.
class HeldModifiers {
  public:
    HeldModifiers(bool shift, bool ctrl, bool alt = false) {
        GetKeyboardState(saved_);
        BYTE state[256];
        CopyMemory(state, saved_, sizeof state);
        const auto set = [&](int vk, bool down) { state[vk] = down ? 0x80 : 0; };
        set(VK_SHIFT, shift);
        set(VK_LSHIFT, shift);
        set(VK_RSHIFT, false);
        set(VK_CONTROL, ctrl);
        set(VK_LCONTROL, ctrl);
        set(VK_RCONTROL, false);
        set(VK_MENU, alt);
        set(VK_LMENU, alt);
        set(VK_RMENU, false);
        SetKeyboardState(state);
    }
    ~HeldModifiers() { SetKeyboardState(saved_); }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

  private:
    BYTE saved_[256];
};

LPARAM KeyLParam(std::int16_t vk, bool up, bool alt = false) {
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    return 1 | (static_cast<LPARAM>(scan & 0xFF) << 16) | (up ? static_cast<LPARAM>(0xC0000000u) : 0) |
           (alt ? (1 << 29) : 0); // the context code: Alt is down
}

HWND Handle(const Control& control) {
    return static_cast<HWND>(control.NativeHandle());
}

// The choice to make in the next shortcut menu, and whether it was made.
std::int16_t menuChoice = -1;
bool menuAnswered = true;

// A thread timer runs inside the menu's own loop: once the menu is on screen
// it gets the keys of the choice, Down to the item and Enter, or Esc.
void CALLBACK AnswerMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu))
        return;
    KillTimer(nullptr, timer);
    for (int i = 0; i <= menuChoice && menuChoice >= 0; ++i)
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, KeyLParam(VK_DOWN, false));
    const WPARAM last = menuChoice >= 0 ? VK_RETURN : VK_ESCAPE;
    PostMessageW(menu, WM_KEYDOWN, last, KeyLParam(static_cast<std::int16_t>(last), false));
    menuAnswered = true;
}

// Runs the loop until the menu that `ask` opens was answered and closed, or a
// deadline passes (no menu opened).
void AnswerNextMenu(std::int16_t choice, const std::function<void()>& ask) {
    menuChoice = choice;
    menuAnswered = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, AnswerMenu);
    ask();
    const DWORD deadline = GetTickCount() + 5000;
    while (!menuAnswered && static_cast<LONG>(deadline - GetTickCount()) > 0) {
        DoEvents();
        Sleep(5);
    }
    if (!menuAnswered)
        KillTimer(nullptr, timer);
    menuAnswered = true;
    DoEvents();
}

} // namespace

void ContextMenuKey(Control& control, std::int16_t choice) {
    AnswerNextMenu(choice, [&] { Key(control, key::Apps); });
}

void RightClick(ListBox& list, std::int32_t position, std::int16_t choice) {
    policy::CheckItem(position, list.ListCount());
    Focus(list);
    const HWND hwnd = Handle(list);
    SendMessageW(hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(position), 0);
    RECT item{};
    SendMessageW(hwnd, LB_GETITEMRECT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    AnswerNextMenu(choice, [&] {
        PostMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
        PostMessageW(hwnd, WM_RBUTTONUP, 0, at);
        DoEvents();
    });
}

namespace {

int menuModes = 0;

// Should a key leave the thread in menu mode, the menu's own loop would keep
// every later key: the watch ends it, and counts it.
void CALLBACK EndMenuMode(HWND, UINT, UINT_PTR, DWORD) {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    if (GetGUIThreadInfo(GetCurrentThreadId(), &gui) &&
        (gui.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE | GUI_POPUPMENUMODE))) {
        ++menuModes;
        EndMenu();
    }
}

// Alt and a key as a quick hand gives them: Alt goes down, the key goes down,
// Alt comes up before the key does. They go in as input, through the
// system's own handling of keys, which tracks Alt as for a real keyboard.
void AltKey(Control& control, std::int16_t virtualKey) {
    const HWND hwnd = Handle(control);
    const HWND top = GetAncestor(hwnd, GA_ROOT);
    SetForegroundWindow(top);
    SetActiveWindow(top);
    ::SetFocus(hwnd);
    const UINT_PTR watch = SetTimer(nullptr, 0, 50, EndMenuMode);
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_MENU, static_cast<WORD>(virtualKey), VK_MENU, static_cast<WORD>(virtualKey)};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(codes[i], MAPVK_VK_TO_VSC));
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof(INPUT));
    // Until the last key has come through the loop.
    const DWORD deadline = GetTickCount() + 2000;
    while (GetKeyState(VK_MENU) < 0 || GetKeyState(virtualKey) < 0) {
        DoEvents();
        if (static_cast<LONG>(deadline - GetTickCount()) < 0)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    DoEvents();
    EndMenuMode(nullptr, 0, watch, 0);
    KillTimer(nullptr, watch);
}

} // namespace

int MenuModesEnded() {
    return menuModes;
}

void Key(Control& control, std::int16_t virtualKey, bool shift, bool ctrl, bool alt) {
    const HWND hwnd = Handle(control);
    if (!hwnd)
        return;
    if (alt) {
        AltKey(control, virtualKey);
        return;
    }
    Focus(control);
    HeldModifiers held(shift, ctrl);
    PostMessageW(hwnd, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), KeyLParam(virtualKey, false));
    DoEvents(); // the loop translates the key into its character and delivers both
    if (IsWindow(hwnd))
        PostMessageW(hwnd, WM_KEYUP, static_cast<WPARAM>(virtualKey), KeyLParam(virtualKey, true));
    DoEvents();
}

void Click(Control& control) {
    auto& c = control.impl();
    if (!c.hwnd)
        return;
    switch (c.kind) {
    case win32::Kind::Button:
    case win32::Kind::Option:
        Focus(control);
        SendMessageW(c.hwnd, BM_CLICK, 0, 0);
        win32::RethrowPending(); // what the click's handler threw, as the loop would
        break;
    case win32::Kind::Label: {
        // A click in the middle of the label.
        RECT r;
        GetClientRect(c.hwnd, &r);
        const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        PostMessageW(c.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(c.hwnd, WM_LBUTTONUP, 0, at);
        break;
    }
    default:
        // Lists and boxes: the click's lasting effect is the focus (Pick and
        // Select click items).
        if (c.TakesFocus())
            Focus(control);
        break;
    }
    DoEvents();
}

void Pick(ComboBox& combo, std::int32_t position) {
    policy::CheckItem(position, combo.ListCount());
    Focus(combo);
    // What a pick from the open list leaves: the new selection, then the
    // selection-change notification to the parent.
    const HWND hwnd = Handle(combo);
    SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(hwnd));
    DoEvents();
}

void Select(ListBox& list, std::int32_t position) {
    policy::CheckItem(position, list.ListCount());
    Focus(list);
    const HWND hwnd = Handle(list);
    SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
    PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(hwnd));
    DoEvents();
}

void DoubleClick(ListBox& list, std::int32_t position) {
    if (position < 0 || position >= list.ListCount())
        throw Error(380, u"Invalid property value");
    Focus(list);
    // The mouse on the item: the list itself selects it and tells its parent.
    const HWND hwnd = Handle(list);
    SendMessageW(hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(position), 0);
    RECT item{};
    SendMessageW(hwnd, LB_GETITEMRECT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    DoEvents();
}

void Type(TextBox& box, std::u16string_view text) {
    for (char16_t c : text) {
        const auto stroke = keys::StrokeFor(c);
        if (stroke.virtualKey) {
            Key(box, stroke.virtualKey, stroke.shift, false);
        } else if (const HWND hwnd = Handle(box)) {
            Focus(box);
            PostMessageW(hwnd, WM_CHAR, c, 1);
            DoEvents();
        }
    }
}

void Paste(TextBox& box, std::u16string_view text) {
    Focus(box);
    const HWND hwnd = Handle(box);
    if (!hwnd || (GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY))
        return;
    const std::wstring wide = win32::Wide(text);
    SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
    win32::RethrowPending();
    DoEvents();
}

void SelectAll(TextBox& box) {
    if (const HWND hwnd = Handle(box))
        SendMessageW(hwnd, EM_SETSEL, 0, -1);
}

void Resize(Window& window, float clientWidth, float clientHeight) {
    const HWND hwnd = static_cast<HWND>(window.NativeHandle());
    if (!hwnd)
        return;
    // What dragging the frame gives: a new outer size (the window keeps it
    // within its least size).
    const int dpi = window.impl().dpi;
    RECT r{0, 0, TwipsToPixels(static_cast<int>(std::lround(clientWidth)), dpi),
           TwipsToPixels(static_cast<int>(std::lround(clientHeight)), dpi)};
    win32::AdjustWindowRectForDpi(r, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)),
                                  static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), dpi);
    ShowWindow(hwnd, SW_RESTORE);
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    DoEvents();
}

void Maximize(Window& window) {
    const HWND hwnd = static_cast<HWND>(window.NativeHandle());
    if (!hwnd)
        return;
    // The maximise box: the system's maximise command, as a click on it sends.
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    DoEvents();
}

void Close(Window& window) {
    const HWND hwnd = static_cast<HWND>(window.NativeHandle());
    if (!hwnd)
        return;
    // The close box: the system's close command, as a click on it sends.
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    DoEvents();
}

} // namespace user
