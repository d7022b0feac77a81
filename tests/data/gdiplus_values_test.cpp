// GDI+'s values against the Windows documentation and against a second reading of GDI+'s
// headers (Wine's). mingw-w64's headers, the catalogue's source for GDI+, hold enumeration
// members that no documentation lists and count the members after them one too high; the
// generator's overlay corrects those, and these checks hold the result.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "c_probe.hpp"
#include "test_support.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {
namespace {

// Every integral constant of the catalogue, with the 32 bits VB 6 reads from its text.
std::map<std::string, uint32_t> IntegerConstants() {
  std::map<std::string, uint32_t> values;
  for (const std::string& text : Committed().constantTexts.Entries()) {
    auto k = ParseConst(text);
    if (!k) continue;
    const VbValue v = ReadLiteral(k->literal, Dialect::Vb6);
    if (v.kind == VbKind::Integer || v.kind == VbKind::Long) values[k->name] = static_cast<uint32_t>(v.integer);
  }
  return values;
}

// The EMF+ record types in the order of GDI+'s EmfPlusRecordType page
// (learn.microsoft.com, windows/win32/api/gdiplusenums/ne-gdiplusenums-emfplusrecordtype),
// numbered as the EMF+ file format's documented RecordType enumeration numbers them (MS-EMFPLUS
// 2.1.1.1: EmfPlusHeader = 0x4001 ... EmfPlusSetTSClip = 0x403A).
const char* const kEmfPlusRecords[] = {
    "Header", "EndOfFile", "Comment", "GetDC", "MultiFormatStart", "MultiFormatSection", "MultiFormatEnd",
    "Object", "Clear", "FillRects", "DrawRects", "FillPolygon", "DrawLines", "FillEllipse", "DrawEllipse",
    "FillPie", "DrawPie", "DrawArc", "FillRegion", "FillPath", "DrawPath", "FillClosedCurve", "DrawClosedCurve",
    "DrawCurve", "DrawBeziers", "DrawImage", "DrawImagePoints", "DrawString", "SetRenderingOrigin",
    "SetAntiAliasMode", "SetTextRenderingHint", "SetTextContrast", "SetInterpolationMode", "SetPixelOffsetMode",
    "SetCompositingMode", "SetCompositingQuality", "Save", "Restore", "BeginContainer", "BeginContainerNoParams",
    "EndContainer", "SetWorldTransform", "ResetWorldTransform", "MultiplyWorldTransform",
    "TranslateWorldTransform", "ScaleWorldTransform", "RotateWorldTransform", "SetPageTransform", "ResetClip",
    "SetClipRect", "SetClipPath", "SetClipRegion", "OffsetClip", "DrawDriverString", "StrokeFillPath",
    "SerializableObject", "SetTSGraphics", "SetTSClip"};

// DitherType as its page gives it (windows/win32/api/gdipluspixelformats/ne-gdipluspixelformats-dithertype).
const char* const kDitherTypes[] = {"None",       "Solid",         "Ordered4x4",      "Ordered8x8",
                                    "Ordered16x16", "Spiral4x4",   "Spiral8x8",       "DualSpiral4x4",
                                    "DualSpiral8x8", "ErrorDiffusion"};

std::map<std::string, uint32_t> DocumentedValues() {
  std::map<std::string, uint32_t> documented;
  uint32_t record = 0x4001;
  for (const char* name : kEmfPlusRecords) documented[std::string("EmfPlusRecordType") + name] = record++;
  documented["EmfPlusRecordTypeInvalid"] = 0x4000;
  documented["EmfPlusRecordTotal"] = record;
  documented["EmfPlusRecordTypeMax"] = record - 1;
  documented["EmfPlusRecordTypeMin"] = 0x4001;
  uint32_t dither = 0;
  for (const char* name : kDitherTypes) documented[std::string("DitherType") + name] = dither++;
  // The pixel formats the documentation lists (Image Pixel Format Constants; MS-EMFPLUS's
  // PixelFormat) end with PixelFormat64bppPARGB, index 14, and the only documented maximum,
  // System.Drawing.Imaging.PixelFormat.Max, is 15.
  documented["PixelFormatMax"] = 15;
  return documented;
}

TEST(GdiPlusValues, AreTheDocumentedOnes) {
  const std::map<std::string, uint32_t> catalogue = IntegerConstants(), documented = DocumentedValues();
  ASSERT_EQ(documented.at("EmfPlusRecordTypeSetTSClip"), 0x403Au);  // the table is read as the page lists it
  for (const auto& [name, value] : documented) {
    auto it = catalogue.find(name);
    if (it == catalogue.end()) {
      ADD_FAILURE() << name << " is not catalogued";
      continue;
    }
    EXPECT_EQ(it->second, value) << name;
  }
  // Members no documentation lists, which would name another member's value.
  for (const char* name : {"EmfPlusRecordTypeSetGammaValue", "DitherTypeOrdered91x91"})
    EXPECT_EQ(catalogue.count(name), 0u) << name << " is catalogued";
  std::cout << documented.size() << " GDI+ constants hold the documented values\n";
}

// The catalogue's GDI+ constants (DETAILS 102's namespace Graphics.GdiPlus) with an integral
// value, by name.
std::map<std::string, uint32_t> GdiPlusConstants(std::map<std::string, std::string>& enumOf) {
  const CatalogueFile details = ReadCatalogueFile(QV_DATA_DIR, "DETAILS_102.txt");
  const auto names = Committed().constantNames.Entries(), facts = details.Entries();
  std::map<std::string, uint32_t> out;
  for (size_t i = 0; i < names.size() && i < facts.size(); ++i) {
    const auto fields = SplitAt(facts[i], "|");
    if (fields.size() != 4 || fields[3] != "Graphics.GdiPlus" || fields[0] == "-") continue;
    out[names[i]] = static_cast<uint32_t>(std::stoll(fields[0]));
    enumOf[names[i]] = fields[1];
  }
  return out;
}

// Where Wine's headers give another value and the documentation sides with ours.
const std::map<std::string, std::string> kWineDiffers = {
    {"PixelFormatMax", "Wine counts PixelFormat32bppCMYK (index 15), which the documentation and mingw-w64 lack"}};

TEST(GdiPlusValues, EqualWinesHeaders) {
#ifdef QV_WINE_GDIPLUS_MISSING
  QV_MISSING(QV_WINE_GDIPLUS_MISSING);
#else
  if (!CrossCompilerAvailable())
    QV_MISSING("i686-w64-mingw32-gcc (Debian gcc-mingw-w64-i686-posix) is not installed");
  std::map<std::string, std::string> enumOf;
  const std::map<std::string, uint32_t> constants = GdiPlusConstants(enumOf);
  ASSERT_GT(constants.size(), 500u) << "DETAILS 102 names too few GDI+ constants";
  // Wine's headers stand alone: its own windows.h and C library headers, none of mingw-w64's.
  ProbeCompiler wine;
  wine.command = std::string("i686-w64-mingw32-gcc -nostdinc -isystem '") + QV_WINE_INCLUDE_DIR +
                 "/msvcrt' -isystem '" + QV_WINE_INCLUDE_DIR + "/windows'";
  wine.includeDir = "";
  wine.headers = "#include <windows.h>\n#include <gdiplus.h>\n";
  std::vector<std::string> lines, names;
  char buffer[32];
  for (const auto& [name, value] : constants) {
    std::snprintf(buffer, sizeof buffer, "0x%Xu", value);
    lines.push_back("_Static_assert((unsigned int)(" + name + ") == " + buffer + ", \"\");");
    names.push_back(name);
  }
  const ProbeResult probe = CompileChecks(lines, wine);
  ASSERT_TRUE(probe.compiled) << "Wine's GDI+ headers did not compile";
  std::map<std::string, std::set<std::string>> lacking;  // by enumeration ("" for a macro)
  std::set<std::string> differing;
  for (const auto& [line, messages] : probe.errors) {
    if (messages.front().find("undeclared") != std::string::npos) {
      lacking[enumOf[names[line]]].insert(names[line]);
      continue;
    }
    differing.insert(names[line]);
    if (!kWineDiffers.count(names[line]))
      ADD_FAILURE() << names[line] << " = " << constants.at(names[line]) << ": Wine's headers give another value ("
                    << messages.front() << ")";
  }
  for (const auto& [name, why] : kWineDiffers)
    EXPECT_TRUE(differing.count(name)) << name << " now agrees with Wine: drop it from the list (" << why << ")";
  size_t lackingCount = 0;
  std::string lackingText;
  for (const auto& [e, set] : lacking) {
    lackingCount += set.size();
    lackingText += " " + (e.empty() ? std::string("(macros)") : e) + " " + std::to_string(set.size()) + ";";
  }
  std::cout << constants.size() << " GDI+ constants: " << constants.size() - lackingCount - differing.size()
            << " equal Wine's, " << differing.size() << " differ where the documentation sides with ours, "
            << lackingCount << " Wine's headers lack:" << lackingText << "\n";
#endif
}

}  // namespace
}  // namespace catalogue_data
