#pragma once
// The window toolkit the window logic talks to: windows, controls with their
// events, the clipboard, the screen, a random generator, message boxes and the
// standard error report, plus the few system calls the windows make.
//
// There are two implementations of this one header, chosen at link time:
//   platform/win32/        over the Win32 API: the program's (quorvel_toolkit_win32);
//   tests/toolkit/memory/  in memory, so the window logic's tests run natively
//                          (quorvel_toolkit_memory, a test target).
// What a user does (clicks, keys, picks) is played by test-only drivers,
// tests/toolkit/User.h; the program carries none of them.
// Both keep the same event order. Each control keeps its implementation's state
// behind `impl_`.
//
// Conventions kept by both:
//   - places and sizes are twips (1/1440 inch); see Twips.h for the conversion;
//   - list positions are 32-bit signed, -1 for none; a list holds any number
//     of items;
//   - texts, captions and list items keep a text only up to its first NUL;
//   - setting a drop-down list's position raises its Click at once, inside the
//     call, exactly once; a user's pick raises it once too;
//   - setting a list box's position selects and scrolls, and raises nothing;
//   - a text box raises Change after every edit, whoever made it;
//   - KeyDown and KeyPress hand their codes by reference; handlers may read
//     them and the key then reaches the control as usual;
//   - Tab moves the focus through the tab order; Enter and Esc press the
//     window's default and cancel buttons;
//   - an error that escapes a handler goes to ReportError.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

// ---------------------------------------------------------------- errors

// A failing toolkit operation.
class Error : public std::runtime_error {
  public:
    Error(int number, std::u16string description);
    int Number() const { return number_; }
    const std::u16string& Description() const { return description_; }

  private:
    int number_;
    std::u16string description_;
};

// The standard error report, the program's one way to end on a failure: a
// message box with the error's number and description, captioned with the
// program's name, after which the program ends with the number as its code.
[[noreturn]] void ReportError(const Error& error);

// A modal message box with an OK button, owned by `owner` when given.
class Window;
void ShowMessage(std::u16string_view text, std::u16string_view caption, Window* owner = nullptr);
// A modal question with Yes and No, No the default: true for Yes.
bool Confirm(std::u16string_view text, std::u16string_view caption, Window* owner = nullptr);

// ---------------------------------------------------------------- look

using Color = std::uint32_t; // 0x00BBGGRR, as Win32 COLORREF
constexpr Color Rgb(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}

struct Font {
    std::u16string face; // empty: the window's default dialog font
    float points = 0;
    bool underline = false;
    int charset = 1; // DEFAULT_CHARSET; 204 is Cyrillic
};

enum class Align { Left, Center, Right };
enum class Pointer { Default, UpArrow, Hand };

// Place and size in twips within the parent's client area.
struct Place {
    int left = 0, top = 0, width = 0, height = 0;
};

// Virtual-key codes and shift bits the window logic and its tests use, as Win32
// numbers them.
namespace key {
constexpr std::int16_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Escape = 0x1B,
                       Space = 0x20, PageUp = 0x21, PageDown = 0x22, End = 0x23, Home = 0x24, Left = 0x25,
                       Up = 0x26, Right = 0x27, Down = 0x28, Delete = 0x2E, Apps = 0x5D, F1 = 0x70,
                       F10 = 0x79;
// The shift state that KeyDown hands over.
constexpr std::int16_t ShiftMask = 1, CtrlMask = 2, AltMask = 4;
} // namespace key

// ---------------------------------------------------------------- windows

enum class Frame {
    Sizable,     // resizable frame, minimise box, no maximise box
    FixedDialog, // fixed dialog frame, close box only, not in the task bar
};

struct WindowArgs {
    std::u16string caption;
    int clientWidth = 0;  // twips
    int clientHeight = 0; // twips
    Frame frame = Frame::Sizable;
    bool centerOnShow = false; // the toolkit centres it before it first shows
    bool autoRedraw = false;   // keeps a persistent image of its contents
    bool maximizeBox = false;  // a Sizable frame that can also be maximised
    // The smallest client area the user can size it to, twips (0: no limit).
    int minClientWidth = 0, minClientHeight = 0;
    // The window sees every key before the focused control (onKeyDown).
    bool keyPreview = false;
    // The program's main window: closing it closes the program's other
    // windows first, then ends the message loop.
    bool mainWindow = false;
};

class Control;
class Button;

class Window {
  public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the native window, hidden. Controls are created after it. The
    // toolkit sets up the system's common controls before its first window.
    void Create(const WindowArgs& args);

    // Events. Initialise runs once, before the first load; load runs inside the
    // first Show, while the window is still hidden; unload runs whenever the
    // window closes, whatever closes it.
    std::function<void()> onInitialize;
    std::function<void()> onLoad;
    std::function<void()> onUnload;
    // After the client area changed its size, once the window is loaded; not
    // while it is minimised.
    std::function<void()> onResize;
    // With keyPreview: a key going down in any of its controls, before the
    // control's own KeyDown (not a key pressed with Alt: those are access
    // keys). Setting keyCode to 0 takes the key away from it.
    std::function<void(std::int16_t& keyCode, std::int16_t shift)> onKeyDown;

    // Runs initialise and load when not done yet, then shows the window (centred
    // when asked) and activates it. Showing an open window only activates it.
    void Show();
    // Runs unload, then destroys the window.
    void Close();
    bool IsOpen() const;
    bool IsVisible() const;

    // Outer size and place (title bar and frame included), twips.
    float Width() const;
    float Height() const;
    float Left() const;
    float Top() const;
    void SetLeft(float twips);
    void SetTop(float twips);
    // The client area's size, twips.
    float ScaleWidth() const;
    float ScaleHeight() const;
    // The active window of the program: the one in front that takes the keys.
    bool IsActive() const;

    std::u16string Caption() const;
    void* NativeHandle() const;
    // Repaints at once.
    void Refresh();

    // The control with the keyboard focus, or null.
    Control* Focused() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// Runs the message loop until it is told to end (the main window closed) and
// returns the code it ended with; returns 0 at once when no main window is open.
int RunMessageLoop();
// Delivers pending input and paint messages, then returns. A request to end
// the loop stays for the loop to see.
void DoEvents();

// ---------------------------------------------------------------- controls

struct ControlArgs {
    Window* parent = nullptr;
    Place place;
    int tabIndex = 0; // position in the tab order, 0 first
};

class Control {
  public:
    Control();
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    void* NativeHandle() const;
    void SetFocus();
    bool HasFocus() const;
    Place PlaceTwips() const; // as created or last moved
    // Moves and sizes it, twips within the parent's client area.
    void Move(const Place& place);
    Window* Parent() const;
    int TabIndex() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

  protected:
    std::unique_ptr<Impl> impl_;
};

// Drop-down list, pick only.
class ComboBox : public Control {
  public:
    void Create(const ControlArgs& args);
    std::function<void()> onClick;

    void AddItem(std::u16string_view item);
    std::int32_t ListCount() const;
    std::u16string List(std::int32_t position) const;
    std::int32_t ListIndex() const;
    // Selects and raises Click once, inside this call.
    void SetListIndex(std::int32_t position);
    std::u16string Text() const; // the shown item
};

struct ListBoxArgs : ControlArgs {
    bool integralHeight = false; // shows whole rows only: its height is cut to them
};

// List box, unsorted, single selection. Its items are either added one by one
// (AddItem) or given all at once as a count and a function that tells an
// item's text when the list needs it (SetVirtualItems): a list of any length
// then costs nothing to fill, and holds no copy of its texts.
class ListBox : public Control {
  public:
    // The text of the item at a position, from 0 to the count less one.
    using ItemTextFn = std::function<std::u16string(std::int32_t position)>;

    void Create(const ListBoxArgs& args);
    // Click: the user changed the selection (a click, a key); setting
    // ListIndex from code raises nothing. DblClick: a double-click on an item,
    // after the Click of its first click.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(std::int16_t& keyCode, std::int16_t shift)> onKeyDown;
    std::function<void(std::int16_t& keyAscii)> onKeyPress;
    // ContextMenu: the context-menu key, Shift+F10 or a right-click asks for
    // the list's shortcut menu. A right-click on an item first selects it and
    // raises Click, as a click does.
    std::function<void()> onContextMenu;

    // Reserves storage for `items` added items of `characters` characters in
    // all, before a large fill.
    void Reserve(std::int32_t items, std::size_t characters);
    // Hold the list's own redrawing, its scroll bar included, from BeginUpdate
    // to the matching EndUpdate, which lets it redraw (holds nest). A shown
    // list otherwise redraws its scroll bar with every item added. Use
    // HeldRedraw, which cannot forget the EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    // Empties the list, whichever way its items came.
    void Clear();
    // Adds an item at the end. A list given its items by SetVirtualItems
    // takes none until it is cleared (InvalidPropertyValue).
    void AddItem(std::u16string_view item);
    // Replaces the items with `count` items whose texts `text` gives (each cut
    // at its first NUL), asked only for what is drawn or read. Nothing is
    // selected afterwards and the first item is at the top. `text` must answer
    // for every position below `count` until the list is cleared or given
    // other items. A negative count is InvalidPropertyValue.
    void SetVirtualItems(std::int32_t count, ItemTextFn text);
    std::int32_t ListCount() const;
    std::u16string List(std::int32_t position) const;
    std::int32_t ListIndex() const;
    // Selects and scrolls into view; raises nothing.
    void SetListIndex(std::int32_t position);
    std::int32_t TopIndex() const;    // first visible item
    std::int32_t VisibleRows() const; // whole rows in view, at least 1
    void Refresh();
};

// Holds a list box's redrawing while it lives (BeginUpdate, EndUpdate).
class HeldRedraw {
  public:
    explicit HeldRedraw(ListBox& list) : list_(list) { list_.BeginUpdate(); }
    ~HeldRedraw() { list_.EndUpdate(); }
    HeldRedraw(const HeldRedraw&) = delete;
    HeldRedraw& operator=(const HeldRedraw&) = delete;

  private:
    ListBox& list_;
};

struct TextBoxArgs : ControlArgs {
    bool multiLine = false;
    bool verticalScroll = false;
    bool readOnly = false; // the user cannot edit it; code can
};

class TextBox : public Control {
  public:
    void Create(const TextBoxArgs& args);
    std::function<void()> onChange;
    std::function<void(std::int16_t& keyCode, std::int16_t shift)> onKeyDown;
    std::function<void(std::int16_t& keyAscii)> onKeyPress;

    std::u16string Text() const;
    // SetText, ReplaceTail and AppendText raise Change and return whether the
    // box took the whole text; a box that refuses a text (too large for it)
    // keeps what it held, or part of it.
    bool SetText(std::u16string_view text);
    // Replaces the text from `position` (a position beyond the end is the end)
    // to the end with `text`, leaves the caret after it and scrolls it into
    // view. AppendText puts the text at the end.
    bool ReplaceTail(std::int32_t position, std::u16string_view text);
    bool AppendText(std::u16string_view text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly); // the user cannot edit it; code can
    // The caret's place in characters; setting it collapses the selection
    // there and scrolls the caret into view.
    std::int32_t SelStart() const;
    void SetSelStart(std::int32_t position);
    std::int32_t FirstVisibleLine() const; // 0 first
    // Paints what changed at once, without waiting for the message loop to
    // run out of input (which a burst of keys may not do for seconds).
    void Refresh();
};

struct ButtonArgs : ControlArgs {
    std::u16string caption;
    bool isDefault = false; // Enter presses it
    bool isCancel = false;  // Esc presses it
};

class Button : public Control {
  public:
    void Create(const ButtonArgs& args);
    std::function<void()> onClick;
    std::u16string Caption() const;
};

// One group of option buttons: elements 0, 1, ... share one Click handler.
struct OptionArgs : ControlArgs {
    std::u16string caption;
    bool selected = false;
};

class OptionGroup {
  public:
    OptionGroup();
    ~OptionGroup();
    // Adds the next element.
    void AddElement(const OptionArgs& args);
    std::function<void(std::int16_t index)> onClick;
    bool Value(std::int16_t index) const;
    // Selects an element from code; raises nothing.
    void SetValue(std::int16_t index);
    Control& Element(std::int16_t index);
    std::int16_t Count() const;

  private:
    std::vector<std::unique_ptr<Control>> elements_;
    friend struct OptionGroupAccess;
};

struct CheckBoxArgs : ControlArgs {
    std::u16string caption;
    bool checked = false;
};

// A check box. The user's click, Space on it, or its access key turns it on
// or off and raises Click; the focus stays where it was for the access key.
// Setting it from code raises nothing.
class CheckBox : public Control {
  public:
    void Create(const CheckBoxArgs& args);
    std::function<void()> onClick;
    bool Value() const;
    void SetValue(bool checked);
    std::u16string Caption() const;
};

struct LabelArgs : ControlArgs {
    std::u16string caption;
    Font font;
    Color foreColor = Rgb(0, 0, 0);
    bool defaultForeColor = true;
    Align align = Align::Left;
    bool transparent = false;
    bool border = false;      // thin single-line border
    bool autoSize = false;    // grows about its horizontal centre, keeps its top
    bool endEllipsis = false; // one line; a text too long ends in "..."
    Pointer pointer = Pointer::Default;
};

class Label : public Control {
  public:
    void Create(const LabelArgs& args);
    std::function<void()> onClick;
    std::u16string Caption() const;
    void SetCaption(std::u16string_view caption);
    Place CurrentPlace() const; // twips, after auto-size
    // The caption as drawn: with endEllipsis, cut to the label's width.
    std::u16string ShownCaption() const;
};

struct LineArgs {
    Window* parent = nullptr;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // twips
    Color color = Rgb(0, 0, 0);
    int widthPixels = 1;
};

// A line drawn on the window's surface.
class Line {
  public:
    void Create(const LineArgs& args);
    const LineArgs& Args() const { return args_; }

  private:
    LineArgs args_;
};

struct PictureArgs : ControlArgs {
    int jpegResource = 0; // id of a JPEG resource of type "JPEG"
    bool sunkenBorder = false;
    bool autoSize = false; // sizes itself to the picture plus its border
};

class PictureBox : public Control {
  public:
    void Create(const PictureArgs& args);
    int PictureWidthPixels() const; // 0 when no picture could be loaded
    int PictureHeightPixels() const;
    Place CurrentPlace() const; // twips, after auto-size
};

// ---------------------------------------------------------------- shortcut menus

// Shows a shortcut menu of `items` for `owner` and returns once the user chose
// an item or dismissed the menu: the chosen item's position, or -1. The menu
// opens at the pointer when a right-click asked for it, else below the owner's
// selected item (a list) or at its top-left corner. A caption marks its access
// key with "&"; after a tab comes the name of a key that does the same.
std::int16_t ShowPopupMenu(Control& owner, const std::vector<std::u16string>& items);

// ---------------------------------------------------------------- services

// Plain Unicode text on the clipboard. No failure of the clipboard throws:
// every outcome comes back as a Result, running out of memory for the text
// too. (What a handler run during a wait throws goes on as from any other
// handler.) Another program may hold the clipboard open for a moment;
// an operation then tries again for about a second (policy::kClipboardPatienceMs),
// handling the program's messages meanwhile, so its windows go on painting and
// taking keys and clicks. Esc in any of its windows cancels the wait. While one
// operation waits, another one does nothing (Status::Waiting).
namespace clipboard {

// What the clipboard holds besides text (or instead of it), as a user names it.
enum class Other { Nothing, Picture, Files, Data };

// What the clipboard held when it was opened.
struct Contents {
    std::optional<std::u16string> text; // nullopt: no text
    Other other = Other::Nothing;
};

enum class Status {
    Done,      // the new text is on the clipboard
    Left,      // the compose step chose to leave the clipboard as it was
    Busy,      // another program held it open through the whole wait
    Cancelled, // the user cancelled the wait, or the program is ending
    Waiting,   // another operation is waiting for the clipboard: nothing done
    NoMemory,  // no memory for the text: nothing changed
    Refused,   // the system refused a step (see step and error)
};

// The step that failed, for NoMemory and Refused.
enum class Step { None, Read, Alloc, Lock, Empty, Set };

struct Result {
    Status status = Status::Done;
    Step step = Step::None;
    unsigned long error = 0; // the system's error number, for Refused
    Contents before;         // what it held when opened (once it was opened)
    std::u16string written;  // Done: the text now on the clipboard
    // What it holds after the operation (once it was opened and read): the new text
    // when Done, else what it held, or what is left of it when the system
    // took the old content away and then refused the new text and perhaps
    // the old text's return too.
    Contents after;
    // False only when the system took the old content away and then refused
    // the new text: `after` says what came back.
    bool keptAll = true;
};

// Makes the clipboard's new text from what it holds now; nullopt leaves it
// as it is.
using Compose = std::function<std::optional<std::u16string>(const Contents& now)>;

// Reads what the clipboard holds and writes what `compose` makes of it, inside
// one opening, so no other program can change it in between. The new text
// replaces everything the clipboard held. `waiting` runs once when the
// clipboard turns out to be held by another program, before the wait.
Result Change(const Compose& compose, const std::function<void()>& waiting = {});

// Replaces what the clipboard holds with `text` (cut at its first NUL).
inline Result SetText(std::u16string_view text) {
    const std::u16string whole(text);
    return Change([&](const Contents&) { return std::optional<std::u16string>(whole); });
}

// The clipboard's text: empty when it holds none or cannot be opened.
inline std::u16string GetText() {
    std::u16string text;
    Change([&](const Contents& now) {
        text = now.text.value_or(u"");
        return std::optional<std::u16string>();
    });
    return text;
}

} // namespace clipboard

// The screen the program works on, in twips: the part of the monitor that
// holds its active window (the primary one when none is active) that windows
// may cover, the task bar left out. Width and height, and the place of its
// top-left corner among all monitors.
float ScreenWidth();
float ScreenHeight();
float ScreenLeft();
float ScreenTop();

// Evenly spread values 0 <= r < 1.
class Random {
  public:
    virtual ~Random() = default;
    virtual void SeedFromClock();
    virtual float Next();

  private:
    std::uint64_t state_ = 0x853c49e6748fea9bULL;
};

// The system calls the windows make directly, their results handed back as the
// system gives them: the About window goes on whatever AnimateWindow returns;
// the main window reads ShellExecuteA's (above 32 when the browser was started)
// to say whether F1 opened the documentation.
namespace sys {
bool AnimateWindow(void* nativeHandle, std::uint32_t milliseconds, std::uint32_t flags);
void* ShellExecuteA(void* owner, const char* operation, const char* file, const char* parameters,
                    const char* directory, int showCommand);
} // namespace sys

} // namespace tk
