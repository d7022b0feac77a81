#include "catalogue/NameSearch.h"

namespace quorvel {

bool BeginsWithFolded(std::u16string_view name, std::u16string_view prefix) {
    if (name.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (FoldAsciiCase(name[i]) != FoldAsciiCase(prefix[i]))
            return false;
    }
    return true;
}

std::int32_t FindLetterMark(const LetterIndex& letters, char16_t letter) {
    const char16_t folded = FoldAsciiCase(letter);
    for (std::size_t m = 0; m < letters.size(); ++m) {
        if (FoldAsciiCase(letters[m].Letter) == folded)
            return static_cast<std::int32_t>(m);
    }
    return -1;
}

std::int32_t FindNameBeginningWith(const EntryTable& table, const LetterIndex& letters,
                                   std::u16string_view prefix) {
    if (prefix.empty())
        return table.empty() ? -1 : 0;
    const char16_t folded = FoldAsciiCase(prefix[0]);
    const std::size_t size = table.size();
    for (std::size_t m = 0; m < letters.size(); ++m) {
        if (FoldAsciiCase(letters[m].Letter) != folded)
            continue;
        // A run reaches from its mark to the next mark, the last one to the end.
        std::size_t first = static_cast<std::size_t>(letters[m].FirstIndex);
        std::size_t end = m + 1 < letters.size() ? static_cast<std::size_t>(letters[m + 1].FirstIndex) : size;
        if (end > size)
            end = size;
        for (std::size_t p = first; p < end; ++p) {
            if (BeginsWithFolded(table[p].Name, prefix))
                return table[p].Index;
        }
    }
    return -1;
}

} // namespace quorvel
