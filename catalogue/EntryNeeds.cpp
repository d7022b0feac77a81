/*
 * Works out which structures and constants must accompany a catalogue entry, and in what order.
 * Load builds two name-to-position maps; PieceOf uses them to turn the names in an entry's needs
 * text into positions. Plan then walks the structures through Visit, optionally gathers the
 * constants of the enumerations involved, and puts the entry itself last. Load has to run before
 * Plan can add anything, and the catalogue must outlive this object, which keeps a pointer to it
 * and views of its names.
 */
#include "catalogue/EntryNeeds.h"

#include <algorithm>
#include <set>
#include <utility>

namespace quorvel {

namespace {

// Name -> position; a constant by its identifier (a typed constant's name
// carries its type clause after a blank). The first of equal names wins.
std::unordered_map<std::string_view, std::int32_t> PositionsByName(const Catalog& catalog, Category kind,
                                                                   bool firstWord) {
    std::unordered_map<std::string_view, std::int32_t> out;
    const std::int32_t count = catalog.Count(kind);
    out.reserve(static_cast<std::size_t>(count));
    for (std::int32_t p = 0; p < count; ++p) {
        std::string_view name = catalog.Name(kind, p);
        // A name such as "LIMIT As Long" is keyed as "LIMIT"; without a blank, find gives npos and
        // the whole name stays.
        if (firstWord)
            name = name.substr(0, name.find(' '));
        if (!name.empty())
            out.emplace(name, p);
    }
    return out;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t blank = s.find(' ', start);
        const std::size_t end = blank == std::string_view::npos ? s.size() : blank;
        // Skipping empty stretches means that doubled, leading or trailing blanks never produce an
        // empty word.
        if (end > start)
            out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

// Cuts at ';' and then at blanks: "T RECT POINT;E Mode A B" gives the groups {T, RECT, POINT} and
// {E, Mode, A, B}. The words are views into the piece.
std::vector<std::vector<std::string_view>> SplitNeedsPiece(std::string_view piece) {
    std::vector<std::vector<std::string_view>> groups;
    std::size_t start = 0;
    while (start <= piece.size()) {
        const std::size_t cut = piece.find(';', start);
        const std::size_t end = cut == std::string_view::npos ? piece.size() : cut;
        auto words = Words(piece.substr(start, end - start));
        // Empty groups and those starting with "-" are dropped, so PieceOf may read group[0]
        // without a test.
        if (!words.empty() && words[0] != "-")
            groups.push_back(std::move(words));
        if (cut == std::string_view::npos)
            break;
        start = cut + 1;
    }
    return groups;
}

void EntryNeeds::Load(const Catalog& catalog) {
    // The first catalogue stays for good; later calls do nothing, even with another one.
    if (catalog_)
        return;
    types_ = PositionsByName(catalog, Category::Types, false);
    constants_ = PositionsByName(catalog, Category::Constants, true);
    // Set last, because this pointer marks the maps as ready: if building them throws, the object
    // still counts as not loaded.
    catalog_ = &catalog;
}

// Names that the maps do not hold are skipped silently. Needs a loaded catalogue, which Plan
// checks before calling.
EntryNeeds::Piece EntryNeeds::PieceOf(EntryRef entry) const {
    Piece piece;
    for (const auto& group : SplitNeedsPiece(catalog_->Needs(entry.kind, entry.index))) {
        if (group[0] == "T") {
            for (std::size_t w = 1; w < group.size(); ++w)
                if (auto it = types_.find(group[w]); it != types_.end())
                    piece.structures.push_back(it->second);
        } else if (group[0] == "E" && group.size() > 1) {
            std::vector<std::int32_t> members;
            // Word 1 is the enumeration's name, so its members start at word 2.
            for (std::size_t w = 2; w < group.size(); ++w)
                if (auto it = constants_.find(group[w]); it != constants_.end())
                    members.push_back(it->second);
            // Pushed even when no member was found, so that enums and enumNames keep matching
            // indexes.
            piece.enums.push_back(std::move(members));
            piece.enumNames.push_back(group[1]);
        }
    }
    return piece;
}

// Depth first: a structure goes out after every structure it contains. `seen`
// also breaks a cycle, which no stored catalogue has.
void EntryNeeds::Visit(std::int32_t structure, std::vector<char>& seen, std::vector<EntryRef>& out) const {
    if (structure < 0 || static_cast<std::size_t>(structure) >= seen.size() ||
        seen[static_cast<std::size_t>(structure)])
        return;
    // Marked before the descent, so a structure that leads back to itself is stopped by the check
    // above instead of recursing without end.
    seen[static_cast<std::size_t>(structure)] = 1;
    // The loop binds to a member of the temporary Piece, which keeps the whole Piece alive until
    // the loop ends.
    for (std::int32_t inner : PieceOf({Category::Types, structure}).structures)
        Visit(inner, seen, out);
    out.push_back({Category::Types, structure});
}

// If A contains B and B contains C, the plan for A is C, B, then any constants, then A.
std::vector<EntryRef> EntryNeeds::Plan(EntryRef entry, bool constants) const {
    std::vector<EntryRef> out;
    // A constant needs nothing else; it, an entry out of range, or a call before Load gives back
    // just the entry.
    if (!catalog_ || entry.kind == Category::Constants || entry.index < 0 ||
        entry.index >= catalog_->Count(entry.kind)) {
        out.push_back(entry);
        return out;
    }
    const Piece own = PieceOf(entry);
    // One set of marks serves the whole plan, so a structure needed along two paths is added once,
    // at its first place.
    std::vector<char> seen(static_cast<std::size_t>(catalog_->Count(Category::Types)), 0);
    if (entry.kind == Category::Types)
        seen[static_cast<std::size_t>(entry.index)] = 1; // the entry comes last, as itself
    for (std::int32_t s : own.structures)
        Visit(s, seen, out);
    if (constants) {
        // The entry's own enumerations first, then those of its structures in
        // the order they are added.
        std::vector<Piece> sources{own};
        // At this point out holds only the needed structures, as the entry is appended at the end,
        // so its own piece is not read twice.
        for (const EntryRef& s : out)
            sources.push_back(PieceOf(s));
        std::set<std::string_view> enumsDone;
        std::vector<EntryRef> consts;
        std::set<std::int32_t> constSeen;
        for (const Piece& p : sources)
            for (std::size_t g = 0; g < p.enums.size(); ++g) {
                // An enumeration is taken from the first source that names it; a later list under
                // the same name is ignored, even if its members differ.
                if (!enumsDone.insert(p.enumNames[g]).second)
                    continue;
                for (std::int32_t c : p.enums[g])
                    if (constSeen.insert(c).second)
                        consts.push_back({Category::Constants, c});
            }
        out.insert(out.end(), consts.begin(), consts.end());
    }
    out.push_back(entry);
    return out;
}

} // namespace quorvel
