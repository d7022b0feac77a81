/*
 * Turns a typed number into 32 bits and lists the integral constants that hold those bits. A text
 * that LooksLikeValue accepts is only a candidate: ReadValue checks every form in full and may
 * still refuse it. FindConstantsOfValue scans the value records in table order, then regroups the
 * matches by the family and rank that FamilyOf and IsErrorFamily give.
 */
#include "catalogue/ValueSearch.h"

#include "catalogue/CatalogIndex.h"

#include <algorithm>
#include <unordered_map>

namespace quorvel {

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

int HexDigit(char16_t c) {
    if (IsDigit(c))
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

bool IsLetter(char16_t c, char16_t upper) {
    return c == upper || c == static_cast<char16_t>(upper + (u'a' - u'A'));
}

// Without C's integer suffix: U, L, UL, LU, LL, ULL (either case).
std::u16string_view WithoutCSuffix(std::u16string_view digits) {
    // Counts back from the end and stops at three letters: 10ULL leaves 10, while a fourth letter
    // stays behind for the digit check to refuse.
    std::size_t letters = 0;
    while (letters < 3 && letters < digits.size() &&
           (IsLetter(digits[digits.size() - 1 - letters], u'L') ||
            IsLetter(digits[digits.size() - 1 - letters], u'U')))
        ++letters;
    return digits.substr(0, digits.size() - letters);
}

// Hex digits to 32 bits.
ValueReading Hex(std::u16string_view digits) {
    if (digits.empty())
        return {};
    std::uint64_t value = 0;
    for (const char16_t c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return {};
        value = value * 16 + static_cast<std::uint64_t>(d);
        // Checked after each digit, so the value stays below 2^36 and the 64-bit sum cannot wrap,
        // however long the text.
        if (value > 0xFFFFFFFFull)
            return {ValueReading::Status::TooLarge};
    }
    return {ValueReading::Status::Number, static_cast<std::int32_t>(static_cast<std::uint32_t>(value))};
}

} // namespace

bool LooksLikeValue(std::u16string_view text) {
    return !text.empty() && (IsDigit(text[0]) || text[0] == u'-' || text[0] == u'+' || text[0] == u'&');
}

ValueReading ReadValue(std::u16string_view text) {
    if (text.size() >= 2 && text[0] == u'&' && IsLetter(text[1], u'H')) {
        std::u16string_view digits = text.substr(2);
        if (!digits.empty() && digits.back() == u'&')
            digits.remove_suffix(1);
        return Hex(digits);
    }
    if (text.size() >= 2 && text[0] == u'0' && IsLetter(text[1], u'X'))
        return Hex(WithoutCSuffix(text.substr(2)));
    const bool negative = !text.empty() && text[0] == u'-';
    std::u16string_view digits =
        !text.empty() && (text[0] == u'-' || text[0] == u'+') ? text.substr(1) : text;
    // The two endings exclude each other: 10& reads as 10, but 10L& keeps its L and is refused.
    if (!digits.empty() && digits.back() == u'&')
        digits.remove_suffix(1);
    else
        digits = WithoutCSuffix(digits);
    if (digits.empty())
        return {};
    std::uint64_t magnitude = 0;
    bool tooLarge = false;
    for (const char16_t c : digits) {
        if (!IsDigit(c))
            return {};
        // Adding stops once the number is too large, so it cannot wrap back into range. The loop
        // still runs on, so a later non-digit makes the text NotANumber, not TooLarge.
        if (!tooLarge)
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - u'0');
        tooLarge = tooLarge || magnitude > 0xFFFFFFFFull;
    }
    if (tooLarge || (negative && magnitude > 0x80000000ull))
        return {ValueReading::Status::TooLarge};
    // For -1, the 64-bit 0 - 1 is all ones; cut to 32 bits it is 0xFFFFFFFF, which is -1 again as
    // a signed value.
    const std::uint32_t bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
    return {ValueReading::Status::Number, static_cast<std::int32_t>(bits)};
}

// The result is a view into the name, valid only as long as the name's own bytes.
std::string_view FamilyOf(std::string_view name) {
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos)
        return name.substr(0, name.substr(0, 4) == "WSAE" ? 4 : name.size());
    // In CO_E_NOTINITIALIZED the underscore is at 2 and another at 4, giving CO_E_. E_FAIL has A
    // at 3, so it falls through to E_.
    if (underscore + 2 < name.size() && name[underscore + 2] == '_' &&
        (name[underscore + 1] == 'E' || name[underscore + 1] == 'S' || name[underscore + 1] == 'X'))
        return name.substr(0, underscore + 3);
    return name.substr(0, underscore + 1);
}

bool IsErrorFamily(std::string_view family) {
    if (family == "E_" || (family.size() > 3 && family.substr(family.size() - 3) == "_E_"))
        return true;
    for (const std::string_view errors :
         {"ERROR_", "NERR_", "NTE_", "STATUS_", "WSAE", "RPC_S_", "RPC_X_", "EPT_S_"})
        if (family == errors)
            return true;
    return false;
}

void FindConstantsOfValue(const Catalog& catalog, std::int32_t value, std::vector<std::int32_t>& found) {
    found.clear();
    const char* records = catalog.ValueRecords();
    if (!records)
        return;
    const std::int32_t count = catalog.Count(Category::Constants);
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::int32_t p = 0; p < count; ++p) {
        const char* record = records + 8 * static_cast<std::size_t>(p);
        // The record's second word must say integer, or a constant of another type would match
        // merely because its first word has the same bits.
        if (catalog_index::ReadU32(record) == bits &&
            catalog_index::ReadU32(record + 4) == catalog_index::kInteger)
            found.push_back(p);
    }
    // Each match's group: its class (ERROR_, E_, another error family, the
    // rest), then where its family first stands.
    struct Keyed {
        // Rank in the high 32 bits, the family's order of first appearance in the low ones, so
        // rank decides before appearance.
        std::uint64_t key;
        std::int32_t position;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(found.size());
    std::unordered_map<std::string_view, std::uint32_t> firstOf;
    std::string_view previous;
    std::uint64_t previousKey = 0;
    for (const std::int32_t p : found) {
        const std::string_view family = FamilyOf(catalog.Name(Category::Constants, p));
        // Neighbouring matches often share a family; they reuse the last key and skip the map.
        if (keyed.empty() || family != previous) {
            // The size is taken before the insertion, so new families are numbered 0, 1, 2. For a
            // family already present, emplace changes nothing and hands back its earlier number.
            const std::uint32_t first =
                firstOf.emplace(family, static_cast<std::uint32_t>(firstOf.size())).first->second;
            const std::uint64_t rank = family == "ERROR_"      ? 0
                                       : family == "E_"        ? 1
                                       : IsErrorFamily(family) ? 2
                                                               : 3;
            previousKey = rank << 32 | first;
            previous = family;
        }
        keyed.push_back({previousKey, p});
    }
    // Matches were collected by rising position, and a stable sort keeps that order within a
    // family.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        found[i] = keyed[i].position;
}

} // namespace quorvel
