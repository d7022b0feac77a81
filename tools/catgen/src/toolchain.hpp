// What the generator takes from the mingw-w64 toolchain's headers: the header set it
// reads (the prelude), which type names and constants the headers declare, where, and
// in what literal form, and the probes compiled against them (layouts, parameter widths,
// the x86-64 prototypes) that check the model. The import libraries' exports are read by
// plumbing.hpp. Values never come from here; the metadata gives them.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plumbing.hpp"

namespace catgen {

// The text every probe of the headers starts with: the macros and the #include lines of
// the headers every catalogue row is checked against, in order (headers/catalogue.h,
// read once; a missing file throws).
const std::string& CataloguePrelude();

enum class LiteralForm { None, Hex, Decimal };

struct HeaderFacts {
  std::map<std::string, LiteralForm> constantForms;  // names the headers define
  std::set<std::string> typeNames;                   // typedef names the headers declare
  std::map<std::string, std::string> aliases;         // "#define SetWindowLongPtrA SetWindowLongA"
  // The header file that defines a constant, and the one that first declares a
  // function or typedef name, for the constants' priority.
  std::map<std::string, std::string> constantHeader, declarationHeader;
  // Names the headers declare as functions, directly or through a macro (psapi.h's
  // EnumProcessModules is K32EnumProcessModules).
  std::set<std::string> functionNames;
};

// Preprocesses the catalogue headers with the toolchain's compiler; or another set of
// headers, given as the text that includes them.
HeaderFacts ScanHeaders(const std::string& includeFolder);
HeaderFacts ScanHeaders(const std::string& includeFolder, const std::string& prelude);
// The same facts of headers already preprocessed (`Preprocess`'s output).
HeaderFacts ScanPreprocessed(const std::string& text);

}  // namespace catgen

namespace catgen {

// How a line of a probe failed to compile.
enum class ProbeFailure { AssertionFailed, Undeclared, Other };

// The compiler of a probe: C, or C++ for the parameter widths, on 32-bit x86 or x86-64.
struct ProbeTarget {
  std::string arch = "i686";  // "i686" or "x86_64": the mingw-w64 compiler's prefix
  bool cxx = false;
};

// Compiles `lines` (one check each, usually a _Static_assert) after the catalogue
// headers with the target's compiler, without running anything; returns the failing
// lines by their index in `lines`.
std::map<size_t, ProbeFailure> CompileProbe(const std::string& includeFolder, const std::vector<std::string>& lines,
                                            const ProbeTarget& target = {});

// Starts compiling the headers of the probe targets the generator uses (i686 C and C++,
// x86-64 C) in the background, so that the first probes find them ready: each
// architecture with its own include folder, the one its probes name.
void PrepareProbes(const std::string& i686IncludeFolder, const std::string& x64IncludeFolder);

// The preprocessor's output of `source` (`-E -dD`: line markers and #define lines kept)
// for `target`, with `includeFolder` (when not empty) searched as a system folder.
std::string Preprocess(const std::string& source, const ProbeTarget& target, const std::string& includeFolder);

// C++ probe lines on the parameters of the declared function `function`, as the headers'
// prototype has them: that their widths in bytes are `widths` (one line for them all);
// that parameter `index` (from 0) is not `bytes` wide (a failing line names C's width).
std::string ParameterWidthsProbe(const std::string& function, const std::vector<int>& widths);
std::string ParameterNotWidthProbe(const std::string& function, int index, int bytes);

// The widths on x86-64 of each function's result (0: void) and parameters, in that order,
// as the x86-64 headers declare it: a C++ probe compiled with x86_64-w64-mingw32-g++
// names them in its diagnostics. A function the headers never name is not asked about;
// one they name but C++ cannot take the address of as one function (an overload, a
// name that is not a function) is `unanswered`.
struct X64Prototypes {
  std::map<std::string, std::vector<int>> widths;
  std::set<std::string> unanswered;
};
X64Prototypes X64PrototypeWidths(const std::vector<std::string>& functions);

}  // namespace catgen
