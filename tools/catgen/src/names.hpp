// Names as VB sees them: keywords of both dialects, the catalogue's name order,
// and the catalogue names of entries.
#pragma once
#include <string>
#include <string_view>

namespace catgen {

// True when `word` is a keyword (or reserved statement word) of VB 6 or VB.NET,
// compared without regard to case.
bool IsKeyword(std::string_view word);

// The catalogue's name order: letters without regard to case, and
// blank < underscore < digits < letters; a prefix sorts first.
bool NameLess(std::string_view a, std::string_view b);

std::string Lower(std::string_view s);


// A parameter or member name that VB accepts: leading underscores dropped,
// keywords get a trailing underscore.
// Empty when nothing usable is left.
std::string VbMemberName(std::string_view raw);

// The catalogue name of a structure, constant or function whose C name is `cName`: a VB
// keyword gets a trailing underscore (INPUT is INPUT_, select is select_), in every
// dialect.
std::string VbEntryName(std::string_view cName);

}  // namespace catgen
