/*
 * Runs toolchain commands, scans C text for identifiers and decodes mingw-w64 import archives into
 * lists of exports. ReadImportArchive works in two passes: the first walks the members, settling
 * short import objects at once and storing the COFF objects; the second looks up each stored
 * export's DLL through symbols that may be defined in other members, so it can start only when all
 * are read. ImportLibraries puts a cache in front, and its queries all go through Load.
 */
#include "plumbing.hpp"

#include <cstdint>
#include <vector>
#include <functional>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace catgen {

std::string RunCommand(const std::string& command, int* status) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // The output has been read to its end first, so the child cannot block on a full pipe while
  // pclose waits for it.
  const int rc = pclose(pipe);
  if (status) *status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// A missing file and an empty one look alike to the caller; ReadImportArchive tells an archive by
// its signature instead.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The views passed to `each` point into `text` and last only as long as it does; IdentifiersIn
// copies them into strings for that reason.
void ForEachIdentifier(const std::string& text, const std::function<void(std::string_view)>& each) {
  auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  for (size_t i = 0; i < text.size();) {
    if (start(text[i])) {
      size_t j = i;
      while (j < text.size() && (start(text[j]) || (text[j] >= '0' && text[j] <= '9'))) ++j;
      each(std::string_view(text).substr(i, j - i));
      i = j;
    } else {
      ++i;
    }
  }
}

std::set<std::string> IdentifiersIn(const std::string& text) {
  std::set<std::string> names;
  ForEachIdentifier(text, [&](std::string_view id) { names.emplace(id); });
  return names;
}

std::string Triplet(Arch arch) { return arch == Arch::X86 ? "i686-w64-mingw32" : "x86_64-w64-mingw32"; }

std::string LibraryFolder(Arch arch) {
  int status = -1;
  std::string out = RunCommand(Triplet(arch) + "-gcc -print-file-name=libkernel32.a 2>/dev/null", &status);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // gcc prints the bare file name back when it cannot find the library, so only an absolute path
  // counts as an answer.
  if (status != 0 || out.empty() || out[0] != '/') return {};
  return out.substr(0, out.rfind('/'));
}

namespace {

// Reads a little-endian number of up to 4 bytes: 4C 01 gives 0x14C. The caller must have checked
// that the bytes exist. The uint8_t cast keeps a byte of 0x80 or more from being sign-extended
// over the higher bits.
uint32_t Le(const std::string& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(d[at + i]);
  return v;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A NUL-terminated string at `at`, never read past `end`.
std::string CString(const std::string& d, size_t at, size_t end) {
  if (at >= end) return {};
  const size_t stop = d.find('\0', at);
  // A COFF name that fills its 8-byte field, such as ".idata$4", has no NUL, so the nearer of NUL
  // and `end` closes it.
  return d.substr(at, std::min(stop == std::string::npos ? end : stop, end) - at);
}

struct Section {
  std::string name;
  size_t data = 0, size = 0;  // raw data, as offsets into the archive
};

// COFF also uses negative section numbers, for absolute and debugging symbols; readers therefore
// test for `section > 0` before taking a symbol as defined here.
struct Symbol {
  std::string name;
  uint32_t value = 0;
  int section = 0;  // 1-based; 0 undefined
  bool external = false;
};

// One COFF member, as much of it as an import object needs.
struct Object {
  uint16_t machine = 0;
  std::vector<Section> sections;
  std::vector<Symbol> symbols;
  const Section* Find(const std::string& name) const {
    for (const auto& s : sections)
      if (s.name == name) return &s;
    return nullptr;
  }
};

// Decodes the 20-byte header, the 40-byte section headers and the 18-byte symbol records of the
// member in [at, end). When it returns false, `o` may be partly filled and must be discarded.
bool ReadObject(const std::string& d, size_t at, size_t end, Object& o) {
  if (at + 20 > end) return false;
  o.machine = static_cast<uint16_t>(Le(d, at, 2));
  const uint32_t sections = Le(d, at + 2, 2), symbolTable = Le(d, at + 8, 4), symbols = Le(d, at + 12, 4),
                 optional = Le(d, at + 16, 2);
  for (uint32_t i = 0; i < sections; ++i) {
    const size_t h = at + 20 + optional + size_t(i) * 40;
    if (h + 40 > end) return false;
    Section s;
    s.name = CString(d, h, h + 8);
    s.size = Le(d, h + 16, 4);
    // File offsets in the member count from its own start; adding `at` makes them offsets into the
    // whole archive.
    s.data = at + Le(d, h + 20, 4);
    if (s.size && s.data + s.size > end) return false;
    o.sections.push_back(s);
  }
  const size_t table = at + symbolTable, strings = table + size_t(symbols) * 18;
  // The string table follows the symbol table directly, so this one check covers every symbol
  // record read below.
  if (symbols && strings > end) return false;
  for (uint32_t i = 0; i < symbols; ++i) {
    const size_t s = table + size_t(i) * 18;
    Symbol sym;
    // Four zero bytes mean a long name: the next four give its offset from the start of the string
    // table. Otherwise the name stands in the 8 bytes themselves.
    sym.name = Le(d, s, 4) == 0 ? CString(d, strings + Le(d, s + 4, 4), end) : CString(d, s, s + 8);
    sym.value = Le(d, s + 8, 4);
    // The signed cast turns 0xFFFF into -1; as 65535 an absolute symbol would pass for a defined
    // one.
    sym.section = static_cast<int16_t>(Le(d, s + 12, 2));
    sym.external = uint8_t(d[s + 16]) == 2;  // IMAGE_SYM_CLASS_EXTERNAL
    o.symbols.push_back(sym);
    // Auxiliary records have the size of a symbol but are none. Skipping them means that positions
    // in `o.symbols` are not COFF symbol indexes.
    i += uint8_t(d[s + 17]);  // auxiliary records
  }
  return true;
}

// "__imp__AbortDoc@4" (i386) or "__imp_AbortDoc" (x86-64) -> AbortDoc, 4.
ImportedExport Undecorate(std::string symbol, bool i386) {
  ImportedExport e;
  // On i386 "_AbortDoc@4" loses one underscore, then "@4" becomes 4 stdcall bytes and AbortDoc
  // remains. The suffix counts only when it is all digits, so other names containing @ stay whole;
  // x86-64 names are not changed.
  if (i386 && !symbol.empty() && symbol[0] == '_') symbol.erase(0, 1);
  const size_t at = symbol.rfind('@');
  if (i386 && at != std::string::npos && at > 0 && at + 1 < symbol.size() &&
      symbol.find_first_not_of("0123456789", at + 1) == std::string::npos) {
    e.stdcall = std::stoi(symbol.substr(at + 1));
    symbol.erase(at);
  }
  e.name = symbol;
  return e;
}

}  // namespace

ImportArchive ReadImportArchive(const std::string& path) {
  ImportArchive archive;
  const std::string d = ReadWholeFile(path);
  if (d.compare(0, 8, "!<arch>\n") != 0) return archive;
  archive.present = true;

  // An export the library has both ways (libnewdev.a: `_UpdateDriverForPlugAndPlayDevicesW`
  // and `_UpdateDriverForPlugAndPlayDevicesW@20`) is the stdcall one.
  auto keep = [&](const ImportedExport& e) {
    auto [it, added] = archive.exports.emplace(e.name, e);
    if (!added && !it->second.stdcall && e.stdcall) it->second = e;
  };
  std::vector<Object> objects;
  std::map<std::string, size_t> definedIn;  // external symbol -> object index
  std::set<std::string> dlls;
  // Each member has a 60-byte header, with its name in the first 16 bytes and its size in decimal
  // at offset 48.
  for (size_t at = 8; at + 60 <= d.size();) {
    const std::string name = d.substr(at, 16);
    const size_t size = std::strtoul(d.substr(at + 48, 10).c_str(), nullptr, 10);
    const size_t body = at + 60, end = std::min(d.size(), body + size);
    // Members start at even offsets, so a size of 5 advances by 6. This stands before the
    // `continue` statements below, which would otherwise loop on the same member.
    at = body + size + (size & 1);
    if (name.rfind("/ ", 0) == 0 || name.rfind("// ", 0) == 0) continue;  // symbol index, long names
    // Machine 0 with a section count of 0xFFFF marks the short form, so this test must come before
    // ReadObject takes the member for a COFF object.
    if (end - body >= 20 && Le(d, body, 2) == 0 && Le(d, body + 2, 2) == 0xFFFF) {
      // A short import object: header, then the symbol name and the DLL name.
      archive.machine = static_cast<uint16_t>(Le(d, body + 6, 2));
      const uint32_t type = Le(d, body + 18, 2);
      const std::string symbol = CString(d, body + 20, end);
      ImportedExport e = Undecorate(symbol, archive.machine == 0x14c);
      // The DLL name starts after the symbol's NUL. The offset uses the decorated `symbol`, since
      // the name in `e` may be shorter.
      e.dll = CString(d, body + 20 + symbol.size() + 1, end);
      e.data = (type & 3) != 0;  // IMPORT_OBJECT_DATA or _CONST
      // Name type 0 means import by ordinal; for other types the field at 16 is only a hint.
      if (((type >> 2) & 7) == 0) e.ordinal = static_cast<int>(Le(d, body + 16, 2));
      dlls.insert(Lower(e.dll));
      keep(e);
      continue;
    }
    Object o;
    if (!ReadObject(d, body, end, o)) continue;
    if (o.machine == 0x14c || o.machine == 0x8664) archive.machine = o.machine;
    // objects.size() is the index `o` is about to get, so its symbols are registered before the
    // push_back. Where two members define a symbol, the first is kept.
    for (const auto& sym : o.symbols)
      if (sym.external && sym.section > 0) definedIn.emplace(sym.name, objects.size());
    objects.push_back(std::move(o));
  }

  // dlltool's long form: an export's object refers to the library's head object
  // (`__head_lib32_libgdi32_a`), which refers to the object whose .idata$7 holds the
  // DLL's name (`__lib32_libgdi32_a_iname`).
  std::function<std::string(size_t, int)> dllOf = [&](size_t index, int depth) -> std::string {
    const Object& o = objects[index];
    for (const auto& sym : o.symbols) {
      const bool iname = sym.name.size() > 6 && sym.name.compare(sym.name.size() - 6, 6, "_iname") == 0;
      if (iname && sym.section > 0 && size_t(sym.section) <= o.sections.size()) {
        const Section& sec = o.sections[sym.section - 1];
        return CString(d, sec.data + sym.value, sec.data + sec.size);
      }
    }
    // The depth bounds the recursion even if objects refer to each other in a circle. The two
    // steps allowed at the start are just enough for export to head object to name object.
    if (depth == 0) return {};
    for (const auto& sym : o.symbols) {
      if (sym.section != 0 || (sym.name.find("head_") == std::string::npos && sym.name.find("_iname") == std::string::npos))
        continue;
      auto it = definedIn.find(sym.name);
      if (it != definedIn.end() && it->second != index) {
        std::string dll = dllOf(it->second, depth - 1);
        if (!dll.empty()) return dll;
      }
    }
    return {};
  };

  const bool i386 = archive.machine == 0x14c;
  for (size_t index = 0; index < objects.size(); ++index) {
    const Object& o = objects[index];
    for (const auto& sym : o.symbols) {
      // Only objects that define an `__imp_` symbol describe an import, which is what leaves
      // static code out.
      if (!sym.external || sym.section <= 0 || sym.name.rfind("__imp_", 0) != 0) continue;
      const std::string decorated = sym.name.substr(6);
      ImportedExport e = Undecorate(decorated, i386);
      // A function's object also defines the call thunk under the decorated name; without one, the
      // export is a variable.
      e.data = std::none_of(o.symbols.begin(), o.symbols.end(),
                            [&](const Symbol& t) { return t.external && t.section > 0 && t.name == decorated; });
      e.dll = dllOf(index, 2);
      // By ordinal: the lookup entry's top bit set and no hint/name entry (.idata$6 absent,
      // or empty as binutils' dlltool writes it for a NONAME export).
      const Section* lookup = o.Find(".idata$4");
      const Section* hintName = o.Find(".idata$6");
      if ((!hintName || hintName->size == 0) && lookup && lookup->size >= 4) {
        // A lookup entry is 4 bytes on i386 and 8 on x86-64, and its top bit lies in the last 4.
        // For ordinal 730 on x86-64 the bytes are DA 02, five zeros and 80: the upper half reads
        // 0x80000000, the first two bytes 730.
        const size_t width = i386 ? 4 : 8;
        if (lookup->size >= width && (Le(d, lookup->data + width - 4, 4) & 0x80000000u))
          e.ordinal = static_cast<int>(Le(d, lookup->data, 2));
      }
      if (!e.dll.empty()) dlls.insert(Lower(e.dll));
      keep(e);
    }
  }
  archive.dlls.assign(dlls.begin(), dlls.end());
  return archive;
}

// The exports of each library come from its members, as ReadImportArchive reads them; a
// variable (data) is not a function a declaration can call.
ImportLibraries::Symbols& ImportLibraries::Load(const std::string& lib) {
  auto it = libs_.find(lib);
  if (it != libs_.end()) return it->second;
  // A library that cannot be read is cached too, with `present` false, so it is not tried again.
  // References into the map stay valid while other libraries are loaded.
  Symbols& symbols = libs_[lib];
  const ImportArchive archive = ReadImportArchive(folder_ + "/lib" + lib + ".a");
  symbols.present = archive.present;
  for (const auto& [name, e] : archive.exports) {
    if (e.ordinal) symbols.ordinal[name] = *e.ordinal;
    // Variables get no entry, so Exports answers false for them. On x86-64 the value is -1 for
    // every function.
    if (!e.data) symbols.exports[name] = arch_ == Arch::X86 && e.stdcall ? *e.stdcall : -1;
  }
  return symbols;
}

bool ImportLibraries::Exists(const std::string& lib) { return Load(lib).present; }

std::optional<int> ImportLibraries::StdcallBytes(const std::string& lib, const std::string& name) {
  const Symbols& s = Load(lib);
  auto it = s.exports.find(name);
  // Zero is a real answer, for a stdcall function without arguments (`_Name@0`); nullopt covers
  // cdecl, unknown names and x86-64.
  if (arch_ != Arch::X86 || it == s.exports.end() || it->second < 0) return std::nullopt;
  return it->second;
}

bool ImportLibraries::HasCdecl(const std::string& lib, const std::string& name) {
  const Symbols& s = Load(lib);
  auto it = s.exports.find(name);
  // The architecture test is needed because x86-64 exports carry -1 as well.
  return arch_ == Arch::X86 && it != s.exports.end() && it->second < 0;
}

bool ImportLibraries::Exports(const std::string& lib, const std::string& name) {
  return Load(lib).exports.count(name) != 0;
}

std::optional<int> ImportLibraries::ImportOrdinal(const std::string& lib, const std::string& name) {
  const Symbols& s = Load(lib);
  auto it = s.ordinal.find(name);
  if (it == s.ordinal.end()) return std::nullopt;
  return it->second;
}

// The reference points into the cache and lasts as long as this object; an unreadable library
// gives an empty map.
const std::map<std::string, int>& ImportLibraries::All(const std::string& lib) { return Load(lib).exports; }

}  // namespace catgen
