// The Windows API metadata as the generator needs it: every namespace file read once,
// types indexed by namespace and name, and type references resolved for 32-bit x86.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plumbing.hpp"

namespace catgen {

using Json = nlohmann::json;

struct Namespace {
  std::string name;  // "Graphics.Gdi"
  Json doc;
};


// What a type reference is on 32-bit x86, after typedefs and enums are seen through.
enum class Shape {
  Void,
  Int,       // integer of `size` bytes
  Float,     // Single (4) or Double (8)
  WideChar,  // 16-bit character
  Pointer,   // `pointee` says to what; also handles, callbacks, interfaces
  Array,     // `count` elements of `element`
  Record,    // struct or union, `def` is its metadata
  Guid,      // the native GUID
  Unknown,
};

struct TypeInfo {
  Shape shape = Shape::Unknown;
  int size = 0;
  int align = 1;
  std::string typedefName;  // outermost typedef seen through ("HWND", "PSTR", "CHAR")
  bool isHandle = false;    // pointer-sized value that is not a data pointer
  bool isEnum = false;
  bool isCom = false;       // a COM interface pointer
  bool isFuncPtr = false;
  const Json* callback = nullptr;  // a function pointer: its FunctionPointer definition, where the metadata has it
  bool pointerSized = false;  // IntPtr / UIntPtr and their typedefs (WPARAM, LPARAM, SIZE_T)
  std::shared_ptr<TypeInfo> pointee;  // Pointer
  std::shared_ptr<TypeInfo> element;  // Array
  int count = 0;                      // Array
  const Json* def = nullptr;          // Record
  std::string recordName;             // Record: its own name
  std::string recordApi;              // Record: its namespace
  bool isUnion = false;
  bool isNested = false;  // an anonymous record nested in another one
  // The enumeration whose values it takes, as the metadata names it: the enumeration
  // itself, or the one a pointer or array holds (not through a typedef); else null.
  const Json* enumTaken = nullptr;
};

// One member of a C record with its x86 offset.
struct CField {
  std::string name;
  TypeInfo type;
  int offset = 0;
};

struct CLayout {
  bool ok = false;
  std::string why;
  int size = 0;
  int align = 1;
  std::vector<CField> fields;
};

class Metadata {
 public:
  explicit Metadata(const std::string& folder);
  // The same files read for another architecture: definitions that apply to it, and its
  // pointer size. Shares the parsed files with `base`, which must outlive it.
  Metadata(const Metadata& base, Arch arch);

  Arch Architecture() const { return arch_; }

  // Adds a namespace made elsewhere (GDI+, from the headers), read after the files. Only
  // before another Metadata shares these files.
  void Add(Namespace ns);

  const std::vector<Namespace>& Namespaces() const { return *namespaces_; }

  // Sets the type of parameter `param` of every function named `function` (the mends the
  // generator makes where the metadata contradicts the C headers). Returns how many it set.
  int MendParameter(const std::string& function, const std::string& param, const Json& type);
  // Sets the result type of every function named `function`, the same way.
  int MendResult(const std::string& function, const Json& type);

  // The definition of `name` in namespace `api` that applies to the architecture, or null.
  const Json* FindType(const std::string& api, const std::string& name) const;

  // Resolves a type reference; `scope` is the chain of enclosing records, innermost
  // last, in which nested types are looked up first.
  // `shallow` leaves records unmeasured (enough for what a pointer points to, and it
  // keeps self-referencing records finite).
  TypeInfo Resolve(const Json& ref, const std::vector<const Json*>& scope, bool shallow = false) const;

  // The C layout of a struct or union on x86 (natural alignment, #pragma pack honoured).
  CLayout Layout(const Json& def, const std::vector<const Json*>& scope) const;

  // How the functions use pointers to the record `record` (a Record TypeInfo), decided by
  // its namespace and name, so the same on every architecture: whether some function hands
  // one out (returns one, as ILCreateFromPath an ITEMIDLIST, or writes one through an out
  // pointer, as GetSecurityDescriptorDacl an ACL), and whether some function takes one as
  // a buffer another parameter sizes (waveOutOpen's WAVEFORMATEX: the caller's own bytes).
  struct RecordPointerUse {
    bool handedOut = false, sized = false;
  };
  RecordPointerUse PointerUse(const TypeInfo& record) const;

 private:
  CLayout MeasureRecord(const Json& def, const std::vector<const Json*>& scope) const;
  std::vector<Namespace> ownNamespaces_;
  const std::vector<Namespace>* namespaces_ = &ownNamespaces_;
  Arch arch_ = Arch::X86;
  int pointerSize_ = 4;
  std::map<std::string, std::vector<const Json*>> types_;  // "Api/Name" -> definitions
  mutable std::map<const Json*, CLayout> layouts_;
  mutable std::optional<std::map<std::string, RecordPointerUse>> pointerUse_;  // by "Api/Name", made on first use
};

bool AppliesToX86(const Json& def);
bool AppliesTo(const Json& def, Arch arch);

}  // namespace catgen
