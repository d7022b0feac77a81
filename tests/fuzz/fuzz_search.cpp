// Find-as-you-type with arbitrary UTF-16 text on the committed catalogue:
// after every edit the list and its selection are what a naive search gives of
// the text without the blanks around it (and of its first line only): the
// first name in table order that begins with it, ASCII case ignored, or else
// a declaration whose export begins with it; the first name for an empty
// text; nothing selected when nothing matches. After a leading "*" the list
// holds just the names that contain the rest; a number in the constants lists
// just the constants of that value. Nothing reads outside a table.
//
// Input: byte 0 picks the category, byte 1 the way the text arrives (pasted
// whole, typed one character at a time, or pasted and then stepped with the
// arrows), the rest is the text as UTF-16 code units.
#include "FuzzWindow.h"
#include "catalogue/NameSearch.h"
#include "catalogue/ValueSearch.h"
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
    const auto kind = static_cast<quorvel::Category>(form.CB1.ListIndex());
    std::u16string searched(quorvel::SearchTextOf(text).text);
    const bool part = !searched.empty() && searched[0] == u'*';
    if (part)
        searched = std::u16string(quorvel::SearchTextOf(std::u16string_view(searched).substr(1)).text);
    const std::int32_t count = form.LB1.ListCount();
    if (kind == quorvel::Category::Constants && quorvel::LooksLikeValue(searched)) {
        // Just the constants of the value read; none for what is no number.
        const quorvel::ValueReading value = quorvel::ReadValue(searched);
        Check(value.status == quorvel::ValueReading::Status::Number || count == 0);
        for (std::int32_t i = 0; i < count; ++i)
            Check(form.catalog.ConstantValue(form.EntryAt(i)) ==
                  quorvel::Catalog::Value{quorvel::Catalog::Value::Form::Integer, value.value});
        Check(form.LB1.ListIndex() == (count > 0 ? 0 : -1));
        return;
    }
    if (part && !searched.empty()) {
        // Every name compared alone (every eighth time: it reads the whole kind).
        static unsigned checks = 0;
        if (checks++ % 8 == 0) {
            std::int32_t holding = 0;
            for (std::int32_t i = 0; i < form.catalog.Count(kind); ++i)
                holding += quorvel::ContainsFolded(form.catalog.Name(kind, i), searched);
            Check(count == holding);
        }
        for (std::int32_t i = 0; i < count; ++i)
            Check(quorvel::ContainsFolded(form.catalog.Name(kind, form.EntryAt(i)), searched));
        Check(form.LB1.ListIndex() == (count > 0 ? 0 : -1));
        return;
    }
    Check(count == form.catalog.Count(kind));
    // The first name beginning with the text; else an export that does; nothing when none does.
    if (searched.empty()) {
        Check(form.LB1.ListIndex() == (count > 0 ? 0 : before));
        return;
    }
    const int expected = NaiveFirstMatch(form.catalog, kind, searched);
    const std::int32_t at = form.LB1.ListIndex();
    if (expected >= 0 || at < 0)
        Check(at == expected);
    else
        Check(kind == quorvel::Category::Declarations &&
              quorvel::BeginsWithFolded(form.catalog.Export(kind, at), searched));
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
