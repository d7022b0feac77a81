/*
 * Reads VB declarations (Declare rows, records, constants) as text in one of three dialects, Vb6,
 * Net and Net64, and works out the sizes a native callee would see. The parsers walk a line with a
 * shared cursor that moves only past what matched, so a statement must fit the expected spelling
 * to its last character. What they return feeds the second stage: StackBytes and Net64Widths size
 * a call's arguments, while Layouts places the members of records and gives Net64Widths the sizes
 * of those passed by value. Vb6ModuleProblems runs the same parsers over a whole module and adds
 * the rules that span lines: unique names, and types defined before use. Failures come back as an
 * empty optional, an unset kind or a list of messages.
 */
#include "vb_reading.hpp"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "catalogue_files.hpp"

namespace catalogue_data {

// The comparison ignores case, as VB does: `end`, `End` and `END` are the same word.
bool IsVbKeyword(const std::string& word) {
  // Built on the first call and kept. The words go in lowered, so the list can keep VB's spelling
  // while the lookup below lowers only its argument.
  static const std::set<std::string> words = [] {
    const char* list[] = {
        "AddHandler", "AddressOf", "Alias", "And", "AndAlso", "Any", "As", "Boolean", "ByRef", "Byte", "ByVal",
        "Call", "Case", "Catch", "CBool", "CByte", "CChar", "CCur", "CDate", "CDbl", "CDec", "Char", "CInt",
        "Class", "CLng", "CObj", "Const", "Continue", "CSByte", "CShort", "CSng", "CStr", "CType", "CUInt",
        "CULng", "Currency", "CUShort", "CVar", "Date", "Decimal", "Declare", "Default", "Delegate", "Dim",
        "DirectCast", "Do", "Double", "Each", "Else", "ElseIf", "Empty", "End", "EndIf", "Enum", "Eqv", "Erase",
        "Error", "Event", "Exit", "False", "Finally", "For", "Friend", "Function", "Get", "GetType", "Global",
        "GoSub", "GoTo", "Handles", "If", "Imp", "Implements", "Imports", "In", "Inherits", "Integer", "Interface",
        "Is", "IsNot", "Let", "Lib", "Like", "Long", "Loop", "LSet", "Me", "Mod", "Module", "MustInherit",
        "MustOverride", "MyBase", "MyClass", "Namespace", "Narrowing", "New", "Next", "Not", "Nothing",
        "NotInheritable", "NotOverridable", "Null", "Object", "Of", "On", "Operator", "Option", "Optional", "Or",
        "OrElse", "Out", "Overloads", "Overridable", "Overrides", "ParamArray", "Partial", "Preserve", "Private",
        "Property", "Protected", "Public", "RaiseEvent", "ReadOnly", "ReDim", "Rem", "RemoveHandler", "Resume",
        "Return", "RSet", "SByte", "Select", "Set", "Shadows", "Shared", "Short", "Single", "Static", "Step",
        "Stop", "String", "Structure", "Sub", "SyncLock", "Then", "Throw", "To", "True", "Try", "TryCast", "Type",
        "TypeOf", "UInteger", "ULong", "UShort", "Until", "Using", "Variant", "Wend", "When", "While", "Widening",
        "With", "WithEvents", "WriteOnly", "Xor",
        // VB 6 and VBA reserve Array; VBA 7 its 64-bit words.
        "Array", "LongPtr", "LongLong", "PtrSafe", "CLngPtr", "CLngLng", "DefLngLng", "DefLngPtr",
        // VB 6's statement and module words, which it refuses as names in some places.
        "Append", "Attribute", "Base", "Binary", "CVErr", "Circle", "Close", "Compare", "Debug", "DefBool",
        "DefByte", "DefCur", "DefDate", "DefDbl", "DefDec", "DefInt", "DefLng", "DefObj", "DefSng", "DefStr",
        "DefVar", "Explicit", "GetXMLNamespace", "Input", "Len", "Line", "Lock", "Mid", "Name", "NameOf", "Open",
        "Output", "PSet", "Print", "Put", "Random", "Read", "Scale", "Seek", "Spc", "Tab", "Text", "Unlock",
        "Width", "Write",
        // The rest of the reserved identifiers of the VBA language reference (MS-VBAL 3.3.5.2):
        // reserved names, special forms, words reserved for implementation use and the future.
        "Abs", "DoEvents", "Fix", "Int", "LenB", "Sgn", "InputB", "LBound", "UBound", "CDecl", "LINEINPUT",
        "VB_Base", "VB_Control", "VB_Creatable", "VB_Customizable", "VB_Description", "VB_Exposed", "VB_Ext_KEY",
        "VB_GlobalNameSpace", "VB_HelpID", "VB_Invoke_Func", "VB_Invoke_Property", "VB_Invoke_PropertyPut",
        "VB_Invoke_PropertyPutRef", "VB_MemberFlags", "VB_Name", "VB_PredeclaredId", "VB_ProcData",
        "VB_TemplateDerived", "VB_UserMemId", "VB_VarDescription", "VB_VarHelpID", "VB_VarMemberFlags",
        "VB_VarProcData", "VB_VarUserMemId"};
    std::set<std::string> s;
    for (const char* w : list) s.insert(Lowered(w));
    return s;
  }();
  return words.count(Lowered(word)) != 0;
}

// Undoes the underscore put after a C name that VB reserves: `Type_` gives `Type`, because `Type`
// is a keyword. `foo_` stays as it is, since `foo` is none and the underscore must belong to the C
// name. A lone `_` is also returned unchanged.
std::string CMemberName(const std::string& vb) {
  if (vb.size() > 1 && vb.back() == '_') {
    std::string base = vb.substr(0, vb.size() - 1);
    if (IsVbKeyword(base)) return base;
  }
  return vb;
}

namespace {

// Stricter than VB: a leading underscore is refused, and so is a dot, which Word lets through. The
// casts matter because the cctype functions are undefined for a negative char.
bool IsIdentifier(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// On a mismatch the cursor stays put, so callers can try one word after another (`Sub `, then
// `Function `). The words passed in carry their blanks, which is how exactly one blank between
// tokens is enforced. `at` may equal the length of `s` but not exceed it, or compare throws.
bool Eat(const std::string& s, size_t& at, const std::string& word) {
  if (s.compare(at, word.size(), word) != 0) return false;
  at += word.size();
  return true;
}

// Takes dots too, so that a qualified type such as System.Text.StringBuilder is one word. Where no
// word starts it returns an empty string and leaves the cursor; for names, the IsIdentifier check
// that follows catches that.
std::string Word(const std::string& s, size_t& at) {
  size_t start = at;
  while (at < s.size() && (std::isalnum(static_cast<unsigned char>(s[at])) || s[at] == '_' || s[at] == '.')) ++at;
  return s.substr(start, at - start);
}

// An empty result stands for a missing quote, an unclosed one and `""` alike. ParseDeclare treats
// all three as an error, as a library or alias must have a name.
std::string Quoted(const std::string& s, size_t& at) {
  if (at >= s.size() || s[at] != '"') return {};
  size_t end = s.find('"', at + 1);
  if (end == std::string::npos) return {};
  std::string out = s.substr(at + 1, end - at - 1);
  at = end + 1;
  return out;
}

}  // namespace

// Joins only the first statement of `text`; whatever follows it is handed back untouched, its line
// feed included. `Const A = _`, then `  5`, then `rest` becomes `Const A = 5` and `rest` on two
// lines.
std::string LogicalLine(const std::string& text) {
  std::string out;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    // Continuation lines lose their indentation, the first line keeps its own. For a line of
    // blanks alone the search gives npos, and erase then empties it.
    if (start > 0) line.erase(0, line.find_first_not_of(' '));
    if (end == std::string::npos) return out + line;
    if (line.size() < 2 || line.compare(line.size() - 2, 2, " _") != 0) return out + line + text.substr(end);
    out += line.substr(0, line.size() - 1);  // the blank before the underscore stays
    start = end + 1;
  }
}

// Every physical line of `text` that ends in " _" joined with the next: the statements of
// a text, one a line.
std::string JoinContinued(const std::string& text) {
  std::string out;
  // Whether the previous physical line ended in " _", and so whether the current one is a
  // continuation whose indentation goes.
  bool continued = false;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (continued) line.erase(0, line.find_first_not_of(' '));
    continued = line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0;
    if (continued) line.pop_back();  // the blank before the underscore stays
    out += line;
    if (end == std::string::npos) return out;
    // The line feed is written only once a statement is complete, so in the result a line feed
    // separates statements and nothing else. ParseDeclare relies on this to find overloads.
    if (!continued) out += '\n';
    start = end + 1;
  }
}

// Reads a Declare, with its overloads in the VB.NET dialects. Failures use the comma operator:
// `return error = "...", std::nullopt` sets the message and then returns the empty optional, so
// `error` has a meaning only when nothing came back.
std::optional<VbDeclaration> ParseDeclare(const std::string& text, Dialect dialect, std::string& error) {
  // A statement too long for one VB line is continued (" _"): read it as one line.
  const std::string row = JoinContinued(text);
  // VB.NET: a Declare and its overloads, one line each (LF); the overloads say Declare
  // alone, name the same export and differ in their parameters' types.
  const size_t lf = dialect == Dialect::Vb6 ? std::string::npos : row.find('\n');
  // The first row is parsed in the caller's dialect and becomes the result; the others are checked
  // against it and stored in its `overloads`. Each recursive call gets a single line, so the
  // recursion goes one level deep.
  if (lf != std::string::npos) {
    auto d = ParseDeclare(row.substr(0, lf), dialect, error);
    if (!d) return std::nullopt;
    std::set<std::string> signatures;
    // Parameter types alone, with `()` for an array: `ByVal a As Integer, b As Byte()` gives
    // `Integer,Byte(),`. ByVal and ByRef are left out because VB.NET does not tell overloads apart
    // by them.
    auto signature = [](const VbDeclaration& o) {
      std::string s;
      for (const VbParam& p : o.params) s += p.type + (p.array ? "()" : "") + ",";
      return s;
    };
    signatures.insert(signature(*d));
    for (const std::string& line : SplitAt(row.substr(lf + 1), "\n")) {
      // Net64 is used here even when the caller asked for Net: it is the VB.NET dialect that
      // expects no `Public` in front of Declare.
      auto o = ParseDeclare(line, Dialect::Net64, error);
      if (!o) return std::nullopt;
      if (o->name != d->name || o->lib != d->lib || o->alias != d->alias || o->isSub != d->isSub ||
          o->unicode != d->unicode || o->result != d->result || o->params.size() != d->params.size())
        return error = "an overload that is not the same Declare: " + line, std::nullopt;
      // The first row's signature is already in the set, so a row that repeats it fails just as
      // two equal later rows do.
      if (!signatures.insert(signature(*o)).second)
        return error = "overloads with the same parameter types: " + line, std::nullopt;
      d->overloads.push_back(std::move(*o));
    }
    return d;
  }
  const std::string& line = row;
  VbDeclaration d;
  size_t at = 0;
  // `Public` is required in Net and refused in the other two, where the next check would then find
  // no Declare.
  if (dialect == Dialect::Net && !Eat(line, at, "Public ")) return error = "no Public", std::nullopt;
  if (!Eat(line, at, "Declare ")) return error = "no Declare", std::nullopt;
  // In VB 6 the word is not consumed, so `Declare Unicode Sub` fails on the next check as neither
  // Sub nor Function.
  if (dialect != Dialect::Vb6 && Eat(line, at, "Unicode ")) d.unicode = true;
  if (Eat(line, at, "Sub ")) d.isSub = true;
  else if (!Eat(line, at, "Function ")) return error = "neither Sub nor Function", std::nullopt;
  d.name = Word(line, at);
  if (!IsIdentifier(d.name) || !Eat(line, at, " Lib ")) return error = "bad name or no Lib", std::nullopt;
  d.lib = Quoted(line, at);
  if (d.lib.empty() || !Eat(line, at, " Alias ")) return error = "no Alias", std::nullopt;
  d.alias = Quoted(line, at);
  // The opening parenthesis is consumed here, so the scan below starts inside the list at depth 0.
  if (d.alias.empty() || !Eat(line, at, " (")) return error = "no parameter list", std::nullopt;
  // Parameters, split at commas outside parentheses and angle brackets.
  int depth = 0;
  std::vector<std::string> parts;
  std::string current;
  for (; at < line.size(); ++at) {
    char c = line[at];
    if (c == '(' || c == '<') ++depth;
    if (c == '>' ) --depth;
    // At depth 0 this closes the list. The `)` of `Integer()` finds depth 1, raised by its own
    // `(`, and only steps back.
    if (c == ')') {
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) {
      parts.push_back(current);
      current.clear();
      if (line.compare(at, 2, ", ") != 0) return error = "comma without blank", std::nullopt;
      // Skips the blank after the comma; the loop's own increment then moves to the first
      // character of the next parameter.
      ++at;
      continue;
    }
    current += c;
  }
  // An empty list leaves nothing in `current`, so `()` gives no parameters rather than one blank
  // one.
  if (!current.empty()) parts.push_back(current);
  // The scan leaves early only at the closing parenthesis, so reaching the end means it was not
  // found.
  if (at >= line.size()) return error = "unclosed parameter list", std::nullopt;
  ++at;
  if (d.isSub) {
    if (at != line.size()) return error = "text after a Sub's parameters", std::nullopt;
  } else {
    if (!Eat(line, at, " As ")) return error = "Function without a result type", std::nullopt;
    d.result = Word(line, at);
    if (at != line.size()) return error = "text after the result type", std::nullopt;
  }
  for (const std::string& part : parts) {
    VbParam p;
    size_t i = 0;
    if (part.compare(0, 1, "<") == 0) {
      // The attribute may hold blanks and commas of its own, so its end is the first `>` followed
      // by a blank. The `>` is kept, since later checks compare the attribute as a whole, and the
      // blank is dropped.
      size_t close = part.find("> ");
      if (close == std::string::npos) return error = "bad attribute", std::nullopt;
      p.attribute = part.substr(0, close + 1);
      i = close + 2;
    }
    // The default when neither word is written: VB 6 passes by reference, VB.NET by value.
    p.byVal = dialect != Dialect::Vb6;
    if (Eat(part, i, "ByVal ")) p.byVal = true;
    else if (Eat(part, i, "ByRef ")) p.byVal = false;
    p.name = Word(part, i);
    // A keyword is refused as a parameter name, in any case: `ByVal type As Long` does not pass.
    if (!IsIdentifier(p.name) || IsVbKeyword(p.name) || !Eat(part, i, " As "))
      return error = "bad parameter '" + part + "'", std::nullopt;
    p.type = Word(part, i);
    if (Eat(part, i, "()")) p.array = true;
    if (i != part.size()) return error = "bad parameter '" + part + "'", std::nullopt;
    d.params.push_back(p);
  }
  return d;
}

// VB.NET's optional pointer: `<Runtime.InteropServices.In, Runtime.InteropServices.Out> ByVal
// lpdwProcessId As Integer()`, a one-element array whose element's address the callee gets.
static bool IsOptionalPointer(const VbParam& p) {
  // The attribute is compared as exact text, so the same two words in another order or without the
  // namespace do not count. StackBytes and Net64Widths both depend on this test.
  return p.byVal && p.array && p.attribute == "<Runtime.InteropServices.In, Runtime.InteropServices.Out>";
}

// Bytes of arguments a 32-bit call pushes, or nothing with `error` set when a parameter or the
// result cannot be passed. Arguments take whole 4-byte slots: a ByVal Byte, a ByRef Double and a
// ByVal Double make 4 + 4 + 8 = 16. `records` and `delegates` only say which other type names
// exist; the sizes in `records` are not used.
std::optional<int> StackBytes(const VbDeclaration& d, Dialect dialect, const std::map<std::string, int>& records,
                              std::string& error, const std::set<std::string>& delegates) {
  // Slot sizes, not type sizes: VB 6's Integer has 16 bits but still takes 4 bytes on the stack. A
  // String is a pointer.
  static const std::map<std::string, int> vb6ByVal = {{"Byte", 4},   {"Integer", 4}, {"Long", 4},   {"Single", 4},
                                                      {"String", 4}, {"Boolean", 4}, {"Currency", 8}, {"Double", 8},
                                                      {"Any", 4}};
  // The same type names mean other widths here: VB.NET's Long has 64 bits and takes two slots,
  // where VB 6's takes one.
  static const std::map<std::string, int> netByVal = {{"Byte", 4},   {"Short", 4},  {"Integer", 4},
                                                      {"Single", 4}, {"String", 4}, {"System.Text.StringBuilder", 4},
                                                      {"Boolean", 4}, {"Long", 8},  {"Double", 8}, {"IntPtr", 4}};
  int bytes = 0;
  std::set<std::string> names;
  for (const VbParam& p : d.params) {
    // Names are compared in lower case, because `hWnd` and `hwnd` are one name to VB.
    if (!names.insert(Lowered(p.name)).second) return error = "parameter named twice: " + p.name, std::nullopt;
    // VB.NET: BC30530, a parameter cannot have the name of its function.
    if (Lowered(p.name) == Lowered(d.name)) return error = "parameter named as its function: " + p.name, std::nullopt;
    if (!p.attribute.empty()) {
      // Qualified from System: a VB.NET project does not import System.Runtime.InteropServices.
      // A wide string says LPWStr; an optional pointer is a one-element array, in and out.
      const bool wide = p.attribute == "<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPWStr)>" &&
                        (p.type == "String" || p.type == "System.Text.StringBuilder");
      if (dialect != Dialect::Net || !(wide || IsOptionalPointer(p)))
        return error = "unexpected attribute on " + p.name, std::nullopt;
    }
    const auto& byValTable = dialect == Dialect::Vb6 ? vb6ByVal : netByVal;
    const bool delegate = dialect != Dialect::Vb6 && delegates.count(p.type);
    // A name must be a scalar, a record or a delegate even when it is passed by reference, where
    // its size plays no part; otherwise a misspelt type would count as a plain 4-byte address.
    const bool known = byValTable.count(p.type) || records.count(p.type) || delegate;
    if (!known) return error = "unknown type " + p.type, std::nullopt;
    if (delegate && p.byVal && !p.array) {
      bytes += 4;  // a callback's delegate: a function pointer
      continue;
    }
    if (p.array) {
      // Only a VB.NET array passed ByVal hands over the address of its data.
      if (dialect != Dialect::Net || !p.byVal) return error = "array parameter " + p.name, std::nullopt;
      bytes += 4;  // the array's data pointer
    } else if (!p.byVal) {
      if (dialect == Dialect::Net && p.type == "Any") return error = "As Any in VB.NET", std::nullopt;
      bytes += 4;  // a reference is an address
    } else {
      auto it = byValTable.find(p.type);
      // The type passed the check above, so if the scalar table lacks it here, it is a record, and
      // this count has no size for one by value.
      if (it == byValTable.end()) return error = "structure passed ByVal: " + p.name, std::nullopt;
      bytes += it->second;
    }
  }
  // The result adds no bytes, as these types come back in registers; only its type is checked.
  // String is in neither set, though it is allowed as a parameter.
  if (!d.isSub) {
    static const std::set<std::string> vb6Results = {"Byte", "Integer", "Long", "Single", "Double", "Currency", "Boolean"};
    static const std::set<std::string> netResults = {"Byte", "Short", "Integer", "Long", "Single", "Double", "Boolean"};
    if (!(dialect == Dialect::Vb6 ? vb6Results : netResults).count(d.result))
      return error = "result type " + d.result, std::nullopt;
  }
  return bytes;
}

// Reads one record, its lines separated by LF: an optional StructLayout line (Net64 only), the
// opening line, members indented by two blanks, and the closing line. On failure it returns
// nothing and sets `error`.
std::optional<VbRecord> ParseRecord(const std::string& record, Dialect dialect, std::string& error) {
  std::vector<std::string> lines = SplitAt(record, "\n");
  const std::string open = dialect == Dialect::Vb6 ? "Type " : "Structure ";
  const std::string close = dialect == Dialect::Vb6 ? "End Type" : "End Structure";
  VbRecord r;
  // VB.NET x64: `<Runtime.InteropServices.StructLayout(Runtime.InteropServices.LayoutKind.Sequential[,
  // Pack:=n][, CharSet:=Runtime.InteropServices.CharSet.Unicode])>` before the Structure line.
  const std::string layoutHead = "<Runtime.InteropServices.StructLayout(Runtime.InteropServices.LayoutKind.Sequential";
  if (dialect == Dialect::Net64 && lines.front().rfind(layoutHead, 0) == 0) {
    const std::string& attribute = lines.front();
    size_t at = layoutHead.size();
    if (Eat(attribute, at, ", Pack:=")) {
      // atoi stops at the first character that is no digit but does not tell where, so the loop
      // below moves the cursor past the number. The same pair of steps recurs for the sizes
      // further down.
      r.pack = std::atoi(attribute.c_str() + at);
      while (at < attribute.size() && std::isdigit(static_cast<unsigned char>(attribute[at]))) ++at;
      if (r.pack != 1 && r.pack != 2 && r.pack != 4) return error = "bad Pack in " + attribute, std::nullopt;
    }
    if (Eat(attribute, at, ", CharSet:=Runtime.InteropServices.CharSet.Unicode")) r.unicode = true;
    // The line must set a Pack or the Unicode character set: a StructLayout that says neither is
    // refused. With both, Pack comes first.
    if (!Eat(attribute, at, ")>") || at != attribute.size() || (!r.unicode && !r.pack))
      return error = "bad StructLayout line " + attribute, std::nullopt;
    // `attribute` refers to this element, so the erase must come after the last use of it.
    lines.erase(lines.begin());
  }
  // Three lines are the least: opening, one member, closing. A record without members is refused.
  if (lines.size() < 3 || lines.front().rfind(open, 0) != 0 || lines.back() != close)
    return error = "not a record: " + lines.front(), std::nullopt;
  r.name = lines.front().substr(open.size());
  if (!IsIdentifier(r.name)) return error = "bad record name " + r.name, std::nullopt;
  for (size_t li = 1; li + 1 < lines.size(); ++li) {
    const std::string& line = lines[li];
    VbMember m;
    size_t at = 0;
    auto bad = [&]() { return error = r.name + ": bad member line '" + line + "'", std::nullopt; };
    if (!Eat(line, at, "  ")) return bad();
    // Stays -1 when the member has no MarshalAs. With one, a SizeConst above zero is required.
    int sizeConst = -1;
    std::string marshal;
    if (dialect != Dialect::Vb6) {
      if (Eat(line, at, "<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.")) {
        marshal = Word(line, at);
        if (!Eat(line, at, ", SizeConst:=")) return bad();
        sizeConst = std::atoi(line.c_str() + at);
        while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
        if (!Eat(line, at, ")> ") || sizeConst <= 0) return bad();
      }
      if (!Eat(line, at, "Dim ")) return bad();
    }
    m.name = Word(line, at);
    if (!IsIdentifier(m.name) || IsVbKeyword(m.name)) return bad();
    // The bound is the last index, not the count: `(0 To 7)` gives 8 elements.
    if (dialect == Dialect::Vb6 && Eat(line, at, "(0 To ")) {
      m.count = std::atoi(line.c_str() + at) + 1;
      while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
      if (!Eat(line, at, ")") || m.count <= 0) return bad();
    }
    // In VB.NET the parentheses follow the name and hold no size; the element count comes from the
    // attribute's SizeConst.
    bool arrayDim = dialect != Dialect::Vb6 && Eat(line, at, "()");
    if (!Eat(line, at, " As ")) return bad();
    m.type = Word(line, at);
    if (dialect == Dialect::Vb6 && m.type == "String" && Eat(line, at, " * ")) {
      m.fixedString = std::atoi(line.c_str() + at);
      while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
      if (m.fixedString <= 0) return bad();
    }
    if (at != line.size()) return bad();
    if (dialect != Dialect::Vb6) {
      // The attribute and the declaration must agree. ByValArray goes with `name()` and sets the
      // element count; ByValTStr goes with a plain String and sets its length in characters. Any
      // other pairing that has an attribute is refused, and so is an array of String without one.
      if (marshal == "ByValArray" && arrayDim) m.count = sizeConst;
      else if (marshal == "ByValTStr" && !arrayDim && m.type == "String") m.fixedString = sizeConst;
      else if (!marshal.empty() || (arrayDim && m.type == "String")) return bad();
    }
    r.members.push_back(m);
  }
  return r;
}

// Places the members of the records by C rules: each at the next multiple of its alignment, the
// total rounded up to the largest. `shape` sizes a member it knows and returns false for other
// types, which are then looked up as nested records. The records may come in any order. One that
// cannot be laid out is absent from the result and has a message in `errors`.
std::map<std::string, RecordLayout> LayOutRecords(const std::vector<VbRecord>& records, const MemberShape& shape,
                                                  const std::string& where, std::vector<std::string>& errors) {
  std::map<std::string, const VbRecord*> byName;
  for (const auto& r : records) byName[r.name] = &r;
  // Finished layouts. layOut returns pointers into this map, which stay valid while recursion adds
  // more, as std::map does not move its elements.
  std::map<std::string, RecordLayout> done;
  // Records being laid out right now. Without it, a record that contains itself, directly or
  // through another, would recurse without end.
  std::set<std::string> busy;
  std::function<const RecordLayout*(const std::string&)> layOut = [&](const std::string& name) -> const RecordLayout* {
    if (auto it = done.find(name); it != done.end()) return &it->second;
    auto rec = byName.find(name);
    // A record still in progress counts as unknown, so a cycle shows up as an unknown type at the
    // member that closes it.
    if (rec == byName.end() || busy.count(name)) return nullptr;
    busy.insert(name);
    RecordLayout l;
    int offset = 0;
    for (const VbMember& m : rec->second->members) {
      int size = 0, align = 1;
      if (shape(*rec->second, m, size, align)) {
      } else if (const RecordLayout* inner = layOut(m.type)) {
        size = inner->size;
        align = inner->align;
      } else {
        // The failure travels outward: a record that holds this one finds no layout for it and
        // adds a message of its own. Failures are not remembered, so a later attempt at the same
        // record reports again.
        errors.push_back(name + "." + m.name + ": unknown type " + m.type + where);
        busy.erase(name);
        return nullptr;
      }
      // Zero means no array. Only the size is multiplied; the alignment stays that of one element.
      if (m.count) size *= m.count;
      // Pack can lower an alignment but not raise it: with Pack 2, an 8-byte Double may start at
      // offset 2, and a Byte still needs only 1.
      if (rec->second->pack) align = std::min(align, rec->second->pack);  // StructLayout's Pack
      // Rounds up to the next multiple: offset 5 with alignment 4 gives (5 + 3) / 4 * 4 = 8, and 8
      // stays 8.
      offset = (offset + align - 1) / align * align;
      l.members.push_back({m.name, offset, size});
      offset += size;
      l.align = std::max(l.align, align);
    }
    // Padding at the end, so that the next element of an array of this record is aligned as well:
    // a 4-byte member and a Byte end at 5, and the size becomes 8.
    l.size = (offset + l.align - 1) / l.align * l.align;
    busy.erase(name);
    return &(done[name] = l);
  };
  for (const auto& r : records) layOut(r.name);
  return done;
}

// Supplies LayOutRecords with the member sizes of one dialect. The tables differ in more than
// names: a 4-byte member followed by a Double makes 12 bytes in VB 6, where a Double is aligned to
// 4, but 16 in VB.NET without Pack, where it starts at offset 8.
std::map<std::string, RecordLayout> Layouts(const std::vector<VbRecord>& records, Dialect dialect,
                                            std::vector<std::string>& errors, const std::set<std::string>& delegates) {
  // size, alignment
  static const std::map<std::string, std::pair<int, int>> vb6 = {
      {"Byte", {1, 1}},   {"Integer", {2, 2}}, {"Long", {4, 4}},     {"Single", {4, 4}},
      {"Double", {8, 4}}, {"Currency", {8, 4}}, {"Boolean", {2, 2}},
      {"String", {4, 4}}};  // a String member is passed as a pointer to its ANSI copy
  static const std::map<std::string, std::pair<int, int>> net = {
      {"Byte", {1, 1}},   {"Short", {2, 2}},  {"Integer", {4, 4}}, {"Single", {4, 4}},
      {"Double", {8, 8}}, {"Long", {8, 8}},
      {"String", {4, 4}}};  // marshalled as a pointer to ANSI text in a 32-bit process
  // Pointers double in a 64-bit process, so String and IntPtr take 8 bytes here.
  static const std::map<std::string, std::pair<int, int>> net64 = {
      {"Byte", {1, 1}},   {"Short", {2, 2}}, {"Integer", {4, 4}}, {"Single", {4, 4}},
      {"Double", {8, 8}}, {"Long", {8, 8}},  {"IntPtr", {8, 8}},  {"String", {8, 8}}};
  const auto& scalars = dialect == Dialect::Vb6 ? vb6 : dialect == Dialect::Net ? net : net64;
  return LayOutRecords(
      records,
      [&](const VbRecord& rec, const VbMember& m, int& size, int& align) {
        // This comes before the table, which would take the String for a pointer. `String * 32`
        // holds its text in the record: 32 bytes, or 64 with alignment 2 in a Unicode record on
        // x64.
        if (m.fixedString) {
          // ANSI once converted for the call; UTF-16 in a VB.NET x64 Unicode record
          const int unit = dialect == Dialect::Net64 && rec.unicode ? 2 : 1;
          size = m.fixedString * unit;
          align = unit;
          return true;
        }
        if (dialect != Dialect::Vb6 && delegates.count(m.type)) {
          size = align = dialect == Dialect::Net64 ? 8 : 4;  // a delegate field marshals as a function pointer
          return true;
        }
        auto s = scalars.find(m.type);
        // No error yet: false tells LayOutRecords to try the name as a nested record.
        if (s == scalars.end()) return false;
        size = s->second.first;
        align = s->second.second;
        return true;
      },
      "", errors);
}

// The width of each argument in order, and of the result, for a 64-bit call. Unlike StackBytes it
// gives the type's own size rather than its slot: a ByVal Short is 2 and a ByRef Short is 8, being
// an address. `records` must hold finished layouts, as a record passed by value counts with its
// size.
std::optional<Widths> Net64Widths(const VbDeclaration& d, const std::map<std::string, RecordLayout>& records,
                                  std::string& error, const std::set<std::string>& delegates) {
  static const std::map<std::string, int> byValue = {
      {"Byte", 1},   {"Short", 2},  {"Integer", 4}, {"Long", 8},
      {"Single", 4}, {"Double", 8}, {"IntPtr", 8},  {"String", 8}, {"System.Text.StringBuilder", 8},
      {"Boolean", 4}};
  static const std::string kWide =
      "<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPWStr)>";
  static const std::string kAnsi =
      "<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPStr)>";
  Widths w;
  std::set<std::string> names;
  for (const VbParam& p : d.params) {
    if (!names.insert(Lowered(p.name)).second) return error = "parameter named twice: " + p.name, std::nullopt;
    if (Lowered(p.name) == Lowered(d.name)) return error = "parameter named as its function", std::nullopt;
    // A wide string in an ANSI row says LPWStr; 8-bit text in a Unicode row (OemToChar's
    // source) says LPStr.
    const bool text = p.byVal && (p.type == "String" || p.type == "System.Text.StringBuilder");
    // Handled before the attribute check below, which accepts only the two string attributes and
    // would refuse this one.
    if (IsOptionalPointer(p)) {
      if (!byValue.count(p.type) && !records.count(p.type)) return error = "unknown type " + p.type, std::nullopt;
      w.params.push_back(8);  // the address of the element
      continue;
    }
    // Only the attribute that departs from the row's own character set is accepted; one that
    // repeats the default, LPStr in an ANSI row, is an error.
    if (!p.attribute.empty() && !(text && p.attribute == (d.unicode ? kAnsi : kWide)))
      return error = "unexpected attribute on " + p.name, std::nullopt;
    if (p.array && p.attribute.empty() && p.type == "Byte") {
      w.params.push_back(8);  // an untyped buffer: the address of the caller's bytes
      continue;
    }
    if (p.array) return error = "array parameter " + p.name, std::nullopt;
    // Only ByVal delegates end here. A ByRef one goes on to the lookup below, where a name that is
    // neither scalar nor record is refused.
    if (p.byVal && delegates.count(p.type)) {
      w.params.push_back(8);  // a callback's delegate: a function pointer
      continue;
    }
    const auto scalar = byValue.find(p.type);
    const auto record = records.find(p.type);
    if (scalar == byValue.end() && record == records.end()) return error = "unknown type " + p.type, std::nullopt;
    // By reference the type's size does not matter. By value a record counts in full, so one of 16
    // bytes gives 16.
    if (!p.byVal) w.params.push_back(8);  // a reference is an address
    else if (scalar != byValue.end()) w.params.push_back(scalar->second);
    else w.params.push_back(record->second.size);
  }
  if (!d.isSub) {
    // The table serves parameters too, so the two text types have to be excluded by name: they are
    // accepted as arguments but not as results.
    const auto scalar = byValue.find(d.result);
    if (scalar == byValue.end() || d.result == "String" || d.result == "System.Text.StringBuilder")
      return error = "result type " + d.result, std::nullopt;
    w.result = scalar->second;
  }
  return w;
}

// Accepts a one-line comment of the form `' name: text`. The 4 counts the apostrophe, the colon
// and the two blanks, so at least one character must follow them.
bool IsCommentFor(const std::string& text, const std::string& name) {
  return text.rfind("' " + name + ": ", 0) == 0 && text.size() > name.size() + 4 &&
         text.find_first_of("\r\n") == std::string::npos;
}

// With a name, the whole row must match it. With an empty name any row of this form passes, as
// long as something stands between `' ` and the fixed ending. A leading `Public ` is ignored in
// both cases.
bool Lacks32BitWindows(const std::string& text, const std::string& name) {
  const std::string row = text.rfind("Public ", 0) == 0 ? text.substr(7) : text;
  const std::string why = ": 32-bit Windows lacks this function";
  if (!name.empty()) return row == "' " + name + why;
  return row.size() > why.size() + 2 && row.rfind("' ", 0) == 0 &&
         row.compare(row.size() - why.size(), why.size(), why) == 0 && row.find_first_of("\r\n") == std::string::npos;
}

// Splits `Const NAME As Type = literal`, where the As clause is optional. The literal is kept as
// text and not checked; ReadLiteral does that, since its meaning depends on the dialect.
std::optional<VbConst> ParseConst(const std::string& text) {
  const std::string line = LogicalLine(text);
  if (line.rfind("Const ", 0) != 0) return std::nullopt;
  // The first ` = ` is the one that counts, so a string literal may contain the same characters.
  size_t eq = line.find(" = ");
  if (eq == std::string::npos) return std::nullopt;
  VbConst c;
  std::string left = line.substr(6, eq - 6);
  c.literal = line.substr(eq + 3);
  size_t blank = left.find(' ');
  c.name = left.substr(0, blank);
  if (blank != std::string::npos) {
    // Several blanks may separate the name from As. Anything else after the name makes the
    // statement invalid.
    size_t at = left.find_first_not_of(' ', blank);
    if (at == std::string::npos || left.compare(at, 3, "As ") != 0) return std::nullopt;
    c.typeClause = left.substr(at + 3);
  }
  if (!IsIdentifier(c.name)) return std::nullopt;
  return c;
}

// Gives a literal the type and value VB itself would, which depend on how it is written and on the
// dialect. Text that cannot be read returns `v` with its kind unset, so callers must test the kind
// before using a value; a broken string may leave part of its text behind.
VbValue ReadLiteral(const std::string& literal, Dialect dialect) {
  VbValue v;
  if (literal.empty()) return v;
  if (literal.front() == '"') {
    // String literals, inner quotes doubled, joined by & (a constant expression).
    size_t i = 0;
    while (true) {
      if (i >= literal.size() || literal[i] != '"') return v;
      for (++i;; ++i) {
        if (i >= literal.size()) return v;  // no closing quote
        // A doubled quote stands for one: the first is skipped and the second is added as text, so
        // `"a""b"` reads as a"b. A single quote ends the piece.
        if (literal[i] == '"') {
          if (i + 1 < literal.size() && literal[i + 1] == '"') ++i;
          else break;
        }
        v.text += literal[i];
      }
      ++i;  // past the closing quote
      if (i == literal.size()) break;
      // After a closing quote only ` & ` may follow, and the top of the loop then demands another
      // opening quote.
      if (literal.compare(i, 3, " & ") != 0) return v;
      i += 3;
    }
    // Set only when the whole literal has been read, so an early return cannot pass for a string.
    v.kind = VbKind::String;
    return v;
  }
  if (literal.rfind("&H", 0) == 0) {
    std::string digits = literal.substr(2);
    // The suffix decides the type below, so it is noted before it is removed. The digits must be
    // upper case, and at most eight, which keeps the value within 32 bits.
    bool longSuffix = !digits.empty() && digits.back() == '&';
    if (longSuffix) digits.pop_back();
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
      return v;
    uint32_t bits = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    if (dialect == Dialect::Vb6) {
      // Without the suffix, up to four significant digits make a signed 16-bit Integer: `&HFFFF`
      // is -1, while `&HFFFF&` is the Long 65535. Larger values are Long either way, so
      // `&HFFFFFFFF` is -1.
      if (!longSuffix && bits <= 0xFFFF) {
        v.kind = VbKind::Integer;
        v.integer = static_cast<int16_t>(bits);
      } else {
        v.kind = VbKind::Long;
        v.integer = static_cast<int32_t>(bits);
      }
    } else if (longSuffix) {
      v.kind = VbKind::LongLong;
      // The suffix makes a 64-bit Long in VB.NET, so the bits are not read as signed:
      // `&HFFFFFFFF&` is 4294967295, and without the suffix it is -1.
      v.integer = bits;
    } else {
      v.kind = VbKind::Long;  // VB.NET's 32-bit Integer
      v.integer = static_cast<int32_t>(bits);
    }
    return v;
  }
  size_t at = literal[0] == '-' ? 1 : 0;
  size_t digitsEnd = literal.find_first_not_of("0123456789", at);
  // Something other than a digit right at the start or after the minus, as in `.5`, is refused.
  if (digitsEnd == at) return v;
  if (digitsEnd == std::string::npos) {
    // The literal is the digits; a minus is an operator applied to it, which keeps its
    // type: VB 6 reads -2147483648 as -(2147483648), a Double, and VB.NET as a 64-bit Long.
    if (literal.size() - at > 18) return v;
    // At most 18 digits arrive here, and any such number fits in 64 bits, so neither strtoll nor
    // the negation can overflow.
    const int64_t magnitude = std::strtoll(literal.c_str() + at, nullptr, 10);
    const int64_t n = at ? -magnitude : magnitude;
    // The limits apply to the magnitude, not to the signed value: in VB 6 `-32767` is an Integer,
    // but `-32768` is a Long, because 32768 is typed before the minus applies.
    if (magnitude <= 32767 && dialect == Dialect::Vb6) v.kind = VbKind::Integer;
    else if (magnitude <= INT32_MAX) v.kind = VbKind::Long;
    else if (dialect == Dialect::Vb6) {
      v.kind = VbKind::Double;  // VB 6 has no wider integer literal
      v.real = static_cast<double>(n);
      return v;
    } else v.kind = VbKind::LongLong;
    v.integer = n;
    return v;
  }
  // A floating literal: digits, an optional fraction and exponent, an optional ! or #.
  std::string body = literal;
  VbKind kind = VbKind::Double;
  if (body.back() == '!') kind = VbKind::Single;
  // The suffix must go before strtod, which would stop at it and make the number look malformed.
  if (body.back() == '!' || body.back() == '#') body.pop_back();
  char* end = nullptr;
  double d = std::strtod(body.c_str(), &end);
  // strtod accepts more than VB writes, so the character set is checked too: it would read `0x10`
  // as 16, and `1e5` with a small e.
  if (*end != '\0' || body.find_first_not_of("-0123456789.E+") != std::string::npos) return v;
  // VB reads the decimal, then refuses one beyond the type's range (overflow), even where
  // it would round to the largest value: 3.4028235E+38! is no Single.
  if (!std::isfinite(d) || std::fabs(d) > (kind == VbKind::Single ? FLT_MAX : DBL_MAX)) return v;
  v.kind = kind;
  // Rounded to the nearest Single and then widened, so `0.1!` holds about 0.100000001 and not the
  // Double nearest to 0.1.
  v.real = kind == VbKind::Single ? static_cast<float>(d) : d;
  return v;
}

// Checks a VB 6 module and returns a message for each problem found; an empty list means none. One
// pass from top to bottom is enough, because a type must stand above its first use. After most
// problems it carries on, so one run reports several.
std::vector<std::string> Vb6ModuleProblems(const std::string& text) {
  std::vector<std::string> problems;
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) problems.push_back("does not end with CR LF");
  std::vector<std::string> lines = SplitAt(text, "\r\n");
  lines.pop_back();  // what follows the last CR LF
  // A line that ends in " _" continues on the next (ParseDeclare and ParseConst join them).
  for (size_t i = 0; i + 1 < lines.size();) {
    const std::string& line = lines[i];
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0) {
      // Joined with LF, the separator the parsers expect. `i` does not advance, so if the added
      // line ends in " _" as well, the next round appends one more.
      lines[i] += "\n" + lines[i + 1];
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      ++i;
    }
  }
  // Matched in this exact spelling, unlike the module's own types, which are compared in lower
  // case.
  static const std::set<std::string> builtins = {"Byte",   "Integer", "Long",    "Currency", "Single", "Double",
                                                 "String", "Any",     "Boolean", "Date",     "Variant", "Object"};
  // Lower case. User-defined types have names of their own: Type CHOOSECOLOR and
  // Declare Function ChooseColor live side by side in one module.
  std::set<std::string> types, names;
  // Takes the name space as an argument, so a type and a function may share a name, while a
  // function and a constant may not. The number in the message counts lines after continued ones
  // have been joined.
  auto define = [&](std::set<std::string>& space, const std::string& name, size_t at) {
    if (!space.insert(Lowered(name)).second)
      problems.push_back("line " + std::to_string(at + 1) + ": " + name + " defined twice");
  };
  auto typeKnown = [&](const std::string& type, size_t at, const std::string& where) {
    if (!builtins.count(type) && !types.count(Lowered(type)))
      problems.push_back("line " + std::to_string(at + 1) + ": " + where + " uses type " + type +
                         ", which is not defined above it");
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '\'') continue;
    std::string statement;
    // Without a scope word `statement` stays empty and the line ends in the last branch as a
    // problem.
    for (const char* scope : {"Private ", "Public "})
      if (line.rfind(scope, 0) == 0) statement = line.substr(std::strlen(scope));
    std::string error;
    if (statement.rfind("Declare ", 0) == 0) {
      auto d = ParseDeclare(statement, Dialect::Vb6, error);
      if (!d) {
        problems.push_back("line " + std::to_string(i + 1) + ": " + error);
        continue;
      }
      define(names, d->name, i);
      for (const auto& p : d->params) typeKnown(p.type, i, d->name);
    } else if (statement.rfind("Type ", 0) == 0) {
      std::string record = statement;
      size_t end = i + 1;
      while (end < lines.size() && lines[end] != "End Type") record += "\n" + lines[end++];
      // With no End Type the record has swallowed the rest of the text, so nothing is left to
      // check.
      if (end == lines.size()) {
        problems.push_back("line " + std::to_string(i + 1) + ": Type without End Type");
        break;
      }
      // The loop stopped in front of the closing line, which ParseRecord requires.
      record += "\nEnd Type";
      auto r = ParseRecord(record, Dialect::Vb6, error);
      if (!r) {
        problems.push_back("line " + std::to_string(i + 1) + ": " + error);
      } else {
        // Members are checked before the record's own name is defined, so a type that contains
        // itself is reported as not defined above.
        for (const auto& m : r->members) typeKnown(m.type, i, r->name);
        define(types, r->name, i);
      }
      // Skips the record's lines even when it did not parse; otherwise its members would each be
      // reported as statements without a scope word.
      i = end;
    } else if (statement.rfind("Const ", 0) == 0) {
      auto c = ParseConst(statement);
      if (!c || ReadLiteral(c->literal, Dialect::Vb6).kind == VbKind::Invalid)
        problems.push_back("line " + std::to_string(i + 1) + ": bad Const: " + line);
      else
        define(names, c->name, i);
    } else {
      problems.push_back("line " + std::to_string(i + 1) + ": not a module-level statement under a scope keyword: " +
                         line);
    }
  }
  return problems;
}

}  // namespace catalogue_data
