#pragma once
// Keys that a window gives the meaning a dialog gives them, whichever toolkit
// runs it: the arrows inside an option group, and access keys (Alt and the
// letter underlined in a caption).

#include <cstdint>
#include <string_view>

namespace tk::dialog {

// The step an arrow key takes inside an option group: Up and Left go to the
// element before, Down and Right to the next (both wrap round); 0 for any
// other key.
constexpr int OptionStep(std::int16_t virtualKey) {
    switch (virtualKey) {
    case 0x25: // Left
    case 0x26: // Up
        return -1;
    case 0x27: // Right
    case 0x28: // Down
        return 1;
    default:
        return 0;
    }
}

// The element an arrow key moves to from `element` in a group of `count`.
constexpr std::int16_t OptionTarget(std::int16_t element, std::int16_t count, int step) {
    return count <= 0 ? element : static_cast<std::int16_t>(((element + step) % count + count) % count);
}

constexpr char16_t FoldLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// The access key of a caption: the character after its first single "&",
// upper-cased ("&&" is a plain "&"); 0 when it has none.
constexpr char16_t AccessKeyOf(std::u16string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return FoldLetter(caption[i + 1]);
    }
    return 0;
}

// True when a key code (Windows numbers letters and digits by their upper-case
// character) is the access key of `caption`. As in a dialog, a key with Alt is
// an access key wherever the focus is, and a key alone is one too when the
// focus is on a control that takes no typing (a button, an option).
constexpr bool IsAccessKey(std::u16string_view caption, std::int16_t virtualKey) {
    const char16_t key = AccessKeyOf(caption);
    return key != 0 && key == static_cast<char16_t>(virtualKey);
}

static_assert(OptionTarget(0, 2, -1) == 1 && OptionTarget(1, 2, 1) == 0 && OptionTarget(0, 2, 1) == 1);
static_assert(AccessKeyOf(u"&Copy") == u'C' && AccessKeyOf(u"C&lear") == u'L' && AccessKeyOf(u"A && B") == 0);

} // namespace tk::dialog
