// What a mingw-w64 import library says about each of its exports: the export's
// name, its stdcall argument bytes (i386 `_Name@N`), whether it is code or data, the
// DLL the import binds to and whether it binds by ordinal. Read from the archive's
// members themselves (dlltool's long import objects and the short ones of other
// tools), not from its symbol index, so that the DLL of every export is known: an
// umbrella library such as libmincore.a binds hundreds of DLLs.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace catgen::study {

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

}  // namespace catgen::study
