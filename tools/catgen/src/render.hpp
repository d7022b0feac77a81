// The rendering rules: how one metadata entry becomes catalogue text in VB 6 and
// VB.NET. Every rule lives in render.cpp, next to the example row it produces.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "metadata.hpp"
#include "model.hpp"
#include "toolchain.hpp"

namespace catgen {

struct DeclarationText {
  std::string vb6;  // DECLARATIONS 101
  std::string net;  // NET 100, begins with "Public "
  int stackBytes = 0;
  // The bytes each C parameter is given, in C's order: a value's own width (a Byte is
  // 1), a pointer's 4, a structure split into two Longs 8. The C prototype must agree.
  std::vector<int> widths;
  std::vector<bool> enumValue;  // by C parameter: a value of a metadata enumeration
  std::vector<std::string> vb6Types, netTypes;  // the types each line names, in its order
  // The catalogued records its parameters point to, in C's order, those an optional pointer
  // passes `As Any` included: what the entry needs whatever its lines name.
  std::vector<std::string> takes;
  std::vector<const Json*> enums;  // the enumerations its parameters take, in C's order
};

struct RecordText {
  std::string vb6;  // TYPES 101, lines joined by LF
  std::string net;  // NET 101
  int vb6Align = 1;
  int netAlign = 1;
  std::vector<std::string> vb6Types, netTypes;  // the types each text's member lines name, in order
  std::vector<const Json*> enums;  // the enumerations its members take, in order
  // The catalogued records its unions hold (INPUT_: MOUSEINPUT, KEYBDINPUT, HARDWAREINPUT),
  // which no line of it names: what a caller fills into the union.
  std::vector<std::string> unionRecords;
};

// What a parameter's type says about text: a wide string (PWSTR, a WCHAR pointer), an
// ANSI string (PSTR, a CHAR pointer, or a byte pointer where the W twin takes text).
bool IsWideText(const TypeInfo& t);
bool IsAnsiText(const TypeInfo& t, const TypeInfo* wideTwin);
bool HasAttr(const Json& attrs, const char* name);
// The catalogue name of parameter `param` (from 1: `position`) of type `t`, in every dialect;
// one the metadata leaves unnamed is named from its type.
std::string ParameterName(const Json& param, const TypeInfo& t, int position);

// A callback type in VB 6 and VB.NET: the procedure to write, as a comment, and the delegate.
struct CallbackText {
  std::string vb6;  // TYPES 101: `' Function WNDENUMPROC(ByVal hwnd As Long, ByVal n As Long) As Long`
  std::string net;  // NET 101: `Delegate Function WNDENUMPROC(ByVal hwnd As Integer, ByVal n As Integer) As Integer`
  std::vector<std::string> netTypes;  // the types the delegate names, in its order
  std::vector<const Json*> enums;     // the enumerations its parameters take
};

// The comment line that says what a callback entry is and how VB 6 and VBA 7 give one:
// `' WNDENUMPROC: a callback; write this procedure in a standard module and pass AddressOf it`.
std::string CallbackHeading(const std::string& name);

class Renderer {
 public:
  explicit Renderer(const Metadata& md) : md_(md) {}

  // The catalogue names of records, by their metadata definition; set before rendering.
  void SetRecordNames(std::map<const Json*, std::string> names) { recordNames_ = std::move(names); }
  void SetGuidAvailable(bool available) { guidAvailable_ = available; }
  // Widths that the C prototype gives enumeration parameters where the metadata's
  // enumeration is wider or narrower (DescribePixelFormat's iPixelFormat is an int, the
  // metadata's PFD_PIXEL_TYPE a byte): by function, then parameter index from 0.
  // Records that catalogued functions take by pointer (and the records inside them):
  // their ANSI string members are `As String`, which VB converts for the call.
  void SetStringRecords(std::set<const Json*> records) { stringRecords_ = std::move(records); }
  void SetEnumWidths(std::map<const Json*, std::map<int, int>> widths) { enumWidths_ = std::move(widths); }
  // The callback types the catalogue may carry, by their x86 definition.
  void SetCallbacks(const CallbackTable* callbacks) { callbacks_ = callbacks; }

  // The callback type `def` (a FunctionPointer of the table), or why a dialect cannot write it.
  Result<CallbackText> Callback(const Json& def);
  // Its catalogue name where VB.NET can type a parameter or member by it.
  std::optional<std::string> CallbackName(const Json& def) {
    if (!callbacks_ || !callbacks_->count(&def) || !Callback(def).value) return std::nullopt;
    return callbacks_->at(&def).name;
  }

  // The record `def`, named `name`; records it uses are rendered first.
  Result<RecordText> Record(const Json& def);
  // The record's text if it was asked for and rendered, else null.
  const RecordText* Rendered(const Json& def) const {
    auto it = records_.find(&def);
    return it != records_.end() && it->second.value ? &*it->second.value : nullptr;
  }

  // `fn` under catalogue name `name` from DLL `lib` ("gdi32", "winspool.drv"), bound to
  // the export `alias` ("GetClassInfoA", "#730"); `wideTwin` is the W form of an ANSI
  // function, used to tell text from bytes.
  Result<DeclarationText> Declaration(const Json& fn, const Json* wideTwin, const std::string& name,
                                      const std::string& lib, const std::string& alias);

  // `Const NAME = value` for a constant or enumeration value.
  static Result<std::string> Constant(const ModelConstant& constant);

 private:
  const Metadata& md_;
  std::map<const Json*, std::string> recordNames_;
  std::map<const Json*, Result<RecordText>> records_;
  std::map<const Json*, bool> inProgress_;
  bool guidAvailable_ = false;
  std::map<const Json*, std::map<int, int>> enumWidths_;
  std::set<const Json*> stringRecords_;
  const CallbackTable* callbacks_ = nullptr;
  std::map<const Json*, Result<CallbackText>> callbackTexts_;
};

}  // namespace catgen
