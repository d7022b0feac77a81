// The dialect-neutral model of a declaration: what each parameter and the result of a
// function IS, decided once from the metadata and the C prototype. The emitters of the
// dialects only map it to text.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "metadata.hpp"
#include "toolchain.hpp"

namespace catgen {

// What one C parameter is.
enum class ParamKind {
  AnsiText,      // 8-bit text (PSTR, a CHAR pointer, a byte pointer where the W twin takes text)
  WideText,      // UTF-16 text (PWSTR, a WCHAR pointer)
  PointerValue,  // a handle, callback, COM interface, BSTR or a pointer held as a value: pointer-wide
  RecordRef,     // the address of a record the catalogue carries (`record`)
  GuidRef,       // the address of a GUID
  Int64Ref,      // the address of a 64-bit number union (LARGE_INTEGER)
  NumberRef,     // the address of a number, handle or pointer (`value` is what it points to)
  Buffer,        // the address of anything else: untyped bytes
  RecordValue,   // a record by value (`def`, `size`, `isUnion`, `number64`, `fields`)
  GuidValue,     // a GUID by value
  Number,        // a number by value (`value`; `width` when C's width differs from it)
};

struct ModelParam {
  ParamKind kind = ParamKind::Number;
  std::string name;                 // the catalogue name, the same in every dialect
  bool out = false;                 // the metadata marks it [Out]
  bool optional = false;            // the metadata marks it [Optional]: it may be null
  std::string record;               // RecordRef: the catalogue name of the record
  std::string callback;             // PointerValue: the catalogue name of the callback type it takes, where it has one
  TypeInfo value;                   // Number: its type; NumberRef: the type it points to
  int width = 0;                    // Number: C's width where it differs from `value`'s (enumerations), else 0
  bool enumValue = false;           // a value of a metadata enumeration
  const Json* enumeration = nullptr;  // the enumeration it takes, by value or through a pointer
  // RecordValue: the record, its size, whether it is a union or nested in another record,
  // whether it is a 64-bit number (LARGE_INTEGER), and when it is two 4-byte integers the
  // names of the two values a 32-bit caller passes it as (`ptX`, `ptY`).
  const Json* def = nullptr;
  int size = 0;
  bool isUnion = false, isNested = false, number64 = false;
  std::vector<std::string> fields;
};

struct ModelFunction {
  std::vector<ModelParam> params;  // in C's order
  TypeInfo result;                 // Shape::Void for a Sub
  bool unicode = false;            // its only text is wide: VB.NET's `Declare Unicode`
};

// Either a value or the reason it could not be rendered.
template <typename T>
struct Result {
  std::optional<T> value;
  std::string why;
  static Result Fail(std::string reason) { return Result{std::nullopt, std::move(reason)}; }
};

// What a model of a function asks of the dialect it is read for.
struct ModelContext {
  // The catalogue name of a record a parameter may point to, or nothing when the
  // catalogue cannot name it there.
  std::function<std::optional<std::string>(const Json& def)> record;
  bool guid = false;                          // the catalogue carries GUID
  // The catalogue name of a callback type (a FunctionPointer definition) that a parameter or
  // member may be typed by, or nothing where the dialect passes it as a pointer-sized value.
  std::function<std::optional<std::string>(const Json& def)> callback;
  const std::map<int, int>* enumWidths = nullptr;  // C's width of enumeration parameters, by index from 0
  // A dialect's own renaming of a name (VBA 7's LongPtr, LongLong, PtrSafe), else none.
  std::function<std::string(std::string)> rename;
};

// Whether a parameter of attributes `attrs` that points to `to` is a pointer the caller
// holds as a value (rule "pointers held as values" in render.cpp); `laidOut` says whether
// the catalogue lays out the record it points to.
bool HeldPointer(const Metadata& md, const TypeInfo& to, const Json& attrs, bool laidOut);

// What `fn` (of `md`) declared under catalogue name `name` takes and gives; `wideTwin` is
// the W form of an ANSI function, which tells text from bytes. Whether a dialect can
// express each part is the dialect's to say.
ModelFunction FunctionModel(const Metadata& md, const Json& fn, const Json* wideTwin, const std::string& name,
                                    const ModelContext& context);

// A callback type the catalogue carries: its catalogue name and its definition with the
// parameters named as the C headers name them (the metadata's are `param0` ...), and
// whether the headers declare it cdecl (VB 6 procedures and .NET delegates are stdcall).
struct CallbackSource {
  std::string name;
  Json named;
  bool cdecl = false;
  std::string header, ns;
};
// By the definition of the architecture a table is for.
using CallbackTable = std::map<const Json*, CallbackSource>;

// What one member of a record is, after anonymous structs are flattened into their outer
// record (their members stand at their own offsets).
enum class MemberKind {
  Number,     // a number, handle or pointer (`value`), or an array of them
  AnsiChars,  // an array of `count` 8-bit characters (CHAR)
  WideChars,  // an array of `count` UTF-16 characters (WCHAR)
  AnsiText,   // a pointer to 8-bit text (PSTR, a CHAR pointer)
  WideText,   // a pointer to UTF-16 text (PWSTR, a WCHAR pointer)
  Union,      // a union or an array of unions: `size` bytes, covered by units of `unit` bytes
  Record,     // a record the catalogue carries (`def`, named `record`), or an array of them
  Guid,       // a GUID, or an array of them
};

// Where a member stands: the same in every dialect's line of it.
struct MemberPlace {
  std::string name;  // the catalogue name (`member3` when C has none)
  int count = 0;     // 0: one value; n: an array of n
  int offset = 0, size = 0;
};

struct ModelMember : MemberPlace {
  MemberKind kind = MemberKind::Number;
  TypeInfo value;         // Number: the (element's) type
  const Json* def = nullptr;  // Record: the record's definition
  std::string record;         // Record: its catalogue name
  std::string callback;       // Number: the catalogue name of the callback type it holds, where it has one
  int unit = 1;               // Union: the alignment unit
  bool holdsPointer = false;  // Union: pointer-sized and holds a pointer
  // Union: the records its members hold (those of its nested anonymous records too, arrays
  // included), in member order: what a caller fills into it (INPUT's MOUSEINPUT, KEYBDINPUT,
  // HARDWAREINPUT), so the record needs them though no line of it names them.
  std::vector<const Json*> unionRecords;
};

struct RecordModel {
  std::string why;  // when the record cannot be modelled (a member uses a type left out, ...)
  CLayout layout;   // C's layout on the architecture the metadata is read for
  std::vector<ModelMember> members;
  bool wideText = false;  // holds UTF-16 text: a WCHAR array or a PWSTR
  // The enumerations its members take (those of its anonymous unions and structs too), in order.
  std::vector<const Json*> enumerations;
  // The records its unions hold, each once, in member order (see ModelMember::unionRecords).
  std::vector<const Json*> unionRecords;
};

// What each member of the record `def` (of `md`) is. A C layout that fails leaves the
// members empty (`layout.ok` false); a member the catalogue cannot name, or cannot write
// in any dialect, sets `why`.
RecordModel RecordModelOf(const Metadata& md, const Json& def, const ModelContext& context);

// The enumerations whose values the members of the record `def` take, those of its
// anonymous unions and structs included, in member order; and those the parameters of
// the function `fn` take, in C's order.
std::vector<const Json*> MemberEnumerations(const Metadata& md, const Json& def);
std::vector<const Json*> ParameterEnumerations(const Metadata& md, const Json& fn);

// A union of 8 bytes with an 8-byte integer member that is not pointer-sized:
// LARGE_INTEGER, ULARGE_INTEGER.
bool Is64BitNumber(const Metadata& md, const Json& def);

// What one constant or enumeration value is, decided once from the metadata and the
// headers. VB 6, VBA 7 and both VB.NET dialects share the one line made from it; its C
// check and its DETAILS are made from it too.
struct ModelConstant {
  std::string name;   // the catalogue name (a keyword or a clash with another kind gets a trailing '_')
  std::string cName;  // the name the headers define, which the C check names
  const Json* value = nullptr;
  std::string valueType;                 // the metadata's: Int32, UInt32, String, Single, ...
  LiteralForm form = LiteralForm::None;  // how the header writes it
  bool flags = false;                    // a member of a Flags enumeration
  std::string enumeration, header, ns;   // where it comes from
};

}  // namespace catgen
