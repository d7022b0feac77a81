#pragma once
// What the Win32 toolkit's files share: the state behind each window and
// control, and the helpers that turn twips, texts and handler calls into
// Win32 terms.

#include "platform/Toolkit.h"
#include "platform/Twips.h"
#include "platform/shared/Policy.h"

#include <windows.h>

#include <exception>
#include <string>
#include <vector>

struct IPicture;

namespace tk::win32 {

enum class Kind { None, ComboBox, ListBox, TextBox, Button, Option, Label, Picture };

std::wstring Wide(std::u16string_view text); // cut at the first NUL
std::u16string FromWide(const wchar_t* text, std::size_t length);
std::u16string WindowText(HWND hwnd);

// Runs a handler: an error it does not trap goes to the standard report; any
// other exception waits in RethrowPending until the message that raised it has
// been handled, since it cannot unwind through the system's frames.
template <class F, class... A> void Raise(const F& handler, A&... args);
void KeepPending(std::exception_ptr error);
void RethrowPending();

// One message through the toolkit's dispatch: dialog keys first, then the
// window procedures. Used by the message loop and DoEvents alike.
void ProcessMessage(MSG& msg);

// The hidden top-level window that owns the fixed dialogs and the clipboard.
HWND ToolkitWindow();

// The height of a list box's rows in `font`, pixels, as a plain list has them.
int ListRowPixels(HWND window, HFONT font);

// True while a clipboard operation waits for another program to let the
// clipboard go. Meanwhile the key that cancels the wait is the wait's:
// ClipboardWaitTakes notes it and tells ProcessMessage to go no further.
bool ClipboardWaiting();
bool ClipboardWaitTakes(const MSG& msg);

template <class F, class... A> void Raise(const F& handler, A&... args) {
    policy::RunHandler(KeepPending, handler, args...);
}

} // namespace tk::win32

namespace tk {

struct Window::Impl {
    Window* self = nullptr;
    HWND hwnd = nullptr;
    WindowArgs args;
    bool initialized = false, loaded = false, closing = false, shown = false;
    bool controlsMoved = false; // a control was moved since the last resize began
    int dpi = 96;
    HFONT font = nullptr;
    std::vector<Control*> controls;
    std::vector<LineArgs> lines;
    Control* pendingFocus = nullptr; // asked for while hidden
    HWND lastFocus = nullptr;        // restored on activation
    HBITMAP image = nullptr;         // autoRedraw's persistent picture
    SIZE imageSize{};

    int Px(int twips) const { return TwipsToPixels(twips, dpi); }
    float Tw(int pixels) const { return PixelsToTwips(pixels, dpi); }
    RECT PixelRect(const Place& p) const;
    void ApplyFont(HWND control) const;
    void MoveFocus(bool backwards);
    std::vector<Control*> TabStops() const;
    void DropImage();
    void PaintSurface(HDC dc, const RECT& client);
};

struct Control::Impl {
    static constexpr unsigned kMagic = 0x51565243; // marks our controls' user data
    unsigned magic = kMagic;
    Control* self = nullptr;
    win32::Kind kind = win32::Kind::None;
    HWND hwnd = nullptr;
    WNDPROC classProc = nullptr; // the control class's procedure, called after ours
    Window* parent = nullptr;
    Place place, current;
    int tabIndex = 0;
    bool multiLine = false, readOnly = false, settingText = false;
    bool isDefault = false, isCancel = false;
    OptionGroup* group = nullptr;
    std::int16_t element = 0;
    LabelArgs label;
    HFONT ownFont = nullptr;
    IPicture* picture = nullptr;
    int pictureWidth = 0, pictureHeight = 0;
    bool pictureAutoSize = false, pictureBorder = false;
    int redrawHolds = 0; // a list box's own redrawing is held (BeginUpdate)
    // A list box's own redrawing is held since its count was set, until it
    // next paints or takes input (SetVirtualItems).
    bool redrawUntilPaint = false;
    // A list box's items: those added, or a count and the function that gives
    // their texts (the native list holds only the count).
    std::vector<std::u16string> items;
    ListBox::ItemTextFn itemText;
    std::int32_t virtualCount = 0;
    bool restyling = false; // the list's style is being set after creation
    // Where the last shortcut-menu request came from: a right-click at this
    // screen point, or the keyboard.
    bool menuAtPointer = false;
    POINT menuPoint{};

    ~Impl();
    static Impl* FromHwnd(HWND hwnd);
    bool TakesFocus() const;
    // Messages the parent reflects back to the control that sent them.
    void OnCommand(WORD code);
    LRESULT OnCtlColor(HDC dc, bool& handled);
    // The control's own messages, before its class sees them.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
    // Lets a list box redraw again if SetVirtualItems held it, before `msg`
    // that paints it or acts on what it shows.
    void ReleaseRedrawFor(UINT msg);
    // Places and fonts for the window's DPI.
    void Layout();
    void AutoSize();
    // A list box's items, and the drawing of one as the system draws a plain list's.
    std::int32_t ItemCount() const;
    std::u16string ItemText(std::int32_t position) const;
    void DrawItem(const DRAWITEMSTRUCT& item) const;
};

} // namespace tk
