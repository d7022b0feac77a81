// What an entry needs besides itself: the structures its texts use and the
// enumerations whose constants its parameters or members take. Written as the
// NEEDS resources, one piece per declaration (NEEDS 100) and per structure
// (NEEDS 101), paired by position with DECLARATIONS 100 and TYPES 100.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "metadata.hpp"

namespace catgen {

// The metadata behind the overlay's rows, by catalogue name: they take the enumerations of
// the export or record they stand for. Rows without one (overlay rows the metadata lacks)
// still get the structures their texts name.
struct NeedsSources {
    std::map<std::string, const Json*> functions; // declaration name -> metadata function
    std::map<std::string, const Json*> records;   // structure name -> metadata record
};

// The enumerations that the parameters of the functions and the members of the
// records of `sources` take.
std::set<const Json*> EnumsTaken(const Metadata& md, const NeedsSources& sources);

// The catalogue's rows in catalogue order, as the needs are computed from them: every
// constant's name, and each declaration's and structure's name with its texts in the
// four dialects (VB 6, VB.NET, VBA 7, VB.NET x64).
struct NeedsInput {
    struct Entry {
        std::string name;
        std::vector<std::string> texts;
        std::vector<std::string> takes = {}; // structures the model says it takes beyond those its texts name
        // A row the generator wrote: the types its texts name, as the emitters wrote them, in
        // the order of the texts (`texts` then stay empty).
        bool modelled = false;
        std::vector<std::string> uses = {};
        std::vector<const Json*> enums = {}; // a modelled row: the enumerations it takes
    };
    std::vector<std::string> constants;
    std::map<std::string, std::string> constantNames; // C name -> catalogue name, where they differ (INPUT_)
    std::map<std::string, std::set<std::string>> notInEnum; // enumeration -> values that do not belong to it
    std::vector<Entry> declarations, types;
};

// The pieces of NEEDS 100 (one per declaration) and NEEDS 101 (one per structure). An
// enumeration's piece lists its catalogued values; a value that is not catalogued must be
// among `constantsLeftOut` (name -> reason, what the generator left out and reports),
// else it is a gap and the generator fails. Returns lines for the report.
std::string NeedsPieces(const Metadata& md, const NeedsSources& sources,
                        const std::map<std::string, std::string>& constantsLeftOut, const NeedsInput& in,
                        std::vector<std::string>& declarationPieces, std::vector<std::string>& typePieces);

// The structure names that the lines of `text` use ("As NAME", "As NAME()"),
// in order of first use, among `known`, leaving out `self`. Comment lines
// (beginning with ') name nothing.
std::vector<std::string> StructuresUsed(const std::string& text, const std::map<std::string, int>& known,
                                        const std::string& self);

} // namespace catgen
