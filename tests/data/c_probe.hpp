// Asks the mingw-w64 C compiler about the catalogue without running anything: one
// batch of _Static_assert lines compiled after the Windows headers, errors read back
// by line.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plumbing.hpp"
#include "toolchain.hpp"

namespace catalogue_data {

bool CrossCompilerAvailable();

struct ProbeResult {
  bool compiled = false;  // the compiler ran and reported by line
  std::map<size_t, std::vector<std::string>> errors;  // line index -> messages
};

enum class Arch { I686, X86_64 };

// The compiler a probe runs: by default i686-w64-mingw32-gcc on C with the configured
// headers; the x86-64 compiler and C++ take their own headers when `includeDir` is empty.
struct ProbeCompiler {
  std::string command = "i686-w64-mingw32-gcc";
  std::string extension = ".c";
  std::string includeDir = QV_MINGW_INCLUDE_DIR;
  std::string preamble;  // source text between the headers and the checks
  std::string headers;   // the #include lines to check against, when not the catalogue's own
};

// The defines and #include lines every probe starts with.
std::string HeaderPrelude();

// Compiles the lines after the Windows headers with the mingw-w64 compiler of `arch`;
// with `cxxPrelude`, as C++17 after that prelude.
ProbeResult CompileChecks(const std::vector<std::string>& lines, Arch arch = Arch::I686,
                          const char* cxxPrelude = nullptr);
ProbeResult CompileChecks(const std::vector<std::string>& lines, const ProbeCompiler& compiler);

// What a layout probe found: lines that name a member C lacks (padding, union stand-ins
// and bit-field words a VB record has; never a size line) are covered by the offsets
// around them; every other error is a failure, given as "label: message".
struct LayoutVerdict {
  size_t vbOnly = 0;
  std::vector<std::string> failures;
};
LayoutVerdict ReadLayoutProbe(const ProbeResult& probe, const std::vector<std::string>& labels);

// Every identifier of the Windows headers as the compiler of `arch` preprocesses them
// (C++ mode): a name missing here has no declaration to check against.
std::set<std::string> HeaderIdentifiers(Arch arch);
// The C name of a structure or constant the catalogue names `name` on `arch`: the name
// itself where the headers have it, else without the trailing underscore the catalogue
// gives a name VB cannot take as it is (INPUT_, CHOOSECOLOR_ beside ChooseColor).
std::string CNameOf(const std::string& name, Arch arch);

// The C expression of the size a record `cName` has in every dialect: `sizeof(cName)`, but
// for a record whose file format packs it tighter than mingw-w64 declares it (the 22-byte
// WmfPlaceableFileHeader, which gcc makes 24) the end of its last member, rounded up to
// that packing; its offsets stay C's.
std::string CSizeOf(const std::string& cName);
using catgen::IdentifiersIn;

// The exports of lib<lib>.a in `folder` (the import libraries of `arch`), each with its
// stdcall argument bytes (-1 where it has none: cdecl, or any export on x86-64); `found`
// says whether the library is there.
std::map<std::string, int> LibraryExports(Arch arch, const std::string& folder, const std::string& lib, bool& found);

// The C structure a VB.NET x64 record of shared name `name` stands for: the wide NAMEW
// where the headers have one (WIN32_FIND_DATA is WIN32_FIND_DATAW), else NAME.
std::string WideStructureName(const std::string& name, const std::set<std::string>& identifiers);

using catgen::RunCommand;

}  // namespace catalogue_data
