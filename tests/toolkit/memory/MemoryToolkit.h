#pragma once
// The in-memory toolkit, a test target of its own: the toolkit's interface
// with the system replaced by fields, so the window logic's tests run natively.
// Its drivers of what a user does are in tests/toolkit/User.h. These are its
// test hooks: what the windows asked of the system, what they showed, and
// switches for the outside world (the screen, a clipboard held by another
// program, failing system calls).
//
// Everything here is process-wide state; call Reset() at the start of a test.

#include "platform/Toolkit.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tk::memory {

// ReportError ends the program; in memory it throws this instead, after
// recording the message box it would show (see Messages()).
class ProgramEnded : public std::exception {
  public:
    ProgramEnded(int number, std::u16string description)
        : number_(number), description_(std::move(description)) {}
    const char* what() const noexcept override { return "the program ended through ReportError"; }
    int Number() const { return number_; }
    const std::u16string& Description() const { return description_; }

  private:
    int number_;
    std::u16string description_;
};

// One call the windows made of the system, or one repaint they asked for.
struct SysCall {
    // "InitCommonControls" (the toolkit, before its first window since Reset),
    // "AnimateWindow", "ShellExecuteA", or "Refresh"
    // (Window::Refresh, ListBox::Refresh or TextBox::Refresh, handle = what
    // was repainted).
    std::string function;
    void* handle = nullptr; // the window handle passed (the owner for ShellExecuteA)
    std::uint32_t milliseconds = 0;
    std::uint32_t flags = 0;
    // ShellExecuteA's strings; nullopt for a null pointer.
    std::optional<std::string> operation, file, parameters, directory;
    int showCommand = 0;
};

// A message box that ShowMessage, Confirm or ReportError showed.
struct ShownMessage {
    std::u16string text;
    std::u16string caption;
    Window* owner = nullptr;
    bool question = false; // Confirm's, answered as SetConfirmAnswer says
};

// A shortcut menu that ShowPopupMenu showed. The user's choice in it is the
// one the driver that opened it was given (user::ContextMenuKey, RightClick).
struct ShownMenu {
    Control* owner = nullptr;
    std::vector<std::u16string> items;
};

// Forgets every call, message, menu and switch, empties the clipboard and sets the
// screen back to 1024 by 768 pixels. Windows still alive stay alive.
void Reset();

const std::vector<SysCall>& Calls();
// The calls to one function, in order.
std::vector<SysCall> CallsTo(const std::string& function);
const std::vector<ShownMessage>& Messages();
const std::vector<ShownMenu>& Menus();

// Windows open now, in the order they were shown first.
std::vector<Window*> OpenWindows();
// The open window a native handle belongs to, or null.
Window* WindowFromHandle(void* nativeHandle);
// Whether a list box's redrawing is held (BeginUpdate without its EndUpdate).
bool RedrawHeld(const ListBox& list);

// The screen size, in twips; and its place among the monitors (0, 0 at first).
void SetScreenSize(float widthTwips, float heightTwips);
void SetScreenPlace(float leftTwips, float topTwips);

// The clipboard. Busy: another program holds it open, so an operation waits
// through all its tries and gives up (Busy), changing nothing. Held for some
// tries: it is let go after that many. Each try of a wait first runs the act
// given to WhileClipboardWaits: what the user does meanwhile (Esc cancels).
void SetClipboardBusy(bool busy);
void SetClipboardHeldFor(int tries);
void WhileClipboardWaits(std::function<void()> act);
std::optional<std::u16string> ClipboardText();             // nullopt: it holds no text
void SetClipboardText(std::optional<std::u16string> text); // and nothing else
// What it holds besides its text, or instead of it.
void SetClipboardOther(clipboard::Other other);
clipboard::Other ClipboardOther();
// The next `times` calls of this step, in the operations that open the
// clipboard from now on, fail as the system would fail them; error is the
// system's error number it reports.
void FailClipboardStep(clipboard::Step step, unsigned long error = 5, int times = 1);

// The answer the user gives to every question Confirm asks (No at first).
void SetConfirmAnswer(bool yes);

// The result AnimateWindow gives from now on (true by default). A failing
// AnimateWindow leaves the window's visibility as it was.
void SetAnimateWindowResult(bool ok);

// The result ShellExecuteA gives from now on: above 32 is success (42 by
// default), 31 that no program opens such a file or address.
void SetShellExecuteResult(int result);

// From now on SetText and AppendText refuse to leave more than `characters`
// characters in the box, as a control short of memory would: SetText keeps the
// text as it was, AppendText adds what fits; both then return false.
void RefuseTextBeyond(TextBox& box, std::size_t characters);

// The frame a window gets around its client area at 96 DPI, in pixels: the
// outer size is the client size plus these.
constexpr int kSizableExtraWidth = 16, kSizableExtraHeight = 39;
constexpr int kDialogExtraWidth = 6, kDialogExtraHeight = 29;

// A list box row is this many pixels high; a list box shows (height - 4) / row
// rows (two pixels of border and margin at each edge).
constexpr int kListRowPixels = 13;

} // namespace tk::memory
