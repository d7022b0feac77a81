// The reader of C declarations: small fixtures written as the preprocessor writes its
// output, then the catalogue headers against what the compiler itself reports.
#include "cdecl.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "c_probe.hpp"
#include "catgen_test_support.hpp"
#include "toolchain.hpp"

namespace catgen::c {
namespace {

// Joins type and name into one string, so that one vector comparison checks count, order, types
// and names together. An unnamed parameter yields its type alone, as "unsigned short" does for
// SQLFreeStmt.
std::vector<std::string> Spellings(const std::vector<Param>& params) {
  std::vector<std::string> out;
  for (const Param& p : params) out.push_back(p.type.Spelling() + (p.name.empty() ? "" : " | " + p.name));
  return out;
}

// Each prototype in the fixture has a form of its own: attributes before or after the result type,
// an asm label, an inline body, a returned function pointer, an array parameter. The table
// compares the parts every function has; flags that single functions set are checked after it.
TEST(CDeclarations, ReadsPrototypesAsDeclared) {
  const Declarations d(R"(# 1 "/inc/sql.h" 1 3
typedef void * SQLHANDLE;
typedef SQLHANDLE SQLHSTMT;
__attribute__((__dllimport__)) short __attribute__((__stdcall__)) SQLAllocHandle(short HandleType,SQLHANDLE InputHandle,SQLHANDLE *OutputHandle);
short __attribute__((__stdcall__)) SQLFreeStmt(SQLHSTMT, unsigned short);
# 7 "/inc/stdio.h" 1 3
extern int __attribute__((__cdecl__)) printf(const char * __restrict__ _Format,...) __asm__("__mingw_printf");
int rand();
int getchar(void);
static __inline__ int __attribute__((__stdcall__)) Twice(int x) { if (x) { return x * 2; } return 0; }
long __attribute__((__stdcall__)) (*GetHook(int which))(int code, long l);
extern const int kTable[4];
void qsort(void *_Base, unsigned int _N, int (__attribute__((__cdecl__)) *_PtFuncCompare)(const void *,const void *));
void GetName(unsigned short name[32], char **out);
)");
  // gtest evaluates the streamed operands only when the expectation fails, so Problems()[0] is
  // reached only if the list has an element. The tests below rely on the same thing.
  EXPECT_TRUE(d.Problems().empty()) << d.Problems()[0];
  struct Case {
    const char* name;
    std::string result;
    Convention convention;
    std::vector<std::string> params;
    const char* file;
  };
  // The ellipsis of printf is not in its parameter list; `variadic` carries it. Typedef names stay
  // as written, SQLHANDLE and not void *, because Spelling() does not resolve them.
  const Case cases[] = {
      {"SQLAllocHandle",
       "short",
       Convention::Stdcall,
       {"short | HandleType", "SQLHANDLE | InputHandle", "SQLHANDLE * | OutputHandle"},
       "/inc/sql.h"},
      {"SQLFreeStmt", "short", Convention::Stdcall, {"SQLHSTMT", "unsigned short"}, "/inc/sql.h"},
      {"printf", "int", Convention::Cdecl, {"const char * | _Format"}, "/inc/stdio.h"},
      {"rand", "int", Convention::None, {}, "/inc/stdio.h"},
      {"getchar", "int", Convention::None, {}, "/inc/stdio.h"},
      {"Twice", "int", Convention::Stdcall, {"int | x"}, "/inc/stdio.h"},
      // A function returning a function pointer: the convention belongs to the outer function.
      {"GetHook", "long (*)(int, long)", Convention::Stdcall, {"int | which"}, "/inc/stdio.h"},
      {"qsort",
       "void",
       Convention::None,
       {"void * | _Base", "unsigned int | _N", "int (__cdecl *)(const void *, const void *) | _PtFuncCompare"},
       "/inc/stdio.h"},
      {"GetName", "void", Convention::None, {"unsigned short [32] | name", "char ** | out"}, "/inc/stdio.h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Function* f = d.FindFunction(c.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->result.Spelling(), c.result);
    EXPECT_EQ(f->convention, c.convention);
    EXPECT_EQ(Spellings(f->params), c.params);
    // The function holds a key that File() turns into a path. A line marker sets the path for what
    // follows it, so SQLFreeStmt is still in sql.h and printf already in stdio.h.
    EXPECT_EQ(d.File(f->file), c.file);
  }
  EXPECT_TRUE(d.FindFunction("SQLAllocHandle")->dllimport);
  EXPECT_TRUE(d.FindFunction("printf")->variadic);
  // `rand()` and `getchar(void)` both give an empty parameter list; this flag alone tells the
  // old-style declaration, which says nothing about its arguments, from the one that takes none.
  EXPECT_TRUE(d.FindFunction("rand")->unprototyped);
  EXPECT_FALSE(d.FindFunction("getchar")->unprototyped);
  EXPECT_TRUE(d.FindFunction("Twice")->definition && d.FindFunction("Twice")->isStatic);
  EXPECT_EQ(d.FindFunction("kTable"), nullptr);  // a variable
  // params keeps the array as written, "unsigned short [32]". AsParameter() applies C's adjustment
  // of an array parameter to a pointer to its element.
  EXPECT_EQ(d.FindFunction("GetName")->params[0].type.AsParameter().Spelling(), "unsigned short *");
  EXPECT_EQ(d.Functions().size(), 9u);
}

// `*Table[3]` is an array of pointers and `(*Row)[3]` a pointer to an array, so Spelling() has to
// write the parentheses for the second and leave them out for the first. No line marker is needed,
// as no file is looked up here.
TEST(CDeclarations, SpellsDeclaratorsAndResolvesTypedefs) {
  const Declarations d(R"(
typedef unsigned short wchar_t;
typedef wchar_t WCHAR;
typedef const WCHAR *LPCWSTR, **PPCWSTR;
typedef char *LPSTR;
typedef int *Table[3], (*Row)[3];
typedef long __attribute__((__stdcall__)) (*WNDPROC)(void *, unsigned int);
typedef int FN(int);
typedef char Matrix[2][3];
typedef void *volatile *PVPTR;
unsigned long __attribute__((__stdcall__)) GetEnvironmentVariableW(LPCWSTR lpName, const LPSTR lpBuffer, unsigned long long nSize);
FN Fn;
)");
  ASSERT_TRUE(d.Problems().empty()) << d.Problems()[0];
  // Resolve() replaces the base type until a builtin is left and keeps qualifiers and pointers in
  // place: LPCWSTR is const WCHAR *, WCHAR is wchar_t, wchar_t is unsigned short, hence const
  // unsigned short *. Both spellings are equal where the declaration already uses builtins.
  const std::map<std::string, std::pair<std::string, std::string>> typedefs = {
      // name: as declared, with every typedef seen through
      {"LPCWSTR", {"const WCHAR *", "const unsigned short *"}},
      {"PPCWSTR", {"const WCHAR **", "const unsigned short **"}},
      {"Table", {"int *[3]", "int *[3]"}},
      {"Row", {"int (*)[3]", "int (*)[3]"}},
      {"WNDPROC", {"long (__stdcall *)(void *, unsigned int)", "long (__stdcall *)(void *, unsigned int)"}},
      {"FN", {"int (int)", "int (int)"}},
      {"Matrix", {"char [2][3]", "char [2][3]"}},
      {"PVPTR", {"void * volatile *", "void * volatile *"}},
  };
  for (const auto& [name, spelled] : typedefs) {
    const Typedef* t = d.FindTypedef(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->type.Spelling(), spelled.first) << name;
    EXPECT_EQ(d.Resolve(t->type).Spelling(), spelled.second) << name;
  }
  const Function* f = d.FindFunction("GetEnvironmentVariableW");
  ASSERT_NE(f, nullptr);
  // `const LPSTR` is a const pointer to char, not a pointer to const char.
  EXPECT_EQ(d.Resolve(f->params[1].type).Spelling(), "char * const");
  EXPECT_EQ(f->params[2].type.Spelling(), "unsigned long long");
  // The chain starts with the name asked for and ends at the last typedef, so the builtin unsigned
  // short is not part of it.
  EXPECT_EQ(d.TypedefChain("LPCWSTR"), (std::vector<std::string>{"LPCWSTR", "WCHAR", "wchar_t"}));
  // A function declared through a typedef of a function type.
  ASSERT_NE(d.FindFunction("Fn"), nullptr);
  EXPECT_EQ(Spellings(d.FindFunction("Fn")->params), std::vector<std::string>{"int"});
}

// ClassifyPointer() tells what the typedef points to, IsHandleTypedef() whether its values are
// handles. The second cannot be derived from the kind alone: HANDLE and PVOID are both of kind
// Void, and only HANDLE is a handle.
TEST(CDeclarations, TellsHandleTypedefsFromBuffers) {
  const Declarations d(R"(
typedef void *PVOID;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef void *HANDLE;
typedef PVOID HINF;
typedef void *SQLHANDLE;
typedef SQLHANDLE SQLHSTMT;
typedef const void *HCONSTTHING;
struct HWND__ { int unused; }; typedef struct HWND__ *HWND;
typedef struct _TP_POOL TP_POOL, *PTP_POOL;
typedef struct tagRECT { long left, top, right, bottom; } RECT, *LPRECT;
typedef int INT, *PINT;
typedef HANDLE *PHANDLE;
)");
  ASSERT_TRUE(d.Problems().empty()) << d.Problems()[0];
  struct Case {
    const char* name;
    PointerTypedef kind;
    bool handle;
  };
  // HWND__ is a complete record with the single member `unused` and counts as a handle's record;
  // _TP_POOL is never defined, so PTP_POOL points to an incomplete one. tagRECT has real members,
  // which makes LPRECT an ordinary pointer. An undeclared name gives None and false, not an error.
  const Case cases[] = {
      {"HANDLE", PointerTypedef::Void, true},
      {"HINF", PointerTypedef::Void, true},  // through the generic PVOID, yet a handle of its own
      {"SQLHSTMT", PointerTypedef::Void, true},
      {"HWND", PointerTypedef::HandleRecord, true},
      {"PTP_POOL", PointerTypedef::IncompleteRecord, true},
      {"PVOID", PointerTypedef::Void, false},
      {"LPVOID", PointerTypedef::Void, false},
      {"LPCVOID", PointerTypedef::Void, false},
      {"HCONSTTHING", PointerTypedef::Void, false},  // a pointer to const void is a buffer
      {"LPRECT", PointerTypedef::None, false},
      {"PINT", PointerTypedef::None, false},
      {"PHANDLE", PointerTypedef::None, false},  // a pointer to a handle, not one
      {"INT", PointerTypedef::None, false},
      {"NOT_DECLARED", PointerTypedef::None, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.ClassifyPointer(c.name), c.kind) << c.name;
    EXPECT_EQ(d.IsHandleTypedef(c.name), c.handle) << c.name;
  }
}

TEST(CDeclarations, ReadsRecordsWithTheirPackingBitFieldsAndNesting) {
  const Declarations d(R"(# 1 "<built-in>"
#define _CRT_PACKING 8
# 1 "/inc/winnt.h" 1 3
#pragma pack(push,_CRT_PACKING)
typedef struct _OVERLAPPED {
  unsigned long Internal;
  __extension__ union {
    struct { unsigned long Offset; unsigned long OffsetHigh; };
    void *Pointer;
  };
  struct _INNER { int a; } inner, *pInner;
  unsigned int fBinary : 1, fParity : 1;
  unsigned int : 0;
  char name[260 + 1];
  int (*callback)(int);
} OVERLAPPED;
#pragma pack(push, 2)
struct tagBITMAPFILEHEADER { unsigned short bfType; unsigned long bfSize; };
#pragma pack(pop)
struct Later;
struct __attribute__((packed)) Packed { char c; int i; } __attribute__((aligned(4)));
#pragma pack(pop)
struct Outside { int x; };
struct Later { int defined; };
struct Later { int again; };
)");
  ASSERT_TRUE(d.Problems().empty()) << d.Problems()[0];
  const Record* o = d.FindRecord("_OVERLAPPED");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->pack, 8);
  EXPECT_EQ(d.File(o->file), "/inc/winnt.h");
  std::vector<std::string> fields;
  for (const Field& f : o->fields)
    fields.push_back(f.type.Spelling() + " " + f.name + (f.bits.empty() ? "" : ":" + f.bits));
  // Each declarator is a field of its own: `inner, *pInner` gives two, the two flags two, and the
  // unnamed `: 0` one. ASSERT keeps the indexing below inside the list.
  ASSERT_EQ(fields.size(), 9u);
  EXPECT_EQ(fields[0], "unsigned long Internal");
  EXPECT_EQ(fields[1].rfind("union <anonymous ", 0), 0u) << fields[1];  // the anonymous union, unnamed
  EXPECT_EQ(fields[2], "struct _INNER inner");
  EXPECT_EQ(fields[3], "struct _INNER * pInner");
  EXPECT_EQ(fields[4], "unsigned int fBinary:1");
  EXPECT_EQ(fields[5], "unsigned int fParity:1");
  EXPECT_EQ(fields[6], "unsigned int :0");
  EXPECT_EQ(fields[7], "char [260 + 1] name");
  EXPECT_EQ(fields[8], "int (*)(int) callback");
  // base holds the keyword and the tag, while FindRecord() wants the tag alone: 6 is the length of
  // "union ", and the 7 used below that of "struct ".
  const Record* u = d.FindRecord(o->fields[1].type.base.substr(6));
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->isUnion);
  ASSERT_EQ(u->fields.size(), 2u);
  EXPECT_EQ(u->fields[0].name, "");  // the anonymous struct inside it
  EXPECT_EQ(d.FindRecord(u->fields[0].type.base.substr(7))->fields[1].name, "OffsetHigh");
  EXPECT_EQ(d.FindRecord("_INNER")->fields.size(), 1u);

  EXPECT_EQ(d.FindRecord("tagBITMAPFILEHEADER")->pack, 2);
  const Record* p = d.FindRecord("Packed");
  EXPECT_EQ(p->pack, 8);  // pop went back to the outer push
  EXPECT_TRUE(p->packed);
  EXPECT_EQ(p->aligned, 4);
  EXPECT_EQ(d.FindRecord("Outside")->pack, 0);
  // The forward declaration must not stand in the way of the definition, and the second definition
  // must change nothing. It is not reported either, since Problems() was found empty above.
  const Record* later = d.FindRecord("Later");
  EXPECT_TRUE(later->complete);
  ASSERT_EQ(later->fields.size(), 1u);
  EXPECT_EQ(later->fields[0].name, "defined");  // the first definition stands
  EXPECT_EQ(d.FindTypedef("OVERLAPPED")->type.base, "struct _OVERLAPPED");
}

TEST(CDeclarations, ReadsEnumerationsMacrosAndLineMarkers) {
  const Declarations d(R"(# 1 "/inc/a.h" 1 3
#define WINAPI __stdcall
#define PixelFormatAlpha 0x00040000
#define Twice(x) ((x) * 2)
#define Gone 1
#undef Gone
#define Again 1
# 5 "/inc/b.h" 1 3
#define Again 2
typedef enum Unit { UnitWorld, UnitDisplay, UnitPixel = ((0x0201) | 0x10000), UnitPoint, } Unit;
enum { Anonymous = 1 << 3 };
)");
  ASSERT_TRUE(d.Problems().empty()) << d.Problems()[0];
  const Enum* e = d.FindEnum("Unit");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->values.size(), 4u);
  // An enumerator without an initialiser has empty text, not a number, and one with an initialiser
  // keeps its source text, parentheses included. Numbers are worked out by Evaluate() and
  // EnumeratorValue().
  EXPECT_EQ(e->values[0].value, "");
  EXPECT_EQ(e->values[2].value, "((0x0201) | 0x10000)");
  EXPECT_EQ(d.File(e->file), "/inc/b.h");
  // FindEnumerator() gives a pointer to a pair: the enumeration and the position in its values.
  // The 3 is UnitPoint's position counted from 0, not its value, which in C is one more than
  // UnitPixel's.
  EXPECT_EQ(d.FindEnumerator("UnitPoint")->first, e);
  EXPECT_EQ(d.FindEnumerator("UnitPoint")->second, 3u);
  EXPECT_EQ(d.FindEnumerator("Anonymous")->first->values[0].value, "1 << 3");

  EXPECT_EQ(d.FindMacro("PixelFormatAlpha")->body, "0x00040000");
  EXPECT_EQ(d.File(d.FindMacro("PixelFormatAlpha")->file), "/inc/a.h");
  EXPECT_EQ(d.FindMacro("Twice"), nullptr);  // function-like
  EXPECT_EQ(d.FindMacro("Gone"), nullptr);   // #undef
  EXPECT_EQ(d.FindMacro("Again")->body, "2");
  std::vector<std::string> names;
  for (const Macro* m : d.Macros()) names.push_back(m->name);
  EXPECT_EQ(names, (std::vector<std::string>{"WINAPI", "PixelFormatAlpha", "Again"}));
}

// Number, signedness and width are checked together, since an equal number of another type would
// behave differently in a larger expression. The widths are those of Windows targets, where long
// has 32 bits.
TEST(CDeclarations, EvaluatesConstantExpressionsAsTheCompilerDoes) {
  const Declarations d(R"(
typedef unsigned long DWORD;
typedef int INT;
typedef unsigned char BYTE;
typedef float REAL;
typedef DWORD PROPID;
#define PixelFormatAlpha ((INT) 0x00040000)
#define PixelFormat32bppARGB (10 | (32 << 8) | PixelFormatAlpha)
#define Loop1 Loop2
#define Loop2 Loop1
#define FlatnessDefault ((REAL) 0.25f)
enum Status { Ok, GenericError, Later = 10, AfterLater, FromMacro = PixelFormatAlpha + 1 };
)");
  ASSERT_TRUE(d.Problems().empty()) << d.Problems()[0];
  struct Case {
    const char* expression;
    bool ok;
    int64_t value;  // read as its C type: signed or unsigned
    bool isUnsigned;
    int width;
  };
  // `(BYTE)0x1FF` is cut to 0xFF and then promoted to int, so it is 255, signed, with 32 bits. `7
  // / 2 + 7 % 2 * 10` is 3 + 1 * 10, and `-7 / 2` is cut towards zero. AfterLater is one more than
  // Later's 10. Loop1 and Loop2 name each other, so expansion has to stop without a value instead
  // of going round for ever.
  const Case cases[] = {
      {"0x10", true, 16, false, 32},
      {"-1", true, -1, false, 32},
      {"0x80000000", true, 0x80000000ll, true, 32},   // hex that int cannot hold is unsigned
      {"2147483648", true, 2147483648ll, false, 64},  // decimal goes to long long instead
      {"1 << 31", true, INT32_MIN, false, 32},
      {"(DWORD)-1", true, 0xFFFFFFFFll, true, 32},
      {"(BYTE)0x1FF", true, 255, false, 32},
      {"(PROPID) 0x5010", true, 0x5010, true, 32},
      {"-1 < 0u", true, 0, false, 32},  // -1 becomes unsigned
      {"7 / 2 + 7 % 2 * 10", true, 13, false, 32},
      {"-7 / 2", true, -3, false, 32},
      {"1 ? 2 : 3", true, 2, false, 32},
      {"!0 && (3 > 2)", true, 1, false, 32},
      {"0xFFFFFFFFFFFFFFFFull >> 60", true, 15, true, 64},
      {"'A'", true, 65, false, 32},
      {"PixelFormat32bppARGB", true, 10 | (32 << 8) | 0x40000, false, 32},
      {"GenericError", true, 1, false, 32},
      {"AfterLater", true, 11, false, 32},
      {"FromMacro", true, 0x40001, false, 32},
      {"1 / 0", false, 0, false, 0},
      {"sizeof(int)", false, 0, false, 0},
      {"Loop1", false, 0, false, 0},
      {"Undeclared + 1", false, 0, false, 0},
      {"(1", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Value> v = d.Evaluate(c.expression);
    ASSERT_EQ(v.has_value(), c.ok) << c.expression;
    // The rows marked false have nothing more to compare; their zeros only fill the columns.
    if (!v) continue;
    EXPECT_FALSE(v->isFloat) << c.expression;
    // One int64_t column serves both kinds: `(DWORD)-1` is read through Unsigned() as 4294967295,
    // `-1` through Signed() as -1. The unsigned values in the table all fit, so the cast keeps
    // them.
    EXPECT_EQ(v->isUnsigned ? static_cast<int64_t>(v->Unsigned()) : v->Signed(), c.value) << c.expression;
    EXPECT_EQ(v->isUnsigned, c.isUnsigned) << c.expression;
    EXPECT_EQ(v->width, c.width) << c.expression;
  }
  const std::optional<Value> f = d.Evaluate(d.FindMacro("FlatnessDefault")->body);
  ASSERT_TRUE(f && f->isFloat);
  // 0.25 is exact in binary, so plain equality holds, as it does for the 3.0 below. The width of
  // 32 comes from the cast to REAL, a typedef of float.
  EXPECT_EQ(f->real, 0.25);
  EXPECT_EQ(f->width, 32);
  EXPECT_EQ(d.Evaluate("1.5 * 2")->real, 3.0);
  EXPECT_EQ(d.EnumeratorValue("Later")->Signed(), 10);
  EXPECT_FALSE(d.EnumeratorValue("PixelFormatAlpha"));  // a macro, not an enumerator
}

// A declaration that cannot be read must cost one entry in Problems() and nothing more. The
// faults, a bad parameter list, a bad member and a stray closing brace, stand between good
// declarations that must survive them.
TEST(CDeclarations, ReportsWhatItCannotReadAndReadsOn) {
  const Declarations d(R"(# 1 "/inc/bad.h" 1 3
int ok1(void);
int broken(int x y);
struct Bad { int a b; int c; };
int ok2(void);
static int body(void) { return 1; } } 
int ok3(void);
)");
  ASSERT_EQ(d.Problems().size(), 3u);
  // The line marker names the line after it: broken is line 2.
  EXPECT_EQ(d.Problems()[0], "/inc/bad.h:2: expected ')' at 'y'");
  EXPECT_EQ(d.Problems()[1], "/inc/bad.h:3: expected ';' at 'b'");
  EXPECT_EQ(d.Problems()[2], "/inc/bad.h:5: expected a declaration at '}'");
  for (const char* name : {"ok1", "ok2", "body", "ok3"}) EXPECT_NE(d.FindFunction(name), nullptr) << name;
  EXPECT_EQ(d.FindFunction("broken"), nullptr);

  // Nesting no header has is refused, not followed until the stack runs out.
  const std::string deep = "int " + std::string(100000, '(') + "*p" + std::string(100000, ')') + ";\nint after(void);\n";
  // In a recursive reader 100000 open parentheses would mean as many nested calls. A single
  // problem, and `after` still found, show that the declaration was given up as a whole and
  // reading resumed behind it.
  const Declarations nested(deep);
  ASSERT_EQ(nested.Problems().size(), 1u);
  EXPECT_NE(nested.Problems()[0].find("nested too deeply"), std::string::npos) << nested.Problems()[0];
  EXPECT_NE(nested.FindFunction("after"), nullptr);
  EXPECT_FALSE(nested.Evaluate(std::string(100000, '(') + "1" + std::string(100000, ')')));
  EXPECT_FALSE(nested.Evaluate(std::string(100000, '-') + "1"));
}

// The rule pairs a metadata function with its C prototype and lists a parameter or result that the
// metadata types as void* or void** while the header uses a handle typedef. The functions below
// are matches or cases the rule must leave out.
TEST(CDeclarations, ListsTheHandlesAFixtureNamespaceFlattens) {
  const Declarations c(R"(
typedef void *PVOID;
typedef void *LPVOID;
typedef void *SQLHANDLE;
typedef PVOID HINF;
short __attribute__((__stdcall__)) SQLAllocHandle(short, SQLHANDLE InputHandle, SQLHANDLE *OutputHandle);
void __attribute__((__stdcall__)) SetupCloseInfFile(HINF InfHandle);
HINF __attribute__((__stdcall__)) SetupOpenInfFileA(const char *FileName);
void __attribute__((__stdcall__)) TakesBuffer(LPVOID buffer, HINF *where);
void __attribute__((__stdcall__)) K32Close(HINF h);
#define AliasClose K32Close
)");
  const Json voidPtr = Json::parse(R"({"Kind":"PointerTo","Child":{"Kind":"Native","Name":"Void"}})");
  const Json voidPtrPtr = Json{{"Kind", "PointerTo"}, {"Child", voidPtr}};
  const Json i16 = Json::parse(R"({"Kind":"Native","Name":"Int16"})");
  auto param = [](const char* name, const Json& type) {
    return Json{{"Name", name}, {"Type", type}, {"Attrs", Json::array()}};
  };
  auto function = [](const char* name, const char* dll, const Json& result, std::vector<Json> params) {
    return Json{{"Name", name}, {"DllImport", dll}, {"ReturnType", result}, {"Params", params}};
  };
  const Json voidResult = Json::parse(R"({"Kind":"Native","Name":"Void"})");
  Namespace ns;
  ns.name = "Fixture";
  // AliasClose has no prototype in the fixture, only the macro that maps it to K32Close, so it can
  // be matched only through that macro.
  ns.doc["Functions"] = Json::array({
      function("SQLAllocHandle", "ODBC32.dll", i16,
               {param("HandleType", i16), param("InputHandle", voidPtr), param("OutputHandle", voidPtrPtr)}),
      function("SetupCloseInfFile", "SETUPAPI.dll", voidResult, {param("InfHandle", voidPtr)}),
      function("SetupOpenInfFileA", "SETUPAPI.dll", voidPtr, {param("FileName", voidPtr)}),
      // LPVOID is a buffer; HINF* where the metadata says void* is not this rule's.
      function("TakesBuffer", "x.dll", voidResult, {param("buffer", voidPtr), param("where", voidPtr)}),
      // The headers' prototype has another parameter count: not the same function.
      function("SetupCloseInfFile", "SETUPAPI.dll", voidResult, {param("InfHandle", voidPtr), param("x", i16)}),
      function("AliasClose", "x.dll", voidResult, {param("h", voidPtr)}),
  });
  std::vector<std::string> got;
  // `pointers` counts the levels between the C type and the handle: 0 for SQLHANDLE, 1 for
  // SQLHANDLE *.
  for (const FlattenedHandle& h : FlattenedHandles({ns}, c))
    got.push_back(h.dll + " " + h.function + " " + std::to_string(h.index) + " " + h.param + ": " + h.cType + " (" +
                  h.handle + ", " + std::to_string(h.pointers) + ")");
  // Index -1 stands for the result, which has no parameter name, hence the blank before the colon.
  // DLL names come out in lower case although the metadata above writes ODBC32.dll.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "odbc32.dll SQLAllocHandle 1 InputHandle: SQLHANDLE (SQLHANDLE, 0)",
                     "odbc32.dll SQLAllocHandle 2 OutputHandle: SQLHANDLE * (SQLHANDLE, 1)",
                     "setupapi.dll SetupCloseInfFile 0 InfHandle: HINF (HINF, 0)",
                     "setupapi.dll SetupOpenInfFileA -1 : HINF (HINF, 0)",
                     "x.dll AliasClose 0 h: HINF (HINF, 0)",
                 }));
}

// ---- The catalogue headers ------------------------------------------------------------------

// What GCC itself reports of every prototype (`-aux-info`): `/* file:line:NC */ extern
// SQLRETURN SQLAllocHandle (SQLSMALLINT, SQLHANDLE, SQLHANDLE *);`, typedef names kept,
// builtins in GCC's words ("long unsigned int"), arrays as pointers, no calling convention.
struct AuxPrototype {
  std::string name;
  std::vector<std::string> params;
};

// One spelling for GCC's words and ours: builtins as C writes them, no calling convention,
// no blanks. `RPC_CLIENT_ALLOC (*)` (a pointer to a function typedef) is `RPC_CLIENT_ALLOC *`.
std::string NormalizeSpelling(const std::string& spelling) {
  // The text is held as words with a blank on both sides, beginning with this one, so that a
  // phrase such as " long int " matches whole words only.
  std::string words = " ";
  for (size_t i = 0; i < spelling.size();) {
    if (std::isalnum(static_cast<unsigned char>(spelling[i])) || spelling[i] == '_') {
      size_t j = i;
      while (j < spelling.size() && (std::isalnum(static_cast<unsigned char>(spelling[j])) || spelling[j] == '_')) ++j;
      words += spelling.substr(i, j - i) + " ";
      i = j;
    } else if (spelling.compare(i, 9, "/* ??? */") == 0) {
      i += 9;  // GCC's mark of an unprototyped function
    } else {
      if (spelling[i] != ' ') words += std::string(1, spelling[i]) + " ";
      ++i;
    }
  }
  // The order matters: with " long unsigned int " replaced first, "long long unsigned int" would
  // become "long unsigned long". Each replacement keeps its outer blanks, so that a neighbouring
  // phrase can still match.
  static const std::pair<const char*, const char*> phrases[] = {
      {" __stdcall ", " "},
      {" __cdecl ", " "},
      {" long long unsigned int ", " unsigned long long "},
      {" long long int ", " long long "},
      {" long unsigned int ", " unsigned long "},
      {" short unsigned int ", " unsigned short "},
      {" short int ", " short "},
      {" long int ", " long "},
  };
  for (const auto& [from, to] : phrases)
    for (size_t at; (at = words.find(from)) != std::string::npos;) words.replace(at, std::strlen(from), to);
  std::string out;
  for (char ch : words)
    if (ch != ' ') out += ch;
  // Only a trailing "(*)" is changed: "RPC_CLIENT_ALLOC(*)" becomes "RPC_CLIENT_ALLOC*", while
  // "int(*)(int)" ends in its parameter list and stays as it is.
  if (out.size() > 3 && out.compare(out.size() - 3, 3, "(*)") == 0) out.replace(out.size() - 3, 3, "*");
  if (out.size() > 4 && out.compare(out.size() - 4, 4, "(**)") == 0) out.replace(out.size() - 4, 4, "**");
  return out;
}

// Takes a line apart from its end: drop the semicolon, find the parenthesis that opens the last
// group, take the word before it as the name, split the group at its outer commas. The result type
// is not read and so not compared.
std::vector<AuxPrototype> AuxPrototypes(const std::string& text) {
  std::vector<AuxPrototype> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Declarations only (NC): definitions (NF) name their parameters.
    const size_t open = line.find(":NC */ ");
    if (open == std::string::npos || line.size() < 2 || line.back() != ';') continue;
    std::string decl = line.substr(open + 7, line.size() - open - 8);
    if (decl.empty() || decl.back() != ')') continue;
    int depth = 0;
    size_t start = std::string::npos;
    // Parentheses of function pointer parameters close and open again on the way, so depth returns
    // to zero only at the one that opens the function's own list.
    for (size_t i = decl.size(); i-- > 0;) {
      if (decl[i] == ')') ++depth;
      if (decl[i] == '(' && --depth == 0) {
        start = i;
        break;
      }
    }
    // The name and its list must be separated by a blank; with start at least 2 there is room for
    // it and for one character of the name.
    if (start == std::string::npos || start < 2 || decl[start - 1] != ' ') continue;
    size_t nameEnd = start - 1, nameStart = nameEnd;
    while (nameStart > 0 &&
           (std::isalnum(static_cast<unsigned char>(decl[nameStart - 1])) || decl[nameStart - 1] == '_'))
      --nameStart;
    if (nameStart == nameEnd) continue;  // a function returning a function pointer
    AuxPrototype p;
    p.name = decl.substr(nameStart, nameEnd - nameStart);
    const std::string list = decl.substr(start + 1, decl.size() - start - 2);
    std::string current;
    depth = 0;
    for (char ch : list) {
      // A comma inside a nested list belongs to one parameter: `int, int (*)(int, long)` has two,
      // not three.
      if (ch == '(' || ch == '[') ++depth;
      if (ch == ')' || ch == ']') --depth;
      if (ch == ',' && depth == 0) {
        p.params.push_back(current);
        current.clear();
      } else {
        current += ch;
      }
    }
    if (!current.empty()) p.params.push_back(current);
    // `(void)` means no parameters, which the reader gives as an empty list. A single `void *`
    // normalises to "void*" and is kept.
    if (p.params.size() == 1 && NormalizeSpelling(p.params[0]) == "void") p.params.clear();
    if (!p.params.empty() && NormalizeSpelling(p.params.back()) == "...") p.params.back() = "...";
    out.push_back(std::move(p));
  }
  return out;
}

// Has GCC list the prototypes of the catalogue prelude and compares their parameters with the
// reader's, name by name. The function returns void because gtest's ASSERT macros return from the
// function they stand in.
void CheckAgainstTheCompiler(const ProbeTarget& target) {
  if (const std::string missing = MissingInputs(target.arch, false); !missing.empty()) QV_MISSING(missing);
  const std::string include = target.arch == "i686" ? QV_MINGW_INCLUDE_DIR : "";
  const Declarations& d = CatalogueDeclarations(target.arch);
  EXPECT_TRUE(d.Problems().empty()) << d.Problems().size() << " declarations not read, the first: " << d.Problems()[0];

  const auto dir = std::filesystem::temp_directory_path() / ("quorvel-aux-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary that ends with this statement, so the text is flushed and the file
  // closed before GCC opens it.
  std::ofstream(dir / "headers.c") << CataloguePrelude();
  int status = 0;
  const std::string log = catalogue_data::RunCommand(
      target.arch + "-w64-mingw32-gcc -fsyntax-only -w" + (include.empty() ? "" : " -isystem '" + include + "'") +
          " -aux-info '" + (dir / "aux.txt").string() + "' '" + (dir / "headers.c").string() + "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << log;
  std::ifstream in(dir / "aux.txt");
  // Without the extra parentheses around the first argument this line would declare a function
  // named aux.
  const std::string aux((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);

  std::set<std::string> seen;
  size_t compared = 0, parameters = 0;
  for (const AuxPrototype& p : AuxPrototypes(aux)) {
    if (!seen.insert(p.name).second || d.FindTypedef(p.name)) continue;  // a typedef of a function type
    const Function* f = d.FindFunction(p.name);
    if (!f) {
      ADD_FAILURE() << p.name << " is declared but was not read";
      continue;
    }
    std::vector<std::string> mine, theirs;
    for (const Param& q : f->params) {
      // GCC names a typedef of a const-qualified type with that `const` in front of it
      // (`const PCAUDIT_POLICY_INFORMATION`), which the prototype does not write.
      const Type resolved = d.Resolve(q.type);
      // The const that matters is on the outermost level: on the base if nothing is derived from
      // it, else on the first derivation. For `char * const` that is the pointer's own const.
      const bool topConst = resolved.derived.empty() ? resolved.isConst : resolved.derived[0].isConst;
      // A const that the prototype writes itself is already in Spelling(), and the prefix would
      // then give it twice.
      const bool byTypedef = q.type.derived.empty() && d.FindTypedef(q.type.base) && !q.type.isConst;
      mine.push_back((topConst && byTypedef ? "const" : "") + NormalizeSpelling(q.type.AsParameter().Spelling()));
    }
    if (f->variadic) mine.push_back("...");
    for (const std::string& q : p.params) theirs.push_back(NormalizeSpelling(q));
    EXPECT_EQ(mine, theirs) << p.name;
    ++compared;
    parameters += theirs.size();
  }
  // Without a floor the test would also pass if no line of GCC's output were understood.
  EXPECT_GT(compared, 10000u);
  std::cout << target.arch << ": " << compared << " prototypes with " << parameters
            << " parameters read as the compiler reports them; " << d.Functions().size() << " functions, "
            << d.Typedefs().size() << " typedefs, " << d.Records().size() << " records, " << d.Enums().size()
            << " enumerations, " << d.Macros().size() << " macros\n";
}

TEST(CDeclarationsOfTheCatalogueHeaders, ReadEveryPrototypeAsTheI686CompilerReportsIt) {
  CheckAgainstTheCompiler(ProbeTarget{"i686", false});
}

TEST(CDeclarationsOfTheCatalogueHeaders, ReadEveryPrototypeAsTheX86_64CompilerReportsIt) {
  CheckAgainstTheCompiler(ProbeTarget{"x86_64", false});
}

TEST(CDeclarationsOfTheCatalogueHeaders, ListTheHandlesTheMetadataFlattens) {
  if (const std::string missing = MissingInputs("i686", true); !missing.empty()) QV_MISSING(missing);
  const std::vector<FlattenedHandle> list =
      FlattenedHandles(CatalogueMetadata().Namespaces(), CatalogueDeclarations("i686"));
  std::map<std::string, std::string> found;  // "function index" -> "cType (pointers)"
  std::map<std::string, int> parametersPerDll;
  for (const FlattenedHandle& h : list) {
    found[h.function + " " + std::to_string(h.index)] = h.cType + " (" + std::to_string(h.pointers) + ")";
    // Results carry index -1 and are left out, since this counts parameters.
    if (h.index >= 0) ++parametersPerDll[h.dll];
    EXPECT_FALSE(Declarations::IsGenericPointer(h.handle)) << h.function;
  }
  const std::map<std::string, std::string> expected = {
      {"SQLAllocHandle 1", "SQLHANDLE (0)"},   {"SQLAllocHandle 2", "SQLHANDLE * (1)"},
      {"SQLFreeStmt 0", "SQLHSTMT (0)"},       {"SetupCloseInfFile 0", "HINF (0)"},
      {"SetupOpenInfFileA -1", "HINF (0)"},    {"InternetCloseHandle 0", "HINTERNET (0)"},
      {"ScriptShape 1", "SCRIPT_CACHE * (1)"},
  };
  // found[key] creates an empty string for an absent key, so a handle that was not listed fails as
  // "" against the expected text.
  for (const auto& [key, spelled] : expected) EXPECT_EQ(found[key], spelled) << key;
  // CreateWindowEx's lpParam is an LPVOID: any data, not a handle.
  EXPECT_EQ(found.count("CreateWindowExA 11"), 0u);
  std::cout << list.size() << " parameters and results the metadata types void* (or void**) and the headers by a "
            << "handle typedef; parameters per DLL:";
  for (const auto& [dll, count] : parametersPerDll) std::cout << " " << dll << " " << count;
  std::cout << "\n";
}

}  // namespace
}  // namespace catgen::c
