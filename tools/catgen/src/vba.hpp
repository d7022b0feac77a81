// The VBA 7 rendering rules (VBA 100 declarations, VBA 101 structures): one text that
// compiles and calls correctly in 32-bit and in 64-bit Office. Each architecture is
// rendered from its own reading of the metadata; where the two texts differ, the entry
// is an `#If Win64 Then` / `#Else` / `#End If` block. Every rule lives in vba.cpp.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "metadata.hpp"
#include "render.hpp"

namespace catgen {


// One function as one architecture sees it: its definition, its W twin and the export
// the DLL has for it on that architecture. A null `fn` means the architecture lacks it.
struct VbaFunction {
  const Json* fn = nullptr;
  const Json* wideTwin = nullptr;
  std::string exportName;  // the Alias: a name, or "#730" for an export bound by ordinal
  std::string lacking;     // why `fn` is null: "64-bit Windows only", ...
  std::string function;    // the C function's name, for the prototype check
};

class VbaRenderer {
 public:
  VbaRenderer(const Metadata& x86, const Metadata& x64) : md_{&x86, &x64} {}

  // The catalogue's record names by their x86 definition (as the VB 6 renderer has them),
  // and which of them the catalogue holds (only those may be named in a row).
  // `x64Wrong` are the records whose x64 layout the x86-64 C compiler contradicts: their
  // 64-bit branch is a comment.
  void SetRecordNames(const std::map<const Json*, std::string>& x86Names, bool guidAvailable,
                      std::function<bool(const Json& x86def)> catalogued,
                      const std::map<const Json*, std::string>& x64Wrong);

  // C's width of enumeration parameters where the metadata's differs (by function and
  // parameter index), and the records that functions take, whose ANSI string members are
  // Strings: the same facts the VB 6 renderer is given.
  void SetEnumWidths(std::map<const Json*, std::map<int, int>> widths) { enumWidths_ = std::move(widths); }
  void SetStringRecords(std::set<const Json*> x86defs) { stringRecords_ = std::move(x86defs); }

  // The VBA 101 text of the record catalogued under its x86 definition.
  std::string Record(const Json& x86def);

  // The VBA 101 text of a callback type: comment lines that give the procedure to write, in
  // one text or, where the architectures differ, an `#If Win64 Then` block. A null
  // definition means the architecture lacks it.
  std::string Callback(const std::string& name, const Json* x86named, const Json* x64named);

  // The VBA 100 text of declaration `name` from DLL `lib`; `x86Bytes` are the argument
  // bytes of the 32-bit export (the 32-bit branch must take exactly those).
  std::string Declaration(const std::string& name, const std::string& lib, const VbaFunction& x86,
                          const VbaFunction& x64, int x86Bytes);

  // Compiles the 64-bit branches' parameter and result widths against the x86-64 C
  // prototypes (x86_64-w64-mingw32-g++, nothing is run). A branch the prototype
  // contradicts becomes a comment; returns those names. Then the final texts are ready.
  // `names` are the declarations that stay.
  std::vector<std::string> CheckX64Prototypes(const std::set<std::string>& names);
  // The VBA 100 text of a declaration rendered before (after CheckX64Prototypes).
  std::string FinalDeclaration(const std::string& name);
  // The types the last text of an entry (a declaration by FinalDeclaration, a record by
  // Record) names, in the text's order: what the entry needs.
  const std::vector<std::string>& DeclarationTypes(const std::string& name) const { return declarationTypes_.at(name); }
  const std::vector<std::string>& RecordTypes(const std::string& name) const { return recordTypes_.at(name); }

  // Counts for the report.
  std::map<std::string, size_t> counts;

 private:
  struct Layout {
    bool ok = false;
    std::string why;
    std::vector<std::string> lines;  // member lines, padding included
    std::vector<std::string> types;  // the type each line names
    int align = 1;
  };
  // The record's member lines on architecture `a` (0 x86, 1 x64), by that VBA's rules.
  const Layout& RecordLayout(int a, const Json& def);
  bool RecordUsable(int a, const Json* def);
  Result<std::pair<std::string, int>> Branch(int a, const std::string& name, const std::string& lib,
                                             const VbaFunction& f);

  struct Widths {
    std::vector<int> params;
    int result = 0;
  };
  struct Declared {
    std::vector<std::string> branch[2];
    std::vector<std::string> types[2];  // the types each branch's line names (none for a comment)
    std::string x64Export;  // the C function; empty when the 64-bit branch is a comment
    Widths x64;
  };
  std::map<std::string, Declared> declared_;
  Widths lastWidths_;
  std::vector<std::string> lastTypes_;
  std::map<std::string, std::vector<std::string>> declarationTypes_, recordTypes_;
  // The types the merged text of two branches names, in its order.
  static std::vector<std::string> MergedTypes(const std::vector<std::string>& x64, const std::vector<std::string>& x86,
                                              const std::vector<std::vector<std::string>>& x64Types,
                                              const std::vector<std::vector<std::string>>& x86Types,
                                              std::string* text);

  const Metadata* md_[2];
  std::map<const Json*, std::string> names_[2];  // catalogue names by each architecture's definition
  std::map<const Json*, const Json*> x64Of_;      // x86 definition -> x64 definition (or null)
  std::map<const Json*, const Json*> x86Of_;      // and back
  std::function<bool(const Json&)> catalogued_;
  std::map<const Json*, std::map<int, int>> enumWidths_;
  std::set<const Json*> stringRecords_;  // by x86 definition
  std::map<const Json*, std::string> x64Wrong_;  // by x64 definition
  std::map<const Json*, Layout> layouts_[2];
  std::set<const Json*> busy_[2];
  bool guid_ = false;
};

// The records (by x86 definition, with the name the C headers give each) whose x64 definition's size, member offsets or
// member sizes x86_64-w64-mingw32-gcc contradicts, or which its headers lack, with why.
std::map<const Json*, std::string> X64LayoutsTheCompilerContradicts(const Metadata& x86, const Metadata& x64,
                                                                      const std::map<const Json*, std::string>& names);

// Joins the lines of two branches: common lines stand once, the differing runs go into
// `#If Win64 Then` (x64) / `#Else` (x86) / `#End If`. Lines are joined by LF.
// `order`, when given, receives where each line that is not a directive came from:
// (1, i) the x64 branch's line i (a common line too), (0, j) the x86 branch's line j.
std::string MergeBranches(const std::vector<std::string>& x64, const std::vector<std::string>& x86,
                          std::vector<std::pair<int, size_t>>* order = nullptr);

}  // namespace catgen
