// Append with arbitrary and huge clipboard text: the clipboard ends as exactly
// what it held followed by the composition on a line of its own (or as it was,
// with nothing collected), and the composition is unchanged.
//
// Input: byte 0 says how many entries to add first (0xFF also blows the
// clipboard text up to megabytes); the rest is the clipboard's text as UTF-16.
// One huge text is always tried at start-up.
#include "FuzzWindow.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void AppendAndCheck(quorvel::Form1& form, const std::u16string& clipboardText) {
    tk::memory::SetClipboardText(clipboardText);
    const std::u16string before = tk::clipboard::GetText();
    const std::u16string composition = form.Text1.Text();
    form.Command2_Click(); // Append
    // Nothing collected leaves the clipboard alone; otherwise the composition
    // starts on a line of its own.
    const bool endsLine = before.empty() || before.back() == u'\n' || before.back() == u'\r';
    Check(tk::clipboard::GetText() ==
          (composition.empty() ? before : before + (endsLine ? u"" : u"\r\n") + composition));
    Check(form.Text1.Text() == composition);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvel::Form1& form = FuzzWindow();
    form.LB1.SetListIndex(0);
    form.Command4_Click();
    std::u16string huge(4u << 20, u'x');
    for (std::size_t i = 0; i < huge.size(); i += 61)
        huge[i] = static_cast<char16_t>(i % 3 ? u'\n' : 0x42f);
    AppendAndCheck(form, huge);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    quorvel::Form1& form = FuzzWindow();
    form.Command3_Click(); // Clear
    for (int i = 0; i < (data[0] & 7); ++i) {
        form.LB1.SetListIndex(static_cast<std::int16_t>((i * 97) % form.LB1.ListCount()));
        form.Command4_Click();
    }
    std::u16string text((size - 1) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    if (data[0] == 0xFF && !text.empty()) {
        std::u16string huge;
        while (huge.size() < (2u << 20))
            huge += text;
        text.swap(huge);
    }
    AppendAndCheck(form, text);
    return 0;
}
