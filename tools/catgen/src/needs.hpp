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

// The metadata behind the catalogued rows, by catalogue name. Rows without one
// (overlay rows the metadata lacks) still get the structures their texts name.
struct NeedsSources {
    std::map<std::string, const Json*> functions; // declaration name -> metadata function
    std::map<std::string, const Json*> records;   // structure name -> metadata record
};

// The enumerations that the parameters of the functions and the members of the
// records take: their values are catalogued whatever namespace holds them.
std::set<const Json*> EnumsTaken(const Metadata& md, const NeedsSources& sources);

// Reads the catalogue texts already written to `outDir` (names, then every
// dialect's texts of declarations and structures) and writes NEEDS_100.txt and
// NEEDS_101.txt there. An enumeration's piece lists its catalogued values; a value
// that is not catalogued must be among `constantsLeftOut` (name -> reason, what the
// generator left out and reports), else it is a gap and the generator fails.
// Returns lines for the report.
std::string WriteNeeds(const Metadata& md, const NeedsSources& sources,
                       const std::map<std::string, std::string>& constantsLeftOut, const std::string& outDir);

// The structure names that the lines of `text` use ("As NAME", "As NAME()"),
// in order of first use, among `known`, leaving out `self`. Comment lines
// (beginning with ') name nothing.
std::vector<std::string> StructuresUsed(const std::string& text, const std::map<std::string, int>& known,
                                        const std::string& self);

} // namespace catgen
