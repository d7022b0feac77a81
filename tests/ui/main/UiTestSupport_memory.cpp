// The outside world of the in-memory toolkit: its test hooks.
#include "UiTestSupport.h"

#include "tests/toolkit/memory/MemoryToolkit.h"

namespace uitest {

struct ClipboardHeld::Impl {};

ClipboardHeld::ClipboardHeld() {
    tk::memory::SetClipboardBusy(true);
}
ClipboardHeld::~ClipboardHeld() {
    tk::memory::SetClipboardBusy(false);
}

void ResetOutsideWorld() {
    tk::memory::Reset();
}

void RefuseTextBeyond(tk::TextBox& box, std::size_t characters) {
    tk::memory::RefuseTextBeyond(box, characters);
}

std::vector<std::u16string> ShownMessages() {
    std::vector<std::u16string> texts;
    for (const tk::memory::ShownMessage& message : tk::memory::Messages())
        texts.push_back(message.text);
    return texts;
}

} // namespace uitest
