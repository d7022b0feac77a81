#pragma once
// The in-memory catalogue: three entry tables with first-letter indexes, built
// from the stored texts by four loading passes, and the dialect switch.
//
// The engine knows nothing of the window system: it is handed a CatalogReader.
// Splitting rules shared by every pass:
//   - a text is cut at every CR LF (both characters, in that order);
//   - the piece after the last CR LF is padding (0 to 3 NULs), never an entry;
//   - trimming removes blanks (U+0020) at both ends only; tabs and NULs stay.
// A pass never writes outside its table: pieces beyond its entries are ignored.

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

struct LetterMark {
    char16_t Letter = u' '; // first character of the run's names; blank for empty names
    std::int32_t FirstIndex = 0;
};

// List positions are 16-bit signed, so a table never holds more entries than
// this; names beyond it are not loaded.
inline constexpr std::int32_t kMaxCatalogEntries = 32767;

using EntryTable = std::vector<CatalogEntry>;
using LetterIndex = std::vector<LetterMark>;

// Kinds by their position in the category list.
enum class Category : std::int16_t { Declarations = 0, Constants = 1, Types = 2 };
// Syntaxes by their position in the dialect list.
enum class Dialect : std::int16_t { VB6 = 0, VBNet = 1, VBA7 = 2, VBNet64 = 3 };

class Catalog {
  public:
    explicit Catalog(CatalogReader reader);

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

    // The text of one entry in one dialect, as the tables hold it after a switch to
    // that dialect: every line ends in CR LF. Empty for a position outside the table.
    // Constants read the same in every dialect.
    std::u16string EntryText(Category kind, std::int32_t position, Dialect dialect) const;

  private:
    // The dialect the tables' texts are in now.
    Dialect dialect_ = Dialect::VB6;
    // Another dialect's declaration and structure texts, read when first asked for.
    mutable Dialect otherDialect_ = Dialect::VB6;
    mutable bool otherRead_ = false;
    mutable EntryTable otherDeclarations_, otherTypes_;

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
