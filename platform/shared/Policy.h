#pragma once
// The rules both toolkits follow, written once: the tab order and the option
// group's one stop, what Tab, Enter and Esc do in a window, the default and
// cancel buttons, how long the clipboard is waited for, the range of list
// positions, and the VB error numbers that failing operations raise. A toolkit tells the rules what its
// controls are (ControlTraits) and carries out what they decide.

#include "platform/Toolkit.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace tk::policy {

// ---------------------------------------------------------------- events

// Runs an event handler. An Error it does not trap goes to the standard error
// report; any other exception is handed to `other`, which passes it on to the
// caller of whatever raised the event (at once, or once the system's frames
// are unwound).
template <class Other, class F, class... A>
void RunHandler(const Other& other, const F& handler, A&... args) {
    if (!handler)
        return;
    try {
        handler(args...);
    } catch (const Error& e) {
        ReportError(e);
    } catch (...) {
        other(std::current_exception());
    }
}

// The steps of a window's Show before it shows, in order: initialise once,
// then load once while the window is still hidden. `raise` runs a handler the
// toolkit's way. False when the load step closed the window: it does not show.
template <class RaiseFn>
bool RunFirstShowSteps(Window& window, bool& initialized, bool& loaded, const RaiseFn& raise) {
    if (!initialized) {
        initialized = true;
        raise(window.onInitialize);
    }
    if (!loaded) {
        loaded = true;
        raise(window.onLoad);
        if (!window.IsOpen())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- errors

// VB's run-time errors, by number.
constexpr int kOutOfMemory = 7;
constexpr int kInternalError = 51;
constexpr int kObjectNotSet = 91;
constexpr int kResourceNotFound = 326;
constexpr int kInvalidPropertyValue = 380;

Error OutOfMemory();
Error NoWindowForControl(); // a control created on a window that does not exist
Error InvalidPropertyValue();

// ---------------------------------------------------------------- the clipboard

// While another program holds the clipboard open, an operation tries again
// every kClipboardRetryMs for kClipboardPatienceMs, then gives up (Busy).
constexpr int kClipboardPatienceMs = 1000;
constexpr int kClipboardRetryMs = 15;
// The key that cancels the wait.
constexpr std::int16_t kCancelKey = key::Escape;

// ---------------------------------------------------------------- list positions

// Positions are 32-bit: a list holds at most this many items.
constexpr std::int32_t kMaxItems = 0x7FFFFFFF;

// A position code may set: -1 (nothing selected) up to the last item. Throws
// InvalidPropertyValue otherwise.
void CheckListIndex(std::int32_t position, std::int32_t count);
// An item a user can pick or click: 0 up to the last item. Throws likewise.
void CheckItem(std::int32_t position, std::int32_t count);
// Throws OutOfMemory when a list of `count` items has no room for one more.
void CheckRoomForItem(std::int32_t count);
// A count of items a list can be given: 0 up to kMaxItems. Throws InvalidPropertyValue.
void CheckItemCount(std::int32_t count);

// ---------------------------------------------------------------- focus and dialog keys

// What the rules need to know of a control.
struct ControlTraits {
    bool takesFocus = false; // enabled, and of a kind that takes the focus
    OptionGroup* group = nullptr;
    bool isButton = false, isDefault = false, isCancel = false;
    bool wantsEnter = false; // an editable multi-line box: Enter is a new line
};
using TraitsOf = std::function<ControlTraits(Control&)>;

// The focus stops of a window's controls in tab order: every control that
// takes the focus, an option group only at its selected element (its first in
// tab order when none is).
std::vector<Control*> TabStops(const std::vector<Control*>& controls, const TraitsOf& traits);

// The stop after (or before) the focused control, round the end; the first
// (or last) when the focus is on no stop. Null when there are no stops.
Control* NextStop(const std::vector<Control*>& stops, const Control* focused, bool backwards);

// The window's default button (Enter) or cancel button (Esc), or null.
Button* DefaultButton(const std::vector<Control*>& controls, const TraitsOf& traits);
Button* CancelButton(const std::vector<Control*>& controls, const TraitsOf& traits);

// What a key pressed in a window's control does before the control sees it.
struct DialogKey {
    enum class Action { None, MoveFocus, Press } action = Action::None;
    bool backwards = false;   // MoveFocus: Shift+Tab
    Button* button = nullptr; // Press: the button Enter or Esc presses
};
// Tab (without Ctrl) moves the focus; Enter presses the focused button, or the
// default button unless the control wants Enter itself; Esc presses the cancel
// button. Anything else belongs to the control.
DialogKey DialogKeyFor(std::int16_t virtualKey, bool shift, bool ctrl, Control& focused,
                       const std::vector<Control*>& controls, const TraitsOf& traits);

} // namespace tk::policy
