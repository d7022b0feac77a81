#include "toolchain.hpp"

#include <cctype>
#include <optional>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace catgen {

#ifndef CATGEN_HEADER_SET
#define CATGEN_HEADER_SET "headers/catalogue.h"
#endif

const std::string& CataloguePrelude() {
  static const std::string text = [] {
    std::ifstream in(CATGEN_HEADER_SET, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read the header set ") + CATGEN_HEADER_SET);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

// Runs a command and returns what it writes; its exit status goes to `status`.
std::string RunToText(const std::string& command, int* status) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string text;
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  *status = pclose(pipe);
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

uint32_t Little(const std::string& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(d[at + i]);
  return v;
}

// The ordinal that an import member at `member` (its archive header) binds, if it
// binds by ordinal. A short import object (signature 0, 0xFFFF) says so in its name
// type; a long one (dlltool's) has no hint/name entry (.idata$6) and sets the top bit
// of its lookup entry (.idata$4).
std::optional<int> ImportedOrdinal(const std::string& d, size_t member) {
  const size_t at = member + 60;
  if (at + 20 > d.size()) return std::nullopt;
  if (Little(d, at, 2) == 0 && Little(d, at + 2, 2) == 0xFFFF) {
    if (at + 20 > d.size()) return std::nullopt;
    const uint32_t type = Little(d, at + 18, 2);
    if (((type >> 2) & 7) == 0) return static_cast<int>(Little(d, at + 16, 2));  // IMPORT_ORDINAL: the hint
    return std::nullopt;
  }
  const uint32_t sections = Little(d, at + 2, 2), optional = Little(d, at + 16, 2);
  bool hintName = false;
  std::optional<uint32_t> lookup;
  for (uint32_t i = 0; i < sections; ++i) {
    const size_t h = at + 20 + optional + i * 40;
    if (h + 40 > d.size()) return std::nullopt;
    const std::string name = d.substr(h, 8).c_str();
    if (name == ".idata$6") hintName = true;
    if (name == ".idata$4" && Little(d, h + 16, 4) >= 4 && at + Little(d, h + 20, 4) + 4 <= d.size())
      lookup = Little(d, at + Little(d, h + 20, 4), 4);
  }
  if (!hintName && lookup && (*lookup & 0x80000000u)) return static_cast<int>(*lookup & 0xFFFF);
  return std::nullopt;
}

uint32_t BigEndian32(const std::string& d, size_t at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
         (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}

}  // namespace

// The archive's first member ("/") is the GNU symbol index: a big-endian count, the
// members' offsets, then the NUL-terminated symbol names ("_AbortDoc@4", "__imp__...").
ImportLibraries::Symbols& ImportLibraries::Load(const std::string& lib) {
  auto it = libs_.find(lib);
  if (it != libs_.end()) return it->second;
  Symbols& symbols = libs_[lib];
  std::string data = ReadFile(folder_ + "/lib" + lib + ".a");
  if (data.size() < 68 || data.compare(0, 8, "!<arch>\n") != 0 || data[8] != '/' || data[9] != ' ')
    return symbols;
  symbols.present = true;
  size_t body = 68;
  uint32_t count = BigEndian32(data, body);
  size_t at = body + 4 + size_t(count) * 4;
  for (uint32_t i = 0; i < count && at < data.size(); ++i) {
    size_t end = data.find('\0', at);
    std::string sym = data.substr(at, end - at);
    at = end + 1;
    if (sym.rfind("__imp__", 0) == 0) {
      // The import member of an export: does it bind by name or by ordinal?
      const std::string exported = sym.substr(7, sym.rfind('@') == std::string::npos ? std::string::npos : sym.rfind('@') - 7);
      if (auto ordinal = ImportedOrdinal(data, BigEndian32(data, body + 4 + size_t(i) * 4)))
        symbols.ordinal[exported] = *ordinal;
      continue;
    }
    if (sym.rfind("__imp_", 0) == 0 || sym.empty() || sym[0] != '_') continue;
    sym.erase(0, 1);
    size_t atSign = sym.rfind('@');
    if (atSign != std::string::npos && atSign + 1 < sym.size() &&
        sym.find_first_not_of("0123456789", atSign + 1) == std::string::npos)
      symbols.stdcall[sym.substr(0, atSign)] = std::stoi(sym.substr(atSign + 1));
    else
      symbols.cdecl.insert(sym);
  }
  return symbols;
}

std::optional<int> ImportLibraries::StdcallBytes(const std::string& lib, const std::string& name) {
  Symbols& s = Load(lib);
  auto it = s.stdcall.find(name);
  if (it == s.stdcall.end()) return std::nullopt;
  return it->second;
}

bool ImportLibraries::HasCdecl(const std::string& lib, const std::string& name) {
  return Load(lib).cdecl.count(name) != 0;
}

bool ImportLibraries::Exists(const std::string& lib) { return Load(lib).present; }

std::optional<int> ImportLibraries::ImportOrdinal(const std::string& lib, const std::string& name) {
  Symbols& s = Load(lib);
  auto it = s.ordinal.find(name);
  if (it == s.ordinal.end()) return std::nullopt;
  return it->second;
}

namespace {

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// The form of a macro body or enumerator value that is one literal, perhaps wrapped
// in parentheses, casts and a sign: "(0x0004)", "((DWORD)0x80000000L)", "-1".
// An identifier is returned in `alias` so that the caller can follow it.
LiteralForm FormOf(std::string body, std::string* alias) {
  auto trim = [](std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t");
    s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  for (int guard = 0; guard < 16; ++guard) {
    trim(body);
    if (body.empty()) return LiteralForm::None;
    if (body[0] == '-' || body[0] == '+') {
      body.erase(0, 1);
      continue;
    }
    if (body[0] == '(') {
      // Either wrapping parentheses or a cast "(TYPE)rest".
      int depth = 0;
      size_t close = std::string::npos;
      for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '(') ++depth;
        if (body[i] == ')' && --depth == 0) {
          close = i;
          break;
        }
      }
      if (close == std::string::npos) return LiteralForm::None;
      if (close == body.size() - 1) {
        body = body.substr(1, close - 1);
        continue;
      }
      std::string inner = body.substr(1, close - 1);
      bool castLike = !inner.empty();
      for (char c : inner)
        if (!(IsIdentChar(c) || c == ' ' || c == '*')) castLike = false;
      if (!castLike) return LiteralForm::None;
      body = body.substr(close + 1);
      continue;
    }
    break;
  }
  if (body.empty()) return LiteralForm::None;
  if (body[0] >= '0' && body[0] <= '9') {
    size_t end = 0;
    bool hex = body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
    end = hex ? 2 : 0;
    while (end < body.size() && (hex ? std::isxdigit(uint8_t(body[end])) : std::isdigit(uint8_t(body[end])))) ++end;
    while (end < body.size() && (body[end] == 'u' || body[end] == 'U' || body[end] == 'l' || body[end] == 'L')) ++end;
    if (end != body.size()) return LiteralForm::None;
    return hex ? LiteralForm::Hex : LiteralForm::Decimal;
  }
  if (IsIdentStart(body[0])) {
    size_t end = 0;
    while (end < body.size() && IsIdentChar(body[end])) ++end;
    if (end == body.size() && alias) *alias = body;
  }
  return LiteralForm::None;
}

struct Token {
  std::string text;
  bool ident = false;
  int file = 0;  // index into the header files seen
};

void Tokenize(const std::string& line, std::vector<Token>& out) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (IsIdentStart(c)) {
      size_t j = i;
      while (j < line.size() && IsIdentChar(line[j])) ++j;
      out.push_back({line.substr(i, j - i), true});
      i = j;
    } else if (std::isdigit(uint8_t(c))) {
      size_t j = i;
      while (j < line.size() && (IsIdentChar(line[j]) || line[j] == '.')) ++j;
      out.push_back({line.substr(i, j - i), false});
      i = j;
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < line.size() && line[j] != c) j += line[j] == '\\' ? 2 : 1;
      out.push_back({line.substr(i, j + 1 - i), false});
      i = j + 1;
    } else {
      out.push_back({std::string(1, c), false});
      ++i;
    }
  }
}

}  // namespace

void ForEachIdentifier(const std::string& text, const std::function<void(std::string_view)>& each) {
  for (size_t i = 0; i < text.size();) {
    if (IsIdentStart(text[i])) {
      size_t j = i;
      while (j < text.size() && IsIdentChar(text[j])) ++j;
      each(std::string_view(text).substr(i, j - i));
      i = j;
    } else {
      ++i;
    }
  }
}

HeaderFacts ScanHeaders(const std::string& includeFolder) { return ScanHeaders(includeFolder, CataloguePrelude()); }

HeaderFacts ScanHeaders(const std::string& includeFolder, const std::string& prelude) {
  char path[] = "/tmp/catgen-headers-XXXXXX.c";
  int fd = mkstemps(path, 2);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  if (write(fd, prelude.data(), prelude.size()) != ssize_t(prelude.size())) throw std::runtime_error("write failed");
  close(fd);
  std::string command = "i686-w64-mingw32-gcc -E -dD -isystem '" + includeFolder + "' '" + path + "'";
  int status = 0;
  const std::string text = RunToText(command, &status);
  std::remove(path);
  if (status != 0) throw std::runtime_error("the preprocessor failed: " + command);

  HeaderFacts facts;
  std::map<std::string, std::string> macros;  // name -> body, as last defined
  std::map<std::string, LiteralForm> enumerators;
  std::vector<Token> code;
  std::vector<std::string> files;  // header files by index, as the line markers name them
  std::map<std::string, int> fileIndex;
  int file = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("#define ", 0) == 0) {
      size_t a = 8, b = a;
      while (b < line.size() && IsIdentChar(line[b])) ++b;
      if (b < line.size() && line[b] == '(') continue;  // function-like
      const std::string name = line.substr(a, b - a);
      macros[name] = b < line.size() ? line.substr(b) : std::string();
      if (!files.empty()) facts.constantHeader[name] = files[file];
    } else if (line.rfind("#undef ", 0) == 0) {
      macros.erase(line.substr(7));
    } else if (line.rfind("# ", 0) == 0) {
      // Line marker: `# 12 "<include folder>/winuser.h" 1 3`; the path names the header.
      size_t q = line.find('"'), r = line.rfind('"');
      if (q == std::string::npos || r <= q) continue;
      auto [it, added] = fileIndex.emplace(line.substr(q + 1, r - q - 1), static_cast<int>(files.size()));
      if (added) files.push_back(it->first);
      file = it->second;
    } else if (!line.empty() && line[0] != '#') {
      const size_t before = code.size();
      Tokenize(line, code);
      for (size_t i = before; i < code.size(); ++i) code[i].file = file;
    }
  }

  // Enumerators "NAME = literal" and typedef names "typedef ... } NAME, *PNAME;".
  int depth = 0;
  bool inTypedef = false;
  int typedefDepth = 0;
  // Inside an enum's braces an enumerator may take its value implicitly
  // ("ComputerNameNetBIOS,"): it counts up from the one before, a decimal value.
  std::vector<int> enumBodies;  // depths of the enum bodies we are in
  for (size_t i = 0; i < code.size(); ++i) {
    const Token& t = code[i];
    if (t.text == "{") {
      ++depth;
      if ((i >= 1 && code[i - 1].text == "enum") || (i >= 2 && code[i - 1].ident && code[i - 2].text == "enum"))
        enumBodies.push_back(depth);
    } else if (t.text == "}") {
      if (!enumBodies.empty() && enumBodies.back() == depth) enumBodies.pop_back();
      --depth;
    }
    else if (t.ident && t.text == "typedef") {
      inTypedef = true;
      typedefDepth = depth;
    } else if (t.text == ";" && inTypedef && depth == typedefDepth) {
      inTypedef = false;
    }
    if (!t.ident || i + 1 >= code.size()) continue;
    const std::string& next = code[i + 1].text;
    if (inTypedef && depth == typedefDepth && (next == ";" || next == "," || next == "[" || next == ")")) {
      facts.typeNames.insert(t.text);
      if (!files.empty()) facts.declarationHeader.emplace(t.text, files[t.file]);
    }
    if (!inTypedef && depth == 0 && next == "(") {
      facts.functionNames.insert(t.text);
      if (!files.empty()) facts.declarationHeader.emplace(t.text, files[t.file]);
    }
    if (depth > 0 && next == "=" && (i == 0 || code[i - 1].text == "{" || code[i - 1].text == ",")) {
      std::string value;
      for (size_t j = i + 2; j < code.size() && code[j].text != "," && code[j].text != "}"; ++j)
        value += code[j].text;
      if (!enumerators.count(t.text)) {
        enumerators[t.text] = FormOf(value, nullptr);
        if (!files.empty()) facts.constantHeader.emplace(t.text, files[t.file]);
      }
    } else if (!enumBodies.empty() && enumBodies.back() == depth && (next == "," || next == "}") && i > 0 &&
               (code[i - 1].text == "{" || code[i - 1].text == ",")) {
      if (!enumerators.count(t.text)) {
        enumerators[t.text] = LiteralForm::Decimal;
        if (!files.empty()) facts.constantHeader.emplace(t.text, files[t.file]);
      }
    }
  }

  for (const auto& [name, form] : enumerators) facts.constantForms[name] = form;
  for (const auto& [name, body] : macros) {
    std::string target;
    if (FormOf(body, &target) == LiteralForm::None && !target.empty()) facts.aliases[name] = target;
    size_t a = body.find_first_not_of(" \t"), b = body.find_last_not_of(" \t");
    if (a == std::string::npos) continue;
    const std::string word = body.substr(a, b - a + 1);
    if (facts.functionNames.count(word)) facts.functionNames.insert(name);
    // `#define BROWSEINFO __MINGW_NAME_AW(BROWSEINFO)`: without UNICODE the plain name is
    // the ANSI typedef, as for the records the headers typedef under the plain name.
    if (word == "__MINGW_NAME_AW(" + name + ")" && facts.typeNames.count(name + "A")) facts.typeNames.insert(name);
  }
  for (const auto& [name, body] : macros) {
    std::string current = body;
    LiteralForm form = LiteralForm::None;
    for (int hop = 0; hop < 8; ++hop) {
      std::string alias;
      form = FormOf(current, &alias);
      if (form != LiteralForm::None || alias.empty()) break;
      if (auto m = macros.find(alias); m != macros.end()) {
        current = m->second;
      } else {
        if (auto e = enumerators.find(alias); e != enumerators.end()) form = e->second;
        break;
      }
    }
    facts.constantForms[name] = form;
  }
  return facts;
}

}  // namespace catgen

namespace catgen {

namespace {
std::string Prelude() { return CataloguePrelude() + "#include <stddef.h>\n"; }
}  // namespace

// The parameter types of a declared function, from the headers' own prototype:
// QvParams<decltype(&DescribePixelFormat)>::size[1] is sizeof its second parameter.
// On 32-bit x86 a WINAPI function's pointer type carries stdcall. C++ headers pass
// REFIID as a reference, which C passes as a pointer: a reference is pointer-wide.
const char* const kParameterPrelude = R"(
template <class T> struct QvWidth { static constexpr unsigned value = sizeof(T); };
template <class T> struct QvWidth<T&> { static constexpr unsigned value = sizeof(void*); };
template <class T> struct QvParams;
template <class R, class... A> struct QvParams<R (*)(A...)> {
  static constexpr unsigned n = sizeof...(A);
  static constexpr unsigned size[sizeof...(A) + 1] = {QvWidth<A>::value..., 0};
};
#ifdef __i386__
template <class R, class... A> struct QvParams<R(__attribute__((stdcall)) *)(A...)> {
  static constexpr unsigned n = sizeof...(A);
  static constexpr unsigned size[sizeof...(A) + 1] = {QvWidth<A>::value..., 0};
};
#endif
template <unsigned... W> struct QvList {};
template <class T> struct QvSig;
template <class R, class... A> struct QvSig<R (*)(A...)> { using type = QvList<QvWidth<A>::value...>; };
#ifdef __i386__
template <class R, class... A> struct QvSig<R(__attribute__((stdcall)) *)(A...)> {
  using type = QvList<QvWidth<A>::value...>;
};
#endif
template <class A, class B> struct QvSame { static constexpr bool value = false; };
template <class A> struct QvSame<A, A> { static constexpr bool value = true; };
)";

std::string ParameterWidthsProbe(const std::string& function, const std::vector<int>& widths) {
  // Comparing two types is far cheaper for the compiler than a constexpr loop.
  std::string line = "static_assert(QvSame<QvSig<decltype(&" + function + ")>::type, QvList<";
  for (size_t i = 0; i < widths.size(); ++i) line += (i ? ", " : "") + std::to_string(widths[i]);
  return line + ">>::value, \"\");";
}

std::string ParameterNotWidthProbe(const std::string& function, int index, int bytes) {
  return "static_assert(QvParams<decltype(&" + function + ")>::size[" + std::to_string(index) +
         "] != " + std::to_string(bytes) + ", \"\");";
}

std::map<size_t, ProbeFailure> CompileProbe(const std::string& includeFolder, const std::vector<std::string>& lines,
                                            const ProbeTarget& target) {
  if (lines.empty()) return {};
  char cPath[] = "/tmp/catgen-probe-XXXXXX.c", cxxPath[] = "/tmp/catgen-probe-XXXXXX.cpp";
  char* path = target.cxx ? cxxPath : cPath;
  int fd = mkstemps(path, target.cxx ? 4 : 2);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  std::string source = Prelude();
  if (target.cxx) source += kParameterPrelude;
  const size_t firstLine = static_cast<size_t>(std::count(source.begin(), source.end(), '\n')) + 1;
  for (const auto& l : lines) source += l + "\n";
  if (write(fd, source.data(), source.size()) != ssize_t(source.size())) throw std::runtime_error("write failed");
  close(fd);
  std::string command = target.arch + "-w64-mingw32-" + (target.cxx ? "g++ -std=c++17" : "gcc") +
                        " -fsyntax-only -w -fmax-errors=0 -fno-diagnostics-show-caret -isystem '" + includeFolder +
                        "' '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string text;
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = pclose(pipe);
  std::remove(path);
  // The compiler exits with 1 when a probe line fails, which is how rows are refused. Any
  // other end (a signal, an internal error, a missing compiler) leaves rows unprobed, and
  // reading them as passed would keep rows nothing checked.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
    throw std::runtime_error("the compiler did not finish its probe batch (" +
                             (status != -1 && WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                                  : "exit status " + std::to_string(WEXITSTATUS(status))) +
                             "): " + command + "\n" + text.substr(0, 2000));

  std::map<size_t, ProbeFailure> failures;
  const std::string marker = std::string(path) + ":";
  std::istringstream in(text);
  std::string line;
  bool probeError = false;
  while (std::getline(in, line)) {
    if (line.find("error:") == std::string::npos) continue;
    size_t number = line.rfind(marker, 0) == 0 ? std::strtoul(line.c_str() + marker.size(), nullptr, 10) : 0;
    // An error in a header or the prelude: the batch says nothing about its lines.
    if (number < firstLine) throw std::runtime_error("the probe batch failed outside its lines: " + line);
    probeError = true;
    size_t index = number - firstLine;
    ProbeFailure kind = ProbeFailure::Other;
    if (line.find("static assertion failed") != std::string::npos) kind = ProbeFailure::AssertionFailed;
    else if (line.find("undeclared") != std::string::npos || line.find("was not declared") != std::string::npos)
      kind = ProbeFailure::Undeclared;
    else if (line.find("has no member named") != std::string::npos) continue;
    else if (line.find("not an integer") != std::string::npos) continue;  // follows another error
    auto it = failures.find(index);
    if (it == failures.end() || kind == ProbeFailure::AssertionFailed) failures[index] = kind;
  }
  if (WEXITSTATUS(status) != 0 && !probeError)
    throw std::runtime_error("the compiler failed without an error on a probe line: " + command + "\n" +
                             text.substr(0, 2000));
  return failures;
}

}  // namespace catgen

namespace catgen {


std::map<std::string, std::vector<int>> X64PrototypeWidths(const std::vector<std::string>& functions) {
  const std::string compiler = "x86_64-w64-mingw32-g++ -std=c++17 -w";
  char path[] = "/tmp/catgen-widths-XXXXXX.cpp";
  int fd = mkstemps(path, 4);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  close(fd);
  // The identifiers of the preprocessed headers first: asking the compiler about a name
  // they lack costs it a search for a similar one.
  std::ofstream(path, std::ios::binary) << Prelude();
  int status = 0;
  const std::string headers = RunToText(compiler + " -E -P '" + path + "' 2>/dev/null", &status);
  if (status != 0) throw std::runtime_error("the x86-64 preprocessor failed: " + compiler);
  std::set<std::string> identifiers;
  ForEachIdentifier(headers, [&](std::string_view id) { identifiers.emplace(id); });
  // `auto qv_3 = *qv::Of(&GetWindowTextW);` fails with "'qv::Widths<4, 8, 8, 4> qv_3' has
  // incomplete type": the result's width, then the parameters'.
  std::string source = Prelude() + R"(#include <type_traits>
namespace qv {
template <class T> constexpr unsigned long long SizeOf() {
  if constexpr (std::is_void_v<T>) return 0;
  else if constexpr (std::is_reference_v<T>) return sizeof(void*);  // REFIID is passed as an address
  else return sizeof(T);
}
template <unsigned long long... N> struct Widths;
template <class R, class... A> Widths<SizeOf<R>(), SizeOf<A>()...>* Of(R (*)(A...));
}  // namespace qv
)";
  std::vector<std::string> asked;
  for (const auto& f : functions) {
    if (!identifiers.count(f)) continue;
    source += "auto qv_" + std::to_string(asked.size()) + " = *qv::Of(&" + f + ");\n";
    asked.push_back(f);
  }
  std::ofstream(path, std::ios::binary) << source;
  const std::string out =
      RunToText(compiler + " -fsyntax-only -fmax-errors=0 -fno-diagnostics-show-caret '" + path + "' 2>&1", &status);
  std::remove(path);
  std::map<std::string, std::vector<int>> widths;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const size_t open = line.find("qv::Widths<"), close = line.find("> qv_");
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const size_t index = std::strtoul(line.c_str() + close + 5, nullptr, 10);
    if (index >= asked.size()) continue;
    std::vector<int> w;
    std::istringstream list(line.substr(open + 11, close - open - 11));
    std::string item;
    while (std::getline(list, item, ',')) w.push_back(std::atoi(item.c_str()));
    widths[asked[index]] = w;
  }
  if (!asked.empty() && widths.empty()) throw std::runtime_error("the x86-64 prototype probe gave no answer: " + out.substr(0, 400));
  return widths;
}

}  // namespace catgen
