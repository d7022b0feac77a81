/*
 * Works out which lines of a VBA 7 entry compile in 32-bit or 64-bit Office, and how many bytes
 * its parameters, results and record members take there. ActiveLines evaluates the directives
 * first; a surviving Declare line then goes through ParseVbaDeclare to VbaStackBytes or
 * VbaWidths64, and parsed records go to VbaLayouts. Statement syntax and the nesting of records
 * are left to the shared VB reader, so what stands here is VBA's own sizes and alignments. A
 * refusal is an empty optional with its reason in the caller's error string, while layout problems
 * are appended to a list. Apart from constant tables nothing is kept between calls.
 */
#include "vba_reading.hpp"

#include <functional>
#include <set>

#include "catalogue_files.hpp"

namespace catalogue_data {

const char* ArchName(Arch arch) { return arch == Arch::I686 ? "32-bit" : "64-bit"; }

// Only an apostrophe in the first column counts; an indented comment is taken for an ordinary
// line.
bool IsComment(const std::string& line) { return !line.empty() && line[0] == '\''; }

namespace {

// A directive's condition: Win64, VBA7, or either after "Not ".
std::optional<bool> Condition(std::string text, Arch arch) {
  bool negate = false;
  // One "Not " is taken off, so a doubled one leaves a text that matches neither name and is
  // refused.
  if (text.rfind("Not ", 0) == 0) {
    negate = true;
    text = text.substr(4);
  }
  bool value;
  if (text == "Win64") value = arch == Arch::X86_64;
  else if (text == "VBA7") value = true;
  else return std::nullopt;
  // Unequal means flipped when negated: "Not Win64" on 32-bit has value false and negate true,
  // which gives true.
  return value != negate;
}

// Cuts the condition out from between the keyword and " Then": "#If Win64 Then" has 14 characters,
// less 4 and 5 leaves the 5 of Win64.
std::optional<bool> IfCondition(const std::string& line, const std::string& keyword, Arch arch) {
  const std::string tail = " Then";
  // The length test matters for "#If Then", where keyword and tail share a blank: both matches
  // would succeed, and 8 - 4 - 5 would wrap around as an unsigned count.
  if (line.rfind(keyword, 0) != 0 || line.size() < keyword.size() + tail.size() ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
    return std::nullopt;
  return Condition(line.substr(keyword.size(), line.size() - keyword.size() - tail.size()), arch);
}

}  // namespace

std::optional<std::vector<std::string>> ActiveLines(const std::string& entry, Arch arch, std::string& error,
                                                    ConditionalStats* stats) {
  // One open #If. parentActive is whether the text around the block compiles, taken whether a
  // condition in the chain has held so far, and sawElse bars a second #Else or a later #ElseIf.
  struct Frame {
    bool parentActive, active, taken, sawElse;
  };
  std::vector<Frame> frames;
  std::vector<std::string> out;
  // The innermost frame is enough to ask, because its active flag already includes that of the
  // frames around it.
  auto active = [&] { return frames.empty() || frames.back().active; };
  for (const std::string& line : SplitAt(entry, "\n")) {
    // Directives are followed inside inactive branches as well; otherwise a nested #End If would
    // close the wrong block.
    if (!line.empty() && line[0] == '#') {
      if (line.rfind("#If ", 0) == 0) {
        auto c = IfCondition(line, "#If ", arch);
        if (!c) return error = "bad directive '" + line + "'", std::nullopt;
        // Read before the push, since active() looks at the top frame, which would then be the new
        // one.
        const bool parent = active();
        frames.push_back({parent, parent && *c, *c, false});
        // Counted whatever the condition gives, nested and inactive blocks included, so both
        // architectures arrive at the same number.
        if (stats) ++stats->blocks;
      } else if (line.rfind("#ElseIf ", 0) == 0) {
        auto c = IfCondition(line, "#ElseIf ", arch);
        if (!c || frames.empty() || frames.back().sawElse) return error = "misplaced '" + line + "'", std::nullopt;
        Frame& f = frames.back();
        // Must come before taken is updated, or the branch would shut itself off. For "#If Win64"
        // followed by "#ElseIf VBA7", 64-bit has taken set and skips the second branch, while
        // 32-bit compiles it.
        f.active = f.parentActive && !f.taken && *c;
        f.taken |= *c;
      } else if (line == "#Else") {
        if (frames.empty() || frames.back().sawElse) return error = "misplaced #Else", std::nullopt;
        Frame& f = frames.back();
        f.active = f.parentActive && !f.taken;
        f.taken = f.sawElse = true;
      } else if (line == "#End If") {
        if (frames.empty()) return error = "#End If without #If", std::nullopt;
        frames.pop_back();
      } else {
        return error = "unknown directive '" + line + "'", std::nullopt;
      }
      continue;
    }
    // An indented directive would otherwise pass as ordinary text. The test stands before the
    // active check, so it covers dropped lines too.
    if (line.find_first_not_of(' ') != std::string::npos && line.find_first_not_of(' ') > 0 &&
        line[line.find_first_not_of(' ')] == '#')
      return error = "a directive not at the start of its line: '" + line + "'", std::nullopt;
    if (!active()) continue;
    if (stats && IsComment(line)) ++stats->comments;
    out.push_back(line);
  }
  if (!frames.empty()) return error = "#If without #End If", std::nullopt;
  return out;
}

// PtrSafe is demanded for either architecture, then taken out, so the VB 6 parser sees "Declare
// Function ..." and its rule that a parameter is ByRef by default applies.
std::optional<VbDeclaration> ParseVbaDeclare(const std::string& line, std::string& error) {
  const std::string head = "Declare PtrSafe ";
  if (line.rfind(head, 0) != 0) return error = "no Declare PtrSafe", std::nullopt;
  // After PtrSafe the statement reads as a VB 6 Declare does.
  return ParseDeclare("Declare " + line.substr(head.size()), Dialect::Vb6, error);
}

namespace {

// Does not look at the architecture: LongLong is known here, and VbaStackBytes refuses it with a
// message of its own.
bool KnownParameterType(const std::string& type, const std::map<std::string, int>& records) {
  static const std::set<std::string> scalars = {"Byte",     "Integer", "Long",     "LongPtr", "LongLong", "Single",
                                                "Double",   "Currency", "String",  "Boolean", "Any"};
  return scalars.count(type) || records.count(type);
}

// A type missing from the table is refused as a result: String, Any and records on both
// architectures, LongLong on 32-bit.
std::optional<int> ResultWidth(const VbDeclaration& d, Arch arch, std::string& error) {
  if (d.isSub) return 0;
  static const std::map<std::string, int> x86 = {{"Byte", 1},   {"Integer", 2}, {"Long", 4},     {"LongPtr", 4},
                                                 {"Single", 4}, {"Double", 8},  {"Currency", 8}, {"Boolean", 2}};
  static const std::map<std::string, int> x64 = {{"Byte", 1},     {"Integer", 2}, {"Long", 4},
                                                 {"LongPtr", 8},  {"LongLong", 8}, {"Single", 4},
                                                 {"Double", 8},   {"Currency", 8}, {"Boolean", 2}};
  const auto& table = arch == Arch::I686 ? x86 : x64;
  auto it = table.find(d.result);
  if (it == table.end()) return error = "result type " + d.result + " in " + ArchName(arch) + " VBA", std::nullopt;
  return it->second;
}

}  // namespace

// Arguments fill 4-byte stack slots, so a ByVal Byte or Integer counts 4 and a Double or Currency
// 8. CopyMemory, with two Any by reference and a ByVal LongPtr, takes 12.
std::optional<int> VbaStackBytes(const VbDeclaration& d, const std::map<std::string, int>& records,
                                 std::string& error) {
  static const std::map<std::string, int> byVal = {{"Byte", 4},   {"Integer", 4}, {"Long", 4},     {"LongPtr", 4},
                                                   {"Single", 4}, {"String", 4},  {"Boolean", 4},  {"Double", 8},
                                                   {"Currency", 8}};
  int bytes = 0;
  std::set<std::string> names;
  for (const VbParam& p : d.params) {
    // VB names ignore case, so hWnd and hwnd are the same parameter.
    if (!names.insert(Lowered(p.name)).second) return error = "parameter named twice: " + p.name, std::nullopt;
    if (!KnownParameterType(p.type, records)) return error = "unknown type " + p.type, std::nullopt;
    // Stands before the by-reference shortcut, so that a LongLong is refused in 32-bit VBA even
    // when just its address would be pushed.
    if (p.type == "LongLong") return error = "LongLong in 32-bit VBA: " + p.name, std::nullopt;
    if (!p.byVal) {
      bytes += 4;
      continue;
    }
    auto it = byVal.find(p.type);
    // Any and the record names are known types without an entry in this table, so they end here
    // when passed ByVal.
    if (it == byVal.end()) return error = p.type + " passed ByVal: " + p.name, std::nullopt;
    bytes += it->second;
  }
  // The result adds no stack bytes; the call is there to refuse a type that 32-bit VBA cannot
  // return.
  if (!ResultWidth(d, Arch::I686, error)) return std::nullopt;
  return bytes;
}

// Gives each type's own width rather than its 8-byte slot, so that it can be compared with sizeof
// in C. SendMessage comes out as 8, 4, 8, 8 with a result of 8.
std::optional<VbaWidths> VbaWidths64(const VbDeclaration& d, const std::map<std::string, int>& records,
                                     std::string& error) {
  static const std::map<std::string, int> byVal = {{"Byte", 1},     {"Integer", 2}, {"Long", 4},    {"LongPtr", 8},
                                                   {"LongLong", 8}, {"Single", 4},  {"Double", 8},  {"Currency", 8},
                                                   {"String", 8},   {"Boolean", 2}};
  VbaWidths w;
  std::set<std::string> names;
  for (const VbParam& p : d.params) {
    if (!names.insert(Lowered(p.name)).second) return error = "parameter named twice: " + p.name, std::nullopt;
    if (!KnownParameterType(p.type, records)) return error = "unknown type " + p.type, std::nullopt;
    if (!p.byVal) {
      w.params.push_back(8);  // the address
      continue;
    }
    auto it = byVal.find(p.type);
    if (it == byVal.end()) return error = p.type + " passed ByVal: " + p.name, std::nullopt;
    w.params.push_back(it->second);
  }
  auto result = ResultWidth(d, Arch::X86_64, error);
  if (!result) return std::nullopt;
  w.result = *result;
  return w;
}

std::map<std::string, RecordLayout> VbaLayouts(const std::vector<VbRecord>& records, Arch arch,
                                               std::vector<std::string>& errors) {
  // The cap is what sets the two layouts apart for Double and Currency: both take 8 bytes, aligned
  // to 4 on 32-bit and to 8 on 64-bit.
  const int maxAlign = arch == Arch::I686 ? 4 : 8;
  const int pointer = arch == Arch::I686 ? 4 : 8;
  // A String member is a pointer: VBA passes the record with an ANSI copy of the text.
  std::map<std::string, int> sizes = {{"Byte", 1},     {"Integer", 2}, {"Long", 4},     {"LongPtr", pointer},
                                      {"String", pointer}, {"Single", 4}, {"Double", 8},  {"Currency", 8},
                                      {"Boolean", 2}};
  // On 32-bit a LongLong member finds no size here, so it is not taken for a scalar.
  if (arch == Arch::X86_64) sizes["LongLong"] = 8;
  return LayOutRecords(
      records,
      [&](const VbRecord&, const VbMember& m, int& size, int& align) {
        // Tested before the table, where a String would be sized as a pointer. A "String * 3"
        // takes 3 bytes and can start at any offset.
        if (m.fixedString) {
          size = m.fixedString;
          align = 1;
          return true;
        }
        auto s = sizes.find(m.type);
        // False says only that this is no scalar; LayOutRecords then looks for a record of that
        // name and reports the type if there is none.
        if (s == sizes.end()) return false;
        size = s->second;
        align = std::min(size, maxAlign);
        return true;
      },
      std::string(" in ") + ArchName(arch) + " VBA", errors);
}

}  // namespace catalogue_data
