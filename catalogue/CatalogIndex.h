#pragma once
// The catalogue's index: where every name and every piece of every text lies
// in the stored texts, so that the program reads them in place and parses
// nothing at start-up. catgen writes it beside the texts (data/INDEX_100.bin,
// resource INDEX 100); a test holds the committed file to what the builder
// makes of the committed texts.
//
// The format: fixed-width records of unsigned 32-bit little-endian numbers
// ("u32"); offsets count bytes from the start of the index or of a text.
//
//   header, 32 bytes:  "QVIX", version (2), the index's size, the number of
//                      texts R, of tables T and of kinds K (3), two zeros
//   R texts, 24 bytes each:  type (16 bytes of ASCII, NUL-padded), id, size
//   K kinds, 64 bytes each, in category order (declarations, constants, types):
//       entries, names table, marks offset, marks count,
//       text table of each dialect (VB 6, VB.NET, VBA 7, VB.NET x64),
//       NEEDS table, 1 when the names stand in name order (NameRank), else 0,
//       DETAILS table, exports table, export order offset and count,
//       values offset and count;
//       a table number kNoTable where there is none, a count 0 where none
//   T tables, 16 bytes each:  text number, form, pieces P, records offset
//   records: P pairs (start, end) per table, the piece of entry p at
//            [start, end) of its text; entries from P on have no piece
//   marks: pairs (letter, first entry), one per run of names that begin with
//          the same byte (letter 32 for a run of empty names)
//   export order: the entries that have an export, one u32 each, in the name
//          order of their exports (declarations only)
//   values: one pair (value, form) per entry (constants only): the 32 bits VB
//          reads for an integral constant, and its ValueForm
//
// The DETAILS texts (one piece per entry, fields joined by '|', DetailsFormat.h)
// are the generator's facts about each entry; a kind without one has no
// details table. A declaration's export is read from its DETAILS piece, or
// where there is none from the Alias of its VB 6 line; a constant's value from
// its DETAILS piece, or where there is none from the literal of its line.
//
// A table's pieces lie in their text in order, so its 2P numbers never
// decrease: the reader checks that in one pass, with no parsing of texts.
// What a piece is depends on its table's form:
//   kPlain   the bytes as they are (names, trimmed; NEEDS pieces, untrimmed);
//   kLine    one line: the bytes, then CR LF (trimmed; VB.NET declarations
//            are the stored line less its first seven characters, "Public ");
//            a statement too long for one VB line continues on lines joined
//            by LF, each given CR LF as in a record;
//   kRecord  a record: lines joined by LF, each given CR LF (trimmed).

#include "catalogue/CatalogText.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::catalog_index {

inline constexpr char kMagic[4] = {'Q', 'V', 'I', 'X'};
inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::uint32_t kKinds = 3, kDialects = 4;
inline constexpr std::uint32_t kNoTable = 0xFFFFFFFFu;
inline constexpr std::uint32_t kHeaderSize = 32, kTextSize = 24, kKindSize = 64, kTableSize = 16;
inline constexpr std::size_t kTypeLength = 16;
enum Form : std::uint32_t { kPlain = 0, kLine = 1, kRecord = 2 };
// What a constant's value record holds.
enum ValueForm : std::uint32_t { kNoValue = 0, kInteger = 1, kString = 2, kFloat = 3 };

// The index's own resource.
inline constexpr std::string_view kIndexType = "INDEX";
inline constexpr int kIndexId = 100;

// Builds the index of the texts `texts` gives. A text it lacks
// (MissingCatalogText) is left out: its tables are absent. Small test
// catalogues rely on that; catgen always writes every text.
std::string Build(const CatalogSource& texts);

// The 32 bits VB reads from a constant's line "Const NAME [As Type] = literal"
// whose literal is an integer (a decimal, or &H with an optional type
// character), as the index records it; nothing for any other literal.
std::optional<std::int32_t> IntegerOfConstantLine(std::string_view line);

// The catalogue's name order, character by character: blank, underscore,
// digits, letters (either case alike), then every other character by its code;
// a name before every longer name it begins. catgen sorts the names so, and a
// kind whose names stand in this order is searched by halving (NameSearch.h).
constexpr int NameRank(char16_t c) {
    if (c == u' ')
        return 0;
    if (c == u'_')
        return 1;
    if (c >= u'0' && c <= u'9')
        return 2 + (c - u'0');
    if (c >= u'a' && c <= u'z')
        return 12 + (c - u'a');
    if (c >= u'A' && c <= u'Z')
        return 12 + (c - u'A');
    return 40 + c;
}

// True when the bytes of `a` come before those of `b` in name order.
inline bool NameLess(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int x = NameRank(static_cast<unsigned char>(a[i])),
                  y = NameRank(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// True when the name's bytes come before `text` in name order.
inline bool NameBefore(std::string_view name, std::u16string_view text) {
    const std::size_t common = std::min(name.size(), text.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int a = NameRank(static_cast<unsigned char>(name[i])), b = NameRank(text[i]);
        if (a != b)
            return a < b;
    }
    return name.size() < text.size();
}

// The u32 at `at`.
inline std::uint32_t ReadU32(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

} // namespace quorvel::catalog_index
