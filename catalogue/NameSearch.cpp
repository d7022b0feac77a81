/*
 * Answers find-as-you-type lookups over one kind of catalogue entry. The prefix search halves the
 * table when the catalogue reports its names in order, and otherwise scans only the letter runs
 * its marks delimit; both routes accept a name through the same folded comparison. Nothing is kept
 * between calls.
 */
#include "catalogue/NameSearch.h"

#include "catalogue/CatalogIndex.h"

namespace quorvel {

bool BeginsWithFolded(std::string_view name, std::u16string_view prefix) {
    if (name.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Going through unsigned char matters where char is signed: byte 0xE9 would otherwise
        // widen to 0xFFE9 and never equal character 0xE9.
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
    // Returning here also keeps prefix[0] below valid.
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
        // Halving yields only the place where the prefix would go, perhaps the table's end or a
        // name that merely sorts after it.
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

} // namespace quorvel
