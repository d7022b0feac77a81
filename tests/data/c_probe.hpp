// Asks the mingw-w64 C compiler about the catalogue without running anything: one
// batch of _Static_assert lines compiled after the Windows headers, errors read back
// by line.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace catalogue_data {

bool CrossCompilerAvailable();

struct ProbeResult {
  bool compiled = false;  // the compiler ran and reported by line
  std::map<size_t, std::vector<std::string>> errors;  // line index -> messages
};

enum class Arch { I686, X86_64 };

struct ProbeOptions {
  bool unicode = false;  // UNICODE defined: a plain name (WIN32_FIND_DATA) means the wide structure
  bool cxx = false;      // compiled as C++ (g++), for checks that take a function's parameter types
  std::string prelude;   // code between the headers and the lines
};

// Compiles the lines after the Windows headers with the mingw-w64 compiler of `arch`.
ProbeResult CompileChecks(const std::vector<std::string>& lines, Arch arch = Arch::I686,
                          const ProbeOptions& options = {});

// Every identifier of the Windows headers as the compiler of `arch` preprocesses them
// (C++ mode): a name missing here has no declaration to check against.
std::set<std::string> HeaderIdentifiers(Arch arch);

// Runs a command and returns its standard output (and error output, when asked).
std::string RunCommand(const std::string& command, int* status = nullptr);

}  // namespace catalogue_data
