// A reader of the C declarations in the preprocessor's output of the mingw-w64 headers
// (`gcc -E -dD`): function prototypes, typedefs, structs and unions, enumerations and
// object-like macros, read token by token in one pass. It reports what the headers
// declare and decides nothing about VB; the generator's checks and rules use it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "metadata.hpp"

namespace catgen::c {

// ---- Tokens -------------------------------------------------------------------------

enum class TokenKind : uint8_t { Identifier, Number, String, Char, Punct };

struct Token {
  std::string_view text;
  TokenKind kind = TokenKind::Punct;
  uint8_t word = 0;  // for an identifier, which keywords of declarations it is (the reader's own use)
  int file = -1;     // index into Declarations::Files(), from the line markers
  int line = 0;
};

// The tokens of C source text (an expression, a macro body, preprocessed code); lines that
// begin with `#` are directives and give none.
std::vector<Token> Tokenize(std::string_view text);

// ---- Types --------------------------------------------------------------------------

// The calling convention a declaration names; None is the compiler's default (cdecl).
enum class Convention { None, Stdcall, Cdecl, Fastcall, Thiscall };

struct Param;

// One step of a declarator: `*`, `[n]` or `(params)`.
struct Derived {
  enum Kind { Pointer, Array, Function };
  Kind kind = Pointer;
  bool isConst = false;       // Pointer: `* const`
  bool isVolatile = false;    // Pointer: `* volatile`
  std::string size;           // Array: its size as written, "" for `[]`
  std::vector<Param> params;  // Function
  bool variadic = false;      // Function: `...`
  bool unprototyped = false;  // Function: `()`, parameters unknown
  Convention convention = Convention::None;
};

// A type as declared: a base with its qualifiers, then what the declarator makes of it,
// outermost first. `const WCHAR *` is base "WCHAR" (const) and one pointer;
// `LRESULT (__stdcall *)(HWND)` is a pointer to a function returning LRESULT.
// The base is a typedef name, a builtin spelled canonically ("unsigned int", "long long",
// "char", "signed char", "void") or a tag ("struct tagRECT", "union <anonymous 12>", "enum Unit").
struct Type {
  std::string base;
  bool isConst = false;
  bool isVolatile = false;
  std::vector<Derived> derived;

  // The abstract declaration: "const WCHAR *", "char [260]", "LRESULT (__stdcall *)(HWND, UINT)".
  std::string Spelling() const;
  // Leading pointers: 2 for `GpBitmap **`.
  int Pointers() const;
  // The type with its outermost step removed (what a pointer points to, an array's element,
  // a function's result).
  Type Inner() const;
  // As C passes a parameter so declared: an array as a pointer to its element, a function
  // as a pointer to it (`WCHAR name[32]` is `WCHAR *`).
  Type AsParameter() const;
};

struct Param {
  std::string name;  // "" when the prototype leaves it unnamed
  Type type;
};

// ---- Declarations -------------------------------------------------------------------

struct Function {
  std::string name;
  Type result;
  std::vector<Param> params;
  bool variadic = false;
  bool unprototyped = false;
  Convention convention = Convention::None;
  bool dllimport = false;
  bool isStatic = false;
  bool definition = false;  // has a body here (an inline function of the headers)
  int file = -1;
  int line = 0;
};

struct Typedef {
  std::string name;
  Type type;
  int file = -1;
};

struct Field {
  std::string name;  // "" for an anonymous struct or union member
  Type type;
  std::string bits;  // a bit-field's width as written, "" otherwise
};

struct Record {
  std::string tag;  // "tagRECT", or "<anonymous N>"
  bool isUnion = false;
  bool complete = false;  // a definition was read (else only declared: incomplete)
  std::vector<Field> fields;
  int pack = 0;         // `#pragma pack` in effect at the definition, 0 when none
  bool packed = false;  // __attribute__((packed))
  int aligned = 0;      // __attribute__((aligned(n)))
  int file = -1;
};

struct Enumerator {
  std::string name;
  std::string value;  // the expression as written, "" when implicit (one more than the one before)
};

struct Enum {
  std::string tag;  // "Unit", or "<anonymous N>"
  bool complete = false;
  std::vector<Enumerator> values;
  int file = -1;
};

struct Macro {
  std::string name;
  std::string body;  // as written after the name, blanks trimmed
  int file = -1;
};

// An integer or floating value of a C constant expression, with its C type.
struct Value {
  bool isFloat = false;
  double real = 0;    // isFloat
  uint64_t bits = 0;  // the value's bits, `width` of them significant
  int width = 32;     // 32 or 64 (a float is 32, a double 64)
  bool isUnsigned = false;
  int64_t Signed() const;     // the bits read as the signed type of `width`
  uint64_t Unsigned() const;  // the bits read as the unsigned type of `width`
};

// What a typedef name that stands for a pointer points to.
enum class PointerTypedef {
  None,              // not a pointer, or a pointer to data
  Void,              // void* (HANDLE, SQLHANDLE, PVOID)
  IncompleteRecord,  // a pointer to a struct no header defines (typedef struct _TP_POOL *PTP_POOL)
  HandleRecord,      // DECLARE_HANDLE's struct whose one member is `int unused` (HWND, HKEY)
};

class Declarations {
 public:
  // Reads `text`, the output of `gcc -E -dD` (line markers and #define lines included).
  explicit Declarations(std::string_view text);

  const std::vector<std::string>& Files() const { return files_; }
  // The file of a declaration as its line marker names it, "" for -1.
  const std::string& File(int index) const;

  const std::vector<Function>& Functions() const { return functions_; }
  const std::vector<Typedef>& Typedefs() const { return typedefs_; }
  const std::vector<Record>& Records() const { return records_; }
  const std::vector<Enum>& Enums() const { return enums_; }
  // Object-like macros alive at the end, in the order of their (last) definition.
  std::vector<const Macro*> Macros() const;

  // Each finds the first declaration of that name (a tag for records and enums), or null.
  const Function* FindFunction(std::string_view name) const;
  const Typedef* FindTypedef(std::string_view name) const;
  const Record* FindRecord(std::string_view tag) const;
  const Enum* FindEnum(std::string_view tag) const;
  const Macro* FindMacro(std::string_view name) const;
  // The enumeration that holds `name`, and its position there.
  std::optional<std::pair<const Enum*, size_t>> FindEnumerator(std::string_view name) const;

  // `type` with every typedef name seen through: the base is then a builtin or a tag.
  Type Resolve(const Type& type) const;
  // The typedef names `type`'s base passes through, outermost first:
  // "LPCWSTR" gives {"LPCWSTR", "WCHAR", "wchar_t"}.
  std::vector<std::string> TypedefChain(std::string_view name) const;

  // What the typedef `name` points to, seen through every typedef.
  PointerTypedef ClassifyPointer(std::string_view name) const;
  // True for the void-pointer typedefs that stand for any data (PVOID, LPVOID, LPCVOID ...),
  // which are buffers, not handles.
  static bool IsGenericPointer(std::string_view name);
  // A handle typedef: one that stands for a pointer to void or to an incomplete or
  // DECLARE_HANDLE struct, other than a generic void pointer and other than a pointer
  // to const void (a buffer).
  bool IsHandleTypedef(std::string_view name) const;

  // The value of a C integer or floating constant expression; names are read as
  // enumerators and object-like macros, casts to builtin and typedef'd arithmetic
  // types are applied. Nothing when the expression is not a constant this can read.
  std::optional<Value> Evaluate(std::string_view expression) const;
  // The value of an enumerator (implicit ones counted from the one before).
  std::optional<Value> EnumeratorValue(std::string_view name) const;

  // The declarations the reader could not read, "file:line: what"; empty on the
  // headers it is made for.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  friend class Parser;
  std::optional<Value> EvaluateTokens(const std::vector<Token>& tokens, int depth) const;

  std::vector<std::string> files_;
  std::vector<Function> functions_;
  std::vector<Typedef> typedefs_;
  std::vector<Record> records_;
  std::vector<Enum> enums_;
  std::vector<Macro> macros_;  // every object-like definition; `alive_` says which stand
  // Hash maps that a string_view finds without a copy.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class T>
  using Index = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;
  Index<size_t> functionIndex_, typedefIndex_, recordIndex_, enumIndex_, macroIndex_;
  Index<std::pair<size_t, size_t>> enumeratorIndex_;
  std::vector<std::string> problems_;
};

// ---- Handles the metadata flattens ----------------------------------------------------

// A parameter that the metadata types `void*` (or `void**`) and the C prototype types by a
// handle typedef (or a pointer to one): SQLAllocHandle's InputHandle is `SQLHANDLE`.
struct FlattenedHandle {
  std::string dll;       // as the metadata's DllImport names it, lower case: "odbc32.dll"
  std::string function;  // "SQLAllocHandle"
  int index = 0;         // the parameter's position from 0, or -1 for the result
  std::string param;     // the metadata's parameter name, "" for the result
  std::string cType;     // the C prototype's spelling: "SQLHANDLE", "SQLHANDLE *"
  std::string handle;    // the handle typedef: "SQLHANDLE"
  int pointers = 0;      // 0: the handle by value; 1: a pointer to a handle
};

// Every such parameter (and result) of every function of `namespaces` that the headers
// read into `c` declare under the metadata's name (or that name's macro), with as many
// parameters. Each (function, index) once, in namespace order.
std::vector<FlattenedHandle> FlattenedHandles(const std::vector<Namespace>& namespaces, const Declarations& c);

}  // namespace catgen::c
