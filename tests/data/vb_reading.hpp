// Reading catalogue text the way a VB compiler does: Declare statements and their
// stack bytes, Type / Structure records and their layouts, Const literals and their values.
// Written apart from the generator, so that one mistake cannot hide in both.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace catalogue_data {

// Net64: VB.NET x64 (NET64 100/101), rows without a scope keyword, qualified attributes.
enum class Dialect { Vb6, Net, Net64 };

bool IsVbKeyword(const std::string& word);

// The C name behind a VB name (a member, a structure, a constant): a name VB cannot take
// carries a trailing underscore (INPUT_ is INPUT).
std::string CMemberName(const std::string& vb);

// A statement as VB reads it: a line that ends in " _" continues on the next (lines
// joined by LF), whose leading blanks go. At most 24 continuations is the caller's check.
std::string LogicalLine(const std::string& text);

// ---- Declarations
struct VbParam {
  std::string attribute;  // "<MarshalAs(UnmanagedType.LPWStr)>" or empty
  bool byVal = false;     // as passed: VB 6 defaults to ByRef, VB.NET to ByVal
  std::string name, type;
  bool array = false;     // VB.NET "As Byte()"
};

struct VbDeclaration {
  bool isSub = false;
  bool unicode = false;  // VB.NET x64 `Declare Unicode`
  std::string name, lib, alias, result;
  std::vector<VbParam> params;
  // VB.NET: the overloads that follow the first line (an optional pointer as `ByVal x As IntPtr`).
  std::vector<VbDeclaration> overloads;
};

// Parses "Declare ..." (VB 6, VB.NET x64) or "Public Declare ..." (VB.NET), continued
// lines joined, in VB.NET with the overloads on the lines after it; empty with `error` set
// when malformed.
std::optional<VbDeclaration> ParseDeclare(const std::string& line, Dialect dialect, std::string& error);

// The bytes the caller pushes, by the dialect's rules; empty with `error` when a
// parameter cannot be passed so. `records` are the catalogue's structure names;
// `delegates` its callback types, which VB.NET passes by value as a function pointer.
std::optional<int> StackBytes(const VbDeclaration& d, Dialect dialect, const std::map<std::string, int>& records,
                              std::string& error, const std::set<std::string>& delegates = {});

// ---- Records
struct VbMember {
  std::string name, type;  // VB.NET x64: a String without MarshalAs is a string pointer
  int count = 0;        // elements of a fixed array; 0 for a single value
  int fixedString = 0;  // VB 6 "String * n" / VB.NET ByValTStr
};

struct VbRecord {
  std::string name;
  bool unicode = false;  // VB.NET x64: a Unicode StructLayout line before the Structure line
  int pack = 0;          // and its Pack:=, when it has one
  std::vector<VbMember> members;
};

std::optional<VbRecord> ParseRecord(const std::string& record, Dialect dialect, std::string& error);

struct MemberPlace {
  std::string name;
  int offset = 0, size = 0;
};

struct RecordLayout {
  int size = 0, align = 1;
  std::vector<MemberPlace> members;
};

// The layout of every record by one dialect's rules: `shape` gives a member's size and
// alignment where it is not a record (false: not a scalar); records nest by name, Pack
// caps the alignment, and a type neither knows is an error naming `where`.
using MemberShape = std::function<bool(const VbRecord&, const VbMember&, int& size, int& align)>;
std::map<std::string, RecordLayout> LayOutRecords(const std::vector<VbRecord>& records, const MemberShape& shape,
                                                  const std::string& where, std::vector<std::string>& errors);

// Layouts of all records by the dialect's rules: VB 6 aligns a member to its size up to
// 4 (a fixed string counts a byte a character); .NET's sequential layout aligns to the
// size up to 8, and for VB.NET x64 an IntPtr or string pointer is 8 bytes and a fixed
// string of a Unicode record 2 bytes a character. Problems go to `errors`.
// A member typed by one of `delegates` (a callback type) is a function pointer.
std::map<std::string, RecordLayout> Layouts(const std::vector<VbRecord>& records, Dialect dialect,
                                            std::vector<std::string>& errors,
                                            const std::set<std::string>& delegates = {});

// ---- VB.NET x64 declarations
// The bytes each parameter of a VB.NET x64 declaration takes on x86-64 (a reference, a
// string, an IntPtr: 8; a structure by value: its layout's size), and the result's (0 for
// a Sub); empty with `error` when a parameter cannot be passed so.
struct Widths {
  std::vector<int> params;
  int result = 0;
};
std::optional<Widths> Net64Widths(const VbDeclaration& d, const std::map<std::string, RecordLayout>& records,
                                  std::string& error, const std::set<std::string>& delegates = {});

// A VB comment line that stands for an entry a dialect cannot express: "' NAME: why".
bool IsCommentFor(const std::string& text, const std::string& name);

// The row of a function that 32-bit Windows lacks, in VB 6, VB.NET (stored, as every row
// there, under "Public ") and VBA 7's 32-bit branch: "' NAME: 32-bit Windows lacks this
// function". With `name` empty, for any name.
bool Lacks32BitWindows(const std::string& text, const std::string& name = "");

// ---- Constants
struct VbConst {
  std::string name, typeClause, literal;
};

std::optional<VbConst> ParseConst(const std::string& line);

enum class VbKind { Integer, Long, LongLong, Single, Double, String, Invalid };

struct VbValue {
  VbKind kind = VbKind::Invalid;
  int64_t integer = 0;
  double real = 0;
  std::string text;
};

// The value and type a dialect gives a literal: VB 6 reads &H8000 as the Integer -32768,
// &H8000& as a Long, a decimal over 2^31-1 (and -2147483648, the negation of one) as a
// Double; VB.NET reads &H8000 as the Integer 32768, &H8000& and a decimal beyond 32 bits
// as a 64-bit Long. Kinds: Integer 16 bits, Long 32 bits (VB.NET's Integer), LongLong 64.
VbValue ReadLiteral(const std::string& literal, Dialect dialect);

// ---- Modules
// Problems with `text` (CR LF lines) read as the declarations section of a VB 6
// module, strictly: each statement is "Private " or "Public " followed by a
// Declare, a Type block or a Const, read as above; blank and comment lines
// between them; every user-defined type that a Declare or a member names is
// defined above it in the module; no name is defined twice (ignoring case;
// types apart from procedures and constants, as VB 6 keeps them). An empty
// vector: it compiles.
std::vector<std::string> Vb6ModuleProblems(const std::string& text);

}  // namespace catalogue_data
