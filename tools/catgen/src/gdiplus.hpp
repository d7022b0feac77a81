// The flat GDI+ API (gdiplus.dll), which the Windows API metadata lacks, as one more
// namespace in the metadata's own JSON shape, read from its one source: mingw-w64's GDI+
// headers (gdiplus/gdiplusflat.h and the headers gdiplus.h includes with it). The
// pipeline then selects, checks and renders it like any other namespace.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "cdecl.hpp"
#include "metadata.hpp"

namespace catgen::gdiplus {

// The namespace's name, as a metadata file's stem would be.
extern const char* const kNamespace;  // "Graphics.GdiPlus"
// The line a probe adds after the catalogue headers for GDI+ (C and C++ alike).
extern const char* const kInclude;  // "#include <gdiplus.h>\n"

// The GDI+ headers preprocessed (`-E -dD`): as C by the i686 and the x86-64 compilers, and
// as C++ by the i686 one, whose inline wrappers name the flat functions' arguments.
struct Sources {
  std::string c86, c64, cxx;
};
// Runs the preprocessors; `includeFolder` is the i686 toolchain's (the x86-64 compiler
// reads its own).
Sources Preprocess(const std::string& includeFolder);

struct Result {
  Namespace ns;  // `ns.doc` holds Constants, Types, Functions and UnicodeAliases
  // How a C++ probe names each function: "Gdiplus::DllExports::GdipCreateBitmapFromFile",
  // "Gdiplus::GdiplusStartup". C names them plainly.
  std::map<std::string, std::string> cxxNames;
  // The C name of each type that the namespace names otherwise ("GpStatus" for Status);
  // a probe in C or C++ spells the type by it.
  std::map<std::string, std::string> cNames;
  // What was left out or named by rule, one line each: "left out: ...", "named by type: ...".
  std::vector<std::string> notes;
  int functions = 0;
  int parametersNamedByWrappers = 0;  // names from the C++ wrappers' calls
  int optionalFromWrappers = 0;       // pointers a wrapper defaults to NULL, marked Optional
  int optionalFromOverlay = 0;        // pointers the overlay marks Optional
  int parametersNamedByOverlay = 0;   // names the overlay gives
  int parametersNamedByType = 0;      // names made from the parameter's type
};

// What the overlay says of GDI+ functions where these headers are silent, by function:
// the names of parameters that neither the headers nor the wrappers name (mingw-w64's
// gdiplusinit.h declares `GdiplusStartup(ULONG_PTR*, ...)`), and the pointers that may be
// null though no wrapper of mingw-w64 defaults them to NULL (GdipSaveImageToFile's
// encoderParams).
struct Mends {
  std::map<std::string, std::vector<std::string>> names, optional;
};

// Builds the namespace from `sources`; `metadata` supplies the types GDI+ borrows
// (HDC, RECT, LOGFONTW, IStream ...), referred to in their own namespaces. A mend that
// names no function or parameter of the namespace stops the build.
Result Build(const Sources& sources, const std::vector<Namespace>& metadata, const Mends& mends = {});

// The rule for a parameter the headers leave unnamed and no wrapper names: from its type,
// without `const`, pointers and the GDI+ prefix (`GpGraphics *` graphics, `GpMatrixOrder`
// matrixOrder, `REAL` real, `HDC` hdc, `IStream *` stream, `const WCHAR *` str, `void *` data).
std::string NameFromType(const c::Type& type, const c::Declarations& c);

}  // namespace catgen::gdiplus
