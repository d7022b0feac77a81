// The plumbing that the generator and the data checks share: running a command, whole
// files, the mingw-w64 toolchain of each architecture and the symbols of its import
// libraries. Nothing here renders a row; it only reads what the toolchain says.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <functional>
#include <string>
#include <string_view>

namespace catgen {

// The architectures the catalogue is written for: 32-bit x86 (VB 6, VB.NET, VBA 7's
// 32-bit branch) and x86-64 (VBA 7's 64-bit branch, VB.NET x64).
enum class Arch { X86, X64 };

// Runs `command` through the shell and returns what it writes to standard output.
// `status` gets its exit code, or -1 when it did not exit normally (a signal).
std::string RunCommand(const std::string& command, int* status = nullptr);

// The whole file, or an empty string when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Calls `each` with every identifier of a C text (a preprocessor's output), in order.
void ForEachIdentifier(const std::string& text, const std::function<void(std::string_view)>& each);

// Every identifier of a (preprocessed) C text.
std::set<std::string> IdentifiersIn(const std::string& text);

// "i686-w64-mingw32" or "x86_64-w64-mingw32": the prefix of the mingw-w64 tools.
std::string Triplet(Arch arch);

// The toolchain's import library folder for `arch`, as its C compiler reports it, or
// an empty string when that compiler is missing.
std::string LibraryFolder(Arch arch);

// The exports of the mingw-w64 import libraries of one architecture, read from each
// archive's symbol index. On x86 a stdcall export is `_Name@N` (N argument bytes) and a
// cdecl one `_Name`; on x86-64 every export is its undecorated name.
class ImportLibraries {
 public:
  ImportLibraries(std::string folder, Arch arch) : folder_(std::move(folder)), arch_(arch) {}

  bool Exists(const std::string& lib);
  // Argument bytes of the stdcall export `name` of `lib` ("gdi32"); x86 only.
  std::optional<int> StdcallBytes(const std::string& lib, const std::string& name);
  // True when the x86 library exports `name` undecorated (cdecl).
  bool HasCdecl(const std::string& lib, const std::string& name);
  // True when the library exports `name` at all (on x86-64: by its own name).
  bool Exports(const std::string& lib, const std::string& name);
  // The ordinal by which the import library binds `name`, when it binds it by ordinal.
  std::optional<int> ImportOrdinal(const std::string& lib, const std::string& name);
  // Every export of `lib` with its stdcall bytes (-1 where it has none).
  const std::map<std::string, int>& All(const std::string& lib);

 private:
  struct Symbols {
    bool present = false;
    std::map<std::string, int> exports;  // name -> stdcall bytes, -1 for cdecl / x86-64
    std::map<std::string, int> ordinal;  // exports the library imports by ordinal
  };
  Symbols& Load(const std::string& lib);
  std::string folder_;
  Arch arch_;
  std::map<std::string, Symbols> libs_;
};

}  // namespace catgen
