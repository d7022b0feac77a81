#include "catalogue/NameSearch.h"

#include "catalogue/CatalogIndex.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quorvel {

bool BeginsWithFolded(std::string_view name, std::u16string_view prefix) {
    if (name.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto c = static_cast<char16_t>(static_cast<unsigned char>(name[i]));
        if (FoldAsciiCase(c) != FoldAsciiCase(prefix[i]))
            return false;
    }
    return true;
}

std::int32_t FindLetterMark(const Catalog& catalog, Category kind, char16_t letter) {
    const char16_t folded = FoldAsciiCase(letter);
    const std::int32_t marks = catalog.MarkCount(kind);
    for (std::int32_t m = 0; m < marks; ++m) {
        if (FoldAsciiCase(catalog.Mark(kind, m).Letter) == folded)
            return m;
    }
    return -1;
}

std::int32_t FindNameBeginningWith(const Catalog& catalog, Category kind, std::u16string_view prefix) {
    const std::int32_t size = catalog.Count(kind);
    if (prefix.empty())
        return size == 0 ? -1 : 0;
    if (catalog.NamesInOrder(kind)) {
        std::int32_t low = 0, high = size; // the first name not before the prefix
        while (low < high) {
            const std::int32_t middle = low + (high - low) / 2;
            if (catalog_index::NameBefore(catalog.Name(kind, middle), prefix))
                low = middle + 1;
            else
                high = middle;
        }
        return low < size && BeginsWithFolded(catalog.Name(kind, low), prefix) ? low : -1;
    }
    const char16_t folded = FoldAsciiCase(prefix[0]);
    const std::int32_t marks = catalog.MarkCount(kind);
    for (std::int32_t m = 0; m < marks; ++m) {
        const LetterMark mark = catalog.Mark(kind, m);
        if (FoldAsciiCase(mark.Letter) != folded)
            continue;
        // A run reaches from its mark to the next mark, the last one to the end.
        const std::int32_t end = m + 1 < marks ? catalog.Mark(kind, m + 1).FirstIndex : size;
        for (std::int32_t p = mark.FirstIndex; p < end; ++p) {
            if (BeginsWithFolded(catalog.Name(kind, p), prefix))
                return p;
        }
    }
    return -1;
}

std::int32_t FindExportBeginningWith(const Catalog& catalog, Category kind, std::u16string_view prefix) {
    if (prefix.empty())
        return -1;
    std::int32_t low = 0, high = catalog.ExportCount(kind); // the first export not before the prefix
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (catalog_index::NameBefore(catalog.Export(kind, catalog.ExportOrder(kind, middle)), prefix))
            low = middle + 1;
        else
            high = middle;
    }
    if (low >= catalog.ExportCount(kind))
        return -1;
    const std::int32_t entry = catalog.ExportOrder(kind, low);
    return BeginsWithFolded(catalog.Export(kind, entry), prefix) ? entry : -1;
}

namespace {

// A part folded to the bytes a name holds: false when it holds a character no
// byte of a name can equal.
bool FoldedBytes(std::u16string_view part, std::string& bytes) {
    bytes.clear();
    for (const char16_t c : part) {
        if (c > 0xFF)
            return false;
        bytes.push_back(static_cast<char>(FoldAsciiCase(c)));
    }
    return true;
}

// Bytes folded as FoldAsciiCase folds characters.
const std::array<unsigned char, 256>& FoldTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] =
                static_cast<unsigned char>(FoldAsciiCase(static_cast<char16_t>(c)));
        return t;
    }();
    return table;
}

bool HoldsFolded(std::string_view name, std::string_view folded, const std::array<unsigned char, 256>& fold) {
    const std::size_t m = folded.size();
    if (m == 0)
        return true;
    if (name.size() < m)
        return false;
    const auto first = static_cast<unsigned char>(folded[0]);
    for (std::size_t i = 0, last = name.size() - m; i <= last; ++i) {
        if (fold[static_cast<unsigned char>(name[i])] != first)
            continue;
        std::size_t k = 1;
        while (k < m &&
               fold[static_cast<unsigned char>(name[i + k])] == static_cast<unsigned char>(folded[k]))
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

} // namespace

bool ContainsFolded(std::string_view name, std::u16string_view part) {
    std::string folded;
    return FoldedBytes(part, folded) && HoldsFolded(name, folded, FoldTable());
}

namespace {

// The bytes of `block` from `from` on where the part may begin: each byte
// whose value with 0x20 set equals `first` with 0x20 set (the letter in
// either case, and for other characters one more byte, which the comparison
// after rules out). Eight bytes are tested at a time.
const char* NextCandidate(const char* from, const char* end, unsigned char first) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const std::uint64_t target = kOnes * (first | 0x20u);
    while (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        const std::uint64_t x = (word | kOnes * 0x20u) ^ target; // a zero byte where a candidate stands
        if ((x - kOnes) & ~x & kHighs)
            break;
        from += 8;
    }
    for (; from < end; ++from)
        if ((static_cast<unsigned char>(*from) | 0x20u) == (first | 0x20u))
            return from;
    return end;
}

} // namespace

namespace {

// How rare a folded byte is in the catalogue's names, roughly: the rarest
// byte of a part is looked for first, so fewer places need comparing.
int Rarity(unsigned char c) {
    static constexpr char kCommonFirst[] = "_etaoinsrlcdhmup0fg1wy2b3v45k6x789jqz";
    for (int i = 0; kCommonFirst[i]; ++i)
        if (static_cast<unsigned char>(kCommonFirst[i]) == c)
            return i;
    return static_cast<int>(sizeof kCommonFirst); // punctuation and the rest: rarer still
}

} // namespace

void FindNamesContaining(const Catalog& catalog, Category kind, std::u16string_view part,
                         std::vector<std::int32_t>& found) {
    found.clear();
    std::string folded;
    if (!FoldedBytes(part, folded))
        return;
    const auto& fold = FoldTable();
    const std::int32_t count = catalog.Count(kind);
    if (folded.empty()) {
        for (std::int32_t p = 0; p < count; ++p)
            found.push_back(p);
        return;
    }
    if (count == 0)
        return;
    // The names are the pieces of one text, in order (the catalogue checks
    // that as it opens): that text is scanned at once for the part's rarest
    // byte, the part compared where it stands, and a match counted when it
    // lies within one name, found by galloping forward from the last.
    std::size_t anchor = 0;
    for (std::size_t i = 1; i < folded.size(); ++i)
        if (Rarity(static_cast<unsigned char>(folded[i])) > Rarity(static_cast<unsigned char>(folded[anchor])))
            anchor = i;
    const auto anchorByte = static_cast<unsigned char>(folded[anchor]);
    const std::size_t m = folded.size();
    const std::string_view lastName = catalog.Name(kind, count - 1);
    const char* const end = lastName.data() + lastName.size();
    std::int32_t p = 0;
    std::string_view name = catalog.Name(kind, 0);
    const auto startOf = [&](std::int32_t q) { return catalog.Name(kind, q).data(); };
    const char* at = name.data() + anchor;
    while (at < end) {
        at = NextCandidate(at, end, anchorByte);
        if (at >= end)
            break;
        const char* start = at - anchor;
        // The bytes there first, then the name that holds them.
        if (static_cast<std::size_t>(end - start) < m)
            break;
        std::size_t k = 0;
        while (k < m && fold[static_cast<unsigned char>(start[k])] == static_cast<unsigned char>(folded[k]))
            ++k;
        if (k < m) {
            ++at;
            continue;
        }
        if (start >= name.data() + name.size()) {
            // The last name that begins at or before `start`.
            std::int32_t low = p, high = p, step = 1;
            for (;;) {
                high = low + step;
                if (high >= count || startOf(high) > start)
                    break;
                low = high;
                step *= 2;
            }
            high = std::min(high, count);
            while (high - low > 1) {
                const std::int32_t middle = low + (high - low) / 2;
                (startOf(middle) <= start ? low : high) = middle;
            }
            p = low;
            name = catalog.Name(kind, p);
        }
        if (start < name.data() || static_cast<std::size_t>(name.data() + name.size() - start) < m) {
            ++at; // across the end of a name
            continue;
        }
        found.push_back(p);
        if (++p >= count)
            break;
        name = catalog.Name(kind, p);
        at = name.data() + anchor;
    }
}

SearchText SearchTextOf(std::u16string_view typed) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!typed.empty() && blank(typed.front()))
        typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back()))
        typed.remove_suffix(1);
    SearchText search{typed};
    const std::size_t lineBreak = typed.find_first_of(u"\r\n");
    if (lineBreak != std::u16string_view::npos) {
        search.text = typed.substr(0, lineBreak);
        while (!search.text.empty() && blank(search.text.back()))
            search.text.remove_suffix(1);
        search.firstLineOnly = true;
    }
    return search;
}

} // namespace quorvel
