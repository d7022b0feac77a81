#pragma once
// The catalogue the program reads: names, texts in every dialect, first-letter
// marks and what each entry needs, all read in place from the stored texts
// through their index (CatalogIndex.h). Opening it checks the index once and
// parses no text; a name or a text is found by its record when it is asked
// for, so the catalogue is ready at once at any size and a dialect switch only
// changes which table is read.
//
// The engine knows nothing of the window system: it is handed a CatalogSource.
// Positions are 32-bit: a kind holds as many names as its texts do.

#include "catalogue/CatalogText.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// Kinds by their position in the category list.
enum class Category : std::int16_t { Declarations = 0, Constants = 1, Types = 2 };
// Syntaxes by their position in the dialect list.
enum class Dialect : std::int16_t { VB6 = 0, VBNet = 1, VBA7 = 2, VBNet64 = 3 };

// The start of a run of names that begin with the same character.
struct LetterMark {
    char16_t Letter = u' '; // first character of the run's names; blank for empty names
    std::int32_t FirstIndex = 0;
    friend bool operator==(const LetterMark&, const LetterMark&) = default;
};

class Catalog {
  public:
    explicit Catalog(CatalogSource source);

    // Reads the index and the texts it names and checks them: the index's
    // header, every table inside the index and every piece inside its text.
    // Throws MissingCatalogText or DamagedCatalogText; the catalogue is then
    // empty. Until it is open, every kind is empty.
    void Open();
    bool IsOpen() const { return open_; }

    // The kind at a category position, if it is one.
    static bool IsCategory(std::int32_t position) { return position >= 0 && position <= 2; }
    static bool IsDialect(std::int32_t position) { return position >= 0 && position <= 3; }

    // How many names a kind holds.
    std::int32_t Count(Category kind) const;
    // The name at a position: its stored bytes (ASCII), trimmed; empty outside the kind.
    std::string_view Name(Category kind, std::int32_t position) const;
    // The runs of names by first character, in table order.
    std::int32_t MarkCount(Category kind) const;
    LetterMark Mark(Category kind, std::int32_t mark) const;
    // Whether the kind's names stand in name order (catalog_index::NameRank),
    // as the index says.
    bool NamesInOrder(Category kind) const;

    // The entry's text in a dialect, as the loading passes give it: every line
    // ends in CR LF, a VB.NET declaration without its leading "Public ", a
    // record's LF-joined lines each on a line of its own. Empty for an entry
    // its dialect's text has no piece for, or a position outside the kind.
    std::u16string EntryText(Category kind, std::int32_t position, Dialect dialect) const;
    // The stored piece that text is made of, in place.
    std::string_view TextPiece(Category kind, std::int32_t position, Dialect dialect) const;
    // The entry's NEEDS piece (EntryNeeds.h), in place; empty where there is none.
    std::string_view Needs(Category kind, std::int32_t position) const;

  private:
    struct Table {
        std::string_view text;         // the stored text the pieces lie in
        const char* records = nullptr; // pieces × (start, end)
        std::int32_t pieces = 0;
        std::uint32_t form = 0;
        bool Piece(std::int32_t position, std::string_view& piece) const;
    };
    struct Kind {
        std::int32_t count = 0;
        Table names;
        const char* marks = nullptr;
        std::int32_t markCount = 0;
        std::array<Table, 4> texts;
        Table needs;
        bool inOrder = false;
    };
    const Kind* KindOf(Category kind) const;
    void Check(std::string_view index);

    CatalogSource source_;
    bool open_ = false;
    std::array<Kind, 3> kinds_{};
};

} // namespace quorvel
