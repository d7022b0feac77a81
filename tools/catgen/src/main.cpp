// catgen: writes the catalogue's 18 files from the Windows API metadata: the names and
// texts of each kind in each syntax (CONSTANTS, DECLARATIONS, TYPES, NET, NET64, VBA),
// what each entry needs (NEEDS), the facts beside each entry (DETAILS) and their index
// (INDEX_100.bin).
//
//   catgen METADATA_DIR TOOLCHAIN_LIB_DIR TOOLCHAIN_INCLUDE_DIR OUTPUT_DIR [OVERLAY]
//
// It chooses the rows (scope), hands each to the rendering rules (render.cpp), adds
// our overlay rows, sorts the names and writes the files; then it prints what it
// kept and what it left out, grouped by reason.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cdecl.hpp"
#include "index.hpp"
#include "details.hpp"
#include "gdiplus.hpp"
#include "metadata.hpp"
#include "lines.hpp"
#include "names.hpp"
#include "needs.hpp"
#include "overlay.hpp"
#include "render.hpp"
#include "render_net64.hpp"
#include "toolchain.hpp"
#include "vba.hpp"

#ifndef CATGEN_DEFAULT_OVERLAY
#define CATGEN_DEFAULT_OVERLAY "overlay.txt"
#endif

namespace catgen {
namespace {

bool IsApiSet(const std::string& dll) { return dll.rfind("api-ms-", 0) == 0 || dll.rfind("ext-ms-", 0) == 0; }


// Left-out rows by reason, with the names, for the report.
class Report {
 public:
  void Leave(const std::string& kind, const std::string& reason, const std::string& name) {
    left_[kind][reason].push_back(name);
  }
  // The rows of a kind that were left out, each with its reason.
  std::map<std::string, std::string> Reasons(const std::string& kind) const {
    std::map<std::string, std::string> out;
    if (auto it = left_.find(kind); it != left_.end())
      for (const auto& [reason, names] : it->second)
        for (const auto& n : names) out.emplace(n, reason);
    return out;
  }
  void Print(const std::map<std::string, size_t>& kept, const std::map<std::string, size_t>& perDll) const {
    std::cout << "Kept:\n";
    for (const auto& [kind, n] : kept) std::cout << "  " << kind << ": " << n << "\n";
    std::cout << "Declarations per DLL:\n";
    for (const auto& [dll, n] : perDll)
      if (n) std::cout << "  " << dll << ": " << n << "\n";
    for (const auto& [kind, reasons] : left_) {
      std::cout << "Left out (" << kind << "):\n";
      for (const auto& [reason, names] : reasons) {
        std::cout << "  " << reason << ": " << names.size() << " (e.g.";
        for (size_t i = 0; i < names.size() && i < 4; ++i) std::cout << " " << names[i];
        std::cout << ")\n";
      }
    }
  }

 private:
  std::map<std::string, std::map<std::string, std::vector<std::string>>> left_;
};

struct Row {
  std::string name;
  std::string first, second;  // texts: constants use `first`; declarations vb6/net; types vb6/net
  std::string vba;            // declarations and types: VBA 7
  std::string net64;          // declarations and types: VB.NET x64
  // declarations: the catalogued records its parameters point to; types: those its unions hold
  std::vector<std::string> takes = {};
  // A row the generator wrote (not the overlay's): the types each dialect's text names, in
  // the text's order (VB 6, VB.NET, VBA 7, VB.NET x64), as its emitter wrote them.
  bool modelled = false;
  std::vector<std::string> typesOf[4] = {};
  std::vector<const Json*> enums = {};  // the enumerations the model says it takes
};

// What each kept row came from, for the VB.NET x64 texts.
struct DeclarationSource {
  std::string lib, exportName, wideName;  // wideName: the W export the plain name of a pair calls
  std::string textTwin;                   // the W twin of an ANSI entry FooA, which tells its text
};
struct TypeSource {
  const Json* def;
  std::string ns;
  std::string cName;  // the name the headers give it (CHOOSECOLOR for CHOOSECOLOR_)
};

bool IsVbIdentifier(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return s.size() <= 255;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string LibName(const std::string& dll) {
  std::string lib = Lower(dll);
  if (EndsWith(lib, ".dll")) lib.resize(lib.size() - 4);
  return lib;  // "winspool.drv" keeps its extension
}

// A C check that the constant has the metadata's value: 32 bits of an integer, the bytes
// of a string, a float exactly.
std::string ProbeOf(const ModelConstant& constant) {
  const std::string& name = constant.cName;
  const Json& value = *constant.value;
  const std::string& valueType = constant.valueType;
  char buffer[128];
  if (valueType == "String") {
    std::string s = value.get<std::string>(), escaped;
    for (char c : s) {
      if (c == '"' || c == '\\' || c == '?') escaped += '\\';
      escaped += c;
    }
    const std::string n = std::to_string(s.size() + 1);
    return "_Static_assert(sizeof(" + name + ") == sizeof((" + name + ")[0]) * " + n + " && (sizeof((" + name +
           ")[0]) == 1 ? __builtin_memcmp(" + name + ", \"" + escaped + "\", " + n + ") : __builtin_memcmp(" + name +
           ", L\"" + escaped + "\", 2 * " + n + ")) == 0, \"\");";
  }
  if (valueType == "Single" || valueType == "Double") {
    std::snprintf(buffer, sizeof buffer, "%a", value.get<double>());
    const char* type = valueType == "Single" ? "float" : "double";
    return "_Static_assert((" + std::string(type) + ")(" + name + ") == (" + type + ")" + buffer + ", \"\");";
  }
  uint32_t bits = value.is_number_unsigned() ? static_cast<uint32_t>(value.get<uint64_t>())
                                             : static_cast<uint32_t>(value.get<int64_t>());
  std::snprintf(buffer, sizeof buffer, "0x%Xu", bits);
  return "_Static_assert((unsigned int)(" + name + ") == " + buffer + ", \"\");";
}

std::string LibFile(const std::string& lib) { return lib.substr(0, lib.find('.')); }

void WriteCatalogueFile(const std::filesystem::path& path, const std::vector<std::string>& pieces) {
  std::string bytes;
  for (const auto& p : pieces) bytes += p + "\r\n";
  while (bytes.size() % 4) bytes += '\0';
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Why a function of the 32-bit catalogue has no 64-bit row (`lacking`, where the x86-64 import
// library does not export it). Where that library exports it all the same, what 64-bit
// builds lack is only its declaration: the x86-64 headers map the name to another export
// (the dbghelp headers' `#define StackWalk StackWalk64`), which is the function to call there.
std::string Lacking64(ImportLibraries& libs64, const std::string& lib, const std::vector<std::string>& exports,
                      const std::map<std::string, std::string>& aliases64, const std::string& lacking) {
  for (const std::string& e : exports) {
    if (e.empty() || !libs64.Exports(LibFile(lib), e)) continue;
    auto alias = aliases64.find(e);
    if (alias != aliases64.end() && libs64.Exports(LibFile(lib), alias->second))
      return "on 64-bit Windows use " + alias->second;
    return "64-bit Windows exports " + e + ", but neither the metadata nor the x86-64 headers declare it there";
  }
  return lacking;
}

// The VB.NET x64 text of every shared name: the x86-64 definition of the same entry
// (the W form where an A/W pair exists, the wide record under the shared name), or a
// comment line where 64-bit Windows lacks it or this dialect cannot express it. Records
// are checked against x86-64 C as they are rendered; one that C contradicts becomes a
// comment, and so does everything that uses it.
void Net64Texts(const Metadata& md64, const std::map<std::string, std::map<std::string, const Json*>>& byLib64,
                ImportLibraries& libs64, const std::map<std::string, std::string>& aliases64,
                const Overlay& overlay, const std::set<std::string>& cTypeNames,
                const std::map<std::string, DeclarationSource>& declarationSources,
                const std::map<std::string, TypeSource>& typeSources, std::map<std::string, Row>& declarations,
                std::map<std::string, Row>& types, Report& report, const CallbackTable& callbacks,
                std::map<const Json*, Result<std::pair<std::string, std::vector<std::string>>>>& callbackTexts) {
  // Each shared type name's x86-64 definition. A plain name made from FOOA means FOOW here.
  std::map<std::string, const Json*> typeDefs;  // by lower-case name
  std::set<std::string> wideLacking;            // names whose wide form only the headers have
  for (const auto& [key, source] : typeSources) {
    const Json* def = source.def;
    const std::string& ns = source.ns;
    const std::string& name = source.cName;
    const std::string own = (*def)["Name"].get<std::string>();
    // FOO (from FOOA, or an ANSI FOO beside a FOOW) means FOOW here. Where the headers
    // have a FOOW that the metadata lacks, the entry has no text in this dialect.
    const Json* def64 = md64.FindType(ns, name + "W");
    if (!def64 && cTypeNames.count(name + "W")) {
      wideLacking.insert(key);
      continue;
    }
    if (!def64) def64 = md64.FindType(ns, own);
    typeDefs[key] = def64;
  }
  const std::string includeDir = LibraryFolder(Arch::X64) + "/../include";
  const ProbeTarget x64Probe{"x86_64", false};
  std::set<const Json*> contradicted;  // by x86-64 C
  std::map<const Json*, std::string> contradictedWhy;
  for (int pass = 0;; ++pass) {
    std::map<const Json*, std::string> names64;
    for (const auto& [key, def64] : typeDefs) {
      if (!def64 || contradicted.count(def64)) continue;
      const std::string& name = types.at(key).name;
      auto it = names64.find(def64);
      // The plain shared name wins over the W record's own name.
      if (it == names64.end() || name.size() < it->second.size()) names64[def64] = name;
    }
    Net64Renderer renderer(md64);
    renderer.SetRecordNames(names64);
    renderer.SetGuidAvailable(overlay.types.count("GUID") != 0);
    renderer.SetCallbacks(&callbacks);
    std::vector<std::string> probe;
    std::vector<const Json*> probeRecord;
    for (auto& [key, row] : types) {
      if (overlay.types.count(row.name)) continue;
      row.typesOf[3].clear();  // a comment line names nothing
      const Json* def64 = typeDefs.count(key) ? typeDefs[key] : nullptr;
      if (wideLacking.count(key)) {
        row.net64 = Net64Renderer::Comment(row.name, "the metadata has no " + row.name +
                                                         "W, the wide form that 64-bit Unicode programs use");
        continue;
      }
      if (!def64) {
        row.net64 = Net64Renderer::Comment(row.name, "64-bit Windows lacks this structure");
        continue;
      }
      if (contradicted.count(def64)) {
        row.net64 = Net64Renderer::Comment(row.name, contradictedWhy[def64]);
        continue;
      }
      auto r = renderer.Record(*def64);
      if (!r.value) {
        row.net64 = Net64Renderer::Comment(row.name, "VB.NET cannot express it for 64-bit processes (" + r.why + ")");
        continue;
      }
      row.net64 = r.value->Text(row.name);
      row.typesOf[3] = r.value->types;
      const std::string cName = (*def64)["Name"].get<std::string>();
      CLayout l = md64.Layout(*def64, {def64});
      probe.push_back("_Static_assert(sizeof(" + cName + ") == " + std::to_string(l.size) + ", \"\");");
      probeRecord.push_back(def64);
      for (const auto& f : l.fields) {
        probe.push_back("_Static_assert(__builtin_offsetof(" + cName + ", " + f.name + ") == " +
                        std::to_string(f.offset) + ", \"\");");
        probeRecord.push_back(def64);
      }
    }
    const size_t before = contradicted.size();
    for (const auto& [line, failure] : CompileProbe(includeDir, probe, x64Probe)) {
      if (!contradicted.insert(probeRecord[line]).second) continue;
      contradictedWhy[probeRecord[line]] = failure == ProbeFailure::AssertionFailed
                                               ? "its 64-bit layout differs from the C header"
                                               : "the 64-bit C headers lack it";
    }
    if (contradicted.size() == before) {
      // Declarations, with the records as they settled; then each against its x86-64 C
      // prototype: a number takes C's width, any other difference makes a comment line.
      struct Chosen {
        const Json* fn;
        std::string exportName;  // the DLL's name for it (psapi's EnumProcesses is kernel32's K32EnumProcesses)
        std::string alias;       // exportName, or "#652" where the overlay binds it by ordinal
        bool unicode;
        Net64Declaration text;
        const Json* twin;  // an ANSI entry's W twin
      };
      std::map<std::string, Chosen> chosen;  // by row key
      for (auto& [key, row] : declarations) {
        auto source = declarationSources.find(key);
        if (source == declarationSources.end()) continue;  // overlay rows carry their own
        const std::string &lib = source->second.lib, &exportName = source->second.exportName,
                          &wideName = source->second.wideName;
        auto exported = [&](const std::string& e) -> const Json* {
          auto fns = byLib64.find(lib);
          if (fns == byLib64.end() || !fns->second.count(e) || !libs64.Exports(LibFile(lib), e)) return nullptr;
          return fns->second.at(e);
        };
        std::string why;
        bool ordinalUnknown = false;
        for (const auto& [e, unicode] : {std::pair{wideName, true}, {exportName, false}}) {
          const Json* fn = e.empty() ? nullptr : exported(e);
          if (!fn) continue;
          // An export the overlay binds by ordinal is bound by it here too; the ordinal is
          // that export's own. Where only the ANSI export has one and the wide export would
          // stand in, nothing says how the wide one is exported, so the row says so.
          std::string alias = e;
          if (auto o = overlay.ordinals.find(e); o != overlay.ordinals.end()) {
            alias = "#" + o->second.text.substr(o->second.text.find(' ') + 1);
          } else if (e != exportName && overlay.ordinals.count(exportName)) {
            ordinalUnknown = true;
            break;
          }
          const std::string& textTwin = source->second.textTwin;
          const Json* twin = textTwin.empty() || !byLib64.count(lib) || !byLib64.at(lib).count(textTwin)
                                 ? nullptr
                                 : byLib64.at(lib).at(textTwin);
          auto text = renderer.Declaration(*fn, row.name, lib, alias, unicode, nullptr, twin);
          if (text.value) {
            chosen.emplace(key, Chosen{fn, e, alias, unicode, *text.value, twin});
            break;
          }
          why = text.why;
        }
        if (chosen.count(key)) continue;
        if (ordinalUnknown) {
          row.net64 = Net64Renderer::Comment(
              row.name, "Windows exports " + exportName + " by ordinal only, and which ordinal " + wideName +
                            " has is not known here; see " + wideName + " in the Windows SDK");
          continue;
        }
        row.net64 = why.empty() ? Net64Renderer::Comment(row.name, Lacking64(libs64, lib, {wideName, exportName},
                                                                             aliases64, "64-bit Windows lacks this function"))
                                : Net64Renderer::Comment(row.name, "VB.NET cannot declare it for 64-bit processes (" +
                                                                       why + ")");
      }
      std::vector<std::string> exports;
      for (const auto& [key, c] : chosen) exports.push_back(c.exportName);
      const auto cWidths = X64PrototypeWidths(exports).widths;
      for (auto& [key, c] : chosen) {
        Row& row = declarations.at(key);
        const auto w = cWidths.find(c.exportName);
        if (w != cWidths.end() && w->second != c.text.widths) {
          bool numbersOnly = w->second.size() == c.text.widths.size();
          for (size_t i = 0; numbersOnly && i < w->second.size(); ++i)
            numbersOnly = w->second[i] == c.text.widths[i] || c.text.integral[i];
          auto again = numbersOnly ? renderer.Declaration(*c.fn, row.name, declarationSources.at(key).lib,
                                                          c.alias, c.unicode, &w->second, c.twin)
                                   : Result<Net64Declaration>::Fail("");
          if (!again.value || again.value->widths != w->second) {
            row.net64 = Net64Renderer::Comment(
                row.name, "the metadata and the 64-bit C header disagree on its parameters or result; see " +
                              c.exportName + " in the Windows SDK");
            continue;
          }
          c.text = *again.value;
        }
        row.net64 = c.text.text;
        row.typesOf[3] = c.text.types;
      }
      callbackTexts.clear();
      for (const auto& [def, source] : callbacks) callbackTexts.emplace(def, renderer.Callback(*def));
      break;
    }
    if (pass >= 10) throw std::runtime_error("x86-64 record layouts do not settle");
  }
  size_t declarationComments = 0, typeComments = 0;
  for (const auto& [key, row] : declarations)
    if (row.net64.rfind("'", 0) == 0) {
      ++declarationComments;
      report.Leave("VB.NET x64 declarations (comment lines)", row.net64.substr(row.net64.find(": ") + 2), row.name);
    }
  for (const auto& [key, row] : types)
    if (row.net64.rfind("'", 0) == 0) {
      ++typeComments;
      report.Leave("VB.NET x64 types (comment lines)", row.net64.substr(row.net64.find(": ") + 2), row.name);
    }
  std::cout << "VB.NET x64: " << declarations.size() - declarationComments << " declarations and "
            << types.size() - typeComments << " types, " << declarationComments << " and " << typeComments
            << " comment lines\n";
}

struct Candidate {
  const Json* fn;
  std::string ns, lib, exportName;
};

// What the 32-bit width check asks of a declaration's C prototype.
struct WidthCheck {
  std::string function, lib;  // the C name of the declared function, our DLL
  const Json* fn;
  std::vector<int> widths;
  std::vector<bool> enumValue;
};

// The generator as a pipeline: each stage reads what the stages before it decided and
// adds its own part (names, the functions in scope, the rendered rows, the checks, the
// constants), and Write is the one place where the texts go to disk.
class Generator {
 public:
  Generator(const std::string& metadataDir, const std::string& libDir, const std::string& includeDir,
            const std::string& overlayPath)
      : md(metadataDir),
        md64(WithGdiPlus(md, includeDir, overlayPath), Arch::X64),
        libs(libDir, Arch::X86),
        libs64(X64Folder(), Arch::X64),
        preprocessed(Preprocess(CataloguePrelude(), ProbeTarget{}, includeDir)),
        cHeaders(preprocessed),
        headers(ScanPreprocessed(preprocessed)),
        overlay(ReadOverlay(overlayPath)),
        includeDir(includeDir) {
    MendMetadata();
  }

  // Where the metadata contradicts the headers on what a pointer points to, the model
  // takes the headers' type, for every dialect.
  void MendMetadata() {
    // Handles the metadata flattens: where the prototype types a parameter (or the result) by
    // a handle typedef (SQLHANDLE, HINF, HDEVINFO) or a pointer to one, and the metadata gives
    // `void*` or `void**`, the model takes HANDLE or a pointer to HANDLE: a handle by value
    // in every dialect, or the address of one.
    const Json handle = {{"Kind", "ApiRef"},  {"Name", "HANDLE"},        {"TargetKind", "Default"},
                         {"Api", "Foundation"}, {"Parents", Json::array()}};
    const Json handlePointer = {{"Kind", "PointerTo"}, {"Child", handle}};
    for (const c::FlattenedHandle& h : c::FlattenedHandles(md.Namespaces(), cHeaders)) {
      const Json& type = h.pointers == 0 ? handle : handlePointer;
      if (h.index < 0) {
        md.MendResult(h.function, type);
        ++flattenedHandleResults;
      } else if (md.MendParameter(h.function, h.param, type) == 0) {
        throw std::runtime_error("the mend of " + h.function + "'s " + h.param + " found no such parameter");
      } else if (h.pointers == 0) {
        flattenedHandles.emplace_back(h.function, h.param);
      } else {
        ++flattenedHandlePointers;
      }
    }
    // CreateFileTransacted's pusMiniVersion is a PUSHORT; the metadata points it to the
    // 4-byte enumeration TXFS_MINIVERSION.
    const Json pushort = {{"Kind", "PointerTo"}, {"Child", {{"Kind", "Native"}, {"Name", "UInt16"}}}};
    for (const char* f : {"CreateFileTransactedA", "CreateFileTransactedW"})
      if (md.MendParameter(f, "pusMiniVersion", pushort) != 1)
        throw std::runtime_error(std::string("the mend of ") + f + "'s pusMiniVersion found no such parameter");
    MendArrayPointers();
  }
  // A parameter the prototype types as a pointer to an array (`PCOLOR_NAME`, a pointer to
  // `char [32]` names) where the metadata gives pointers to pointers (an array of `char *`)
  // is the caller's buffer of those arrays: a pointer-sized number by reference would let
  // the function write past it (ConvertColorNameToIndex's paColorName).
  void MendArrayPointers() {
    const Json buffer = {{"Kind", "PointerTo"}, {"Child", {{"Kind", "Native"}, {"Name", "Void"}}}};
    std::vector<std::pair<std::string, std::string>> mends;
    for (const Namespace& ns : md.Namespaces())
      for (const Json& fn : ns.doc["Functions"]) {
        const c::Function* proto = cHeaders.FindFunction(fn["Name"].get<std::string>());
        if (!proto || proto->params.size() != fn["Params"].size()) continue;
        for (size_t i = 0; i < proto->params.size(); ++i) {
          const Json& type = fn["Params"][i]["Type"];
          const bool toPointers = (type["Kind"] == "LPArray" || type["Kind"] == "PointerTo") &&
                                  type["Child"]["Kind"] == "PointerTo";
          const c::Type c = cHeaders.Resolve(proto->params[i].type);
          if (toPointers && c.derived.size() >= 2 && c.derived[0].kind == c::Derived::Pointer &&
              c.derived[1].kind == c::Derived::Array)
            mends.emplace_back(fn["Name"], fn["Params"][i]["Name"]);
        }
      }
    for (const auto& [function, param] : mends) {
      md.MendParameter(function, param, buffer);
      arrayPointerMends.push_back(function + "'s " + param);
    }
  }
  void NameRecords();
  void NameCallbacks();
  void SelectFunctions();
  void FindStringRecords();
  void RenderDeclarationsAndTypes();
  void AddOverlayTypesAndNet64();
  void AddCallbackTypes();
  void CollectNeedsSources();
  void SelectConstants();
  void AddOverlayConstants();
  void Write(const std::string& outDir);
  void WriteDetails(const std::string& outDir, const std::vector<const Row*>& c, const std::vector<const Row*>& d,
                    const std::vector<const Row*>& t);
  void PrintReport();

 private:
  // The flat GDI+ API joins the metadata as one more namespace, read from the headers.
  static Metadata& WithGdiPlus(Metadata& metadata, const std::string& includeDir, const std::string& overlayPath) {
    PrepareProbes(includeDir, X64Folder() + "/../include");
    // The overlay's names and optional pointers for what the GDI+ headers leave unsaid.
    const Overlay overlay = ReadOverlay(overlayPath);
    gdiplus::Mends mends;
    for (const auto& [kind, to] : {std::pair{&overlay.parameters, &mends.names}, {&overlay.optional, &mends.optional}})
      for (const auto& [function, e] : *kind) {
        std::istringstream words(e.text);
        for (std::string w; words >> w;) (*to)[function].push_back(w);
      }
    gdiplus::Result gdip = gdiplus::Build(gdiplus::Preprocess(includeDir), metadata.Namespaces(), mends);
    metadata.Add(std::move(gdip.ns));
    return metadata;
  }
  // The x86-64 headers' macros that name another name (`#define StackWalk StackWalk64`),
  // read once when a row first asks.
  const std::map<std::string, std::string>& Aliases64() {
    if (!aliases64)
      aliases64 =
          ScanPreprocessed(Preprocess(CataloguePrelude(), ProbeTarget{"x86_64", false}, X64Folder() + "/../include"))
              .aliases;
    return *aliases64;
  }
  std::optional<std::map<std::string, std::string>> aliases64;
  static std::string X64Folder() {
    const std::string folder = LibraryFolder(Arch::X64);
    if (folder.empty())
      throw std::runtime_error(
          "x86_64-w64-mingw32-gcc does not find libkernel32.a: install g++-mingw-w64-x86-64-posix and "
          "mingw-w64-x86-64-dev");
    return folder;
  }
  // One pass of rendering with the records that are still in; false when a check left
  // something out and the pass must run again without it.
  bool Pass();
  void RenderDeclarations(Renderer& renderer, VbaRenderer& vba);
  // The rows of a function only 64-bit Windows has (`name` its catalogue name).
  void MakeOnly64(VbaRenderer& vba, const Candidate& c, const std::string& name,
                  const std::function<void(const std::string&)>& leave);
  void RenderTypes(Renderer& renderer, VbaRenderer& vba, std::map<const Json*, std::string>& names);
  bool CheckLayouts();
  bool CheckWidths();

  Metadata md;
  const Metadata md64;
  ImportLibraries libs, libs64;
  const std::string preprocessed;  // the header set as the i686 preprocessor gives it
  const c::Declarations cHeaders;  // its declarations, read once
  const HeaderFacts headers;
  const Overlay overlay;
  const std::string includeDir;
  Report report;

  std::vector<std::string> arrayPointerMends;  // "function's parameter", by MendArrayPointers
  // Record names: every struct the headers declare, ANSI forms under the plain name.
  std::map<const Json*, std::string> recordNames;
  std::map<const Json*, std::string> recordCNames;  // the name the C headers give each
  std::set<std::string> functionNames;               // the lower-case names of functions in scope
  std::map<std::string, std::string> constantNames;  // C name -> catalogue name, where they differ
  std::map<const Json*, std::string> recordLeftOut;  // def -> reason
  // The functions in scope, by DLL and export.
  std::vector<Candidate> candidates;
  std::vector<std::pair<std::string, std::string>> notSelected;  // reason, function
  std::vector<std::pair<std::string, std::string>> flattenedHandles;  // function, parameter: void* made a handle
  size_t flattenedHandlePointers = 0, flattenedHandleResults = 0;     // void** made HANDLE*, void* results made HANDLE
  std::map<std::string, std::map<std::string, size_t>> leftByDll;  // functions left out: DLL -> reason -> count
  std::vector<std::string> dllOrder;  // "kernel32.dll", ...: the DLLs by how many functions name them
  std::set<std::string> declared64;   // functions only 64-bit Windows has that the x86-64 headers declare
  std::map<std::string, std::map<std::string, const Json*>> byLib;    // lib -> export name -> fn
  std::map<std::string, std::map<std::string, const Json*>> byLib64;  // the same on x64
  // The records that functions of ours take by pointer, and the records inside them.
  std::set<const Json*> takenRecords;
  // The rendered rows and what they came from.
  std::set<std::string> usedOrdinals;  // overlay ordinals that found their declaration
  std::map<const Json*, std::string> layoutMismatch;
  std::map<std::string, Row> declarations, types;  // by lower-case name
  std::map<std::string, DeclarationSource> declarationSources;  // by lower-case name
  std::map<std::string, TypeSource> typeSources;                // by lower-case name
  std::map<std::string, size_t> perDll;
  std::map<std::string, WidthCheck> widthChecks;  // by lower-case catalogue name
  std::map<const Json*, std::map<int, int>> enumWidths;  // C's width of enumeration parameters
  std::map<std::string, std::vector<int>> widthsAgreed;  // by catalogue key: what C confirmed
  std::map<std::string, size_t> vbaCounts;
  std::map<std::string, std::string> refused;          // declarations a width check left out
  std::map<const Json*, std::string> x64Wrong;          // records whose x64 layout C contradicts
  std::map<const Json*, std::string> passNames;         // the record names of the last pass
  std::map<std::string, std::string> declarationLib;
  // What each entry needs, and the enumerations the rows take.
  NeedsSources needs;
  std::set<const Json*> takenEnums;
  // Constants.
  std::map<std::string, Row> constants;
  std::map<std::string, ConstantDetails> constantDetails;  // by lower-case name: DETAILS 102
  std::string needsLine;
  std::vector<const Json*> rendered_;  // the records the last pass rendered
  // Callback types: every FunctionPointer the dialects may name, by each architecture's
  // definition; what the last pass and VB.NET x64 made of each; the rows they became.
  CallbackTable callbacks32, callbacks64all, callbacks64;
  std::map<const Json*, const Json*> callback64Of;  // x86 definition -> x64 definition
  std::map<const Json*, Result<CallbackText>> callbackTexts;
  std::map<const Json*, std::string> callbackVba;
  std::map<const Json*, Result<std::pair<std::string, std::vector<std::string>>>> callbackTexts64;
  std::map<std::string, const Json*> callbackRows;  // by lower-case name: the callback entries
};

void Generator::NameRecords() {
  // ---- Record names: every struct the headers declare, ANSI forms under the plain name.
  {
    std::map<std::string, const Json*> byLowerName;
    for (const auto& ns : md.Namespaces()) {
      std::set<std::string> seenHere;
      for (const auto& t : ns.doc["Types"]) {
        if (t["Kind"] != "Struct") continue;
        const std::string name = t["Name"].get<std::string>();
        if (!seenHere.insert(name).second) continue;
        const Json* def = md.FindType(ns.name, name);
        if (!def) {
          recordLeftOut[&t] = "64-bit only";
          continue;
        }
        std::string vbName = name;
        if (EndsWith(name, "A") && md.FindType(ns.name, name.substr(0, name.size() - 1) + "W") &&
            headers.typeNames.count(name.substr(0, name.size() - 1)))
          vbName = name.substr(0, name.size() - 1);
        std::string why;
        if (!IsVbIdentifier(vbName)) why = "not a VB name";
        else if (!headers.typeNames.count(vbName)) why = "not in headers";
        const std::string cName = vbName;
        // Rule "a name VB cannot take as it is": a keyword (INPUT is INPUT_), or the name of a
        // function in scope ignoring case (CHOOSECOLOR_ beside ChooseColor: VB.NET refuses
        // both in one module), gets a trailing underscore.
        vbName = VbEntryName(vbName);
        if (functionNames.count(Lower(vbName))) vbName += '_';
        if (vbName != cName && why.empty() && headers.typeNames.count(vbName)) why = "rule-made name taken in C";
        if (why.empty() && overlay.types.count(vbName) && !overlay.laidOut.count(vbName)) why = "replaced by the overlay";
        if (why.empty() && byLowerName.count(Lower(vbName))) why = "duplicate name";
        if (!why.empty()) {
          recordLeftOut[def] = why;
          continue;
        }
        byLowerName[Lower(vbName)] = def;
        recordNames[def] = vbName;
        recordCNames[def] = cName;
      }
    }
  }
}

void Generator::NameCallbacks() {
  // ---- Callback types: named as the metadata names them (a keyword or the name of a
  // function in scope, ignoring case, gets a trailing underscore; a structure's name wins),
  // their parameters named as the C headers' typedef names them.
  std::set<std::string> recordsLower, taken;
  for (const auto& [def, name] : recordNames) recordsLower.insert(Lower(name));
  for (const auto& [name, e] : overlay.types) recordsLower.insert(Lower(name));
  for (const auto& ns : md.Namespaces())
    for (const auto& t : ns.doc["Types"]) {
      if (t["Kind"] != "FunctionPointer") continue;
      const std::string cName = t["Name"].get<std::string>();
      const Json* def = md.FindType(ns.name, cName);
      if (def != &t || !IsVbIdentifier(cName)) continue;
      std::string name = VbEntryName(cName);
      if (functionNames.count(Lower(name))) name += '_';
      if (recordsLower.count(Lower(name)) || !taken.insert(Lower(name)).second) continue;
      CallbackSource source{name, t, false, {}, ns.name};
      // The typedef's own parameter names and calling convention, where the headers declare it
      // as a pointer to a function (`typedef LRESULT (CALLBACK *HOOKPROC)(int code, ...)`).
      const c::Typedef* td = cHeaders.FindTypedef(cName);
      for (int hops = 0; td && td->type.derived.empty() && hops < 4; ++hops) td = cHeaders.FindTypedef(td->type.base);
      if (td) {
        source.header = HeaderOfPath(cHeaders.File(td->file));
        for (const c::Derived& d : td->type.derived) {
          if (d.kind != c::Derived::Function) continue;
          source.cdecl = d.convention == c::Convention::None || d.convention == c::Convention::Cdecl;
          Json& params = source.named["Params"];
          if (d.params.size() == params.size())
            for (size_t i = 0; i < params.size(); ++i)
              if (!d.params[i].name.empty()) params[i]["Name"] = d.params[i].name;
          break;
        }
      }
      const Json* def64 = md64.FindType(ns.name, cName);
      if (def64 && (*def64)["Kind"] == "FunctionPointer") {
        CallbackSource source64 = source;
        source64.named = *def64;
        if (source.named["Params"].size() == source64.named["Params"].size())
          for (size_t i = 0; i < source64.named["Params"].size(); ++i)
            source64.named["Params"][i]["Name"] = source.named["Params"][i]["Name"];
        callbacks64all[def64] = std::move(source64);
        callback64Of[def] = def64;
      }
      callbacks32[def] = std::move(source);
    }
}

void Generator::SelectFunctions() {
  // ---- The functions in scope: each function of the metadata that names a DLL, once
  // per import library and export (an API set's under the DLL that stands in for it);
  // then the names they take, and which of those only 64-bit Windows has the x86-64
  // headers declare. Their records are rendered and checked in RenderDeclarationsAndTypes.
  // The DLLs the metadata names, the most used first (kernel32, user32, ...): the order in
  // which an API set looks for the DLL that stands in for it.
  {
    std::map<std::string, size_t> uses;
    for (const auto& ns : md.Namespaces())
      for (const auto& fn : ns.doc["Functions"]) {
        if (!fn["DllImport"].is_string()) continue;
        const std::string dll = Lower(fn["DllImport"].get<std::string>());
        if (!IsApiSet(dll)) ++uses[dll];
      }
    for (const auto& [dll, n] : uses) dllOrder.push_back(dll);
    std::stable_sort(dllOrder.begin(), dllOrder.end(),
                     [&](const std::string& a, const std::string& b) { return uses[a] > uses[b]; });
  }
  auto add = [&](const Json& fn, const std::string& ns, const std::string& lib, const std::string& exportName) {
    if (AppliesTo(fn, Arch::X64) && !byLib64[lib].count(exportName)) byLib64[lib][exportName] = &fn;
    if (byLib[lib].count(exportName)) {
      if (!AppliesToX86(*byLib[lib][exportName]) && AppliesToX86(fn)) byLib[lib][exportName] = &fn;
      return;
    }
    byLib[lib][exportName] = &fn;
    candidates.push_back({&fn, ns, lib, exportName});
  };
  for (const auto& ns : md.Namespaces())
    for (const auto& fn : ns.doc["Functions"]) {
      const std::string name = fn["Name"].get<std::string>();
      if (!fn["DllImport"].is_string()) {
        notSelected.emplace_back("no DLL in the metadata", name);
        continue;
      }
      std::string dll = Lower(fn["DllImport"].get<std::string>());
      if (IsApiSet(dll)) {
        // An API set names no DLL a program links to: the most used DLL whose import
        // library exports the function stands in (SetProcessDpiAwareness: shcore).
        for (const auto& d : dllOrder)
          if (libs.StdcallBytes(LibFile(LibName(d)), name)) {
            dll = d;
            break;
          }
        if (IsApiSet(dll)) {
          notSelected.emplace_back("API set whose function no import library exports", name);
          continue;
        }
      }
      add(fn, ns.name, LibName(dll), name);
      // kernel32's K32EnumProcessModules is psapi's EnumProcessModules, the name that
      // every Windows has and that VB programmers know.
      if (dll == "kernel32.dll" && name.rfind("K32", 0) == 0 && libs.StdcallBytes("psapi", name.substr(3)))
        add(fn, ns.name, "psapi", name.substr(3));
    }

  // The names the functions in scope can take (FooA with a twin FooW also gives Foo), for
  // the names of the structures and constants that would equal one ignoring case.
  for (const auto& c : candidates) {
    functionNames.insert(Lower(VbEntryName(c.exportName)));
    const std::string stem = c.exportName.substr(0, c.exportName.size() - 1);
    if (EndsWith(c.exportName, "A") && byLib[c.lib].count(stem + "W")) functionNames.insert(Lower(VbEntryName(stem)));
  }
  for (const auto& [name, e] : overlay.declarations) functionNames.insert(Lower(name));

  // The functions only 64-bit Windows has (no 32-bit export stands in for them): which of
  // them the x86-64 headers declare, so that their 64-bit widths are checked.
  std::vector<std::string> only64;
  for (const auto& c : candidates)
    if (!AppliesToX86(*byLib[c.lib][c.exportName]) && !headers.aliases.count(c.exportName))
      only64.push_back(c.exportName);
  for (const auto& [name, widths] : X64PrototypeWidths(only64).widths) declared64.insert(name);
}

void Generator::FindStringRecords() {
  // The records that functions of ours take by pointer, and the records inside them.
  {
    std::function<void(const Json*)> take = [&](const Json* def) {
      if (!takenRecords.insert(def).second) return;
      for (const auto& f : md.Layout(*def, {def}).fields) {
        const TypeInfo* t = &f.type;
        while (t->shape == Shape::Array && t->element) t = t->element.get();
        if (t->shape == Shape::Record && t->def && !t->isUnion) take(t->def);
      }
    };
    for (const auto& c : candidates)
      for (const auto& p : (*c.fn)["Params"]) {
        TypeInfo t = md.Resolve(p["Type"], {}, true);
        if (t.shape == Shape::Pointer && t.pointee && t.pointee->shape == Shape::Record && t.pointee->def &&
            !t.pointee->isUnion && !t.pointee->isNested)
          take(t.pointee->def);
      }
  }
}

// A record whose metadata layout the C compiler contradicts is left out, and the
// rendering pass runs again without it.
void Generator::RenderDeclarationsAndTypes() {
  x64Wrong = X64LayoutsTheCompilerContradicts(md, md64, recordCNames);
  for (int pass = 0; !Pass(); ++pass)
    if (pass >= 10) throw std::runtime_error("record layouts do not settle");
}

bool Generator::Pass() {
  std::map<const Json*, std::string> names = recordNames;
  for (const auto& [def, why] : layoutMismatch) names.erase(def);
  Renderer renderer(md);
  renderer.SetRecordNames(names);
  renderer.SetGuidAvailable(overlay.types.count("GUID") != 0);
  renderer.SetEnumWidths(enumWidths);
  renderer.SetStringRecords(takenRecords);
  renderer.SetCallbacks(&callbacks32);
  VbaRenderer vba(md, md64);
  vba.SetRecordNames(names, overlay.types.count("GUID") != 0,
                     [&renderer](const Json& def) { return renderer.Record(def).value.has_value(); }, x64Wrong);
  vba.SetEnumWidths(enumWidths);
  vba.SetStringRecords(takenRecords);
  report = Report();
  leftByDll.clear();
  for (const auto& [why, name] : notSelected) {
    report.Leave("declarations", why, name);
    ++leftByDll["(an API set)"][why];
  }
  declarations.clear();
  types.clear();
  declarationSources.clear();
  typeSources.clear();
  perDll.clear();
  widthChecks.clear();
  declarationLib.clear();
  refused.clear();
  RenderDeclarations(renderer, vba);
  RenderTypes(renderer, vba, names);
  passNames = names;
  if (CheckLayouts()) return false;
  if (CheckWidths()) return false;
  for (const auto& [key, why] : refused) {
    report.Leave("declarations", why, declarations[key].name);
    ++leftByDll[widthChecks[key].lib][why];
    --perDll[widthChecks[key].lib];
    declarations.erase(key);
  }
  // The 64-bit branches of what stays are checked against the x86-64 prototypes.
  {
    std::set<std::string> staying;
    for (const auto& [key, row] : declarations) staying.insert(row.name);
    vba.CheckX64Prototypes(staying);
  }
  for (auto& [key, row] : declarations)
    if (!overlay.declarations.count(row.name)) {
      row.vba = vba.FinalDeclaration(row.name);
      row.typesOf[2] = vba.DeclarationTypes(row.name);
    }
  // What each callback type is in VB 6, VB.NET and VBA 7, for the rows of those the rows take.
  callbackTexts.clear();
  callbackVba.clear();
  for (const auto& [def, source] : callbacks32) {
    auto text = renderer.Callback(*def);
    callbackTexts.emplace(def, text);
    if (!text.value) continue;
    const auto x64 = callback64Of.find(def);
    callbackVba[def] = vba.Callback(source.name, &source.named,
                                    x64 == callback64Of.end() ? nullptr : &callbacks64all.at(x64->second).named);
  }
  vbaCounts = vba.counts;
  return true;
}

void Generator::RenderDeclarations(Renderer& renderer, VbaRenderer& vba) {
  for (const auto& c : candidates) {
    const Json& fn = *byLib[c.lib][c.exportName];
    // The export as the metadata names it (psapi's classic names included); on x86 a
    // 64-bit-only export is called through the one the headers map it to.
    const std::string& metadataName = c.exportName;
    std::string exportName = c.exportName;
    auto leave = [&](const std::string& why) {
      report.Leave("declarations", why, metadataName);
      ++leftByDll[c.lib][why];
    };
    const auto& names = byLib[c.lib];
    const std::string stem = metadataName.substr(0, metadataName.size() - 1);
    bool only64 = false;  // 32-bit Windows lacks it: a comment there, a Declare in the 64-bit dialects
    if (!AppliesToX86(fn)) {
      // A name only 64-bit Windows exports is written with the 32-bit export that the
      // headers map it to (SetWindowLongPtrA is SetWindowLongA); without one only the
      // 64-bit dialects can call it.
      auto alias = headers.aliases.find(metadataName);
      if (alias == headers.aliases.end()) {
        only64 = true;
      } else if (!libs.StdcallBytes(LibFile(c.lib), alias->second)) {
        leave("64-bit only, no 32-bit export it maps to");
        continue;
      } else {
        exportName = alias->second;
      }
    }
    // Names as programmers type them: an A/W pair gives the plain name (the ANSI export),
    // FooA and FooW; every other function its own name. Only the first entry of a function
    // reports why it is left out: the others fail for the same reason.
    std::vector<std::pair<std::string, const Json*>> entries;  // name, the W twin of an ANSI entry
    if (EndsWith(metadataName, "A") && names.count(stem + "W")) {
      entries = {{stem, names.at(stem + "W")}, {metadataName, names.at(stem + "W")}};
    } else {
      entries = {{metadataName, nullptr}};
    }
    bool first = true;
    auto make = [&](std::string name, const Json* wideTwin) {
      auto leave = [&](const std::string& why) {
        if (!first) return;
        report.Leave("declarations", why, metadataName);
        ++leftByDll[c.lib][why];
      };
      if (!IsVbIdentifier(name)) {
        leave("not a VB name");
        return;
      }
      name = VbEntryName(name);
      if (overlay.declarations.count(name)) {
        leave("replaced by the overlay");
        return;
      }
      if (only64) {
        MakeOnly64(vba, c, name, leave);
        return;
      }
      auto bytes = libs.StdcallBytes(LibFile(c.lib), exportName);
      if (!bytes) {
        leave(libs.HasCdecl(LibFile(c.lib), exportName) ? "no stdcall export (cdecl)"
                                                         : "not exported by the import library");
        return;
      }
      // Exports that Windows names by ordinal only are bound by ordinal: as the import
      // library binds them, or as the overlay says where the library binds them by name.
      std::string alias = exportName;
      if (auto ordinal = libs.ImportOrdinal(LibFile(c.lib), exportName)) alias = "#" + std::to_string(*ordinal);
      if (auto o = overlay.ordinals.find(exportName); o != overlay.ordinals.end()) {
        const std::string& t = o->second.text;  // "shell32 730"
        if (t.substr(0, t.find(' ')) != c.lib) throw std::runtime_error("overlay ordinal of another DLL: " + exportName);
        alias = "#" + t.substr(t.find(' ') + 1);
        usedOrdinals.insert(exportName);
      }
      auto text = renderer.Declaration(fn, wideTwin, name, c.lib, alias);
      if (!text.value) {
        leave(text.why);
        return;
      }
      if (text.value->stackBytes != *bytes) {
        leave("argument bytes differ from the export");
        return;
      }
      if (declarations.count(Lower(name))) {
        leave("duplicate name");
        return;
      }
      // VBA 7: each architecture from its own definition and export.
      VbaFunction x86{&fn, wideTwin, alias, {}, exportName}, x64;
      const auto& names64 = byLib64[c.lib];
      if (auto it = names64.find(metadataName); it != names64.end()) {
        x64.fn = it->second;
        x64.exportName = metadataName;
        x64.function = metadataName;
        // An ordinal of the overlay holds for every Windows of that DLL, 64-bit ones too.
        if (alias[0] == '#' && overlay.ordinals.count(exportName)) x64.exportName = alias;
        if (auto twin = names64.find(stem + "W"); wideTwin && twin != names64.end()) x64.wideTwin = twin->second;
        if (!libs64.Exports(LibFile(c.lib), metadataName)) {
          x64.fn = nullptr;
          x64.lacking = "not exported by the 64-bit " + c.lib;
        }
      } else {
        x64.lacking = Lacking64(libs64, c.lib, {metadataName}, Aliases64(), "32-bit Windows only");
      }
      Row row{name, text.value->vb6, text.value->net, vba.Declaration(name, c.lib, x86, x64, *bytes), {}, {}};
      row.modelled = true;
      row.typesOf[0] = text.value->vb6Types;
      row.typesOf[1] = text.value->netTypes;
      row.enums = text.value->enums;
      row.takes = text.value->takes;  // what it needs whatever its lines name (`As Any`)
      declarations[Lower(name)] = row;
      widthChecks[Lower(name)] = {exportName, c.lib, &fn, text.value->widths, text.value->enumValue};
      // VB.NET x64: the x64 definition under the metadata's name, its W twin where there is one.
      // The plain name of a pair calls the W export there; FooA stays ANSI.
      declarationSources[Lower(name)] = {c.lib, metadataName, wideTwin && name != metadataName ? stem + "W" : std::string(),
                                         wideTwin && name == metadataName ? stem + "W" : std::string()};
      declarationLib[Lower(name)] = c.lib;
    };
    for (const auto& [name, wideTwin] : entries) {
      make(name, wideTwin);
      first = false;
    }
  }
  for (const auto& [name, e] : overlay.declarations) {
    if (e.vba.empty()) throw std::runtime_error("overlay declaration " + name + " has no vba| text");
    if (e.net64.empty()) throw std::runtime_error("overlay declaration " + name + " has no net64| text");
    declarations[Lower(name)] = {name, e.vb6, e.net, e.vba, e.net64};
    std::string lib = e.vb6.substr(e.vb6.find("Lib \"") + 5);
    declarationLib[Lower(name)] = lib.substr(0, lib.find('"'));
  }
  for (const auto& [key, lib] : declarationLib) ++perDll[lib];

}

void Generator::MakeOnly64(VbaRenderer& vba, const Candidate& c, const std::string& name,
                           const std::function<void(const std::string&)>& leave) {
  const std::string& metadataName = c.exportName;
  if (!libs64.Exports(LibFile(c.lib), metadataName)) return leave("64-bit only, not exported by the 64-bit " + c.lib);
  // Without the x86-64 prototype nothing checks its widths.
  if (!declared64.count(metadataName)) return leave("64-bit only, not declared in the x86-64 headers");
  if (declarations.count(Lower(name))) return leave("duplicate name");
  // Rule "32-bit Windows lacks it": the 32-bit dialects and VBA's 32-bit branch say so in
  // a comment; VBA's Win64 branch and VB.NET x64 declare it from the x64 definition.
  const std::string lacking = "32-bit Windows lacks this function";
  VbaFunction x86{nullptr, nullptr, {}, lacking, {}};
  VbaFunction x64{byLib64.at(c.lib).at(metadataName), nullptr, metadataName, {}, metadataName};
  // NET 100 holds every line under "Public ", which the program cuts off.
  const std::string comment = "' " + name + ": " + lacking;
  Row row{name, comment, "Public " + comment, vba.Declaration(name, c.lib, x86, x64, 0), {}, {}};
  row.modelled = true;
  declarations[Lower(name)] = row;
  declarationSources[Lower(name)] = {c.lib, metadataName, std::string(), std::string()};
  declarationLib[Lower(name)] = c.lib;
}

void Generator::RenderTypes(Renderer& renderer, VbaRenderer& vba, std::map<const Json*, std::string>& names) {
  // ---- Types: every struct of every namespace that the headers declare and the dialects
  // can express (the renderer pulls in the records a row uses as it goes).
  for (const auto& ns : md.Namespaces()) {
    for (const auto& t : ns.doc["Types"]) {
      if (t["Kind"] != "Struct") continue;
      const Json* def = md.FindType(ns.name, t["Name"].get<std::string>());
      if (!def || def != &t) {
        if (!def && recordLeftOut.count(&t)) report.Leave("types", recordLeftOut[&t], t["Name"]);
        continue;
      }
      if (!names.count(def)) {
        report.Leave("types", recordLeftOut.count(def) ? recordLeftOut[def] : layoutMismatch.count(def) ? layoutMismatch[def] : "unnamed", t["Name"]);
        continue;
      }
      auto r = renderer.Record(*def);
      if (!r.value) report.Leave("types", r.why, recordNames[def]);
    }
  }
  // Every record that rendered and was asked for, directly or through another row.
  std::vector<const Json*> rendered;
  for (const auto& ns : md.Namespaces())
    for (const auto& t : ns.doc["Types"]) {
      if (!names.count(&t)) continue;
      const RecordText* r = renderer.Rendered(t);
      if (!r) continue;
      Row& row = types[Lower(names[&t])] = {names[&t], r->vb6, r->net, vba.Record(t), {}};
      row.modelled = true;
      row.typesOf[0] = r->vb6Types;
      row.typesOf[1] = r->netTypes;
      row.enums = r->enums;
      row.takes = r->unionRecords;  // what its unions hold, which no line names
      row.typesOf[2] = vba.RecordTypes(names[&t]);
      typeSources[Lower(names[&t])] = TypeSource{&t, ns.name, recordCNames.at(&t)};
      rendered.push_back(&t);
    }

  rendered_ = rendered;
}

bool Generator::CheckLayouts() {
  const std::vector<const Json*>& rendered = rendered_;
  // Checks the metadata's layout of every rendered record against the C compiler.
  std::vector<std::string> probe;
  std::vector<const Json*> probeRecord;
  std::set<size_t> sizeLines;
  for (const Json* def : rendered) {
    const std::string& name = recordCNames.at(def);
    CLayout l = md.Layout(*def, {def});
    sizeLines.insert(probe.size());
    probe.push_back("_Static_assert(sizeof(" + name + ") == " + std::to_string(l.size) + ", \"\");");
    probeRecord.push_back(def);
    for (const auto& f : l.fields) {
      probe.push_back("_Static_assert(__builtin_offsetof(" + name + ", " + f.name + ") == " +
                      std::to_string(f.offset) + " && sizeof(((" + name + "*)0)->" + f.name + ") == " +
                      std::to_string(f.type.size) + ", \"\");");
      probeRecord.push_back(def);
    }
  }
  size_t before = layoutMismatch.size();
  for (const auto& [line, failure] : CompileProbe(includeDir, probe))
    layoutMismatch.emplace(probeRecord[line], failure != ProbeFailure::AssertionFailed && sizeLines.count(line)
                                                  ? "not a structure in the headers"
                                                  : "layout differs from the C header");
  return layoutMismatch.size() != before;

}

bool Generator::CheckWidths() {
  // Every parameter's width against the headers' C prototype on 32-bit x86: the stack
  // bytes agree for a Byte where C takes an int, so only the widths show that. One line a
  // function; the functions that fail are probed again a parameter at a time, and an
  // enumeration parameter takes the width C gives it (the next pass renders it so).
  {
    std::vector<std::string> probe;
    std::vector<std::string> probeKey;
    for (const auto& [key, check] : widthChecks) {
      if (!headers.functionNames.count(check.function)) {
        refused[key] = "not declared in the headers";
        continue;
      }
      if (auto a = widthsAgreed.find(key); a != widthsAgreed.end() && a->second == check.widths) continue;
      probe.push_back(ParameterWidthsProbe(check.function, check.widths));
      probeKey.push_back(key);
    }
    std::set<std::string> failed;
    for (const auto& [line, failure] : CompileProbe(includeDir, probe, ProbeTarget{"i686", true}))
      if (failure == ProbeFailure::AssertionFailed) failed.insert(probeKey[line]);
      else refused[probeKey[line]] = "not declared in the headers";
    for (const auto& key : probeKey)
      if (!failed.count(key) && !refused.count(key)) widthsAgreed[key] = widthChecks[key].widths;
    probe.clear();
    struct Detail {
      std::string key;
      int param, bytes;  // bytes 0: the line checks all widths
    };
    std::vector<Detail> detail;
    for (const auto& key : failed) {
      const WidthCheck& check = widthChecks[key];
      for (size_t i = 0; i < check.widths.size(); ++i) {
        if (!check.enumValue[i]) continue;
        for (int bytes : {1, 2, 4, 8}) {
          probe.push_back(ParameterNotWidthProbe(check.function, static_cast<int>(i), bytes));
          detail.push_back({key, static_cast<int>(i), bytes});
        }
      }
    }
    std::map<std::string, std::map<int, int>> cWidth;  // enumeration parameters C gives another width
    for (const auto& [line, failure] : CompileProbe(includeDir, probe, ProbeTarget{"i686", true}))
      if (failure == ProbeFailure::AssertionFailed) {
        const Detail& d = detail[line];
        if (widthChecks[d.key].widths[d.param] != d.bytes) cWidth[d.key][d.param] = d.bytes;
      }
    bool changed = false;
    for (const auto& key : failed) {
      const WidthCheck& check = widthChecks[key];
      auto& known = enumWidths[check.fn];
      size_t before = known.size();
      for (const auto& [param, bytes] : cWidth[key]) known[param] = bytes;
      if (known.size() != before) changed = true;
      else refused[key] = "parameter width differs from the C prototype";
    }
    return changed;
  }
  return false;
}

void Generator::AddOverlayTypesAndNet64() {
  for (const auto& [name, e] : overlay.ordinals)
    if (!usedOrdinals.count(name)) throw std::runtime_error("overlay ordinal without its declaration: " + name);
  for (const auto& [name, e] : overlay.types) {
    if (e.vba.empty()) throw std::runtime_error("overlay type " + name + " has no vba| text");
    if (e.net64.empty()) throw std::runtime_error("overlay type " + name + " has no net64| text");
    types[Lower(name)] = {name, e.vb6, e.net, e.vba, e.net64};
  }
  // VB.NET x64 names a callback type only where the 32-bit dialects have its entry too.
  callbacks64.clear();
  for (const auto& [def, def64] : callback64Of)
    if (callbackTexts.at(def).value) callbacks64[def64] = callbacks64all.at(def64);
  Net64Texts(md64, byLib64, libs64, Aliases64(), overlay, headers.typeNames, declarationSources, typeSources,
             declarations, types, report, callbacks64, callbackTexts64);

}

void Generator::AddCallbackTypes() {
  // ---- Callback types: an entry for every one a row names (in VB.NET, where the
  // parameters and members that take it are typed by its delegate), and for those these
  // name in turn.
  std::map<std::string, const Json*> byName;  // lower-case catalogue name -> x86 definition
  for (const auto& [def, source] : callbacks32)
    if (callbackTexts.at(def).value) byName[Lower(source.name)] = def;
  std::vector<std::string> queue;
  auto take = [&](const std::vector<std::string>& typesNamed) {
    for (const std::string& t : typesNamed)
      if (byName.count(Lower(t)) && !callbackRows.count(Lower(t))) {
        callbackRows[Lower(t)] = byName.at(Lower(t));
        queue.push_back(Lower(t));
      }
  };
  for (const auto* rows : {&declarations, &types})
    for (const auto& [key, row] : *rows) {
      take(row.typesOf[1]);
      take(row.typesOf[3]);
    }
  std::map<const Json*, std::vector<std::string>> types64;
  while (!queue.empty()) {
    const Json* def = callbackRows.at(queue.back());
    queue.pop_back();
    const CallbackText& text = *callbackTexts.at(def).value;
    take(text.netTypes);
    const auto x64 = callback64Of.find(def);
    if (x64 != callback64Of.end() && callbackTexts64.count(x64->second) && callbackTexts64.at(x64->second).value) {
      types64[def] = callbackTexts64.at(x64->second).value->second;
      take(types64[def]);
    }
  }
  for (const auto& [key, def] : callbackRows) {
    const CallbackSource& source = callbacks32.at(def);
    const CallbackText& text = *callbackTexts.at(def).value;
    std::string net64;
    const auto x64 = callback64Of.find(def);
    const Result<std::pair<std::string, std::vector<std::string>>>* r64 =
        x64 != callback64Of.end() && callbackTexts64.count(x64->second) ? &callbackTexts64.at(x64->second) : nullptr;
    if (!r64) net64 = Net64Renderer::Comment(source.name, "64-bit Windows lacks this callback");
    else if (!r64->value)
      net64 = Net64Renderer::Comment(source.name, "VB.NET cannot express it for 64-bit processes (" + r64->why + ")");
    else net64 = r64->value->first;
    Row row{source.name, text.vb6, text.net, callbackVba.at(def), net64};
    row.modelled = true;
    row.typesOf[1] = text.netTypes;
    if (types64.count(def)) row.typesOf[3] = types64.at(def);
    row.enums = text.enums;
    if (types.count(key)) throw std::runtime_error("a callback type named as a structure: " + source.name);
    types[key] = row;
  }
  std::cout << "Callback types: " << callbackRows.size() << " entries (of " << callbacks32.size()
            << " the metadata defines for x86)\n";
}

void Generator::CollectNeedsSources() {
  // ---- The metadata behind each kept row, for what it needs (needs.cpp).
  // A source whose row a later check left out (no C prototype, a width C disagrees with) needs nothing.
  // A row the generator wrote takes what its model says; the overlay's rows, the metadata's.
  for (const auto& [key, row] : declarations)
    if (row.modelled) takenEnums.insert(row.enums.begin(), row.enums.end());
  for (const auto& [key, row] : types)
    if (row.modelled) takenEnums.insert(row.enums.begin(), row.enums.end());
  for (const auto& [name, e] : overlay.declarations) {
    // An overlay row takes the enumerations of the export it names, where the metadata has it.
    const std::string& vb6 = e.vb6;
    auto field = [&](const std::string& tag) {
      const size_t at = vb6.find(tag);
      return at == std::string::npos ? std::string()
                                     : vb6.substr(at + tag.size(), vb6.find('"', at + tag.size()) - at - tag.size());
    };
    auto lib = byLib.find(field("Lib \""));
    if (lib == byLib.end()) continue;
    auto fn = lib->second.find(field("Alias \""));
    if (fn != lib->second.end()) needs.functions[name] = fn->second;
  }
  for (const auto& [key, source] : typeSources)
    if (auto row = types.find(key); row != types.end() && !row->second.modelled)
      needs.records[row->second.name] = source.def;
  const std::set<const Json*> overlayEnums = EnumsTaken(md, needs);
  takenEnums.insert(overlayEnums.begin(), overlayEnums.end());

}

void Generator::SelectConstants() {
  // ---- Constants and enumeration values of every namespace: all that VB can write and
  // the headers define with the metadata's value, without a cap.
  std::set<std::string> conflicting;
  bool readingWinHttp = false;
  std::string nsName, enumName;  // where the constant being added comes from
  // The overlay's corrections of values the mingw-w64 headers get wrong: the documented
  // value goes into the row, and the C check asks for the headers' value, so a header that
  // no longer gives it stops the run.
  struct Correction {
    Json documented, headers;
    bool seen = false;
  };
  std::map<std::string, Correction> corrections;
  for (const auto& [name, v] : overlay.values)
    corrections[name] = {v.documented ? Json(*v.documented) : Json(), Json(v.headers)};
  auto addConstant = [&](const std::string& cName, const Json& value, const std::string& valueType, bool flags) {
    auto leave = [&](const std::string& why) { report.Leave("constants", why, cName); };
    auto correction = corrections.find(cName);
    if (correction != corrections.end()) {
      correction->second.seen = true;
      if (correction->second.documented.is_null()) return leave("not in the Windows documentation (the overlay)");
    }
    if (!IsVbIdentifier(cName)) return leave("not a VB name");
    std::string name = VbEntryName(cName);
    // A constant named as a declaration or structure, ignoring case (ABORTDOC beside AbortDoc),
    // gets a trailing underscore.
    if (functionNames.count(Lower(name)) || declarations.count(Lower(name)) || types.count(Lower(name))) name += '_';
    if (name != cName) {
      if (headers.constantForms.count(name)) return leave("rule-made name taken in C");
      constantNames[cName] = name;
    }
    auto form = headers.constantForms.find(cName);
    // Only what the headers define can be checked against the C compiler.
    if (form == headers.constantForms.end()) return leave("not in headers");
    std::string header;
    if (auto h = headers.constantHeader.find(cName); h != headers.constantHeader.end()) header = HeaderOfPath(h->second);
    else if (auto h2 = headers.declarationHeader.find(cName); h2 != headers.declarationHeader.end())
      header = HeaderOfPath(h2->second);
    const bool corrected = correction != corrections.end();
    const ModelConstant model{name,   cName, corrected ? &correction->second.documented : &value,
                              valueType, form->second, flags, enumName, header, nsName};
    auto text = Renderer::Constant(model);
    if (!text.value) return leave(text.why);
    const std::string key = Lower(name);
    auto it = constants.find(key);
    if (it == constants.end()) {
      ModelConstant asHeaders = model;
      if (corrected) asHeaders.value = &correction->second.headers;
      constants[key] = {name, *text.value, ProbeOf(asHeaders), {}, {}};
      constantDetails[key] = {ConstantValue32(*model.value, model.valueType), model.enumeration, model.header, model.ns};
    } else if (it->second.first != *text.value) {
      // winhttp.h is read after wininet.h and yields to it (INTERNET_SCHEME_HTTPS).
      if (readingWinHttp) return leave("winhttp's value differs from the one kept");
      conflicting.insert(key);
    }
  };
  for (const auto& ns : md.Namespaces()) {
    readingWinHttp = ns.name == "Networking.WinHttp";
    nsName = ns.name;
    enumName.clear();
    for (const auto& c : ns.doc["Constants"]) {
      const std::string name = c["Name"].get<std::string>();
      const std::string valueType = c["ValueType"].get<std::string>();
      if (c["Type"].value("Name", "") == "Guid" || valueType == "PropertyKey") {
        report.Leave("constants", "GUID or property key", name);
        continue;
      }
      addConstant(name, c["Value"], valueType, false);
    }
    for (const auto& t : ns.doc["Types"]) {
      if (t["Kind"] != "Enum" || !AppliesToX86(t)) continue;
      std::string base = t["IntegerBase"].is_string() ? t["IntegerBase"].get<std::string>() : "Int32";
      enumName = t["Name"].get<std::string>();
      for (const auto& v : t["Values"]) {
        addConstant(v["Name"].get<std::string>(), v["Value"], base, t.value("Flags", false));
      }
    }
  }
  for (const auto& key : conflicting) {
    report.Leave("constants", "same name, different values", constants[key].name);
    constants.erase(key);
  }
  // The metadata's value must be the one the C compiler gives the name.
  {
    std::vector<std::string> probe;
    std::vector<std::string> keys;
    for (const auto& [key, row] : constants) {
      probe.push_back(row.second);
      keys.push_back(key);
    }
    for (const auto& [line, failure] : CompileProbe(includeDir, probe)) {
      if (auto c = overlay.values.find(constants[keys[line]].name); c != overlay.values.end())
        throw std::runtime_error("the overlay corrects " + c->first + " from " + std::to_string(c->second.headers) +
                                 ", but the C headers no longer give it that value");
      report.Leave("constants",
                   failure == ProbeFailure::AssertionFailed ? "value differs from the C header"
                                                            : "not a constant expression in C",
                   constants[keys[line]].name);
      constants.erase(keys[line]);
    }
  }
  for (const auto& [name, c] : corrections)
    if (!c.seen) throw std::runtime_error("the overlay corrects " + name + ", which no namespace has");
  // Our rows replace the generated ones of the same first word.
  for (const auto& [name, e] : overlay.constants) {
    std::string base = name.substr(0, name.find(' '));
    if (constants.erase(Lower(base))) report.Leave("constants", "replaced by the overlay", base);
  }
}

void Generator::AddOverlayConstants() {
  for (const auto& [name, e] : overlay.constants) constants[Lower(name)] = {name, e.text, {}, {}, {}};
}

void Generator::Write(const std::string& outDir) {
  // ---- Write: names in catalogue order, texts paired by position.
  auto sorted = [](const std::map<std::string, Row>& rows) {
    std::vector<const Row*> out;
    for (const auto& [k, r] : rows) out.push_back(&r);
    std::sort(out.begin(), out.end(), [](const Row* a, const Row* b) { return NameLess(a->name, b->name); });
    return out;
  };
  auto write = [&](const std::string& file, const std::vector<const Row*>& rows, auto pick) {
    std::vector<std::string> pieces;
    for (const Row* r : rows) {
      // Rule "physical lines": none over 1023 characters with its scope keyword.
      auto text = FitLines(pick(*r));
      if (!text) throw std::runtime_error(file + ": " + r->name + " does not fit VB's physical lines");
      pieces.push_back(*text);
    }
    WriteCatalogueFile(std::filesystem::path(outDir) / file, pieces);
  };
  std::filesystem::create_directories(outDir);
  auto c = sorted(constants), d = sorted(declarations), t = sorted(types);
  write("CONSTANTS_100.txt", c, [](const Row& r) { return r.name; });
  write("CONSTANTS_101.txt", c, [](const Row& r) { return r.first; });
  write("DECLARATIONS_100.txt", d, [](const Row& r) { return r.name; });
  write("DECLARATIONS_101.txt", d, [](const Row& r) { return r.first; });
  write("NET_100.txt", d, [](const Row& r) { return r.second; });
  write("TYPES_100.txt", t, [](const Row& r) { return r.name; });
  write("TYPES_101.txt", t, [](const Row& r) { return r.first; });
  write("NET_101.txt", t, [](const Row& r) { return r.second; });
  write("VBA_100.txt", d, [](const Row& r) { return r.vba; });
  write("VBA_101.txt", t, [](const Row& r) { return r.vba; });
  write("NET64_100.txt", d, [](const Row& r) { return r.net64; });
  write("NET64_101.txt", t, [](const Row& r) { return r.net64; });
  // What each entry needs, from the rows as they stand.
  NeedsInput in;
  for (const Row* r : c) in.constants.push_back(r->name);
  in.constantNames = constantNames;
  for (const auto& [name, e] : overlay.enumerations) {
    std::istringstream values(e.text);
    for (std::string v; values >> v;) in.notInEnum[name].insert(v);
  }
  // A row the generator wrote says which types its texts name; the overlay's rows are read.
  auto entry = [](const Row& r) {
    NeedsInput::Entry e{r.name, {}, r.takes};
    if (!r.modelled) e.texts = {r.first, r.second, r.vba, r.net64};
    e.modelled = r.modelled;
    e.enums = r.enums;
    for (const auto& types : r.typesOf) e.uses.insert(e.uses.end(), types.begin(), types.end());
    return e;
  };
  for (const Row* r : d) in.declarations.push_back(entry(*r));
  for (const Row* r : t) in.types.push_back(entry(*r));
  std::vector<std::string> declarationNeeds, typeNeeds;
  needsLine = NeedsPieces(md, needs, report.Reasons("constants"), in, declarationNeeds, typeNeeds);
  WriteCatalogueFile(std::filesystem::path(outDir) / "NEEDS_100.txt", declarationNeeds);
  WriteCatalogueFile(std::filesystem::path(outDir) / "NEEDS_101.txt", typeNeeds);

  WriteDetails(outDir, c, d, t);
  WriteIndex(outDir);
}

// Reads `Key "value"` from a VB 6 declaration: the Lib and the Alias.
static std::string QuotedAfter(const std::string& row, const std::string& key) {
  const size_t at = row.find(key + " \"");
  if (at == std::string::npos) return {};
  const size_t from = at + key.size() + 2, to = row.find('"', from);
  return to == std::string::npos ? std::string() : row.substr(from, to - from);
}

void Generator::WriteDetails(const std::string& outDir, const std::vector<const Row*>& c,
                             const std::vector<const Row*>& d, const std::vector<const Row*>& t) {
  auto header = [&](const std::string& name) {
    auto it = headers.declarationHeader.find(name);
    return it == headers.declarationHeader.end() ? std::string() : HeaderOfPath(it->second);
  };
  auto comment = [](const std::string& text) { return text.empty() || text[0] == '\''; };
  std::map<const Json*, std::string> namespaceOf;
  for (const auto& ns : md.Namespaces())
    for (const auto& fn : ns.doc["Functions"]) namespaceOf[&fn] = ns.name;

  // Declarations: the export the VB 6 row's Alias names, its function's facts (an
  // overlay row takes its export's).
  std::vector<std::string> pieces;
  for (const Row* r : d) {
    DeclarationDetails x;
    x.dll = QuotedAfter(r->first, "Lib");
    x.exportName = QuotedAfter(r->first, "Alias");
    const Json* fn = nullptr;
    auto source = declarationSources.find(Lower(r->name));
    // A comment row (32-bit Windows lacks the function) takes the 64-bit export's DLL and name.
    if (comment(r->first) && source != declarationSources.end()) {
      x.dll = source->second.lib;
      x.exportName = source->second.exportName;
    }
    const std::string metadataName = source != declarationSources.end() ? source->second.exportName : x.exportName;
    if (auto lib = byLib.find(x.dll); lib != byLib.end())
      if (auto f = lib->second.find(metadataName); f != lib->second.end()) fn = f->second;
    if (fn) {
      if ((*fn)["Platform"].is_string()) x.platform = (*fn)["Platform"].get<std::string>();
      x.ns = namespaceOf[fn];
      x.header = header((*fn)["Name"].get<std::string>());
    }
    if (x.header.empty()) x.header = header(x.exportName);
    pieces.push_back(DetailsPiece(x));
  }
  WriteCatalogueFile(std::filesystem::path(outDir) / "DETAILS_100.txt", pieces);

  // Structures: the sizes the layout checks confirmed, where the dialect's text is a record.
  pieces.clear();
  for (const Row* r : t) {
    StructureDetails x;
    auto source = typeSources.find(Lower(r->name));
    if (auto cb = callbackRows.find(Lower(r->name)); cb != callbackRows.end()) {
      // A callback type lays nothing out: its sizes are `-`, and the piece says what it is.
      const CallbackSource& s = callbacks32.at(cb->second);
      x.header = s.header;
      x.ns = s.ns;
      x.callback = true;
    } else if (source != typeSources.end()) {
      const TypeSource& ts = source->second;
      x.header = header(ts.cName);
      x.ns = ts.ns;
      const int size32 = md.Layout(*ts.def, {ts.def}).size;
      // VBA 7's 64-bit branch lays out the record itself; VB.NET x64 means FOOW by FOO,
      // as its texts do.
      const Json* def64 = md64.FindType(ts.ns, (*ts.def)["Name"].get<std::string>());
      const Json* wide64 = md64.FindType(ts.ns, ts.cName + "W");
      if (!wide64) wide64 = def64;
      const int size64 = def64 ? md64.Layout(*def64, {def64}).size : -1;
      const int net64 = wide64 ? md64.Layout(*wide64, {wide64}).size : -1;
      if (!comment(r->first)) x.vb6 = size32;
      if (!comment(r->second)) x.vbnet = size32;
      // A VBA 7 text is one record for both, or `#If Win64 Then` the 64-bit branch `#Else`
      // the 32-bit one `#End If`; a branch that is a comment lays nothing out.
      const std::string kIf = "#If Win64 Then\n", kElse = "\n#Else\n";
      if (r->vba.rfind(kIf, 0) == 0 && r->vba.find(kElse) != std::string::npos) {
        const size_t e = r->vba.find(kElse);
        if (!comment(r->vba.substr(kIf.size()))) x.vba64 = size64;
        if (!comment(r->vba.substr(e + kElse.size()))) x.vba32 = size32;
      } else if (!comment(r->vba)) {
        x.vba32 = size32;
        x.vba64 = size64;
      }
      if (!comment(r->net64)) x.net64 = net64;
      // A record the overlay lays out has the size its `text|` says in every dialect.
      if (const auto laid = overlay.types.find(r->name); overlay.laidOut.count(r->name) && laid != overlay.types.end())
        x.vb6 = x.vbnet = x.vba32 = x.vba64 = x.net64 = std::stoi(laid->second.text);
    }
    pieces.push_back(DetailsPiece(x));
  }
  WriteCatalogueFile(std::filesystem::path(outDir) / "DETAILS_101.txt", pieces);

  pieces.clear();
  for (const Row* r : c) {
    auto it = constantDetails.find(Lower(r->name));
    // An overlay constant the metadata lacks has no details but its value, from its text.
    pieces.push_back(it == constantDetails.end() ? ConstantValue32OfText(r->first) + "|||" : DetailsPiece(it->second));
  }
  WriteCatalogueFile(std::filesystem::path(outDir) / "DETAILS_102.txt", pieces);
}

void Generator::PrintReport() {
  report.Print({{"constants", constants.size()}, {"declarations", declarations.size()}, {"types", types.size()}}, perDll);
  // How much of each DLL the catalogue covers: the metadata's functions there that have an
  // entry (Foo, FooA and FooW are entries of the functions FooA and FooW), and the entries.
  std::map<std::string, size_t> ofDll;
  for (const auto& cand : candidates) ++ofDll[cand.lib];
  std::map<std::string, std::set<std::string>> covered;
  for (const auto& [key, source] : declarationSources)
    if (declarations.count(key)) {
      covered[source.lib].insert(source.exportName);
      if (!source.wideName.empty()) covered[source.lib].insert(source.wideName);
    }
  std::cout << "Coverage per DLL (metadata functions with an entry / metadata functions; entries):\n";
  for (const auto& [lib, n] : ofDll)
    std::cout << "  " << lib << ": " << covered[lib].size() << " / " << n << "; " << perDll[lib] << "\n";
  std::cout << "Handles the metadata flattens to void*, passed by value: " << flattenedHandles.size()
            << " parameters (e.g.";
  for (size_t i = 0; i < flattenedHandles.size() && i < 4; ++i)
    std::cout << " " << flattenedHandles[i].first << "." << flattenedHandles[i].second;
  std::cout << "); " << flattenedHandlePointers << " pointers to a handle, " << flattenedHandleResults
            << " results\n";
  std::cout << "Pointers to C arrays the metadata gives as arrays of pointers, now buffers:";
  for (const std::string& m : arrayPointerMends) std::cout << " " << m;
  std::cout << "\n";
  std::cout << "Functions left out per DLL, by reason:\n";
  for (const auto& [lib, reasons] : leftByDll) {
    std::cout << "  " << lib << ":";
    const char* sep = " ";
    for (const auto& [why, n] : reasons) {
      std::cout << sep << why << " " << n;
      sep = "; ";
    }
    std::cout << "\n";
  }
  std::cout << "VBA 7 texts (the overlay's rows aside):\n";
  for (const auto& [what, n] : vbaCounts) std::cout << "  " << what << ": " << n << "\n";
  std::cout << "Needs: " << needsLine << "\n";

}

int Run(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::cerr << "usage: catgen METADATA_DIR TOOLCHAIN_LIB_DIR TOOLCHAIN_INCLUDE_DIR OUTPUT_DIR [OVERLAY]\n";
    return 2;
  }
  Generator g(argv[1], argv[2], argv[3], argc == 6 ? argv[5] : CATGEN_DEFAULT_OVERLAY);
  g.SelectFunctions();
  g.NameRecords();
  g.NameCallbacks();
  g.FindStringRecords();
  g.RenderDeclarationsAndTypes();
  g.AddOverlayTypesAndNet64();
  g.AddCallbackTypes();
  g.CollectNeedsSources();
  g.SelectConstants();
  g.AddOverlayConstants();
  g.Write(argv[4]);
  g.PrintReport();
  return 0;
}

}  // namespace
}  // namespace catgen

int main(int argc, char** argv) {
  try {
    return catgen::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "catgen: " << e.what() << "\n";
    return 1;
  }
}
