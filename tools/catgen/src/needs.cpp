/*
 * Builds, for each declaration and structure row, one text piece naming the structures and
 * enumeration constants the row needs. NeedsPieces goes over the declarations and then the types:
 * it gathers a row's structures, from the recorded uses or by scanning the texts with
 * StructuresUsed, finds its enumerations, and lets Piece format both. All rows share one record of
 * dropped values and one list of gaps, judged only after both passes, so a single failure covers
 * gaps of either kind. Pieces leave in entry order, which the pairing by position relies on.
 */
#include "needs.hpp"
#include "model.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

namespace catgen {
namespace {


bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// What a row takes: the enumerations of its parameters or members.
std::vector<const Json*> EnumsOfRow(const Metadata& md, const Json& def, bool record) {
    return record ? MemberEnumerations(md, def) : ParameterEnumerations(md, def);
}

// One piece: "T NAME NAME; E ENUM CONST CONST; E ...", each group left out when empty,
// "-" when the row needs nothing.
// An enumeration none of whose values is catalogued gets no group.
std::string Piece(const std::vector<std::string>& structures, const std::vector<const Json*>& enums,
                  const std::set<std::string>& constants, const std::map<std::string, std::string>& vbNames,
                  const std::map<std::string, std::set<std::string>>& notInEnum,
                  const std::map<std::string, std::string>& leftOut,
                  std::map<std::string, std::set<std::string>>& dropped, std::vector<std::string>& gaps) {
    std::string piece;
    if (!structures.empty()) {
        piece = "T";
        for (const auto& s : structures)
            piece += " " + s;
    }
    // Two parameters of one row can take the same enumeration. It is recognised by the address of
    // its metadata object, and its group is written once.
    std::set<const Json*> seen;
    for (const Json* e : enums) {
        if (!seen.insert(e).second)
            continue;
        const std::string enumName = (*e)["Name"].get<std::string>();
        std::string group;
        // Values listed here for the enumeration are passed over entirely: they are neither
        // written, nor counted as dropped, nor reported as gaps.
        const auto mend = notInEnum.find(enumName);
        for (const auto& v : (*e)["Values"]) {
            const std::string name = v["Name"].get<std::string>();
            if (mend != notInEnum.end() && mend->second.count(name))
                continue;
            // `constants` holds catalogue names while the metadata gives C names, so the name is
            // translated before the lookup: with INPUT mapped to INPUT_, it is INPUT_ that is
            // looked up and written.
            const auto renamed = vbNames.find(name);
            const std::string& vb = renamed == vbNames.end() ? name : renamed->second;
            // The order of the tests matters: a catalogued value is written even if it also has a
            // reason for being left out, and only a value with neither becomes a gap.
            if (constants.count(vb)) {
                group += " " + vb;
            } else if (auto why = leftOut.find(name); why != leftOut.end()) {
                // Kept as a set under the reason, so a value dropped from many rows counts once in
                // the report.
                dropped[why->second].insert(name);
            } else {
                gaps.push_back(enumName + "." + name);
            }
        }
        // The separator is needed only after an earlier group: a structure followed by an
        // enumeration gives "T RECT; E NAME A B", an enumeration alone "E NAME A B".
        if (!group.empty())
            piece += (piece.empty() ? "E " : "; E ") + enumName + group;
    }
    return piece.empty() ? "-" : piece; // no piece of a catalogue text is empty
}

} // namespace

std::vector<std::string> StructuresUsed(const std::string& text, const std::map<std::string, int>& known,
                                        const std::string& self) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line, '\n');) {
        const size_t first = line.find_first_not_of(' ');
        // The test looks at the first non-blank character, so an indented comment line is skipped
        // too.
        if (first == std::string::npos || line[first] == '\'')
            continue;
        // In "  rc As RECT" the match is at 4, the name starts at 8 and ends at 12, giving RECT.
        // The name stops at the first character that cannot belong to it, so "RECT()" gives RECT
        // as well. The search then goes on from the name, which finds further parameters on the
        // same line.
        for (size_t at = 0; (at = line.find(" As ", at)) != std::string::npos;) {
            at += 4;
            size_t end = at;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            const std::string name = line.substr(at, end - at);
            // `known` filters out built-in types such as Long. The linear search keeps the order
            // of first use, which a set would lose.
            if (name != self && known.count(name) && std::find(out.begin(), out.end(), name) == out.end())
                out.push_back(name);
        }
    }
    return out;
}

std::set<const Json*> EnumsTaken(const Metadata& md, const NeedsSources& sources) {
    std::set<const Json*> out;
    for (const auto& [name, fn] : sources.functions)
        for (const Json* e : EnumsOfRow(md, *fn, false))
            out.insert(e);
    for (const auto& [name, def] : sources.records)
        for (const Json* e : EnumsOfRow(md, *def, true))
            out.insert(e);
    return out;
}

std::string NeedsPieces(const Metadata& md, const NeedsSources& sources,
                        const std::map<std::string, std::string>& constantsLeftOut, const NeedsInput& in,
                        std::vector<std::string>& declarationPieces, std::vector<std::string>& typePieces) {
    std::map<std::string, int> typeNames;
    for (size_t i = 0; i < in.types.size(); ++i)
        typeNames[in.types[i].name] = static_cast<int>(i);
    std::set<std::string> constants;
    // Only the part before the first space is the name; without a space, find returns npos and
    // substr keeps the whole text.
    for (const auto& name : in.constants)
        constants.insert(name.substr(0, name.find(' ')));

    std::vector<std::string> missing;
    std::map<std::string, std::set<std::string>> dropped; // values the constants left out, by reason
    size_t withStructures = 0, withEnums = 0;
    // Appends exactly one piece for each entry, "-" included, since a skipped row would shift the
    // pairing of those after it. With `records` set, a structure's own name is left out of what
    // its texts use.
    auto kind = [&](const std::vector<NeedsInput::Entry>& entries, std::vector<std::string>& pieces, bool records) {
        for (const auto& entry : entries) {
            const std::string& name = entry.name;
            std::vector<std::string> structures;
            auto add = [&](const std::string& s) {
                if (std::find(structures.begin(), structures.end(), s) == structures.end())
                    structures.push_back(s);
            };
            if (entry.modelled) {
                for (const auto& s : entry.uses)
                    if (typeNames.count(s) && !(records && s == name))
                        add(s);
            } else {
                // The same structure usually stands in the texts of several dialects; `add` keeps
                // its first occurrence.
                for (const auto& t : entry.texts)
                    for (const auto& s : StructuresUsed(t, typeNames, records ? name : std::string()))
                        add(s);
            }
            for (const auto& s : entry.takes)
                if (typeNames.count(s))
                    add(s);
            std::vector<const Json*> enums;
            if (entry.modelled) {
                enums = entry.enums;
            } else if (records) {
                // A row without metadata keeps an empty enumeration list, so its piece can name
                // structures only.
                if (auto it = sources.records.find(name); it != sources.records.end())
                    enums = EnumsOfRow(md, *it->second, true);
            } else if (auto it = sources.functions.find(name); it != sources.functions.end()) {
                enums = EnumsOfRow(md, *it->second, false);
            }
            withStructures += !structures.empty();
            withEnums += !enums.empty();
            pieces.push_back(Piece(structures, enums, constants, in.constantNames, in.notInEnum, constantsLeftOut, dropped, missing));
        }
    };
    kind(in.declarations, declarationPieces, false);
    kind(in.types, typePieces, true);
    // By now the pieces of both kinds have been appended, so after this exception the two output
    // vectors are filled but must not be used.
    if (!missing.empty()) {
        std::string list;
        // The message gives the full count but lists at most 20 names.
        for (size_t i = 0; i < missing.size() && i < 20; ++i)
            list += " " + missing[i];
        throw std::runtime_error(
            std::to_string(missing.size()) +
            " values of enumerations that catalogued rows take are neither catalogued nor reported:" + list);
    }
    std::string line = std::to_string(withStructures) + " rows need structures, " +
                       std::to_string(withEnums) +
                       " take enumerations; enumeration values left out of the pieces with their constants:";
    // The map is ordered by reason, so equal input gives the same report.
    for (const auto& [why, n] : dropped)
        line += "\n  " + why + ": " + std::to_string(n.size());
    return line;
}

} // namespace catgen
