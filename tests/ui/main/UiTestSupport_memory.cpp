// The outside world of the in-memory toolkit: its test hooks.
#include "UiTestSupport.h"

#include "tests/toolkit/memory/MemoryToolkit.h"

namespace uitest {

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

void AnswerQuestionsWith(bool yes) {
    tk::memory::SetConfirmAnswer(yes);
}

} // namespace uitest
