// Find-as-you-type with arbitrary UTF-16 text on the committed catalogue:
// after every edit the selection is what a naive search gives (the first name
// in table order that begins with the text, ASCII case ignored; the first name
// for an empty text; nothing selected when no name matches), and nothing reads
// outside a table.
//
// Input: byte 0 picks the category, byte 1 the way the text arrives (pasted
// whole, typed one character at a time, or pasted and then stepped with the
// arrows), the rest is the text as UTF-16 code units.
#include "FuzzWindow.h"
#include "tests/toolkit/User.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void CheckSelection(quorvel::Form1& form) {
    const std::int32_t index = form.LB1.ListIndex();
    Check(index >= -1 && index < form.LB1.ListCount());
}

char16_t Fold(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The first name of the shown kind that begins with `text`, by a plain scan
// of the names, read once.
int NaiveFirstMatch(const quorvel::Catalog& catalog, quorvel::Category kind, const std::u16string& text) {
    static std::vector<std::string_view> names[3];
    std::vector<std::string_view>& all = names[static_cast<int>(kind)];
    if (all.empty())
        for (std::int32_t i = 0; i < catalog.Count(kind); ++i)
            all.push_back(catalog.Name(kind, i));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string_view name = all[i];
        if (name.size() < text.size())
            continue;
        std::size_t k = 0;
        while (k < text.size() && Fold(static_cast<unsigned char>(name[k])) == Fold(text[k]))
            ++k;
        if (k == text.size())
            return static_cast<int>(i);
    }
    return -1;
}

// Runs an edit of the search box and checks the selection it leaves.
template <class Edit> void EditAndCheck(quorvel::Form1& form, const Edit& edit) {
    const std::int32_t before = form.LB1.ListIndex();
    const std::u16string textBefore = form.Text2.Text();
    const bool changed = edit();
    const std::u16string text = form.Text2.Text();
    CheckSelection(form);
    if (!changed && text == textBefore)
        return; // no Change was raised
    // The first name beginning with the text; nothing when none does.
    int expected = -1;
    if (text.empty())
        expected = form.LB1.ListCount() > 0 ? 0 : before;
    else
        expected = NaiveFirstMatch(form.catalog, static_cast<quorvel::Category>(form.CB1.ListIndex()), text);
    Check(form.LB1.ListIndex() == expected);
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

    // A paste over everything: a Change unless the box stays empty.
    const auto pasteAll = [&](const std::u16string& what) {
        return [&form, &what] {
            user::SelectAll(form.Text2);
            user::Paste(form.Text2, what);
            return what.substr(0, what.find(u'\0')).size() > 0;
        };
    };
    const std::u16string nothing;
    switch (data[1] % 3) {
    case 0:
        EditAndCheck(form, pasteAll(text));
        break;
    case 1:
        EditAndCheck(form, pasteAll(nothing));
        for (char16_t c : text.substr(0, 64)) {
            const std::u16string one(1, c);
            EditAndCheck(form, [&] {
                user::Paste(form.Text2, one);
                return c != u'\0';
            });
        }
        break;
    default:
        EditAndCheck(form, pasteAll(text));
        for (int i = 0; i < (data[1] >> 2); ++i)
            user::Key(form.Text2, i % 3 ? 40 : 38); // Down, Down, Up, ...
        break;
    }
    CheckSelection(form);
    return 0;
}
