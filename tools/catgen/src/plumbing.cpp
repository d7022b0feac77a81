#include "plumbing.hpp"

#include <cstdint>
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
  const int rc = pclose(pipe);
  if (status) *status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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
  if (status != 0 || out.empty() || out[0] != '/') return {};
  return out.substr(0, out.rfind('/'));
}

namespace {

uint32_t Little(const std::string& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(d[at + i]);
  return v;
}

uint32_t BigEndian32(const std::string& d, size_t at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
         (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}

// The ordinal that an import member at `member` (its archive header) binds, if it
// binds by ordinal. A short import object (signature 0, 0xFFFF) says so in its name
// type; a long one (dlltool's) has no hint/name entry (.idata$6) and sets the top bit
// of its lookup entry (.idata$4; 64 bits wide on x86-64, the flag in the top bit).
std::optional<int> ImportedOrdinal(const std::string& d, size_t member, Arch arch) {
  const size_t at = member + 60;
  if (at + 20 > d.size()) return std::nullopt;
  if (Little(d, at, 2) == 0 && Little(d, at + 2, 2) == 0xFFFF) {
    const uint32_t type = Little(d, at + 18, 2);
    if (((type >> 2) & 7) == 0) return static_cast<int>(Little(d, at + 16, 2));  // IMPORT_ORDINAL: the hint
    return std::nullopt;
  }
  const int entry = arch == Arch::X86 ? 4 : 8;
  const uint32_t sections = Little(d, at + 2, 2), optional = Little(d, at + 16, 2);
  bool hintName = false;
  std::optional<uint32_t> low, high;
  for (uint32_t i = 0; i < sections; ++i) {
    const size_t h = at + 20 + optional + i * 40;
    if (h + 40 > d.size()) return std::nullopt;
    const std::string name = d.substr(h, 8).c_str();
    if (name == ".idata$6") hintName = true;
    const size_t raw = at + Little(d, h + 20, 4);
    if (name == ".idata$4" && Little(d, h + 16, 4) >= uint32_t(entry) && raw + entry <= d.size()) {
      low = Little(d, raw, 4);
      high = entry == 8 ? Little(d, raw + 4, 4) : *low;
    }
  }
  if (!hintName && low && (*high & 0x80000000u)) return static_cast<int>(*low & 0xFFFF);
  return std::nullopt;
}

}  // namespace

// The archive's first member ("/") is the GNU symbol index: a big-endian count, the
// members' offsets, then the NUL-terminated symbol names ("_AbortDoc@4", "__imp__...").
ImportLibraries::Symbols& ImportLibraries::Load(const std::string& lib) {
  auto it = libs_.find(lib);
  if (it != libs_.end()) return it->second;
  Symbols& symbols = libs_[lib];
  const std::string data = ReadWholeFile(folder_ + "/lib" + lib + ".a");
  if (data.size() < 72 || data.compare(0, 8, "!<arch>\n") != 0 || data[8] != '/' || data[9] != ' ') return symbols;
  symbols.present = true;
  const size_t body = 68;
  const uint32_t count = BigEndian32(data, body);
  const std::string imp = arch_ == Arch::X86 ? "__imp__" : "__imp_";
  size_t at = body + 4 + size_t(count) * 4;
  for (uint32_t i = 0; i < count && at < data.size(); ++i) {
    size_t end = data.find('\0', at);
    if (end == std::string::npos) break;
    std::string sym = data.substr(at, end - at);
    at = end + 1;
    if (sym.rfind(imp, 0) == 0) {
      // The import member of an export: does it bind by name or by ordinal?
      std::string exported = sym.substr(imp.size());
      if (arch_ == Arch::X86) exported = exported.substr(0, exported.rfind('@'));
      if (auto ordinal = ImportedOrdinal(data, BigEndian32(data, body + 4 + size_t(i) * 4), arch_))
        symbols.ordinal[exported] = *ordinal;
      continue;
    }
    if (sym.rfind("__imp_", 0) == 0 || sym.empty()) continue;
    if (arch_ == Arch::X64) {
      symbols.exports.emplace(sym, -1);
      continue;
    }
    if (sym[0] != '_') continue;
    sym.erase(0, 1);
    const size_t atSign = sym.rfind('@');
    if (atSign != std::string::npos && atSign + 1 < sym.size() &&
        sym.find_first_not_of("0123456789", atSign + 1) == std::string::npos)
      symbols.exports[sym.substr(0, atSign)] = std::stoi(sym.substr(atSign + 1));
    else
      symbols.exports.emplace(sym, -1);
  }
  return symbols;
}

bool ImportLibraries::Exists(const std::string& lib) { return Load(lib).present; }

std::optional<int> ImportLibraries::StdcallBytes(const std::string& lib, const std::string& name) {
  const Symbols& s = Load(lib);
  auto it = s.exports.find(name);
  if (arch_ != Arch::X86 || it == s.exports.end() || it->second < 0) return std::nullopt;
  return it->second;
}

bool ImportLibraries::HasCdecl(const std::string& lib, const std::string& name) {
  const Symbols& s = Load(lib);
  auto it = s.exports.find(name);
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

const std::map<std::string, int>& ImportLibraries::All(const std::string& lib) { return Load(lib).exports; }

}  // namespace catgen
