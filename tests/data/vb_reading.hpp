// Reading catalogue text the way a VB compiler does: Declare statements and their
// stack bytes, Type / Structure records and their layouts, Const literals and their values.
// Written apart from the generator, so that one mistake cannot hide in both.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace catalogue_data {

enum class Dialect { Vb6, Net };

bool IsVbKeyword(const std::string& word);

// The C member behind a VB member: a name VB cannot take carries a trailing underscore.
std::string CMemberName(const std::string& vb);

// ---- Declarations
struct VbParam {
  std::string attribute;  // "<MarshalAs(UnmanagedType.LPWStr)>" or empty
  bool byVal = false;     // as passed: VB 6 defaults to ByRef, VB.NET to ByVal
  std::string name, type;
  bool array = false;     // VB.NET "As Byte()"
};

struct VbDeclaration {
  bool isSub = false;
  std::string name, lib, alias, result;
  std::vector<VbParam> params;
};

// Parses "Declare ..." (VB 6) or "Public Declare ..." (VB.NET); empty with `error` set when malformed.
std::optional<VbDeclaration> ParseDeclare(const std::string& line, Dialect dialect, std::string& error);

// The bytes the caller pushes, by the dialect's rules; empty with `error` when a
// parameter cannot be passed so. `records` are the catalogue's structure names.
std::optional<int> StackBytes(const VbDeclaration& d, Dialect dialect, const std::map<std::string, int>& records,
                              std::string& error);

// ---- Records
struct VbMember {
  std::string name, type;
  int count = 0;        // elements of a fixed array; 0 for a single value
  int fixedString = 0;  // VB 6 "String * n" / VB.NET ByValTStr
};

struct VbRecord {
  std::string name;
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

// Layouts of all records by the dialect's rules: VB 6 aligns a member to its size up to
// 4 (a fixed string counts a byte a character); .NET's sequential layout aligns to the
// size up to 8. Problems go to `errors`.
std::map<std::string, RecordLayout> Layouts(const std::vector<VbRecord>& records, Dialect dialect,
                                            std::vector<std::string>& errors);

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

}  // namespace catalogue_data
