/*
 * Loads a folder of JSON namespace files, indexes their types by "Api/Name" and turns type
 * references into sizes, alignments and record layouts. Resolve is the centre: it finds
 * definitions through FindNested and FindType, and for a record held by value calls Layout, whose
 * MeasureRecord calls Resolve again for the members. The index and the TypeInfo results point into
 * the parsed documents, so these must stay in place. Layouts and pointer uses are cached on first
 * request, so Add and the Mend calls belong before such queries.
 */
#include "metadata.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace catgen {

namespace fs = std::filesystem;

// A missing, non-array or empty "Architectures" means no restriction, so the definition applies.
// Otherwise the list must name the architecture; anything but Arch::X86 is looked up as "X64".
bool AppliesTo(const Json& def, Arch arch) {
  auto it = def.find("Architectures");
  if (it == def.end() || !it->is_array() || it->empty()) return true;
  for (const auto& a : *it)
    if (a == (arch == Arch::X86 ? "X86" : "X64")) return true;
  return false;
}

bool AppliesToX86(const Json& def) { return AppliesTo(def, Arch::X86); }

Metadata::Metadata(const std::string& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(folder) / "api"))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory iteration has no specified order; sorting makes the read order, and so the order of
  // Namespaces(), the same on each run.
  std::sort(files.begin(), files.end());
  // WinHttp after WinInet: where the two declare one name, the first read (wininet's) is kept.
  auto winHttp = std::find_if(files.begin(), files.end(), [](const fs::path& p) { return p.stem() == "Networking.WinHttp"; });
  auto winInet = std::find_if(files.begin(), files.end(), [](const fs::path& p) { return p.stem() == "Networking.WinInet"; });
  // Moves WinHttp to just behind WinInet and shifts what lay between one place forward: [WinHttp,
  // WinInet] becomes [WinInet, WinHttp]. Nothing moves if either is absent or they already stand
  // in that order.
  if (winHttp != files.end() && winInet != files.end() && winHttp < winInet) std::rotate(winHttp, winHttp + 1, winInet + 1);
  if (files.empty()) throw std::runtime_error("no metadata files in " + folder + "/api");
  // Leaves one spare slot for Add, which refuses to grow the vector beyond its capacity.
  ownNamespaces_.reserve(files.size() + 1);
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    Namespace ns;
    ns.name = path.stem().string();
    ns.doc = Json::parse(in);
    ownNamespaces_.push_back(std::move(ns));
  }
  // Indexed only once all documents are in place, because types_ keeps pointers to their elements.
  // One key can hold several definitions, one per architecture, in file order.
  for (const auto& ns : ownNamespaces_)
    for (const auto& t : ns.doc["Types"]) types_[ns.name + "/" + t["Name"].get<std::string>()].push_back(&t);
}

void Metadata::Add(Namespace ns) {
  if (ownNamespaces_.size() == ownNamespaces_.capacity())
    throw std::runtime_error("Metadata::Add: no room for namespace " + ns.name);
  ownNamespaces_.push_back(std::move(ns));
  // Index the stored document, not the argument: the pointers must outlive this call.
  const Namespace& added = ownNamespaces_.back();
  for (const auto& t : added.doc["Types"]) types_[added.name + "/" + t["Name"].get<std::string>()].push_back(&t);
}

// Copies the index but not the documents: namespaces_ and types_ point into those of `base`. The
// layout and pointer-use caches start empty, since sizes depend on the pointer size.
// ownNamespaces_ stays empty, so Mend calls on such an object change nothing and return 0.
Metadata::Metadata(const Metadata& base, Arch arch)
    : namespaces_(base.namespaces_), arch_(arch), pointerSize_(arch == Arch::X86 ? 4 : 8), types_(base.types_) {}

// Definitions sharing a key are tried in the order they were indexed, and the first that applies
// to arch_ wins. The result can be null even when the name exists, if it is limited to another
// architecture.
const Json* Metadata::FindType(const std::string& api, const std::string& name) const {
  auto it = types_.find(api + "/" + name);
  if (it == types_.end()) return nullptr;
  for (const Json* def : it->second)
    if (AppliesTo(*def, arch_)) return def;
  return nullptr;
}

// The first call scans all functions and fills the map; later calls only look up. Changes made by
// the Mend methods after that are not seen here.
Metadata::RecordPointerUse Metadata::PointerUse(const TypeInfo& record) const {
  if (!pointerUse_) {
    pointerUse_.emplace();
    // Gives the map entry for a direct pointer to a record, creating it if needed, and null for
    // anything else. Interfaces and callbacks drop out because their pointee has shape Unknown.
    auto use = [&](const TypeInfo& t) -> RecordPointerUse* {
      if (t.shape != Shape::Pointer || !t.pointee || t.pointee->shape != Shape::Record) return nullptr;
      return &(*pointerUse_)[t.pointee->recordApi + "/" + t.pointee->recordName];
    };
    for (const Namespace& ns : *namespaces_)
      for (const auto& fn : ns.doc["Functions"]) {
        // Shallow resolving is enough, as only the record's namespace and name are needed.
        if (auto* u = use(Resolve(fn["ReturnType"], {}, true))) u->handedOut = true;
        for (const auto& p : fn["Params"]) {
          bool out = false, sized = false;
          for (const auto& a : p["Attrs"]) {
            out |= a.is_string() && a == "Out";
            sized |= a.is_object() && a.value("Kind", "") == "MemorySize";
          }
          const TypeInfo t = Resolve(p["Type"], {}, true);
          if (sized)
            if (auto* u = use(t)) u->sized = true;
          // One level is peeled off first: an out ACL** hands out an ACL*, whereas an out RECT*
          // merely fills the caller's own record and does not count.
          if (out && t.shape == Shape::Pointer && t.pointee)
            if (auto* u = use(*t.pointee)) u->handedOut = true;
        }
      }
  }
  auto it = pointerUse_->find(record.recordApi + "/" + record.recordName);
  return it == pointerUse_->end() ? RecordPointerUse{} : it->second;
}

namespace {

// A name not listed here leaves shape Unknown and size 0, which later makes a record containing it
// impossible to lay out.
TypeInfo Native(const std::string& n, int pointerSize) {
  TypeInfo t;
  auto integer = [&](int size) {
    t.shape = Shape::Int;
    t.size = t.align = size;
  };
  if (n == "Byte" || n == "SByte" || n == "Boolean") integer(1);
  else if (n == "Int16" || n == "UInt16") integer(2);
  else if (n == "Int32" || n == "UInt32") integer(4);
  else if (n == "Int64" || n == "UInt64") integer(8);
  else if (n == "IntPtr" || n == "UIntPtr") {
    integer(pointerSize);
    t.pointerSized = true;
  }
  else if (n == "Char") {
    t.shape = Shape::WideChar;
    t.size = t.align = 2;
  } else if (n == "Single") {
    t.shape = Shape::Float;
    t.size = t.align = 4;
  } else if (n == "Double") {
    t.shape = Shape::Float;
    t.size = t.align = 8;
  } else if (n == "Void") {
    t.shape = Shape::Void;
  } else if (n == "Guid") {
    t.shape = Shape::Guid;
    t.size = 16;
    t.align = 4;
  }
  return t;
}

TypeInfo PointerTo(std::shared_ptr<TypeInfo> pointee, int pointerSize) {
  TypeInfo t;
  t.shape = Shape::Pointer;
  t.size = t.align = pointerSize;
  t.pointee = std::move(pointee);
  return t;
}

// Searches from the innermost record outwards, so an inner nested type hides an outer one of the
// same name.
const Json* FindNested(const std::vector<const Json*>& scope, const std::string& name) {
  for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
    auto nested = (*it)->find("NestedTypes");
    if (nested == (*it)->end()) continue;
    for (const auto& n : *nested)
      if (n["Name"] == name) return &n;
  }
  return nullptr;
}

}  // namespace

TypeInfo Metadata::Resolve(const Json& ref, const std::vector<const Json*>& scope, bool shallow) const {
  const std::string kind = ref.value("Kind", "");
  if (kind == "Native") return Native(ref["Name"].get<std::string>(), pointerSize_);
  if (kind == "PointerTo" || kind == "LPArray") {
    // The pointee is always resolved shallow: a pointer's size does not depend on it, and a record
    // that points to itself would otherwise recurse without end.
    TypeInfo t = PointerTo(std::make_shared<TypeInfo>(Resolve(ref["Child"], scope, true)), pointerSize_);
    t.enumTaken = t.pointee->enumTaken;
    return t;
  }
  if (kind == "Array") {
    TypeInfo t;
    t.shape = Shape::Array;
    // Passes `shallow` on, unlike a pointer, because the array's size depends on its element: 32
    // Char give 64 bytes, aligned to 2. A shallow array of records therefore has size 0.
    t.element = std::make_shared<TypeInfo>(Resolve(ref["Child"], scope, shallow));
    t.count = 1;
    const auto& shapeJson = ref["Shape"];
    if (shapeJson.is_object() && shapeJson.contains("Size")) t.count = shapeJson["Size"].get<int>();
    t.size = t.element->size * t.count;
    t.align = t.element->align;
    t.enumTaken = t.element->enumTaken;
    // Unknown here makes MeasureRecord reject the enclosing record instead of giving it a wrong
    // size.
    if (t.element->shape == Shape::Unknown || t.count <= 0) t.shape = Shape::Unknown;
    return t;
  }
  if (kind != "ApiRef") return {};

  const std::string name = ref["Name"].get<std::string>();
  const std::string target = ref.value("TargetKind", "Default");
  if (target == "Com") {
    TypeInfo t = PointerTo(std::make_shared<TypeInfo>(), pointerSize_);
    t.isCom = true;
    t.typedefName = name;
    return t;
  }
  if (target == "FunctionPointer") {
    TypeInfo t = PointerTo(std::make_shared<TypeInfo>(), pointerSize_);
    t.isFuncPtr = true;
    t.typedefName = name;
    // Stays null when FindType has no definition for this architecture; the type is still a
    // function pointer of normal size.
    if (ref["Api"].is_string()) t.callback = FindType(ref["Api"].get<std::string>(), name);
    return t;
  }
  std::vector<const Json*> innerScope = scope;
  // Lookup order: the enclosing records, then the parent chain if the reference has one, else the
  // namespace's top-level types.
  const Json* def = FindNested(scope, name);
  bool nested = def != nullptr;
  if (!def) {
    // A nested type of another record is named through its parents.
    const auto& parents = ref["Parents"];
    if (parents.is_array() && !parents.empty()) {
      const Json* outer = FindType(ref["Api"].get<std::string>(), parents[0].get<std::string>());
      // The first parent is a top-level type and each further one is nested in the one before; a
      // missing link sets `outer` to null and ends the walk.
      for (size_t i = 1; outer && i < parents.size(); ++i) outer = FindNested({outer}, parents[i].get<std::string>());
      if (outer) {
        def = FindNested({outer}, name);
        innerScope = {outer};
        nested = def != nullptr;
      }
    } else {
      def = FindType(ref["Api"].get<std::string>(), name);
    }
  }
  if (!def) return {};
  const std::string defKind = (*def)["Kind"].get<std::string>();
  if (defKind == "NativeTypedef") {
    TypeInfo t = Resolve((*def)["Def"], scope, shallow);
    // Set after the recursion, so the outermost name replaces those of inner typedefs. Other
    // marks, such as isHandle, carry over from the inner type.
    t.typedefName = name;
    t.enumTaken = nullptr;
    // Only a typedef directly over IntPtr or UIntPtr is judged by name. HWND becomes a handle but
    // keeps shape Int; WPARAM stays a plain pointer-sized integer.
    if (t.shape == Shape::Int && t.pointerSized && ((*def)["Def"].value("Name", "") == "IntPtr" ||
                                                 (*def)["Def"].value("Name", "") == "UIntPtr"))
      // A handle: named H... (HWND, HKEY), or an object GDI+ hands out (GpImage, GpGraphics).
      t.isHandle = (name.size() > 1 && name[0] == 'H') || ref.value("Api", "") == "Graphics.GdiPlus";
    if (t.shape == Shape::Pointer && t.pointee && t.pointee->shape == Shape::Void) t.isHandle = true;
    return t;
  }
  if (defKind == "Enum") {
    const auto& integerBase = (*def)["IntegerBase"];
    // Without a stated base an enum is an Int32, 4 bytes wide.
    const std::string base = integerBase.is_string() ? integerBase.get<std::string>() : "Int32";
    TypeInfo t = Native(base, pointerSize_);
    t.isEnum = true;
    t.typedefName = name;
    if (!nested) t.enumTaken = def;
    return t;
  }
  if (defKind == "Struct" || defKind == "Union") {
    TypeInfo t;
    t.shape = Shape::Record;
    t.def = def;
    t.recordName = name;
    t.recordApi = ref["Api"].get<std::string>();
    t.isUnion = defKind == "Union";
    t.isNested = nested;
    // A shallow record carries its identity but size 0, so it must not be used for measuring.
    if (shallow) return t;
    innerScope.push_back(def);
    // A nested record still sees the types of its enclosing records; a top-level one starts a new
    // chain, so the referrer's nested types cannot capture its members' names.
    CLayout layout = Layout(*def, nested ? innerScope : std::vector<const Json*>{def});
    if (!layout.ok) t.shape = Shape::Unknown;
    t.size = layout.size;
    t.align = layout.align;
    return t;
  }
  if (defKind == "FunctionPointer") {
    TypeInfo t = PointerTo(std::make_shared<TypeInfo>(), pointerSize_);
    t.isFuncPtr = true;
    t.typedefName = name;
    t.callback = def;
    return t;
  }
  if (defKind == "Com") {
    TypeInfo t = PointerTo(std::make_shared<TypeInfo>(), pointerSize_);
    t.isCom = true;
    t.typedefName = name;
    return t;
  }
  return {};
}

// Keyed by the definition's address alone, so `scope` counts only on the first call for a
// definition. Failed layouts are cached as well.
CLayout Metadata::Layout(const Json& def, const std::vector<const Json*>& scope) const {
  auto cached = layouts_.find(&def);
  if (cached != layouts_.end()) return cached->second;
  CLayout out = MeasureRecord(def, scope);
  layouts_[&def] = out;
  return out;
}

// On failure `ok` stays false and `why` gives the reason; size and fields then cover only the
// members reached so far.
CLayout Metadata::MeasureRecord(const Json& def, const std::vector<const Json*>& scope) const {
  CLayout out;
  const bool isUnion = def["Kind"] == "Union";
  int pack = def.value("PackingSize", 0);
  if (pack <= 0) pack = 8;
  int offset = 0;
  for (const auto& field : def["Fields"]) {
    CField f;
    f.name = field["Name"].get<std::string>();
    f.type = Resolve(field["Type"], scope);
    if (f.type.shape == Shape::Unknown || f.type.shape == Shape::Void || f.type.size <= 0) {
      out.why = "member " + f.name + " has a type that cannot be laid out";
      return out;
    }
    // Packing can lower a member's alignment but never raise it: with pack 1, a 4-aligned member
    // may start at any offset.
    int align = std::min(f.type.align, pack);
    out.align = std::max(out.align, align);
    if (isUnion) {
      f.offset = 0;
      out.size = std::max(out.size, f.type.size);
    } else {
      // Rounds up to the next multiple of `align`: offset 5 with align 4 gives (5 + 3) / 4 * 4 =
      // 8.
      offset = (offset + align - 1) / align * align;
      f.offset = offset;
      offset += f.type.size;
      out.size = offset;
    }
    out.fields.push_back(std::move(f));
  }
  if (out.fields.empty()) {
    out.why = "no members";
    return out;
  }
  // Tail padding keeps array elements aligned: an Int32 followed by a Byte ends at 5 and is
  // rounded up to 8. `align` starts at 1, so the division is never by zero.
  out.size = (out.size + out.align - 1) / out.align * out.align;
  out.ok = true;
  return out;
}

// Overwrites the type inside the parsed documents, so objects sharing them see it too. Returns 0
// if no function and parameter match, which lets the caller notice a mend that had no effect.
int Metadata::MendParameter(const std::string& function, const std::string& param, const Json& type) {
  int set = 0;
  for (auto& ns : ownNamespaces_)
    for (auto& fn : ns.doc["Functions"])
      if (fn["Name"] == function)
        for (auto& p : fn["Params"])
          if (p["Name"] == param) {
            p["Type"] = type;
            ++set;
          }
  return set;
}

int Metadata::MendResult(const std::string& function, const Json& type) {
  int set = 0;
  for (auto& ns : ownNamespaces_)
    for (auto& fn : ns.doc["Functions"])
      if (fn["Name"] == function) {
        fn["ReturnType"] = type;
        ++set;
      }
  return set;
}

}  // namespace catgen
