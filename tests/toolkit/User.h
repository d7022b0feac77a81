#pragma once
// What a user does, for tests: the drivers that play the mouse and the
// keyboard on the toolkit's windows. Compiled into test, fuzz and benchmark
// programs only; each toolkit has its own implementation (the in-memory one
// inside it, the Win32 one in tests/toolkit/win32), with the same event order.
//
//   user::Type(form.Text2, u"Co");
//   user::Key(form.Text2, tk::key::Down);

#include "platform/Toolkit.h"

#include <cstdint>
#include <string_view>

namespace user {

// One key press with this virtual-key code (and its character, if any) to the
// control, the way the keyboard delivers it to the focused control.
// With alt, the key comes with Alt held, as a system key.
void Key(tk::Control& control, std::int16_t virtualKey, bool shift = false, bool ctrl = false,
         bool alt = false);
// A mouse click on the control: a button or option is pressed, a label raises
// its Click, a list or box takes the focus.
void Click(tk::Control& control);
// Picks an item from a drop-down list's open list.
void Pick(tk::ComboBox& combo, std::int32_t position);
// Clicks an item of a list box; double-clicks it.
void Select(tk::ListBox& list, std::int32_t position);
void DoubleClick(tk::ListBox& list, std::int32_t position);
// The context-menu key on the control; in the shortcut menu that opens, the
// user chooses item `choice` (with the arrow keys and Enter), or dismisses it
// with Esc for -1.
void ContextMenuKey(tk::Control& control, std::int16_t choice);
// A right-click on an item of a list box, then a choice in its menu as above.
void RightClick(tk::ListBox& list, std::int32_t position, std::int16_t choice);
// Types text at the caret, one key press a character.
void Type(tk::TextBox& box, std::u16string_view text);
// Pastes text over the selection.
void Paste(tk::TextBox& box, std::u16string_view text);
// Selects the whole text.
void SelectAll(tk::TextBox& box);
// The window's close box; dragging its frame to a client size (twips); its
// maximise box.
void Close(tk::Window& window);
void Resize(tk::Window& window, float clientWidth, float clientHeight);
void Maximize(tk::Window& window);

} // namespace user
