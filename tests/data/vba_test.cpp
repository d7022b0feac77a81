// VBA 7 (VBA 100, VBA 101), verified on both architectures. Every entry is read as VBA
// compiles it, once with Win64 false and once with Win64 true, and each branch is checked
// against its own toolchain: the 32-bit branch against the i686 import libraries (export
// and argument bytes) and i686 C layouts; the 64-bit branch against the x86-64 import
// libraries (export), each parameter's width in the x86-64 C prototype, and x86-64 C layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <unistd.h>
#include <set>
#include <sstream>

#include "c_probe.hpp"
#include "test_support.hpp"
#include "vba_reading.hpp"

namespace catalogue_data {
namespace {

// The per-architecture arrays of two below are indexed by static_cast<int>(arch), so the values of
// I686 and X86_64 must be 0 and 1. A third architecture would need those arrays widened as well as
// an entry here.
constexpr Arch kArchs[] = {Arch::I686, Arch::X86_64};

std::string Triplet(Arch arch) { return catgen::Triplet(arch == Arch::I686 ? catgen::Arch::X86 : catgen::Arch::X64); }

// Empty when no folder of import libraries is found, which ToolchainsPresent counts as a missing
// toolchain.
std::string LibraryFolder(Arch arch) {
  return catgen::LibraryFolder(arch == Arch::I686 ? catgen::Arch::X86 : catgen::Arch::X64);
}

// Exported names of lib<lib>.a: x86 AbortDoc -> 4 (stdcall exports only); x64 AbortDoc -> -1.
std::map<std::string, int> Exports(Arch arch, const std::string& folder, const std::string& lib, bool& found) {
  std::map<std::string, int> exports;
  // On x86 a negative byte count marks an export without a stdcall argument size. Dropping it here
  // means a Declare that names one fails later as having no export, rather than being compared
  // with a meaningless count. On x64 the count says nothing, so every name is kept.
  for (const auto& [name, bytes] : LibraryExports(arch, folder, lib, found))
    if (arch == Arch::X86_64 || bytes >= 0) exports.emplace(name, bytes);
  return exports;
}

// Every identifier the headers leave after preprocessing, so that a name they never
// declare is told apart without asking the compiler (whose error recovery is slow).
std::set<std::string> PreprocessedIdentifiers(const ProbeCompiler& cxx) {
  // The process id keeps test processes that run at the same time from overwriting each other's
  // source.
  const std::string path = "/tmp/quorvel-vba-identifiers-" + std::to_string(getpid()) + ".cpp";
  std::string source = HeaderPrelude();
  {
    // The stream lives in its own block so that it is closed, and its text flushed to disk, before
    // the preprocessor opens the file.
    std::ofstream out(path, std::ios::binary);
    out << source;
  }
  // -E stops after preprocessing and -P leaves out the line markers, whose file paths would
  // otherwise add words that no header declares. Error output is discarded, so a failed run shows
  // only as a set that is too small; the caller guards against that with a minimum size.
  std::string text = RunCommand(cxx.command + " -E -P '" + path + "' 2>/dev/null");
  std::remove(path.c_str());
  return IdentifiersIn(text);
}

// Goes through both architectures without stopping at the first gap, so one run names everything
// to install. The result is judged by `missing` alone, so the caller must pass it in empty.
bool ToolchainsPresent(std::string& missing) {
  for (Arch a : kArchs) {
    int status = -1;
    RunCommand(Triplet(a) + "-g++ --version >/dev/null 2>&1", &status);
    if (status != 0 || LibraryFolder(a).empty()) missing += " " + Triplet(a) + " (g++, nm and the import libraries)";
  }
  return missing.empty();
}

// One entry read for one architecture: the lines that compile.
struct Branch {
  std::vector<std::string> lines;
  // Comment lines only: one that says why, or a callback type's heading and procedure.
  bool comment() const {
    // all_of is true for an empty range, so without the first test a branch in which nothing
    // compiles would pass as a comment row. As it is, such a branch falls through to the
    // line-count assertions and fails there.
    return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return IsComment(l); });
  }
};

// Both branches of every entry of a VBA text, with the counts the tests print.
struct ReadText {
  std::vector<std::string> names;
  // Indexed first by architecture, then by entry: branch[a][i] is what names[i] compiles to on a.
  std::vector<Branch> branch[2];
  int blocks = 0, comments[2] = {0, 0};
};

// Names and texts are paired by position only, so the two files must list their entries in the
// same order.
ReadText ReadBoth(const CatalogueFile& names, const CatalogueFile& texts) {
  ReadText r;
  r.names = names.Entries();
  const auto entries = texts.Entries();
  EXPECT_EQ(texts.pieces.size(), names.pieces.size()) << texts.name << " does not pair with " << names.name;
  for (size_t i = 0; i < entries.size() && i < r.names.size(); ++i) {
    for (Arch a : kArchs) {
      std::string error;
      ConditionalStats stats;
      auto lines = ActiveLines(entries[i], a, error, &stats);
      EXPECT_TRUE(lines) << texts.name << " " << r.names[i] << ": " << error;
      // Both readings pass over the same #If blocks, so they are counted on one architecture only;
      // counting on both would double the figure. Comment lines differ between the branches and
      // are kept per architecture.
      if (a == Arch::I686) r.blocks += stats.blocks;
      r.comments[static_cast<int>(a)] += stats.comments;
      // An entry that could not be read still gets a Branch, with no lines, so that the indices of
      // later entries stay in step with `names`.
      r.branch[static_cast<int>(a)].push_back({lines ? *lines : std::vector<std::string>{}});
    }
  }
  return r;
}

// Read once on first use and shared by the tests. The expectations inside ReadBoth therefore fail
// in whichever test asks first, and not again in later ones of the same process.
const ReadText& Declarations() {
  static const ReadText r = ReadBoth(Committed().declarationNames, Committed().vbaDeclarations);
  return r;
}
const ReadText& Types() {
  static const ReadText r = ReadBoth(Committed().typeNames, Committed().vbaTypes);
  return r;
}

// Only the keys matter here: they let the width functions recognise a parameter whose type is a
// record. Every value is 0, so none may be taken for a size.
std::map<std::string, int> RecordNames() {
  std::map<std::string, int> records;
  for (const auto& name : Committed().typeNames.Entries()) records[name] = 0;
  return records;
}

TEST(VbaText, EveryEntryIsOneStatementOrACommentInEachBranch) {
  const Catalogue& c = Committed();
  const ReadText& d = Declarations();
  // VB 6 rows are matched by index, so they must stand in the same order as the first entries of
  // the VBA text. Entries past the end of the VB 6 list have no older row and skip that
  // comparison.
  const auto vb6 = c.vb6Declarations.Entries();
  size_t rows[2] = {0, 0};
  for (size_t i = 0; i < d.names.size(); ++i) {
    for (Arch a : kArchs) {
      const Branch& b = d.branch[static_cast<int>(a)][i];
      ASSERT_EQ(b.lines.size(), 1u) << d.names[i] << " (" << ArchName(a) << "): not one line";
      if (b.comment()) {
        // rfind with position 0 can match only at the start, so this is a prefix test: a comment
        // row must open with an apostrophe, the entry's own name and a colon.
        EXPECT_EQ(b.lines[0].rfind("' " + d.names[i] + ": ", 0), 0u) << b.lines[0];
        continue;
      }
      std::string error;
      auto decl = ParseVbaDeclare(b.lines[0], error);
      ASSERT_TRUE(decl) << b.lines[0] << ": " << error;
      EXPECT_EQ(decl->name, d.names[i]) << b.lines[0];
      ++rows[static_cast<int>(a)];
      if (a != Arch::I686 || i >= vb6.size()) continue;
      // The 32-bit branch is the VB 6 row's function: same Lib, Alias, Sub or Function.
      auto old = ParseDeclare(vb6[i], Dialect::Vb6, error);
      ASSERT_TRUE(old) << vb6[i];
      EXPECT_EQ(decl->lib, old->lib) << d.names[i];
      EXPECT_EQ(decl->alias, old->alias) << d.names[i];
      EXPECT_EQ(decl->isSub, old->isSub) << d.names[i];
    }
  }
  const ReadText& t = Types();
  size_t records[2] = {0, 0};
  for (size_t i = 0; i < t.names.size(); ++i)
    for (Arch a : kArchs) {
      const Branch& b = t.branch[static_cast<int>(a)][i];
      if (b.comment()) {
        EXPECT_EQ(b.lines[0].rfind("' " + t.names[i] + ": ", 0), 0u) << b.lines[0];
        // A callback type: the procedure to write, under its name.
        if (b.lines.size() > 1) {
          EXPECT_EQ(b.lines.size(), 2u) << t.names[i];
          EXPECT_TRUE(b.lines[1].rfind("' Function " + t.names[i] + "(", 0) == 0 ||
                      b.lines[1].rfind("' Sub " + t.names[i] + "(", 0) == 0)
              << b.lines[1];
        }
        continue;
      }
      // Three lines are the least a record can have: the Type line, one member and End Type. The
      // assertion also protects the front() and back() calls after it from an empty branch.
      ASSERT_GE(b.lines.size(), 3u) << t.names[i] << " (" << ArchName(a) << ")";
      EXPECT_EQ(b.lines.front(), "Type " + t.names[i]);
      EXPECT_EQ(b.lines.back(), "End Type") << t.names[i];
      ++records[static_cast<int>(a)];
    }
  std::cout << "VBA 100: " << d.names.size() << " entries, " << d.blocks << " #If Win64 blocks; 32-bit branch "
            << rows[0] << " Declare rows and " << d.comments[0] << " comment rows, 64-bit branch " << rows[1]
            << " Declare rows and " << d.comments[1] << " comment rows\n";
  std::cout << "VBA 101: " << t.names.size() << " entries, " << t.blocks << " #If Win64 blocks; 32-bit branch "
            << records[0] << " records and " << t.comments[0] << " comment rows, 64-bit branch " << records[1]
            << " records and " << t.comments[1] << " comment rows\n";
}

TEST(VbaText, QuotedRowsStandVerbatim) {
  const Catalogue& c = Committed();
  // Looks up the raw piece, with its directives still in place, so the #If block itself is
  // compared and not just one branch of it. An unknown name yields a marker text that makes the
  // comparison fail and shows which name was missing.
  auto rowOf = [&](const std::string& name) {
    auto n = c.declarationNames.Entries();
    for (size_t i = 0; i < n.size(); ++i)
      if (n[i] == name) return c.vbaDeclarations.pieces.at(i);
    return std::string("<missing " + name + ">");
  };
  EXPECT_EQ(rowOf("AbortDoc"),
            "Declare PtrSafe Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal hdc As LongPtr) As Long");
  EXPECT_EQ(rowOf("SendMessage"),
            "Declare PtrSafe Function SendMessage Lib \"user32\" Alias \"SendMessageA\" (ByVal hWnd As LongPtr, ByVal "
            "Msg As Long, ByVal wParam As LongPtr, ByVal lParam As LongPtr) As LongPtr");
  EXPECT_EQ(rowOf("CopyMemory"),
            "Declare PtrSafe Sub CopyMemory Lib \"kernel32\" Alias \"RtlMoveMemory\" (Destination As Any, Source As "
            "Any, ByVal Length As LongPtr)");
  EXPECT_EQ(rowOf("SetWindowLongPtr"),
            "#If Win64 Then\n"
            "Declare PtrSafe Function SetWindowLongPtr Lib \"user32\" Alias \"SetWindowLongPtrA\" (ByVal hWnd As "
            "LongPtr, ByVal nIndex As Long, ByVal dwNewLong As LongPtr) As LongPtr\n"
            "#Else\n"
            "Declare PtrSafe Function SetWindowLongPtr Lib \"user32\" Alias \"SetWindowLongA\" (ByVal hWnd As "
            "LongPtr, ByVal nIndex As Long, ByVal dwNewLong As LongPtr) As LongPtr\n"
            "#End If");
}

// Every Declare of each branch names an export of that architecture's import library;
// the 32-bit branch's arguments take the export's bytes, the 64-bit branch's parameters
// and result have the widths of the x86-64 C prototype.
TEST(VbaBothArchitectures, DeclarationsMatchTheirExportsAndPrototypes) {
  std::string missing;
  ASSERT_TRUE(ToolchainsPresent(missing)) << "missing:" << missing;
  const ReadText& d = Declarations();
  const auto records = RecordNames();
  std::vector<std::string> widthLines;
  std::vector<std::string> widthLabels;
  // Each function adds a run of consecutive probe lines, of which the first only names it.
  // `widthLabels` grows in step with `widthLines`, since a compiler error comes back as a line
  // index and is explained by the label at that index.
  std::vector<size_t> functionLine;  // the line that names the function, per checked function
  std::map<size_t, size_t> ownerOf;  // probe line -> its function line
  std::vector<std::string> withoutPrototype;
  size_t checked[2] = {0, 0};
  ProbeCompiler cxx;
  cxx.command = "x86_64-w64-mingw32-g++ -std=c++17";
  cxx.extension = ".cpp";
  cxx.includeDir = "";
  const std::set<std::string> declared = PreprocessedIdentifiers(cxx);
  // Without this floor, a failed preprocessor run would leave nearly every function without a
  // prototype, and the width check would pass having measured nothing.
  ASSERT_GT(declared.size(), 10000u) << "the x86-64 headers did not preprocess";
  for (Arch a : kArchs) {
    const std::string folder = LibraryFolder(a);
    std::map<std::string, std::map<std::string, int>> libraries;
    for (size_t i = 0; i < d.names.size(); ++i) {
      const Branch& b = d.branch[static_cast<int>(a)][i];
      if (b.lines.size() != 1 || b.comment()) continue;
      std::string error;
      auto decl = ParseVbaDeclare(b.lines[0], error);
      if (!decl) continue;  // reported by the text test
      // Import libraries are named without the extension: "winspool.drv" becomes "winspool". With
      // no dot, find returns npos and substr keeps the whole name, as for "gdi32".
      const std::string lib = decl->lib.substr(0, decl->lib.find('.'));
      // Each library is read once per architecture. One that is not found is stored too, as an
      // empty map, so its absence is reported once, though each of its rows then also fails for
      // want of an export.
      if (!libraries.count(lib)) {
        bool found = false;
        libraries[lib] = Exports(a, folder, lib, found);
        EXPECT_TRUE(found) << ArchName(a) << ": no import library lib" << lib << ".a";
      }
      // An export bound by ordinal (Alias "#730") is the function the declaration names.
      const std::string function = decl->alias[0] == '#' ? decl->name : decl->alias;
      auto exported = libraries[lib].find(function);
      if (exported == libraries[lib].end()) {
        ADD_FAILURE() << ArchName(a) << " " << b.lines[0] << ": lib" << lib << ".a has no export " << function;
        continue;
      }
      ++checked[static_cast<int>(a)];
      if (a == Arch::I686) {
        // AbortDoc shows the comparison: its one parameter, ByVal hdc As LongPtr, takes 4 bytes in
        // 32-bit VBA, and the i686 library exports the function with 4 argument bytes.
        auto bytes = VbaStackBytes(*decl, records, error);
        EXPECT_TRUE(bytes) << b.lines[0] << ": " << error;
        if (bytes) {
          EXPECT_EQ(*bytes, exported->second) << b.lines[0] << ": @" << exported->second;
        }
        continue;
      }
      auto widths = VbaWidths64(*decl, records, error);
      EXPECT_TRUE(widths) << b.lines[0] << ": " << error;
      if (!widths) continue;
      // A name absent from the headers would only produce compiler errors, so it is set aside
      // before the probe and listed in the summary. Its export has already been checked by now.
      if (!declared.count(function)) {
        withoutPrototype.push_back(function);
        continue;
      }
      const std::string fn = "qv_f" + std::to_string(i);
      // SendMessage gives six lines: the `using` line at `head`, one asserting count 4 and result
      // 8, then one for each parameter width: 8, 4, 8 and 8. The entry index in `fn` keeps the
      // alias names distinct.
      const size_t head = widthLines.size();
      functionLine.push_back(head);
      widthLines.push_back("using " + fn + " = QvSig<decltype(::" + function + ")>;");
      widthLabels.push_back(function + ": not declared by the x86-64 headers");
      widthLines.push_back("static_assert(" + fn + "::count == " + std::to_string(widths->params.size()) + " && " +
                           fn + "::result == " + std::to_string(widths->result) + ", \"\");");
      widthLabels.push_back(b.lines[0] + ": parameter count or result width differs from C");
      for (size_t p = 0; p < widths->params.size(); ++p) {
        widthLines.push_back("static_assert(" + fn + "::Width(" + std::to_string(p) +
                             ") == " + std::to_string(widths->params[p]) + ", \"\");");
        widthLabels.push_back(b.lines[0] + ": parameter " + decl->params[p].name + " is " +
                              std::to_string(widths->params[p]) + " bytes wide");
      }
      for (size_t l = head; l < widthLines.size(); ++l) ownerOf[l] = head;
    }
  }
  // sizeof of a reference gives the size of what it refers to, so references are measured as
  // pointers instead. void counts as 0 to match the result width of a Sub. The extra 0 keeps the
  // array from being empty for a function without parameters, and 999 is a width no parameter has,
  // so an index past the end fails its assertion.
  cxx.preamble =
      "#include <cstddef>\n"
      "template <typename T> struct QvWidth { static constexpr std::size_t value = sizeof(T); };\n"
      "template <typename T> struct QvWidth<T&> { static constexpr std::size_t value = sizeof(void*); };\n"
      "template <> struct QvWidth<void> { static constexpr std::size_t value = 0; };\n"
      "template <typename F> struct QvSig;\n"
      "template <typename R, typename... A> struct QvSig<R(A...)> {\n"
      "  static constexpr std::size_t count = sizeof...(A);\n"
      "  static constexpr std::size_t result = QvWidth<R>::value;\n"
      "  static constexpr std::size_t Width(std::size_t i) {\n"
      "    constexpr std::size_t widths[] = {QvWidth<A>::value..., 0};\n"
      "    return i < sizeof...(A) ? widths[i] : 999;\n"
      "  }\n"
      "};\n";
  ProbeResult probe = CompileChecks(widthLines, cxx);
  ASSERT_TRUE(probe.compiled) << "x86_64-w64-mingw32-g++ did not run or failed inside the headers";
  std::set<size_t> undeclared;
  size_t failures = 0;
  // A failing head line means the function could not be named at all, so the errors that follow
  // from it are dropped. This relies on errors arriving in ascending line order: the head is the
  // lowest line of its group and must enter `undeclared` before the others are looked at.
  for (const auto& [line, messages] : probe.errors) {
    const size_t head = ownerOf.count(line) ? ownerOf[line] : line;
    if (line == head) undeclared.insert(head);
    if (undeclared.count(head)) continue;  // every later line of it fails too
    // Only the first 40 mismatches are printed, but all are counted, so the expectation after the
    // loop gives the full number.
    if (failures++ < 40) ADD_FAILURE() << "64-bit " << widthLabels[line] << ": " << messages.front();
  }
  EXPECT_EQ(failures, 0u);
  // A name the headers hold but not as a function cannot be measured either.
  for (size_t head : undeclared) withoutPrototype.push_back(widthLabels[head].substr(0, widthLabels[head].find(':')));
  std::string examples;
  for (size_t k = 0; k < withoutPrototype.size() && k < 12; ++k) examples += " " + withoutPrototype[k];
  // Each member of `undeclared` is also in `functionLine`, so the difference is the number of
  // functions whose prototype was really compared.
  std::cout << "32-bit branch: " << checked[0] << " Declare rows against the i686 import libraries (export and "
            << "argument bytes)\n64-bit branch: " << checked[1] << " Declare rows against the x86-64 import "
            << "libraries (export); " << functionLine.size() - undeclared.size() << " of them parameter by parameter "
            << "against the x86-64 C prototype; " << withoutPrototype.size()
            << " have no C prototype in the mingw-w64 headers, so only their export is checked (e.g." << examples
            << ")\n";
}


// Every record of each branch, laid out by that architecture's VBA rules, has the size
// and member offsets of the C structure compiled for that architecture.
TEST(VbaBothArchitectures, RecordsMatchTheCompilerOfTheirArchitecture) {
  std::string missing;
  ASSERT_TRUE(ToolchainsPresent(missing)) << "missing:" << missing;
  const ReadText& t = Types();
  for (Arch a : kArchs) {
    // All records of the branch are parsed before any is laid out, because a record may hold
    // another as a member and VbaLayouts needs the whole set to size it.
    std::vector<VbRecord> parsed;
    for (size_t i = 0; i < t.names.size(); ++i) {
      const Branch& b = t.branch[static_cast<int>(a)][i];
      if (b.comment() || b.lines.size() < 3) continue;
      std::string text, error;
      for (const auto& l : b.lines) text += (text.empty() ? "" : "\n") + l;
      // Both branches are parsed with the VB 6 dialect. The architecture comes in only at
      // VbaLayouts, which decides whether a LongPtr or String member takes 4 or 8 bytes.
      auto r = ParseRecord(text, Dialect::Vb6, error);
      ASSERT_TRUE(r) << ArchName(a) << " " << t.names[i] << ": " << error;
      parsed.push_back(*r);
    }
    std::vector<std::string> errors;
    auto layouts = VbaLayouts(parsed, a, errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    std::vector<std::string> lines, labels;
    size_t members = 0;
    for (const VbRecord& r : parsed) {
      auto l = layouts.find(r.name);
      if (l == layouts.end()) continue;
      // `lines` and `labels` must be pushed in pairs, since the verdict finds the label of a
      // failed assertion by its index.
      lines.push_back("_Static_assert(" + CSizeOf(CNameOf(r.name, a)) + " == " + std::to_string(l->second.size) + ", \"\");");
      labels.push_back(r.name + ": size " + std::to_string(l->second.size));
      for (const MemberPlace& m : l->second.members) {
        const std::string cName = CMemberName(m.name);
        // Offset and size share one assertion, so each member has one line and one label. The null
        // pointer is never followed, because sizeof does not evaluate its operand.
        lines.push_back("_Static_assert(__builtin_offsetof(" + CNameOf(r.name, a) + ", " + cName + ") == " +
                        std::to_string(m.offset) + " && sizeof(((" + CNameOf(r.name, a) + "*)0)->" + cName +
                        ") == " + std::to_string(m.size) + ", \"\");");
        labels.push_back(r.name + "." + m.name + ": offset " + std::to_string(m.offset) + ", size " +
                         std::to_string(m.size));
        ++members;
      }
    }
    // For the 32-bit branch the probe keeps its default command and include folder; only the
    // 64-bit branch replaces them.
    ProbeCompiler c;
    if (a == Arch::X86_64) {
      c.command = "x86_64-w64-mingw32-gcc";
      c.includeDir = "";
    }
    ProbeResult probe = CompileChecks(lines, c);
    ASSERT_TRUE(probe.compiled) << c.command << " did not run";
    const LayoutVerdict verdict = ReadLayoutProbe(probe, labels);
    // Members that C has no counterpart for are counted apart from the failures. They prove
    // nothing by themselves, so the summary subtracts them from the members reported as equal to
    // C's.
    const size_t vbOnly = verdict.vbOnly;
    for (size_t i = 0; i < verdict.failures.size() && i < 40; ++i) ADD_FAILURE() << ArchName(a) << " " << verdict.failures[i];
    EXPECT_EQ(verdict.failures.size(), 0u);
    std::cout << ArchName(a) << " branch: " << layouts.size() << " records and " << members << " members laid out by "
              << ArchName(a) << " VBA's rules against " << c.command << ": " << members - vbOnly
              << " offsets and sizes equal C's, " << vbOnly << " VBA-only members covered by those around them\n";
  }
}

}  // namespace
}  // namespace catalogue_data
