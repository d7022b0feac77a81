// The in-memory toolkit: the same windows and controls as the Win32 one, with
// the system replaced by fields. User actions run the same event order the
// real controls give, synchronously, so a window-logic test reads like what a
// user does.
#include "tests/toolkit/memory/MemoryToolkit.h"

#include "tests/toolkit/User.h"

#include "platform/Twips.h"
#include "platform/shared/DialogKeys.h"
#include "platform/shared/Policy.h"
#include "tests/toolkit/Keys.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <utility>

namespace tk {

namespace {

// Runs windows, controls, the clipboard and a few system calls against one shared state record in
// place of the operating system. The functions in namespace user set focus and active window, then
// raise a control's event or send a key through DeliverKey, which offers it to dialog keys,
// window, handlers and last ControlHandlesKey. Methods called by program code change the same Impl
// fields. Everything runs on the caller's stack, so a handler's exception unwinds to the test.
// Windows register on construction, and controls look their parent up there before using it.
constexpr int kDpi = 96;

// Keeps what stands before the first NUL, since system controls take NUL-terminated text: three
// characters a, NUL, b become "a".
std::u16string CutAtNul(std::u16string_view text) {
    const auto nul = text.find(u'\0');
    return std::u16string(nul == std::u16string_view::npos ? text : text.substr(0, nul));
}

int Px(int twips) {
    return TwipsToPixels(twips, kDpi);
}
// At 96 dpi a pixel is 1440 / 96 = 15 twips. Tw(Px(x)) is used below to snap a measure to whole
// pixels.
int Tw(int pixels) {
    return static_cast<int>(PixelsToTwips(pixels, kDpi));
}

} // namespace

// CreateControl sets the tag, and the static_casts from Control to a concrete class trust it, so
// it must match the object's real class. Option elements are plain Control objects owned by their
// OptionGroup.
enum class Kind { None, ComboBox, ListBox, TextBox, Button, Option, CheckBox, Label, Picture };

// A window's state. `created` stays true after closing while `open` falls, so a closed window can
// be neither created nor shown again.
struct Window::Impl {
    Window* self = nullptr;
    WindowArgs args;
    bool created = false, open = false, visible = false;
    // `loaded` holds back resize events until the load step is done; `closing` stops Close from
    // entering itself through onUnload.
    bool initialized = false, loaded = false, closing = false;
    float left = 0, top = 0;
    int clientWidth = 0, clientHeight = 0; // twips, now
    // Plain pointers in creation order, which also decides which caption wins an access key. A
    // control takes itself out when it is destroyed.
    std::vector<Control*> controls;
    Control* focused = nullptr;
    std::vector<LineArgs> lines;

    // In pixels, unlike the twip fields around it; Width and Height convert before adding.
    int ExtraWidth() const {
        return args.frame == Frame::Sizable ? memory::kSizableExtraWidth : memory::kDialogExtraWidth;
    }
    int ExtraHeight() const {
        return args.frame == Frame::Sizable ? memory::kSizableExtraHeight : memory::kDialogExtraHeight;
    }
};

// One record serves all kinds of control; fields that a kind does not use stay at their defaults.
struct Control::Impl {
    Control* self = nullptr;
    Kind kind = Kind::None;
    Window* parent = nullptr;
    // `place` is what was asked for, `current` what the control takes up. They differ for a list
    // cut to whole rows and for a label sized to its text.
    Place place, current;
    int tabIndex = 0;
    // lists: items added, or a count and the function that gives their texts
    std::vector<std::u16string> items;
    // A function here is what marks a list as virtual; `items` is then empty, because
    // SetVirtualItems clears it and AddItem refuses.
    ListBox::ItemTextFn itemText;
    std::int32_t virtualCount = 0;
    // An index of -1 means nothing is selected; `top` is the first row in view.
    std::int32_t index = -1, top = 0;
    int redrawHolds = 0; // BeginUpdate without its EndUpdate yet
    // text boxes
    std::u16string text;
    // Counted in UTF-16 units. With a length of 0, selStart is the caret.
    std::size_t selStart = 0, selLength = 0;
    bool multiLine = false, readOnly = false;
    std::int32_t topLine = 0;
    // SetText and AppendText refuse to leave more than this in the box (RefuseTextBeyond).
    std::size_t textLimit = static_cast<std::size_t>(-1);
    bool integralHeight = false, endEllipsis = false;
    // buttons, options, labels
    std::u16string caption;
    bool isDefault = false, isCancel = false;
    // Set for option elements alone, together with `element`, the position in that group.
    OptionGroup* group = nullptr;
    std::int16_t element = 0;
    bool value = false;
    LabelArgs label;
    // pictures
    int pictureWidth = 0, pictureHeight = 0;

    // Labels and pictures are left out, so SetFocus ignores them and a click on a label leaves the
    // focus where it was.
    bool TakesFocus() const {
        return kind == Kind::ComboBox || kind == Kind::ListBox || kind == Kind::TextBox ||
               kind == Kind::Button || kind == Kind::Option || kind == Kind::CheckBox;
    }
    // Works from the asked place, not the current one, so cutting the height again and again does
    // not shrink the list further. MoveTo adds back the same 4 pixels, so the two must change
    // together. A very low list still counts one row.
    int VisibleRows() const { return std::max(1, (Px(place.height) - 4) / memory::kListRowPixels); }
    std::int32_t ItemCount() const {
        return itemText ? virtualCount : static_cast<std::int32_t>(items.size());
    }
    // Positions outside the list give an empty text, so callers may pass -1 for "nothing
    // selected".
    std::u16string ItemText(std::int32_t position) const {
        if (position < 0 || position >= ItemCount())
            return {};
        if (!itemText)
            return items[static_cast<std::size_t>(position)];
        const std::u16string text = itemText(position);
        // Texts from the function are cut here, when read; added items were already cut on entry.
        // Without a NUL, find gives npos and substr keeps the whole text.
        return text.substr(0, text.find(u'\0'));
    }
    // Places a control where it is asked; a list of whole rows is cut to them.
    void MoveTo(const tk::Place& to) {
        place = current = to;
        if (kind == Kind::ListBox && integralHeight)
            current.height = Tw(VisibleRows() * memory::kListRowPixels + 4);
    }
};

// Lets ClickOption, a free function, walk the elements a group owns.
struct OptionGroupAccess {
    static std::vector<std::unique_ptr<Control>>& Elements(OptionGroup& g) { return g.elements_; }
};

namespace {

// What stands in for the system, shared by all windows of the process. Reset repeats the starting
// values of the switches, so a new switch needs a line there too.
struct State {
    // The window objects that exist, open or not; entered by the constructor and removed by the
    // destructor.
    std::set<Window::Impl*> live;
    // Windows in the order they were first shown. The last one becomes active when the active
    // window is destroyed.
    std::vector<Window*> openOrder;
    std::vector<memory::SysCall> calls;
    std::vector<memory::ShownMessage> messages;
    float screenWidth = 1024 * 15.0f, screenHeight = 768 * 15.0f, screenLeft = 0, screenTop = 0;
    bool clipboardBusy = false;
    // Counts down with each try of a wait, whereas clipboardBusy holds until it is switched off.
    int clipboardHeldTries = 0;
    std::function<void()> whileClipboardWaits;
    // While the first is true, Change refuses a nested call and DeliverKey turns the cancel key
    // into the second.
    bool clipboardWaiting = false, clipboardWaitCancelled = false;
    std::optional<std::u16string> clipboard;
    clipboard::Other clipboardOther = clipboard::Other::Nothing;
    clipboard::Step failingStep = clipboard::Step::None;
    int failingTimes = 0; // calls of the step still to fail
    // The system error number that a refused step reports.
    unsigned long failingError = 0;
    bool confirmAnswer = false;
    bool commonControlsSetUp = false;
    bool animateOk = true;
    int shellExecuteResult = 42;
    Window* active = nullptr;
    std::vector<memory::ShownMenu> menus;
    std::int16_t menuChoice = -1; // what the user picks in the next shortcut menu
};

State& S() {
    // Built on first use, so a window constructed during static initialisation already finds it.
    static State state;
    return state;
}

// Runs a handler; an error it does not trap goes to the standard report, any
// other exception straight on to the caller (no system frames lie between).
template <class F, class... A> void Raise(const F& handler, A&... args) {
    // Arguments travel as references because key handlers write to them: DeliverKey reads the code
    // back to see whether it was changed or zeroed.
    policy::RunHandler([](std::exception_ptr error) { std::rethrow_exception(error); }, handler, args...);
}

bool Alive(Window* w) {
    // A control whose window was destroyed has a null parent, since ~Window clears it, and gets
    // false here.
    return w && S().live.count(&w->impl()) != 0;
}

memory::SysCall Call(std::string function, void* handle = nullptr, std::uint32_t milliseconds = 0,
                     std::uint32_t flags = 0) {
    memory::SysCall call;
    call.function = std::move(function);
    call.handle = handle;
    call.milliseconds = milliseconds;
    call.flags = flags;
    return call;
}

// Kept apart from Call so that ShellExecuteA can fill in its own fields before the record is
// stored.
void Log(memory::SysCall call) {
    S().calls.push_back(std::move(call));
}

// What the shared rules need to know of a control.
policy::ControlTraits Traits(Control& control) {
    const auto& c = control.impl();
    policy::ControlTraits t;
    t.takesFocus = c.TakesFocus();
    // Keeps the group null for other kinds, so the shared rules see a group on options alone.
    t.group = c.kind == Kind::Option ? c.group : nullptr;
    t.isButton = c.kind == Kind::Button;
    t.isDefault = c.isDefault;
    t.isCancel = c.isCancel;
    // Only an editable box of several lines claims Enter, which ControlHandlesKey turns into a
    // line break there.
    t.wantsEnter = c.kind == Kind::TextBox && c.multiLine && !c.readOnly;
    return t;
}

std::vector<Control*> TabStops(Window::Impl& w) {
    return policy::TabStops(w.controls, Traits);
}

void ClickButton(Button& b) {
    Raise(b.onClick);
}

void ClickOption(Control& element) {
    auto& ei = element.impl();
    if (!ei.group)
        return;
    // One pass selects the element and clears its neighbours, so exactly one is on before the
    // handler runs and can read the values. The event comes even when the element was selected
    // already.
    for (auto& e : OptionGroupAccess::Elements(*ei.group))
        e->impl().value = e.get() == &element;
    Raise(ei.group->onClick, ei.element);
}

void ToggleCheck(Control& box) {
    // The value flips before the event, so the handler sees the new state. SetValue, called by
    // code, raises nothing.
    box.impl().value = !box.impl().value;
    Raise(static_cast<CheckBox&>(box).onClick);
}

void RaiseChange(TextBox& box) {
    Raise(box.onChange);
}

// An edit a user makes in a text box: replaces the selection with `text`.
void ReplaceSelection(TextBox& box, std::u16string_view text) {
    auto& b = box.impl();
    const auto inserted = CutAtNul(text);
    // Both ends are clamped to the text: with "hello", a start of 1 and a length of 10, the length
    // becomes 4.
    const std::size_t start = std::min(b.selStart, b.text.size());
    const std::size_t length = std::min(b.selLength, b.text.size() - start);
    // Nothing to insert and nothing to remove is no change, so Backspace at the start or Delete at
    // the end raises no event.
    if (inserted.empty() && length == 0)
        return;
    b.text.replace(start, length, inserted);
    // The caret lands behind the insertion: "hello" with start 1 and length 3, replaced by "X",
    // gives "hXo" and caret 2. This is settled before the change event, so the handler sees the
    // final state.
    b.selStart = start + inserted.size();
    b.selLength = 0;
    RaiseChange(box);
}

// Scrolls by the least that shows the selected row. With 6 rows and top 0, selecting 10 gives top
// 10 - 6 + 1 = 5, so rows 5 to 10 show. Without a selection the list stays where it is.
void ScrollIntoView(Control::Impl& l) {
    if (l.index < 0)
        return;
    const int rows = l.VisibleRows();
    if (l.index < l.top)
        l.top = l.index;
    else if (l.index >= l.top + rows)
        l.top = l.index - rows + 1;
}

std::int16_t ToLower(char16_t c) {
    // Folds ASCII alone; std::tolower is not defined for values beyond an unsigned char. Other
    // characters therefore match type-ahead in their own case only.
    return c < 0x80 ? static_cast<std::int16_t>(std::tolower(c)) : c;
}

// The default handling of a key by each kind of control, after its handlers.
void ControlHandlesKey(Control& c, std::int16_t vk, char16_t ch, bool ctrl) {
    // DeliverKey calls this last, with the key code and the character as the handlers left them,
    // so a rewritten key acts as the new one.
    auto& ci = c.impl();
    switch (ci.kind) {
    case Kind::TextBox: {
        auto& box = static_cast<TextBox&>(c);
        // Copy and cut take the selection; with none they do nothing.
        const bool selection = ci.selLength > 0;
        // A read-only box answers Ctrl+C and nothing else; caret keys and Ctrl+A leave it
        // unchanged.
        if (ci.readOnly) {
            if (ctrl && vk == 'C' && selection)
                clipboard::SetText(std::u16string_view(ci.text).substr(ci.selStart, ci.selLength));
            return;
        }
        if (ctrl) {
            if (vk == 'V')
                ReplaceSelection(box, clipboard::GetText());
            else if ((vk == 'C' || vk == 'X') && selection) {
                // The copy comes before the removal, because ReplaceSelection drops the selection
                // that is read here.
                clipboard::SetText(std::u16string_view(ci.text).substr(ci.selStart, ci.selLength));
                if (vk == 'X')
                    ReplaceSelection(box, u"");
            } else if (vk == 'A') {
                ci.selStart = 0;
                ci.selLength = ci.text.size();
            }
            // Ends every Ctrl combination here. Ctrl+H carries character 8 and Ctrl+M character
            // 13, which would otherwise pass for Backspace and Enter below.
            return;
        }
        switch (vk) {
        case key::Left:
            // With a selection the caret goes to its near end instead of moving one further: start
            // 2 and length 3 gives 2 for Left and 5 for Right.
            ci.selStart = ci.selLength ? ci.selStart : (ci.selStart ? ci.selStart - 1 : 0);
            ci.selLength = 0;
            return;
        case key::Right:
            ci.selStart = std::min(ci.text.size(), ci.selStart + (ci.selLength ? ci.selLength : 1));
            ci.selLength = 0;
            return;
        case key::Home:
            ci.selStart = ci.selLength = 0;
            return;
        case key::End:
            ci.selStart = ci.text.size();
            ci.selLength = 0;
            return;
        case key::Delete:
            // Without a selection the character after the caret is selected first, so that one
            // removal path serves both cases.
            if (ci.selLength == 0 && ci.selStart < ci.text.size())
                ci.selLength = 1;
            ReplaceSelection(box, u"");
            return;
        default:
            break;
        }
        // Goes by the character, not the key code, so an onKeyPress handler that swaps or drops
        // the character decides what happens.
        if (ch == 0x08) {
            if (ci.selLength == 0 && ci.selStart > 0) {
                // "abc" with the caret at 2 selects the "b", leaving "ac" and the caret at 1.
                --ci.selStart;
                ci.selLength = 1;
            }
            ReplaceSelection(box, u"");
        } else if (ch == u'\r') {
            // A line break is stored as two characters, as in a Windows edit control; a box of one
            // line ignores Enter.
            if (ci.multiLine)
                ReplaceSelection(box, u"\r\n");
        } else if (ch >= 0x20) {
            // The closing zero lets the array convert to a string view of one character. Control
            // characters below 0x20 fall through and type nothing.
            const char16_t typed[] = {ch, 0};
            ReplaceSelection(box, typed);
        }
        return;
    }
    case Kind::ListBox: {
        const std::int32_t count = ci.ItemCount();
        // Leaves before the arithmetic below, where a count of 0 would give position -1 and a
        // division by zero in the type-ahead.
        if (count == 0)
            return;
        std::int32_t to = ci.index;
        const std::int32_t rows = ci.VisibleRows();
        switch (vk) {
        case key::Up:
            // With nothing selected the index is -1, and both Up and Down lead to item 0.
            to = std::max(0, ci.index - 1);
            break;
        case key::Down:
            to = std::min(count - 1, ci.index + 1);
            break;
        case key::Home:
            to = 0;
            break;
        case key::End:
            to = count - 1;
            break;
        case key::PageUp:
            // A page is one row less than what shows, so one row stays in common: with 6 rows,
            // PageUp from 20 goes to 15.
            to = std::max(0, ci.index - (rows - 1));
            break;
        case key::PageDown:
            // Nothing selected counts as item 0 here, so with 6 rows the first PageDown goes to 5,
            // or to the last item of a shorter list.
            to = std::min(count - 1, std::max(0, ci.index) + rows - 1);
            break;
        default:
            // Space is left out, so it does not start a search.
            if (ch > 0x20) {
                // Type-ahead: the next item beginning with the character.
                for (std::int32_t step = 1; step <= count; ++step) {
                    // The search starts behind the selected item, wraps round, and tries the
                    // selected one last: 5 items with 3 selected are tried as 4, 0, 1, 2, 3. The
                    // sum is taken in 64 bits because index plus step can pass the 32-bit range in
                    // a very long list.
                    const std::int32_t i = static_cast<std::int32_t>(
                        (static_cast<std::int64_t>(std::max(0, ci.index)) + step) % count);
                    const std::u16string item = ci.ItemText(i);
                    if (!item.empty() && ToLower(item[0]) == ToLower(ch)) {
                        to = i;
                        break;
                    }
                }
            }
            break;
        }
        // A key that leads nowhere new raises no click, unlike Select, where the mouse reports the
        // same item again.
        const bool changed = to != ci.index;
        ci.index = to;
        ScrollIntoView(ci);
        if (changed)
            Raise(static_cast<ListBox&>(c).onClick);
        return;
    }
    case Kind::ComboBox: {
        // A closed list steps with the arrows; as real controls do, it
        // notifies a selection change even when it is at its end already.
        auto& combo = static_cast<ComboBox&>(c);
        const std::int32_t count = static_cast<std::int32_t>(ci.items.size());
        std::int32_t to;
        if (vk == key::Up || vk == key::Left)
            to = std::max(0, ci.index - 1);
        else if (vk == key::Down || vk == key::Right)
            to = std::min(count - 1, ci.index + 1);
        else if (vk == key::Home)
            to = 0;
        else if (vk == key::End)
            to = count - 1;
        else
            return;
        // In an empty list `to` may be -1, so neither the index nor the event is touched.
        if (count > 0) {
            ci.index = to;
            Raise(combo.onClick);
        }
        return;
    }
    case Kind::Button:
        if (vk == key::Space)
            ClickButton(static_cast<Button&>(c));
        return;
    case Kind::Option:
        if (vk == key::Space)
            ClickOption(c);
        return;
    case Kind::CheckBox:
        if (vk == key::Space)
            ToggleCheck(c);
        return;
    default:
        return;
    }
}

// Gives a pointer to the control's own handler, so DeliverKey can call it without knowing the
// class; null for kinds that have no such event here.
std::function<void(std::int16_t&, std::int16_t)>* KeyDownOf(Control& c) {
    switch (c.impl().kind) {
    case Kind::TextBox:
        return &static_cast<TextBox&>(c).onKeyDown;
    case Kind::ListBox:
        return &static_cast<ListBox&>(c).onKeyDown;
    default:
        return nullptr;
    }
}

std::function<void(std::int16_t&)>* KeyPressOf(Control& c) {
    switch (c.impl().kind) {
    case Kind::TextBox:
        return &static_cast<TextBox&>(c).onKeyPress;
    case Kind::ListBox:
        return &static_cast<ListBox&>(c).onKeyPress;
    default:
        return nullptr;
    }
}

// An access key: presses the button, or selects the option, whose caption
// underlines the letter; the focus stays where it was, so the keys that
// follow go on to where the user was typing. False when no caption
// underlines it.
bool PressAccessKey(Window::Impl& w, char16_t letter) {
    for (Control* other : w.controls) {
        auto& oi = other->impl();
        // Labels are passed over even when their caption underlines the letter. When two captions
        // share a letter, the control created first is pressed and the search ends.
        if ((oi.kind != Kind::Button && oi.kind != Kind::Option && oi.kind != Kind::CheckBox) ||
            dialog::AccessKeyOf(oi.caption) != dialog::FoldLetter(letter))
            continue;
        if (oi.kind == Kind::CheckBox) {
            ToggleCheck(*other);
        } else if (oi.kind == Kind::Option) {
            ClickOption(*other);
        } else {
            ClickButton(static_cast<Button&>(*other));
        }
        return true;
    }
    return false;
}

// One key press as the keyboard delivers it to the focused control, with the
// window's dialog keys (Tab, Enter, Esc) taken first.
void DeliverKey(Control& c, std::int16_t vk, bool shift, bool ctrl, char16_t ch, bool alt = false) {
    auto& ci = c.impl();
    // A control whose window object is gone, or that was not created, takes no keys.
    if (!Alive(ci.parent))
        return;
    auto& w = ci.parent->impl();
    // Keys reach the focused control, so the target is made that before a handler can ask for the
    // focus.
    w.focused = &c;
    S().active = ci.parent;
    // Stands before the dialog keys, so that the key that cancels a wait does not also press the
    // window's cancel button. WaitForClipboard looks at the flag after the user's act returns.
    if (S().clipboardWaiting && vk == policy::kCancelKey) {
        S().clipboardWaitCancelled = true; // the wait takes the key
        return;
    }
    if (alt) {
        // Alt and a letter; the window beeps at a letter no caption underlines.
        PressAccessKey(w, static_cast<char16_t>(vk));
        return;
    }
    // Stands before the dialog keys and the key handlers, so an arrow on an option raises the
    // group's click and no key event.
    if (ci.kind == Kind::Option && ci.group && dialog::OptionStep(vk) != 0) {
        // The arrows move to the next option of the group and select it.
        const std::int16_t to = dialog::OptionTarget(ci.element, ci.group->Count(), dialog::OptionStep(vk));
        Control& target = ci.group->Element(to);
        w.focused = &target;
        ClickOption(target);
        return;
    }
    const auto dialogKey = policy::DialogKeyFor(vk, shift, ctrl, c, w.controls, Traits);
    // The key is used up even when no other stop is found and the focus stays.
    if (dialogKey.action == policy::DialogKey::Action::MoveFocus) {
        if (Control* next = policy::NextStop(TabStops(w), w.focused, dialogKey.backwards))
            w.focused = next;
        return;
    }
    // The button is pressed without taking the focus, as with an access key.
    if (dialogKey.action == policy::DialogKey::Action::Press) {
        ClickButton(*dialogKey.button);
        return;
    }
    // Alt has no bit here because those presses have already returned above.
    const std::int16_t shiftState =
        static_cast<std::int16_t>((shift ? key::ShiftMask : 0) | (ctrl ? key::CtrlMask : 0));
    // Handlers get this copy to rewrite. ControlHandlesKey acts on it, so a handler that turns
    // Down into Up moves the other way, while the shortcut menu test below still looks at the
    // original key.
    std::int16_t code = vk;
    // A virtual key of 0 means a character that no key types; it skips both key-down events and
    // goes on as a character.
    if (vk != 0 && w.args.keyPreview && w.self->onKeyDown) {
        Raise(w.self->onKeyDown, code, shiftState);
        // The handler may have destroyed the window object, whose destructor clears ci.parent; the
        // rest of the delivery is then dropped.
        if (code == 0 || !Alive(ci.parent))
            return; // the window took the key
    }
    if (vk != 0) {
        if (auto* down = KeyDownOf(c))
            Raise(*down, code, shiftState);
        // Swallowing the key also drops its character: no onKeyPress follows.
        if (code == 0)
            return; // the handler swallowed the key
    }
    // The menu request ends the delivery, so the key reaches neither onKeyPress nor the list's own
    // handling.
    if (ci.kind == Kind::ListBox && (vk == key::Apps || (vk == key::F10 && shift))) {
        // The list's default handling asks for its shortcut menu.
        Raise(static_cast<ListBox&>(c).onContextMenu);
        return;
    }
    // Space is excluded, as it must reach the control itself to press it. A letter that no caption
    // underlines goes on below.
    if (ch > 0x20 && (ci.kind == Kind::Button || ci.kind == Kind::Option || ci.kind == Kind::CheckBox) &&
        PressAccessKey(w, ch))
        return; // a letter alone on a control that takes no typing
    if (ch != 0) {
        // The handler works on a 16-bit copy: a changed value is what gets typed, and zero drops
        // the character. Casting there and back keeps all 16 bits.
        std::int16_t ascii = static_cast<std::int16_t>(ch);
        if (auto* press = KeyPressOf(c))
            Raise(*press, ascii);
        if (ascii == 0)
            return;
        ch = static_cast<char16_t>(ascii);
    }
    if (!Alive(ci.parent))
        return; // a handler closed the window
    ControlHandlesKey(c, code, ch, ctrl);
}

void CreateControl(Control& c, const ControlArgs& args, Kind kind) {
    auto& ci = c.impl();
    // Checked before a field is written, so a refused control stays at Kind::None and reports a
    // null handle.
    if (!Alive(args.parent))
        throw policy::NoWindowForControl();
    ci.kind = kind;
    ci.parent = args.parent;
    ci.place = ci.current = args.place;
    ci.tabIndex = args.tabIndex;
    // The window does not own the control; it keeps a plain pointer that ~Control removes again.
    args.parent->impl().controls.push_back(&c);
}

void Activate(Control::Impl& c) {
    if (Alive(c.parent))
        S().active = c.parent;
}

void RaiseResize(Window& window) {
    // Size changes before the load step has finished stay silent.
    if (window.impl().loaded)
        Raise(window.onResize);
}

// Shared by Close and ~Window, and harmless when repeated. The object stays registered as alive,
// so its controls can still reach it after it closes.
void DestroyWindow(Window::Impl& w) {
    w.open = w.visible = false;
    w.focused = nullptr;
    auto& order = S().openOrder;
    order.erase(std::remove(order.begin(), order.end(), w.self), order.end());
    // With A, B and C shown in that order, closing an active C activates B, and closing an active
    // A activates C.
    if (S().active == w.self)
        S().active = order.empty() ? nullptr : order.back();
}

// A label's text extent in this toolkit's stand-in font metrics.
void AutoSizeLabel(Control::Impl& l) {
    const float points = l.label.font.points > 0 ? l.label.font.points : 8.0f;
    const int em = static_cast<int>(std::lround(points * kDpi / 72.0f));
    const int charWidth = std::max(1, static_cast<int>(std::lround(em * 0.6)));
    const int lineHeight = em + 2;
    std::size_t widest = 0, lines = 0, run = 0;
    // Goes one step past the end to close the last line, which has no line break of its own.
    for (std::size_t i = 0; i <= l.caption.size(); ++i) {
        if (i == l.caption.size() || l.caption[i] == u'\n') {
            // A break at the very end adds no empty line, so "ab\n" counts one line; an empty
            // caption also counts one and keeps its height.
            if (i < l.caption.size() || run > 0 || lines == 0)
                ++lines;
            widest = std::max(widest, run);
            run = 0;
        } else if (l.caption[i] != u'\r')
            ++run;
    }
    const int border = l.label.border ? 2 : 0;
    // Three characters at 7 pixels make 21 pixels, 315 twips. In a place with left 120 and width
    // 615 the left edge becomes 120 + 300 / 2 = 270. Starting from the asked place, not the
    // current one, keeps repeated caption changes from drifting.
    const int width = Tw(static_cast<int>(widest) * charWidth + border);
    const int height = Tw(static_cast<int>(lines) * lineHeight + border);
    // Grows about its horizontal centre and keeps its top.
    l.current.left = l.place.left + (l.place.width - width) / 2;
    l.current.width = width;
    l.current.height = height;
}

} // namespace

// ---------------------------------------------------------------- errors and messages

void ReportError(const Error& error) {
    std::u16string text = u"Run-time error '";
    // The number consists of ASCII characters, so widening them one by one is enough.
    for (char c : std::to_string(error.Number()))
        text.push_back(static_cast<char16_t>(c));
    text += u"':\r\n\r\n" + error.Description();
    S().messages.push_back({text, u"Quorvel", nullptr});
    // Control does not return to the caller. The message is recorded first, so a test that catches
    // this can still look at what was shown.
    throw memory::ProgramEnded(error.Number(), error.Description());
}

void ShowMessage(std::u16string_view text, std::u16string_view caption, Window* owner) {
    // Records the message and returns at once, as if the user had closed it straight away.
    S().messages.push_back({CutAtNul(text), CutAtNul(caption), owner});
}

bool Confirm(std::u16string_view text, std::u16string_view caption, Window* owner) {
    S().messages.push_back({CutAtNul(text), CutAtNul(caption), owner, /*question*/ true});
    // The answer stays set for later questions too, until SetConfirmAnswer or Reset changes it.
    return S().confirmAnswer;
}

// ---------------------------------------------------------------- shortcut menus

std::int16_t ShowPopupMenu(Control& owner, const std::vector<std::u16string>& items) {
    S().menus.push_back({&owner, items});
    const std::int16_t choice = S().menuChoice;
    // A choice serves one menu. A second menu in the same handler counts as dismissed unless a new
    // choice is set.
    S().menuChoice = -1;
    // A choice beyond the items counts as dismissal: 3 with three items gives -1.
    return choice >= 0 && static_cast<std::size_t>(choice) < items.size() ? choice : -1;
}

// ---------------------------------------------------------------- windows

Window::Window() : impl_(std::make_unique<Impl>()) {
    // Registering here, not in Create, makes the object count as alive even before it is created.
    impl_->self = this;
    S().live.insert(impl_.get());
}

Window::~Window() {
    // Leaves the open windows without raising onUnload; that event belongs to Close.
    DestroyWindow(*impl_);
    // Controls can outlive the window. With a null parent, their destructors and their focus and
    // key paths leave the freed window alone.
    for (Control* c : impl_->controls)
        c->impl().parent = nullptr;
    S().live.erase(impl_.get());
}

void Window::Create(const WindowArgs& args) {
    // A second call is ignored, also after the window has been closed.
    if (impl_->created)
        return;
    // exchange returns the old flag, so the first window created since a Reset logs the call and
    // later ones do not.
    if (!std::exchange(S().commonControlsSetUp, true))
        Log(Call("InitCommonControls"));
    impl_->args = args;
    impl_->args.caption = CutAtNul(args.caption);
    impl_->clientWidth = args.clientWidth;
    impl_->clientHeight = args.clientHeight;
    // Open but not yet visible; the window joins the open order at its first Show.
    impl_->created = impl_->open = true;
}

void Window::Show() {
    auto& w = *impl_;
    if (!w.open)
        return;
    // Runs before the window becomes visible, so a window closed in its load step does not appear.
    if (!policy::RunFirstShowSteps(*this, w.initialized, w.loaded,
                                   [](const std::function<void()>& handler) { Raise(handler); }))
        return; // the load step closed it
    if (!w.visible) {
        // AnimateWindow can hide a window that stays in the open order. Shown again, it is not
        // centred anew and keeps its focus.
        if (std::find(S().openOrder.begin(), S().openOrder.end(), this) == S().openOrder.end()) {
            S().openOrder.push_back(this);
            if (w.args.centerOnShow) {
                // On a screen 15360 twips wide, a window of 6000 gets (15360 - 6000) / 2 = 4680
                // twips, which is 312 whole pixels.
                SetLeft(ScreenLeft() +
                        static_cast<float>(Tw(Px(static_cast<int>((ScreenWidth() - Width()) / 2)))));
                SetTop(ScreenTop() +
                       static_cast<float>(Tw(Px(static_cast<int>((ScreenHeight() - Height()) / 2)))));
            }
            // A focus already set, for instance by the load step, wins over the first tab stop.
            if (!w.focused) {
                auto stops = TabStops(w);
                if (!stops.empty())
                    w.focused = stops.front();
            }
        }
        w.visible = true;
    }
    S().active = this;
}

void Window::Close() {
    auto& w = *impl_;
    // A Close called from within onUnload returns here, so the unload step runs once.
    if (!w.open || w.closing)
        return;
    if (w.args.mainWindow) {
        // The other windows go first; each is looked up again, since an unload
        // step may discard another window object.
        const std::vector<Window*> others = S().openOrder;
        // Walks a copy, because each Close takes its window out of the open order. If another
        // window's unload step throws, the exception leaves here and the main window stays open.
        for (Window* other : others)
            if (other != this && Alive(other) && other->IsOpen())
                other->Close();
    }
    w.closing = true;
    // The window goes even when its unload step throws; the caller gets the exception after that.
    try {
        Raise(onUnload);
    } catch (...) {
        w.closing = false;
        DestroyWindow(w);
        throw;
    }
    w.closing = false;
    DestroyWindow(w);
}

bool Window::IsOpen() const {
    return impl_->open;
}
bool Window::IsVisible() const {
    return impl_->open && impl_->visible;
}

float Window::Width() const {
    // The client size is kept in twips and the frame in pixels, so the frame is converted first.
    return static_cast<float>(impl_->clientWidth + Tw(impl_->ExtraWidth()));
}
float Window::Height() const {
    return static_cast<float>(impl_->clientHeight + Tw(impl_->ExtraHeight()));
}
float Window::ScaleWidth() const {
    return static_cast<float>(impl_->clientWidth);
}
float Window::ScaleHeight() const {
    return static_cast<float>(impl_->clientHeight);
}
bool Window::IsActive() const {
    return IsVisible() && S().active == this;
}
float Window::Left() const {
    return impl_->left;
}
float Window::Top() const {
    return impl_->top;
}
void Window::SetLeft(float twips) {
    impl_->left = twips;
}
void Window::SetTop(float twips) {
    impl_->top = twips;
}
std::u16string Window::Caption() const {
    return impl_->args.caption;
}
void* Window::NativeHandle() const {
    // The address of the Impl serves as the handle, and WindowFromHandle compares against it. It
    // turns null once the window is closed.
    return impl_->open ? impl_.get() : nullptr;
}
void Window::Refresh() {
    Log(Call("Refresh", NativeHandle()));
}
Control* Window::Focused() const {
    return impl_->open ? impl_->focused : nullptr;
}

int RunMessageLoop() {
    // Nothing arrives from outside in memory: every user action has already run.
    return 0;
}
void DoEvents() {}

// ---------------------------------------------------------------- controls

Control::Control() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
}

Control::~Control() {
    Window* parent = impl_->parent;
    // Skipped when the window went first. Otherwise both the list and the focus are cleaned, so
    // the window keeps no pointer to a freed control.
    if (Alive(parent)) {
        auto& w = parent->impl();
        w.controls.erase(std::remove(w.controls.begin(), w.controls.end(), this), w.controls.end());
        if (w.focused == this)
            w.focused = nullptr;
    }
}

void* Control::NativeHandle() const {
    return impl_->kind == Kind::None ? nullptr : impl_.get();
}
void Control::SetFocus() {
    // Silently ignored for a label, a picture or a control without a window. It does not activate
    // the window either.
    if (Alive(impl_->parent) && impl_->TakesFocus())
        impl_->parent->impl().focused = this;
}
bool Control::HasFocus() const {
    return Alive(impl_->parent) && impl_->parent->impl().focused == this;
}
Place Control::PlaceTwips() const {
    // The asked place, even where a whole-row list or an auto-sized label takes up another; those
    // are told by `current`.
    return impl_->place;
}
void Control::Move(const tk::Place& place) {
    impl_->MoveTo(place);
}
Window* Control::Parent() const {
    return impl_->parent;
}
int Control::TabIndex() const {
    return impl_->tabIndex;
}

// ---- drop-down list

void ComboBox::Create(const ControlArgs& args) {
    CreateControl(*this, args, Kind::ComboBox);
}

void ComboBox::AddItem(std::u16string_view item) {
    // Stands before the insertion, so a refusal leaves the list as it was.
    policy::CheckRoomForItem(ListCount());
    impl_->items.push_back(CutAtNul(item));
}
std::int32_t ComboBox::ListCount() const {
    return static_cast<std::int32_t>(impl_->items.size());
}
std::u16string ComboBox::List(std::int32_t position) const {
    if (position < 0 || position >= ListCount())
        return {};
    return impl_->items[static_cast<std::size_t>(position)];
}
std::int32_t ComboBox::ListIndex() const {
    return impl_->index;
}
void ComboBox::SetListIndex(std::int32_t position) {
    policy::CheckListIndex(position, ListCount());
    impl_->index = position;
    // Setting the position by code raises the click event here, even for the same position;
    // ListBox::SetListIndex stays silent.
    Raise(onClick);
}
std::u16string ComboBox::Text() const {
    // With nothing selected the index is -1, for which List gives an empty text.
    return List(impl_->index);
}

// ---- list box

void ListBox::Create(const ListBoxArgs& args) {
    CreateControl(*this, args, Kind::ListBox);
    impl_->integralHeight = args.integralHeight;
    // CreateControl has already stored the place, but before integralHeight was known; placing
    // again cuts the height to whole rows.
    impl_->MoveTo(args.place);
}
void ListBox::Reserve(std::int32_t items, std::size_t) {
    // Only a matter of speed for added items. A virtual list stores none, so the request is
    // dropped, and the second argument is not used here.
    if (items > 0 && !impl_->itemText)
        impl_->items.reserve(static_cast<std::size_t>(items));
}
void ListBox::BeginUpdate() {
    // Calls nest: redrawing counts as held until as many EndUpdate calls have come. A surplus
    // EndUpdate is ignored.
    ++impl_->redrawHolds;
}
void ListBox::EndUpdate() {
    if (impl_->redrawHolds > 0)
        --impl_->redrawHolds;
}
void ListBox::Clear() {
    impl_->items.clear();
    // Also turns a virtual list back into an ordinary one, so that AddItem works again.
    impl_->itemText = nullptr;
    impl_->virtualCount = 0;
    impl_->index = -1;
    impl_->top = 0;
}
void ListBox::AddItem(std::u16string_view item) {
    if (impl_->itemText)
        throw policy::InvalidPropertyValue();
    policy::CheckRoomForItem(ListCount());
    impl_->items.push_back(CutAtNul(item));
}
void ListBox::SetVirtualItems(std::int32_t count, ItemTextFn text) {
    // Checked before Clear, so a refused count leaves the old items and the selection in place.
    policy::CheckItemCount(count);
    Clear();
    impl_->virtualCount = count;
    // A null function becomes one that gives empty texts. Left null, the list would not count as
    // virtual and ItemCount would report 0 instead of the count.
    impl_->itemText = text ? std::move(text) : [](std::int32_t) { return std::u16string(); };
}
std::int32_t ListBox::ListCount() const {
    return impl_->ItemCount();
}
std::u16string ListBox::List(std::int32_t position) const {
    return impl_->ItemText(position);
}
std::int32_t ListBox::ListIndex() const {
    return impl_->index;
}
void ListBox::SetListIndex(std::int32_t position) {
    policy::CheckListIndex(position, ListCount());
    // No event is raised, unlike in a drop-down list; the item is only scrolled into view.
    impl_->index = position;
    ScrollIntoView(*impl_);
}
std::int32_t ListBox::TopIndex() const {
    return impl_->top;
}
std::int32_t ListBox::VisibleRows() const {
    return impl_->VisibleRows();
}
void ListBox::Refresh() {
    Log(Call("Refresh", NativeHandle()));
}

// ---- text box

void TextBox::Create(const TextBoxArgs& args) {
    CreateControl(*this, args, Kind::TextBox);
    impl_->multiLine = args.multiLine;
    impl_->readOnly = args.readOnly;
}
std::u16string TextBox::Text() const {
    return impl_->text;
}
bool TextBox::SetText(std::u16string_view text) {
    std::u16string cut = CutAtNul(text);
    const bool whole = cut.size() <= impl_->textLimit;
    if (whole)
        impl_->text = std::move(cut); // a refused text leaves the box as it was
    // Done even when the text was refused, and the change event follows too: at a limit of 3,
    // "abcd" leaves the old text, puts the caret at 0, raises onChange and returns false.
    impl_->selStart = impl_->selLength = 0;
    impl_->topLine = 0; // as an edit control scrolls back to its top
    RaiseChange(*this);
    return whole;
}
bool TextBox::ReplaceTail(std::int32_t position, std::u16string_view text) {
    auto& b = *impl_;
    const std::u16string cut = CutAtNul(text);
    // Cuts the text at the position, which is clamped to the range from 0 to its length, so a
    // position past the end removes nothing and resize cannot pad with NULs.
    b.text.resize(std::min(b.text.size(), static_cast<std::size_t>(std::max(0, position))));
    // As an edit control at its limit, it takes what fits.
    const std::size_t room = b.textLimit > b.text.size() ? b.textLimit - b.text.size() : 0;
    // At a limit of 5, replacing "abcd" from 3 with "xyz" keeps "abc", has room for 2 and gives
    // "abcxy"; the result is false because not all of it fitted.
    b.text.append(cut, 0, std::min(room, cut.size()));
    // Moves the caret to the end before the event and, in a box of several lines, scrolls there.
    SetSelStart(static_cast<std::int32_t>(b.text.size()));
    RaiseChange(*this);
    return cut.size() <= room;
}
bool TextBox::AppendText(std::u16string_view text) {
    // The largest position is clamped to the length, so nothing is cut and the text goes on the
    // end.
    return ReplaceTail(std::numeric_limits<std::int32_t>::max(), text);
}
bool TextBox::ReadOnly() const {
    return impl_->readOnly;
}
void TextBox::SetReadOnly(bool readOnly) {
    impl_->readOnly = readOnly;
}
std::int32_t TextBox::SelStart() const {
    return static_cast<std::int32_t>(impl_->selStart);
}
void TextBox::SetSelStart(std::int32_t position) {
    auto& b = *impl_;
    // Negative positions become 0 and large ones the end of the text; a selection collapses to the
    // caret.
    b.selStart = std::min(b.text.size(), static_cast<std::size_t>(std::max(0, position)));
    b.selLength = 0;
    if (!b.multiLine)
        return;
    // Scrolls the caret's line into view.
    const auto line =
        static_cast<std::int32_t>(std::count(b.text.begin(), b.text.begin() + b.selStart, u'\n'));
    // The same sum as Control::Impl::VisibleRows, so the two should stay in step.
    const std::int32_t rows = std::max(1, (Px(b.place.height) - 4) / memory::kListRowPixels);
    if (line < b.topLine)
        b.topLine = line;
    else if (line >= b.topLine + rows)
        b.topLine = line - rows + 1;
}
std::int32_t TextBox::FirstVisibleLine() const {
    return impl_->topLine;
}
void TextBox::Refresh() {
    Log(Call("Refresh", NativeHandle()));
}

namespace memory {
void RefuseTextBeyond(TextBox& box, std::size_t characters) {
    // Bounds later SetText, ReplaceTail and AppendText calls; text already in the box stays, and
    // edits through ReplaceSelection do not look at it.
    box.impl().textLimit = characters;
}
} // namespace memory

// ---- push button

void Button::Create(const ButtonArgs& args) {
    CreateControl(*this, args, Kind::Button);
    impl_->caption = CutAtNul(args.caption);
    impl_->isDefault = args.isDefault;
    impl_->isCancel = args.isCancel;
}
std::u16string Button::Caption() const {
    return impl_->caption;
}

// ---- option group

OptionGroup::OptionGroup() = default;
OptionGroup::~OptionGroup() = default;

void OptionGroup::AddElement(const OptionArgs& args) {
    auto element = std::make_unique<Control>();
    CreateControl(*element, args, Kind::Option);
    auto& ei = element->impl();
    ei.caption = CutAtNul(args.caption);
    ei.group = this;
    // Taken before the element is added, so the first gets 0, the second 1.
    ei.element = static_cast<std::int16_t>(elements_.size());
    // An element that starts selected clears the earlier ones, which keeps at most one on in the
    // group.
    if (args.selected)
        for (auto& e : elements_)
            e->impl().value = false;
    ei.value = args.selected;
    // The window already holds a pointer to this control. Moving the unique_ptr leaves the control
    // at its address, so that pointer stays good.
    elements_.push_back(std::move(element));
}
bool OptionGroup::Value(std::int16_t index) const {
    // A position outside the group is simply not selected; SetValue checks it instead.
    return index >= 0 && index < Count() && elements_[static_cast<std::size_t>(index)]->impl().value;
}
void OptionGroup::SetValue(std::int16_t index) {
    policy::CheckItem(index, Count());
    // Selects without raising the group's click, unlike ClickOption.
    for (std::int16_t i = 0; i < Count(); ++i)
        elements_[static_cast<std::size_t>(i)]->impl().value = i == index;
}
Control& OptionGroup::Element(std::int16_t index) {
    // at() throws std::out_of_range for a bad position; a negative one turns into a huge unsigned
    // number and is caught the same way.
    return *elements_.at(static_cast<std::size_t>(index));
}
std::int16_t OptionGroup::Count() const {
    return static_cast<std::int16_t>(elements_.size());
}

// ---- check box

void CheckBox::Create(const CheckBoxArgs& args) {
    CreateControl(*this, args, Kind::CheckBox);
    impl_->caption = CutAtNul(args.caption);
    impl_->value = args.checked;
}
bool CheckBox::Value() const {
    return impl_->value;
}
void CheckBox::SetValue(bool checked) {
    impl_->value = checked;
}
std::u16string CheckBox::Caption() const {
    return impl_->caption;
}

// ---- label

void Label::Create(const LabelArgs& args) {
    CreateControl(*this, args, Kind::Label);
    // Stored before SetCaption, which reads autoSize and the font from it.
    impl_->label = args;
    impl_->endEllipsis = args.endEllipsis;
    SetCaption(args.caption);
}
std::u16string Label::Caption() const {
    return impl_->caption;
}
void Label::SetCaption(std::u16string_view caption) {
    // With auto-size on, a new caption also changes the current place, so the size follows the
    // text.
    impl_->caption = CutAtNul(caption);
    if (impl_->label.autoSize)
        AutoSizeLabel(*impl_);
}
Place Label::CurrentPlace() const {
    return impl_->current;
}
std::u16string Label::ShownCaption() const {
    const auto& l = *impl_;
    if (!l.endEllipsis)
        return l.caption;
    // The stand-in font's characters are all one width (see AutoSizeLabel).
    const float points = l.label.font.points > 0 ? l.label.font.points : 8.0f;
    const int charWidth =
        std::max(1, static_cast<int>(std::lround(std::lround(points * kDpi / 72.0f) * 0.6)));
    const std::size_t fits = static_cast<std::size_t>(std::max(0, Px(l.current.width) / charWidth));
    // Only the first line is considered; without a line break the whole caption is taken.
    std::u16string line = l.caption.substr(0, l.caption.find_first_of(u"\r\n"));
    if (line.size() <= fits)
        return line;
    // The dots count towards the width. At 8 points a width of 1050 twips is 70 pixels, or 10
    // characters, so "Hello, world" shows as its first 7 characters and three dots. With room for
    // 3 or fewer, only the dots are left.
    return line.substr(0, fits > 3 ? fits - 3 : 0) + u"...";
}

// ---- line

void Line::Create(const LineArgs& args) {
    // A line is not a Control: it has no focus or tab order, and the window just keeps a copy of
    // its arguments.
    args_ = args;
    if (Alive(args.parent))
        args.parent->impl().lines.push_back(args);
}

// ---- picture box

void PictureBox::Create(const PictureArgs& args) {
    // No picture loads in memory: the box keeps its place and shows nothing.
    CreateControl(*this, args, Kind::Picture);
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

// ---------------------------------------------------------------- services

namespace clipboard {

namespace {

// Waits for a clipboard another program holds, try by try; false when it is
// still held at the end, or the wait was cancelled (`cancelled` says which).
bool WaitForClipboard(const std::function<void()>& waiting, bool& cancelled) {
    auto& s = S();
    // A free clipboard skips the wait altogether, so the waiting handler is not raised.
    if (!s.clipboardBusy && s.clipboardHeldTries == 0)
        return true;
    // The destructor lowers the flag even when a handler throws; a flag left up would make later
    // Change calls answer Waiting.
    struct Mark {
        Mark() {
            S().clipboardWaiting = true;
            S().clipboardWaitCancelled = false;
        }
        ~Mark() { S().clipboardWaiting = false; }
    } mark;
    // Raised once, before the first try, not once per try.
    Raise(waiting);
    // The patience is turned into a number of tries; no real time passes.
    for (int tries = policy::kClipboardPatienceMs / policy::kClipboardRetryMs; tries > 0; --tries) {
        if (s.whileClipboardWaits) {
            // Runs a copy, since the act may replace or clear the stored function while it is
            // running.
            const auto act = s.whileClipboardWaits;
            act();
        }
        // Looked at after the act, so a cancel key pressed in it ends the wait within the same
        // try. The assignment also fills the caller's flag.
        if ((cancelled = s.clipboardWaitCancelled))
            return false;
        // Held for 3 tries, the count falls to 2, 1, 0 and the third try gets the clipboard.
        if (s.clipboardHeldTries > 0)
            --s.clipboardHeldTries;
        if (!s.clipboardBusy && s.clipboardHeldTries == 0)
            return true;
    }
    return false;
}

// Whether this call of `step` fails; each failing call counts.
bool Fails(Step step) {
    auto& s = S();
    // A call of another step uses up nothing.
    if (step != s.failingStep || s.failingTimes <= 0)
        return false;
    // The last failure disarms the step: armed for 2, two calls fail and the third goes through.
    if (--s.failingTimes == 0)
        s.failingStep = Step::None;
    return true;
}

Result Failed(Result result, Step step) {
    // Right for steps that fail before the clipboard is emptied; the Set branch of Change writes
    // its own `after`.
    result.after = result.before;
    // A failed allocation counts as lack of memory and carries no error number; the other steps
    // report the armed one.
    result.status = step == Step::Alloc ? Status::NoMemory : Status::Refused;
    result.step = step;
    result.error = step == Step::Alloc ? 0 : S().failingError;
    return result;
}

} // namespace

Result Change(const Compose& compose, const std::function<void()>& waiting) {
    auto& s = S();
    Result result;
    // A call made from the waiting handler or from the user's act returns at once instead of
    // waiting inside the wait.
    if (s.clipboardWaiting) {
        result.status = Status::Waiting;
        return result;
    }
    bool cancelled = false;
    if (!WaitForClipboard(waiting, cancelled)) {
        result.status = cancelled ? Status::Cancelled : Status::Busy;
        return result;
    }
    if (s.clipboard)
        result.before.text = CutAtNul(*s.clipboard); // as a real clipboard text ends at its NUL
    result.before.other = s.clipboardOther;
    // The read step is tried only when there is text, so an armed Read failure is not used up on
    // an empty clipboard.
    if (result.before.text && Fails(Step::Read)) {
        result.before.text.reset(); // the text was not read
        return Failed(std::move(result), Step::Read);
    }
    std::optional<std::u16string> next;
    // Running out of memory while composing becomes a status, with the clipboard untouched; other
    // exceptions go on to the caller.
    try {
        next = compose(result.before);
    } catch (const std::bad_alloc&) {
        result.status = Status::NoMemory;
        return result;
    }
    // No value from compose means "leave it as it is", which differs from an empty text.
    if (!next) {
        result.status = Status::Left;
        result.after = result.before;
        return result;
    }
    // The steps in the system's order: memory for the new text and for a copy
    // of the old one (each allocated, then locked), the emptying, the new text set.
    for (int copy = 0; copy < (result.before.text ? 2 : 1); ++copy)
        for (const Step step : {Step::Alloc, Step::Lock})
            if (Fails(step))
                return Failed(std::move(result), step);
    // Up to and including this step the clipboard still has its old content, which is what Failed
    // reports.
    if (Fails(Step::Empty))
        return Failed(std::move(result), Step::Empty);
    if (Fails(Step::Set)) {
        // Emptied, then refused: the old text goes back unless that is
        // refused too; anything else is gone.
        result = Failed(std::move(result), Step::Set);
        s.clipboardOther = Other::Nothing;
        // This second Fails call stands for putting the old text back. Armed once, Set refuses the
        // new text and the old one stays; armed twice, both are refused and the clipboard ends up
        // empty.
        if (!result.before.text || Fails(Step::Set))
            s.clipboard.reset();
        result.after = {s.clipboard ? std::optional<std::u16string>(CutAtNul(*s.clipboard)) : std::nullopt,
                        Other::Nothing};
        // True only if the text is the same as before and there was nothing besides text, since
        // other content is not put back.
        result.keptAll = result.after.text == result.before.text && result.before.other == Other::Nothing;
        return result;
    }
    // The result reports the text as stored, cut at its NUL, which may be shorter than what
    // compose gave.
    result.written = CutAtNul(*next);
    s.clipboard = result.written;
    s.clipboardOther = Other::Nothing;
    result.after.text = result.written;
    return result;
}

} // namespace clipboard

float ScreenWidth() {
    return S().screenWidth;
}
float ScreenHeight() {
    return S().screenHeight;
}
float ScreenLeft() {
    return S().screenLeft;
}
float ScreenTop() {
    return S().screenTop;
}

namespace sys {

bool AnimateWindow(void* nativeHandle, std::uint32_t milliseconds, std::uint32_t flags) {
    // Logged before the checks, so a failing call shows up among the calls as well.
    Log(Call("AnimateWindow", nativeHandle, milliseconds, flags));
    Window* w = memory::WindowFromHandle(nativeHandle);
    if (!S().animateOk || !w)
        return false;
    constexpr std::uint32_t kHide = 0x10000, kActivate = 0x20000;
    // Hiding wins if both flags are set; with neither, the call succeeds and the visibility stays.
    // A hidden window remains open.
    if (flags & kHide)
        w->impl().visible = false;
    else if (flags & kActivate) {
        w->impl().visible = true;
    }
    return true;
}

void* ShellExecuteA(void* owner, const char* operation, const char* file, const char* parameters,
                    const char* directory, int showCommand) {
    // Keeps a null pointer apart from an empty string, so a test can tell which of the two was
    // passed.
    auto text = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    memory::SysCall call = Call("ShellExecuteA", owner);
    call.operation = text(operation);
    call.file = text(file);
    call.parameters = text(parameters);
    call.directory = text(directory);
    call.showCommand = showCommand;
    Log(std::move(call));
    // The real function returns its result as a number in a handle type, so the configured number
    // is cast the same way.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(S().shellExecuteResult));
}
} // namespace sys

// ---------------------------------------------------------------- test hooks

namespace memory {

void Reset() {
    // Windows, their open order and the active window are left alone: they belong to objects that
    // may still exist, and Alive would deny them if the register were emptied.
    auto& s = S();
    s.calls.clear();
    s.messages.clear();
    s.screenWidth = 1024 * 15.0f;
    s.screenHeight = 768 * 15.0f;
    s.screenLeft = s.screenTop = 0;
    s.clipboardBusy = false;
    s.clipboardHeldTries = 0;
    s.whileClipboardWaits = nullptr;
    s.clipboard.reset();
    s.clipboardOther = clipboard::Other::Nothing;
    s.failingStep = clipboard::Step::None;
    s.failingTimes = 0;
    s.confirmAnswer = false;
    s.commonControlsSetUp = false;
    s.animateOk = true;
    s.shellExecuteResult = 42;
    s.menus.clear();
    s.menuChoice = -1;
}

const std::vector<ShownMenu>& Menus() {
    return S().menus;
}

const std::vector<SysCall>& Calls() {
    // A reference to the growing log: later calls appear in it and can move its elements, so keep
    // a copy of an entry across further actions. CallsTo returns copies.
    return S().calls;
}

std::vector<SysCall> CallsTo(const std::string& function) {
    std::vector<SysCall> out;
    for (const auto& c : S().calls)
        if (c.function == function)
            out.push_back(c);
    return out;
}

bool RedrawHeld(const ListBox& list) {
    return list.impl().redrawHolds > 0;
}

const std::vector<ShownMessage>& Messages() {
    return S().messages;
}

std::vector<Window*> OpenWindows() {
    std::vector<Window*> out;
    // Lists windows that have been shown, including ones hidden since; a window created but not
    // yet shown is missing.
    for (Window* w : S().openOrder)
        if (w->IsOpen())
            out.push_back(w);
    return out;
}

Window* WindowFromHandle(void* nativeHandle) {
    // Compares addresses without following the handle, so an unknown or outdated pointer just
    // gives null.
    for (Window::Impl* w : S().live)
        if (w == nativeHandle && w->open)
            return w->self;
    return nullptr;
}

void SetScreenSize(float widthTwips, float heightTwips) {
    S().screenWidth = widthTwips;
    S().screenHeight = heightTwips;
}

void SetScreenPlace(float leftTwips, float topTwips) {
    S().screenLeft = leftTwips;
    S().screenTop = topTwips;
}

void SetClipboardBusy(bool busy) {
    S().clipboardBusy = busy;
}
void SetClipboardHeldFor(int tries) {
    S().clipboardHeldTries = std::max(0, tries);
}
void WhileClipboardWaits(std::function<void()> act) {
    S().whileClipboardWaits = std::move(act);
}
std::optional<std::u16string> ClipboardText() {
    return S().clipboard;
}
void SetClipboardText(std::optional<std::u16string> text) {
    S().clipboard = std::move(text);
    // Text replaces whatever else was there; to have both, set the other content after the text.
    S().clipboardOther = clipboard::Other::Nothing;
}
void SetClipboardOther(clipboard::Other other) {
    S().clipboardOther = other;
}
clipboard::Other ClipboardOther() {
    return S().clipboardOther;
}
void FailClipboardStep(clipboard::Step step, unsigned long error, int times) {
    S().failingStep = step;
    // Passing None disarms whatever was set, whatever the count says.
    S().failingTimes = step == clipboard::Step::None ? 0 : times;
    S().failingError = error;
}
void SetConfirmAnswer(bool yes) {
    S().confirmAnswer = yes;
}
void SetAnimateWindowResult(bool ok) {
    S().animateOk = ok;
}
void SetShellExecuteResult(int result) {
    S().shellExecuteResult = result;
}

} // namespace memory

} // namespace tk

// ---------------------------------------------------------------- what a user does

namespace user {

using namespace tk;

void Key(Control& control, std::int16_t virtualKey, bool shift, bool ctrl, bool alt) {
    // With Alt held no character is passed; DeliverKey uses the key code as the letter.
    DeliverKey(control, virtualKey, shift, ctrl, alt ? 0 : keys::CharacterFor(virtualKey, shift, ctrl), alt);
}

void Click(Control& control) {
    auto& ci = control.impl();
    if (!Alive(ci.parent))
        return;
    // Focus and active window are settled before the event, so a click handler sees them as after
    // a real click.
    if (ci.TakesFocus())
        ci.parent->impl().focused = &control;
    Activate(ci);
    switch (ci.kind) {
    case Kind::Button:
        ClickButton(static_cast<Button&>(control));
        break;
    case Kind::Option:
        ClickOption(control);
        break;
    case Kind::CheckBox:
        ToggleCheck(control);
        break;
    case Kind::Label:
        Raise(static_cast<Label&>(control).onClick);
        break;
    // Lists, drop-down lists and text boxes only take the focus; items are chosen through Select
    // and Pick.
    default:
        break;
    }
}

void Pick(ComboBox& combo, std::int32_t position) {
    auto& ci = combo.impl();
    // Checked first, so a bad position changes neither the focus nor the selection.
    policy::CheckItem(position, combo.ListCount());
    if (Alive(ci.parent))
        ci.parent->impl().focused = &combo;
    Activate(ci);
    ci.index = position;
    // Comes even when the picked item was selected already.
    Raise(combo.onClick);
}

// A click on an item selects it, and the list tells of it even when it was
// selected already, as a real list does.
void Select(ListBox& list, std::int32_t position) {
    auto& ci = list.impl();
    policy::CheckItem(position, list.ListCount());
    if (Alive(ci.parent))
        ci.parent->impl().focused = &list;
    Activate(ci);
    ci.index = position;
    ScrollIntoView(ci);
    Raise(list.onClick);
}

void DoubleClick(ListBox& list, std::int32_t position) {
    // The first press counts as a click, so onClick runs before onDblClick.
    Select(list, position);
    Raise(list.onDblClick);
}

void ContextMenuKey(Control& control, std::int16_t choice) {
    S().menuChoice = choice;
    Key(control, key::Apps);
    // Clears a choice that no menu took, so it does not answer a later one.
    S().menuChoice = -1;
}

// The right button on an item selects it, as the left one does, when it was
// not selected; then the list asks for its menu.
void RightClick(ListBox& list, std::int32_t position, std::int16_t choice) {
    auto& ci = list.impl();
    policy::CheckItem(position, list.ListCount());
    if (!Alive(ci.parent))
        return;
    ci.parent->impl().focused = &list;
    Activate(ci);
    if (ci.index != position) {
        ci.index = position;
        ScrollIntoView(ci);
        Raise(list.onClick);
    }
    // Set after the click event, so a menu opened by the click handler does not use up the choice.
    S().menuChoice = choice;
    Raise(list.onContextMenu);
    S().menuChoice = -1;
}

void Type(TextBox& box, std::u16string_view text) {
    for (char16_t c : text) {
        const auto stroke = keys::StrokeFor(c);
        // Passes the character itself, not one worked out from the key, so characters without a
        // key on the layout can be typed too. Each one takes the full path, and a handler can
        // refuse or change it.
        DeliverKey(box, stroke.virtualKey, stroke.shift, false, c);
    }
}

void Paste(TextBox& box, std::u16string_view text) {
    auto& ci = box.impl();
    if (Alive(ci.parent))
        ci.parent->impl().focused = &box;
    Activate(ci);
    // Goes straight to the edit: no key events are raised and the clipboard is not touched. A
    // read-only box still takes the focus.
    if (!ci.readOnly)
        ReplaceSelection(box, text);
}

void SelectAll(TextBox& box) {
    // Changes the selection alone; it raises no event and does not move the focus.
    box.impl().selStart = 0;
    box.impl().selLength = box.impl().text.size();
}

void Close(Window& window) {
    window.Close();
}

void Resize(Window& window, float clientWidth, float clientHeight) {
    auto& w = window.impl();
    if (!w.open)
        return;
    // Whole pixels, no smaller than the window allows.
    w.clientWidth = std::max(Tw(Px(static_cast<int>(std::lround(clientWidth)))), w.args.minClientWidth);
    w.clientHeight = std::max(Tw(Px(static_cast<int>(std::lround(clientHeight)))), w.args.minClientHeight);
    S().active = &window;
    // Raised even when the size comes out the same, provided the load step is done.
    RaiseResize(window);
}

void Maximize(Window& window) {
    auto& w = window.impl();
    // Needs a sizable frame as well as the box; otherwise the request is ignored.
    if (!w.open || !(w.args.frame == Frame::Sizable && w.args.maximizeBox))
        return;
    // The whole screen, less the title bar; a maximised frame is off screen.
    Resize(window, ScreenWidth(), ScreenHeight() - static_cast<float>(Tw(w.ExtraHeight() - 8)));
    // Resize changes the client size only, so the corner is set here.
    w.left = w.top = 0;
}

} // namespace user
