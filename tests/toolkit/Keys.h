#pragma once
// What a key gives on a US keyboard layout, for the drivers of what a user does
// (User.h): the character a key press types, and the key that types a
// character. Both toolkits' drivers use the same table, so a test types the
// same keys whichever toolkit runs it.

#include <cstdint>

namespace tk::keys {

struct Stroke {
    std::int16_t virtualKey = 0; // 0: no key types it; the character comes alone
    bool shift = false;
};

namespace detail {
// Keys whose character is not the key code itself, unshifted and shifted.
struct Punctuation {
    std::int16_t virtualKey;
    char16_t plain, shifted;
};
constexpr Punctuation kPunctuation[] = {
    {0xBA, u';', u':'},  {0xBB, u'=', u'+'}, {0xBC, u',', u'<'},  {0xBD, u'-', u'_'},
    {0xBE, u'.', u'>'},  {0xBF, u'/', u'?'}, {0xC0, u'`', u'~'},  {0xDB, u'[', u'{'},
    {0xDC, u'\\', u'|'}, {0xDD, u']', u'}'}, {0xDE, u'\'', u'"'},
};
constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";
} // namespace detail

// The character a key press types, or 0 for a key that types none.
constexpr char16_t CharacterFor(std::int16_t vk, bool shift, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z')
        return ctrl ? static_cast<char16_t>(vk - 'A' + 1) : static_cast<char16_t>(shift ? vk : vk + 32);
    if (ctrl)
        return 0;
    if (vk >= '0' && vk <= '9')
        return shift ? detail::kShiftedDigits[vk - '0'] : static_cast<char16_t>(vk);
    switch (vk) {
    case 0x08: // Back
    case 0x0D: // Return
    case 0x1B: // Escape
    case 0x20: // Space
        return static_cast<char16_t>(vk);
    default:
        break;
    }
    for (const auto& p : detail::kPunctuation)
        if (p.virtualKey == vk)
            return shift ? p.shifted : p.plain;
    return 0;
}

// The key that types a character.
constexpr Stroke StrokeFor(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return {static_cast<std::int16_t>(c - 32), false};
    if (c >= u'A' && c <= u'Z')
        return {static_cast<std::int16_t>(c), true};
    if (c >= u'0' && c <= u'9')
        return {static_cast<std::int16_t>(c), false};
    for (int d = 0; d < 10; ++d)
        if (detail::kShiftedDigits[d] == c)
            return {static_cast<std::int16_t>('0' + d), true};
    if (c == u' ' || c == u'\r' || c == 0x1B || c == 0x08)
        return {static_cast<std::int16_t>(c), false};
    for (const auto& p : detail::kPunctuation) {
        if (p.plain == c)
            return {p.virtualKey, false};
        if (p.shifted == c)
            return {p.virtualKey, true};
    }
    return {};
}

static_assert(CharacterFor('C', true, false) == u'C' && CharacterFor('C', false, false) == u'c');
static_assert(CharacterFor('V', false, true) == 22 && StrokeFor(u'_').virtualKey == 0xBD);

} // namespace tk::keys
