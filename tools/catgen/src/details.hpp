// The facts beside each entry (DETAILS 100, 101 and 102): where a declaration, structure or
// constant comes from, in the catalogue's byte format, piece i paired with name i of its
// kind. Fields are separated by `|`; an unknown fact is empty, a size a dialect's text does
// not give (a comment) is `-`.
#pragma once
#include <string>

#include "metadata.hpp"

namespace catgen {

// `user32|SendMessageA|windows5.0|winuser|UI.WindowsAndMessaging`: the DLL as the Lib
// names it, the export the Alias names, the metadata's Platform, the header, the namespace.
struct DeclarationDetails {
  std::string dll, exportName, platform, header, ns;
};
// `winuser|UI.WindowsAndMessaging|44|44|44|44|44`: the header, the namespace and the size
// in bytes as each dialect lays the record out (VB 6, VB.NET, VBA 7 32-bit and 64-bit,
// VB.NET x64), a negative size standing for `-`.
// A callback type's piece ends in `|callback`: `winuser|UI.WindowsAndMessaging|-|-|-|-|-|callback`.
struct StructureDetails {
  std::string header, ns;
  int vb6 = -1, vbnet = -1, vba32 = -1, vba64 = -1, net64 = -1;
  bool callback = false;
};
// `-1|SHOWWINDOW_CMD|winuser|UI.WindowsAndMessaging`: the value, the enumeration whose
// values hold the constant (empty when none), the header, the namespace.
struct ConstantDetails {
  std::string value, enumName, header, ns;
};

std::string DetailsPiece(const DeclarationDetails& d);
std::string DetailsPiece(const StructureDetails& d);
std::string DetailsPiece(const ConstantDetails& d);

// The header a line marker names, as DETAILS writes it: "/usr/.../include/WinUser.h" is
// "winuser", "gdiplus/gdiplusflat.h" "gdiplusflat"; empty for an empty path.
std::string HeaderOfPath(const std::string& path);

// A metadata value as VB reads a constant's 32 bits, in signed decimal: 0xFFFFFFFF (UInt32)
// is -1; `-` for strings, floats and what is not an integer of at most 32 bits.
std::string ConstantValue32(const Json& value, const std::string& valueType);
// The same for a constant row of the overlay, from its text (`Const X = 65535`,
// `= &H2000&`, `= -1`), read as the index reads a constant's line; "-" when it
// is no integer literal.
std::string ConstantValue32OfText(const std::string& text);

}  // namespace catgen
