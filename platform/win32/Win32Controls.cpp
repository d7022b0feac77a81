// Controls over Win32's standard controls. Each control's own messages go
// through one subclass procedure to Control::Impl::OnMessage; the messages its
// parent receives about it come back through OnCommand and OnCtlColor, so each
// control decides which of its events a message raises.
#include "platform/shared/Policy.h"
#include "platform/win32/Win32Dpi.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32LateBound.h"

#include <commctrl.h>
#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <limits>

namespace tk {

using namespace win32;

namespace {

constexpr int kDroppedRows = 12; // rows a drop-down list shows when open

using policy::OutOfMemory;

// A list item's text begins this many pixels from its left edge, as the system
// draws a plain list's items.
constexpr int kItemTextMargin = 1;

// The controls are subclassed the classic way, through their window
// procedure: comctl32's SetWindowSubclass costs tens of microseconds a message
// under Wine, which made filling a list of thousands of names take seconds.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* c = Control::Impl::FromHwnd(hwnd);
    if (!c) {
        // Not (or no longer) one of ours: the control's class still owns it.
        const auto classProc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
        return classProc && classProc != ControlProc ? CallWindowProcW(classProc, hwnd, msg, wParam, lParam)
                                                     : DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    const WNDPROC previous = c->classProc;
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        c->hwnd = nullptr;
        return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    }
    try {
        bool handled = false;
        const LRESULT result = c->OnMessage(msg, wParam, lParam, handled);
        if (handled)
            return result;
    } catch (...) {
        KeepPending(std::current_exception());
        return 0;
    }
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

struct ClassAndStyle {
    const wchar_t* className;
    DWORD style, exStyle;
};

void CreateNative(Control& control, const ControlArgs& args, Kind kind, ClassAndStyle cs,
                  std::u16string_view text = {}) {
    auto& c = control.impl();
    if (!args.parent || !args.parent->impl().hwnd)
        throw policy::NoWindowForControl();
    auto& w = args.parent->impl();
    c.kind = kind;
    c.parent = args.parent;
    c.place = c.current = args.place;
    c.tabIndex = args.tabIndex;
    static int nextId = 100;
    const RECT r = w.PixelRect(args.place);
    const std::wstring caption = Wide(text);
    c.hwnd = CreateWindowExW(cs.exStyle, cs.className, caption.c_str(), WS_CHILD | WS_VISIBLE | cs.style,
                             r.left, r.top, r.right - r.left, r.bottom - r.top, w.hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)),
                             GetModuleHandleW(nullptr), nullptr);
    if (!c.hwnd)
        throw Error(static_cast<int>(GetLastError()), u"The control could not be created");
    SetWindowLongPtrW(c.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
    c.classProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(c.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
    w.ApplyFont(c.hwnd);
    w.controls.push_back(&control);
}

LRESULT Send(const Control::Impl& c, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return c.hwnd ? SendMessageW(c.hwnd, msg, wParam, lParam) : 0;
}

// Focus as a user's click or key gives it: at once when the window shows,
// remembered for its first showing otherwise.
void FocusFor(Control& control) {
    auto& c = control.impl();
    if (!c.hwnd || !c.parent)
        return;
    if (IsWindowVisible(c.parent->impl().hwnd))
        SetFocus(c.hwnd);
    else
        c.parent->impl().pendingFocus = &control;
}

// The shift state of the key being handled, as the keyboard left it.
std::int16_t ShiftState() {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0,
               alt = GetKeyState(VK_MENU) < 0;
    return static_cast<std::int16_t>((shift ? key::ShiftMask : 0) | (ctrl ? key::CtrlMask : 0) |
                                     (alt ? key::AltMask : 0));
}

// Folds A-Z to a-z; any other character stays itself.
wchar_t FoldAscii(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}

HFONT CreateLabelFont(const Font& font, int dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(font.points * static_cast<float>(dpi) / 72.0f + 0.5f);
    lf.lfUnderline = font.underline ? TRUE : FALSE;
    lf.lfCharSet = static_cast<BYTE>(font.charset);
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = Wide(font.face);
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

} // namespace

// ---------------------------------------------------------------- the shared part

Control::Impl::~Impl() {
    if (picture)
        picture->Release();
    if (ownFont)
        DeleteObject(ownFont);
}

Control::Impl* Control::Impl::FromHwnd(HWND hwnd) {
    // Ours are the windows whose procedure is ControlProc; the user data holds the control.
    if (!hwnd || GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(ControlProc))
        return nullptr;
    auto* c = reinterpret_cast<Control::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return c && c->magic == kMagic && c->hwnd == hwnd ? c : nullptr;
}

bool Control::Impl::TakesFocus() const {
    return kind == Kind::ComboBox || kind == Kind::ListBox || kind == Kind::TextBox || kind == Kind::Button ||
           kind == Kind::Option || kind == Kind::CheckBox;
}

void Control::Impl::OnCommand(WORD code) {
    switch (kind) {
    case Kind::ComboBox:
        if (code == CBN_SELCHANGE)
            Raise(static_cast<ComboBox*>(self)->onClick);
        break;
    case Kind::TextBox:
        if (code == EN_CHANGE && !settingText)
            Raise(static_cast<TextBox*>(self)->onChange);
        break;
    case Kind::ListBox:
        if (code == LBN_SELCHANGE)
            Raise(static_cast<ListBox*>(self)->onClick);
        else if (code == LBN_DBLCLK)
            Raise(static_cast<ListBox*>(self)->onDblClick);
        break;
    case Kind::Button:
        if (code == BN_CLICKED)
            Raise(static_cast<Button*>(self)->onClick);
        break;
    case Kind::Option:
        if (code == BN_CLICKED && group) {
            for (std::int16_t i = 0; i < group->Count(); ++i) {
                auto& e = group->Element(i).impl();
                SendMessageW(e.hwnd, BM_SETCHECK, &e == this ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            std::int16_t index = element;
            Raise(group->onClick, index);
        }
        break;
    case Kind::CheckBox:
        if (code == BN_CLICKED)
            ToggleCheck();
        break;
    case Kind::Label:
        if (code == STN_CLICKED)
            Raise(static_cast<Label*>(self)->onClick);
        break;
    default:
        break;
    }
}

LRESULT Control::Impl::OnCtlColor(HDC dc, bool& handled) {
    if (kind == Kind::Label) {
        handled = true;
        SetTextColor(dc, label.defaultForeColor ? GetSysColor(COLOR_BTNTEXT) : label.foreColor);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    if (kind == Kind::TextBox && readOnly) {
        // A box the user cannot edit still looks like a text box.
        handled = true;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    return 0;
}

LRESULT Control::Impl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (redrawUntilPaint)
        ReleaseRedrawFor(msg);
    if (kind == Kind::ListBox &&
        ((msg == WM_KEYUP && wParam == VK_APPS) ||
         ((msg == WM_SYSKEYDOWN || msg == WM_KEYDOWN) && wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0))) {
        // The keyboard's request, taken here: not every system's default
        // handling turns these keys into WM_CONTEXTMENU, and taken it cannot
        // come twice.
        handled = true;
        menuAtPointer = false;
        Raise(static_cast<ListBox*>(self)->onContextMenu);
        return 0;
    }
    if (msg == WM_CONTEXTMENU && kind == Kind::ListBox) {
        // The keyboard's request comes with the point -1, -1; a right-click
        // selects the item under the pointer first, as a click would. The
        // item is found from the rows (LB_ITEMFROMPOINT gives 16 bits of it).
        handled = true;
        menuAtPointer = lParam != -1;
        if (menuAtPointer) {
            menuPoint = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            POINT client = menuPoint;
            ScreenToClient(hwnd, &client);
            RECT area{};
            GetClientRect(hwnd, &area);
            const LRESULT row = SendMessageW(hwnd, LB_GETITEMHEIGHT, 0, 0);
            if (PtInRect(&area, client) && row > 0) {
                const LRESULT item = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0) + client.y / row;
                if (item < ItemCount() && item != SendMessageW(hwnd, LB_GETCURSEL, 0, 0)) {
                    SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
                    Raise(static_cast<ListBox*>(self)->onClick);
                }
            }
        }
        Raise(static_cast<ListBox*>(self)->onContextMenu);
        return 0;
    }
    if (kind == Kind::ListBox && (msg == LB_GETTEXT || msg == LB_GETTEXTLEN)) {
        // The native list holds no texts; it answers with ours, as a list
        // with strings would, to this program and to others that ask.
        handled = true;
        if (wParam >= static_cast<WPARAM>(ItemCount()))
            return LB_ERR;
        const std::wstring text = Wide(ItemText(static_cast<std::int32_t>(wParam)));
        if (msg == LB_GETTEXT && lParam)
            CopyMemory(reinterpret_cast<wchar_t*>(lParam), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        return static_cast<LRESULT>(text.size());
    }
    if (kind == Kind::ListBox && restyling && (msg == WM_STYLECHANGING || msg == WM_STYLECHANGED)) {
        handled = true; // the list keeps the style it was created with
        return 0;
    }
    if (msg == WM_KEYDOWN && (kind == Kind::TextBox || kind == Kind::ListBox)) {
        auto& handler = kind == Kind::TextBox ? static_cast<TextBox*>(self)->onKeyDown
                                              : static_cast<ListBox*>(self)->onKeyDown;
        std::int16_t code = static_cast<std::int16_t>(wParam);
        std::int16_t shift = ShiftState();
        Raise(handler, code, shift);
        if (code == 0) {
            handled = true; // the handler swallowed the key
            return 0;
        }
        if (hwnd && code != static_cast<std::int16_t>(wParam)) {
            handled = true;
            return CallWindowProcW(classProc, hwnd, msg, static_cast<WPARAM>(code), lParam);
        }
        return 0;
    }
    if (msg == WM_CHAR && (kind == Kind::TextBox || kind == Kind::ListBox)) {
        auto& handler = kind == Kind::TextBox ? static_cast<TextBox*>(self)->onKeyPress
                                              : static_cast<ListBox*>(self)->onKeyPress;
        std::int16_t ascii = static_cast<std::int16_t>(wParam);
        Raise(handler, ascii);
        // Enter, Esc and Tab mean nothing to a single-line box or a list, and
        // their own handling of them beeps.
        const bool meaningless = ascii == 0 || ((kind == Kind::ListBox || !multiLine || readOnly) &&
                                                (ascii == '\r' || ascii == 0x1B || ascii == '\t'));
        if (meaningless || !hwnd) {
            handled = true;
            return 0;
        }
        if (kind == Kind::ListBox) {
            // Type-ahead, which a list without strings leaves to its owner:
            // the next item that begins with the character, round the end.
            handled = true;
            const std::int32_t count = ItemCount();
            const auto typed = FoldAscii(static_cast<wchar_t>(static_cast<std::uint16_t>(ascii)));
            if (ascii <= 0x20 || count == 0)
                return 0;
            const auto selected = static_cast<std::int32_t>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
            for (std::int32_t step = 1; step <= count; ++step) {
                const auto item =
                    static_cast<std::int32_t>((std::int64_t{std::max(0, selected)} + step) % count);
                const std::u16string text = ItemText(item);
                if (text.empty() || FoldAscii(static_cast<wchar_t>(text[0])) != typed)
                    continue;
                if (item != selected) {
                    SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
                    Raise(static_cast<ListBox*>(self)->onClick);
                }
                break;
            }
            return 0;
        }
        if (ascii != static_cast<std::int16_t>(wParam)) {
            handled = true;
            return CallWindowProcW(classProc, hwnd, msg,
                                   static_cast<WPARAM>(static_cast<std::uint16_t>(ascii)), lParam);
        }
        return 0;
    }
    if (msg == WM_GETDLGCODE && kind == Kind::TextBox) {
        // The toolkit handles Tab itself; the box wants every other key.
        handled = true;
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    }
    if (msg == WM_GETDLGCODE && (kind == Kind::Label || kind == Kind::Picture)) {
        // A label shows its "&" as it is (a status line may show "&H10"): it
        // is no access key, so the dialog manager is told of no static here.
        handled = true;
        return 0;
    }
    if (msg == BM_CLICK && kind == Kind::Button) {
        // An access key presses a button as a dialog does, and the focus stays
        // where the user was typing.
        handled = true;
        Raise(static_cast<Button*>(self)->onClick);
        return 0;
    }
    if (msg == BM_CLICK && kind == Kind::CheckBox) {
        handled = true; // likewise for a check box's access key
        ToggleCheck();
        return 0;
    }
    if (msg == WM_PAINT && kind == Kind::Picture) {
        handled = true;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        if (picture) {
            OLE_XSIZE_HIMETRIC w = 0;
            OLE_YSIZE_HIMETRIC h = 0;
            picture->get_Width(&w);
            picture->get_Height(&h);
            const int dpi = parent ? parent->impl().dpi : 96;
            const int pw = MulDiv(pictureWidth, dpi, 96), ph = MulDiv(pictureHeight, dpi, 96);
            picture->Render(dc, 0, 0, pw, ph, 0, h, w, -h, nullptr);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    return 0;
}

void Control::Impl::Layout() {
    if (!hwnd || !parent)
        return;
    auto& w = parent->impl();
    if (kind == Kind::Label && ownFont) {
        DeleteObject(ownFont);
        ownFont = CreateLabelFont(label.font, w.dpi);
    }
    if (ownFont)
        SendMessageW(hwnd, WM_SETFONT, (WPARAM)ownFont, FALSE);
    else
        w.ApplyFont(hwnd);
    if (kind == Kind::ListBox) // an owner-drawn list's rows do not follow its font by themselves
        Send(*this, LB_SETITEMHEIGHT, 0, MAKELPARAM(ListRowPixels(hwnd, w.font), 0));
    RECT r = w.PixelRect(current);
    int height = r.bottom - r.top;
    if (kind == Kind::ComboBox)
        height += kDroppedRows * std::max(1, static_cast<int>(Send(*this, CB_GETITEMHEIGHT, 0, 0)));
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
    AutoSize();
}

void Control::Impl::AutoSize() {
    if (!hwnd || !parent)
        return;
    auto& w = parent->impl();
    int width = 0, height = 0;
    if (kind == Kind::Label && label.autoSize) {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, ownFont ? ownFont : w.font);
        const std::wstring text = Wide(label.caption);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        const int border = label.border ? 2 * SystemMetricForDpi(SM_CXBORDER, w.dpi) : 0;
        width = r.right - r.left + border;
        height = r.bottom - r.top + border;
    } else if (kind == Kind::Picture && pictureAutoSize && picture) {
        const int border = pictureBorder ? 2 * SystemMetricForDpi(SM_CXEDGE, w.dpi) : 0;
        width = MulDiv(pictureWidth, w.dpi, 96) + border;
        height = MulDiv(pictureHeight, w.dpi, 96) + border;
    } else {
        return;
    }
    // Grows about its horizontal centre and keeps its top.
    const int widthTwips = static_cast<int>(w.Tw(width) + 0.5f);
    current.left = place.left + (place.width - widthTwips) / 2;
    if (kind == Kind::Picture)
        current.left = place.left;
    current.width = widthTwips;
    current.height = static_cast<int>(w.Tw(height) + 0.5f);
    SetWindowPos(hwnd, nullptr, w.Px(current.left), w.Px(current.top), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- controls

Control::Control() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
}

Control::~Control() {
    auto& c = *impl_;
    if (c.hwnd) {
        SetWindowLongPtrW(c.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c.classProc));
        SetWindowLongPtrW(c.hwnd, GWLP_USERDATA, 0);
        DestroyWindow(c.hwnd);
    }
    if (c.parent) {
        auto& list = c.parent->impl().controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (c.parent->impl().pendingFocus == this)
            c.parent->impl().pendingFocus = nullptr;
    }
}

void* Control::NativeHandle() const {
    return impl_->hwnd;
}
void Control::SetFocus() {
    FocusFor(*this);
}
bool Control::HasFocus() const {
    if (!impl_->hwnd)
        return false;
    if (impl_->parent && impl_->parent->impl().pendingFocus == this)
        return true;
    return GetFocus() == impl_->hwnd;
}
Place Control::PlaceTwips() const {
    return impl_->place;
}
void Control::Move(const Place& place) {
    // A control given the place it has is laid out for it already (a change of
    // DPI lays every control out again): moving it would only repaint it.
    const Place& now = impl_->place;
    if (impl_->hwnd && place.left == now.left && place.top == now.top && place.width == now.width &&
        place.height == now.height)
        return;
    impl_->place = impl_->current = place;
    impl_->Layout();
    if (impl_->parent)
        impl_->parent->impl().controlsMoved = true;
}
Window* Control::Parent() const {
    return impl_->parent;
}
int Control::TabIndex() const {
    return impl_->tabIndex;
}

// ---- drop-down list

void ComboBox::Create(const ControlArgs& args) {
    CreateNative(*this, args, Kind::ComboBox,
                 {WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS, 0});
    impl_->Layout();
}

void ComboBox::AddItem(std::u16string_view item) {
    policy::CheckRoomForItem(ListCount());
    const std::wstring text = Wide(item);
    const LRESULT r = Send(*impl_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (r == CB_ERR || r == CB_ERRSPACE)
        throw OutOfMemory();
}
std::int32_t ComboBox::ListCount() const {
    return static_cast<std::int32_t>(Send(*impl_, CB_GETCOUNT));
}
std::u16string ComboBox::List(std::int32_t position) const {
    const LRESULT length = Send(*impl_, CB_GETLBTEXTLEN, static_cast<WPARAM>(position));
    if (position < 0 || length == CB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got =
        Send(*impl_, CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.data()));
    return FromWide(text.data(), got == CB_ERR ? 0 : static_cast<std::size_t>(got));
}
std::int32_t ComboBox::ListIndex() const {
    return impl_->hwnd ? static_cast<std::int32_t>(Send(*impl_, CB_GETCURSEL)) : -1;
}
void ComboBox::SetListIndex(std::int32_t position) {
    policy::CheckListIndex(position, ListCount());
    // CB_SETCURSEL notifies nobody; the Click comes from here, once.
    Send(*impl_, CB_SETCURSEL, static_cast<WPARAM>(position));
    Raise(onClick);
    RethrowPending();
}
std::u16string ComboBox::Text() const {
    return List(ListIndex());
}
// ---- list box

// The names list may hold a hundred thousand names and more. A list box with
// strings stores and measures each one as it is added, which takes most of a
// second at that size; an owner-drawn no-data list box (LBS_NODATA) is told
// only its count (LB_SETCOUNT) and asks for what it shows, while it keeps
// everything else of a list box: its keys, mouse, scrolling, notifications and
// integral height. A list view in virtual mode would do the same but draws,
// notifies and answers differently from a list box. Its items are drawn here
// as the system draws a plain list's (DrawItem), and added items are kept here
// as well, so every list box of the toolkit is one kind.

int win32::ListRowPixels(HWND window, HFONT font) {
    // A plain list's rows are as high as its font's characters.
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return std::clamp<int>(metrics.tmHeight, 1, 255);
}

std::int32_t Control::Impl::ItemCount() const {
    return itemText ? virtualCount : static_cast<std::int32_t>(items.size());
}

std::u16string Control::Impl::ItemText(std::int32_t position) const {
    if (position < 0 || position >= ItemCount())
        return {};
    if (!itemText)
        return items[static_cast<std::size_t>(position)];
    std::u16string text = itemText(position);
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text;
}

void Control::Impl::DrawItem(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool focusRect = !(item.itemState & ODS_NOFOCUSRECT);
    if (item.itemAction == ODA_FOCUS || item.itemID == static_cast<UINT>(-1)) {
        // Only the focus rectangle changes; it is drawn inverted, so drawing
        // it again takes it away. An empty list shows it alone.
        if (focusRect && (item.itemAction == ODA_FOCUS || (item.itemState & ODS_FOCUS)))
            DrawFocusRect(dc, &r);
        return;
    }
    // Selected: the highlight, focused or not, enabled or not; disabled: grey text.
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const int text = selected                          ? COLOR_HIGHLIGHTTEXT
                     : (item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                       : COLOR_WINDOWTEXT;
    const COLORREF oldText = SetTextColor(dc, GetSysColor(text));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    const HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const std::wstring shown = Wide(ItemText(static_cast<std::int32_t>(item.itemID)));
    ExtTextOutW(dc, r.left + kItemTextMargin, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, shown.c_str(),
                static_cast<UINT>(shown.size()), nullptr);
    if (oldFont)
        SelectObject(dc, oldFont);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    if (focusRect && (item.itemState & ODS_FOCUS))
        DrawFocusRect(dc, &r);
}

void ListBox::Create(const ListBoxArgs& args) {
    // Without LBS_NOINTEGRALHEIGHT the list cuts its own height to whole rows,
    // at whatever DPI and place it is given.
    const DWORD integral = args.integralHeight ? 0 : LBS_NOINTEGRALHEIGHT;
    CreateNative(*this, args, Kind::ListBox,
                 {WC_LISTBOXW,
                  LBS_NODATA | LBS_OWNERDRAWFIXED | integral | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP,
                  WS_EX_CLIENTEDGE});
    // Other programs (a screen reader, a test's probe) read an item's text
    // with LB_GETTEXT, which the system passes between processes only for a
    // list whose style says it has strings. The list itself keeps the style
    // it was created with; it answers with ours (OnMessage).
    impl_->restyling = true;
    SetWindowLongPtrW(impl_->hwnd, GWL_STYLE, GetWindowLongPtrW(impl_->hwnd, GWL_STYLE) | LBS_HASSTRINGS);
    impl_->restyling = false;
    // It cut its height to rows of the font it was created with; placed
    // again, it cuts to rows of the window's font.
    impl_->Layout();
}
void ListBox::Reserve(std::int32_t items, std::size_t) {
    if (items > 0 && !impl_->itemText)
        impl_->items.reserve(static_cast<std::size_t>(items));
}
void ListBox::BeginUpdate() {
    // Under Wine a list that redraws updates its scroll bar after every item
    // added, a round trip to the X server each time (seconds for thousands).
    if (impl_->redrawHolds++ == 0 && impl_->hwnd)
        SendMessageW(impl_->hwnd, WM_SETREDRAW, FALSE, 0);
}
void ListBox::EndUpdate() {
    if (impl_->redrawHolds == 0 || --impl_->redrawHolds > 0 || !impl_->hwnd)
        return;
    SendMessageW(impl_->hwnd, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(impl_->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}
void ListBox::Clear() {
    Send(*impl_, LB_RESETCONTENT);
    impl_->items.clear();
    impl_->itemText = nullptr;
    impl_->virtualCount = 0;
}
void ListBox::AddItem(std::u16string_view item) {
    auto& c = *impl_;
    if (c.itemText)
        throw policy::InvalidPropertyValue();
    policy::CheckRoomForItem(ListCount());
    const std::wstring text = Wide(item);
    c.items.push_back(FromWide(text.c_str(), text.size())); // before the list can ask for it
    const LRESULT r = Send(c, LB_ADDSTRING, 0, 0);
    if (r == LB_ERR || r == LB_ERRSPACE) {
        c.items.pop_back();
        throw OutOfMemory();
    }
}
void Control::Impl::ReleaseRedrawFor(UINT msg) {
    const bool input = (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
                       (msg >= WM_NCMOUSEMOVE && msg <= WM_NCXBUTTONDBLCLK) || msg == WM_VSCROLL ||
                       msg == WM_HSCROLL || msg == WM_CONTEXTMENU;
    const bool drawing = msg == WM_PAINT || msg == WM_NCPAINT || msg == WM_PRINT || msg == WM_PRINTCLIENT ||
                         msg == WM_ERASEBKGND || msg == WM_SIZE || msg == WM_WINDOWPOSCHANGED ||
                         msg == WM_SHOWWINDOW || msg == WM_SETFONT || msg == WM_ENABLE;
    if (msg == WM_SETREDRAW) {
        redrawUntilPaint = false; // whoever sends it holds or releases the redrawing now
    } else if (input || drawing) {
        redrawUntilPaint = false;
        SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0); // the scroll bar takes the count, and is drawn
    }
}
void ListBox::SetVirtualItems(std::int32_t count, ItemTextFn text) {
    policy::CheckItemCount(count);
    auto& c = *impl_;
    // Taking the count, the list would set its scroll bar at once, which under
    // Wine costs several times the rest of the fill, and again when it
    // empties. A shown list holds its own redrawing meanwhile, which skips its
    // scroll bar, and keeps holding it until it next paints or takes input
    // (OnMessage): the bar is set and drawn once, as the list is painted.
    if (c.hwnd && c.redrawHolds == 0 && !c.redrawUntilPaint && IsWindowVisible(c.hwnd)) {
        SendMessageW(c.hwnd, WM_SETREDRAW, FALSE, 0);
        c.redrawUntilPaint = true;
    }
    c.items.clear();
    c.itemText = text ? std::move(text) : [](std::int32_t) { return std::u16string(); };
    c.virtualCount = count;
    // The count replaces the old one in place (emptying the list first would
    // free and allocate again what the system keeps for each item), then
    // nothing is selected and the first item is at the top, as in a new list.
    LRESULT r = 0;
    if (count == 0) {
        Send(c, LB_RESETCONTENT);
    } else {
        r = Send(c, LB_SETCOUNT, static_cast<WPARAM>(count));
        Send(c, LB_SETCURSEL, static_cast<WPARAM>(-1));
        Send(c, LB_SETCARETINDEX, 0);
        Send(c, LB_SETTOPINDEX, 0);
    }
    if (c.redrawUntilPaint)
        InvalidateRect(c.hwnd, nullptr, TRUE);
    if (r == LB_ERR || r == LB_ERRSPACE) {
        Clear();
        throw OutOfMemory();
    }
}
std::int32_t ListBox::ListCount() const {
    return impl_->hwnd ? impl_->ItemCount() : 0;
}
std::u16string ListBox::List(std::int32_t position) const {
    return impl_->hwnd ? impl_->ItemText(position) : std::u16string();
}
std::int32_t ListBox::ListIndex() const {
    return impl_->hwnd ? static_cast<std::int32_t>(Send(*impl_, LB_GETCURSEL)) : -1;
}
void ListBox::SetListIndex(std::int32_t position) {
    policy::CheckListIndex(position, ListCount());
    Send(*impl_, LB_SETCURSEL, static_cast<WPARAM>(position)); // selects and scrolls; notifies nobody
}
std::int32_t ListBox::TopIndex() const {
    return static_cast<std::int32_t>(Send(*impl_, LB_GETTOPINDEX));
}
std::int32_t ListBox::VisibleRows() const {
    RECT client{};
    if (impl_->hwnd)
        GetClientRect(impl_->hwnd, &client);
    const LRESULT row = Send(*impl_, LB_GETITEMHEIGHT);
    return static_cast<std::int32_t>(row > 0 ? std::max<LONG>(1, client.bottom / static_cast<LONG>(row)) : 1);
}
void ListBox::Refresh() {
    if (impl_->hwnd)
        RedrawWindow(impl_->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
}
// ---- text box

void TextBox::Create(const TextBoxArgs& args) {
    DWORD style = WS_TABSTOP;
    if (args.multiLine)
        style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | (args.verticalScroll ? WS_VSCROLL : 0);
    else
        style |= ES_AUTOHSCROLL;
    if (args.readOnly)
        style |= ES_READONLY;
    CreateNative(*this, args, Kind::TextBox, {WC_EDITW, style, WS_EX_CLIENTEDGE});
    impl_->multiLine = args.multiLine;
    impl_->readOnly = args.readOnly;
    Send(*impl_, EM_SETLIMITTEXT, 0, 0); // as much text as the system allows
}
std::u16string TextBox::Text() const {
    return WindowText(impl_->hwnd);
}
// The edit control notifies a change for some settings and not others; the
// toolkit raises Change itself, once. Whether the control took the whole text
// is read from its length: a control may cut a text to its limit and still
// report success.
bool TextBox::SetText(std::u16string_view text) {
    const std::wstring wide = Wide(text);
    impl_->settingText = true;
    const bool set = Send(*impl_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())) != FALSE;
    impl_->settingText = false;
    const bool whole = set && static_cast<std::size_t>(Send(*impl_, WM_GETTEXTLENGTH)) == wide.size();
    Raise(onChange);
    RethrowPending();
    return whole;
}
bool TextBox::ReplaceTail(std::int32_t position, std::u16string_view text) {
    const std::wstring wide = Wide(text);
    const auto length = static_cast<std::size_t>(Send(*impl_, WM_GETTEXTLENGTH));
    const std::size_t start = std::min(length, static_cast<std::size_t>(std::max(0, position)));
    impl_->settingText = true;
    Send(*impl_, EM_SETSEL, start, static_cast<LPARAM>(length));
    Send(*impl_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
    impl_->settingText = false;
    Send(*impl_, EM_SCROLLCARET);
    const bool whole = static_cast<std::size_t>(Send(*impl_, WM_GETTEXTLENGTH)) == start + wide.size();
    Raise(onChange);
    RethrowPending();
    return impl_->hwnd != nullptr && whole;
}
bool TextBox::AppendText(std::u16string_view text) {
    return ReplaceTail(std::numeric_limits<std::int32_t>::max(), text);
}
bool TextBox::ReadOnly() const {
    return impl_->readOnly;
}
void TextBox::SetReadOnly(bool readOnly) {
    impl_->readOnly = readOnly;
    Send(*impl_, EM_SETREADONLY, readOnly ? TRUE : FALSE);
}
std::int32_t TextBox::SelStart() const {
    DWORD start = 0;
    Send(*impl_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return static_cast<std::int32_t>(start);
}
void TextBox::SetSelStart(std::int32_t position) {
    Send(*impl_, EM_SETSEL, static_cast<WPARAM>(position), static_cast<LPARAM>(position));
    Send(*impl_, EM_SCROLLCARET);
}
std::int32_t TextBox::FirstVisibleLine() const {
    return static_cast<std::int32_t>(Send(*impl_, EM_GETFIRSTVISIBLELINE));
}
void TextBox::Refresh() {
    if (impl_->hwnd)
        UpdateWindow(impl_->hwnd);
}

// ---- push button

void Button::Create(const ButtonArgs& args) {
    CreateNative(
        *this, args, Kind::Button,
        {WC_BUTTONW, static_cast<DWORD>(WS_TABSTOP | (args.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)), 0},
        args.caption);
    impl_->isDefault = args.isDefault;
    impl_->isCancel = args.isCancel;
}
std::u16string Button::Caption() const {
    return WindowText(impl_->hwnd);
}

// ---- option group

OptionGroup::OptionGroup() = default;
OptionGroup::~OptionGroup() = default;

void OptionGroup::AddElement(const OptionArgs& args) {
    auto element = std::make_unique<Control>();
    CreateNative(*element, args, Kind::Option, {WC_BUTTONW, BS_RADIOBUTTON | WS_TABSTOP, 0}, args.caption);
    auto& e = element->impl();
    e.group = this;
    e.element = static_cast<std::int16_t>(elements_.size());
    if (args.selected) {
        for (auto& other : elements_)
            SendMessageW(other->impl().hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(e.hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    elements_.push_back(std::move(element));
}
bool OptionGroup::Value(std::int16_t index) const {
    if (index < 0 || index >= Count())
        return false;
    return SendMessageW(elements_[static_cast<std::size_t>(index)]->impl().hwnd, BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}
void OptionGroup::SetValue(std::int16_t index) {
    policy::CheckItem(index, Count());
    for (std::int16_t i = 0; i < Count(); ++i)
        SendMessageW(elements_[static_cast<std::size_t>(i)]->impl().hwnd, BM_SETCHECK,
                     i == index ? BST_CHECKED : BST_UNCHECKED, 0);
}
Control& OptionGroup::Element(std::int16_t index) {
    return *elements_.at(static_cast<std::size_t>(index));
}
std::int16_t OptionGroup::Count() const {
    return static_cast<std::int16_t>(elements_.size());
}

// ---- check box

void Control::Impl::ToggleCheck() {
    SendMessageW(hwnd, BM_SETCHECK,
                 SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    Raise(static_cast<CheckBox*>(self)->onClick);
}

void CheckBox::Create(const CheckBoxArgs& args) {
    CreateNative(*this, args, Kind::CheckBox, {WC_BUTTONW, BS_CHECKBOX | WS_TABSTOP, 0}, args.caption);
    SetValue(args.checked);
}
bool CheckBox::Value() const {
    return Send(*impl_, BM_GETCHECK) == BST_CHECKED;
}
void CheckBox::SetValue(bool checked) {
    Send(*impl_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}
std::u16string CheckBox::Caption() const {
    return WindowText(impl_->hwnd);
}

// ---- label

void Label::Create(const LabelArgs& args) {
    DWORD style = SS_NOTIFY | SS_NOPREFIX;
    style |= args.align == Align::Center ? SS_CENTER : args.align == Align::Right ? SS_RIGHT : SS_LEFT;
    if (args.border)
        style |= WS_BORDER;
    if (args.endEllipsis)
        style |= SS_ENDELLIPSIS;
    CreateNative(*this, args, Kind::Label, {WC_STATICW, style, 0}, args.caption);
    impl_->label = args;
    impl_->label.caption = WindowText(impl_->hwnd);
    if (!args.font.face.empty() || args.font.points > 0) {
        Font font = args.font;
        if (font.points <= 0)
            font.points = 8;
        impl_->label.font = font;
        impl_->ownFont = CreateLabelFont(font, args.parent->impl().dpi);
        SendMessageW(impl_->hwnd, WM_SETFONT, (WPARAM)impl_->ownFont, FALSE);
    }
    impl_->AutoSize();
}
std::u16string Label::Caption() const {
    return WindowText(impl_->hwnd);
}
void Label::SetCaption(std::u16string_view caption) {
    const std::wstring text = Wide(caption);
    Send(*impl_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    impl_->label.caption = FromWide(text.c_str(), text.size());
    impl_->AutoSize();
}
Place Label::CurrentPlace() const {
    return impl_->current;
}
std::u16string Label::ShownCaption() const {
    const std::u16string caption = Caption();
    if (!impl_->label.endEllipsis || !impl_->hwnd)
        return caption;
    // As the static control draws it: one line, cut to its width with "...".
    RECT client{};
    GetClientRect(impl_->hwnd, &client);
    std::wstring text = Wide(caption);
    text.append(4, L'\0'); // DT_MODIFYSTRING may write up to four more characters
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(Send(*impl_, WM_GETFONT)));
    DrawTextW(dc, text.data(), -1, &client, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    return FromWide(text.c_str(), lstrlenW(text.c_str()));
}

// ---- line

void Line::Create(const LineArgs& args) {
    args_ = args;
    if (args.parent && args.parent->impl().hwnd) {
        auto& w = args.parent->impl();
        w.lines.push_back(args);
        w.DropImage();
        InvalidateRect(w.hwnd, nullptr, FALSE);
    }
}

// ---- picture box

namespace {
IPicture* LoadJpegResource(int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"JPEG");
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(nullptr, found) : 0;
    if (!bytes || size == 0)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy)
        return nullptr;
    void* to = GlobalLock(copy);
    if (!to) {
        GlobalFree(copy);
        return nullptr;
    }
    CopyMemory(to, bytes, size);
    GlobalUnlock(copy);
    IStream* stream = nullptr;
    if (FAILED(late::CreateStreamOnHGlobal(copy, TRUE, &stream))) {
        GlobalFree(copy);
        return nullptr;
    }
    IPicture* picture = nullptr;
    if (FAILED(late::OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                    reinterpret_cast<void**>(&picture))))
        picture = nullptr;
    stream->Release();
    return picture;
}
} // namespace

void PictureBox::Create(const PictureArgs& args) {
    CreateNative(*this, args, Kind::Picture, {WC_STATICW, 0, args.sunkenBorder ? WS_EX_CLIENTEDGE : 0u});
    auto& c = *impl_;
    c.pictureAutoSize = args.autoSize;
    c.pictureBorder = args.sunkenBorder;
    c.picture = LoadJpegResource(args.jpegResource);
    if (c.picture) {
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        c.picture->get_Width(&w);
        c.picture->get_Height(&h);
        c.pictureWidth = MulDiv(w, 96, 2540);
        c.pictureHeight = MulDiv(h, 96, 2540);
    }
    c.AutoSize();
    InvalidateRect(c.hwnd, nullptr, TRUE);
}
int PictureBox::PictureWidthPixels() const {
    return impl_->pictureWidth;
}
int PictureBox::PictureHeightPixels() const {
    return impl_->pictureHeight;
}
Place PictureBox::CurrentPlace() const {
    return impl_->current;
}

// ---------------------------------------------------------------- shortcut menus

std::int16_t ShowPopupMenu(Control& owner, const std::vector<std::u16string>& items) {
    auto& c = owner.impl();
    if (!c.hwnd || items.empty())
        return -1;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::wstring caption = Wide(items[i]);
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), caption.c_str());
    }
    POINT at = c.menuPoint;
    if (!c.menuAtPointer) {
        // From the keyboard: below the selected item, or at the control's corner.
        RECT r{};
        const LRESULT selected = c.kind == Kind::ListBox ? SendMessageW(c.hwnd, LB_GETCURSEL, 0, 0) : LB_ERR;
        if (selected == LB_ERR || SendMessageW(c.hwnd, LB_GETITEMRECT, static_cast<WPARAM>(selected),
                                               reinterpret_cast<LPARAM>(&r)) == LB_ERR)
            r = {0, 0, 0, 0};
        at = {r.left, r.bottom};
        ClientToScreen(c.hwnd, &at);
    }
    c.menuAtPointer = false;
    HWND ownerWindow = c.parent ? c.parent->impl().hwnd : c.hwnd;
    const BOOL chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                         at.x, at.y, ownerWindow, nullptr);
    DestroyMenu(menu);
    return static_cast<std::int16_t>(chosen > 0 ? chosen - 1 : -1);
}

} // namespace tk
