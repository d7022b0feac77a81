#pragma once
// What an entry needs to compile besides itself, read from the NEEDS texts:
// NEEDS 100 pairs with DECLARATIONS 100, NEEDS 101 with TYPES 100. A piece is
// "-" (nothing), or groups joined by "; ":
//   T NAME NAME ...          the structures the entry's texts use directly;
//   E ENUM CONST CONST ...   an enumeration a parameter or member takes, with
//                            its catalogued constants.
// For example GetWindowPlacement: "T WINDOWPLACEMENT"; WINDOWPLACEMENT:
// "T POINT RECT; E WINDOWPLACEMENT_FLAGS WPF_SETMINPOSITION ...; E SHOW_WINDOW_CMD ...".
//
// The engine knows nothing of the window system: it is handed a CatalogReader.

#include "catalogue/Catalog.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel {

// One entry of the catalogue by its kind and table position.
struct EntryRef {
    Category kind = Category::Declarations;
    std::int32_t index = 0;
    friend bool operator==(const EntryRef&, const EntryRef&) = default;
    friend auto operator<=>(const EntryRef&, const EntryRef&) = default;
};

class EntryNeeds {
  public:
    explicit EntryNeeds(CatalogReader reader);

    // Reads both NEEDS texts and the names of `catalog`'s tables, once; later
    // calls do nothing. Throws MissingCatalogText.
    void Load(const Catalog& catalog);
    bool Loaded() const { return loaded_; }

    // What adding `entry` with what it needs adds, in an order that compiles:
    //   1. the structures it needs, directly or through other structures, each
    //      once and each before every structure that contains it;
    //   2. with `constants`, the constants of the enumerations that the entry
    //      and those structures take, grouped by enumeration, each once;
    //   3. the entry itself.
    // A constant needs nothing, so it comes alone. Names a piece gives that are
    // not in their table are passed over.
    std::vector<EntryRef> Plan(EntryRef entry, bool constants) const;

  private:
    struct Piece {
        std::vector<std::int32_t> structures;         // TypeTable positions
        std::vector<std::vector<std::int32_t>> enums; // ConstantTable positions, one list per enumeration
        std::vector<std::u16string> enumNames;
    };
    const Piece* PieceOf(EntryRef entry) const;
    void Visit(std::int32_t structure, std::vector<char>& seen, std::vector<EntryRef>& out) const;

    CatalogReader reader_;
    bool loaded_ = false;
    std::vector<Piece> declarations_, structures_;
};

// Cuts one NEEDS piece into its groups; each group's words in order, its kind
// letter first. "-" and an empty piece give none.
std::vector<std::vector<std::u16string_view>> SplitNeedsPiece(std::u16string_view piece);

} // namespace quorvel
