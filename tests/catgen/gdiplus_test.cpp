// The flat GDI+ API as a metadata namespace: a small fixture of headers as the
// preprocessors write them, then mingw-w64's own GDI+ headers against their import
// libraries.
#include "gdiplus.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

#include "c_probe.hpp"
#include "catgen_test_support.hpp"

namespace catgen::gdiplus {
namespace {

// `Foundation.PWSTR`, `Graphics.GdiPlus.GpImage*`, `UIntPtr`, `Single[25]`.
std::string Show(const Json& t) {
  // Works from the outside in: for a pointer to a pointer it calls itself twice and appends two
  // stars. A Kind it does not know is dumped as raw JSON, so that a failed comparison shows what
  // was there.
  const std::string kind = t["Kind"];
  if (kind == "Native") return t["Name"];
  if (kind == "ApiRef") return t["Api"].get<std::string>() + "." + t["Name"].get<std::string>();
  if (kind == "PointerTo") return Show(t["Child"]) + "*";
  if (kind == "Array") return Show(t["Child"]) + "[" + std::to_string(t["Shape"]["Size"].get<int>()) + "]";
  return t.dump();
}

// "name: type attrs" for each parameter.
std::vector<std::string> Params(const Json& fn) {
  std::vector<std::string> out;
  for (const Json& p : fn["Params"]) {
    std::string attrs;
    for (const Json& a : p["Attrs"]) attrs += (attrs.empty() ? "" : ",") + a.get<std::string>();
    out.push_back(p["Name"].get<std::string>() + ": " + Show(p["Type"]) + " " + attrs);
  }
  return out;
}

// The pointer leads into `items`, so the caller's JSON must outlive it and stay unchanged. The
// first match is returned, or null when the name is absent.
const Json* Find(const Json& items, const std::string& name) {
  for (const Json& item : items)
    if (item["Name"] == name) return &item;
  return nullptr;
}

// ---- A fixture: a few declarations of each kind the GDI+ headers hold ------------------------

// Shared by the C texts of both architectures; ULONG_PTR differs between them.
const char* const kFixtureC = R"(# 1 "/inc/windef.h" 1 3
typedef int INT;
typedef unsigned int UINT;
typedef unsigned long DWORD;
typedef unsigned long ULONG;
typedef int BOOL;
typedef unsigned short wchar_t;
typedef wchar_t WCHAR;
typedef ULONG PROPID;
struct HDC__ { int unused; }; typedef struct HDC__ *HDC;
typedef struct IStream IStream;
# 1 "/inc/gdiplus/gdiplustypes.h" 1 3
#define WINGDIPAPI __stdcall
#define PixelFormatAlpha ((INT) 0x00040000)
#define PropertyTagJPEGQuality ((PROPID) 0x5010)
#define FlatnessDefault ((REAL) 0.25f)
typedef float REAL;
typedef enum GpStatus { Ok = 0, GenericError = 1, Aborted = 9 } GpStatus;
typedef enum Unit { UnitWorld, UnitDisplay, UnitPixel } Unit;
typedef enum Unit GpUnit;
typedef enum ImageFlags { ImageFlagsNone = 0, ImageFlagsHasAlpha = 0x0002 } ImageFlags;
typedef struct Point { INT X; INT Y; } Point;
typedef Point GpPoint;
typedef struct PathData { INT Count; Point *Points; } PathData;
typedef struct MetafileHeader { UINT Size; __extension__ union { DWORD a; REAL b; }; WCHAR Name[4][8]; } MetafileHeader;
typedef void *DrawImageAbort;
typedef GpStatus __attribute__((__stdcall__)) (*NotificationHookProc)(ULONG_PTR *token);
typedef struct GdiplusStartupOutput { NotificationHookProc NotificationHook; } GdiplusStartupOutput;
typedef void GpImage;
typedef void GpGraphics;
typedef void GpPathData;
GpStatus __attribute__((__stdcall__)) GdipLoadImageFromFile(const WCHAR*,GpImage**);
GpStatus __attribute__((__stdcall__)) GdipDisposeImage(GpImage*);
GpStatus __attribute__((__stdcall__)) GdipDeleteGraphics(GpGraphics*, INT);
GpStatus __attribute__((__stdcall__)) GdipDrawImageI(GpGraphics*,GpImage*,INT,INT,DrawImageAbort);
GpStatus __attribute__((__stdcall__)) GdipGetDC(GpGraphics*,HDC*);
GpStatus __attribute__((__stdcall__)) GdipGetPathData(GpImage*,GpPathData*);
GpStatus __attribute__((__stdcall__)) GdipSetUnit(GpImage*,GpUnit,REAL,REAL);
GpStatus __attribute__((__stdcall__)) GdipGetFamilyName(GpImage*,WCHAR[32]);
GpStatus __attribute__((__stdcall__)) GdipCreateBitmapFromStream(IStream*,IStream**);
GpStatus __attribute__((__stdcall__)) GdiplusStartup(ULONG_PTR *token,const GdiplusStartupOutput*);
GpStatus __attribute__((__stdcall__)) GdipFontA(const char*);
GpStatus __attribute__((__stdcall__)) GdipFontW(const WCHAR*);
GpStatus GdipNotStdcall(INT);
static __inline__ GpStatus GetImageSize(GpImage *image) { return GdipDisposeImage(image); }
)";

// The wrapper calls are what names the parameters of the flat functions, whose prototypes leave
// them out. `&nativeImage` gives "image", `destRect.X` gives "destRectX", `(REAL) this->dpi` gives
// "dpi", and `image ? image->nativeImage : __null` gives "image"; the literal 0 and __null name
// nothing. GdipDrawPoint is declared here and not in the C text, so it tests functions that only
// C++ has.
const char* const kFixtureCxx = R"(# 1 "/inc/gdiplus/gdiplus.h" 1 3
namespace Gdiplus {
typedef GpStatus Status;
extern "C" {
GpStatus __attribute__((__stdcall__)) GdiplusStartup(ULONG_PTR *token,const GdiplusStartupOutput*);
}
namespace DllExports {
extern "C" {
GpStatus __attribute__((__stdcall__)) GdipLoadImageFromFile(const WCHAR*,GpImage**);
GpStatus __attribute__((__stdcall__)) GdipDrawImageI(GpGraphics*,GpImage*,INT,INT,DrawImageAbort);
GpStatus __attribute__((__stdcall__)) GdipDrawPoint(GpGraphics*,const Point&);
}
}
class Image {
  Image(const WCHAR *filename) { DllExports::GdipLoadImageFromFile(filename, &nativeImage); }
  Status Draw(Graphics *graphics, Image *image, INT x) {
    return DllExports::GdipDrawImageI(graphics->nativeGraphics, image ? image->nativeImage : __null, x, 0, __null);
  }
  Status Rect(const Rect &destRect) { return DllExports::GdipSetUnit(nativeImage, UnitPixel, destRect.X, (REAL) this->dpi); }
  GpImage *nativeImage;
};
}
)";

Sources FixtureSources() {
  Sources s;
  // The typedef goes before the first line marker and so belongs to none of the named headers. It
  // is the one difference between the two C texts, and Build() must make UIntPtr of it, where a
  // single text would give a fixed 32 or 64 bits.
  s.c86 = std::string("typedef unsigned long ULONG_PTR;\n") + kFixtureC;
  s.c64 = std::string("typedef unsigned long long ULONG_PTR;\n") + kFixtureC;
  s.cxx = kFixtureCxx;
  return s;
}

std::vector<Namespace> FixtureMetadata() {
  auto type = [](const char* name, const char* kind) { return Json{{"Name", name}, {"Kind", kind}}; };
  // These types carry a name and a kind and no contents, which is enough for references to be
  // resolved. POINT and PATHDATA are here to clash, ignoring case, with the fixture's Point and
  // PathData.
  Namespace foundation{"Foundation", Json{{"Types", Json::array({type("BOOL", "NativeTypedef"), type("POINT", "Struct"),
                                                                 type("PATHDATA", "Struct")})}}};
  Namespace gdi{"Graphics.Gdi", Json{{"Types", Json::array({type("HDC", "NativeTypedef")})}}};
  Namespace com{"System.Com", Json{{"Types", Json::array({type("IStream", "Com")})}}};
  return {foundation, gdi, com};
}

// The namespace is built at the first call and then shared by the tests, which only read it.
const Result& Fixture() {
  static const Result result = Build(FixtureSources(), FixtureMetadata());
  return result;
}

// Signatures are compared as text, "name: type attrs", so a wrong name, type or direction shows up
// in one readable line. The fixture's C prototypes are mostly unnamed, which makes the names in
// the table a test of Build() and not of the reader.
TEST(GdiPlusNamespace, ReadsEachFlatFunctionWithTheMetadatasTypes) {
  const Result& r = Fixture();
  EXPECT_EQ(r.ns.name, "Graphics.GdiPlus");
  const Json& functions = r.ns.doc["Functions"];
  std::vector<std::string> names;
  for (const Json& f : functions) names.push_back(f["Name"]);
  // Stdcall prototypes of the GDI+ headers, then what only C++ declares; not the inline
  // wrappers, not the functions of other headers.
  EXPECT_EQ(names, (std::vector<std::string>{"GdipLoadImageFromFile", "GdipDisposeImage", "GdipDeleteGraphics",
                                             "GdipDrawImageI", "GdipGetDC", "GdipGetPathData", "GdipSetUnit",
                                             "GdipGetFamilyName", "GdipCreateBitmapFromStream", "GdiplusStartup",
                                             "GdipFontA", "GdipFontW", "GdipDrawPoint"}));
  struct Case {
    const char* function;
    std::vector<std::string> params;
  };
  // For GdipSetUnit the wrapper passes UnitPixel as the second argument. That is an enumerator and
  // not a name for the parameter, so the expected "unit" follows the type GpUnit instead.
  const Case cases[] = {
      // Text is PWSTR; an object GDI+ makes is a handle, and a pointer to one is where it goes.
      {"GdipLoadImageFromFile", {"filename: Foundation.PWSTR In,Const", "image: Graphics.GdiPlus.GpImage* Out"}},
      // Names from the C++ wrapper's call, and by type where it passes no name (0, NULL).
      {"GdipDrawImageI",
       {"graphics: Graphics.GdiPlus.GpGraphics In", "image: Graphics.GdiPlus.GpImage In", "x: Int32 In",
        "int: Int32 In", "drawImageAbort: Graphics.GdiPlus.DrawImageAbort In"}},
      {"GdipGetDC", {"graphics: Graphics.GdiPlus.GpGraphics In", "hdc: Graphics.Gdi.HDC* In,Out"}},
      // GpPathData is the caller's PathData record, not an object.
      {"GdipGetPathData", {"image: Graphics.GdiPlus.GpImage In", "pathData: Graphics.GdiPlus.PathData* In,Out"}},
      // An enumeration through its typedef; REAL is Single. Repeated names are numbered.
      {"GdipSetUnit",
       {"image: Graphics.GdiPlus.GpImage In", "unit: Graphics.GdiPlus.Unit In", "destRectX: Single In",
        "dpi: Single In"}},
      // An array parameter is a pointer; a non-const WCHAR array is an out buffer.
      {"GdipGetFamilyName", {"image: Graphics.GdiPlus.GpImage In", "str: Foundation.PWSTR In,Out"}},
      // A COM interface reference is a pointer already.
      {"GdipCreateBitmapFromStream", {"stream: System.Com.IStream In", "stream2: System.Com.IStream* Out"}},
      // ULONG_PTR is pointer-sized: 32 bits in the i686 headers, 64 in the x86-64 ones.
      {"GdiplusStartup",
       {"token: UIntPtr* In,Out", "gdiplusStartupOutput: Graphics.GdiPlus.GdiplusStartupOutput* In,Const"}},
      // A C++ reference is passed as a pointer.
      {"GdipDrawPoint", {"graphics: Graphics.GdiPlus.GpGraphics In", "point: Graphics.GdiPlus.GpPoint* In,Const"}},
  };
  for (const Case& c : cases) {
    const Json* f = Find(functions, c.function);
    ASSERT_NE(f, nullptr) << c.function;
    EXPECT_EQ(Params(*f), c.params) << c.function;
    EXPECT_EQ((*f)["DllImport"], "gdiplus.dll");
    // The headers return GpStatus; the namespace calls that enumeration Status, and results have
    // to follow the new name.
    EXPECT_EQ(Show((*f)["ReturnType"]), "Graphics.GdiPlus.Status");
    EXPECT_EQ((*f)["SetLastError"], false);
  }
  // The qualified name follows the namespaces open at the declaration: GdiplusStartup stands in
  // Gdiplus itself, the others one level deeper in DllExports.
  EXPECT_EQ(r.cxxNames.at("GdipLoadImageFromFile"), "Gdiplus::DllExports::GdipLoadImageFromFile");
  EXPECT_EQ(r.cxxNames.at("GdiplusStartup"), "Gdiplus::GdiplusStartup");
  EXPECT_EQ(r.cxxNames.at("GdipDrawPoint"), "Gdiplus::DllExports::GdipDrawPoint");
  // GdipFontA and GdipFontW differ only in the last letter, and the pair gives one alias without
  // it.
  EXPECT_EQ(r.ns.doc["UnicodeAliases"], Json::array({"GdipFont"}));
  // Notes are matched as whole lines, so a change to their wording in Build() has to be made here
  // too.
  auto noted = [&](const std::string& line) {
    return std::find(r.notes.begin(), r.notes.end(), line) != r.notes.end();
  };
  EXPECT_TRUE(noted("left out: GdipNotStdcall: not stdcall"));
  EXPECT_TRUE(noted("declared only by the C++ headers (references read as pointers): GdipDrawPoint"));
  EXPECT_TRUE(noted("named by type (no wrapper names them): GdipDrawImageI: int drawImageAbort"));
}

// A pointer a wrapper defaults to NULL may be null in the flat call it passes it to (the
// default on the declaration in the class, the call in a definition outside it); the
// overlay names what no header names and marks pointers no wrapper defaults.
TEST(GdiPlusNamespace, MarksPointersTheWrappersDefaultToNullAndTakesTheOverlaysMends) {
  Sources sources = FixtureSources();
  sources.cxx += R"(namespace Gdiplus {
class Path {
  Status Get(PathData *data = __null, INT flags = 0);
  Status Mode(INT mode = __null);
  GpImage *nativeImage;
};
__inline__ Status Path::Get(PathData *data, INT flags) {
  if (flags) { return DllExports::GdipGetPathData(nativeImage, data); }
  return Ok;
}
}
)";
  Mends mends;
  mends.names["GdipDisposeImage"] = {"picture"};
  mends.optional["GdipGetDC"] = {"hdc"};
  const Result r = Build(sources, FixtureMetadata(), mends);
  const Json& functions = r.ns.doc["Functions"];
  EXPECT_EQ(Params(*Find(functions, "GdipGetPathData")),
            (std::vector<std::string>{"image: Graphics.GdiPlus.GpImage In",
                                      "data: Graphics.GdiPlus.PathData* In,Out,Optional"}));
  EXPECT_EQ(Params(*Find(functions, "GdipDisposeImage")),
            (std::vector<std::string>{"picture: Graphics.GdiPlus.GpImage In"}));
  EXPECT_EQ(Params(*Find(functions, "GdipGetDC")),
            (std::vector<std::string>{"graphics: Graphics.GdiPlus.GpGraphics In", "hdc: Graphics.Gdi.HDC* In,Out,Optional"}));
  // A value is never optional, nor a pointer no wrapper defaults.
  EXPECT_EQ(Params(*Find(functions, "GdipLoadImageFromFile"))[1], "image: Graphics.GdiPlus.GpImage* Out");
  EXPECT_EQ(r.optionalFromWrappers, 1);
  // A mend that names no function, no such parameter or the wrong count stops the build.
  for (Mends bad : {Mends{{{"GdipNoSuch", {"x"}}}, {}}, Mends{{{"GdipDisposeImage", {"a", "b"}}}, {}},
                    Mends{{}, {{"GdipGetDC", {"nothing"}}}}, Mends{{}, {{"GdipDisposeImage", {"image"}}}}})
    EXPECT_THROW(Build(sources, FixtureMetadata(), bad), std::runtime_error);
}

TEST(GdiPlusNamespace, GivesItsRecordsEnumerationsObjectsAndConstantsInTheMetadatasShape) {
  const Result& r = Fixture();
  const Json& types = r.ns.doc["Types"];
  // Point is POINT ignoring case, so the record takes its other typedef name.
  ASSERT_NE(Find(types, "GpPoint"), nullptr);
  EXPECT_EQ(Find(types, "Point"), nullptr);
  EXPECT_EQ(Find(types, "GpPoint")->at("Kind"), "Struct");
  // PathData has no other name: it stays, and the clash is reported.
  ASSERT_NE(Find(types, "PathData"), nullptr);
  EXPECT_NE(std::find(r.notes.begin(), r.notes.end(),
                      "record PathData shares its name, ignoring case, with Foundation.PATHDATA"),
            r.notes.end());
  // The C field is written `Point *Points`, so the change of the record's name to GpPoint must
  // reach the references to it as well.
  EXPECT_EQ(Show(Find(types, "PathData")->at("Fields")[1]["Type"]), "Graphics.GdiPlus.GpPoint*");

  const Json* header = Find(types, "MetafileHeader");
  ASSERT_NE(header, nullptr);
  const Json& fields = header->at("Fields");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1]["Name"], "Anonymous");
  // A member without a name still needs one in the metadata's shape: the field becomes "Anonymous"
  // and refers to a generated type name, while the union itself is held under NestedTypes of its
  // record.
  EXPECT_EQ(fields[1]["Type"], Json::parse(R"({"Kind":"ApiRef","Name":"_Anonymous_e__Union","TargetKind":"Default",
                                              "Api":"Graphics.GdiPlus","Parents":[]})"));
  EXPECT_EQ(header->at("NestedTypes")[0]["Kind"], "Union");
  EXPECT_EQ(header->at("NestedTypes")[0]["Fields"].size(), 2u);
  EXPECT_EQ(Show(fields[2]["Type"]), "Char[32]");  // WCHAR [4][8], flattened as the metadata does

  const Json* status = Find(types, "Status");  // C's GpStatus, by the name GDI+ documents
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->at("Kind"), "Enum");
  EXPECT_EQ(status->at("Values"), Json::parse(R"([{"Name":"Ok","Value":0},{"Name":"GenericError","Value":1},
                                                  {"Name":"Aborted","Value":9}])"));
  EXPECT_EQ(r.cNames.at("Status"), "GpStatus");
  // Unit has no initialisers, so its values count from 0 and the third enumerator is 2.
  EXPECT_EQ(Find(types, "Unit")->at("Values")[2], Json::parse(R"({"Name":"UnitPixel","Value":2})"));
  EXPECT_EQ(Find(types, "ImageFlags")->at("Flags"), true);
  EXPECT_EQ(Find(types, "Unit")->at("Flags"), false);

  // Objects are handles, freed by the function that takes one alone.
  const Json* image = Find(types, "GpImage");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->at("Kind"), "NativeTypedef");
  EXPECT_EQ(Show(image->at("Def")), "IntPtr");
  EXPECT_EQ(image->at("FreeFunc"), "GdipDisposeImage");
  // at() throws when a key is absent, so FreeFunc has to be present and hold a JSON null. The INT
  // that the fixture adds to GdipDeleteGraphics is what rules it out as a free function.
  EXPECT_EQ(Find(types, "GpGraphics")->at("FreeFunc"), nullptr);  // GdipDeleteGraphics takes two
  // GpPathData is declared as void just like GpImage, yet it stands for the PathData record and
  // must not appear as a handle type.
  EXPECT_EQ(Find(types, "GpPathData"), nullptr);
  // DrawImageAbort is a typedef of void * and so already a pointer; GpImage is a typedef of void,
  // and the handle there stands for the pointer to it.
  EXPECT_EQ(Show(Find(types, "DrawImageAbort")->at("Def")), "IntPtr");
  const Json* hook = Find(types, "NotificationHookProc");
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->at("Kind"), "FunctionPointer");
  EXPECT_EQ(Params(*hook), std::vector<std::string>{"token: UIntPtr* In,Out"});
  // The callback field must refer to the function pointer type by name and not repeat its
  // signature.
  EXPECT_EQ(Show(Find(types, "GdiplusStartupOutput")->at("Fields")[0]["Type"]),
            "Graphics.GdiPlus.NotificationHookProc");

  const Json& constants = r.ns.doc["Constants"];
  ASSERT_EQ(constants.size(), 3u);  // not WINGDIPAPI, which is no value
  // 262144 is 0x00040000 in decimal. Int32 comes from the cast to INT in the macro, just as the
  // cast in the next constant makes it UInt32.
  EXPECT_EQ(constants[0], Json::parse(R"({"Name":"PixelFormatAlpha","Type":{"Kind":"Native","Name":"Int32"},
                                          "ValueType":"Int32","Value":262144,"Attrs":[]})"));
  EXPECT_EQ(constants[1]["ValueType"], "UInt32");  // cast to PROPID, a ULONG
  EXPECT_EQ(constants[2]["ValueType"], "Single");
  EXPECT_EQ(constants[2]["Value"], 0.25);
}

// The parameters of f have no names, so each expected name comes from the type alone. Prefixes go,
// as in GpMatrix, CGpEffect and IStream; pointer levels make no difference; a type in capitals is
// put in lower case, ULONG_PTR as ulong_ptr; WCHAR text is "str" and a void* is "data".
TEST(GdiPlusNamespace, NamesUnnamedParametersByTheirType) {
  const catgen::c::Declarations c(R"(# 1 "/inc/gdiplus/x.h" 1 3
typedef unsigned short WCHAR; typedef void GpMatrix; typedef void CGpEffect; typedef int INT; typedef float REAL;
typedef enum MatrixOrder { MatrixOrderPrepend } GpMatrixOrder; typedef struct HDC__ *HDC; typedef struct IStream IStream;
typedef unsigned char BYTE; typedef unsigned long ULONG_PTR;
void f(GpMatrix*, GpMatrix**, CGpEffect*, GpMatrixOrder, REAL, INT, HDC, IStream*, const WCHAR*, WCHAR[32], void*, BYTE*, ULONG_PTR*);
)");
  std::vector<std::string> names;
  // "matrix" and "str" each come out twice, because NameFromType() is given one type at a time.
  // Numbering a repeated name, as in "stream2" above, needs the whole parameter list.
  for (const catgen::c::Param& p : c.FindFunction("f")->params) names.push_back(NameFromType(p.type, c));
  EXPECT_EQ(names, (std::vector<std::string>{"matrix", "matrix", "effect", "matrixOrder", "real", "int", "hdc",
                                             "stream", "str", "str", "data", "byte", "ulong_ptr"}));
}

// ---- mingw-w64's GDI+ headers --------------------------------------------------------------------

const Result& RealNamespace() {
  // Preprocessing the real headers is done once and at the first call, so a test must check with
  // MissingInputs() before it calls this.
  static const Result result = Build(Preprocess(QV_MINGW_INCLUDE_DIR), catgen::c::CatalogueMetadata().Namespaces());
  return result;
}

// The stdcall exports of an import library as `nm` lists them: name -> argument bytes
// (-1 on x86-64, where exports carry none).
std::map<std::string, int> Exports(const std::string& nm, const std::string& library) {
  // The status is not looked at: a failed run gives an empty map, which the caller's check for
  // more than 600 exports turns into a failure.
  int status = 0;
  const std::string out = catalogue_data::RunCommand(nm + " '" + library + "' 2>/dev/null", &status);
  std::map<std::string, int> exports;
  std::istringstream in(out);
  std::string line;
  // `00000000 T _GdipDisposeImage@4` (i686), `0000000000000000 T GdipDisposeImage` (x86-64).
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string address, type, symbol;
    // An undefined symbol has no address in nm's output, and headings and blank lines have fewer
    // words still, so reading three fields fails for them. Of the rest only T, a global symbol in
    // the code section, is kept.
    if (!(fields >> address >> type >> symbol) || type != "T") continue;
    const size_t at = symbol.rfind('@');
    // For `_GdipDisposeImage@4` the name is what stands between the underscore and the last '@',
    // and the number after it is 4.
    if (symbol[0] == '_' && at != std::string::npos)
      exports[symbol.substr(1, at - 1)] = std::stoi(symbol.substr(at + 1));
    else
      exports[symbol] = -1;
  }
  return exports;
}

std::string Trimmed(std::string s) {
  // For a string of blanks only, find_last_not_of() gives npos, and npos + 1 is 0, so everything
  // is erased. The trim is needed because the path is put in quotes for the next command.
  s.erase(s.find_last_not_of(" \n") + 1);
  return s;
}

// The bytes a parameter takes on the x86 stack, from the namespace's own types and the
// metadata's: 4 for every pointer, handle, enumeration and 32-bit value.
int StackBytes(const Json& t, const Json& doc, const std::vector<Namespace>& metadata) {
  // Follows a type until its size is known: GpImage is an ApiRef to a NativeTypedef, whose Def is
  // the native IntPtr, which takes 4. A type it cannot size gives -1000, which pulls the sum so
  // far down that the comparison with the export fails.
  const std::string kind = t["Kind"];
  if (kind == "PointerTo") return 4;
  if (kind == "Native") {
    const std::string n = t["Name"];
    if (n == "Int64" || n == "UInt64" || n == "Double") return 8;
    if (n == "Guid") return 16;
    // Smaller integers take 4 as well, since stdcall pushes arguments in slots of 32 bits.
    return 4;
  }
  if (kind != "ApiRef") return -1000;
  const Json* def = nullptr;
  if (t["Api"] == kNamespace) def = Find(doc["Types"], t["Name"]);
  for (const Namespace& ns : metadata)
    if (!def && ns.name == t["Api"]) def = Find(ns.doc["Types"], t["Name"]);
  if (!def) return -1000;
  const std::string defKind = (*def)["Kind"];
  if (defKind == "NativeTypedef") return StackBytes((*def)["Def"], doc, metadata);
  if (defKind == "Enum" || defKind == "Com" || defKind == "FunctionPointer") return 4;
  return -1000;  // a record by value: not expected in the flat API
}

// The namespace is checked from two sides: the names in the flat header's text, and the exports of
// the i686 library with their argument bytes. A lost parameter or a Double read as Single keeps
// the name right but changes the sum of bytes.
TEST(GdiPlusNamespaceOfTheHeaders, HoldsEveryFlatFunctionWithTheImportLibrarysArgumentBytes) {
  for (const char* arch : {"i686", "x86_64"})
    if (const std::string missing = catgen::c::MissingInputs(arch, true); !missing.empty()) QV_MISSING(missing);
  const Result& r = RealNamespace();
  const Json& functions = r.ns.doc["Functions"];

  // Counted from gdiplusflat.h's own text: every `WINGDIPAPI Name(` there is a function here.
  std::ifstream in(std::string(QV_MINGW_INCLUDE_DIR) + "/gdiplus/gdiplusflat.h");
  const std::string flat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t inFlat = 0;
  // 11 is the length of "WINGDIPAPI ". Where no name with '(' right behind it follows, the text is
  // not a prototype and is not counted.
  for (size_t at = flat.find("WINGDIPAPI "); at != std::string::npos; at = flat.find("WINGDIPAPI ", at + 1)) {
    size_t from = at + 11, to = from;
    while (to < flat.size() && (std::isalnum(static_cast<unsigned char>(flat[to])) || flat[to] == '_')) ++to;
    if (to == from || to >= flat.size() || flat[to] != '(') continue;
    ++inFlat;
    EXPECT_NE(Find(functions, flat.substr(from, to - from)), nullptr) << flat.substr(from, to - from) << " is missing";
  }
  // A floor on the count keeps the loop above from passing because it found nothing.
  EXPECT_GT(inFlat, 600u);

  // Every stdcall export of the i686 import library is here with as many argument bytes as
  // its parameters take, but the one export these headers do not declare.
  const std::string lib86 = std::string(QV_MINGW_LIB_DIR) + "/libgdiplus.a";
  // The x86-64 library is found by asking that compiler for its path; the i686 one comes from the
  // configured directory.
  const std::string lib64 =
      Trimmed(catalogue_data::RunCommand("x86_64-w64-mingw32-gcc -print-file-name=libgdiplus.a 2>/dev/null"));
  const std::map<std::string, int> x86 = Exports("i686-w64-mingw32-nm", lib86),
                                   x64 = Exports("x86_64-w64-mingw32-nm", lib64);
  ASSERT_GT(x86.size(), 600u) << lib86;
  ASSERT_GT(x64.size(), 600u) << lib64;
  const std::set<std::string> undeclared = {"GdipGetMetafileHeaderFromWmf"};
  for (const auto& [name, bytes] : x86) {
    const Json* f = Find(functions, name);
    if (undeclared.count(name)) {
      EXPECT_EQ(f, nullptr) << name << " is declared now: take it off this list";
      continue;
    }
    if (!f) {
      ADD_FAILURE() << name << "@" << bytes << " is exported but not in the namespace";
      continue;
    }
    // GdipDisposeImage takes one handle, so the sum is 4 and matches the `@4` of its export.
    // GdipDrawLineI has two handles and four Int32, which makes 24.
    int sum = 0;
    for (const Json& p : (*f)["Params"])
      sum += StackBytes(p["Type"], r.ns.doc, catgen::c::CatalogueMetadata().Namespaces());
    EXPECT_EQ(sum, bytes) << name << ": the parameters take " << sum << " bytes, the export " << bytes;
  }
  // Every function here is exported by one of the libraries but three the headers declare
  // and neither library has; GDI+ 1.1's functions only the x86-64 library exports.
  std::vector<std::string> neither, x64Only;
  // Both lists keep the order of the namespace's functions, and `neither` is compared in that
  // order.
  for (const Json& f : functions) {
    const std::string name = f["Name"];
    if (!x86.count(name) && !x64.count(name))
      neither.push_back(name);
    else if (!x86.count(name))
      x64Only.push_back(name);
  }
  EXPECT_EQ(neither, (std::vector<std::string>{"GdipFontCollectionEnumerable", "GdipFontCollectionEnumerate",
                                               "GdipSetImageAttributesICMMode"}));
  std::cout << functions.size() << " functions (" << inFlat << " declared in gdiplusflat.h); " << x86.size()
            << " i686 stdcall exports matched by argument bytes; " << x64Only.size()
            << " exported by the x86-64 library alone (GDI+ 1.1: " << x64Only.front() << " ...); " << neither.size()
            << " by neither\n";
}

// Every type a reference names exists: in this namespace, or in the metadata namespace it names.
void CheckReferences(const Json& t, const Json& doc, const std::vector<Namespace>& metadata, const std::string& where) {
  if (!t.is_object()) return;
  // value() gives "" for an object without a Kind, such as a function, which is then not taken for
  // a reference.
  if (t.value("Kind", "") == "ApiRef") {
    const std::string api = t["Api"], name = t["Name"];
    bool found = false;
    if (api == kNamespace) {
      // A std::function is used because the lambda calls itself: a name may belong to a type held
      // under NestedTypes at some depth, as the generated names of anonymous records do.
      std::function<bool(const Json&)> holds = [&](const Json& types) {
        for (const Json& d : types)
          if (d["Name"] == name || (d.contains("NestedTypes") && holds(d["NestedTypes"]))) return true;
        return false;
      };
      found = holds(doc["Types"]);
    }
    for (const Namespace& ns : metadata)
      if (ns.name == api && Find(ns.doc["Types"], name)) found = true;
    EXPECT_TRUE(found) << where << " refers to " << api << "." << name << ", which does not exist";
    return;
  }
  for (const auto& [key, value] : t.items())
    if (value.is_object() || value.is_array()) CheckReferences(value, doc, metadata, where);
}

TEST(GdiPlusNamespaceOfTheHeaders, HoldsWhatVbProgramsCallWithNamesFromTheWrappers) {
  for (const char* arch : {"i686", "x86_64"})
    if (const std::string missing = catgen::c::MissingInputs(arch, true); !missing.empty()) QV_MISSING(missing);
  const Result& r = RealNamespace();
  const Json& doc = r.ns.doc;
  // The headers alone: gdiplusinit.h names no parameter, so the type rule names them (the
  // generator takes the overlay's names, token, input and output).
  const std::map<std::string, std::vector<std::string>> functions = {
      {"GdiplusStartup",
       {"ulong_ptr: UIntPtr* In,Out", "gdiplusStartupInput: Graphics.GdiPlus.GdiplusStartupInput* In,Const",
        "gdiplusStartupOutput: Graphics.GdiPlus.GdiplusStartupOutput* In,Out"}},
      {"GdiplusShutdown", {"ulong_ptr: UIntPtr In"}},
      {"GdipLoadImageFromFile", {"filename: Foundation.PWSTR In,Const", "image: Graphics.GdiPlus.GpImage* Out"}},
      {"GdipCreateBitmapFromFile", {"filename: Foundation.PWSTR In,Const", "bitmap: Graphics.GdiPlus.GpBitmap* Out"}},
      {"GdipSaveImageToFile",
       {"image: Graphics.GdiPlus.GpImage In", "filename: Foundation.PWSTR In,Const", "clsidEncoder: Guid* In,Const",
        "encoderParams: Graphics.GdiPlus.EncoderParameters* In,Const"}},
      {"GdipDisposeImage", {"image: Graphics.GdiPlus.GpImage In"}},
      {"GdipDrawLineI",
       {"graphics: Graphics.GdiPlus.GpGraphics In", "pen: Graphics.GdiPlus.GpPen In", "x1: Int32 In", "y1: Int32 In",
        "x2: Int32 In", "y2: Int32 In"}},
      {"GdipCreateFromHDC", {"hdc: Graphics.Gdi.HDC In", "graphics: Graphics.GdiPlus.GpGraphics* Out"}},
  };
  for (const auto& [name, params] : functions) {
    const Json* f = Find(doc["Functions"], name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(Params(*f), params) << name;
  }
  std::vector<std::string> input;
  for (const Json& field : Find(doc["Types"], "GdiplusStartupInput")->at("Fields"))
    input.push_back(field["Name"].get<std::string>() + ": " + Show(field["Type"]));
  EXPECT_EQ(input, (std::vector<std::string>{
                       "GdiplusVersion: UInt32", "DebugEventCallback: Graphics.GdiPlus.DebugEventProc",
                       "SuppressBackgroundThread: Foundation.BOOL", "SuppressExternalCodecs: Foundation.BOOL"}));
  EXPECT_EQ(Find(doc["Types"], "GdiplusStartupOutput")->at("Fields").size(), 2u);
  const Json* status = Find(doc["Types"], "Status");
  ASSERT_NE(status, nullptr);
  // The values run from 0 to 21; that the last entry has value 21 at position 21 also shows that
  // none was dropped before it.
  EXPECT_EQ(status->at("Values").size(), 22u);
  EXPECT_EQ(status->at("Values")[21], Json::parse(R"({"Name":"ProfileNotFound","Value":21})"));
  EXPECT_EQ(Find(doc["Types"], "Unit")->at("Values")[2], Json::parse(R"({"Name":"UnitPixel","Value":2})"));
  // The low 16 bits, 0x200A, are 10 | (32 << 8), the format's number and its 32 bits per pixel;
  // the bits above them are flags, with alpha, 0x40000, among them.
  EXPECT_EQ(Find(doc["Constants"], "PixelFormat32bppARGB")->at("Value"), 0x26200A);
  EXPECT_EQ(Find(doc["Constants"], "PropertyTagJPEGQuality")->at("ValueType"), "UInt32");

  for (const char* kind : {"Functions", "Types"})
    for (const Json& item : doc[kind])
      CheckReferences(item, doc, catgen::c::CatalogueMetadata().Namespaces(), item["Name"]);
  std::cout << r.functions << " functions, " << doc["Types"].size() << " types, " << doc["Constants"].size()
            << " constants; parameters named by the C++ wrappers: " << r.parametersNamedByWrappers
            << ", by their type: " << r.parametersNamedByType << "\n";
  // rfind() with position 0 tests for a prefix. Notes on names taken from types are left out, as
  // the line above already gives their count.
  for (const std::string& note : r.notes)
    if (note.rfind("named by type", 0) != 0) std::cout << "  " << note << "\n";
}

}  // namespace
}  // namespace catgen::gdiplus
