// Find-as-you-type with arbitrary UTF-16 text on the committed catalogue:
// whatever is typed or pasted, the selection stays a position of the shown
// list (or none), and nothing reads outside a table.
//
// Input: byte 0 picks the category, byte 1 the way the text arrives (pasted
// whole, typed one character at a time, or pasted and then stepped with the
// arrows), the rest is the text as UTF-16 code units.
#include "FuzzWindow.h"
#include "tests/toolkit/User.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckSelection(quorvel::Form1& form) {
    const std::int16_t index = form.LB1.ListIndex();
    Check(index >= -1 && index < form.LB1.ListCount());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A pasted megabyte: the scan walks one letter group and stops.
    quorvel::Form1& form = FuzzWindow();
    std::u16string big(1 << 20, u'A');
    for (std::size_t i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char16_t>(u'A' + i % 26);
    user::Paste(form.Text2, big);
    CheckSelection(form);
    user::SelectAll(form.Text2);
    user::Paste(form.Text2, u"");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    quorvel::Form1& form = FuzzWindow();
    const std::int16_t category = static_cast<std::int16_t>(data[0] % 3);
    if (form.CB1.ListIndex() != category)
        user::Pick(form.CB1, category);
    std::u16string text((size - 2) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));

    user::SelectAll(form.Text2);
    switch (data[1] % 3) {
    case 0:
        user::Paste(form.Text2, text);
        break;
    case 1:
        user::Paste(form.Text2, u"");
        for (char16_t c : text.substr(0, 64)) {
            user::Paste(form.Text2, std::u16string(1, c));
            CheckSelection(form);
        }
        break;
    default:
        user::Paste(form.Text2, text);
        for (int i = 0; i < (data[1] >> 2); ++i)
            user::Key(form.Text2, i % 3 ? 40 : 38); // Down, Down, Up, ...
        break;
    }
    CheckSelection(form);
    return 0;
}
