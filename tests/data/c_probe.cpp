/*
 * Asks the MinGW cross compilers what the Windows headers declare, by writing small sources to
 * temporary files, running a command on them and reading the text that comes back. Compile checks
 * go in one per line, and error line numbers are turned back into indexes of those lines. The
 * layout reader looks up its labels by the same indexes, so labels and lines must be kept in the
 * same order. The naming helpers choose the C spelling or size expression that such lines can use.
 */
#include "c_probe.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace catalogue_data {

// The status starts at -1, so a command that sets no status counts as no compiler. Only the i686
// gcc is asked.
bool CrossCompilerAvailable() {
  int status = -1;
  RunCommand("i686-w64-mingw32-gcc --version >/dev/null 2>&1", &status);
  return status == 0;
}

// The generator's header set, read with its defines: the checks ask the same headers.
std::string HeaderPrelude() { return catgen::CataloguePrelude() + "#include <stddef.h>\n"; }

// The found flag tells a library that is absent from one that is there but gives no exports.
std::map<std::string, int> LibraryExports(Arch arch, const std::string& folder, const std::string& lib, bool& found) {
  catgen::ImportLibraries libraries(folder, arch == Arch::I686 ? catgen::Arch::X86 : catgen::Arch::X64);
  found = libraries.Exists(lib);
  return libraries.All(lib);
}

// A null cxxPrelude selects C; otherwise the checks compile as C++17, with the prelude placed
// after the headers.
ProbeResult CompileChecks(const std::vector<std::string>& lines, Arch arch, const char* cxxPrelude) {
  ProbeCompiler compiler;
  const std::string driver = cxxPrelude ? "g++ -std=c++17" : "gcc";
  compiler.command = (arch == Arch::I686 ? "i686-w64-mingw32-" : "x86_64-w64-mingw32-") + driver;
  // The x86-64 compiler reads its own headers: the include folder is the i686 toolchain's.
  if (arch == Arch::X86_64) compiler.includeDir = "";
  if (cxxPrelude) {
    compiler.extension = ".cpp";
    compiler.preamble = cxxPrelude;
  }
  return CompileChecks(lines, compiler);
}

ProbeResult CompileChecks(const std::vector<std::string>& lines, const ProbeCompiler& compiler) {
  ProbeResult result;
  std::string pathText = "/tmp/quorvel-data-check-XXXXXX" + compiler.extension;
  // mkstemps rewrites the X's in the buffer it is given and needs the suffix length to find them
  // before the extension.
  std::vector<char> path(pathText.begin(), pathText.end());
  path.push_back('\0');
  int fd = mkstemps(path.data(), static_cast<int>(compiler.extension.size()));
  if (fd < 0) return result;
  close(fd);
  std::string source = (compiler.headers.empty() ? HeaderPrelude() : compiler.headers) + compiler.preamble;
  size_t first = 1;
  for (char c : source) first += c == '\n';
  // Each check must hold no newline of its own, or the errors of all later checks would land on
  // the wrong index.
  for (const auto& l : lines) source += l + "\n";
  std::ofstream(path.data(), std::ios::binary) << source;
  int status = -1;
  const std::string include = compiler.includeDir.empty() ? "" : " -I'" + compiler.includeDir + "'";
  // Without an error limit, a long list of failing checks is reported in full; without carets, the
  // output does not echo source lines that could be taken for messages.
  std::string out = RunCommand(compiler.command + " -fsyntax-only -w -fmax-errors=0 -fno-diagnostics-show-caret" +
                                   include + " '" + path.data() + "' 2>&1",
                               &status);
  std::remove(path.data());
  const std::string prefix = std::string(path.data()) + ":";
  std::istringstream in(out);
  std::string line;
  bool anyError = false;
  while (std::getline(in, line)) {
    if (line.find("error:") == std::string::npos) continue;
    anyError = true;
    if (line.rfind(prefix, 0) != 0) return result;  // an error inside a header: nothing is known
    size_t number = std::strtoul(line.c_str() + prefix.size(), nullptr, 10);
    // An error in the prelude says nothing about the checks, and the unsigned subtraction below
    // would wrap.
    if (number < first) return result;
    // Seven characters skip "error:" and the space after it, leaving the bare message.
    result.errors[number - first].push_back(line.substr(line.find("error:") + 7));
  }
  // 1 with errors on the checked lines is a verdict; a compiler that died (a signal, an
  // internal error) has not checked every line.
  result.compiled = status == 0 || (status == 1 && anyError);
  return result;
}

// Plain preprocessing expands macros and drops their definitions, so a name that exists only as a
// macro is not found here, unlike in CNameOf. The set is empty when no temporary file can be made.
std::set<std::string> HeaderIdentifiers(Arch arch) {
  std::set<std::string> names;
  char path[] = "/tmp/quorvel-data-names-XXXXXX.cpp";
  int fd = mkstemps(path, 4);
  if (fd < 0) return names;
  close(fd);
  std::ofstream(path, std::ios::binary) << HeaderPrelude();
  const std::string compiler = arch == Arch::I686
                                   ? std::string("i686-w64-mingw32-g++ -I'") + QV_MINGW_INCLUDE_DIR + "'"
                                   : std::string("x86_64-w64-mingw32-g++");
  const std::string text = RunCommand(compiler + " -std=c++17 -E -P -w '" + path + "' 2>/dev/null");
  std::remove(path);
  return IdentifiersIn(text);
}

// Does not look at probe.compiled, so the caller has to check it: a probe that never ran would
// otherwise show no failures.
LayoutVerdict ReadLayoutProbe(const ProbeResult& probe, const std::vector<std::string>& labels) {
  LayoutVerdict v;
  for (const auto& [line, messages] : probe.errors) {
    bool noMember = false;
    for (const auto& m : messages) noMember |= m.find("has no member named") != std::string::npos;
    // A missing member is only counted, but on a size check it stays a failure.
    if (noMember && labels[line].find(": size ") == std::string::npos) {
      ++v.vbOnly;
      continue;
    }
    v.failures.push_back(labels[line] + ": " + messages.front());
  }
  return v;
}

// Returns a C expression for the compiler to evaluate, not a number.
std::string CSizeOf(const std::string& cName) {
  struct Packed {
    const char* name;
    const char* lastMember;
    int pack;
  };
  // The Windows SDK declares it under #pragma pack(2), as the placeable metafile is laid out.
  static const Packed packed[] = {{"WmfPlaceableFileHeader", "Checksum", 2}};
  for (const Packed& p : packed)
    if (cName == p.name) {
      const std::string end = std::string("(__builtin_offsetof(") + p.name + ", " + p.lastMember + ") + sizeof(((" +
                              p.name + "*)0)->" + p.lastMember + "))";
      const std::string pack = std::to_string(p.pack);
      // Rounds the end of the last member up to the pack. An end at byte 22 with pack 2 gives 23 /
      // 2 * 2 = 22 in integer division, where four-byte alignment would make sizeof 24.
      return "((" + end + " + " + pack + " - 1) / " + pack + " * " + pack + ")";
    }
  return "sizeof(" + cName + ")";
}

std::string CNameOf(const std::string& name, Arch arch) {
  // Every name the headers declare or define, macros included (AVIFILEINFO is one).
  static std::map<Arch, std::set<std::string>> identifiers;
  // The compiler runs once per architecture; later calls read the stored set.
  auto it = identifiers.find(arch);
  if (it == identifiers.end()) {
    char path[] = "/tmp/quorvel-data-macros-XXXXXX.c";
    int fd = mkstemps(path, 2);
    std::string text;
    if (fd >= 0) {
      close(fd);
      std::ofstream(path, std::ios::binary) << HeaderPrelude();
      const std::string compiler = arch == Arch::I686
                                       ? std::string("i686-w64-mingw32-gcc -I'") + QV_MINGW_INCLUDE_DIR + "'"
                                       : std::string("x86_64-w64-mingw32-gcc");
      // -dD keeps the #define lines in the output, which is how macro names get into the set.
      text = RunCommand(compiler + " -E -dD -P -w '" + path + "' 2>/dev/null");
      std::remove(path);
    }
    it = identifiers.emplace(arch, IdentifiersIn(text)).first;
  }
  // A trailing underscore is dropped only if the headers lack the full name and know the shorter
  // one: Foo_ becomes Foo, but stays Foo_ when neither is known. The length test comes before
  // back(), which must not be called on an empty string.
  if (it->second.count(name) || name.size() < 2 || name.back() != '_') return name;
  const std::string base = name.substr(0, name.size() - 1);
  return it->second.count(base) ? base : name;
}

// Prefers the wide form when the set has it: with LOGFONTW present, LOGFONT becomes LOGFONTW.
std::string WideStructureName(const std::string& name, const std::set<std::string>& identifiers) {
  return identifiers.count(name + "W") ? name + "W" : name;
}

}  // namespace catalogue_data
