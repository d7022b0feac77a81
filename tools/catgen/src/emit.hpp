// One walk over a function's model for every dialect. The walk decides the order, the
// failures and the line; an emitter gives only its dialect's words for each kind of
// parameter (VB 6, VB.NET, VBA 7 per architecture, VB.NET x64).
#pragma once
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model.hpp"

namespace catgen {

// A type as a dialect writes it, and the bytes a value of it takes.
struct TypeWord {
  std::string type;
  int size = 0;
};

// One value a dialect passes for a parameter.
struct Passed {
  std::string text;       // `ByVal hdc As Long`
  int width = 0;          // bytes of the value as passed; an address is a pointer's
  bool integral = false;  // a plain number, whose width C decides (VB.NET x64's check)
  std::string type;       // the type it names (`Long`, `RECT`, `Any`): what the entry needs
};

// A function as one dialect writes it.
struct Emitted {
  std::vector<std::vector<Passed>> params;  // by C parameter: the values passed for it
  bool isSub = false;
  Passed result;  // its type in `text`

  // `Declare Function AbortDoc Lib "gdi32" Alias "AbortDoc" (ByVal hdc As Long) As Long`,
  // where `declare` is the words before Sub or Function (`Public Declare Unicode `).
  std::string Line(const std::string& declare, const std::string& name, const std::string& lib,
                   const std::string& alias) const;
  // `Delegate Function WNDENUMPROC(ByVal hwnd As Integer, ByVal n As Integer) As Integer`,
  // `head` the words before Sub or Function (`Delegate `).
  std::string Signature(const std::string& head, const std::string& name) const;
  // The bytes the 32-bit stack carries: each value in 4-byte slots.
  int StackBytes() const;
  // The types the line names, in its order (the result's last).
  std::vector<std::string> Types() const;
};

// A dialect's words for each kind of parameter. The defaults are VB 6's forms, which
// VBA 7 shares; the .NET dialects derive from NetEmitter.
class Emitter {
 public:
  virtual ~Emitter() = default;

  virtual int PointerWidth() const { return 4; }
  // A handle, callback or interface by value: `Long`, `LongPtr`, `IntPtr`.
  virtual std::string PointerType() const = 0;
  virtual std::optional<TypeWord> Integer(int size) const = 0;  // by size: Byte, Integer, Long, Currency
  virtual std::optional<TypeWord> Scalar(const TypeInfo& t) const = 0;

  // Text by value: `ByVal lpString As String` (wide: `As Long`, the caller passes StrPtr).
  virtual Passed Text(const ModelParam& m, bool wide, bool unicode);
  // A pointer to `type`: `lpRect As RECT`; one that may be null `lpSecurityAttributes As Any`.
  virtual Passed ByRef(const ModelParam& m, const std::string& type);
  // A handle, callback, interface or BSTR by value: `ByVal lpfn As Long`.
  virtual Passed PointerValue(const ModelParam& m) { return ByVal(m, PointerType(), PointerWidth()); }
  // Untyped bytes: `Destination As Any`.
  virtual Passed Buffer(const ModelParam& m);
  // A record by value: two 4-byte integers `ByVal ptX As Long, ByVal ptY As Long`, a 64-bit
  // union `ByVal liDistanceToMove As Currency`, 4 bytes (COORD) one Long; else nothing.
  virtual std::optional<std::vector<Passed>> RecordValue(const ModelParam& m);
  virtual std::optional<Passed> GuidValue(const ModelParam&) { return std::nullopt; }
  // A number by value, as wide as C's parameter where the model says C differs; `slot`
  // counts the values passed before it.
  virtual std::optional<TypeWord> Number(const ModelParam& m, size_t slot);
  virtual std::optional<TypeWord> ResultType(const TypeInfo& t) { return Scalar(t); }
  // Whether the function is written `Declare Unicode` (its strings then plain).
  virtual bool Unicode(const ModelFunction& f) const { return f.unicode; }
  // The dialect's word for a BOOL, where it has one of C's 4 bytes; else BOOL is a number.
  virtual std::optional<TypeWord> Bool() const { return std::nullopt; }

 protected:
  Passed ByVal(const ModelParam& m, const std::string& type, int width) const {
    return {"ByVal " + m.name + " As " + type, width, false, type};
  }
};

// The .NET dialects: `ByRef`, optional pointers by reference or as null, marshalled text.
class NetEmitter : public Emitter {
 public:
  Passed Text(const ModelParam& m, bool wide, bool unicode) override;
  Passed ByRef(const ModelParam& m, const std::string& type) override;
  // A callback the catalogue has a delegate for: `ByVal lpEnumFunc As WNDENUMPROC`.
  Passed PointerValue(const ModelParam& m) override;
  // The optional pointers (by name) that the line being written passes as a pointer-sized
  // value, `ByVal lpdwProcessId As IntPtr`, so that `IntPtr.Zero` passes null.
  std::set<std::string> nullable;
  // Optional pointers as one-element arrays: where a function has more of them than
  // overloads can cover (kMaxNullable).
  bool arrays = false;
  // Rule "untyped buffers": `lpBuffer As Byte()` in both .NET dialects; the marshaller
  // passes the address of the caller's array (pinned), `Nothing` passes null.
  Passed Buffer(const ModelParam& m) override {
    if (delegateForm) return ByVal(m, "IntPtr", PointerWidth());
    return {m.name + " As Byte()", PointerWidth(), false, "Byte"};
  }
  // Rule "delegate parameters": in a callback's delegate an untyped or optional pointer is the
  // pointer-sized value Windows hands over, `ByVal lpParameter As IntPtr`: the marshaller
  // cannot size an array it is given, and a null ByRef would fail in the callee.
  bool delegateForm = false;
  // Rule "BOOL": `Boolean`, which the marshaller passes as the 4-byte BOOL by default
  // (`If IsWindowVisible(hWnd) Then` compiles under Option Strict On). BOOLEAN, one byte,
  // stays `Byte`; structure members of type BOOL stay `Integer`.
  std::optional<TypeWord> Bool() const override { return TypeWord{"Boolean", 4}; }
};

// `f` in the dialect `e` writes, or why the dialect cannot write it.
Result<Emitted> Emit(const ModelFunction& f, Emitter& e);

// Rule "callback procedures" (VB 6, VBA 7): the procedure a programmer writes in a standard
// module for a callback, as a comment line:
// `' Function WNDENUMPROC(ByVal hwnd As Long, ByVal n As Long) As Long`. A procedure takes
// no `As Any` and no String for C text: those, and every pointer that may be null, are the
// pointer-sized value `ByVal x As Long` / `LongPtr`.
std::string ProcedureComment(const ModelFunction& f, const Emitted& emitted, const Emitter& e,
                             const std::string& name);
// Rule "optional pointers in VB.NET": the overloads of one Declare that `f` is in a .NET
// dialect, the first with every pointer by reference. A function with up to kMaxNullable
// optional pointers (to a number, a handle, a pointer, a structure or a GUID) has one
// Declare for each choice of them passed as null (`ByVal x As IntPtr`), so every mix of
// variables and `IntPtr.Zero` finds its overload exactly (GetWindowThreadProcessId: two
// lines, ReadFile: four); one with more, or with an optional pointer to a handle or
// pointer (whose by-reference form in VB.NET x64, `ByRef x As IntPtr`, its null form would
// repeat), keeps one Declare whose optional pointers are one-element arrays (`Nothing`
// for null).
constexpr size_t kMaxNullable = 2;
Result<std::vector<Emitted>> EmitNet(const ModelFunction& f, NetEmitter& e);

// Rule "padding": how a dialect that aligns each member by its own rule reaches C's
// layout: a pad of bytes before a member its alignment leaves short of C's offset, and one
// at the end up to C's size; or what it cannot reach (a member it would place past C's
// offset, a size it would round past C's: packed records).
struct Placement {
  struct Slot {
    int member = -1;  // the member's index, or -1 for a pad
    int pad = 0;      // a pad's bytes
  };
  enum Fault { kNone, kOffset, kSize };
  std::vector<Slot> slots;
  int align = 1;  // the record's alignment in the dialect
  Fault fault = kNone;
  size_t at = 0;  // kOffset: the member that would pass C's offset
};

// A pad of `bytes` bytes named `pad1`, `pad2`, ... past the member names `taken` (lower
// case), in a dialect's member type: `  pad1(0 To 3) As Byte`.
template <class Member>
Member Pad(int bytes, int& number, const std::set<std::string>& taken) {
  Member p;
  do p.name = "pad" + std::to_string(++number);
  while (taken.count(p.name));
  p.count = bytes == 1 ? 0 : bytes;
  p.size = bytes;
  return p;
}

template <class Member, class AlignOf>
Placement PlaceMembers(const std::vector<Member>& members, AlignOf alignOf, int cSize) {
  Placement p;
  int offset = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    const int align = alignOf(members[i]);
    const int at = (offset + align - 1) / align * align;
    if (at > members[i].offset) {
      p.fault = Placement::kOffset;
      p.at = i;
      return p;
    }
    if (at < members[i].offset) p.slots.push_back({-1, members[i].offset - offset});
    p.slots.push_back({static_cast<int>(i), 0});
    p.align = std::max(p.align, align);
    offset = members[i].offset + members[i].size;
  }
  auto rounded = [&](int n) { return (n + p.align - 1) / p.align * p.align; };
  if (rounded(offset) < cSize) {
    p.slots.push_back({-1, cSize - offset});
    offset = cSize;
  }
  if (rounded(offset) != cSize) p.fault = Placement::kSize;
  return p;
}

}  // namespace catgen
