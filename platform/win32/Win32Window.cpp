// Windows over Win32: the window class and its procedure, the message loop
// with the dialog keys, and the services that are not controls.
//
// The loop gives the window's dialog keys (Tab, Enter, Esc, the arrows of an
// option group) the meaning the shared policy gives them, then hands every
// other message to IsDialogMessage, which translates keys as DefWindowProc
// expects them and handles the access keys as a dialog does: Alt and a
// letter, or a letter alone on a button, presses the control that underlines
// it, and no key leaves the window in menu mode.
#include "platform/shared/Policy.h"
#include "platform/win32/Win32Dpi.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32LateBound.h"

#include "platform/shared/DialogKeys.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace tk {

namespace win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"QuorvelWindow";
constexpr wchar_t kToolkitClass[] = L"QuorvelToolkit";

std::set<Window::Impl*>& LiveWindows() {
    static std::set<Window::Impl*> live;
    return live;
}
std::exception_ptr g_pending;
int g_loops = 0; // message loops running: only then does closing the main window end one

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void RegisterClasses() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // The common controls are set up before the first window that may hold one.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    if (!wc.hIcon)
        wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    WNDCLASSEXW tc{};
    tc.cbSize = sizeof tc;
    tc.lpfnWndProc = DefWindowProcW;
    tc.hInstance = wc.hInstance;
    tc.lpszClassName = kToolkitClass;
    RegisterClassExW(&tc);
}

HFONT MessageFont(int dpi) {
    LOGFONTW font{};
    if (!MessageFontForDpi(font, dpi))
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return CreateFontIndirectW(&font);
}

DWORD StyleFor(const WindowArgs& args) {
    if (args.frame != Frame::Sizable)
        return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN |
           (args.maximizeBox ? WS_MAXIMIZEBOX : 0);
}
DWORD ExStyleFor(Frame frame) {
    return WS_EX_CONTROLPARENT | (frame == Frame::FixedDialog ? WS_EX_DLGMODALFRAME : 0);
}

Window::Impl* FromHwnd(HWND hwnd) {
    auto* w = reinterpret_cast<Window::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return w && LiveWindows().count(w) ? w : nullptr;
}

// What the shared rules need to know of a control.
policy::ControlTraits Traits(Control& control) {
    const auto& c = control.impl();
    policy::ControlTraits t;
    t.takesFocus = c.TakesFocus() && c.hwnd && IsWindowEnabled(c.hwnd);
    t.group = c.kind == Kind::Option ? c.group : nullptr;
    t.isButton = c.kind == Kind::Button && c.hwnd;
    t.isDefault = c.isDefault;
    t.isCancel = c.isCancel;
    t.wantsEnter = c.kind == Kind::TextBox && c.multiLine && !c.readOnly;
    return t;
}

// Outer size for a client size (twips) at the window's DPI.
SIZE OuterSizeFor(const Window::Impl& w, int clientWidth, int clientHeight) {
    RECT r{0, 0, w.Px(clientWidth), w.Px(clientHeight)};
    AdjustWindowRectForDpi(r, StyleFor(w.args), ExStyleFor(w.args.frame), w.dpi);
    return {r.right - r.left, r.bottom - r.top};
}
SIZE OuterSize(const Window::Impl& w) {
    return OuterSizeFor(w, w.args.clientWidth, w.args.clientHeight);
}

// The window moved to a monitor of another DPI: fonts and places follow, and
// the window takes the rectangle the system suggests, which keeps the size the
// user gave it: the same twips at the new DPI. Where the frame is not drawn at
// the new DPI (older systems, Wine) the suggestion is off by the frame's
// growth; the size is then put right so the client area keeps its twips.
void OnDpiChanged(Window::Impl& w, int dpi, const RECT* suggested) {
    RECT client{};
    GetClientRect(w.hwnd, &client);
    const SIZE wanted{MulDiv(client.right, dpi, w.dpi), MulDiv(client.bottom, dpi, w.dpi)};
    w.dpi = dpi;
    HFONT old = w.font;
    w.font = MessageFont(dpi);
    for (Control* c : w.controls)
        c->impl().Layout();
    if (old)
        DeleteObject(old);
    if (suggested) {
        SetWindowPos(w.hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(w.hwnd, &client);
        if (!IsZoomed(w.hwnd) && (client.right != wanted.cx || client.bottom != wanted.cy))
            SetWindowPos(w.hwnd, nullptr, 0, 0, suggested->right - suggested->left + wanted.cx - client.right,
                         suggested->bottom - suggested->top + wanted.cy - client.bottom,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    w.DropImage();
    // Every control was laid out again: all are painted where they are now.
    RedrawWindow(w.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The part of a monitor that windows may cover.
RECT WorkArea(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The screen the program works on: the monitor of its active window, or of
// the window that has the keyboard, else the primary one.
RECT WorkingScreen() {
    HWND working = GetActiveWindow();
    if (!working)
        working = GetForegroundWindow();
    DWORD process = 0;
    if (working)
        GetWindowThreadProcessId(working, &process);
    if (!working || process != GetCurrentProcessId())
        return WorkArea(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
    return WorkArea(MonitorFromWindow(working, MONITOR_DEFAULTTONEAREST));
}

HWND MainWindowHandle() {
    for (const Window::Impl* w : LiveWindows())
        if (w->hwnd && w->args.mainWindow)
            return w->hwnd;
    return nullptr;
}

bool MainWindowOpen() {
    return MainWindowHandle() != nullptr;
}

void OnPaint(Window::Impl& w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w.hwnd, &ps);
    RECT client;
    GetClientRect(w.hwnd, &client);
    const SIZE size{client.right, client.bottom};
    // The surface is drawn into a memory bitmap and copied: without flicker,
    // and, with autoRedraw, kept as the window's persistent image.
    if (!w.image || w.imageSize.cx != size.cx || w.imageSize.cy != size.cy) {
        w.DropImage();
        w.image = CreateCompatibleBitmap(dc, std::max<LONG>(1, size.cx), std::max<LONG>(1, size.cy));
        w.imageSize = size;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, w.image);
        w.PaintSurface(memory, client);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, w.image);
    BitBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    EndPaint(w.hwnd, &ps);
    if (!w.args.autoRedraw)
        w.DropImage();
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* w = static_cast<Window::Impl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
        w->hwnd = hwnd;
    }
    Window::Impl* w = FromHwnd(hwnd);
    if (!w)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    try {
        switch (msg) {
        case WM_COMMAND:
            if (auto* c = Control::Impl::FromHwnd(reinterpret_cast<HWND>(lParam))) {
                c->OnCommand(HIWORD(wParam));
                return 0;
            }
            break;
        case WM_NOTIFY:
            break; // none of our controls raises an event through a notification
        case WM_MEASUREITEM: {
            // A list box asks while it is being created, before it is one of
            // ours: its rows are those of the window's font, which it gets next.
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (item->CtlType == ODT_LISTBOX) {
                item->itemHeight = static_cast<UINT>(ListRowPixels(hwnd, w->font));
                return TRUE;
            }
            break;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (auto* c = item->CtlType == ODT_LISTBOX ? Control::Impl::FromHwnd(item->hwndItem) : nullptr) {
                c->DrawItem(*item);
                return TRUE;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            if (auto* c = Control::Impl::FromHwnd(reinterpret_cast<HWND>(lParam))) {
                bool handled = false;
                const LRESULT brush = c->OnCtlColor(reinterpret_cast<HDC>(wParam), handled);
                if (handled)
                    return brush;
            }
            break;
        case WM_SETCURSOR:
            if (auto* c = Control::Impl::FromHwnd(reinterpret_cast<HWND>(wParam))) {
                if (c->kind == Kind::Label && c->label.pointer != Pointer::Default) {
                    SetCursor(
                        LoadCursorW(nullptr, c->label.pointer == Pointer::UpArrow ? IDC_UPARROW : IDC_HAND));
                    return TRUE;
                }
            }
            break;
        case WM_PAINT:
            OnPaint(*w);
            return 0;
        case WM_ERASEBKGND:
            return 1; // WM_PAINT covers the whole surface
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                w->lastFocus = GetFocus();
            } else if (w->lastFocus && IsWindow(w->lastFocus) && IsChild(hwnd, w->lastFocus)) {
                SetFocus(w->lastFocus);
                return 0;
            }
            break;
        case WM_SIZE:
            if (w->loaded && wParam != SIZE_MINIMIZED) {
                w->controlsMoved = false;
                Raise(w->self->onResize);
                // Controls moved inside the resize are not always repainted
                // where they land (seen maximising under Wine): paint them all.
                // When none moved (the first showing), they are painted once,
                // as they are shown.
                if (w->controlsMoved)
                    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
            break;
        case WM_WINDOWPOSCHANGING:
            // Sized by anyone, not only by the frame: never below the least size.
            if ((w->args.minClientWidth > 0 || w->args.minClientHeight > 0) && !IsIconic(hwnd)) {
                auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
                if (!(pos->flags & SWP_NOSIZE)) {
                    const SIZE least = OuterSizeFor(*w, w->args.minClientWidth, w->args.minClientHeight);
                    pos->cx = std::max<int>(pos->cx, least.cx);
                    pos->cy = std::max<int>(pos->cy, least.cy);
                }
            }
            break;
        case WM_GETMINMAXINFO:
            if (w->args.minClientWidth > 0 || w->args.minClientHeight > 0) {
                const SIZE least = OuterSizeFor(*w, w->args.minClientWidth, w->args.minClientHeight);
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, least.cx);
                info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, least.cy);
                return 0;
            }
            break;
        case WM_DPICHANGED:
            OnDpiChanged(*w, HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            w->self->Close();
            return 0;
        case WM_DESTROY:
            // The controls keep their handles until their own WM_NCDESTROY,
            // which comes after this: their classes free their state there.
            w->DropImage();
            if (w->args.mainWindow && g_loops > 0)
                PostQuitMessage(0);
            break;
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            w->hwnd = nullptr;
            break;
        default:
            break;
        }
    } catch (...) {
        KeepPending(std::current_exception());
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The arrows inside an option group move to the next option and select it.
bool OptionArrow(Control::Impl& c, WPARAM key) {
    const int step = dialog::OptionStep(static_cast<std::int16_t>(key));
    if (c.kind != Kind::Option || !c.group || step == 0)
        return false;
    auto& target = c.group->Element(dialog::OptionTarget(c.element, c.group->Count(), step)).impl();
    if (target.hwnd) {
        ::SetFocus(target.hwnd);
        SendMessageW(target.hwnd, BM_CLICK, 0, 0);
    }
    return true;
}

// Alt and the letter an option's or a check box's caption underlines (or the
// letter alone on a button, an option or a check box) choose it, and the
// focus stays where the user was typing, as it does for a button. The dialog
// manager would move the focus to the option (or the option's own click
// would take it), and the letters typed next would then press buttons. True
// when taken.
bool ChoiceAccessKey(const MSG& msg) {
    if (msg.message == WM_CHAR) {
        // A letter alone is an access key on a control that takes no typing.
        const auto* on = Control::Impl::FromHwnd(msg.hwnd);
        if (!on || (on->kind != Kind::Button && on->kind != Kind::Option && on->kind != Kind::CheckBox))
            return false;
    } else if (msg.message != WM_SYSCHAR) {
        return false;
    }
    const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    Window::Impl* w = root ? FromHwnd(root) : nullptr;
    if (!w)
        return false;
    const char16_t letter = dialog::FoldLetter(static_cast<char16_t>(msg.wParam));
    for (Control* control : w->controls) {
        auto& c = control->impl();
        if ((c.kind != Kind::Option && c.kind != Kind::CheckBox) || !c.hwnd || !IsWindowVisible(c.hwnd) ||
            !IsWindowEnabled(c.hwnd) || dialog::AccessKeyOf(WindowText(c.hwnd)) != letter)
            continue;
        if (c.kind == Kind::CheckBox)
            c.ToggleCheck();
        else
            c.OnCommand(BN_CLICKED); // selects it among its group and raises the group's Click
        return true;
    }
    return false;
}

// The window's look at every key first, when it asks for it (keyPreview).
bool PreviewKey(Window::Impl& w, const MSG& msg, std::int16_t shift) {
    if (!w.args.keyPreview || !w.self->onKeyDown)
        return false;
    std::int16_t code = static_cast<std::int16_t>(msg.wParam);
    Raise(w.self->onKeyDown, code, shift);
    return code == 0;
}

// Tab, Enter, Esc and the arrows in an option group belong to the window, as
// in a dialog, by the shared policy; then the window's look at the key, when
// it asks for one. True when taken. Keys pressed with Alt are not looked at
// here: they go on to the system and to IsDialogMessage as they came.
bool DialogKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN)
        return false;
    auto* c = Control::Impl::FromHwnd(msg.hwnd);
    if (!c || !c->parent)
        return false;
    auto& w = c->parent->impl();
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (OptionArrow(*c, msg.wParam))
        return true;
    const auto dialogKey = policy::DialogKeyFor(static_cast<std::int16_t>(msg.wParam), shift, ctrl, *c->self,
                                                w.controls, Traits);
    const bool taken = [&] {
        switch (dialogKey.action) {
        case policy::DialogKey::Action::MoveFocus:
            w.MoveFocus(dialogKey.backwards);
            return true;
        case policy::DialogKey::Action::Press:
            Raise(dialogKey.button->onClick);
            return true;
        default:
            return false;
        }
    }();
    return taken ||
           PreviewKey(w, msg,
                      static_cast<std::int16_t>((shift ? key::ShiftMask : 0) | (ctrl ? key::CtrlMask : 0)));
}

} // namespace

std::wstring Wide(std::u16string_view text) {
    const auto nul = text.find(u'\0');
    if (nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    return std::wstring(text.begin(), text.end());
}

std::u16string FromWide(const wchar_t* text, std::size_t length) {
    std::u16string out(text, text + length);
    const auto nul = out.find(u'\0');
    if (nul != std::u16string::npos)
        out.resize(nul);
    return out;
}

std::u16string WindowText(HWND hwnd) {
    if (!hwnd)
        return {};
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    return FromWide(text.data(), static_cast<std::size_t>(std::max(0, got)));
}

void KeepPending(std::exception_ptr error) {
    if (!g_pending)
        g_pending = std::move(error);
}

void RethrowPending() {
    if (g_pending) {
        auto error = std::move(g_pending);
        g_pending = nullptr;
        std::rethrow_exception(error);
    }
}

HWND ToolkitWindow() {
    static HWND hwnd = nullptr;
    if (!hwnd) {
        RegisterClasses();
        hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kToolkitClass, L"Quorvel", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    return hwnd;
}

namespace {
// The window of the program a message is for, when it is one of ours.
HWND ProgramWindowOf(HWND hwnd) {
    const HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    return root && FromHwnd(root) ? root : nullptr;
}
} // namespace

void ProcessMessage(MSG& msg) {
    if (ClipboardWaitTakes(msg))
        return;
    if (ChoiceAccessKey(msg)) {
        RethrowPending();
        return;
    }
    if (!DialogKey(msg)) {
        // A key going down has had its dialog meaning already; what is left of
        // it belongs to the control.
        const HWND window = msg.message == WM_KEYDOWN ? nullptr : ProgramWindowOf(msg.hwnd);
        if (!window || !IsDialogMessageW(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    RethrowPending();
}

} // namespace win32

using namespace win32;

// ---------------------------------------------------------------- window state

RECT Window::Impl::PixelRect(const Place& p) const {
    const int left = Px(p.left), top = Px(p.top);
    return {left, top, left + Px(p.width), top + Px(p.height)};
}

void Window::Impl::ApplyFont(HWND control) const {
    SendMessageW(control, WM_SETFONT, (WPARAM)font, FALSE);
}

std::vector<Control*> Window::Impl::TabStops() const {
    return policy::TabStops(controls, Traits);
}

void Window::Impl::MoveFocus(bool backwards) {
    const HWND focus = GetFocus();
    const auto on =
        std::find_if(controls.begin(), controls.end(), [&](Control* c) { return c->impl().hwnd == focus; });
    if (Control* next = policy::NextStop(TabStops(), on == controls.end() ? nullptr : *on, backwards))
        ::SetFocus(next->impl().hwnd);
}

void Window::Impl::DropImage() {
    if (image)
        DeleteObject(image);
    image = nullptr;
}

void Window::Impl::PaintSurface(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    for (const LineArgs& line : lines) {
        const int width = std::max(1, MulDiv(line.widthPixels, dpi, 96));
        HPEN pen = CreatePen(PS_SOLID, width, line.color);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, Px(line.x1), Px(line.y1), nullptr);
        LineTo(dc, Px(line.x2), Px(line.y2));
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

// ---------------------------------------------------------------- windows

Window::Window() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    LiveWindows().insert(impl_.get());
}

Window::~Window() {
    if (impl_->hwnd)
        DestroyWindow(impl_->hwnd);
    for (Control* c : impl_->controls)
        c->impl().parent = nullptr;
    if (impl_->font)
        DeleteObject(impl_->font);
    LiveWindows().erase(impl_.get());
}

void Window::Create(const WindowArgs& args) {
    auto& w = *impl_;
    if (w.hwnd || w.shown)
        return;
    RegisterClasses();
    w.args = args;
    // A fixed dialog is owned by the toolkit's hidden window: it stays out of
    // the task bar, and no window of the program takes it along when it closes.
    HWND owner = args.frame == Frame::FixedDialog ? ToolkitWindow() : nullptr;
    const std::wstring caption = Wide(args.caption);
    CreateWindowExW(ExStyleFor(args.frame), kWindowClass, caption.c_str(), StyleFor(args), CW_USEDEFAULT,
                    CW_USEDEFAULT, 100, 100, owner, nullptr, GetModuleHandleW(nullptr), &w);
    if (!w.hwnd)
        throw Error(static_cast<int>(GetLastError()), u"The window could not be created");
    w.dpi = DpiForWindow(w.hwnd);
    w.font = MessageFont(w.dpi);
    if (args.frame == Frame::FixedDialog) {
        HMENU menu = GetSystemMenu(w.hwnd, FALSE);
        DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
    } else if (!args.maximizeBox) {
        DeleteMenu(GetSystemMenu(w.hwnd, FALSE), SC_MAXIMIZE, MF_BYCOMMAND);
    }
    const SIZE outer = OuterSize(w);
    SetWindowPos(w.hwnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::Show() {
    auto& w = *impl_;
    if (!w.hwnd)
        return;
    const auto raise = [](const std::function<void()>& handler) {
        Raise(handler);
        RethrowPending();
    };
    if (!policy::RunFirstShowSteps(*this, w.initialized, w.loaded, raise))
        return; // the load step closed it
    if (!w.shown) {
        w.shown = true;
        if (w.args.centerOnShow) {
            // On the monitor that holds it, within the part windows may cover.
            RECT r;
            GetWindowRect(w.hwnd, &r);
            const RECT area = WorkArea(MonitorFromWindow(w.hwnd, MONITOR_DEFAULTTONEAREST));
            const int x = area.left + (area.right - area.left - (r.right - r.left)) / 2;
            const int y = area.top + (area.bottom - area.top - (r.bottom - r.top)) / 2;
            SetWindowPos(w.hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    ShowWindow(w.hwnd, SW_SHOW);
    SetForegroundWindow(w.hwnd);
    SetActiveWindow(w.hwnd);
    if (w.pendingFocus && w.pendingFocus->impl().hwnd) {
        ::SetFocus(w.pendingFocus->impl().hwnd);
        w.pendingFocus = nullptr;
    } else if (!Focused()) {
        const auto stops = w.TabStops();
        if (!stops.empty())
            ::SetFocus(stops.front()->impl().hwnd);
    }
    RethrowPending();
}

void Window::Close() {
    auto& w = *impl_;
    if (!w.hwnd || w.closing)
        return;
    if (w.args.mainWindow) {
        // The program's other windows go first; a window's unload step may
        // discard another window object, so each is looked up again.
        std::vector<Window::Impl*> others(LiveWindows().begin(), LiveWindows().end());
        for (Window::Impl* other : others)
            if (other != &w && LiveWindows().count(other) && other->hwnd)
                other->self->Close();
        if (!w.hwnd)
            return;
    }
    // A window that goes while it is active gives the activation back to the
    // main window, as a dialog gives it back to its owner (whose WM_ACTIVATE
    // puts the focus back on its control): left to the system it goes to
    // whatever is next, under a window manager the manager's own window.
    // Noted before the unload step, which may hide it (a slide out).
    const bool active = GetActiveWindow() == w.hwnd || GetForegroundWindow() == w.hwnd;
    w.closing = true;
    Raise(onUnload);
    w.closing = false;
    const HWND giveBack = active && !w.args.mainWindow ? MainWindowHandle() : nullptr;
    if (w.hwnd)
        DestroyWindow(w.hwnd);
    if (giveBack && IsWindow(giveBack) && IsWindowVisible(giveBack)) {
        SetForegroundWindow(giveBack);
        SetActiveWindow(giveBack);
    }
    RethrowPending();
}

bool Window::IsOpen() const {
    return impl_->hwnd != nullptr;
}
bool Window::IsVisible() const {
    return impl_->hwnd && IsWindowVisible(impl_->hwnd);
}

namespace {
RECT OuterRect(const Window::Impl& w) {
    RECT r{};
    if (w.hwnd)
        GetWindowRect(w.hwnd, &r);
    return r;
}
} // namespace

float Window::Width() const {
    const RECT r = OuterRect(*impl_);
    return impl_->Tw(r.right - r.left);
}
float Window::Height() const {
    const RECT r = OuterRect(*impl_);
    return impl_->Tw(r.bottom - r.top);
}
float Window::Left() const {
    return impl_->Tw(OuterRect(*impl_).left);
}
float Window::Top() const {
    return impl_->Tw(OuterRect(*impl_).top);
}
void Window::SetLeft(float twips) {
    const RECT r = OuterRect(*impl_);
    SetWindowPos(impl_->hwnd, nullptr, impl_->Px(static_cast<int>(std::lround(twips))), r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Window::SetTop(float twips) {
    const RECT r = OuterRect(*impl_);
    SetWindowPos(impl_->hwnd, nullptr, r.left, impl_->Px(static_cast<int>(std::lround(twips))), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
float Window::ScaleWidth() const {
    RECT r{};
    if (impl_->hwnd)
        GetClientRect(impl_->hwnd, &r);
    return impl_->Tw(r.right);
}
float Window::ScaleHeight() const {
    RECT r{};
    if (impl_->hwnd)
        GetClientRect(impl_->hwnd, &r);
    return impl_->Tw(r.bottom);
}
bool Window::IsActive() const {
    return impl_->hwnd && GetActiveWindow() == impl_->hwnd;
}
std::u16string Window::Caption() const {
    return impl_->hwnd ? WindowText(impl_->hwnd) : impl_->args.caption;
}
void* Window::NativeHandle() const {
    return impl_->hwnd;
}
void Window::Refresh() {
    if (!impl_->hwnd)
        return;
    if (!impl_->args.autoRedraw)
        impl_->DropImage();
    RedrawWindow(impl_->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

Control* Window::Focused() const {
    if (impl_->pendingFocus)
        return impl_->pendingFocus;
    const HWND focus = GetFocus();
    if (!focus)
        return nullptr;
    for (Control* c : impl_->controls)
        if (c->impl().hwnd == focus)
            return c;
    return nullptr;
}

int RunMessageLoop() {
    if (!MainWindowOpen())
        return 0;
    struct Running {
        Running() { ++g_loops; }
        ~Running() { --g_loops; }
    } running;
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(msg.wParam);
        if (got == -1)
            return 1;
        ProcessMessage(msg);
    }
}

void DoEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop to end on
            return;
        }
        ProcessMessage(msg);
    }
}

// ---------------------------------------------------------------- services

void ReportError(const Error& error) {
    std::wstring text =
        L"Run-time error '" + std::to_wstring(error.Number()) + L"':\r\n\r\n" + Wide(error.Description());
    MessageBoxW(nullptr, text.c_str(), L"Quorvel", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    ExitProcess(static_cast<UINT>(error.Number() ? error.Number() : 1));
}

void ShowMessage(std::u16string_view text, std::u16string_view caption, Window* owner) {
    const std::wstring t = Wide(text), c = Wide(caption);
    MessageBoxW(owner ? owner->impl().hwnd : nullptr, t.c_str(), c.c_str(), MB_OK);
}

bool Confirm(std::u16string_view text, std::u16string_view caption, Window* owner) {
    const std::wstring t = Wide(text), c = Wide(caption);
    return MessageBoxW(owner ? owner->impl().hwnd : nullptr, t.c_str(), c.c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

float ScreenWidth() {
    const RECT r = WorkingScreen();
    return PixelsToTwips(r.right - r.left, SystemDpi());
}
float ScreenHeight() {
    const RECT r = WorkingScreen();
    return PixelsToTwips(r.bottom - r.top, SystemDpi());
}
float ScreenLeft() {
    return PixelsToTwips(WorkingScreen().left, SystemDpi());
}
float ScreenTop() {
    return PixelsToTwips(WorkingScreen().top, SystemDpi());
}

namespace sys {
bool AnimateWindow(void* nativeHandle, std::uint32_t milliseconds, std::uint32_t flags) {
    return ::AnimateWindow(static_cast<HWND>(nativeHandle), milliseconds, flags) != FALSE;
}
void* ShellExecuteA(void* owner, const char* operation, const char* file, const char* parameters,
                    const char* directory, int showCommand) {
    return win32::late::ShellExecuteA(static_cast<HWND>(owner), operation, file, parameters, directory,
                                      showCommand);
}
} // namespace sys

} // namespace tk
