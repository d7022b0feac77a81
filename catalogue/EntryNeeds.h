#pragma once
// What an entry needs to compile besides itself, read from the NEEDS pieces
// through the catalogue's index: NEEDS 100 pairs with the declarations, NEEDS
// 101 with the structures. A piece is "-" (nothing), or groups joined by "; ":
//   T NAME NAME ...          the structures the entry's texts use directly;
//   E ENUM CONST CONST ...   an enumeration a parameter or member takes, with
//                            its catalogued constants.
// For example GetWindowPlacement: "T WINDOWPLACEMENT"; WINDOWPLACEMENT:
// "T POINT RECT; E WINDOWPLACEMENT_FLAGS WPF_SETMINPOSITION ...; E SHOW_WINDOW_CMD ...".
//
// A piece is read when a plan asks for it; only the names' lookups are built,
// on first use.

#include "catalogue/Catalog.h"

#include <cstdint>
#include <string_view>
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
    // Looks up, once, where `catalog`'s structures and constants are by name;
    // later calls do nothing. The catalogue must stay open while plans are made.
    void Load(const Catalog& catalog);
    bool Loaded() const { return catalog_ != nullptr; }

    // What adding `entry` with what it needs adds, in an order that compiles:
    //   1. the structures it needs, directly or through other structures, each
    //      once and each before every structure that contains it;
    //   2. with `constants`, the constants of the enumerations that the entry
    //      and those structures take, grouped by enumeration, each once;
    //   3. the entry itself.
    // A constant needs nothing, so it comes alone. Names a piece gives that are
    // not in their kind are passed over. Before Load, the entry comes alone.
    std::vector<EntryRef> Plan(EntryRef entry, bool constants) const;

  private:
    struct Piece {
        std::vector<std::int32_t> structures;         // structure positions
        std::vector<std::vector<std::int32_t>> enums; // constant positions, one list per enumeration
        std::vector<std::string_view> enumNames;
    };
    Piece PieceOf(EntryRef entry) const;
    void Visit(std::int32_t structure, std::vector<char>& seen, std::vector<EntryRef>& out) const;

    const Catalog* catalog_ = nullptr;
    std::unordered_map<std::string_view, std::int32_t> types_, constants_;
};

// Cuts one NEEDS piece into its groups; each group's words in order, its kind
// letter first. "-" and an empty piece give none.
std::vector<std::vector<std::string_view>> SplitNeedsPiece(std::string_view piece);

} // namespace quorvel
