#include "catalogue/EntryNeeds.h"

#include <algorithm>
#include <set>
#include <utility>

namespace quorvel {

namespace {

// Name -> table position; a constant by its identifier (a typed constant's
// name carries its type clause after a blank).
std::unordered_map<std::u16string_view, std::int32_t> PositionsByName(const EntryTable& table,
                                                                      bool firstWord) {
    std::unordered_map<std::u16string_view, std::int32_t> out;
    out.reserve(table.size());
    for (const CatalogEntry& e : table) {
        std::u16string_view name = e.Name;
        if (firstWord)
            name = name.substr(0, name.find(u' '));
        if (!name.empty())
            out.emplace(name, e.Index);
    }
    return out;
}

std::vector<std::u16string_view> Words(std::u16string_view s) {
    std::vector<std::u16string_view> out;
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t blank = s.find(u' ', start);
        const std::size_t end = blank == std::u16string_view::npos ? s.size() : blank;
        if (end > start)
            out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

std::vector<std::vector<std::u16string_view>> SplitNeedsPiece(std::u16string_view piece) {
    std::vector<std::vector<std::u16string_view>> groups;
    std::size_t start = 0;
    while (start <= piece.size()) {
        const std::size_t cut = piece.find(u';', start);
        const std::size_t end = cut == std::u16string_view::npos ? piece.size() : cut;
        auto words = Words(piece.substr(start, end - start));
        if (!words.empty() && words[0] != u"-")
            groups.push_back(std::move(words));
        if (cut == std::u16string_view::npos)
            break;
        start = cut + 1;
    }
    return groups;
}

EntryNeeds::EntryNeeds(CatalogReader reader) : reader_(std::move(reader)) {}

void EntryNeeds::Load(const Catalog& catalog) {
    if (loaded_)
        return;
    const auto types = PositionsByName(catalog.TypeTable, false);
    const auto constants = PositionsByName(catalog.ConstantTable, true);
    auto read = [&](int id, std::size_t entries) {
        const std::u16string text = reader_("NEEDS", id);
        std::vector<Piece> pieces(entries);
        const auto split = SplitCatalogPieces(text);
        for (std::size_t i = 0; i < split.size() && i < entries; ++i) {
            for (const auto& group : SplitNeedsPiece(split[i])) {
                if (group[0] == u"T") {
                    for (std::size_t w = 1; w < group.size(); ++w)
                        if (auto it = types.find(group[w]); it != types.end())
                            pieces[i].structures.push_back(it->second);
                } else if (group[0] == u"E" && group.size() > 1) {
                    std::vector<std::int32_t> members;
                    for (std::size_t w = 2; w < group.size(); ++w)
                        if (auto it = constants.find(group[w]); it != constants.end())
                            members.push_back(it->second);
                    pieces[i].enums.push_back(std::move(members));
                    pieces[i].enumNames.emplace_back(group[1]);
                }
            }
        }
        return pieces;
    };
    declarations_ = read(100, catalog.DeclarationTable.size());
    structures_ = read(101, catalog.TypeTable.size());
    loaded_ = true;
}

const EntryNeeds::Piece* EntryNeeds::PieceOf(EntryRef entry) const {
    const auto& pieces = entry.kind == Category::Declarations ? declarations_
                         : entry.kind == Category::Types      ? structures_
                                                              : declarations_;
    if (entry.kind == Category::Constants || entry.index < 0 ||
        static_cast<std::size_t>(entry.index) >= pieces.size())
        return nullptr;
    return &pieces[static_cast<std::size_t>(entry.index)];
}

// Depth first: a structure goes out after every structure it contains. `seen`
// also breaks a cycle, which no stored catalogue has.
void EntryNeeds::Visit(std::int32_t structure, std::vector<char>& seen, std::vector<EntryRef>& out) const {
    if (structure < 0 || static_cast<std::size_t>(structure) >= structures_.size() ||
        seen[static_cast<std::size_t>(structure)])
        return;
    seen[static_cast<std::size_t>(structure)] = 1;
    for (std::int32_t inner : structures_[static_cast<std::size_t>(structure)].structures)
        Visit(inner, seen, out);
    out.push_back({Category::Types, structure});
}

std::vector<EntryRef> EntryNeeds::Plan(EntryRef entry, bool constants) const {
    std::vector<EntryRef> out;
    const Piece* own = PieceOf(entry);
    if (!own) {
        out.push_back(entry);
        return out;
    }
    std::vector<char> seen(structures_.size(), 0);
    if (entry.kind == Category::Types)
        seen[static_cast<std::size_t>(entry.index)] = 1; // the entry comes last, as itself
    for (std::int32_t s : own->structures)
        Visit(s, seen, out);
    if (constants) {
        // The entry's own enumerations first, then those of its structures in
        // the order they are added.
        std::vector<const Piece*> sources{own};
        for (const EntryRef& s : out)
            sources.push_back(&structures_[static_cast<std::size_t>(s.index)]);
        std::set<std::u16string_view> enumsDone;
        std::vector<EntryRef> consts;
        std::set<std::int32_t> constSeen;
        for (const Piece* p : sources)
            for (std::size_t g = 0; g < p->enums.size(); ++g) {
                if (!enumsDone.insert(p->enumNames[g]).second)
                    continue;
                for (std::int32_t c : p->enums[g])
                    if (constSeen.insert(c).second)
                        consts.push_back({Category::Constants, c});
            }
        out.insert(out.end(), consts.begin(), consts.end());
    }
    out.push_back(entry);
    return out;
}

} // namespace quorvel
