// Rendering rules. Each rule names the example row it produces; README.md lists them.
#include "render.hpp"
#include "emit.hpp"
#include "render_net64.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <sstream>

#include "lines.hpp"
#include "names.hpp"

namespace catgen {

namespace {

std::string Hex(uint64_t v) {
  std::ostringstream s;
  s << std::uppercase << std::hex << v;
  return s.str();
}

std::string Capitalized(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// The two spellings of one scalar: VB 6 and VB.NET type names, size and the
// alignment each dialect gives it inside a record.
struct Scalar {
  std::string vb6, net;
  int size = 0;
  int vb6Align = 1, netAlign = 1;
};

// Rule "numbers by size": 1 Byte/Byte, 2 Integer/Short, 4 Long/Integer, 8 Currency/Long.
//   `  abcA As Long` / `  Dim abcA As Integer`
std::optional<Scalar> IntegerOfSize(int size) {
  switch (size) {
    case 1: return Scalar{"Byte", "Byte", 1, 1, 1};
    case 2: return Scalar{"Integer", "Short", 2, 2, 2};
    case 4: return Scalar{"Long", "Integer", 4, 4, 4};
    case 8: return Scalar{"Currency", "Long", 8, 4, 8};
  }
  return std::nullopt;
}

// Rule "scalars": numbers, characters, floats; pointers, handles, callbacks and
// interfaces are a pointer-sized Long / Integer (the declarations are for 32-bit processes).
std::optional<Scalar> ScalarOf(const TypeInfo& t) {
  switch (t.shape) {
    case Shape::Int: return IntegerOfSize(t.size);
    case Shape::WideChar: return IntegerOfSize(2);
    case Shape::Pointer: return IntegerOfSize(4);
    case Shape::Float:
      if (t.size == 4) return Scalar{"Single", "Single", 4, 4, 4};
      return Scalar{"Double", "Double", 8, 4, 8};
    default: return std::nullopt;
  }
}

}  // namespace

bool Is64BitNumber(const Metadata& md, const Json& def) {
  CLayout l = md.Layout(def, {&def});
  if (!l.ok || l.size != 8) return false;
  for (const auto& f : l.fields)
    if (f.type.shape == Shape::Int && f.type.size == 8 && !f.type.pointerSized) return true;
  return false;
}

bool IsWideText(const TypeInfo& t) {
  if (t.typedefName == "PWSTR" || t.typedefName == "PCWSTR") return true;
  return t.shape == Shape::Pointer && !t.isHandle && t.typedefName.empty() && t.pointee &&
         t.pointee->shape == Shape::WideChar;
}

bool IsAnsiText(const TypeInfo& t, const TypeInfo* wideTwin) {
  if (t.typedefName == "PSTR" || t.typedefName == "PCSTR") return true;
  if (t.shape != Shape::Pointer || t.isHandle || !t.typedefName.empty() || !t.pointee) return false;
  if (t.pointee->typedefName == "CHAR") return true;
  return t.pointee->shape == Shape::Int && t.pointee->size == 1 && wideTwin && IsWideText(*wideTwin);
}

// Rule "unnamed parameters": a parameter the metadata leaves unnamed (`param0`) is named
// from its type, Hungarian as the headers' documentation names such parameters: a pointer
// to a structure `lp` and the structure's name without its A/W (`ChooseColor(lpchoosecolor
// As CHOOSECOLOR_)`), text `lpsz`, a callback `lpfn`, an interface `p` and its name, a
// handle its type (`hwnd`), another pointer `lp` and its type or `lpv`, BOOL `f`, WPARAM
// and LPARAM `wParam` and `lParam`, other numbers `n`. Every dialect names it so.
std::string ParameterName(const Json& param, const TypeInfo& t, int position) {
  const std::string raw = param["Name"].is_string() ? param["Name"].get<std::string>() : std::string();
  const bool unnamed = raw.empty() || (raw.rfind("param", 0) == 0 && raw.size() > 5 &&
                                       raw.find_first_not_of("0123456789", 5) == std::string::npos);
  if (!unnamed) {
    const std::string name = VbMemberName(raw);
    return name.empty() ? "arg" + std::to_string(position) : name;
  }
  auto plain = [](std::string n) {
    if (n.size() > 3 && (n.back() == 'A' || n.back() == 'W')) n.pop_back();
    std::string out;
    for (char c : n)
      if (c != '_') out += c;
    return Lower(out);
  };
  std::string name;
  if (IsWideText(t) || IsAnsiText(t, nullptr)) {
    name = "lpsz";
  } else if (t.shape == Shape::Pointer) {
    const TypeInfo* to = t.pointee.get();
    if (t.isFuncPtr) name = "lpfn";
    else if (t.isCom) name = "p" + t.typedefName;
    else if (t.isHandle && !t.typedefName.empty()) name = Lower(t.typedefName);
    else if (to && to->shape == Shape::Record && !to->recordName.empty()) name = "lp" + plain(to->recordName);
    else if (to && !to->typedefName.empty()) name = "lp" + plain(to->typedefName);
    else name = "lpv";
  } else if (t.shape == Shape::Int && t.isHandle && !t.typedefName.empty()) {
    name = Lower(t.typedefName);
  } else if (t.typedefName == "BOOL") {
    name = "f";
  } else if (t.typedefName == "WPARAM" || t.typedefName == "LPARAM") {
    name = std::string(1, static_cast<char>(std::tolower(t.typedefName[0]))) + "Param";  // a message's wParam, lParam
  } else {
    name = "n";
  }
  name = VbMemberName(name);
  return name.empty() ? "arg" + std::to_string(position) : name;
}

bool HasAttr(const Json& attrs, const char* name) {
  for (const auto& a : attrs)
    if (a.is_string() && a == name) return true;
  return false;
}

namespace {
// Rule "default imports": a VB.NET project does not import System.Runtime.InteropServices,
// so the attribute and its enumeration are qualified from System, which every project imports:
// `<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPWStr)>`.
const std::string kInterop = "Runtime.InteropServices.";

std::string MarshalAs(const std::string& unmanagedType) {
  return "<" + kInterop + "MarshalAs(" + kInterop + "UnmanagedType." + unmanagedType + ")>";
}

// Rule "values" and the pointer-sized words of the 32-bit dialects: VB 6 `Long`, VB.NET `Integer`.
class Vb6Emitter : public Emitter {
 public:
  std::string PointerType() const override { return "Long"; }
  std::optional<TypeWord> Integer(int size) const override { return Word(IntegerOfSize(size)); }
  std::optional<TypeWord> Scalar(const TypeInfo& t) const override { return Word(ScalarOf(t)); }

 private:
  static std::optional<TypeWord> Word(const std::optional<struct Scalar>& s) {
    if (!s) return std::nullopt;
    return TypeWord{s->vb6, s->size};
  }
};

class NetEmitter32 : public NetEmitter {
 public:
  std::string PointerType() const override { return "Integer"; }
  std::optional<TypeWord> Integer(int size) const override { return Word(IntegerOfSize(size)); }
  std::optional<TypeWord> Scalar(const TypeInfo& t) const override { return Word(ScalarOf(t)); }

 private:
  static std::optional<TypeWord> Word(const std::optional<struct Scalar>& s) {
    if (!s) return std::nullopt;
    return TypeWord{s->net, s->size};
  }
};

}  // namespace

// ---------------------------------------------------------------------------------
// Records (TYPES 101, NET 101)
// ---------------------------------------------------------------------------------

namespace {

// One member line before padding: C offset and size, and its text in each dialect.
struct Member : MemberPlace {
  std::string vb6Type, netType;  // element type
  bool ansiChars = false;        // VB 6 `String * n`, VB.NET ByValTStr
  int vb6Align = 1, netAlign = 1;
};

std::string Vb6Line(const Member& m) {
  // `  name As String * 32`, `  name(0 To 31) As Byte`, `  name As Long`
  if (m.ansiChars) return "  " + m.name + " As String * " + std::to_string(m.count);
  if (m.count > 0) return "  " + m.name + "(0 To " + std::to_string(m.count - 1) + ") As " + m.vb6Type;
  return "  " + m.name + " As " + m.vb6Type;
}

std::string NetLine(const Member& m) {
  // `  <Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.ByValTStr, SizeConst:=32)>
  //   Dim name As String` (one line), the same with `ByValArray` for `Dim name() As Byte`, `  Dim name As Integer`
  if (m.ansiChars)
    return "  " + MarshalAs("ByValTStr, SizeConst:=" + std::to_string(m.count)) + " Dim " + m.name + " As String";
  if (m.count > 0)
    return "  " + MarshalAs("ByValArray, SizeConst:=" + std::to_string(m.count)) + " Dim " + m.name + "() As " +
           m.netType;
  return "  Dim " + m.name + " As " + m.netType;
}

// Rule "unions": a union, which neither dialect can overlay, becomes one member or an
// array of the union's alignment unit covering its size (`  Anonymous(0 To 1) As Long`).
Member UnionPlaceholder(const std::string& name, int offset, int size, int align) {
  Member m;
  m.name = name;
  Scalar unit = *IntegerOfSize(align);
  m.vb6Type = unit.vb6;
  m.netType = unit.net;
  m.count = size / align == 1 ? 0 : size / align;
  m.offset = offset;
  m.size = size;
  m.vb6Align = unit.vb6Align;
  m.netAlign = unit.netAlign;
  return m;
}

}  // namespace

std::vector<const Json*> MemberEnumerations(const Metadata& md, const Json& def) {
  std::vector<const Json*> out;
  std::function<void(const CLayout&, const Json*)> walk = [&](const CLayout& l, const Json* outer) {
    for (const CField& f : l.fields)
      if (f.type.shape == Shape::Record && f.type.isNested)
        walk(md.Layout(*f.type.def, {outer, f.type.def}), f.type.def);
      else if (f.type.enumTaken)
        out.push_back(f.type.enumTaken);
  };
  walk(md.Layout(def, {&def}), &def);
  return out;
}

std::vector<const Json*> ParameterEnumerations(const Metadata& md, const Json& fn) {
  std::vector<const Json*> out;
  for (const auto& p : fn["Params"])
    if (const Json* e = md.Resolve(p["Type"], {}).enumTaken) out.push_back(e);
  return out;
}

RecordModel RecordModelOf(const Metadata& md, const Json& def, const ModelContext& context) {
  RecordModel model;
  model.layout = md.Layout(def, {&def});
  if (!model.layout.ok) return model;
  const int pointer = md.Architecture() == Arch::X86 ? 4 : 8;
  auto fail = [&](std::string why) {
    if (model.why.empty()) model.why = std::move(why);
  };
  // Rule "anonymous structs": their members stand in the outer record at their own offsets.
  std::function<void(const CLayout&, int, const Json*)> collect = [&](const CLayout& l, int base, const Json* outer) {
    for (const CField& f : l.fields) {
      if (!model.why.empty()) return;
      const TypeInfo& t = f.type;
      if (t.shape == Shape::Record && t.isNested && !t.isUnion) {
        collect(md.Layout(*t.def, {outer, t.def}), base + f.offset, t.def);
        continue;
      }
      if (IsWideText(t) || (t.shape == Shape::Array && t.element->shape == Shape::WideChar)) model.wideText = true;
      ModelMember m;
      m.name = VbMemberName(f.name);
      if (context.rename) m.name = context.rename(m.name);
      if (m.name.empty()) m.name = "member" + std::to_string(model.members.size() + 1);
      m.offset = base + f.offset;
      m.size = t.size;
      const TypeInfo* element = &t;
      if (t.shape == Shape::Array) {
        element = t.element.get();
        m.count = t.count;
      }
      if (element->shape == Shape::Record && element->isUnion) {
        // Rule "unions": no dialect can overlay members, so a union is one member or an array
        // of its alignment unit covering its size.
        m.kind = MemberKind::Union;
        m.unit = element->align;
        m.count = 0;
        if (t.shape == Shape::Record && t.size == pointer)
          for (const CField& u : md.Layout(*t.def, {outer, t.def}).fields)
            m.holdsPointer |= u.type.size == pointer && (u.type.shape == Shape::Pointer || u.type.pointerSized);
        // Rule "unions bring their members": the records the union's members hold.
        std::function<void(const Json&, const Json*)> held = [&](const Json& u, const Json* within) {
          for (const CField& f : md.Layout(u, {within, &u}).fields) {
            const TypeInfo& e = f.type.shape == Shape::Array ? *f.type.element : f.type;
            if (e.shape != Shape::Record || !e.def) continue;
            if (e.isNested)
              held(*e.def, &u);
            else if (std::find(m.unionRecords.begin(), m.unionRecords.end(), e.def) == m.unionRecords.end())
              m.unionRecords.push_back(e.def);
          }
        };
        if (element->def) held(*element->def, outer);
      } else if (t.shape == Shape::Array && element->typedefName == "CHAR" && element->shape == Shape::Int &&
                 element->size == 1) {
        m.kind = MemberKind::AnsiChars;
      } else if (t.shape == Shape::Array && element->shape == Shape::WideChar) {
        m.kind = MemberKind::WideChars;
        m.value = *element;
      } else if (IsAnsiText(t, nullptr)) {
        m.kind = MemberKind::AnsiText;
        m.value = t;
      } else if (IsWideText(t)) {
        m.kind = MemberKind::WideText;
        m.value = t;
      } else if (element->shape == Shape::Record) {
        // Rule "nested records": by their catalogue name (`  rcPaint As RECT`).
        std::optional<std::string> name;
        if (!element->isNested) name = context.record(*element->def);
        if (!name) fail("uses a type left out: " + element->recordName);
        m.kind = MemberKind::Record;
        m.def = element->def;
        m.record = name.value_or("");
      } else if (element->shape == Shape::Guid) {
        if (!context.guid) fail("uses GUID");
        m.kind = MemberKind::Guid;
      } else if ((element->shape == Shape::Int && (element->pointerSized || element->size == 1 || element->size == 2 ||
                                                   element->size == 4 || element->size == 8)) ||
                 element->shape == Shape::WideChar || element->shape == Shape::Pointer ||
                 element->shape == Shape::Float) {
        m.kind = MemberKind::Number;
        m.value = *element;
        // Rule "callback members": a function pointer the catalogue has a type for is that type
        // where the dialect can hold it (`  Dim lpfnWndProc As WNDPROC` in VB.NET).
        if (t.shape != Shape::Array && element->isFuncPtr && element->callback && context.callback)
          if (auto cb = context.callback(*element->callback)) m.callback = *cb;
      } else {
        fail("member " + f.name + " cannot be expressed");
      }
      model.members.push_back(m);
    }
  };
  collect(model.layout, 0, &def);
  if (!model.why.empty()) return model;
  model.enumerations = MemberEnumerations(md, def);
  for (const ModelMember& m : model.members)
    for (const Json* r : m.unionRecords)
      if (std::find(model.unionRecords.begin(), model.unionRecords.end(), r) == model.unionRecords.end())
        model.unionRecords.push_back(r);
  std::set<std::string> seen;
  for (const ModelMember& m : model.members)
    if (!seen.insert(Lower(m.name)).second) {
      model.why = "member names equal ignoring case";
      break;
    }
  return model;
}

Result<RecordText> Renderer::Record(const Json& def) {
  if (auto done = records_.find(&def); done != records_.end()) return done->second;
  if (inProgress_[&def]) return Result<RecordText>::Fail("record contains itself");
  inProgress_[&def] = true;

  const std::string name = recordNames_.count(&def) ? recordNames_.at(&def) : def["Name"].get<std::string>();
  auto finish = [&](Result<RecordText> r) {
    records_[&def] = r;
    inProgress_[&def] = false;
    return r;
  };

  ModelContext context;
  context.record = [&](const Json& inner) -> std::optional<std::string> {
    if (!recordNames_.count(&inner) || !Record(inner).value) return std::nullopt;
    return recordNames_.at(&inner);
  };
  context.guid = guidAvailable_;
  context.callback = [&](const Json& cb) { return CallbackName(cb); };
  const RecordModel model = RecordModelOf(md_, def, context);
  const CLayout& layout = model.layout;
  if (!layout.ok) return finish(Result<RecordText>::Fail("cannot be laid out: " + layout.why));
  if (!model.why.empty()) return finish(Result<RecordText>::Fail(model.why));
  const std::vector<const Json*> enums = model.enumerations;

  std::vector<Member> members;
  std::set<std::string> seen;
  for (const ModelMember& mm : model.members) {
    seen.insert(Lower(mm.name));
    if (mm.kind == MemberKind::Union) {
      members.push_back(UnionPlaceholder(mm.name, mm.offset, mm.size, mm.unit));
      continue;
    }
    Member m;
    static_cast<MemberPlace&>(m) = mm;
    switch (mm.kind) {
      case MemberKind::AnsiChars:
        // Rule "ANSI characters": a CHAR array is `String * n` / ByValTStr (one byte a character).
        m.ansiChars = true;
        m.vb6Align = m.netAlign = 1;
        break;
      case MemberKind::Record: {
        const RecordText inner = *Record(*mm.def).value;
        m.vb6Type = m.netType = mm.record;
        m.vb6Align = inner.vb6Align;
        m.netAlign = inner.netAlign;
        break;
      }
      case MemberKind::Guid:
        m.vb6Type = m.netType = "GUID";
        m.vb6Align = m.netAlign = 4;
        break;
      case MemberKind::AnsiText:
        if (stringRecords_.count(&def)) {
          // Rule "ANSI string members": in a record that functions take, `  lpstrFile As String`
          // / `  Dim lpstrFile As String`; both dialects pass a pointer to an ANSI copy.
          m.vb6Type = m.netType = "String";
          m.vb6Align = m.netAlign = 4;
          break;
        }
        [[fallthrough]];
      default: {
        const Scalar s = *ScalarOf(mm.value);
        m.vb6Type = s.vb6;
        // Rule "callback members": `  Dim lpfnWndProc As WNDPROC`; the marshaller passes a
        // delegate field as a function pointer. VB 6 keeps the Long that AddressOf gives.
        m.netType = mm.callback.empty() ? s.net : mm.callback;
        m.vb6Align = s.vb6Align;
        m.netAlign = s.netAlign;
      }
    }
    members.push_back(m);
  }

  // Rule "padding": where a dialect's own alignment leaves a member short of its C
  // offset (VB 6 aligns to 4 at most), an explicit `  padN(0 To k-1) As Byte` fills the gap,
  // so that every offset and the size equal C's.
  int padNumber = 0;
  auto layOut = [&](bool vb6, std::string& text, int& recordAlign, std::vector<std::string>& types) -> bool {
    const Placement placed =
        PlaceMembers(members, [vb6](const Member& m) { return vb6 ? m.vb6Align : m.netAlign; }, layout.size);
    if (placed.fault != Placement::kNone) return false;
    recordAlign = placed.align;
    padNumber = 0;
    text = vb6 ? "Type " + name : "Structure " + name;
    for (const Placement::Slot& slot : placed.slots) {
      Member m = slot.member < 0 ? Pad<Member>(slot.pad, padNumber, seen) : members[slot.member];
      if (slot.member < 0) m.vb6Type = m.netType = "Byte";
      text += "\n" + (vb6 ? Vb6Line(m) : NetLine(m));
      types.push_back(m.ansiChars ? "String" : vb6 ? m.vb6Type : m.netType);
    }
    text += vb6 ? "\nEnd Type" : "\nEnd Structure";
    return true;
  };
  RecordText out;
  out.enums = enums;
  for (const Json* held : model.unionRecords)
    if (auto inner = context.record(*held)) out.unionRecords.push_back(*inner);
  if (!layOut(true, out.vb6, out.vb6Align, out.vb6Types)) return finish(Result<RecordText>::Fail("VB 6 cannot reach the C layout"));
  if (!layOut(false, out.net, out.netAlign, out.netTypes))
    return finish(Result<RecordText>::Fail("VB.NET cannot reach the C layout (packed)"));
  return finish(Result<RecordText>{out, {}});
}

// ---------------------------------------------------------------------------------
// Declarations (DECLARATIONS 101, NET 100)
// ---------------------------------------------------------------------------------

namespace {

bool HasMemorySize(const Json& attrs) {
  for (const auto& a : attrs)
    if (a.is_object() && a.value("Kind", "") == "MemorySize") return true;
  return false;
}

// Records whose C definition is only the head of a variable-length block: the block is
// as long as a member says (ACL's AclSize), so no variable of the record holds one.
bool HeadOfBlock(const TypeInfo& record) {
  return record.recordApi == "Security" && record.recordName == "ACL";
}

}  // namespace

// Rule "pointers held as values": a pointer the caller holds as a value, because an entry
// gave it one, is passed as that value, pointer-sized and by value, in every dialect:
// `ByVal pidl As Long` (SHGetPathFromIDList, ILFree), `ByVal pv As Long` (CoTaskMemFree),
// `ByVal pAcl As Long` (AddAccessAllowedAce). Such a pointer points to
// - void, where the headers say the callee frees or reallocates the block (the metadata
//   marks such a parameter neither in nor out, nor sizes it: CoTaskMemFree's pv, HeapFree's
//   lpMem, NetApiBufferFree's Buffer). A void pointer marked in or out may be the caller's
//   own variable or buffer (ReadFile's and WriteFile's lpBuffer, ChangeServiceConfig2's
//   lpInfo), so it stays an untyped buffer;
// - a record some function hands out (`Metadata::PointerUse`) that the catalogue does not
//   lay out (ITEMIDLIST) and that no function takes as a buffer of the caller's (one
//   sized by another parameter: WAVEFORMATEX, which callers build in bytes of their own);
// - a record that heads a variable-length block (ACL), except where the parameter is
//   sized (InitializeAcl's pAcl: the caller's own buffer).
// Records the catalogue lays out stay by reference even where a function hands one out
// (CERT_CONTEXT): callers fill FILETIME, DEVMODE and CREDENTIAL in variables of their own,
// and the C types do not tell those from the ones only Windows fills.
bool HeldPointer(const Metadata& md, const TypeInfo& to, const Json& attrs, bool laidOut) {
  const bool sized = HasMemorySize(attrs);
  if (to.shape == Shape::Void) return !sized && !HasAttr(attrs, "In") && !HasAttr(attrs, "Out");
  if (to.shape != Shape::Record || to.isUnion || to.isNested || sized) return false;
  if (HeadOfBlock(to)) return true;
  const Metadata::RecordPointerUse use = md.PointerUse(to);
  return use.handedOut && !use.sized && !laidOut;
}

ModelFunction FunctionModel(const Metadata& md_, const Json& fn, const Json* wideTwin, const std::string& name,
                            const ModelContext& context) {
  auto rename = [&](std::string n) { return context.rename ? context.rename(std::move(n)) : n; };
  const std::vector<const Json*> noScope;
  const auto& params = fn["Params"];
  ModelFunction model;
  std::set<std::string> usedNames;
  int index = 0;
  // Rule "Unicode": a function whose only text is wide (the W entry of an A/W pair, a
  // wide-only function) is `Public Declare Unicode` in VB.NET, its strings plain `String`.
  bool wideText = false, ansiText = false;
  for (const auto& p : params) {
    const TypeInfo t = md_.Resolve(p["Type"], noScope);
    wideText |= IsWideText(t);
    ansiText |= IsAnsiText(t, nullptr);
  }
  model.unicode = wideText && !ansiText && !wideTwin;
  for (const auto& p : params) {
    ++index;
    TypeInfo t = md_.Resolve(p["Type"], noScope);
    std::optional<TypeInfo> twin;
    if (wideTwin && (*wideTwin)["Params"].size() == params.size())
      twin = md_.Resolve((*wideTwin)["Params"][index - 1]["Type"], noScope);
    ModelParam m;
    m.name = rename(ParameterName(p, t, index));
    // Rule "a parameter named as its function": VB.NET refuses `UrlIs(..., ByVal UrlIs As Integer)`
    // (BC30530), so it gets a trailing `_` in every dialect: `ByVal UrlIs_ As Long`.
    if (Lower(m.name) == Lower(name)) m.name += '_';
    while (!usedNames.insert(Lower(m.name)).second) m.name += std::to_string(index);
    m.out = HasAttr(p["Attrs"], "Out");
    m.optional = HasAttr(p["Attrs"], "Optional");
    m.enumValue = t.isEnum && t.shape == Shape::Int;
    m.enumeration = t.enumTaken;
    auto add = [&](ParamKind kind) {
      m.kind = kind;
      model.params.push_back(m);
    };

    if (IsAnsiText(t, twin ? &*twin : nullptr)) {
      add(ParamKind::AnsiText);
      continue;
    }
    if (IsWideText(t)) {
      add(ParamKind::WideText);
      continue;
    }
    if (t.shape == Shape::Pointer && (t.isCom || t.isFuncPtr || t.isHandle || t.typedefName == "BSTR")) {
      if (t.isFuncPtr && t.callback && context.callback)
        if (auto cb = context.callback(*t.callback)) m.callback = *cb;
      add(ParamKind::PointerValue);
      continue;
    }
    if (t.shape == Shape::Pointer) {
      const TypeInfo& to = *t.pointee;
      std::optional<std::string> record;
      if (to.shape == Shape::Record && !to.isUnion && !to.isNested && to.def) record = context.record(*to.def);
      if (HeldPointer(md_, to, p["Attrs"], record.has_value())) {
        add(ParamKind::PointerValue);
        continue;
      }
      // Rule "a parameter named as its type": `lpRect_ As RECT`, in every dialect. An optional
      // one keeps its name (`Overlapped As Any`, `ByVal Overlapped As OVERLAPPED()`), but
      // VBA 7's (see VbaEmitter::ByRef).
      auto notTheType = [&](const std::string& type) {
        if (!m.optional && Lower(m.name) == Lower(type)) m.name += '_';
      };
      if (record) {
        m.record = *record;
        notTheType(m.record);
        add(ParamKind::RecordRef);
      } else if (to.shape == Shape::Guid && context.guid) {
        notTheType("GUID");
        add(ParamKind::GuidRef);
      } else if (to.shape == Shape::Record && to.isUnion && Is64BitNumber(md_, *to.def)) {
        add(ParamKind::Int64Ref);
      } else if (to.shape == Shape::Pointer || (to.shape == Shape::Int && to.size >= 2) ||
                 to.shape == Shape::Float || to.shape == Shape::WideChar) {
        m.value = to;
        add(ParamKind::NumberRef);
      } else {
        add(ParamKind::Buffer);
      }
      continue;
    }
    if (t.shape == Shape::Record) {
      m.def = t.def;
      m.size = t.size;
      m.isUnion = t.isUnion;
      m.isNested = t.isNested;
      m.number64 = t.isUnion && t.def && Is64BitNumber(md_, *t.def);
      if (!t.isUnion && t.size == 8) {
        // Rule "8-byte structure by value": two 4-byte integers are two values named after the
        // parameter and the members.
        CLayout l = md_.Layout(*t.def, {t.def});
        if (l.fields.size() == 2 && l.fields[0].type.shape == Shape::Int && l.fields[0].type.size == 4 &&
            l.fields[1].type.shape == Shape::Int && l.fields[1].type.size == 4) {
          for (const auto& f : l.fields) {
            std::string n = rename(VbMemberName(m.name + Capitalized(VbMemberName(f.name))));
            if (Lower(n) == Lower(name)) n += '_';
            usedNames.insert(Lower(n));
            m.fields.push_back(n);
          }
        }
      }
      add(ParamKind::RecordValue);
      continue;
    }
    if (t.shape == Shape::Guid) {
      add(ParamKind::GuidValue);
      continue;
    }
    m.value = t;
    if (t.isEnum && t.shape == Shape::Int && context.enumWidths)
      if (auto w = context.enumWidths->find(index - 1); w != context.enumWidths->end()) m.width = w->second;
    add(ParamKind::Number);
  }

  model.result = md_.Resolve(fn["ReturnType"], noScope);
  return model;
}

Result<DeclarationText> Renderer::Declaration(const Json& fn, const Json* wideTwin, const std::string& name,
                                              const std::string& lib, const std::string& alias) {
  using R = Result<DeclarationText>;
  ModelContext context;
  context.record = [&](const Json& def) -> std::optional<std::string> {
    if (!recordNames_.count(&def) || !Record(def).value) return std::nullopt;
    return recordNames_.at(&def);
  };
  context.guid = guidAvailable_;
  context.callback = [&](const Json& cb) { return CallbackName(cb); };
  if (auto w = enumWidths_.find(&fn); w != enumWidths_.end()) context.enumWidths = &w->second;
  const ModelFunction f = FunctionModel(md_, fn, wideTwin, name, context);
  Vb6Emitter vb6;
  NetEmitter32 net;
  const auto v = Emit(f, vb6);
  if (!v.value) return R::Fail(v.why);
  const auto n = EmitNet(f, net);
  if (!n.value) return R::Fail(n.why);
  DeclarationText out;
  for (const auto& values : v.value->params) {
    // What C is given: an address, or a value as wide as its VB 6 type (a split POINT 8).
    int width = 0;
    for (const Passed& p : values) width += p.width;
    out.widths.push_back(width);
  }
  for (const ModelParam& m : f.params) {
    out.enumValue.push_back(m.enumValue);
    if (m.kind == ParamKind::RecordRef) out.takes.push_back(m.record);
    if (m.enumeration) out.enums.push_back(m.enumeration);
  }
  out.stackBytes = v.value->StackBytes();
  out.vb6Types = v.value->Types();
  out.netTypes = n.value->front().Types();
  out.vb6 = v.value->Line("Declare ", name, lib, alias);
  // The overloads share the entry, one line each; the first carries the scope keyword as
  // every NET 100 row does, the composer puts it before the others.
  for (const Emitted& line : *n.value)
    out.net += (out.net.empty() ? "Public " : "\n") +
               line.Line(f.unicode ? "Declare Unicode " : "Declare ", name, lib, alias);
  if (out.vb6.size() > 1023) return R::Fail("line too long for VB 6");
  return R{out, {}};
}

// ---------------------------------------------------------------------------------
// Callback types (TYPES 101, NET 101)
// ---------------------------------------------------------------------------------

std::string CallbackHeading(const std::string& name) {
  return "' " + name + ": a callback; write this procedure in a standard module and pass AddressOf it";
}

Result<CallbackText> Renderer::Callback(const Json& def) {
  using R = Result<CallbackText>;
  if (auto done = callbackTexts_.find(&def); done != callbackTexts_.end()) return done->second;
  // A callback whose parameters take itself, through a record or another callback, is
  // passed as a pointer-sized value there.
  callbackTexts_[&def] = R::Fail("callback takes itself");
  const CallbackSource& source = callbacks_->at(&def);
  ModelContext context;
  context.record = [&](const Json& inner) -> std::optional<std::string> {
    if (!recordNames_.count(&inner) || !Record(inner).value) return std::nullopt;
    return recordNames_.at(&inner);
  };
  context.guid = guidAvailable_;
  context.callback = [&](const Json& cb) { return CallbackName(cb); };
  ModelFunction f = FunctionModel(md_, source.named, nullptr, source.name, context);
  f.unicode = false;  // a delegate marshals text as ANSI unless a parameter says otherwise
  Vb6Emitter vb6;
  NetEmitter32 net;
  net.delegateForm = true;
  const auto v = Emit(f, vb6);
  const auto n = v.value ? Emit(f, net) : v;
  R out;
  if (!v.value || !n.value) {
    out = R::Fail(v.value ? n.why : v.why);
  } else if (source.cdecl) {
    out = R::Fail("cdecl callback");
  } else if (ProcedureComment(f, *v.value, vb6, source.name).size() > 1023) {
    out = R::Fail("line too long for VB 6");
  } else {
    CallbackText text;
    // Rule "callback types": VB 6 gets the procedure to write; VB.NET the delegate, which the
    // parameters and members that take the callback are typed by:
    // `Delegate Function WNDENUMPROC(ByVal hwnd As Integer, ByVal n As Integer) As Integer`.
    text.vb6 = CallbackHeading(source.name) + "\n" + ProcedureComment(f, *v.value, vb6, source.name);
    text.net = n.value->Signature("Delegate ", source.name);
    text.netTypes = n.value->Types();
    for (const ModelParam& m : f.params)
      if (m.enumeration) text.enums.push_back(m.enumeration);
    out = R{text, {}};
  }
  callbackTexts_[&def] = out;
  return out;
}

// ---------------------------------------------------------------------------------
// Constants (CONSTANTS 101)
// ---------------------------------------------------------------------------------

Result<std::string> Renderer::Constant(const ModelConstant& constant) {
  using R = Result<std::string>;
  const std::string& name = constant.name;
  const Json& value = *constant.value;
  const std::string& valueType = constant.valueType;
  const LiteralForm headerForm = constant.form;
  const bool flagValue = constant.flags;
  const std::string head = "Const " + name + " = ";
  if (valueType == "String") {
    // Rule "strings": `Const SE_SHUTDOWN_NAME = "SeShutdownPrivilege"`, inner quotes doubled.
    if (!value.is_string()) return R::Fail("not a value");
    std::string text;
    for (char c : value.get<std::string>()) {
      if (c < 0x20 || c > 0x7E) return R::Fail("string not printable ASCII");
      text += c;
      if (c == '"') text += '"';
    }
    return R{head + "\"" + text + "\"", {}};
  }
  if (valueType == "Single" || valueType == "Double") {
    // Rule "floats": shortest round-trip decimal within the type's range (src/lines.cpp);
    // Single gets `!`, a whole Double `#`: `Const D3DX_PI = 3.141592654!`,
    // `Const D3D10_FLOAT32_MAX = 3.4028234E+38!`.
    if (!value.is_number()) return R::Fail("not a value");
    auto digits = FloatDigits(value.get<double>(), valueType == "Single");
    if (!digits) return R::Fail("not a finite number");
    std::string text = *digits;
    if (valueType == "Single") text += '!';
    else if (text.find_first_of(".E") == std::string::npos) text += '#';
    return R{head + text, {}};
  }
  if (!value.is_number_integer()) return R::Fail("not an integer");
  const bool wide = valueType == "Int64" || valueType == "UInt64";
  int64_t v;
  if (value.is_number_unsigned()) {
    uint64_t u = value.get<uint64_t>();
    if (u > 0xFFFFFFFFull) return R::Fail("64-bit value");
    v = static_cast<int64_t>(u);
  } else {
    v = value.get<int64_t>();
    if (v < INT32_MIN || v > int64_t(UINT32_MAX)) return R::Fail("64-bit value");
  }
  if (wide && (v < 0 || v > INT32_MAX)) return R::Fail("64-bit value");
  // A negative value of an unsigned metadata type is its 32-bit pattern.
  const uint32_t bits = static_cast<uint32_t>(v);
  // One literal serves VB 6, VBA and VB.NET, so it must read as the same 32 bits in each,
  // as an integer of at most 32 bits. Never the `&` suffix: VB.NET reads `&H8000&` as a
  // 64-bit Long, and `flags = flags Or NAME` (flags As Integer) then fails with Option Strict.
  // Rule "literal form": the header's form decides (0x0004 gives `&H4`, 3 gives `3`);
  // without one, flag values are hex and the rest decimal.
  bool hex = headerForm == LiteralForm::Hex || (headerForm == LiteralForm::None && flagValue && v >= 0);
  // Rule "2^31 and more": hex (`Const CW_USEDEFAULT = &H80000000`); a decimal VB 6 reads as
  // a Double and VB.NET as a 64-bit Long. -2147483648 is one of those (the minus is an
  // operator on 2147483648), so it too is written `&H80000000`.
  if (v > INT32_MAX || v == INT32_MIN) hex = true;
  // Rule "&H8000 to &HFFFF": decimal (`Const AA_A_ACL = 32768`); VB 6 reads `&H8000` as the
  // Integer -32768.
  if (bits >= 0x8000 && bits <= 0xFFFF) hex = false;
  // Rule "negatives": decimal (`Const GDI_ERROR = -1`), unless the header writes hex.
  // Then the 32-bit pattern is written (`&HFFFFFFFF`).
  if (hex) return R{head + "&H" + Hex(bits), {}};
  return R{head + std::to_string(static_cast<int32_t>(bits)), {}};
}

}  // namespace catgen
