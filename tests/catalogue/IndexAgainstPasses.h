#pragma once
// The reference the index is held to: the catalogue read through its index
// against the loading passes (CatalogTables), for the tests and the fuzzer.

#include "catalogue/Catalog.h"
#include "tests/catalogue/reference/CatalogTables.h"

#include <string>

namespace quorvel::fixture {

inline std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// Where the catalogue read through its index parts from the loading passes
// run afresh for each dialect (the first `dialects`), or "" where it never
// does: every name, every text in each dialect and every mark, entry by entry.
inline std::string IndexDifference(const Catalog& catalog, const CatalogReader& reader,
                                   std::int16_t dialects = 4) {
    constexpr Category kKinds[] = {Category::Declarations, Category::Constants, Category::Types};
    for (std::int16_t d = 0; d < dialects; ++d) {
        CatalogTables passes(reader);
        passes.LoadNames(passes.DeclarationTable, passes.DeclarationLetters, "DECLARATIONS");
        passes.LoadNames(passes.ConstantTable, passes.ConstantLetters, "CONSTANTS");
        passes.LoadNames(passes.TypeTable, passes.TypeLetters, "TYPES");
        passes.LoadLineTexts(passes.ConstantTable, "CONSTANTS");
        passes.SwitchDialect(d);
        for (const Category kind : kKinds) {
            const EntryTable& table = *passes.TableFor(static_cast<std::int16_t>(kind));
            const LetterIndex& letters = *passes.LettersFor(static_cast<std::int16_t>(kind));
            const std::string where = "dialect " + std::to_string(d) + ", kind " +
                                      std::to_string(static_cast<int>(kind)) + ", entry ";
            if (catalog.Count(kind) != static_cast<std::int32_t>(table.size()))
                return where + "count: " + std::to_string(catalog.Count(kind)) + " names, the passes " +
                       std::to_string(table.size());
            for (std::int32_t i = 0; i < catalog.Count(kind); ++i) {
                const CatalogEntry& e = table[static_cast<std::size_t>(i)];
                if (WidenCatalogBytes(catalog.Name(kind, i)) != e.Name)
                    return where + std::to_string(i) + ": name " + std::string(catalog.Name(kind, i));
                const std::u16string text = catalog.EntryText(kind, i, static_cast<Dialect>(d));
                if (text != e.Text)
                    return where + std::to_string(i) + " (" + Narrow(e.Name) + "): text \"" + Narrow(text) +
                           "\", the passes \"" + Narrow(e.Text) + "\"";
            }
            if (catalog.MarkCount(kind) != static_cast<std::int32_t>(letters.size()))
                return where + "marks: " + std::to_string(catalog.MarkCount(kind));
            for (std::int32_t m = 0; m < catalog.MarkCount(kind); ++m)
                if (!(catalog.Mark(kind, m) == letters[static_cast<std::size_t>(m)]))
                    return where + "mark " + std::to_string(m);
        }
    }
    return "";
}

} // namespace quorvel::fixture
