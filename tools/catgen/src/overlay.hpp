// Our own rows: the classic entries the metadata lacks and the rows quoted exactly.
// Format (overlay.txt): "# ..." and blank lines are ignored; "= declaration NAME",
// "= constant NAME" or "= type NAME" starts an entry; the entry's lines follow as
// "vb6|text", "net|text", "vba|text", "net64|text" (declarations and types; a type's lines are joined by LF) or
// "text|text" (constants). Everything after the bar is taken verbatim.
// "= ordinal EXPORT" with "text|dll ordinal" binds a declaration to its export by ordinal
// (`Alias "#730"`), for exports that Windows names by ordinal only.
// "= enumeration NAME" with "text|VALUE ..." mends an enumeration the metadata fills wrongly.
// "= values GROUP" with "value|NAME DOCUMENTED HEADERS SOURCE" lines corrects constants whose
// value the mingw-w64 headers get wrong (below).
// "= parameters FUNCTION" with "text|NAME ..." names every parameter of a GDI+ function the
// headers leave unnamed; "= optional FUNCTION" with "text|NAME ..." marks pointers of a
// GDI+ function that may be null though the headers do not say so.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace catgen {

struct OverlayEntry {
  std::string name;
  std::string vb6, net;  // declarations, types
  std::string vba;       // declarations, types: the VBA 7 text (lines joined by LF)
  std::string net64;     // VB.NET x64: declarations, types
  std::string text;      // constants
};

// A constant whose mingw-w64 value contradicts the Windows documentation: the value the
// documentation gives (none where Windows has no such member, which is then left out), the
// value the headers give (the generator checks it, so a corrected header is noticed), and
// the documentation page that says so.
struct ValueCorrection {
  std::string name, group, source;
  std::optional<int64_t> documented;
  int64_t headers = 0;
};

struct Overlay {
  std::map<std::string, OverlayEntry> declarations, constants, types, ordinals;  // by name
  // "= enumeration NAME" with "text|VALUE VALUE ...": values the metadata wrongly puts in
  // that enumeration; what an entry needs leaves them out of its group.
  std::map<std::string, OverlayEntry> enumerations;
  std::map<std::string, ValueCorrection> values;  // by constant name
  // "= layout NAME" gives a type's texts as "= type" does, but the metadata's record stays in
  // the model, so what takes it is typed by it: the texts lay it out otherwise (22 bytes,
  // as a file format packs it, where mingw-w64 declares 24), and its `text` is that size in
  // bytes, which DETAILS gives. Its name is among `types` too.
  std::set<std::string> laidOut;
  // "= parameters FUNCTION" / "= optional FUNCTION": the names, blank-separated, in `text`.
  std::map<std::string, OverlayEntry> parameters, optional;
};

Overlay ReadOverlay(const std::string& path);

}  // namespace catgen
