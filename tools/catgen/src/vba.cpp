// VBA 7 rendering rules. Each rule names the example row it produces; README.md lists them.
#include "vba.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "emit.hpp"
#include "names.hpp"
#include "toolchain.hpp"

#include <unistd.h>

namespace catgen {

namespace {

constexpr int kX86 = 0, kX64 = 1;

// A VBA scalar: its type name, size and the alignment the architecture's VBA gives it
// inside a record (its size, up to 4 in 32-bit VBA and up to 8 in 64-bit VBA).
struct VbaScalar {
  std::string type;
  int size = 0, align = 1;
};

VbaScalar Sized(const std::string& type, int size, int arch) {
  return {type, size, std::min(size, arch == kX86 ? 4 : 8)};
}

// Rule "numbers by size": `ByVal x As Byte` / `Integer` / `Long`; 64-bit values are
// `Currency`, which both architectures have (LongLong only 64-bit VBA).
std::optional<VbaScalar> IntegerOfSize(int size, int arch) {
  switch (size) {
    case 1: return Sized("Byte", 1, arch);
    case 2: return Sized("Integer", 2, arch);
    case 4: return Sized("Long", 4, arch);
    case 8: return Sized("Currency", 8, arch);
  }
  return std::nullopt;
}

// Rule "pointer-sized": handles, pointers and pointer-sized values (WPARAM, LPARAM,
// SIZE_T, ULONG_PTR) are `LongPtr`, 4 bytes in 32-bit VBA and 8 in 64-bit VBA.
std::optional<VbaScalar> ScalarOf(const TypeInfo& t, int arch) {
  const int pointer = arch == kX86 ? 4 : 8;
  switch (t.shape) {
    case Shape::Pointer: return Sized("LongPtr", pointer, arch);
    case Shape::Int:
      if (t.pointerSized) return Sized("LongPtr", pointer, arch);
      return IntegerOfSize(t.size, arch);
    case Shape::WideChar: return IntegerOfSize(2, arch);
    case Shape::Float: return t.size == 4 ? Sized("Single", 4, arch) : Sized("Double", 8, arch);
    default: return std::nullopt;
  }
}

// Words VBA 7 adds to VB 6's keywords.
std::string VbaName(std::string name) {
  const std::string lower = Lower(name);
  if (lower == "longptr" || lower == "longlong" || lower == "ptrsafe") name += '_';
  return name;
}

// The VBA 7 words of one architecture: `LongPtr` for everything pointer-sized, values by
// size as in VB 6; an 8-byte structure of two Longs by value is one register in 64-bit VBA.
class VbaEmitter : public Emitter {
 public:
  explicit VbaEmitter(int arch) : arch_(arch) {}
  int PointerWidth() const override { return arch_ == kX86 ? 4 : 8; }
  std::string PointerType() const override { return "LongPtr"; }
  std::optional<TypeWord> Integer(int size) const override { return Word(IntegerOfSize(size, arch_)); }
  std::optional<TypeWord> Scalar(const TypeInfo& t) const override { return Word(ScalarOf(t, arch_)); }
  // Rule "by reference": as VB 6, but a pointer that may be null, named as its type, gets
  // the trailing `_` too (`Overlapped_ As Any`).
  Passed ByRef(const ModelParam& m, const std::string& type) override {
    if (!m.optional || Lower(m.name) != Lower(type)) return Emitter::ByRef(m, type);
    return {m.name + "_ As Any", PointerWidth(), false, "Any"};
  }
  std::optional<std::vector<Passed>> RecordValue(const ModelParam& m) override {
    // Rule "8-byte structure by value", 64-bit: one register, `ByVal pt As LongLong`.
    if (arch_ == kX64 && !m.isUnion && m.size == 8 && !m.fields.empty())
      return std::vector<Passed>{ByVal(m, "LongLong", 8)};
    return Emitter::RecordValue(m);
  }

 private:
  static std::optional<TypeWord> Word(const std::optional<VbaScalar>& s) {
    if (!s) return std::nullopt;
    return TypeWord{s->type, s->size};
  }
  int arch_;
};

struct Member : MemberPlace {
  std::string type;
  bool ansiChars = false;
  int align = 1;
};

std::string Line(const Member& m) {
  // `  name As String * 32`, `  name(0 To 31) As Byte`, `  hwnd As LongPtr`
  if (m.ansiChars) return "  " + m.name + " As String * " + std::to_string(m.count);
  if (m.count > 0) return "  " + m.name + "(0 To " + std::to_string(m.count - 1) + ") As " + m.type;
  return "  " + m.name + " As " + m.type;
}

}  // namespace


void VbaRenderer::SetRecordNames(const std::map<const Json*, std::string>& x86Names, bool guidAvailable,
                                 std::function<bool(const Json& x86def)> catalogued,
                                 const std::map<const Json*, std::string>& x64Wrong) {
  guid_ = guidAvailable;
  catalogued_ = std::move(catalogued);
  names_[kX86] = x86Names;
  // The same record on x64: the definition of that namespace and name that applies there.
  std::map<const Json*, std::string> nsOf;
  for (const auto& ns : md_[kX86]->Namespaces())
    for (const auto& t : ns.doc["Types"]) nsOf[&t] = ns.name;
  for (const auto& [def, name] : x86Names) {
    const Json* x64 = nullptr;
    if (auto ns = nsOf.find(def); ns != nsOf.end())
      x64 = md_[kX64]->FindType(ns->second, (*def)["Name"].get<std::string>());
    if (x64 && x64Wrong.count(def)) {
      x64Wrong_[x64] = x64Wrong.at(def);
    }
    x64Of_[def] = x64;
    if (x64) {
      names_[kX64][x64] = name;
      x86Of_[x64] = def;
    }
  }
}

const VbaRenderer::Layout& VbaRenderer::RecordLayout(int a, const Json& def) {
  if (auto done = layouts_[a].find(&def); done != layouts_[a].end()) return done->second;
  Layout out;
  if (busy_[a].count(&def)) {
    out.why = "contains itself";
    return layouts_[a][&def] = out;
  }
  if (a == kX64 && x64Wrong_.count(&def)) {
    out.why = x64Wrong_.at(&def);
    return layouts_[a][&def] = out;
  }
  busy_[a].insert(&def);
  const Metadata& md = *md_[a];
  const int pointer = a == kX86 ? 4 : 8;
  ModelContext context;
  context.record = [&](const Json& inner) -> std::optional<std::string> {
    if (!RecordUsable(a, &inner)) return std::nullopt;
    return names_[a].at(&inner);
  };
  context.guid = guid_;
  context.rename = VbaName;
  const RecordModel model = RecordModelOf(md, def, context);
  const CLayout& c = model.layout;
  std::string failure = c.ok ? model.why : "cannot be laid out";
  std::vector<Member> members;
  std::set<std::string> seen;
  const Json* x86def = a == kX86 ? &def : x86Of_.count(&def) ? x86Of_.at(&def) : nullptr;
  for (const ModelMember& mm : model.members) {
    if (!failure.empty()) break;
    seen.insert(Lower(mm.name));
    Member m;
    static_cast<MemberPlace&>(m) = mm;
    switch (mm.kind) {
      case MemberKind::AnsiChars:
        m.ansiChars = true;  // Rule "ANSI characters": a CHAR array is `String * n` (one byte a character).
        break;
      case MemberKind::Union: {
        // Rule "unions": one member or an array of the union's alignment unit covering
        // its size; a pointer-sized union is `LongPtr` (`  Anonymous As LongPtr`).
        VbaScalar unit = mm.holdsPointer && mm.unit == pointer ? Sized("LongPtr", pointer, a) : *IntegerOfSize(mm.unit, a);
        m.type = unit.type;
        m.count = mm.size / mm.unit == 1 ? 0 : mm.size / mm.unit;
        m.align = unit.align;
        break;
      }
      case MemberKind::Record:
        m.type = mm.record;  // Rule "nested records": by their catalogue name (`  rcPaint As RECT`).
        m.align = RecordLayout(a, *mm.def).align;
        break;
      case MemberKind::Guid:
        m.type = "GUID";
        m.align = 4;
        break;
      case MemberKind::AnsiText:
        if (stringRecords_.count(x86def)) {
          // Rule "ANSI string members": in a record that functions take, `  lpstrFile As String`
          // (VBA passes a pointer to an ANSI copy).
          m.type = "String";
          m.align = pointer;
          break;
        }
        [[fallthrough]];
      default: {
        const VbaScalar s = *ScalarOf(mm.value, a);
        m.type = s.type;
        m.align = s.align;
      }
    }
    members.push_back(m);
  }
  if (failure.empty()) {
    // Rule "padding": where this VBA's alignment (up to 4 in 32-bit, up to 8 in 64-bit)
    // leaves a member short of its C offset, `  padN(0 To k-1) As Byte` fills the gap.
    const Placement placed = PlaceMembers(members, [](const Member& m) { return m.align; }, c.size);
    const std::string bits = a == kX86 ? "32" : "64";
    if (placed.fault == Placement::kOffset) failure = bits + "-bit VBA cannot reach the C layout (packed)";
    if (placed.fault == Placement::kSize) failure = bits + "-bit VBA cannot reach the C size";
    out.align = placed.align;
    int padNumber = 0;
    for (const Placement::Slot& slot : placed.slots) {
      Member m = slot.member >= 0 ? members[slot.member] : Pad<Member>(slot.pad, padNumber, seen);
      if (slot.member < 0) m.type = "Byte";
      out.lines.push_back(Line(m));
      out.types.push_back(m.ansiChars ? "String" : m.type);
    }
  }
  busy_[a].erase(&def);
  out.ok = failure.empty();
  out.why = failure;
  if (!out.ok) {
    out.lines.clear();
    out.types.clear();
  }
  return layouts_[a][&def] = out;
}

bool VbaRenderer::RecordUsable(int a, const Json* def) {
  if (!def || !names_[a].count(def)) return false;
  const Json* x86def = a == kX86 ? def : x86Of_.at(def);
  return catalogued_(*x86def) && RecordLayout(a, *def).ok;
}

std::string VbaRenderer::Record(const Json& x86def) {
  const std::string name = names_[kX86].at(&x86def);
  std::vector<std::string> branch[2];
  std::vector<std::vector<std::string>> types[2];  // by line
  const Json* defs[2] = {&x86def, x64Of_[&x86def]};
  for (int a : {kX86, kX64}) {
    if (!defs[a]) {
      // Rule "one architecture only": `' FLOATING_SAVE_AREA: 32-bit Windows only`.
      branch[a] = {"' " + name + ": " + (a == kX64 ? "32" : "64") + "-bit Windows only"};
      continue;
    }
    const Layout& l = RecordLayout(a, *defs[a]);
    if (!l.ok) {
      branch[a] = {"' " + name + ": " + l.why};
      continue;
    }
    branch[a] = {"Type " + name};
    branch[a].insert(branch[a].end(), l.lines.begin(), l.lines.end());
    branch[a].push_back("End Type");
    types[a] = {{}};
    for (const std::string& t : l.types) types[a].push_back({t});
  }
  std::string text;
  recordTypes_[name] = MergedTypes(branch[kX64], branch[kX86], types[kX64], types[kX86], &text);
  ++counts[text.find("#If ") != std::string::npos ? "types with a Win64 block" : "types, one text"];
  return text;
}

std::string VbaRenderer::Callback(const std::string& name, const Json* x86named, const Json* x64named) {
  std::vector<std::string> branch[2];
  const Json* defs[2] = {x86named, x64named};
  for (int a : {kX86, kX64}) {
    if (!defs[a]) {
      branch[a] = {"' " + name + ": " + (a == kX64 ? "64" : "32") + "-bit Windows lacks this callback"};
      continue;
    }
    ModelContext context;
    context.record = [&](const Json& def) -> std::optional<std::string> {
      if (!RecordUsable(a, &def)) return std::nullopt;
      return names_[a].at(&def);
    };
    context.guid = guid_;
    context.rename = VbaName;
    const ModelFunction model = FunctionModel(*md_[a], *defs[a], nullptr, name, context);
    VbaEmitter emitter(a);
    const auto e = Emit(model, emitter);
    // Rule "callback procedures": `' Function WNDENUMPROC(ByVal hwnd As LongPtr, ByVal n As LongPtr) As Long`.
    if (e.value) branch[a] = {CallbackHeading(name), ProcedureComment(model, *e.value, emitter, name)};
    else branch[a] = {"' " + name + ": VBA cannot write this callback (" + e.why + ")"};
  }
  ++counts["callback types"];
  return MergeBranches(branch[kX64], branch[kX86]);
}

Result<std::pair<std::string, int>> VbaRenderer::Branch(int a, const std::string& name, const std::string& lib,
                                                        const VbaFunction& f) {
  using R = Result<std::pair<std::string, int>>;
  const Metadata& md = *md_[a];
  ModelContext context;
  context.record = [&](const Json& def) -> std::optional<std::string> {
    if (!RecordUsable(a, &def)) return std::nullopt;
    return names_[a].at(&def);
  };
  context.guid = guid_;
  if (auto w = enumWidths_.find(f.fn); w != enumWidths_.end()) context.enumWidths = &w->second;
  context.rename = VbaName;
  const ModelFunction model = FunctionModel(md, *f.fn, f.wideTwin, name, context);
  VbaEmitter emitter(a);
  const auto e = Emit(model, emitter);
  if (!e.value) return R::Fail(e.why);
  Widths widths;
  for (const auto& values : e.value->params)
    for (const Passed& p : values) widths.params.push_back(a == kX86 ? (p.width + 3) / 4 * 4 : p.width);
  widths.result = e.value->isSub ? 0 : e.value->result.width;
  const int bytes = e.value->StackBytes();
  lastWidths_ = widths;
  lastTypes_ = e.value->Types();
  // `Declare PtrSafe Function AbortDoc Lib "gdi32" Alias "AbortDoc" (ByVal hdc As LongPtr) As Long`
  const std::string line = e.value->Line("Declare PtrSafe ", name, lib, f.exportName);
  if (line.size() > 1023) return R::Fail("longer than a VBA line");
  return R{std::pair{line, bytes}, {}};
}

std::string VbaRenderer::Declaration(const std::string& name, const std::string& lib, const VbaFunction& x86,
                                     const VbaFunction& x64, int x86Bytes) {
  Declared& d = declared_[name];
  d = Declared();
  const VbaFunction* f[2] = {&x86, &x64};
  for (int a : {kX86, kX64}) {
    std::string why = f[a]->lacking;
    if (f[a]->fn) {
      auto b = Branch(a, name, lib, *f[a]);
      if (b.value && a == kX86 && b.value->second != x86Bytes) b = Result<std::pair<std::string, int>>::Fail(
                                                                     "argument bytes differ from the 32-bit export");
      if (b.value) {
        d.branch[a] = {b.value->first};
        d.types[a] = lastTypes_;
        if (a == kX64) {
          d.x64Export = f[a]->function.empty() ? f[a]->exportName : f[a]->function;
          d.x64 = lastWidths_;
        }
        continue;
      }
      why = b.why;
    }
    // Rule "a comment where a branch cannot be written":
    // `' SetWindowLongPtr: 64-bit Windows only; 32-bit code calls SetWindowLong`.
    d.branch[a] = {"' " + name + ": " + why};
  }
  return MergeBranches(d.branch[kX64], d.branch[kX86]);
}

namespace {


}  // namespace

std::map<const Json*, std::string> X64LayoutsTheCompilerContradicts(const Metadata& x86, const Metadata& x64,
                                                                      const std::map<const Json*, std::string>& names) {
  std::map<const Json*, std::string> nsOf;
  for (const auto& ns : x86.Namespaces())
    for (const auto& t : ns.doc["Types"]) nsOf[&t] = ns.name;
  std::vector<std::string> probe;
  std::vector<const Json*> owner;
  std::set<size_t> sizeLines;
  for (const auto& [def, name] : names) {
    auto ns = nsOf.find(def);
    const Json* d64 = ns == nsOf.end() ? nullptr : x64.FindType(ns->second, (*def)["Name"].get<std::string>());
    if (!d64) continue;
    CLayout l = x64.Layout(*d64, {d64});
    if (!l.ok) continue;
    sizeLines.insert(owner.size());
    owner.push_back(def);
    probe.push_back("_Static_assert(sizeof(" + name + ") == " + std::to_string(l.size) + ", \"\");");
    for (const auto& f : l.fields) {
      owner.push_back(def);
      probe.push_back("_Static_assert(__builtin_offsetof(" + name + ", " + f.name + ") == " +
                      std::to_string(f.offset) + " && sizeof(((" + name + "*)0)->" + f.name +
                      ") == " + std::to_string(f.type.size) + ", \"\");");
    }
  }
  std::map<const Json*, std::string> wrong;
  for (const auto& [index, failure] : CompileProbe(LibraryFolder(Arch::X64) + "/../include", probe, {"x86_64", false})) {
    const bool asserted = failure == ProbeFailure::AssertionFailed;
    std::string why = asserted ? "its x86-64 C layout differs from the metadata's" : "not a structure in the x86-64 headers";
    if (!wrong.count(owner[index]) || (!asserted && sizeLines.count(index))) wrong[owner[index]] = why;
  }
  return wrong;
}

std::vector<std::string> VbaRenderer::CheckX64Prototypes(const std::set<std::string>& names) {
  // Names the headers never mention are not asked about; their rows keep the metadata's widths.
  std::vector<std::string> functions;
  for (const auto& [name, d] : declared_)
    if (!d.x64Export.empty() && names.count(name)) functions.push_back(d.x64Export);
  const X64Prototypes c = X64PrototypeWidths(functions);
  std::set<std::string> failing;
  size_t asked = 0;
  for (const auto& [name, d] : declared_) {
    if (d.x64Export.empty() || !names.count(name)) continue;
    if (c.unanswered.count(d.x64Export)) {
      ++asked;
      failing.insert(name);
      continue;
    }
    auto w = c.widths.find(d.x64Export);
    if (w == c.widths.end()) continue;
    ++asked;
    std::vector<int> own{d.x64.result};
    own.insert(own.end(), d.x64.params.begin(), d.x64.params.end());
    if (own != w->second) failing.insert(name);
  }
  for (const std::string& name : failing) {
    // Rule "the 64-bit prototype decides": where the metadata's widths are not C's, the
    // 64-bit branch is a comment (`' DescribePixelFormat: ...`).
    Declared& d = declared_[name];
    d.branch[kX64] = {"' " + name + ": the metadata and the x86-64 C prototype disagree on its parameters"};
    d.types[kX64].clear();
    d.x64Export.clear();
  }
  counts["64-bit branches against the x86-64 C prototype"] = asked;
  counts["64-bit branches the prototype contradicts (comments)"] = failing.size();
  return {failing.begin(), failing.end()};
}

std::string VbaRenderer::FinalDeclaration(const std::string& name) {
  const Declared& d = declared_.at(name);
  std::string text;
  declarationTypes_[name] = MergedTypes(d.branch[kX64], d.branch[kX86], {d.types[kX64]}, {d.types[kX86]}, &text);
  ++counts[text.find("#If ") != std::string::npos ? "declarations with a Win64 block"
           : text[0] == '\''                   ? "declarations as a comment"
                                               : "declarations, one line"];
  return text;
}

std::vector<std::string> VbaRenderer::MergedTypes(const std::vector<std::string>& x64, const std::vector<std::string>& x86,
                                                  const std::vector<std::vector<std::string>>& x64Types,
                                                  const std::vector<std::vector<std::string>>& x86Types,
                                                  std::string* text) {
  std::vector<std::pair<int, size_t>> order;
  *text = MergeBranches(x64, x86, &order);
  std::vector<std::string> types;
  for (const auto& [branch, line] : order) {
    const auto& of = branch == kX64 ? x64Types : x86Types;
    if (line < of.size()) types.insert(types.end(), of[line].begin(), of[line].end());
  }
  return types;
}

std::string MergeBranches(const std::vector<std::string>& x64, const std::vector<std::string>& x86,
                          std::vector<std::pair<int, size_t>>* order) {
  // The longest common subsequence of lines; what lies between its lines differs.
  const size_t n = x64.size(), m = x86.size();
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      lcs[i][j] = x64[i] == x86[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  std::vector<std::string> out;
  std::vector<std::string> only64, only86;
  std::vector<size_t> from64, from86;  // their line numbers in each branch
  auto flush = [&]() {
    if (only64.empty() && only86.empty()) return;
    // Rule "conditional blocks": directives at the start of their line; an empty branch
    // is padding or a member that only one architecture needs.
    out.push_back("#If Win64 Then");
    out.insert(out.end(), only64.begin(), only64.end());
    if (order)
      for (size_t k : from64) order->emplace_back(kX64, k);
    if (!only86.empty()) {
      out.push_back("#Else");
      out.insert(out.end(), only86.begin(), only86.end());
      if (order)
        for (size_t k : from86) order->emplace_back(kX86, k);
    }
    out.push_back("#End If");
    only64.clear();
    only86.clear();
    from64.clear();
    from86.clear();
  };
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && x64[i] == x86[j]) {
      flush();
      out.push_back(x64[i]);
      if (order) order->emplace_back(kX64, i);
      ++i;
      ++j;
    } else if (j >= m || (i < n && lcs[i + 1][j] >= lcs[i][j + 1])) {
      from64.push_back(i);
      only64.push_back(x64[i++]);
    } else {
      from86.push_back(j);
      only86.push_back(x86[j++]);
    }
  }
  flush();
  std::string text;
  for (size_t k = 0; k < out.size(); ++k) text += (k ? "\n" : "") + out[k];
  return text;
}

}  // namespace catgen
