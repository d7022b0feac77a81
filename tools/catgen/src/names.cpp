#include "names.hpp"

#include <algorithm>
#include <set>

namespace catgen {

namespace {

// Reserved words of VB 6 and VB.NET, plus statement words (Name, Line, ...) that
// VB 6 does not accept as a variable name in every context, plus every reserved
// identifier of the VBA language reference (MS-VBAL 1.0, section 3.3.5.2: statement
// keywords, marker keywords, operator identifiers, reserved names, special forms,
// reserved type identifiers, literal identifiers, the rem keyword, the words reserved for
// implementation use and the future reserved words). VB 6 reads the VBA 6 grammar, so
// the same words, the VBA 7 64-bit ones aside, are reserved there.
const char* const kKeywords[] = {
    "AddHandler", "AddressOf", "Alias", "And", "AndAlso", "Any", "Append", "As", "Attribute",
    "Base", "Binary", "Boolean", "ByRef", "Byte", "ByVal", "Call", "Case", "Catch", "CBool",
    "CByte", "CChar", "CCur", "CDate", "CDbl", "CDec", "Char", "CInt", "Circle", "Class", "CLng",
    "Close", "CObj", "Compare", "Const", "Continue", "CSByte", "CShort", "CSng", "CStr",
    "CType", "CUInt", "CULng", "Currency", "CUShort", "CVar", "CVErr", "Date", "Debug",
    "Decimal", "Declare", "Default", "DefBool", "DefByte", "DefCur", "DefDate", "DefDbl",
    "DefDec", "DefInt", "DefLng", "DefObj", "DefSng", "DefStr", "DefVar", "Delegate", "Dim",
    "DirectCast", "Do", "Double", "Each", "Else", "ElseIf", "Empty", "End", "EndIf", "Enum",
    "Eqv", "Erase", "Error", "Event", "Exit", "Explicit", "False", "Finally", "For", "Friend",
    "Function", "Get", "GetType", "GetXMLNamespace", "Global", "GoSub", "GoTo", "Handles", "If",
    "Imp", "Implements", "Imports", "In", "Inherits", "Input", "Integer", "Interface", "Is",
    "IsNot", "Len", "Let", "Lib", "Like", "Line", "Lock", "Long", "Loop", "LSet", "Me", "Mid",
    "Mod", "Module", "MustInherit", "MustOverride", "MyBase", "MyClass", "Name", "NameOf",
    "Namespace", "Narrowing", "New", "Next", "Not", "Nothing", "NotInheritable",
    "NotOverridable", "Null", "Object", "Of", "On", "Open", "Operator", "Option", "Optional",
    "Or", "OrElse", "Out", "Output", "Overloads", "Overridable", "Overrides", "ParamArray",
    "Partial", "Preserve", "Print", "Private", "Property", "Protected", "PSet", "Public", "Put",
    "RaiseEvent", "Random", "Read", "ReadOnly", "ReDim", "Rem", "RemoveHandler", "Resume",
    "Return", "RSet", "SByte", "Scale", "Seek", "Select", "Set", "Shadows", "Shared", "Short",
    "Single", "Spc", "Static", "Step", "Stop", "String", "Structure", "Sub", "SyncLock", "Tab",
    "Text", "Then", "Throw", "To", "True", "Try", "TryCast", "Type", "TypeOf", "UInteger",
    "ULong", "Unlock", "Until", "UShort", "Using", "Variant", "Wend", "When", "While",
    "Widening", "Width", "With", "WithEvents", "Write", "WriteOnly", "Xor",
    // VB 6 and VBA reserve Array; VBA 7 adds the 64-bit words.
    "Array", "LongPtr", "LongLong", "PtrSafe", "CLngPtr", "CLngLng", "DefLngLng", "DefLngPtr",
    // MS-VBAL's reserved names and special forms (a parameter named Int does not compile).
    "Abs", "DoEvents", "Fix", "Int", "LenB", "Sgn", "InputB", "LBound", "UBound",
    // Its words reserved for implementation use (the module attributes) and for the future.
    "LINEINPUT", "VB_Base", "VB_Control", "VB_Creatable", "VB_Customizable", "VB_Description", "VB_Exposed",
    "VB_Ext_KEY", "VB_GlobalNameSpace", "VB_HelpID", "VB_Invoke_Func", "VB_Invoke_Property",
    "VB_Invoke_PropertyPut", "VB_Invoke_PropertyPutRef", "VB_MemberFlags", "VB_Name", "VB_PredeclaredId",
    "VB_ProcData", "VB_TemplateDerived", "VB_UserMemId", "VB_VarDescription", "VB_VarHelpID",
    "VB_VarMemberFlags", "VB_VarProcData", "VB_VarUserMemId", "CDecl",
};

// Ranks space, underscore, digits, then letters, with both cases of a letter sharing a rank.
// Letters end at 37, so the fallback of 40 and up sorts behind them all.
int OrderKey(unsigned char c) {
  if (c == ' ') return 0;
  if (c == '_') return 1;
  if (c >= '0' && c <= '9') return 2 + (c - '0');
  if (c >= 'a' && c <= 'z') return 12 + (c - 'a');
  if (c >= 'A' && c <= 'Z') return 12 + (c - 'A');
  return 40 + c;  // never in a name; kept deterministic
}

}  // namespace

// Bytes outside A to Z pass through unchanged, so the length stays the same.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsKeyword(std::string_view word) {
  // Built on the first call and kept; the words are lowered here just as the query is below, so
  // "BYREF" finds "ByRef".
  static const std::set<std::string> keywords = [] {
    std::set<std::string> set;
    for (const char* k : kKeywords) set.insert(Lower(k));
    return set;
  }();
  return keywords.count(Lower(word)) != 0;
}

// Foo sorts before Foo_A, then Foo1, then FooA. Names differing only in case are equivalent, so a
// sorted set using this order would keep just one of them.
bool NameLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return OrderKey(x) < OrderKey(y); });
}

// Returns an empty string when the name has a character outside ASCII letters, digits and
// underscore, or when nothing is left after stripping; callers must handle that.
std::string VbMemberName(std::string_view raw) {
  std::string name;
  for (char c : raw) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return {};
    // Drops underscores and digits only while the result is still empty, so "_x_1" becomes "x_1".
    if (name.empty() && (c == '_' || (c >= '0' && c <= '9'))) continue;
    name += c;
  }
  if (name.empty()) return {};
  // Tested after stripping, because that can expose a reserved word: "_type" becomes "type" and
  // then "type_".
  if (IsKeyword(name)) name += '_';
  return name;
}

// Unlike VbMemberName, keeps leading underscores and checks no characters; only a reserved word is
// altered, as "Close" to "Close_".
std::string VbEntryName(std::string_view cName) {
  std::string name(cName);
  if (IsKeyword(name)) name += '_';
  return name;
}

}  // namespace catgen
