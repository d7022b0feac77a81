// Reading the calls a programmer writes beside the rows, in a VB 6 or VBA 7 standard module,
// as the dialect reads them: each variable's declared type, each Declare's parameters
// (ByVal or ByRef, and their type), what every argument then passes (a value of the
// parameter's type, the address of a variable, or the pointer a variable holds, with the
// entry that gave it). Each argument becomes one C++ assertion against the C prototype,
// which the mingw-w64 compiler of the architecture decides (`kCallsPrelude`).
// Written apart from the generator, so that one mistake cannot hide in both.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "c_probe.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {

// How the module is read: VB 6 (32-bit), or VBA 7 with Win64 false or true.
enum class CallsDialect { Vb6, Vba32, Vba64 };

Arch ArchOf(CallsDialect d);
const char* CallsDialectName(CallsDialect d); // "VB 6", "VBA 7 (Win64 false)", ...

// The rows the calls are read against, as the dialect compiles them (for VBA 7, the
// branch of the architecture): Declares and Types by lower-case name, and the constants.
struct CallRows {
    std::map<std::string, VbDeclaration> declarations;
    std::map<std::string, VbRecord> records;
    std::set<std::string> constants;       // lower case: numeric constants
    std::set<std::string> stringConstants; // lower case
};

// One argument against its C parameter: `assertion` is a C++ static_assert line.
struct ArgumentCheck {
    std::string where; // "File.bas:12: GetWindowRect argument 2 (lpRect)"
    std::string what;  // what VB passes: "the address of a RECT", "a 4-byte value", ...
    std::string assertion;
};

struct CallsReading {
    std::vector<std::string> problems; // what VB itself refuses, or what the reader cannot read
    std::vector<ArgumentCheck> checks;
    int calls = 0; // calls of catalogued declarations
};

// Reads `source` (a standard module's text) named `file`.
CallsReading ReadCalls(const std::string& source, const std::string& file, const CallRows& rows,
                       CallsDialect dialect);

// The C function a Declare calls: its Alias, except where the headers define the export as
// a macro over the C library (kernel32's RtlMoveMemory is memmove, with the same parameters).
std::string CFunctionOf(const VbDeclaration& d);

// The templates the assertions use (C++17, after the Windows headers).
extern const char* const kCallsPrelude;

} // namespace catalogue_data
