#pragma once
// The two lookups behind find-as-you-type: the letter group of a first
// character, found through a kind's first-letter marks, and the first name in
// table order that begins with a search text. Both fold ASCII case only
// (A-Z equals a-z); every other character equals only itself. A name's bytes
// compare as the characters of the same codes.
//
// They allocate nothing and look only where they must, so a keystroke stays
// instant in a kind of any size.

#include "catalogue/Catalog.h"

#include <cstdint>
#include <string_view>

namespace quorvel {

constexpr char16_t FoldAsciiCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// True when the name's bytes begin with `prefix`, ASCII case ignored.
bool BeginsWithFolded(std::string_view name, std::u16string_view prefix);

// The position of the first mark whose letter equals `letter` (case folded),
// or -1 when no mark carries it. That mark's FirstIndex is the first entry of
// the letter group, because the first mark of a letter in either case is the
// first entry whose name begins with it.
std::int32_t FindLetterMark(const Catalog& catalog, Category kind, char16_t letter);

// The position of the first name, in table order, that begins with `prefix`
// (ASCII case ignored), or -1 when none does. Names in name order (the
// catalogue's, which the index records) are searched by halving: the names that
// begin with the prefix stand together, the first of them where the prefix
// would go. Otherwise only the runs whose mark carries the prefix's first
// character are compared: every name that begins with that character lies in
// one of them, whatever the table's order.
std::int32_t FindNameBeginningWith(const Catalog& catalog, Category kind, std::u16string_view prefix);

} // namespace quorvel
