#pragma once
// What each entry is, from the generator's DETAILS texts (their fields:
// DetailsFormat.h). From these the details line says what an entry is, and F1
// finds its page in the Windows API documentation.

#include "catalogue/Catalog.h"
#include "catalogue/DetailsFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct DeclarationDetails {
    std::string_view dll, exportName, platform, header, nameSpace;
};
struct TypeDetails {
    std::string_view header, nameSpace;
    std::array<std::string_view, 5> sizes; // VB 6, VB.NET, VBA 7 32-bit, VBA 7 64-bit, VB.NET x64
    bool callback = false;                 // a callback type (`|callback` after the sizes), which lays nothing out
};
struct ConstantDetails {
    std::string_view value, enumeration, header, nameSpace;
};
DeclarationDetails ReadDeclarationDetails(std::string_view piece);
TypeDetails ReadTypeDetails(std::string_view piece);
ConstantDetails ReadConstantDetails(std::string_view piece);

// The Windows a metadata Platform attribute names, as a user knows it:
// "windows5.0" is "Windows 2000", "windows10.0.17763" "Windows 10, version
// 1809". An attribute this program does not know is shown as it is.
std::u16string WindowsNamed(std::string_view platform);

// A constant's value as the details line and the status line show it:
// "1400 = &H578", "-2147024891 = &H80070005".
std::u16string ValueInWords(std::int32_t value);

// The exports a declaration's text in `dialect` calls, as its Declare lines
// name them (`Lib "user32" Alias "SendMessageW"`, the declared name where no
// Alias is given), in the order of the text: in a VBA 7 block the Win64
// branch first. A text without a Declare line (a comment) has none.
struct ShownExport {
    enum class Office { Both, Only64, Only32 } office = Office::Both; // the VBA 7 branch it stands in
    std::string dll, exportName;
};
std::vector<ShownExport> ShownExports(const Catalog& catalog, std::int32_t position, Dialect dialect);

// The details line of an entry, in the dialect: for a declaration its DLL, its
// export and the earliest Windows that has it; for a constant its value in
// decimal and hex and its enumeration; for a structure its size in the dialect
// (VBA 7: both architectures). A declaration's DLL and export are those of its
// line in the dialect (ShownExports): VB.NET x64's W export, both of a VBA 7
// block. Empty where the catalogue has no details of the
// kind, except a constant's value, which the index always holds.
std::u16string DescribeEntry(const Catalog& catalog, Category kind, std::int32_t position, Dialect dialect);

// The address of the entry's page in the Windows API documentation, named as
// the documentation names its pages: a function by its header and the export
// of its line in the dialect (the first, the Win64 one, of a VBA 7 block)
// (.../api/winuser/nf-winuser-sendmessagea), a structure by its header and
// name (ns-), a constant by its header and enumeration (ne-). Where the page
// is not known (no header, a constant of no enumeration), the documentation's
// search for the name.
std::string DocumentationAddress(const Catalog& catalog, Category kind, std::int32_t position,
                                 Dialect dialect);

} // namespace quorvel
