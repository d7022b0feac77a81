/*
 * Turns preprocessed C text into tables of functions, typedefs, records, enums and macros, and
 * answers questions about them. One lexing pass collects tokens, macros, line origins and pack
 * changes; a recursive-descent parser then walks the tokens, and both finish inside the
 * Declarations constructor. Initial values, bit widths and array sizes stay as text. The evaluator
 * tokenizes such text again when a value is asked for, calling back into the tables for names and
 * casts. The last function pairs the parsed signatures with metadata JSON to find handle typedefs
 * that became plain void pointers there.
 */
#include "cdecl.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace catgen::c {

namespace {

// Compares ranges instead of calling isalpha, so the result depends neither on the locale nor on
// the sign of char. `$` counts as a letter, as in a common compiler extension.
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
// The line break is left out on purpose: the lexers count lines and recognise directives by it, so
// code that wants it skipped tests for it separately.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Returns an owned copy, so the result outlives the view. Text made of blanks alone gives an empty
// string, because the second loop stops where the first one ended.
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (IsBlank(s[a]) || s[a] == '\n')) ++a;
  while (b > a && (IsBlank(s[b - 1]) || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

// Whitespace runs become one blank: "( ( 0x0201 ) | 0x10000 )" stays as written otherwise.
std::string Collapse(std::string_view s) {
  std::string out;
  // A blank is noted here and written when the next visible character arrives, so a trailing run
  // disappears: "a \n b " gives "a b".
  bool blank = false;
  for (char c : s) {
    if (IsBlank(c) || c == '\n') {
      // With nothing written yet the flag stays false, which drops a leading run.
      blank = !out.empty();
    } else {
      if (blank) out += ' ';
      blank = false;
      out += c;
    }
  }
  return out;
}

// Writes `*out` on a match and leaves it alone otherwise, so a caller must test the result before
// it reads the convention.
bool IsCallingConvention(std::string_view w, Convention* out) {
  if (w == "__stdcall__" || w == "stdcall" || w == "__stdcall")
    *out = Convention::Stdcall;
  else if (w == "__cdecl__" || w == "cdecl" || w == "__cdecl")
    *out = Convention::Cdecl;
  else if (w == "__fastcall__" || w == "fastcall" || w == "__fastcall")
    *out = Convention::Fastcall;
  else if (w == "__thiscall__" || w == "thiscall" || w == "__thiscall")
    *out = Convention::Thiscall;
  else
    return false;
  return true;
}

// None leaves the switch and gives the empty text. With no default label, a compiler can warn here
// when the enumeration gains a member.
const char* ConventionText(Convention c) {
  switch (c) {
    case Convention::Stdcall:
      return "__stdcall";
    case Convention::Cdecl:
      return "__cdecl";
    case Convention::Fastcall:
      return "__fastcall";
    case Convention::Thiscall:
      return "__thiscall";
    case Convention::None:
      break;
  }
  return "";
}

// What keywords of declarations a word is, looked up once per identifier token.
enum Word : uint8_t {
  // Separate bits, so that one word can carry several: `const` has kQualifier and kConst, 2 + 16 =
  // 18, and a test for either bit succeeds.
  kStorage = 1,
  kQualifier = 2,
  kBuiltin = 4,
  kConvention = 8,
  kConst = 16,
  kVolatile = 32,
  kAttribute = 64,
};

uint8_t WordOf(std::string_view w) {
  // Built on the first call and kept. The keys are views of string literals, which last as long as
  // the program, so the map owns no text.
  static const std::unordered_map<std::string_view, uint8_t> words = [] {
    std::unordered_map<std::string_view, uint8_t> m;
    for (const char* k : {"typedef", "extern", "static", "inline", "__inline", "__inline__", "register", "auto",
                          "_Noreturn", "__thread", "_Thread_local", "__extension__"})
      m[k] |= kStorage;
    for (const char* k : {"const", "__const", "__const__"}) m[k] |= kQualifier | kConst;
    for (const char* k : {"volatile", "__volatile", "__volatile__"}) m[k] |= kQualifier | kVolatile;
    for (const char* k : {"restrict", "__restrict", "__restrict__", "_Atomic", "__unaligned", "__ptr32", "__ptr64"})
      m[k] |= kQualifier;
    for (const char* k : {"void", "char", "short", "int", "long", "float", "double", "signed", "unsigned", "_Bool",
                          "__int128", "_Complex", "__complex__", "__signed__", "__signed"})
      m[k] |= kBuiltin;
    for (const char* k : {"__stdcall__", "stdcall", "__stdcall", "__cdecl__", "cdecl", "__cdecl", "__fastcall__",
                          "fastcall", "__fastcall", "__thiscall__", "thiscall", "__thiscall"})
      m[k] |= kConvention;
    for (const char* k : {"__attribute__", "__attribute", "__declspec"}) m[k] |= kAttribute;
    return m;
  }();
  auto it = words.find(w);
  return it == words.end() ? 0 : it->second;
}

bool IsBuiltinWord(std::string_view w) { return WordOf(w) & kBuiltin; }
bool IsQualifier(std::string_view w) { return WordOf(w) & kQualifier; }

// One token at `i` (not a blank or a line break); advances `i` past it.
Token LexToken(std::string_view s, size_t& i) {
  // `i` must be inside `s`, since s[i] is read without a test. The token's text is a view into
  // `s`, so the source has to outlive its tokens.
  const size_t n = s.size(), start = i;
  const char c = s[i];
  Token t;
  // Starts on the opening quote. A backslash takes the next character with it, so an escaped quote
  // does not close the literal. An unterminated one ends before the line break and cannot swallow
  // the following lines.
  auto quoted = [&](char q) {
    ++i;
    while (i < n && s[i] != q && s[i] != '\n') i += (s[i] == '\\' && i + 1 < n) ? 2 : 1;
    if (i < n && s[i] == q) ++i;
  };
  if (IsIdentStart(c)) {
    while (i < n && IsIdentChar(s[i])) ++i;
    std::string_view word = s.substr(start, i - start);
    // The prefix belongs to the literal when the quote follows at once. `L"x"` is one string
    // token, while `L` followed by a blank is an ordinary identifier.
    if (i < n && (s[i] == '"' || s[i] == '\'') && (word == "L" || word == "u" || word == "U" || word == "u8")) {
      const char q = s[i];
      quoted(q);
      t.kind = q == '"' ? TokenKind::String : TokenKind::Char;
    } else {
      t.kind = TokenKind::Identifier;
      t.word = WordOf(word);
    }
  } else if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < n && s[i + 1] >= '0' && s[i + 1] <= '9')) {
    // A preprocessing number: digits, letters, dots, and signs after an exponent.
    ++i;
    while (i < n) {
      const char d = s[i];
      // `1e+5` is one token, and by the same rule of C so is `0xE+1`: the sign follows an `E`,
      // whatever that letter means in the number.
      if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E' || s[i - 1] == 'p' || s[i - 1] == 'P'))
        ++i;
      else if (IsIdentChar(d) || d == '.')
        ++i;
      else
        break;
    }
    t.kind = TokenKind::Number;
  } else if (c == '"' || c == '\'') {
    quoted(c);
    t.kind = c == '"' ? TokenKind::String : TokenKind::Char;
  } else {
    // Punctuators of two and three characters: `...`, `->`, `<<=`, `::`, `&&`, `!=` ...
    t.kind = TokenKind::Punct;
    // A missing character reads as '\0', which equals none of the characters compared below, so
    // the cases need no bounds tests of their own.
    const char next = i + 1 < n ? s[i + 1] : '\0', after = i + 2 < n ? s[i + 2] : '\0';
    size_t len = 1;
    switch (c) {
      case '.':
        // Two dots are no punctuator, so `..` comes out as two single dots.
        len = next == '.' && after == '.' ? 3 : 1;
        break;
      case '<':
      case '>':
        // `<<=` takes three characters, `<<` two, `<=` two and `<` one. The longest form is tried
        // first, since otherwise `<<=` would break into `<<` and `=`.
        len = next == c ? (after == '=' ? 3 : 2) : next == '=' ? 2 : 1;
        break;
      case '-':
        len = next == '>' ? (after == '*' ? 3 : 2) : (next == '-' || next == '=') ? 2 : 1;
        break;
      case '+':
      case '&':
      case '|':
        len = (next == c || next == '=') ? 2 : 1;
        break;
      case ':':
      case '#':
        len = next == c ? 2 : 1;
        break;
      case '=':
      case '!':
      case '*':
      case '/':
      case '%':
      case '^':
        len = next == '=' ? 2 : 1;
        break;
      default:
        break;
    }
    // A byte that no case lists is taken as a punctuator of length 1, so the lexer moves forward
    // on whatever it meets.
    i += len;
  }
  t.text = s.substr(start, i - start);
  return t;
}

// TryAttribute adds to this without resetting it, so one object can gather several attributes in a
// row, a later value replacing an earlier one. An `aligned` of 0 means that no alignment was read.
struct Attributes {
  Convention convention = Convention::None;
  bool dllimport = false;
  bool packed = false;
  int aligned = 0;
};

// A builtin type's width in bits and signedness, for casts in constant expressions.
struct Arithmetic {
  // Stays false for a name that is no arithmetic type. The evaluator then does not treat the
  // parentheses as a cast.
  bool ok = false;
  bool isFloat = false;
  int bits = 32;
  bool isUnsigned = false;
};

// Expects the normalised spelling that BuiltinName and the cast callback produce, such as
// "unsigned long" and not "long unsigned int". `long` has 32 bits and `long double` 64, as on
// Windows.
Arithmetic ArithmeticOf(std::string_view base) {
  Arithmetic a;
  a.ok = true;
  if (base == "float")
    a.isFloat = true;
  else if (base == "double" || base == "long double")
    a.isFloat = true, a.bits = 64;
  else if (base == "char" || base == "signed char")
    a.bits = 8;
  else if (base == "unsigned char")
    a.bits = 8, a.isUnsigned = true;
  else if (base == "_Bool")
    a.bits = 1, a.isUnsigned = true;
  else if (base == "short")
    a.bits = 16;
  else if (base == "unsigned short")
    a.bits = 16, a.isUnsigned = true;
  else if (base == "int" || base == "long")
    a.bits = 32;
  else if (base == "unsigned int" || base == "unsigned long")
    a.bits = 32, a.isUnsigned = true;
  else if (base == "long long")
    a.bits = 64;
  else if (base == "unsigned long long")
    a.bits = 64, a.isUnsigned = true;
  else
    a.ok = false;
  return a;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> out;
  out.reserve(text.size() / 8);
  size_t i = 0;
  bool lineStart = true;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
    } else if (IsBlank(c) || (c == '\\' && i + 1 < text.size() && text[i + 1] == '\n')) {
      // A backslash is skipped together with its line break, and lineStart keeps its value. A `#`
      // on the continued line of a macro body is therefore still a token and not a directive.
      i += c == '\\' ? 2 : 1;
    } else if (lineStart && c == '#') {
      // A directive line (a line marker, a #define of -dD output) holds no code.
      while (i < text.size() && text[i] != '\n') ++i;
    } else {
      lineStart = false;
      out.push_back(LexToken(text, i));
    }
  }
  return out;
}

// ---- Types ----------------------------------------------------------------------------

int Type::Pointers() const {
  // derived[0] is the layer nearest the name, so this counts the pointers met before another kind
  // of layer. `int **p` gives 2, and an array of pointers gives 0.
  int n = 0;
  while (n < static_cast<int>(derived.size()) && derived[n].kind == Derived::Pointer) ++n;
  return n;
}

// Applies C's adjustment of parameter types to the outermost layer. `int a[3][4]` has the layers
// array 3, array 4 and becomes pointer, array 4, which is how it is passed. A function gets a
// pointer put in front.
Type Type::AsParameter() const {
  Type t = *this;
  if (!t.derived.empty() && t.derived[0].kind == Derived::Array) {
    t.derived[0] = Derived{};
  } else if (!t.derived.empty() && t.derived[0].kind == Derived::Function) {
    t.derived.insert(t.derived.begin(), Derived{});
  }
  return t;
}

// Takes off the outermost layer: the result of a function, the target of a pointer, the element of
// an array. A type without layers comes back unchanged.
Type Type::Inner() const {
  Type t = *this;
  if (!t.derived.empty()) t.derived.erase(t.derived.begin());
  return t;
}

// Builds a declarator without a name from the inside out, starting at the outermost layer.
// Pointer, then function taking char, on base int: "*" becomes "(*)(char)" and the result is "int
// (*)(char)".
std::string Type::Spelling() const {
  std::string head;
  if (isConst) head += "const ";
  if (isVolatile) head += "volatile ";
  head += base;
  std::string decl;
  bool afterPointer = false;
  for (const Derived& d : derived) {
    switch (d.kind) {
      case Derived::Pointer:
        // A new star goes to the left of what is there, with its qualifiers after it. A plain
        // pointer to a const pointer gives "*" and then "* const *"; the extra blank keeps `const`
        // apart from the star that follows.
        decl = std::string("*") + (d.isConst ? " const" : "") + (d.isVolatile ? " volatile" : "") +
               ((d.isConst || d.isVolatile) && !decl.empty() ? " " : "") + decl;
        afterPointer = true;
        break;
      case Derived::Array:
        // `[]` binds more tightly than `*`, so a pointer to an array needs parentheses, "(*)[4]",
        // while an array of pointers is written "*[4]" without them.
        if (afterPointer) decl = "(" + decl + ")";
        decl += "[" + d.size + "]";
        afterPointer = false;
        break;
      case Derived::Function: {
        const std::string cc = d.convention == Convention::None ? "" : std::string(ConventionText(d.convention)) + " ";
        // The convention goes inside the parentheses with the star, as in "(__stdcall *)(int)",
        // because it belongs to the function and not to its result.
        if (afterPointer)
          decl = "(" + cc + decl + ")";
        else
          decl = cc + decl;
        std::string params;
        for (const Param& p : d.params) params += (params.empty() ? "" : ", ") + p.type.Spelling();
        if (d.variadic) params += params.empty() ? "..." : ", ...";
        // `(void)` says that there are no parameters, while `()` says nothing about them. The
        // unprototyped flag keeps the two apart.
        if (params.empty() && !d.unprototyped) params = "void";
        decl += "(" + params + ")";
        afterPointer = false;
        break;
      }
    }
  }
  return decl.empty() ? head : head + " " + decl;
}

int64_t Value::Signed() const {
  // MakeInt stores 32-bit values with a zero upper half, so the sign has to be recovered here:
  // 0xFFFFFFFF passes through int32_t and comes out as -1.
  return width == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(bits)))
                     : static_cast<int64_t>(bits);
}

uint64_t Value::Unsigned() const { return width == 32 ? (bits & 0xFFFFFFFFull) : bits; }

// ---- The parser -------------------------------------------------------------------------

struct ParseError {};

// pos_ is the cursor that the parsing methods share. Typedef names enter out_ as they are read and
// decide how later tokens are understood, so declarations must be read in source order.
class Parser {
 public:
  Parser(std::string_view text, Declarations& out) : text_(text), out_(out) { Lex(); }

  void Run() {
    while (nextPack_ < packOps_.size() && packOps_[nextPack_].token <= pos_) Apply(packOps_[nextPack_++]);
    while (pos_ < tokens_.size()) External();
    // Macros alive at the end: the last definition of each name that no #undef removed.
    out_.macroIndex_.clear();
    for (const auto& [name, index] : liveMacros_) out_.macroIndex_[name] = index;
  }

 private:
  // A change of `#pragma pack` before token `token`.
  struct PackOp {
    size_t token = 0;
    enum Kind { Set, Push, Pop } kind = Set;
    int value = 0;   // Set, Push: 0 means the default
    std::string id;  // Push, Pop with an identifier
  };

  // -- Lexing: tokens, line markers, macros and pragmas in one pass.
  void Lex() {
    const std::string_view s = text_;
    const size_t n = s.size();
    size_t i = 0;
    // Until a line marker names a file the index is -1, for which File() gives an empty name.
    int line = 1, file = -1;
    bool lineStart = true;
    tokens_.reserve(n / 6);
    while (i < n) {
      const char c = s[i];
      if (c == '\n') {
        ++line;
        lineStart = true;
        ++i;
        continue;
      }
      if (IsBlank(c)) {
        ++i;
        continue;
      }
      if (lineStart && c == '#') {
        size_t e = s.find('\n', i);
        if (e == std::string_view::npos) e = n;
        Directive(s.substr(i + 1, e - i - 1), file, line);
        // Stops on the line break and not behind it, so that the loop counts the line and sets
        // lineStart again.
        i = e;
        continue;
      }
      lineStart = false;
      Token t = LexToken(s, i);
      t.file = file;
      t.line = line;
      tokens_.push_back(t);
    }
  }

  // A path gets one index, however often markers return to it after an include, so tokens of the
  // same file compare equal by number.
  int FileIndex(std::string_view path) {
    auto it = fileIndex_.find(path);
    if (it != fileIndex_.end()) return it->second;
    const int index = static_cast<int>(out_.files_.size());
    out_.files_.emplace_back(path);
    fileIndex_.emplace(std::string(path), index);
    return index;
  }

  void Directive(std::string_view d, int& file, int& line) {
    size_t i = 0;
    while (i < d.size() && IsBlank(d[i])) ++i;
    d.remove_prefix(i);
    if (!d.empty() && d[0] >= '0' && d[0] <= '9') {
      // Line marker: `# 12 "file" 1 3`: the next line is line 12 of that file.
      const int number = std::atoi(std::string(d.substr(0, d.find(' '))).c_str());
      const size_t q = d.find('"'), r = d.rfind('"');
      if (q != std::string_view::npos && r > q) file = FileIndex(d.substr(q + 1, r - q - 1));
      // One less than the marker says, because the line break that ends the marker is still to be
      // counted: `# 12 "a.h"` sets 11, and the next line becomes 12.
      line = number - 1;
      return;
    }
    // Matches the whole word at the start of the directive: the character behind it must not
    // continue an identifier.
    auto word = [&](std::string_view w) {
      return d.size() >= w.size() && d.compare(0, w.size(), w) == 0 &&
             (d.size() == w.size() || !IsIdentChar(d[w.size()]));
    };
    if (word("define")) {
      size_t a = 6;
      while (a < d.size() && IsBlank(d[a])) ++a;
      size_t b = a;
      while (b < d.size() && IsIdentChar(d[b])) ++b;
      if (b == a || (b < d.size() && d[b] == '(')) return;  // function-like: not a value
      Macro m;
      m.name = std::string(d.substr(a, b - a));
      m.body = Trim(d.substr(b));
      m.file = file;
      // The index is the position that the push_back below fills. A second definition of the name
      // moves the index to the new entry, and the old one stays in macros_.
      liveMacros_[m.name] = out_.macros_.size();
      out_.macros_.push_back(std::move(m));
    } else if (word("undef")) {
      liveMacros_.erase(Trim(d.substr(5)));
    } else if (word("pragma")) {
      Pragma(d.substr(6));
    }
  }

  // `pack(push,8)`, `pack(pop)`, `pack()`, `pack(4)`, `pack(push,_CRT_PACKING)`.
  void Pragma(std::string_view p) {
    std::vector<Token> t = Tokenize(p);
    if (t.size() < 3 || t[0].text != "pack" || t[1].text != "(") return;
    std::vector<std::string_view> args;
    for (size_t i = 2; i < t.size() && t[i].text != ")"; ++i)
      if (t[i].text != ",") args.push_back(t[i].text);
    auto number = [&](std::string_view a) {
      std::string v(a);
      for (int hop = 0; hop < 8 && !v.empty() && IsIdentStart(v[0]); ++hop) {
        auto m = liveMacros_.find(v);
        if (m == liveMacros_.end()) return 0;
        v = out_.macros_[m->second].body;
      }
      return std::atoi(v.c_str());
    };
    PackOp op;
    op.token = tokens_.size();
    if (args.empty()) {
      // `pack()` leaves the value at 0, the default packing.
      op.kind = PackOp::Set;
    } else if (args[0] == "push" || args[0] == "pop") {
      op.kind = args[0] == "push" ? PackOp::Push : PackOp::Pop;
      for (size_t i = 1; i < args.size(); ++i) {
        // A word that is a macro at this point stands for a number; another identifier is the
        // label of the stack entry. With `#define P 8`, `push,P` sets 8, and without that macro it
        // labels the entry P.
        if (IsIdentStart(args[i][0]) && !liveMacros_.count(std::string(args[i])))
          op.id = std::string(args[i]);
        else
          op.value = number(args[i]);
      }
    } else {
      op.kind = PackOp::Set;
      op.value = number(args[0]);
    }
    packOps_.push_back(std::move(op));
  }

  // -- Token access. Advancing applies the pragmas that stand before the next token.
  const Token& Peek(size_t k = 0) const {
    // Past the end this is an empty token, so look-ahead needs no bounds test. The object is
    // static because a reference to it is returned.
    static const Token end{};
    return pos_ + k < tokens_.size() ? tokens_[pos_ + k] : end;
  }
  bool Is(std::string_view s, size_t k = 0) const {
    // False past the end, so a loop that waits for a token with `!Is(...)` needs AtEnd() as well
    // or it would not stop.
    if (pos_ + k >= tokens_.size()) return false;
    const Token& t = tokens_[pos_ + k];
    if (t.text.size() != s.size() || t.text[0] != s[0]) return false;
    return t.kind != TokenKind::String && t.kind != TokenKind::Char && t.text == s;
  }
  bool AtEnd() const { return pos_ >= tokens_.size(); }
  // pos_ moves nowhere else in the parser. Setting it directly would skip the pack changes in
  // between and leave pack_ wrong for the records that follow.
  void Advance() {
    if (pos_ < tokens_.size()) ++pos_;
    while (nextPack_ < packOps_.size() && packOps_[nextPack_].token <= pos_) Apply(packOps_[nextPack_++]);
  }
  void Apply(const PackOp& op) {
    if (op.kind == PackOp::Set) {
      pack_ = op.value;
    } else if (op.kind == PackOp::Push) {
      // The old value is saved before a new one is set. From 8, `push,4` stores 8 and sets 4, and
      // `pop` brings 8 back. A push without a number saves the setting and keeps it.
      packStack_.push_back({op.id, pack_});
      if (op.value) pack_ = op.value;
    } else {
      // Entries pushed after the labelled one are dropped, so that a single pop can undo several
      // pushes.
      if (!op.id.empty()) {
        while (!packStack_.empty() && packStack_.back().first != op.id) packStack_.pop_back();
      }
      if (!packStack_.empty()) {
        pack_ = packStack_.back().second;
        packStack_.pop_back();
      }
      // A number given with the pop wins over the value just restored.
      if (op.value) pack_ = op.value;
    }
  }
  void Expect(std::string_view s) {
    if (!Is(s)) Fail("expected '" + std::string(s) + "'");
    Advance();
  }
  // Names the token at pos_, so it must be called before the parser moves past the trouble. File,
  // line and text go into problems_ first, since the exception carries nothing.
  [[noreturn]] void Fail(const std::string& what) {
    const Token& t = Peek();
    std::string where = AtEnd() ? "end of input" : out_.File(t.file) + ":" + std::to_string(t.line);
    out_.problems_.push_back(where + ": " + what + (AtEnd() ? "" : " at '" + std::string(t.text) + "'"));
    throw ParseError{};
  }

  // Skips a balanced group that starts at the current `(`, `[` or `{`.
  void SkipGroup() {
    // The body runs at least once and takes the opening bracket. The three kinds share one depth.
    // Checking for punctuators keeps a bracket inside a string or character literal from counting.
    int depth = 0;
    do {
      const std::string_view t = Peek().text;
      if (Peek().kind == TokenKind::Punct) {
        if (t == "(" || t == "[" || t == "{")
          ++depth;
        else if (t == ")" || t == "]" || t == "}")
          --depth;
      }
      Advance();
    } while (depth > 0 && !AtEnd());
  }

  // The expression from here to the first `end1` or `end2` outside brackets, as written.
  std::string ExpressionUpTo(std::string_view end1, std::string_view end2) {
    const size_t start = pos_;
    // Stops on the end token and leaves it for the caller. Bracketed groups are stepped over
    // whole, so in `A = F(1, 2), B` the comma inside the call does not end the value. Without
    // tokens the result is empty.
    while (!Is(end1) && !Is(end2) && !AtEnd()) {
      if (Is("(") || Is("[") || Is("{"))
        SkipGroup();
      else
        Advance();
    }
    return Slice(start, pos_);
  }

  // The text of tokens [from, to) as written, blanks collapsed.
  std::string Slice(size_t from, size_t to) const {
    // The tokens view one common text, so the span between the first and last pointer is the
    // source itself. The test keeps `to - 1` from running below zero.
    if (from >= to) return "";
    const char* a = tokens_[from].text.data();
    const char* b = tokens_[to - 1].text.data() + tokens_[to - 1].text.size();
    return Collapse(std::string_view(a, static_cast<size_t>(b - a)));
  }

  // `__attribute__((...))`, `__declspec(...)`: what the generator needs of them.
  bool TryAttribute(Attributes& a) {
    // Takes one attribute or bare calling convention and returns true, or returns false without
    // moving. Callers therefore loop until it fails.
    if (!(Peek().word & kAttribute)) {
      Convention cc;
      if ((Peek().word & kConvention) && IsCallingConvention(Peek().text, &cc)) {
        a.convention = cc;
        Advance();
        return true;
      }
      return false;
    }
    Advance();
    if (!Is("(")) Fail("expected '(' after an attribute");
    const size_t start = pos_;
    SkipGroup();
    // Looks at the words inside the group at whatever depth they stand, so the double parentheses
    // need no handling. For `aligned(16)` the number is two tokens after the word, and 16 is
    // stored.
    for (size_t i = start; i < pos_; ++i) {
      const std::string_view w = tokens_[i].text;
      Convention cc;
      if (IsCallingConvention(w, &cc))
        a.convention = cc;
      else if (w == "__dllimport__" || w == "dllimport")
        a.dllimport = true;
      else if (w == "__packed__" || w == "packed")
        a.packed = true;
      else if ((w == "__aligned__" || w == "aligned") && i + 2 < pos_ && tokens_[i + 1].text == "(")
        a.aligned = std::atoi(std::string(tokens_[i + 2].text).c_str());
    }
    return true;
  }

  void SkipAsmLabel() {
    // A declarator may be followed by an assembler name, as in `int f(void) __asm__("g");`.
    // Neither the name nor the qualifiers after the keyword are kept.
    while (Is("__asm__") || Is("__asm") || Is("asm")) {
      Advance();
      while ((Peek().word & kQualifier) || Is("goto")) Advance();
      if (Is("(")) SkipGroup();
    }
  }

  // -- Declaration specifiers.
  struct Specs {
    // The words of a builtin type may come in any order, as in `long unsigned int long`, so they
    // are collected as counts and flags and named at the end. `base` stays empty until a type is
    // known.
    std::string base;
    bool isConst = false, isVolatile = false, isTypedef = false, isStatic = false;
    Attributes attrs;
    int nLong = 0, nShort = 0;
    bool isSigned = false, isUnsigned = false, hasChar = false, hasInt = false, hasVoid = false, hasFloat = false,
         hasDouble = false, hasBool = false, hasInt128 = false, hasComplex = false;
    bool builtin = false, any = false;
  };

  // The order of the tests matters: `double` comes before the count of longs, so `long double` is
  // not read as `long`. `int` is what remains, so `unsigned` alone gives "unsigned int". `signed`
  // shows for char alone, where it makes a different type.
  static std::string BuiltinName(const Specs& s) {
    const std::string sign = s.isUnsigned ? "unsigned " : "";
    if (s.hasVoid) return "void";
    if (s.hasBool) return "_Bool";
    if (s.hasFloat) return s.hasComplex ? "_Complex float" : "float";
    if (s.hasDouble) return std::string(s.hasComplex ? "_Complex " : "") + (s.nLong ? "long double" : "double");
    if (s.hasChar) return s.isSigned ? "signed char" : s.isUnsigned ? "unsigned char" : "char";
    if (s.hasInt128) return sign + "__int128";
    if (s.nShort) return sign + "short";
    if (s.nLong >= 2) return sign + "long long";
    if (s.nLong == 1) return sign + "long";
    return sign + "int";
  }

  // A typedef name counts once its declaration has been read. ParseDeclarator depends on this to
  // tell a parenthesised name from a parameter list.
  bool IsTypeStart(const Token& t) const {
    if (t.kind != TokenKind::Identifier) return false;
    const std::string_view w = t.text;
    return (t.word & (kBuiltin | kQualifier | kStorage)) || w == "struct" || w == "union" || w == "enum" ||
           w == "__typeof__" || w == "__typeof" || w == "typeof" || out_.typedefIndex_.count(w) ||
           w == "__builtin_va_list";
  }

  // One type is accepted, and the identifier after it is left for the declarator. In `DWORD
  // Foo(int)` the base is empty at DWORD and takes it; at Foo it is filled, so the loop ends
  // there. False means that nothing was read.
  bool Specifiers(Specs& s) {
    for (;;) {
      const Token& t = Peek();
      if (t.kind != TokenKind::Identifier) break;
      const std::string_view w = t.text;
      if (TryAttribute(s.attrs)) {
        s.any = true;
        continue;
      }
      if (t.word & kStorage) {
        if (w == "typedef") s.isTypedef = true;
        if (w == "static") s.isStatic = true;
        s.any = true;
        Advance();
      } else if (t.word & kQualifier) {
        if (t.word & kConst) s.isConst = true;
        if (t.word & kVolatile) s.isVolatile = true;
        s.any = true;
        Advance();
      } else if ((w == "_Complex" || w == "__complex__") && !s.base.empty()) {
        s.base += " _Complex";  // `_Float16 _Complex`
        Advance();
      } else if ((t.word & kBuiltin) && s.base.empty()) {
        s.builtin = s.any = true;
        if (w == "long")
          ++s.nLong;
        else if (w == "short")
          ++s.nShort;
        else if (w == "signed" || w == "__signed__" || w == "__signed")
          s.isSigned = true;
        else if (w == "unsigned")
          s.isUnsigned = true;
        else if (w == "char")
          s.hasChar = true;
        else if (w == "int")
          s.hasInt = true;
        else if (w == "void")
          s.hasVoid = true;
        else if (w == "float")
          s.hasFloat = true;
        else if (w == "double")
          s.hasDouble = true;
        else if (w == "_Bool")
          s.hasBool = true;
        else if (w == "__int128")
          s.hasInt128 = true;
        else
          s.hasComplex = true;
        Advance();
      } else if ((w == "struct" || w == "union" || w == "enum") && s.base.empty() && !s.builtin) {
        // Reads a body too if there is one, so the record or enum is registered before the
        // declarator that uses it.
        s.base = Tagged();
        s.any = true;
      } else if ((w == "__typeof__" || w == "__typeof" || w == "typeof") && s.base.empty() && !s.builtin) {
        const size_t start = pos_;
        Advance();
        if (Is("(")) SkipGroup();
        // The operand is not worked out. The base is the text as written, which a typedef lookup
        // does not see through.
        s.base = Slice(start, pos_);
        s.any = true;
      } else if ((w == "_Alignas" || w == "__alignof__") && Is("(", 1)) {
        // Read past and not recorded. Without this branch the word would be taken for a typedef
        // name.
        Advance();
        SkipGroup();
      } else if (s.base.empty() && !s.builtin) {
        s.base = std::string(w);  // a typedef name
        s.any = true;
        Advance();
      } else {
        break;
      }
    }
    if (s.base.empty() && s.builtin) s.base = BuiltinName(s);
    // Qualifiers or storage words without a type mean int by C's old rule, as in `const *p;`.
    if (s.base.empty() && s.any) s.base = "int";
    return s.any;
  }

  // `struct tag`, `union { ... }`, `enum tag { ... }`: returns the base ("struct tag").
  std::string Tagged() {
    const std::string keyword(Peek().text);
    Advance();
    // Attributes may stand on either side of the tag, hence the two loops filling the same object,
    // which is handed to RecordBody.
    Attributes attrs;
    while (TryAttribute(attrs)) {
    }
    std::string tag;
    if (Peek().kind == TokenKind::Identifier) {
      tag = std::string(Peek().text);
      Advance();
    }
    while (TryAttribute(attrs)) {
    }
    const bool body = Is("{");
    if (tag.empty() && !body) Fail("expected a tag or a body after '" + keyword + "'");
    // The brackets and the blank cannot occur in a C identifier, so this name meets no real tag.
    // RecordBody recognises anonymous members by its beginning. Structs, unions and enums share
    // the counter.
    if (tag.empty()) tag = "<anonymous " + std::to_string(++anonymous_) + ">";
    if (keyword == "enum") {
      size_t index = EnumSlot(tag);
      if (body) EnumBody(index);
    } else {
      // The slot is made before the body is read, so a member that points to its own record finds
      // it. Without a body the record stays incomplete, which ClassifyPointer later makes use of.
      size_t index = RecordSlot(tag, keyword == "union");
      if (body) RecordBody(index, attrs);
    }
    return keyword + " " + tag;
  }

  size_t RecordSlot(const std::string& tag, bool isUnion) {
    auto it = out_.recordIndex_.find(tag);
    if (it != out_.recordIndex_.end()) return it->second;
    Record r;
    r.tag = tag;
    r.isUnion = isUnion;
    // The file of the first mention, for a record that gets no definition. RecordBody replaces it
    // with the file of the opening brace.
    r.file = Peek().file;
    out_.records_.push_back(std::move(r));
    out_.recordIndex_[tag] = out_.records_.size() - 1;
    return out_.records_.size() - 1;
  }

  size_t EnumSlot(const std::string& tag) {
    auto it = out_.enumIndex_.find(tag);
    if (it != out_.enumIndex_.end()) return it->second;
    Enum e;
    e.tag = tag;
    e.file = Peek().file;
    out_.enums_.push_back(std::move(e));
    out_.enumIndex_[tag] = out_.enums_.size() - 1;
    return out_.enums_.size() - 1;
  }

  void RecordBody(size_t index, Attributes before) {
    const Nest nest(*this);
    const int pack = pack_;
    const int file = Peek().file;
    Expect("{");
    // Collected locally, so a parse error in the middle leaves the record incomplete and not half
    // filled.
    std::vector<Field> fields;
    while (!Is("}")) {
      if (AtEnd()) Fail("unterminated record");
      if (Is(";")) {
        Advance();
        continue;
      }
      if (Is("_Static_assert")) {
        while (!Is(";") && !AtEnd()) Advance();
        // The loop stops on the `;`, which the next round takes as an empty member.
        continue;
      }
      Specs s;
      if (!Specifiers(s)) Fail("expected a member declaration");
      // No declarator follows. A tagged record or an enum written here declares a type and adds no
      // field.
      if (Is(";")) {
        // `union { ... };` inside a record: an anonymous member.
        if (s.base.find("<anonymous") != std::string::npos && s.base.rfind("enum ", 0) != 0)
          fields.push_back({"", Type{s.base, s.isConst, s.isVolatile, {}}, ""});
        Advance();
        continue;
      }
      // The declarators share the specifiers but have their own layers: `int a, *b;` gives one int
      // and one pointer to int.
      for (;;) {
        Field f;
        // `int : 3;` has no declarator, so the type comes from the specifiers alone and the name
        // stays empty.
        if (!Is(":")) {
          Declarator d = ParseDeclarator(false);
          f.name = d.name;
          f.type = Build(s, d);
        } else {
          f.type = Type{s.base, s.isConst, s.isVolatile, {}};
        }
        // Attributes of a member are read past and dropped. They may stand before or after a
        // bit-field width.
        Attributes attrs;
        while (TryAttribute(attrs)) {
        }
        if (Is(":")) {
          Advance();
          f.bits = ExpressionUpTo(",", ";");
        }
        while (TryAttribute(attrs)) {
        }
        fields.push_back(std::move(f));
        if (Is(",")) {
          Advance();
          continue;
        }
        Expect(";");
        break;
      }
    }
    Advance();  // '}'
    // Packing and alignment can be given before the tag or after the closing brace. Both end in
    // one object, the later one replacing an alignment given twice.
    Attributes after = before;
    while (TryAttribute(after)) {
    }
    // Looked up by index after the members are read: nested records have been added to records_
    // meanwhile, and a reference taken earlier could dangle when the vector grew.
    Record& r = out_.records_[index];
    if (r.complete) return;  // the first definition stands
    r.complete = true;
    r.fields = std::move(fields);
    r.pack = pack;
    r.file = file;
    r.packed = after.packed;
    r.aligned = after.aligned;
  }

  void EnumBody(size_t index) {
    const int file = Peek().file;
    Expect("{");
    std::vector<Enumerator> values;
    while (!Is("}")) {
      if (Peek().kind != TokenKind::Identifier) Fail("expected an enumerator");
      Enumerator e;
      e.name = std::string(Peek().text);
      Advance();
      Attributes attrs;
      while (TryAttribute(attrs)) {
      }
      if (Is("=")) {
        Advance();
        // Kept as written and evaluated on demand. An empty text marks an enumerator that counts
        // on from the one before it.
        e.value = ExpressionUpTo(",", "}");
      }
      values.push_back(std::move(e));
      // After a comma the loop tests for `}` again, so a trailing comma is accepted.
      if (Is(","))
        Advance();
      else if (!Is("}"))
        Fail("expected ',' or '}' in an enumeration");
    }
    Advance();
    Enum& en = out_.enums_[index];
    if (en.complete) return;
    en.complete = true;
    en.file = file;
    en.values = std::move(values);
    // Runs after the values have been moved into the enum, since it reads them there. emplace
    // keeps the first owner of a name if another enumeration repeats it.
    for (size_t i = 0; i < en.values.size(); ++i)
      out_.enumeratorIndex_.emplace(en.values[i].name, std::make_pair(index, i));
  }

  // -- Declarators.
  struct Declarator {
    std::string name;
    std::vector<Derived> ops;  // outermost first
    Attributes attrs;
    // Where the name stands, or the first token of the declarator when it has no name.
    int file = -1;
    int line = 0;
  };

  // The parameters of a function declarator, after its '('.
  Derived Parameters() {
    const Nest nest(*this);
    Derived f;
    f.kind = Derived::Function;
    Expect("(");
    if (Is(")")) {
      // An empty list says nothing about the parameters, so it is kept apart from `(void)`, which
      // returns below without this flag.
      f.unprototyped = true;
      Advance();
      return f;
    }
    // The `)` must follow at once, because `void *p` also begins with `void`.
    if (Is("void") && Is(")", 1)) {
      Advance();
      Advance();
      return f;
    }
    for (;;) {
      if (Is("...")) {
        f.variadic = true;
        Advance();
      } else {
        Specs s;
        if (!Specifiers(s)) Fail("expected a parameter");
        Declarator d = ParseDeclarator(true);
        Attributes attrs;
        while (TryAttribute(attrs)) {
        }
        // An array parameter is stored as an array; AsParameter gives the pointer that it is
        // passed as.
        f.params.push_back({d.name, Build(s, d)});
      }
      if (Is(",")) {
        Advance();
        continue;
      }
      Expect(")");
      return f;
    }
  }

  // Declarators, records and parameter lists nest; input nested deeper than any header is
  // refused before the stack runs out.
  struct Nest {
    Parser& p;
    // Counts one level up for the life of the object, so a return or an exception in the scope
    // counts it down again.
    explicit Nest(Parser& parser) : p(parser) {
      if (++p.nesting_ > 200) p.Fail("declarations nested too deeply");
    }
    ~Nest() { --p.nesting_; }
  };

  // Reads in three parts: pointers on the left, then a name or a declarator in parentheses, then
  // arrays and parameter lists on the right. They are put in order at the end. An abstract
  // declarator may lack the name, as a parameter's can.
  Declarator ParseDeclarator(bool abstractAllowed) {
    const Nest nest(*this);
    Declarator d;
    d.file = Peek().file;
    d.line = Peek().line;
    std::vector<Derived> prefix;
    for (;;) {
      if (Is("*") || Is("^")) {
        Derived p;
        Advance();
        for (;;) {
          // Qualifiers behind a star belong to that pointer: `* const p` makes the pointer const,
          // not its target. Words such as `__restrict` are taken and leave no trace.
          if (Peek().word & kQualifier) {
            if (Peek().word & kConst) p.isConst = true;
            if (Peek().word & kVolatile) p.isVolatile = true;
            Advance();
          } else if (!TryAttribute(d.attrs)) {
            break;
          }
        }
        prefix.push_back(p);
      } else if (Is("&") || Is("&&")) {
        Advance();  // a C++ reference is passed as a pointer
        prefix.push_back(Derived{});
      } else if (!TryAttribute(d.attrs)) {
        break;
      }
    }
    std::vector<Derived> inner;
    if (Is("(")) {
      // In a parameter, `int (` can open a group, as in `int (*)(void)`, or a parameter list, as
      // in `int (DWORD)`. A star, another bracket, an attribute or a name that is not a known type
      // means a group. Where a name is required it can be nothing but a group.
      const Token& next = Peek(1);
      bool nested = !abstractAllowed;
      if (abstractAllowed) {
        nested = next.text == "*" || next.text == "^" || next.text == "(" || next.text == "&" ||
                 next.text == "__attribute__" || next.text == "__declspec" ||
                 (next.kind == TokenKind::Identifier && !IsTypeStart(next));
        Convention cc;
        if ((next.word & kConvention) && IsCallingConvention(next.text, &cc)) nested = true;
      }
      if (nested) {
        Advance();
        Declarator in = ParseDeclarator(abstractAllowed);
        Expect(")");
        d.name = in.name;
        d.file = in.file;
        d.line = in.line;
        inner = std::move(in.ops);
        // In `int (__stdcall *fp)(int)` the convention is read inside the parentheses but belongs
        // to the parameter list outside them. Passing it outward lets Build put it on the
        // function.
        if (in.attrs.convention != Convention::None) d.attrs.convention = in.attrs.convention;
      }
    } else if (Peek().kind == TokenKind::Identifier && !(Peek().word & kQualifier)) {
      d.name = std::string(Peek().text);
      d.file = Peek().file;
      d.line = Peek().line;
      Advance();
    } else if (!abstractAllowed && !Is(":")) {
      Fail("expected a declarator");
    }
    std::vector<Derived> suffixes;
    for (;;) {
      if (Is("[")) {
        Advance();
        Derived a;
        a.kind = Derived::Array;
        // The size stays text and is empty for `[]`. One end token is enough here, so it is given
        // twice.
        a.size = ExpressionUpTo("]", "]");
        Expect("]");
        suffixes.push_back(std::move(a));
      } else if (Is("(")) {
        suffixes.push_back(Parameters());
      } else {
        break;
      }
    }
    // Nearest the name comes first: what was in parentheses, then the suffixes, then the pointers.
    // `int *(*fp)(int)` gives pointer, function, pointer: fp points to a function that returns a
    // pointer to int.
    d.ops = std::move(inner);
    d.ops.insert(d.ops.end(), std::make_move_iterator(suffixes.begin()), std::make_move_iterator(suffixes.end()));
    // Reversed, because the last star is nearest the name: `* const *p` is a pointer to a const
    // pointer.
    d.ops.insert(d.ops.end(), prefix.rbegin(), prefix.rend());
    return d;
  }

  // The type a declarator gives the specifiers' base; a calling convention named in the
  // specifiers or the declarator belongs to the outermost function.
  static Type Build(const Specs& s, const Declarator& d) {
    Type t;
    t.base = s.base;
    t.isConst = s.isConst;
    t.isVolatile = s.isVolatile;
    t.derived = d.ops;
    // A convention in the declarator wins over one in the specifiers. It goes to the first
    // function layer: in a function returning a function pointer the layers are function, pointer,
    // function, and the inner function is left alone.
    const Convention cc = d.attrs.convention != Convention::None ? d.attrs.convention : s.attrs.convention;
    if (cc != Convention::None)
      for (Derived& op : t.derived)
        if (op.kind == Derived::Function) {
          if (op.convention == Convention::None) op.convention = cc;
          break;
        }
    return t;
  }

  // -- External declarations.
  void External() {
    // An error is confined to one declaration: its message stays in problems_, Recover finds a
    // place to go on, and the loop in Run continues.
    const size_t start = pos_;
    try {
      Declaration();
    } catch (const ParseError&) {
      // When the constructor of Nest throws, its destructor does not run and its level would
      // remain counted. The reset keeps such leftovers from adding up over many errors.
      nesting_ = 0;
      Recover(start);
    }
  }

  // After a declaration that could not be read: on to the `;` that ends it at depth 0,
  // or the `}` that ends a function body.
  void Recover(size_t start) {
    // Scanned from the declaration's first token, so that depth counts from there; a
    // bracket that closes what the declaration did not open ends the scan before it.
    size_t i = start;
    int depth = 0;
    for (; i < tokens_.size(); ++i) {
      const std::string_view t = tokens_[i].text;
      if (tokens_[i].kind != TokenKind::Punct) continue;
      if (t == "(" || t == "[" || t == "{") {
        ++depth;
      } else if (t == ")" || t == "]" || t == "}") {
        if (--depth < 0) {
          if (i == start) ++i;  // a stray bracket: skip it alone
          break;
        }
        // A `}` followed by `;` or a name ends a type and not a function body. In `typedef struct
        // { ... } Foo;` the scan therefore goes on to the semicolon.
        if (depth == 0 && t == "}" && !(i + 1 < tokens_.size() && tokens_[i + 1].text == ";") &&
            !(i + 1 < tokens_.size() && tokens_[i + 1].kind == TokenKind::Identifier)) {
          ++i;  // the end of a function body
          break;
        }
      } else if (t == ";" && depth == 0) {
        ++i;
        break;
      }
    }
    while (pos_ < i) Advance();
    if (pos_ <= start) {
      // Never stand still: a declaration that failed on its first token loses that token.
      while (pos_ <= start && !AtEnd()) Advance();
    }
  }

  void Declaration() {
    if (Is(";")) {
      Advance();
      return;
    }
    if (Is("_Static_assert") || Is("__asm__") || Is("__asm") || Is("asm")) {
      while (!Is(";") && !AtEnd()) {
        if (Is("("))
          SkipGroup();
        else
          Advance();
      }
      Advance();
      return;
    }
    // C++ output: `extern "C" {`, `namespace DllExports {` and their `}` enclose declarations.
    if ((Is("extern") && Peek(1).kind == TokenKind::String && Is("{", 2)) ||
        (Is("namespace") && Peek(1).kind == TokenKind::Identifier && Is("{", 2))) {
      // Takes the keyword, the string or name, and the brace. The contents are then read as
      // ordinary declarations, and openBlocks_ lets the matching `}` be accepted later.
      for (int i = 0; i < 3; ++i) Advance();
      ++openBlocks_;
      return;
    }
    if (Is("}") && openBlocks_ > 0) {
      Advance();
      --openBlocks_;
      return;
    }
    // `extern "C" int f(void);` without a block: both tokens go, since the specifiers have no
    // place for a string.
    if (Is("extern") && Peek(1).kind == TokenKind::String) Advance(), Advance();
    Specs s;
    if (!Specifiers(s)) Fail("expected a declaration");
    // A declaration such as `struct S { int a; };` has done its work in Specifiers, which
    // registered the record.
    if (Is(";")) {
      Advance();
      return;
    }
    for (;;) {
      Declarator d = ParseDeclarator(false);
      // Labels and attributes can alternate after the declarator. They must be read before Build,
      // because a convention given here still has to reach the function.
      SkipAsmLabel();
      while (TryAttribute(d.attrs)) SkipAsmLabel();
      Type type = Build(s, d);
      if (Is("{")) {
        if (type.derived.empty() || type.derived[0].kind != Derived::Function) Fail("a body after a non-function");
        AddFunction(s, d, type, true);
        SkipGroup();
        // A body ends the declaration, so neither a comma nor a semicolon is looked for.
        return;
      }
      if (Is("=")) {
        Advance();
        // The text is thrown away. The call is needed to get past the value to the next declarator
        // or the end.
        ExpressionUpTo(",", ";");  // an initializer
      }
      if (d.name.empty()) Fail("a declaration without a name");
      if (s.isTypedef) {
        // The first typedef of a name stands. From here on IsTypeStart knows the name.
        if (!out_.typedefIndex_.count(d.name)) {
          out_.typedefIndex_[d.name] = out_.typedefs_.size();
          out_.typedefs_.push_back({d.name, std::move(type), d.file});
        }
      } else if (!type.derived.empty() && type.derived[0].kind == Derived::Function) {
        AddFunction(s, d, type, false);
      } else if (type.derived.empty()) {
        // `FOOPROC Foo;` declares a function through a typedef of a function type.
        Type resolved = out_.Resolve(type);
        if (!resolved.derived.empty() && resolved.derived[0].kind == Derived::Function)
          AddFunction(s, d, resolved, false);
      }
      if (Is(",")) {
        Advance();
        continue;
      }
      Expect(";");
      return;
    }
  }

  // type.derived[0] must be a function, which the callers have checked. The first declaration of a
  // name fixes its signature; a later one can add no more than the fact that a body exists.
  void AddFunction(const Specs& s, const Declarator& d, const Type& type, bool definition) {
    auto it = out_.functionIndex_.find(d.name);
    if (it != out_.functionIndex_.end()) {
      if (definition) out_.functions_[it->second].definition = true;
      return;
    }
    const Derived& f = type.derived[0];
    Function fn;
    fn.name = d.name;
    // Without its function layer the type is what the function returns.
    fn.result = type.Inner();
    fn.params = f.params;
    fn.variadic = f.variadic;
    fn.unprototyped = f.unprototyped;
    fn.convention = f.convention;
    fn.dllimport = s.attrs.dllimport || d.attrs.dllimport;
    fn.isStatic = s.isStatic;
    fn.definition = definition;
    fn.file = d.file;
    fn.line = d.line;
    out_.functionIndex_[fn.name] = out_.functions_.size();
    out_.functions_.push_back(std::move(fn));
  }

  // A view of the caller's text. The tokens point into the same characters, so the text must last
  // as long as the parser.
  std::string_view text_;
  Declarations& out_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  Declarations::Index<int> fileIndex_;
  // Name to position in macros_, for the names defined at the current point of lexing.
  Declarations::Index<size_t> liveMacros_;
  std::vector<PackOp> packOps_;
  // The next pack change to apply. Lexing appends them in token order, so one index is enough.
  size_t nextPack_ = 0;
  int pack_ = 0;
  std::vector<std::pair<std::string, int>> packStack_;
  int anonymous_ = 0;
  int openBlocks_ = 0;  // C++ linkage and namespace blocks open
  int nesting_ = 0;     // declarators, records and parameter lists being read
};

// ---- Declarations ---------------------------------------------------------------------------

Declarations::Declarations(std::string_view text) { Parser(text, *this).Run(); }

const std::string& Declarations::File(int index) const {
  // A static object, so that an index outside the list, -1 included, still gives a valid
  // reference.
  static const std::string none;
  return index >= 0 && index < static_cast<int>(files_.size()) ? files_[index] : none;
}

std::vector<const Macro*> Declarations::Macros() const {
  std::vector<size_t> live;
  for (const auto& [name, index] : macroIndex_) live.push_back(index);
  // Positions in macros_ follow the text, so sorting them gives the order of definition, which the
  // index by name does not keep.
  std::sort(live.begin(), live.end());
  std::vector<const Macro*> out;
  for (size_t i : live) out.push_back(&macros_[i]);
  return out;
}

namespace {
template <class T, class Index>
const T* Find(const std::vector<T>& items, const Index& index, std::string_view name) {
  // The result points into the vector and is null for an unknown name.
  auto it = index.find(name);
  return it == index.end() ? nullptr : &items[it->second];
}
}  // namespace

const Function* Declarations::FindFunction(std::string_view name) const {
  return Find(functions_, functionIndex_, name);
}
const Typedef* Declarations::FindTypedef(std::string_view name) const { return Find(typedefs_, typedefIndex_, name); }
const Record* Declarations::FindRecord(std::string_view tag) const { return Find(records_, recordIndex_, tag); }
const Enum* Declarations::FindEnum(std::string_view tag) const { return Find(enums_, enumIndex_, tag); }
const Macro* Declarations::FindMacro(std::string_view name) const { return Find(macros_, macroIndex_, name); }

std::optional<std::pair<const Enum*, size_t>> Declarations::FindEnumerator(std::string_view name) const {
  auto it = enumeratorIndex_.find(name);
  if (it == enumeratorIndex_.end()) return std::nullopt;
  return std::make_pair(&enums_[it->second.first], it->second.second);
}

Type Declarations::Resolve(const Type& type) const {
  Type r = type;
  // Bounded, so that a typedef leading back to itself ends the search and not the program.
  for (int hop = 0; hop < 64; ++hop) {
    const Typedef* t = FindTypedef(r.base);
    if (!t) break;
    Type inner = t->type;
    // A qualifier on the typedef name qualifies what the name stands for: `const LPSTR`
    // is `char * const`.
    if (!inner.derived.empty() && inner.derived.front().kind == Derived::Pointer) {
      if (r.isConst) inner.derived.front().isConst = true;
      if (r.isVolatile) inner.derived.front().isVolatile = true;
    } else {
      inner.isConst = inner.isConst || r.isConst;
      inner.isVolatile = inner.isVolatile || r.isVolatile;
    }
    // The layers of the use stand outside those of the typedef. With `typedef char *LPSTR;`, the
    // type `LPSTR *` keeps its own pointer first, adds the one of LPSTR and ends as two pointers
    // to char. They are moved out before `r` is overwritten.
    std::vector<Derived> d = std::move(r.derived);
    d.insert(d.end(), inner.derived.begin(), inner.derived.end());
    r = std::move(inner);
    r.derived = std::move(d);
  }
  return r;
}

std::vector<std::string> Declarations::TypedefChain(std::string_view name) const {
  // Follows the base names alone and ignores layers. With `typedef void *A; typedef A B;`, asking
  // for B gives B, A. The final name that is no typedef is left out, and an unknown name gives an
  // empty list.
  std::vector<std::string> chain;
  std::string current(name);
  for (int hop = 0; hop < 64; ++hop) {
    const Typedef* t = FindTypedef(current);
    if (!t) break;
    chain.push_back(current);
    current = t->type.base;
  }
  return chain;
}

PointerTypedef Declarations::ClassifyPointer(std::string_view name) const {
  if (!FindTypedef(name)) return PointerTypedef::None;
  const Type r = Resolve(Type{std::string(name), false, false, {}});
  // Exactly one pointer must remain after the typedefs are unfolded, so pointers to pointers,
  // functions and plain values are not candidates.
  if (r.derived.size() != 1 || r.derived[0].kind != Derived::Pointer) return PointerTypedef::None;
  if (r.base == "void") return PointerTypedef::Void;
  for (const char* keyword : {"struct ", "union "}) {
    if (r.base.rfind(keyword, 0) != 0) continue;
    // Records are indexed by the bare tag, so the keyword is cut from the base first.
    const Record* rec = FindRecord(std::string_view(r.base).substr(std::string_view(keyword).size()));
    if (!rec || !rec->complete) return PointerTypedef::IncompleteRecord;
    // The form the Windows headers give to strict handles: a record with the one member `int
    // unused`, which exists to make handle types distinct.
    if (rec->fields.size() == 1 && rec->fields[0].name == "unused" && rec->fields[0].type.base == "int" &&
        rec->fields[0].type.derived.empty())
      return PointerTypedef::HandleRecord;
  }
  return PointerTypedef::None;
}

bool Declarations::IsGenericPointer(std::string_view name) {
  // Every void-pointer typedef of the catalogue headers that means "any data": winnt.h's
  // and minwindef.h's, and ODBC's (SQLPOINTER, and sqltypes.h's PTR).
  static const std::set<std::string, std::less<>> generic = {
      "PVOID", "LPVOID", "LPCVOID", "PCVOID", "PVOID64", "SQLPOINTER", "PTR",
  };
  return generic.count(name) != 0;
}

bool Declarations::IsHandleTypedef(std::string_view name) const {
  // Asked by name first, because these resolve to a void pointer just as a real handle does and
  // the type cannot tell them apart.
  if (IsGenericPointer(name)) return false;
  const PointerTypedef kind = ClassifyPointer(name);
  if (kind == PointerTypedef::None) return false;
  // A pointer to const void is for reading data, so it does not count as a handle.
  if (kind == PointerTypedef::Void && Resolve(Type{std::string(name), false, false, {}}).isConst) return false;
  return true;
}

// ---- Constant expressions ---------------------------------------------------------------------

namespace {

// Keeps the rule that a 32-bit value has a zero upper half, which makes arithmetic wrap: 0 - 1 in
// 64 bits is cut to 0xFFFFFFFF.
Value MakeInt(uint64_t bits, int width, bool isUnsigned) {
  Value v;
  v.width = width;
  v.isUnsigned = isUnsigned;
  v.bits = width == 32 ? (bits & 0xFFFFFFFFull) : bits;
  return v;
}

Value MakeFloat(double d, int width = 64) {
  Value v;
  v.isFloat = true;
  // Rounding through float gives a single-precision value the digits it would have in C, though it
  // is kept in a double.
  v.real = width == 32 ? static_cast<double>(static_cast<float>(d)) : d;
  v.width = width;
  return v;
}

double AsDouble(const Value& v) {
  if (v.isFloat) return v.real;
  return v.isUnsigned ? static_cast<double>(v.Unsigned()) : static_cast<double>(v.Signed());
}

bool IsTrue(const Value& v) { return v.isFloat ? v.real != 0 : v.Unsigned() != 0; }

// An integer or floating literal with C's rules for its type (long is 32 bits on Windows).
std::optional<Value> Literal(std::string_view text) {
  std::string s(text);
  const bool hex = s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  // `e` is a digit in hexadecimal, so `0x1E` is an integer; a hexadecimal floating literal is
  // known by its `p`.
  const bool isFloat = (!hex && (s.find('.') != std::string::npos || s.find_first_of("eE") != std::string::npos)) ||
                       (hex && s.find_first_of("pP") != std::string::npos);
  if (isFloat) {
    const bool single = s.back() == 'f' || s.back() == 'F';
    while (!s.empty() && (s.back() == 'f' || s.back() == 'F' || s.back() == 'l' || s.back() == 'L')) s.pop_back();
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // The conversion must use up the whole text, so leftover characters make the literal invalid.
    if (!end || *end) return std::nullopt;
    return MakeFloat(d, single ? 32 : 64);
  }
  bool u = false;
  int longs = 0;
  // Suffix letters are taken from the end in whatever order they come: `10ULL` sets u and counts
  // two longs.
  while (!s.empty()) {
    const char c = s.back();
    if (c == 'u' || c == 'U')
      u = true;
    else if (c == 'l' || c == 'L')
      ++longs;
    else
      break;
    s.pop_back();
  }
  // The suffix `i64` has the meaning of `LL`, so the value goes to 64 bits.
  if (s.size() > 3 && (s.compare(s.size() - 3, 3, "i64") == 0 || s.compare(s.size() - 3, 3, "I64") == 0)) {
    s.resize(s.size() - 3);
    longs = 2;
  }
  int base = 10;
  size_t at = 0;
  if (hex)
    base = 16, at = 2;
  else if (s.size() > 1 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B'))
    base = 2, at = 2;
  else if (s.size() > 1 && s[0] == '0')
    base = 8, at = 1;
  if (at >= s.size() && base != 8) return std::nullopt;
  uint64_t value = 0;
  for (size_t i = at; i < s.size(); ++i) {
    const char c = s[i];
    // A character that is no digit gets 99, too large for each base used here, so one test rejects
    // it together with digits such as the 8 in `08`.
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  const bool decimal = base == 10;
  // The first type that holds the value: int, unsigned int (not for plain decimals), then 64 bits.
  if (longs < 2) {
    // A single `L` changes nothing here. 0x80000000 becomes an unsigned 32-bit value, while the
    // decimal 2147483648 skips that step and becomes a signed 64-bit one.
    if (!u && value <= 0x7FFFFFFFull) return MakeInt(value, 32, false);
    if ((u || !decimal) && value <= 0xFFFFFFFFull) return MakeInt(value, 32, true);
  }
  if (!u && value <= 0x7FFFFFFFFFFFFFFFull) return MakeInt(value, 64, false);
  return MakeInt(value, 64, true);
}

std::optional<Value> CharLiteral(std::string_view text) {
  size_t q = text.find('\'');
  // Looks for the quote because a prefix such as `L` may precede it, and makes sure that a closing
  // quote can follow before cutting both off.
  if (q == std::string_view::npos || q + 2 > text.size()) return std::nullopt;
  std::string_view body = text.substr(q + 1, text.size() - q - 2);
  if (body.empty()) return std::nullopt;
  uint64_t v = static_cast<unsigned char>(body[0]);
  // Octal and hexadecimal escapes are converted from their digits: '\101' and '\x41' both give 65.
  // An escape that is not listed, such as the one for a backslash or quote, stands for its own
  // character.
  if (body[0] == '\\' && body.size() > 1) {
    const char e = body[1];
    if (e == 'n')
      v = '\n';
    else if (e == 't')
      v = '\t';
    else if (e == 'r')
      v = '\r';
    else if (e == '0' || (e >= '1' && e <= '7'))
      v = std::strtoul(std::string(body.substr(1)).c_str(), nullptr, 8);
    else if (e == 'x')
      v = std::strtoul(std::string(body.substr(2)).c_str(), nullptr, 16);
    else
      v = static_cast<unsigned char>(e);
  }
  return MakeInt(v, 32, false);
}

// C's usual arithmetic conversions for two integers: 64 bits when either has them; unsigned
// when the wider one is, or when both are as wide and either is.
void Balance(Value& a, Value& b) {
  const int width = std::max(a.width, b.width);
  bool isUnsigned;
  if (a.width == b.width)
    isUnsigned = a.isUnsigned || b.isUnsigned;
  else
    isUnsigned = a.width > b.width ? a.isUnsigned : b.isUnsigned;
  // A signed operand is sign-extended before its width changes: int -1 beside an unsigned 64-bit
  // value becomes 0xFFFFFFFFFFFFFFFF. The common signedness has to be settled before this line
  // overwrites `a`.
  a = MakeInt(a.isUnsigned ? a.Unsigned() : static_cast<uint64_t>(a.Signed()), width, isUnsigned);
  b = MakeInt(b.isUnsigned ? b.Unsigned() : static_cast<uint64_t>(b.Signed()), width, isUnsigned);
}

// Evaluates while it parses, by precedence climbing over a token list. An empty result means that
// the text is no constant, and it passes up through the callers.
class Evaluator {
 public:
  using Names = std::function<std::optional<Value>(std::string_view)>;
  using Cast = std::function<Arithmetic(const std::vector<Token>&)>;
  Evaluator(const std::vector<Token>& t, const Names& names, const Cast& cast) : t_(t), names_(names), cast_(cast) {}

  std::optional<Value> Run() {
    auto v = Conditional();
    // Tokens left over mean that the text was more than one expression, so it has no value.
    if (!v || pos_ != t_.size()) return std::nullopt;
    return v;
  }

 private:
  bool Is(std::string_view s) const {
    return pos_ < t_.size() && t_[pos_].kind == TokenKind::Punct && t_[pos_].text == s;
  }

  std::optional<Value> Conditional() {
    auto c = Binary(0);
    if (!c || !Is("?")) return c;
    ++pos_;
    auto a = Conditional();
    if (!a || !Is(":")) return std::nullopt;
    ++pos_;
    auto b = Conditional();
    if (!b) return std::nullopt;
    // Both arms have been read by now, which leaves the cursor behind the whole expression
    // whichever is chosen.
    return IsTrue(*c) ? a : b;
  }

  static int Precedence(std::string_view op) {
    // Larger numbers bind more tightly. An operator not listed gives 0, which ends the loop in
    // Binary.
    static const std::map<std::string_view, int> table = {
        {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
        {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
    auto it = table.find(op);
    return it == table.end() ? 0 : it->second;
  }

  std::optional<Value> Binary(int minimum) {
    auto left = Unary();
    while (left && pos_ < t_.size() && t_[pos_].kind == TokenKind::Punct) {
      const std::string_view op = t_[pos_].text;
      const int p = Precedence(op);
      // Stopping at equal precedence makes operators group to the left. In `8 - 3 - 2` the inner
      // call reads 3 and stops at the second minus, so 5 is formed first and then 3. In `1 + 2 *
      // 3` it goes on, as 10 is above 9, and returns 6.
      if (p == 0 || p <= minimum) break;
      ++pos_;
      auto right = Binary(p);
      if (!right) return std::nullopt;
      left = Apply(op, *left, *right);
    }
    return left;
  }

  static std::optional<Value> Apply(std::string_view op, Value a, Value b) {
    if (op == "&&") return MakeInt(IsTrue(a) && IsTrue(b), 32, false);
    if (op == "||") return MakeInt(IsTrue(a) || IsTrue(b), 32, false);
    if (a.isFloat || b.isFloat) {
      const double x = AsDouble(a), y = AsDouble(b);
      // An integer counts as 32 here, so the width comes from the floating operands, as in C:
      // float with a 64-bit integer stays float.
      const int w = std::max(a.isFloat ? a.width : 32, b.isFloat ? b.width : 32);
      if (op == "+") return MakeFloat(x + y, w);
      if (op == "-") return MakeFloat(x - y, w);
      if (op == "*") return MakeFloat(x * y, w);
      if (op == "/") return y == 0 ? std::nullopt : std::optional<Value>(MakeFloat(x / y, w));
      if (op == "<") return MakeInt(x < y, 32, false);
      if (op == ">") return MakeInt(x > y, 32, false);
      if (op == "<=") return MakeInt(x <= y, 32, false);
      if (op == ">=") return MakeInt(x >= y, 32, false);
      if (op == "==") return MakeInt(x == y, 32, false);
      if (op == "!=") return MakeInt(x != y, 32, false);
      // The remaining operators, such as `%` and `&`, are not defined for floating values.
      return std::nullopt;
    }
    if (op == "<<" || op == ">>") {
      // The result has the left operand's type.
      const uint64_t count = b.isUnsigned ? b.Unsigned() : static_cast<uint64_t>(b.Signed());
      // A negative count becomes a huge unsigned number, so this one test rejects it as well as
      // counts beyond the width, for which C++ defines no shift.
      if (count >= static_cast<uint64_t>(a.width)) return std::nullopt;
      if (op == "<<") return MakeInt(a.Unsigned() << count, a.width, a.isUnsigned);
      if (a.isUnsigned) return MakeInt(a.Unsigned() >> count, a.width, true);
      // Shifts the sign-extended value, so the sign is kept: -8 >> 1 gives -4.
      return MakeInt(static_cast<uint64_t>(a.Signed() >> count), a.width, false);
    }
    Balance(a, b);
    // After Balance both operands have the same width and signedness, so those of `a` hold for
    // both.
    const int w = a.width;
    const bool u = a.isUnsigned;
    const uint64_t x = a.Unsigned(), y = b.Unsigned();
    const int64_t sx = a.Signed(), sy = b.Signed();
    // Sums are formed in unsigned arithmetic, where overflow is defined, and cut by MakeInt:
    // 0x7FFFFFFF + 1 as int gives the bits 0x80000000, read as -2147483648.
    if (op == "+") return MakeInt(x + y, w, u);
    if (op == "-") return MakeInt(x - y, w, u);
    if (op == "*") return MakeInt(x * y, w, u);
    if (op == "/" || op == "%") {
      if (y == 0) return std::nullopt;
      if (u) return MakeInt(op == "/" ? x / y : x % y, w, u);
      // The smallest 64-bit integer divided by -1 does not fit and can stop the program, so the
      // quotient is a negation in unsigned arithmetic, and the remainder is 0.
      if (sy == -1) return MakeInt(op == "/" ? static_cast<uint64_t>(0) - x : 0, w, u);
      return MakeInt(static_cast<uint64_t>(op == "/" ? sx / sy : sx % sy), w, u);
    }
    if (op == "&") return MakeInt(x & y, w, u);
    if (op == "|") return MakeInt(x | y, w, u);
    if (op == "^") return MakeInt(x ^ y, w, u);
    // The order depends on the common signedness: `-1 < 1u` compares 0xFFFFFFFF with 1 and is
    // false. Equality needs no such choice.
    const bool less = u ? x < y : sx < sy, equal = x == y;
    if (op == "==") return MakeInt(equal, 32, false);
    if (op == "!=") return MakeInt(!equal, 32, false);
    if (op == "<") return MakeInt(less, 32, false);
    if (op == ">") return MakeInt(!less && !equal, 32, false);
    if (op == "<=") return MakeInt(less || equal, 32, false);
    if (op == ">=") return MakeInt(!less, 32, false);
    return std::nullopt;
  }

  // `(type-name)` at pos_: its arithmetic, or not ok.
  Arithmetic CastAt(size_t* end) const {
    size_t i = pos_ + 1;
    std::vector<Token> words;
    while (i < t_.size() && t_[i].kind == TokenKind::Identifier) words.push_back(t_[i++]);
    // Something other than plain words up to the `)` is no cast, and `*end` is then left unset;
    // Unary reads it when the cast is ok and not otherwise.
    if (words.empty() || i >= t_.size() || t_[i].text != ")") return {};
    Arithmetic a = cast_(words);
    *end = i + 1;
    return a;
  }

  std::optional<Value> Unary() {
    // Each unary operator and parenthesis goes one level deeper; input this deep is no header's.
    if (pos_ >= t_.size() || ++depth_ > 256) return std::nullopt;
    // Counts the level down on each return below, of which there are many.
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    const Token& t = t_[pos_];
    if (t.kind == TokenKind::Punct && (t.text == "-" || t.text == "+" || t.text == "~" || t.text == "!")) {
      ++pos_;
      auto v = Unary();
      if (!v) return std::nullopt;
      if (t.text == "+") return v;
      if (t.text == "!") return MakeInt(!IsTrue(*v), 32, false);
      if (v->isFloat) return t.text == "-" ? std::optional<Value>(MakeFloat(-v->real, v->width)) : std::nullopt;
      // Works on the bits and keeps the operand's type, so `-1u` is 0xFFFFFFFF and stays unsigned.
      if (t.text == "-") return MakeInt(0 - v->Unsigned(), v->width, v->isUnsigned);
      return MakeInt(~v->Unsigned(), v->width, v->isUnsigned);
    }
    if (t.kind == TokenKind::Punct && t.text == "(") {
      size_t end = 0;
      // A cast is tried before a parenthesised expression, since both begin with `(`. A word that
      // names no arithmetic type, such as a macro in `(FOO)`, falls through to the second reading.
      const Arithmetic cast = CastAt(&end);
      if (cast.ok) {
        pos_ = end;
        // The cast takes a unary operand and no more: in `(int)1.5 + 2` it applies to 1.5 alone.
        // `(unsigned)-1` sign-extends the -1 and is then cut to 0xFFFFFFFF.
        auto v = Unary();
        if (!v) return std::nullopt;
        if (cast.isFloat) return MakeFloat(AsDouble(*v), cast.bits);
        // Converting a double outside the range of int64_t is undefined. Written as a negated
        // range test, this also refuses NaN, for which both comparisons are false.
        if (v->isFloat && !(v->real > -9.2e18 && v->real < 9.2e18)) return std::nullopt;  // no integer holds it
        uint64_t bits = v->isFloat ? static_cast<uint64_t>(static_cast<int64_t>(v->real))
                                   : (v->isUnsigned ? v->Unsigned() : static_cast<uint64_t>(v->Signed()));
        // A cast to _Bool asks whether the value is nonzero; keeping the lowest bit would turn 2
        // into 0.
        if (cast.bits == 1) return MakeInt(bits != 0, 32, false);
        if (cast.bits < 32) {
          // Narrowed, then promoted to int.
          const uint64_t mask = (1ull << cast.bits) - 1;
          bits &= mask;
          // Copies the sign bit upward: (signed char)0xFF has bit 7 set and becomes -1, while
          // (unsigned char)0x1FF stays at 255.
          if (!cast.isUnsigned && (bits >> (cast.bits - 1)) & 1) bits |= ~mask;
          return MakeInt(bits, 32, false);
        }
        return MakeInt(bits, cast.bits, cast.isUnsigned);
      }
      ++pos_;
      auto v = Conditional();
      if (!v || !Is(")")) return std::nullopt;
      ++pos_;
      return v;
    }
    ++pos_;
    if (t.kind == TokenKind::Number) return Literal(t.text);
    if (t.kind == TokenKind::Char) return CharLiteral(t.text);
    if (t.kind == TokenKind::Identifier) return names_(t.text);
    return std::nullopt;
  }

  // References, so the tokens and both callbacks must outlive the evaluator.
  const std::vector<Token>& t_;
  const Names& names_;
  const Cast& cast_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::optional<Value> Declarations::EvaluateTokens(const std::vector<Token>& tokens, int depth) const {
  // The depth counts macros and enumerators that lead to further ones. A macro that names itself
  // ends here without a value.
  if (depth > 32) return std::nullopt;
  const Evaluator::Names names = [&](std::string_view name) -> std::optional<Value> {
    if (auto e = FindEnumerator(name)) {
      // Back to the last explicit value, then count up; with none, from 0.
      const Enum& en = *e->first;
      size_t k = e->second;
      while (k > 0 && en.values[k].value.empty()) --k;
      const uint64_t steps = e->second - k;
      // No explicit value came before it, so the position in the list is the value.
      if (en.values[k].value.empty()) return MakeInt(e->second, 32, false);
      auto v = EvaluateTokens(Tokenize(en.values[k].value), depth + 1);
      if (!v || v->isFloat) return std::nullopt;
      // For `enum { A = 5, B, C }` and C, k goes back to 0, steps is 2 and the result is 7, with
      // the type that the 5 has.
      return MakeInt(v->Unsigned() + steps, v->width, v->isUnsigned);
    }
    if (const Macro* m = FindMacro(name)) return EvaluateTokens(Tokenize(m->body), depth + 1);
    return std::nullopt;
  };
  // Turns the words between the parentheses of a possible cast into a width and a sign. Returning
  // a plain Arithmetic{} says that it is no cast the evaluator can do.
  const Evaluator::Cast cast = [&](const std::vector<Token>& words) {
    Type t;
    bool builtin = false, isUnsigned = false, isSigned = false;
    int longs = 0;
    std::string word;
    for (const Token& w : words) {
      if (IsQualifier(w.text)) continue;
      if (IsBuiltinWord(w.text)) {
        builtin = true;
        if (w.text == "unsigned")
          isUnsigned = true;
        else if (w.text == "signed")
          isSigned = true;
        else if (w.text == "long")
          ++longs;
        else if (w.text != "int")
          word = std::string(w.text);
      } else {
        if (!t.base.empty()) return Arithmetic{};
        t.base = std::string(w.text);
      }
    }
    if (builtin) {
      if (!t.base.empty()) return Arithmetic{};
      // Rebuilds the spelling that ArithmeticOf knows, whatever the order of the words: `long
      // unsigned int` counts one long, ignores `int`, and becomes "unsigned long".
      std::string name = word.empty() ? (longs >= 2 ? "long long" : longs == 1 ? "long" : "int") : word;
      if (word == "char" && isSigned) name = "signed char";
      if (word == "double" && longs) name = "long double";
      if (isUnsigned && word != "float" && word != "double") name = "unsigned " + name;
      return ArithmeticOf(name);
    }
    Type r = Resolve(t);
    // A typedef of a pointer is refused, so an expression such as `(HANDLE)-1` yields no integer
    // constant.
    if (!r.derived.empty()) return Arithmetic{};
    if (r.base.rfind("enum ", 0) == 0) return ArithmeticOf("int");
    return ArithmeticOf(r.base);
  };
  return Evaluator(tokens, names, cast).Run();
}

std::optional<Value> Declarations::Evaluate(std::string_view expression) const {
  return EvaluateTokens(Tokenize(expression), 0);
}

std::optional<Value> Declarations::EnumeratorValue(std::string_view name) const {
  // Tested first because Evaluate would also accept the name of a macro.
  if (!FindEnumerator(name)) return std::nullopt;
  const std::string text(name);
  return Evaluate(text);
}

// ---- Handles the metadata flattens ------------------------------------------------------------

namespace {

// 0 for `void*`, 1 for `void**`, -1 for anything else.
int VoidPointerDepth(const Json& t) {
  // Starts at -1 so that the first pointer brings it to 0. PointerTo, PointerTo, Void gives 1, and
  // Void without a pointer stays at -1 and is refused.
  int depth = -1;
  const Json* at = &t;
  while (at->is_object() && at->value("Kind", "") == "PointerTo") {
    ++depth;
    at = &(*at)["Child"];
  }
  if (depth < 0 || depth > 1 || at->value("Kind", "") != "Native" || at->value("Name", "") != "Void") return -1;
  return depth;
}

}  // namespace

std::vector<FlattenedHandle> FlattenedHandles(const std::vector<Namespace>& namespaces, const Declarations& c) {
  std::vector<FlattenedHandle> out;
  // A function can turn up in more than one namespace; the pair of name and position lets it be
  // reported once.
  std::set<std::pair<std::string, int>> seen;
  auto handleOf = [&](const Type& t, int pointers, std::string* handle) {
    // The count of leading pointers must match, and no other layer may lie below them, so arrays
    // and functions drop out. A metadata `void*` pairs with the bare handle typedef, and `void**`
    // with a pointer to it.
    if (t.Pointers() != pointers || static_cast<int>(t.derived.size()) != pointers) return false;
    if (!c.IsHandleTypedef(t.base)) return false;
    *handle = t.base;
    return true;
  };
  for (const Namespace& ns : namespaces) {
    for (const Json& fn : ns.doc["Functions"]) {
      const std::string name = fn["Name"].get<std::string>();
      const Function* cf = c.FindFunction(name);
      // The name may be a macro for the real function, as CreateFile is for CreateFileW in the
      // Windows headers, so the macro's body is tried as a name.
      if (!cf)
        if (const Macro* m = c.FindMacro(name)) cf = c.FindFunction(m->body);
      // Parameters are matched by position, which means nothing when the counts differ.
      if (!cf || cf->params.size() != fn["Params"].size()) continue;
      std::string dll = fn.value("DllImport", "");
      // The argument is unsigned char because tolower is undefined for negative values.
      std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char ch) { return std::tolower(ch); });
      // Position -1 stands for the return value; parameters count from 0.
      auto consider = [&](int index, const Json& type, const Type& ctype, const std::string& param) {
        const int depth = VoidPointerDepth(type);
        std::string handle;
        if (depth < 0 || !handleOf(ctype, depth, &handle)) return;
        // Marked as seen after the types have matched. Marking earlier would let a namespace
        // without a match hide a later one that has it.
        if (!seen.insert({name, index}).second) return;
        out.push_back({dll, name, index, param, ctype.Spelling(), handle, depth});
      };
      consider(-1, fn["ReturnType"], cf->result, "");
      for (size_t i = 0; i < cf->params.size(); ++i)
        consider(static_cast<int>(i), fn["Params"][i]["Type"], cf->params[i].type,
                 fn["Params"][i]["Name"].get<std::string>());
    }
  }
  return out;
}

}  // namespace catgen::c
