// The plumbing that the generator and the data checks share: running a command, whole
// files, the mingw-w64 toolchain of each architecture and the symbols of its import
// libraries. Nothing here renders a row; it only reads what the toolchain says.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// What a mingw-w64 import library says about each of its exports: the export's name,
// its stdcall argument bytes (i386 `_Name@N`), whether it is code or data, the DLL the
// import binds to and whether it binds by ordinal. Read from the archive's members
// themselves (dlltool's long import objects and the short ones of other tools), not from
// its symbol index, so that the DLL of every export is known: an umbrella library such as
// libmincore.a binds hundreds of DLLs.
struct ImportedExport {
  std::string name;            // undecorated: "AbortDoc"
  std::optional<int> stdcall;  // argument bytes of an i386 `_Name@N` export
  bool data = false;           // a variable: only `__imp_` names it, no call thunk
  std::string dll;             // the DLL the import binds, as written there ("GDI32.dll")
  std::optional<int> ordinal;  // set when the import binds by ordinal, not by name
};

struct ImportArchive {
  bool present = false;                         // the file exists and is an archive
  uint16_t machine = 0;                         // 0x14c i386, 0x8664 x86-64
  std::map<std::string, ImportedExport> exports;  // by undecorated name
  std::vector<std::string> dlls;                // every DLL it binds, lower case, sorted
};

// Reads one archive. Members that are not import objects (static code of libmingwex.a,
// libmsvcrt.a's helpers) are skipped; a malformed member is skipped, never read past.
ImportArchive ReadImportArchive(const std::string& path);

// The exports of the mingw-w64 import libraries of one architecture, each library read
// once by ReadImportArchive. On x86 a stdcall export is `_Name@N` (N argument bytes) and a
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
