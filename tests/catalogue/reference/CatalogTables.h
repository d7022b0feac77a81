#pragma once
// The catalogue as whole tables in memory: three entry tables with first-letter
// indexes, built from the stored texts by four loading passes, and the dialect
// switch that runs the passes again. The program reads its catalogue in place
// through the index (Catalog.h); these passes stay as the reference that the
// tests hold the index to, entry by entry.
//
// Splitting rules shared by every pass:
//   - a text is cut at every CR LF (both characters, in that order);
//   - the piece after the last CR LF is padding (0 to 3 NULs), never an entry;
//   - trimming removes blanks (U+0020) at both ends only; tabs and NULs stay.
// A pass never writes outside its table: pieces beyond its entries are ignored.

#include "catalogue/Catalog.h"
#include "catalogue/CatalogText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct CatalogEntry {
    std::u16string Name;
    std::u16string Text; // every line ends in CR LF; empty for an empty record
    std::int32_t Index = 0;
};

using EntryTable = std::vector<CatalogEntry>;
using LetterIndex = std::vector<LetterMark>;

class CatalogTables {
  public:
    explicit CatalogTables(CatalogReader reader);

    EntryTable DeclarationTable;
    EntryTable ConstantTable;
    EntryTable TypeTable;
    LetterIndex DeclarationLetters;
    LetterIndex ConstantLetters;
    LetterIndex TypeLetters;

    // The table and letter index of a category position; null for any other value.
    const EntryTable* TableFor(std::int16_t category) const;
    const LetterIndex* LettersFor(std::int16_t category) const;

    // The passes.
    void LoadNames(EntryTable& table, LetterIndex& letters, std::string_view type);
    void LoadLineTexts(EntryTable& table, std::string_view type);
    void LoadRecordTexts(EntryTable& table, std::string_view type, int id);
    void LoadCutTexts(EntryTable& table, std::string_view type, int id);

    // The start-up build: names and VB 6 texts of all three kinds.
    void Build();
    // Rewrites the declaration and structure texts in the syntax at dialect
    // position d (0 VB 6, 1 VB.NET, 2 VBA 7, 3 VB.NET x64); any other value runs no pass.
    // VBA 7 entries may span lines (#If Win64 blocks), so both of its texts go
    // through the record pass.
    void SwitchDialect(std::int16_t dialect);

  private:
    // Build state shared by the passes; each pass starts it afresh.
    std::int32_t EntryCounter = 0;
    std::int32_t MarkCounter = 0;
    std::u16string PreviousLetter;
    void ResetBuildState();

    // Reads a text and cuts it into its pieces (the final padding piece dropped).
    void ReadPieces(std::string_view type, int id);
    void ReleaseWorkingValues();

    CatalogReader reader_;
    std::u16string resourceText_;
    std::vector<std::u16string_view> pieces_;
};

// Cuts text at every CR LF. The piece after the last CR LF is not returned.
std::vector<std::u16string_view> SplitCatalogPieces(std::u16string_view text);
// Removes blanks at both ends only.
std::u16string_view TrimBlanks(std::u16string_view s);

} // namespace quorvel
