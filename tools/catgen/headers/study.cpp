// catgen-headers: what the mingw-w64 toolchain can carry of the metadata's functions,
// structures and constants with one header set.
//
// For every function of the metadata and each architecture (i686, x86-64) it finds the
// import library that binds the function's DLL and exports it (an API set such as
// api-ms-win-shcore-scaling-l1-1-1.dll stands for the real DLL whose own import library
// exports the function: shcore), whether the i686 export is stdcall (`_Name@N`), and
// whether the header set declares it: a C++ probe has each compiler name the
// prototype's calling convention and widths. For the structures and constants it counts
// the names the set declares, as the generator's own scan of the headers reads them.
// With --candidates it lists the headers whose text names what the set lacks, the most
// first. With --base OTHER_SET it says what the set changes of OTHER_SET's meaning: a
// macro OTHER_SET defines that the set defines otherwise or drops, and a macro the set
// adds under a name that OTHER_SET declares (which would turn the probes' lines on that
// name into something else).
//
// usage: catgen-headers METADATA_DIR HEADER_SET I686_LIB_DIR X86_64_LIB_DIR INCLUDE_DIR
//                       [--candidates] [--base OTHER_SET]
// A set is one file or several read one after another: catalogue.h:callable.h.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../src/metadata.hpp"
#include "../src/toolchain.hpp"

namespace catgen::study {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifiers of a text, in order.
std::vector<std::string> Identifiers(const std::string& text) {
  std::vector<std::string> out;
  ForEachIdentifier(text, [&](std::string_view id) { out.emplace_back(id); });
  return out;
}

// A header set given as one file or as several read one after another ("a.h:b.h").
std::string ReadSet(const std::string& files) {
  std::string text;
  size_t from = 0;
  while (from <= files.size()) {
    const size_t to = std::min(files.find(':', from), files.size());
    const std::string path = files.substr(from, to - from);
    const std::string part = ReadWholeFile(path);
    if (part.empty()) throw std::runtime_error("cannot read the header set " + path);
    text += part;
    from = to + 1;
  }
  return text;
}

// Runs a shell command through the generator's runner; its standard output.
std::string Run(const std::string& command, int* status = nullptr) {
  int rc = 0;
  std::string out = RunCommand(command, &rc);
  if (status) *status = rc;
  return out;
}

// A temporary source file that removes itself.
struct TempSource {
  std::string path;
  explicit TempSource(const std::string& text, const std::string& extension) {
    path = "/tmp/catgen-headers-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + extension;
    std::ofstream(path, std::ios::binary) << text;
  }
  ~TempSource() { std::remove(path.c_str()); }
  static inline int counter = 0;
};

// "SHCORE.dll" and "winspool.drv" as the metadata writes them: lower case, with an extension.
std::string DllKey(std::string dll) {
  dll = Lower(dll);
  if (dll.find('.') == std::string::npos) dll += ".dll";
  return dll;
}

bool IsApiSet(const std::string& dll) { return dll.rfind("api-ms-", 0) == 0 || dll.rfind("ext-ms-", 0) == 0; }

// ---- The import libraries of one architecture.

struct Toolchain {
  std::string triplet;  // "i686" or "x86_64"
  std::string libDir;
  std::map<std::string, ImportArchive> archives;               // "gdi32" -> libgdi32.a
  std::map<std::string, std::vector<std::string>> libsOfDll;   // "gdi32.dll" -> libraries binding only it
  std::map<std::string, std::vector<std::string>> exportedBy;  // export name -> libraries

  void Load() {
    for (const auto& entry : std::filesystem::directory_iterator(libDir)) {
      const std::string file = entry.path().filename().string();
      if (file.rfind("lib", 0) != 0 || file.size() < 6 || file.compare(file.size() - 2, 2, ".a") != 0) continue;
      ImportArchive a = ReadImportArchive(entry.path().string());
      if (!a.present || a.exports.empty()) continue;
      const std::string lib = file.substr(3, file.size() - 5);
      if (a.dlls.size() == 1) libsOfDll[a.dlls[0]].push_back(lib);
      for (const auto& [name, e] : a.exports) exportedBy[name].push_back(lib);
      archives.emplace(lib, std::move(a));
    }
    for (auto* m : {&libsOfDll, &exportedBy})
      for (auto& [key, libs] : *m) std::sort(libs.begin(), libs.end());
  }
};

// How one architecture's import libraries reach a function.
enum class Reach {
  Direct,         // the import library of its DLL exports it
  ApiSetReal,     // an API set; the import library of a real DLL exports it
  ApiSetLibrary,  // an API set; only a library that binds the API set itself exports it
  Elsewhere,      // not its DLL's library, but another DLL's exports the name
  NotExported,    // its DLL's library exists and lacks it
  NoLibrary,      // no import library binds its DLL
  NotThisArch,    // the metadata's definition is for other architectures
};

const char* ReachName(Reach r) {
  switch (r) {
    case Reach::Direct: return "exported by its DLL's import library";
    case Reach::ApiSetReal: return "API set, exported by a real DLL's import library";
    case Reach::ApiSetLibrary: return "API set, exported only by a library that binds the API set itself";
    case Reach::Elsewhere: return "not its DLL's export; another DLL's import library has the name";
    case Reach::NotExported: return "not exported by its DLL's import library";
    case Reach::NoLibrary: return "no import library for its DLL";
    case Reach::NotThisArch: return "not defined for this architecture";
  }
  return "";
}

struct Export {
  Reach reach = Reach::NotThisArch;
  std::string lib, dll;  // the import library and the DLL its import binds
  const ImportedExport* entry = nullptr;
};

Export Locate(const Toolchain& t, const std::string& name, const std::string& metadataDll) {
  Export x;
  const std::string dll = DllKey(metadataDll);
  auto exporters = t.exportedBy.find(name);
  auto exportsIt = [&](const std::string& lib) -> const ImportedExport* {
    auto a = t.archives.find(lib);
    if (a == t.archives.end()) return nullptr;
    auto e = a->second.exports.find(name);
    return e == a->second.exports.end() ? nullptr : &e->second;
  };
  if (auto own = t.libsOfDll.find(dll); own != t.libsOfDll.end()) {
    for (const auto& lib : own->second)
      if (const ImportedExport* e = exportsIt(lib)) {
        x = {IsApiSet(dll) ? Reach::ApiSetLibrary : Reach::Direct, lib, Lower(e->dll), e};
        break;
      }
    if (x.entry && x.reach == Reach::Direct) return x;
  }
  // Another library: one that binds a single real DLL (never an umbrella such as
  // libmincore.a, whose imports name API sets).
  if (exporters != t.exportedBy.end())
    for (const auto& lib : exporters->second) {
      const ImportArchive& a = t.archives.at(lib);
      const ImportedExport* e = exportsIt(lib);
      if (a.dlls.size() != 1 || IsApiSet(a.dlls[0]) || !e) continue;
      if (IsApiSet(dll)) return {Reach::ApiSetReal, lib, a.dlls[0], e};
      if (!x.entry) x = {Reach::Elsewhere, lib, a.dlls[0], e};
      break;
    }
  if (x.entry) return x;
  // An umbrella library (libmincore.a) that binds the API set itself.
  if (IsApiSet(dll) && exporters != t.exportedBy.end())
    for (const auto& lib : exporters->second)
      if (const ImportedExport* e = exportsIt(lib); e && DllKey(e->dll) == dll) return {Reach::ApiSetLibrary, lib, dll, e};
  x.reach = t.libsOfDll.count(dll) ? Reach::NotExported : Reach::NoLibrary;
  return x;
}

bool Callable(const Export& x, bool i386) {
  const bool reached = x.reach == Reach::Direct || x.reach == Reach::ApiSetReal;
  return reached && !x.entry->data && (!i386 || x.entry->stdcall);
}

// ---- What one compiler makes of the header set.

struct Prototype {
  bool declared = false;
  int convention = 0;  // 0 cdecl, 1 stdcall, 2 variadic
  std::vector<int> widths;  // the result's (0: void), then each parameter's
  std::string through;      // the name a macro maps it to (EnumProcessModules -> K32EnumProcessModules)
  std::string why;          // what the compiler said when it is not a plain function
};

// The C++ probe: `qv::Show<qv::Sig<decltype(&F)>::type> qv_7;` fails with a message that
// names `qv::Widths<1, 4, 4, 4>`: the convention, the result's width, each parameter's.
const char* const kPrototypeProbe = R"(
namespace qv {
template <class T> struct SizeOf { static constexpr unsigned long long value = sizeof(T); };
template <class T> struct SizeOf<T&> { static constexpr unsigned long long value = sizeof(void*); };
template <> struct SizeOf<void> { static constexpr unsigned long long value = 0; };
template <unsigned long long... N> struct Widths {};
template <class T> struct Sig;
template <class R, class... A> struct Sig<R (*)(A...)> { using type = Widths<0, SizeOf<R>::value, SizeOf<A>::value...>; };
template <class R, class... A> struct Sig<R (*)(A..., ...)> { using type = Widths<2, SizeOf<R>::value, SizeOf<A>::value...>; };
#ifdef __i386__
template <class R, class... A> struct Sig<R(__attribute__((stdcall)) *)(A...)> {
  using type = Widths<1, SizeOf<R>::value, SizeOf<A>::value...>;
};
#endif
template <class T> struct Show;
}  // namespace qv
)";

struct HeaderView {
  std::set<std::string> identifiers;            // of the preprocessed headers
  std::map<std::string, std::string> expanded;  // asked name -> what the preprocessor made of it
  std::set<std::string> tags;                   // struct, union and enum tags
  double seconds = 0;                           // g++ -fsyntax-only of the set alone
};

// Preprocesses the set with each asked name after it: `qv_b NAME qv_e` shows what a
// macro turns the name into.
HeaderView View(const std::string& compiler, const std::string& prelude, const std::vector<std::string>& names) {
  HeaderView v;
  std::string source = prelude + "\nqv_names_begin\n";
  for (const auto& n : names) source += "qv_b " + n + " qv_e\n";
  TempSource file(source, ".cpp");
  int status = 0;
  const std::string text = Run(compiler + " -std=c++17 -E -P -w '" + file.path + "' 2>/dev/null", &status);
  if (status != 0) throw std::runtime_error("the preprocessor failed on the header set: " + compiler);
  const size_t split = text.rfind("qv_names_begin");
  if (split == std::string::npos) throw std::runtime_error("the preprocessor lost the probe lines");
  const std::vector<std::string> header = Identifiers(text.substr(0, split));
  v.identifiers.insert(header.begin(), header.end());
  for (size_t i = 0; i + 1 < header.size(); ++i)
    if (header[i] == "struct" || header[i] == "union" || header[i] == "enum") v.tags.insert(header[i + 1]);
  std::istringstream lines(text.substr(split));
  std::string line;
  size_t index = 0;
  while (std::getline(lines, line)) {
    const size_t b = line.find("qv_b "), e = line.rfind(" qv_e");
    if (b == std::string::npos || e == std::string::npos || e < b + 5 || index >= names.size()) continue;
    std::string body = line.substr(b + 5, e - b - 5);
    while (!body.empty() && body.back() == ' ') body.pop_back();
    while (!body.empty() && body.front() == ' ') body.erase(0, 1);
    v.expanded[names[index++]] = body;
  }
  const auto start = std::chrono::steady_clock::now();
  TempSource alone(prelude, ".cpp");
  Run(compiler + " -std=c++17 -fsyntax-only -w '" + alone.path + "' 2>&1", &status);
  v.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) throw std::runtime_error("the header set does not compile as C++ with " + compiler);
  return v;
}

std::map<std::string, Prototype> Prototypes(const std::string& compiler, const std::string& prelude,
                                            const HeaderView& view, const std::vector<std::string>& names) {
  std::map<std::string, Prototype> result;
  std::string source = prelude + kPrototypeProbe;
  const size_t first = static_cast<size_t>(std::count(source.begin(), source.end(), '\n')) + 1;
  std::vector<std::string> asked;
  for (const auto& n : names) {
    auto e = view.expanded.find(n);
    if (e == view.expanded.end() || !view.identifiers.count(e->second)) continue;  // not a name of the headers
    source += "qv::Show<qv::Sig<decltype(&" + e->second + ")>::type> qv_" + std::to_string(asked.size()) + ";\n";
    asked.push_back(n);
    result[n].through = e->second == n ? "" : e->second;
  }
  TempSource file(source, ".cpp");
  int status = 0;
  const std::string out = Run(compiler + " -std=c++17 -fsyntax-only -w -fmax-errors=0 -fno-diagnostics-show-caret '" +
                                  file.path + "' 2>&1",
                              &status);
  const std::string marker = file.path + ":";
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(marker, 0) != 0 || line.find("error:") == std::string::npos) continue;
    const size_t number = std::strtoul(line.c_str() + marker.size(), nullptr, 10);
    if (number < first || number - first >= asked.size()) continue;
    Prototype& p = result[asked[number - first]];
    const size_t w = line.find("qv::Widths<");
    if (w != std::string::npos && !p.declared) {
      const size_t close = line.find('>', w);
      std::vector<int> values;
      std::istringstream list(line.substr(w + 11, close - w - 11));
      std::string item;
      while (std::getline(list, item, ',')) values.push_back(std::atoi(item.c_str()));
      if (!values.empty()) {
        p.declared = true;
        p.convention = values[0];
        p.widths.assign(values.begin() + 1, values.end());
      }
    } else if (!p.declared && p.why.empty()) {
      p.why = line.substr(line.find("error:") + 7, 120);
    }
  }
  return result;
}

// The integer value of each object-like macro, as the compiler reads it after `prelude`:
// `QvValue<(long long)(NAME)> qv_3;` fails naming `QvValue<42>`. A macro that is no
// integer constant (a string, a type, a GUID) has no value here.
std::map<std::string, long long> MacroValues(const std::string& compiler, const std::string& prelude,
                                             const std::vector<std::string>& names) {
  std::string source = prelude + "\ntemplate <long long V> struct QvValue;\n";
  const size_t first = static_cast<size_t>(std::count(source.begin(), source.end(), '\n')) + 1;
  for (size_t i = 0; i < names.size(); ++i)
    source += "QvValue<(long long)(" + names[i] + ")> qv_" + std::to_string(i) + ";\n";
  TempSource file(source, ".cpp");
  const std::string out = Run(compiler + " -std=c++17 -fsyntax-only -w -fmax-errors=0 -fno-diagnostics-show-caret '" +
                              file.path + "' 2>&1");
  std::map<std::string, long long> values;
  const std::string marker = file.path + ":";
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t v = line.find("QvValue<");
    if (line.rfind(marker, 0) != 0 || v == std::string::npos || line.find("incomplete type") == std::string::npos) continue;
    const size_t number = std::strtoul(line.c_str() + marker.size(), nullptr, 10);
    if (number >= first && number - first < names.size())
      values[names[number - first]] = std::strtoll(line.c_str() + v + 8, nullptr, 10);
  }
  return values;
}

// The header of the set (an #include line of the set's own text) through which each
// file was first read, from the preprocessor's line markers: `# 1 "path" 1` enters a
// file, `# 12 "path" 2` returns to one. `reads` counts every file each header of the set
// enters, read before or not (a header without an include guard is read again).
std::map<std::string, std::string> TopLevelHeaders(const std::string& includeDir, const std::string& prelude,
                                                   std::map<std::string, int>& reads) {
  TempSource file(prelude, ".c");
  int status = 0;
  const std::string text = Run("i686-w64-mingw32-gcc -E -isystem '" + includeDir + "' '" + file.path + "' 2>/dev/null", &status);
  if (status != 0) throw std::runtime_error("the preprocessor failed on the header set");
  std::map<std::string, std::string> top;
  std::vector<std::string> stack;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("# ", 0) != 0) continue;
    const size_t q = line.find('"'), r = line.rfind('"');
    if (q == std::string::npos || r <= q) continue;
    const std::string path = line.substr(q + 1, r - q - 1), flags = line.substr(r + 1);
    if (flags.find(" 1") == 0) stack.push_back(path);
    else if (flags.find(" 2") == 0) {
      while (!stack.empty() && stack.back() != path) stack.pop_back();
    } else if (stack.empty()) stack.push_back(path);
    if (stack.size() >= 2) {
      std::string name = stack[1];
      if (name.rfind(includeDir + "/", 0) == 0) name.erase(0, includeDir.size() + 1);
      top.emplace(path, name);
      if (flags.find(" 1") == 0) ++reads[name];
    }
  }
  return top;
}

// ---- The study.

struct Function {
  std::string ns, name, dll;
  const Json* def = nullptr;
  Export x86, x64;
  Prototype p86, p64;
  bool callable86 = false, callable64 = false;
};

// Argument bytes of an i386 stdcall prototype: each parameter rounded up to 4.
int StackBytes(const Prototype& p) {
  int bytes = 0;
  for (size_t i = 1; i < p.widths.size(); ++i) bytes += (p.widths[i] + 3) / 4 * 4;
  return bytes;
}

std::string DllColumn(const std::string& dll) {
  std::string d = Lower(dll);
  if (d.size() > 4 && d.compare(d.size() - 4, 4, ".dll") == 0) d.erase(d.size() - 4);
  return d;
}

// The DLL a row would name: an API set's real DLL where a real DLL's import library
// exports the function.
std::string RowDll(const Function& f) {
  for (const Export* x : {&f.x86, &f.x64})
    if (x->reach == Reach::ApiSetReal) return DllColumn(x->dll);
  if (IsApiSet(DllKey(f.dll))) return "(API sets)";
  return DllColumn(f.dll);
}

struct Tally {
  int functions = 0, stdcall86 = 0, cdecl86 = 0, export64 = 0, proto86 = 0, proto64 = 0, bytesDiffer = 0, either = 0;
};

struct Options {
  std::string metadataDir, headerSet, i686LibDir, x86_64LibDir, includeDir;
  bool candidates = false;
  std::string baseSet;
};

// The command line; nothing when it is too short to name the five inputs.
std::optional<Options> ReadOptions(int argc, char** argv) {
  if (argc < 6) return std::nullopt;
  Options o;
  o.metadataDir = argv[1];
  o.headerSet = argv[2];
  o.i686LibDir = argv[3];
  o.x86_64LibDir = argv[4];
  o.includeDir = argv[5];
  for (int i = 6; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--candidates") o.candidates = true;
    else if (a == "--base" && i + 1 < argc) o.baseSet = argv[++i];
    else throw std::runtime_error("unknown argument " + a);
  }
  return o;
}

// Every function of the metadata, with its export on each architecture it applies to.
std::vector<Function> LocateFunctions(const Metadata& md, const Toolchain& t86, const Toolchain& t64) {
  std::vector<Function> functions;
  for (const auto& ns : md.Namespaces())
    for (const auto& fn : ns.doc["Functions"]) {
      Function f;
      f.ns = ns.name;
      f.name = fn["Name"];
      f.dll = fn["DllImport"];
      f.def = &fn;
      if (AppliesTo(fn, Arch::X86)) f.x86 = Locate(t86, f.name, f.dll);
      if (AppliesTo(fn, Arch::X64)) f.x64 = Locate(t64, f.name, f.dll);
      f.callable86 = f.x86.reach != Reach::NotThisArch && Callable(f.x86, true);
      f.callable64 = f.x64.reach != Reach::NotThisArch && Callable(f.x64, false);
      functions.push_back(f);
    }
  return functions;
}

// What the two C++ compilers read of the set, and how long each compiler took on it alone.
struct Probes {
  std::vector<std::string> names;  // the metadata's function names, sorted, once each
  std::string gxx86, gxx64;
  HeaderView v86, v64;
  std::map<std::string, double> seconds;
};

// Asks both compilers for every function's prototype and fills them in; the set must
// compile as C too, on both architectures.
Probes ProbePrototypes(const std::string& prelude, const std::string& includeDir, std::vector<Function>& functions) {
  Probes p;
  for (const auto& f : functions) p.names.push_back(f.name);
  std::sort(p.names.begin(), p.names.end());
  p.names.erase(std::unique(p.names.begin(), p.names.end()), p.names.end());
  p.gxx86 = "i686-w64-mingw32-g++ -isystem '" + includeDir + "'";
  p.gxx64 = "x86_64-w64-mingw32-g++";
  p.v86 = View(p.gxx86, prelude, p.names);
  p.v64 = View(p.gxx64, prelude, p.names);
  const auto protos86 = Prototypes(p.gxx86, prelude, p.v86, p.names), protos64 = Prototypes(p.gxx64, prelude, p.v64, p.names);
  for (auto& f : functions) {
    if (auto q = protos86.find(f.name); q != protos86.end()) f.p86 = q->second;
    if (auto q = protos64.find(f.name); q != protos64.end()) f.p64 = q->second;
  }
  p.seconds = {{"i686-w64-mingw32-g++", p.v86.seconds}, {"x86_64-w64-mingw32-g++", p.v64.seconds}};
  for (const std::string cc : {"i686-w64-mingw32-gcc", "x86_64-w64-mingw32-gcc"}) {
    TempSource c(prelude, ".c");
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    const std::string out = Run(cc + " -fsyntax-only -w '" + c.path + "' 2>&1", &status);
    p.seconds[cc] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) throw std::runtime_error("the header set does not compile as C with " + cc + ":\n" + out.substr(0, 2000));
  }
  return p;
}

// The functions per DLL, as a Declare would name the DLL, and those no declaration can
// carry, by reason.
void ReportFunctions(const std::vector<Function>& functions, const std::map<std::string, double>& seconds) {
  std::map<std::string, Tally> perDll;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> leftOut;  // reason -> dll -> names
  Tally total;
  auto leave = [&](const std::string& reason, const Function& f) { leftOut[reason][RowDll(f)].push_back(f.name); };
  for (const auto& f : functions) {
    Tally& d = perDll[RowDll(f)];
    for (Tally* t : {&d, &total}) {
      ++t->functions;
      t->stdcall86 += f.callable86;
      t->cdecl86 += f.x86.entry && !f.x86.entry->data && !f.x86.entry->stdcall;
      t->export64 += f.callable64;
      const bool p86 = f.callable86 && f.p86.declared, p64 = f.callable64 && f.p64.declared;
      t->proto86 += p86;
      t->proto64 += p64;
      t->bytesDiffer += p86 && (f.p86.convention != 1 || StackBytes(f.p86) != *f.x86.entry->stdcall);
      t->either += p86 || p64;
    }
    if (f.callable86 || f.callable64) {
      if ((f.callable86 && !f.p86.declared) || (f.callable64 && !f.p64.declared))
        leave(f.p86.why.empty() && f.p64.why.empty() ? "callable, not declared by the set" : "callable, declared but not as one plain function", f);
      else if (f.callable86 && (f.p86.convention != 1 || StackBytes(f.p86) != *f.x86.entry->stdcall))
        leave("x86 prototype's bytes or convention differ from the export", f);
      continue;
    }
    const Export& x = f.x86.reach != Reach::NotThisArch ? f.x86 : f.x64;
    if (x.entry && x.entry->data) leave("data, not a function", f);
    else if (f.x86.entry && !f.x86.entry->stdcall && f.x64.reach != Reach::Direct && f.x64.reach != Reach::ApiSetReal)
      leave("x86 export is cdecl (no x64 export)", f);
    else leave(ReachName(x.reach), f);
  }

  std::cout << "# What the header set reaches\n\n";
  std::cout << "Compile time of the set alone (-fsyntax-only, this machine):";
  for (const auto& [cc, s] : seconds) std::printf(" %s %.2f s;", cc.c_str(), s);
  std::cout << "\n\n## Functions per DLL\n\n"
               "| DLL | functions | x86 stdcall | x86 cdecl | x64 export | x86 prototype | x64 prototype | x86 bytes differ | declarable |\n"
               "|---|---|---|---|---|---|---|---|---|\n";
  auto row = [](const std::string& name, const Tally& t) {
    std::printf("| %s | %d | %d | %d | %d | %d | %d | %d | %d |\n", name.c_str(), t.functions, t.stdcall86, t.cdecl86,
                t.export64, t.proto86, t.proto64, t.bytesDiffer, t.either);
  };
  for (const auto& [dll, t] : perDll) row(dll, t);
  row("**total**", total);

  std::cout << "\n## Functions no declaration can carry, by reason\n\n| Reason | Functions | DLLs (functions) |\n|---|---|---|\n";
  for (const auto& [reason, dlls] : leftOut) {
    size_t n = 0;
    std::vector<std::pair<size_t, std::string>> order;
    for (const auto& [dll, list] : dlls) {
      n += list.size();
      order.push_back({list.size(), dll});
    }
    std::sort(order.rbegin(), order.rend());
    std::string text;
    for (size_t i = 0; i < order.size() && i < 12; ++i)
      text += (i ? ", " : "") + order[i].second + " " + std::to_string(order[i].first) + " (" +
              dlls.at(order[i].second).front() + ")";
    if (order.size() > 12) text += ", ... (" + std::to_string(order.size()) + " DLLs)";
    std::printf("| %s | %zu | %s |\n", reason.c_str(), n, text.c_str());
  }
  // The short lists in full: each is a case to look at.
  for (const auto& [reason, dlls] : leftOut) {
    size_t n = 0;
    for (const auto& [dll, list] : dlls) n += list.size();
    if (n > 80) continue;
    std::printf("\n%s:", reason.c_str());
    for (const auto& [dll, list] : dlls) {
      std::printf(" %s (", dll.c_str());
      for (size_t i = 0; i < list.size(); ++i) std::printf("%s%s", i ? ", " : "", list[i].c_str());
      std::printf(");");
    }
    std::printf("\n");
  }
}

// API sets and other names: which real DLL the rows would name.
void ReportDllNames(const std::vector<Function>& functions) {
  std::map<std::string, std::map<std::string, int>> apiSets;  // API set -> real DLL (x86/x64) -> functions
  for (const auto& f : functions)
    for (const Export* x : {&f.x86, &f.x64})
      if (IsApiSet(DllKey(f.dll)) && x->entry)
        ++apiSets[DllKey(f.dll)][DllColumn(x->dll) + (x == &f.x86 ? " (x86)" : " (x64)")];
  std::cout << "\n## API sets: the DLL whose import library exports the function\n\n| API set | DLL: functions |\n|---|---|\n";
  for (const auto& [set, to] : apiSets) {
    std::string text;
    for (const auto& [dll, n] : to) text += (text.empty() ? "" : ", ") + dll + ": " + std::to_string(n);
    std::printf("| %s | %s |\n", set.c_str(), text.c_str());
  }
  std::map<std::string, std::set<std::string>> renamed;  // DLL -> import libraries named otherwise
  for (const auto& f : functions)
    for (const Export* x : {&f.x86, &f.x64})
      if (x->reach == Reach::Direct && DllKey(f.dll) != x->lib + ".dll")
        renamed[DllKey(f.dll)].insert("lib" + x->lib + ".a" + (x == &f.x86 ? " (x86)" : " (x64)"));
  std::cout << "\n## DLLs whose import library is named otherwise\n\n| DLL | import library |\n|---|---|\n";
  for (const auto& [dll, libs] : renamed) {
    std::string text;
    for (const auto& l : libs) text += (text.empty() ? "" : ", ") + l;
    std::printf("| %s | %s |\n", dll.c_str(), text.c_str());
  }
}

// Declarations as the catalogue would count them: every callable name, and the plain
// name of an ANSI/wide pair beside FooA and FooW. Returns the callable names.
std::set<std::string> ReportDeclarations(const std::vector<Function>& functions) {
  std::set<std::string> declarable, declarable86, declarable64;
  for (const auto& f : functions) {
    const bool ok86 = f.callable86 && f.p86.declared && f.p86.convention == 1 && StackBytes(f.p86) == *f.x86.entry->stdcall;
    const bool ok64 = f.callable64 && f.p64.declared;
    if (ok86) declarable86.insert(f.name);
    if (ok64) declarable64.insert(f.name);
  }
  declarable = declarable86;
  declarable.insert(declarable64.begin(), declarable64.end());
  std::set<std::string> plain;
  for (const auto& n : declarable)
    if (n.size() > 1 && n.back() == 'A' && declarable.count(n.substr(0, n.size() - 1) + "W") &&
        !declarable.count(n.substr(0, n.size() - 1)))
      plain.insert(n.substr(0, n.size() - 1));
  std::set<std::string> lowerNames;
  for (const auto* s : {&declarable, &plain})
    for (const auto& n : *s) lowerNames.insert(Lower(n));
  std::printf("\n## Declarations\n\nNames with a prototype that agrees with the export: x86 %zu, x64 %zu, either %zu; "
              "plain names of ANSI/wide pairs %zu; in all %zu (%zu ignoring case).\n",
              declarable86.size(), declarable64.size(), declarable.size(), plain.size(), declarable.size() + plain.size(),
              lowerNames.size());
  return declarable;
}

// The metadata's structures and constants (distinct names), and those the set declares.
struct Reached {
  std::set<std::string> structs, reachedStructs, constants, reachedConstants;
};

// Structures and constants, as the generator's scan of the same set reads them.
Reached ReportStructuresAndConstants(const Metadata& md, const HeaderFacts& facts, const HeaderView& v86) {
  Reached r;
  std::set<std::string> tagOnly;
  std::map<std::string, int> structMissByNs;
  for (const auto& ns : md.Namespaces())
    for (const auto& t : ns.doc["Types"]) {
      if (t["Kind"] != "Struct") continue;
      std::string name = t["Name"];
      // The ANSI form of a pair is catalogued under the plain name when the headers have it.
      if (name.size() > 1 && name.back() == 'A' && facts.typeNames.count(name.substr(0, name.size() - 1)))
        name.pop_back();
      if (!r.structs.insert(name).second) continue;
      if (facts.typeNames.count(name)) r.reachedStructs.insert(name);
      else if (v86.tags.count(name)) tagOnly.insert(name);
      else ++structMissByNs[ns.name];
    }
  std::set<std::string> writable;
  std::map<std::string, int> constantMissByNs;
  auto fits32 = [](const Json& value) {
    if (value.is_number_integer()) {
      const long long v = value.is_number_unsigned() ? static_cast<long long>(value.get<unsigned long long>()) : value.get<long long>();
      return value.is_number_unsigned() ? value.get<unsigned long long>() <= 0xFFFFFFFFull : v >= -2147483648ll && v <= 0xFFFFFFFFll;
    }
    return value.is_number_float() || value.is_string();
  };
  auto constant = [&](const std::string& ns, const std::string& name, bool vbValue) {
    if (!r.constants.insert(name).second) return;
    if (!facts.constantForms.count(name)) {
      ++constantMissByNs[ns];
      return;
    }
    r.reachedConstants.insert(name);
    if (vbValue) writable.insert(name);
  };
  for (const auto& ns : md.Namespaces()) {
    for (const auto& c : ns.doc["Constants"]) {
      const std::string type = c["ValueType"];
      constant(ns.name, c["Name"], type != "PropertyKey" && c["Value"].is_primitive() && fits32(c["Value"]));
    }
    for (const auto& t : ns.doc["Types"])
      if (t["Kind"] == "Enum")
        for (const auto& v : t["Values"]) constant(ns.name, v["Name"], fits32(v["Value"]));
  }
  auto top = [](const std::map<std::string, int>& m) {
    std::vector<std::pair<int, std::string>> order;
    for (const auto& [k, n] : m) order.push_back({n, k});
    std::sort(order.rbegin(), order.rend());
    std::string text;
    for (size_t i = 0; i < order.size() && i < 15; ++i)
      text += (i ? ", " : "") + order[i].second + " " + std::to_string(order[i].first);
    return text;
  };
  std::printf("\n## Structures\n\nStruct types of the metadata (distinct names, ANSI forms under the plain name): %zu; "
              "declared as a typedef by the set: %zu; only as a struct tag: %zu; neither: %zu.\n\n"
              "Neither, by namespace (the most): %s.\n",
              r.structs.size(), r.reachedStructs.size(), tagOnly.size(),
              r.structs.size() - r.reachedStructs.size() - tagOnly.size(), top(structMissByNs).c_str());
  std::printf("\n## Constants\n\nConstants and enumeration values of the metadata (distinct names): %zu; "
              "defined by the set as a macro or an enumerator: %zu, of which %zu have a value VB can write "
              "(an integer of at most 32 bits, a float or a string).\n\nNot defined, by namespace (the most): %s.\n",
              r.constants.size(), r.reachedConstants.size(), writable.size(), top(constantMissByNs).c_str());
  return r;
}

// What each header of the set adds: the reached names first declared in the files
// that were first read through it. A header that adds nothing has no place in the set.
void ReportHeaderAdds(const std::string& includeDir, const std::string& prelude, const HeaderFacts& facts,
                      const HeaderView& v86, const std::set<std::string>& declarable, const Reached& reached) {
  std::map<std::string, int> reads;  // header -> files it enters
  const auto top = TopLevelHeaders(includeDir, prelude, reads);
  std::map<std::string, std::array<int, 3>> adds;
  std::vector<std::string> order;
  std::istringstream in(prelude);
  for (std::string line; std::getline(in, line);) {
    const size_t b = line.find('>');
    if (line.rfind("#include <", 0) == 0 && b != std::string::npos) {
      order.push_back(line.substr(10, b - 10));
      adds[order.back()] = {0, 0, 0};
    }
  }
  auto credit = [&](const std::map<std::string, std::string>& where, const std::string& name, int kind) {
    auto w = where.find(name);
    if (w == where.end()) return;
    auto t = top.find(w->second);
    if (t != top.end()) ++adds[t->second][kind];
  };
  for (const auto& n : declarable) {
    auto e = v86.expanded.find(n);
    credit(facts.declarationHeader, e == v86.expanded.end() ? n : e->second, 0);
  }
  for (const auto& n : reached.reachedStructs) credit(facts.declarationHeader, n, 1);
  for (const auto& n : reached.reachedConstants) credit(facts.constantHeader, n, 2);
  std::map<std::string, int> files;  // header -> files first read through it
  for (const auto& [file, header] : top) ++files[header];
  std::printf("\n## What each header of the set adds (first declared through it)\n\n"
              "A header that reads no file is included already by one before it.\n\n"
              "| header | files read (first) | functions | structures | constants |\n|---|---|---|---|---|\n");
  for (const auto& h : order)
    std::printf("| %s | %d (%d) | %d | %d | %d |\n", h.c_str(), reads[h], files[h], adds[h][0], adds[h][1], adds[h][2]);
}

// The macros a compiler defines after reading `text`: name -> what follows the name.
std::map<std::string, std::string> DefinedMacros(const std::string& compiler, const std::string& text) {
  TempSource file(text, ".cpp");
  std::map<std::string, std::string> m;
  std::istringstream in(Run(compiler + " -std=c++17 -E -dM -w '" + file.path + "' 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#define ", 0) != 0) continue;
    size_t end = 8;
    while (end < line.size() && IsIdentChar(line[end])) ++end;
    m[line.substr(8, end - 8)] = line.substr(end);
  }
  return m;
}

// Every member name of the metadata's structures and unions, nested ones included.
std::set<std::string> MemberNames(const Metadata& md) {
  std::set<std::string> memberNames;
  std::function<void(const Json&)> members = [&](const Json& t) {
    if (t.contains("Fields"))
      for (const auto& f : t["Fields"]) memberNames.insert(f["Name"].get<std::string>());
    if (t.contains("NestedTypes"))
      for (const auto& n : t["NestedTypes"]) members(n);
  };
  for (const auto& ns : md.Namespaces())
    for (const auto& t : ns.doc["Types"])
      if (t["Kind"] == "Struct" || t["Kind"] == "Union") members(t);
  return memberNames;
}

// What the set changes of the base set's meaning, for each compiler: macros the base
// defines that the set defines otherwise or drops, and new macros under a metadata name
// the base declares.
void ReportBaseChanges(const std::string& baseSet, const std::string& prelude, const Metadata& md, const Probes& probes,
                       const Reached& reached) {
  const std::set<std::string> metadataNames(probes.names.begin(), probes.names.end());
  const std::set<std::string> memberNames = MemberNames(md);
  const std::string base = ReadSet(baseSet) + "#include <stddef.h>\n";
  std::printf("\n## What the set changes of %s\n\n", baseSet.c_str());
  const std::string compilers[] = {probes.gxx86, probes.gxx64};
  for (const auto& compiler : compilers) {
    const auto before = DefinedMacros(compiler, base), after = DefinedMacros(compiler, prelude);
    const HeaderView baseView = View(compiler, base, {});
    std::vector<std::string> changed, dropped, shadowing, objectLike;
    for (const auto& [name, body] : before) {
      auto it = after.find(name);
      if (it == after.end()) dropped.push_back(name);
      else if (it->second != body) changed.push_back(name);
    }
    // A macro spelled otherwise may still keep its value: `_HRESULT_TYPEDEF_(0x88990011)`
    // and `0x88990011` are one constant (VB's constants are 32-bit). Only another value
    // changes a row.
    for (const auto& n : changed)
      if (before.at(n).empty() || before.at(n)[0] != '(') objectLike.push_back(n);
    const auto valuesBefore = MacroValues(compiler, base, objectLike), valuesAfter = MacroValues(compiler, prelude, objectLike);
    std::vector<std::string> sameValue, otherValue, otherText;
    for (const auto& n : changed) {
      auto b = valuesBefore.find(n), a = valuesAfter.find(n);
      // The same 32 bits are the same constant: `(HRESULT)0x88990011` is negative, `0x88990011` not.
      if (b != valuesBefore.end() && a != valuesAfter.end())
        ((b->second & 0xFFFFFFFFll) == (a->second & 0xFFFFFFFFll) ? sameValue : otherValue).push_back(n);
      else
        otherText.push_back(n);
    }
    // Only the metadata's own names matter: a parameter name the base uses is no row, but
    // a member name is (the layout probes name members).
    for (const auto& [name, body] : after)
      if (!before.count(name) && baseView.identifiers.count(name) &&
          (metadataNames.count(name) || reached.structs.count(name) || reached.constants.count(name) ||
           memberNames.count(name)))
        shadowing.push_back(name);
    auto list = [](const std::vector<std::string>& v) {
      std::string text;
      for (size_t i = 0; i < v.size() && i < 40; ++i) text += (i ? ", " : "") + v[i];
      return v.empty() ? std::string("none") : std::to_string(v.size()) + " (" + text + (v.size() > 40 ? ", ..." : "") + ")";
    };
    std::printf("%s: macros spelled otherwise with the same value %s; with another value %s; other macros "
                "defined otherwise (not integer constants) %s; dropped %s; new macros named as a metadata name (a "
                "function, structure, constant or member) the base declares %s.\n\n",
                compiler.substr(0, compiler.find(' ')).c_str(), list(sameValue).c_str(), list(otherValue).c_str(),
                list(otherText).c_str(), list(dropped).c_str(), list(shadowing).c_str());
  }
}

// The headers whose text names what the set lacks: callable functions it does not
// declare, structures and constants it does not define; then what no header names.
void ReportCandidates(const std::string& includeDir, const std::vector<Function>& functions, const Reached& reached) {
  std::map<std::string, int> wanted;  // name -> 0 function, 1 structure, 2 constant
  for (const auto& f : functions)
    if ((f.callable86 && !f.p86.declared) || (f.callable64 && !f.p64.declared)) wanted.emplace(f.name, 0);
  for (const auto& n : reached.structs)
    if (!reached.reachedStructs.count(n)) wanted.emplace(n, 1);
  for (const auto& n : reached.constants)
    if (!reached.reachedConstants.count(n)) wanted.emplace(n, 2);
  std::map<std::string, std::set<std::string>> byHeader;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(includeDir)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = std::filesystem::relative(entry.path(), includeDir).string();
    for (const auto& id : Identifiers(ReadWholeFile(entry.path().string())))
      if (wanted.count(id)) byHeader[rel].insert(id);
  }
  std::vector<std::pair<size_t, std::string>> order;
  for (const auto& [h, s] : byHeader) order.push_back({s.size(), h});
  std::sort(order.rbegin(), order.rend());
  size_t counts[3] = {};
  for (const auto& [n, kind] : wanted) ++counts[kind];
  std::printf("\n## Headers that name what the set lacks (%zu functions, %zu structures, %zu constants)\n\n"
              "| header | functions | structures | constants | examples |\n|---|---|---|---|---|\n",
              counts[0], counts[1], counts[2]);
  for (const auto& [n, h] : order) {
    size_t k[3] = {};
    std::string text;
    for (const auto& name : byHeader[h]) {
      const int kind = wanted.at(name);
      if (k[kind]++ < 2 && kind != 2) text += (text.empty() ? "" : ", ") + name;
    }
    std::printf("| %s | %zu | %zu | %zu | %s |\n", h.c_str(), k[0], k[1], k[2], text.c_str());
  }
  // What no header of this mingw-w64 names at all: no header set can reach it.
  std::set<std::string> named;
  for (const auto& [h, s] : byHeader) named.insert(s.begin(), s.end());
  const char* const kinds[] = {"Callable functions", "Structures", "Constants"};
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<std::string> nowhere;
    for (const auto& [n, k] : wanted)
      if (k == kind && !named.count(n)) nowhere.push_back(n);
    std::printf("\n%s no header names: %zu", kinds[kind], nowhere.size());
    for (size_t i = 0; i < nowhere.size() && i < 12; ++i) std::printf("%s%s", i == 0 ? " (" : ", ", nowhere[i].c_str());
    std::printf("%s\n", nowhere.empty() ? "" : ", ...)");
  }
}

int Main(int argc, char** argv) {
  const std::optional<Options> o = ReadOptions(argc, argv);
  if (!o) {
    std::cerr << "usage: catgen-headers METADATA_DIR HEADER_SET I686_LIB_DIR X86_64_LIB_DIR INCLUDE_DIR "
                 "[--candidates] [--base OTHER_SET]\n";
    return 2;
  }
  const std::string prelude = ReadSet(o->headerSet) + "#include <stddef.h>\n";

  Toolchain t86, t64;
  t86.triplet = "i686";
  t86.libDir = o->i686LibDir;
  t64.triplet = "x86_64";
  t64.libDir = o->x86_64LibDir;
  t86.Load();
  t64.Load();
  Metadata md(o->metadataDir);

  std::vector<Function> functions = LocateFunctions(md, t86, t64);
  const Probes probes = ProbePrototypes(prelude, o->includeDir, functions);
  ReportFunctions(functions, probes.seconds);
  ReportDllNames(functions);
  const std::set<std::string> declarable = ReportDeclarations(functions);
  const HeaderFacts facts = ScanHeaders(o->includeDir, prelude);
  const Reached reached = ReportStructuresAndConstants(md, facts, probes.v86);
  ReportHeaderAdds(o->includeDir, prelude, facts, probes.v86, declarable, reached);
  if (!o->baseSet.empty()) ReportBaseChanges(o->baseSet, prelude, md, probes, reached);
  if (o->candidates) ReportCandidates(o->includeDir, functions, reached);
  return 0;
}

}  // namespace
}  // namespace catgen::study

int main(int argc, char** argv) {
  try {
    return catgen::study::Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "catgen-headers: " << e.what() << "\n";
    return 1;
  }
}
