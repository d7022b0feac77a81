/*
 * Turns preprocessed GDI+ headers into one metadata namespace in JSON: constants, functions, types
 * and A/W aliases. Preprocess runs the headers as C for i686, C for x86-64 and C++ for i686; Build
 * passes the three texts to a Builder, which reads the C ones as declarations and the C++ one as
 * tokens. The C++ wrappers' calls supply parameter names and null defaults that the flat
 * prototypes lack. Converting a type also records the callbacks and opaque pointers it meets, so
 * types are written last. A declaration whose types cannot be converted is left out with a note;
 * an overlay entry that matches nothing throws.
 */
#include "gdiplus.hpp"

#include <future>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "toolchain.hpp"

namespace catgen::gdiplus {

// Written as the `Api` of references to GDI+ types. ParamAttrs compares against the same text to
// recognise an object, so both uses must keep sharing this constant.
const char* const kNamespace = "Graphics.GdiPlus";
const char* const kInclude = "#include <gdiplus.h>\n";

namespace {

using c::Declarations;
using c::Derived;
using c::Token;
using c::TokenKind;
using c::Type;

// Needs forward slashes and the folder name in lower case with a slash on both sides; a path that
// merely begins with `gdiplus/` does not match.
bool IsGdiPlusFile(const std::string& path) { return path.find("/gdiplus/") != std::string::npos; }

std::string Lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for a negative char value other
  // than EOF.
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

Json Native(const char* name) { return Json{{"Kind", "Native"}, {"Name", name}}; }
Json PointerTo(Json child) { return Json{{"Kind", "PointerTo"}, {"Child", std::move(child)}}; }
// `api` is the namespace that holds the type. `parents` is filled only for a type nested in a
// record, with the names of the nested types around it.
Json ApiRef(const std::string& name, const std::string& api, const char* target = "Default",
            Json parents = Json::array()) {
  return Json{
      {"Kind", "ApiRef"}, {"Name", name}, {"TargetKind", target}, {"Api", api}, {"Parents", std::move(parents)}};
}

// Digits and underscores are neutral, but one letter is required: `ARGB` and `X1` pass, `Rect`,
// `12` and the empty string do not.
bool IsUpperWord(const std::string& s) {
  bool letter = false;
  for (char ch : s) {
    if (std::islower(static_cast<unsigned char>(ch))) return false;
    if (std::isalpha(static_cast<unsigned char>(ch))) letter = true;
  }
  return letter;
}

// "GpGraphics" -> "Graphics", "CGpEffect" -> "Effect".
std::string WithoutGdiPlusPrefix(const std::string& s) {
  for (const char* prefix : {"CGp", "Gp"}) {
    const size_t n = std::char_traits<char>::length(prefix);
    // The capital after the prefix shows that a new word starts there, so `Gpx` would stay whole.
    // The size test comes first because it keeps `s[n]` in range.
    if (s.size() > n && s.compare(0, n, prefix) == 0 && std::isupper(static_cast<unsigned char>(s[n])))
      return s.substr(n);
  }
  return s;
}

std::string LowerFirst(std::string s) {
  // An all-capital word is lowered whole: `ARGB` becomes `argb`, not `aRGB`, while `GraphicsPath`
  // becomes `graphicsPath`.
  if (IsUpperWord(s)) return Lower(s);
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// Names within one parameter list made unique: a repeat gets 2, 3, ... (ignoring case).
void Unique(std::vector<std::string>& names) {
  // Holds lower-case spellings, both of names kept and of names made here. For `x`, `X`, `x2` the
  // first stays, the second becomes `X2`, and the third, now taken, becomes `x22`. Order and count
  // do not change, so callers can go on indexing by parameter.
  std::set<std::string> used;
  for (std::string& n : names) {
    if (used.insert(Lower(n)).second) continue;
    for (int k = 2;; ++k)
      if (used.insert(Lower(n + std::to_string(k))).second) {
        n += std::to_string(k);
        break;
      }
  }
}

// The names the C++ wrappers of gdiplus.h pass to each flat function, by position:
// `DllExports::GdipDrawLineI(nativeGraphics, pen ? pen->nativePen : NULL, x1, y1, x2, y2)`
// names graphics, pen, x1, y1, x2, y2. An argument that is no such name (a literal, an
// enumerator, an expression) names nothing.
class WrapperNames {
 public:
  WrapperNames(const std::vector<Token>& tokens, const Declarations& c) : c_(c) {
    // Must run before the loop below, which looks up the calling method in methods_ and its
    // defaults in nullDefaults_.
    FindMethods(tokens);
    for (size_t i = 0; i + 3 < tokens.size(); ++i) {
      if (tokens[i].text != "DllExports" || tokens[i + 1].text != "::" || tokens[i + 2].kind != TokenKind::Identifier ||
          tokens[i + 3].text != "(")
        continue;
      const std::string function(tokens[i + 2].text);
      // Starts with one empty argument, so a call without arguments gives one empty token list,
      // for which NameOf returns "".
      std::vector<std::vector<Token>> args(1);
      int depth = 0;
      size_t j = i + 4;
      for (; j < tokens.size(); ++j) {
        const std::string_view t = tokens[j].text;
        // Only a comma at depth 0 separates arguments; one inside a nested call or an initialiser
        // stays with its argument. The closing bracket that arrives at depth 0 is the call's own.
        if (t == "(" || t == "[" || t == "{") ++depth;
        if (t == ")" || t == "]" || t == "}") {
          if (depth == 0) break;
          --depth;
        }
        if (t == "," && depth == 0)
          args.emplace_back();
        else
          args.back().push_back(tokens[j]);
      }
      std::vector<std::string>& names = names_[function];
      // Several wrappers may call the same function. The list grows to the longest call seen, and
      // for each position the first call that yields a name wins; later calls only fill gaps.
      if (names.size() < args.size()) names.resize(args.size());
      for (size_t k = 0; k < args.size(); ++k)
        if (names[k].empty()) names[k] = NameOf(args[k]);
      // An argument that is a parameter of the calling method which a declaration of that
      // method defaults to NULL: `Image::Save(..., encoderParams = NULL)` passes it on.
      std::vector<bool>& optional = optional_[function];
      // Flags are only ever set, so one wrapper passing on a NULL-defaulted parameter is enough.
      // The argument must be that bare identifier: with a cast or a `&` in front it is more than
      // one token and does not count.
      if (optional.size() < args.size()) optional.resize(args.size());
      if (const Method* caller = Enclosing(i))
        for (size_t k = 0; k < args.size(); ++k)
          if (args[k].size() == 1 && args[k][0].kind == TokenKind::Identifier &&
              nullDefaults_.count({caller->name, std::string(args[k][0].text)}))
            optional[k] = true;
      // Goes on after the call's closing parenthesis, so tokens inside its arguments are not
      // scanned as calls of their own.
      i = j;
    }
  }

  // Whether some wrapper passes its NULL-defaulted argument as parameter `index` of `function`.
  bool DefaultsToNull(const std::string& function, size_t index) const {
    // A function that no wrapper calls, or an index past its longest call, counts as not
    // defaulted.
    auto it = optional_.find(function);
    return it != optional_.end() && index < it->second.size() && it->second[index];
  }

  // The wrappers' name for parameter `index` of `function`, or "".
  std::string Name(const std::string& function, size_t index) const {
    auto it = names_.find(function);
    return it == names_.end() || index >= it->second.size() ? "" : it->second[index];
  }

 private:
  std::string NameOf(std::vector<Token> arg) const {
    // Casts, parentheses, & and * in front: `(GpLineGradient*) nativeBrush`, `&nativeImage`.
    size_t at = 0;
    // Strips prefixes until a token that is none of them. `(GpLineGradient*) nativeBrush` has its
    // `)` at token 3, so `at` jumps to 4, the identifier, which ends up as `brush`. In `pen ?
    // pen->nativePen : NULL` nothing is stripped and the first identifier, `pen`, is the name.
    for (;;) {
      if (at < arg.size() && (arg[at].text == "&" || arg[at].text == "*")) {
        ++at;
      } else if (at < arg.size() && arg[at].text == "(") {
        size_t close = at + 1;
        while (close < arg.size() && arg[close].text != ")") ++close;
        // A parenthesis is a cast only if it holds nothing but type-like tokens and something
        // follows it. `(pen)` on its own therefore is no cast: only the opening parenthesis is
        // skipped and `pen` is still found.
        const bool cast = close + 1 < arg.size() && close > at + 1 &&
                          std::all_of(arg.begin() + at + 1, arg.begin() + close, [](const Token& t) {
                            return t.kind == TokenKind::Identifier || t.text == "*" || t.text == "::";
                          });
        if (cast) {
          at = close + 1;
        } else {
          ++at;  // an opening parenthesis around the rest
        }
      } else {
        break;
      }
    }
    if (at >= arg.size() || arg[at].kind != TokenKind::Identifier) return "";
    std::string name(arg[at].text);
    const std::string_view next = at + 1 < arg.size() ? arg[at + 1].text : "";
    // `this->nativeImage` is named after the member. For `a.b` the member is appended unless it is
    // called: `rect.GetLeft()` gives just `rect`.
    if (name == "this" && next == "->" && at + 2 < arg.size())
      name = std::string(arg[at + 2].text);
    else if (next == "." && at + 2 < arg.size() && !(at + 3 < arg.size() && arg[at + 3].text == "("))
      name += std::string(arg[at + 2].text);  // `destRect.X` -> destRectX
    // A constant tells what one call passes, not what the parameter is. Returning "" leaves the
    // position open for another wrapper's call to name.
    if (name == "__null" || name == "NULL" || name == "TRUE" || name == "FALSE" || c_.FindEnumerator(name) ||
        c_.FindMacro(name))
      return "";
    // `nativeGraphics` is the wrapper's handle of the graphics.
    if (name.size() > 6 && name.compare(0, 6, "native") == 0 && std::isupper(static_cast<unsigned char>(name[6])))
      name = LowerFirst(name.substr(6));
    return name;
  }

  // A method definition of the wrappers: its name and the tokens of its body.
  struct Method {
    std::string name;
    size_t begin = 0, end = 0;
  };

  // `open` must be the index of a `(` or `{`. Only that kind of bracket is counted, and an
  // unclosed one gives tokens.size(), which callers use as an end or as a sign to stop.
  static size_t Matching(const std::vector<Token>& tokens, size_t open) {
    const std::string_view o = tokens[open].text, c = o == "(" ? ")" : "}";
    int depth = 0;
    for (size_t j = open; j < tokens.size(); ++j) {
      if (tokens[j].text == o) ++depth;
      if (tokens[j].text == c && --depth == 0) return j;
    }
    return tokens.size();
  }

  // The wrappers' method declarations and definitions (after the flat API's namespace):
  // which parameters default to NULL (`const EncoderParameters *encoderParams = NULL`, NULL
  // being `__null` to g++), by method name, and where each definition's body lies.
  void FindMethods(const std::vector<Token>& tokens) {
    size_t i = 0;
    while (i < tokens.size() && tokens[i].text != "DllExports") ++i;
    for (; i + 1 < tokens.size(); ++i) {
      // The scan does not jump over parameter lists or bodies, so calls and statements inside
      // methods come through here as well as the declarations.
      if (tokens[i].kind != TokenKind::Identifier || tokens[i + 1].text != "(") continue;
      const size_t close = Matching(tokens, i + 1);
      if (close >= tokens.size()) break;
      const std::string name(tokens[i].text);
      // Each parameter's name is its last identifier before `=`; NULL after `=` defaults it.
      std::string last;
      bool afterEquals = false;
      // For `const EncoderParameters *encoderParams = NULL`, `last` moves from the type's name to
      // `encoderParams` and is then frozen by the `=`. The comma or closing parenthesis resets
      // both variables for the next parameter.
      for (size_t j = i + 2; j <= close; ++j) {
        const std::string_view t = tokens[j].text;
        if (t == "," || j == close) {
          afterEquals = false;
          last.clear();
        } else if (t == "=") {
          afterEquals = true;
          // The null constant must be the whole default, so a comma or the closing parenthesis has
          // to follow it. `j + 1 < close` keeps `tokens[j + 2]` in range.
          if (j + 1 < close && (tokens[j + 1].text == "__null" || tokens[j + 1].text == "NULL") &&
              (tokens[j + 2].text == "," || j + 2 == close) && !last.empty())
            nullDefaults_.insert({name, last});
        } else if (!afterEquals && tokens[j].kind == TokenKind::Identifier) {
          last = std::string(t);
        }
      }
      size_t body = close + 1;
      while (body < tokens.size() && tokens[body].text == "const") ++body;
      // `if (...) {` looks just like a definition `Name(...) {`. Without this list, statement
      // blocks would count as methods and hide the real one from Enclosing, which takes the
      // innermost body.
      const bool statement = name == "if" || name == "for" || name == "while" || name == "switch" || name == "catch";
      if (!statement && body < tokens.size() && tokens[body].text == "{")
        methods_.push_back({name, body, Matching(tokens, body)});
    }
  }

  // The innermost method definition whose body holds token `at`.
  const Method* Enclosing(size_t at) const {
    // Of all bodies around `at`, the one that begins last is the innermost. The result points into
    // methods_, which no longer changes once FindMethods has run, and is null outside any method
    // body.
    const Method* found = nullptr;
    for (const Method& m : methods_)
      if (m.begin < at && at < m.end && (!found || m.begin > found->begin)) found = &m;
    return found;
  }

  // Held by reference, so the declarations must outlive this object.
  const Declarations& c_;
  std::map<std::string, std::vector<std::string>> names_;
  std::map<std::string, std::vector<bool>> optional_;
  // Keyed by the method's unqualified name, since a default usually stands on the declaration
  // inside the class while the call stands in a definition elsewhere. Overloads of one name share
  // their entries.
  std::set<std::pair<std::string, std::string>> nullDefaults_;  // (method, parameter)
  std::vector<Method> methods_;
};

// Holds the state of one conversion and is good for one Run, which moves result_ out. References
// to types made anywhere in the conversion go through Ref, AnyRef and BaseRef, which also collect
// what Types has to define. Functions that return std::optional or a null Json report failure that
// way and put the reason in `why`.
class Builder {
 public:
  Builder(const Sources& sources, const std::vector<Namespace>& metadata, const Mends& mends)
      : c86_(sources.c86),
        c64_(sources.c64),
        cxxTokens_(c::Tokenize(sources.cxx)),
        wrappers_(cxxTokens_, c86_),
        mends_(mends) {
    for (const Namespace& ns : metadata) {
      for (const Json& t : ns.doc["Types"]) {
        // emplace keeps the first entry, so when a type name occurs more than once in the
        // metadata, the first namespace in the list is the one referred to.
        const std::string name = t["Name"].get<std::string>();
        metadataTypes_.emplace(name, std::make_pair(ns.name, t["Kind"].get<std::string>()));
        metadataLower_.emplace(Lower(name), ns.name + "." + name);
      }
    }
    for (const std::string& p : c86_.Problems()) result_.notes.push_back("not read (C, i686): " + p);
    for (const std::string& p : c64_.Problems()) result_.notes.push_back("not read (C, x86-64): " + p);
    // Needs the metadata maps filled above to detect clashes, and has to finish before any
    // BaseRef, which looks names up in recordNames_ and enumNames_.
    NameRecords();
  }

  Result Run() {
    Json doc;
    doc["Constants"] = Constants();
    doc["Functions"] = Functions();
    // Params marks the overlay entries it reaches, so this check works only after Functions. An
    // entry whose function was left out before its parameters were read also throws, which keeps a
    // stale overlay from passing unnoticed.
    for (const auto* mends : {&mends_.names, &mends_.optional})
      for (const auto& [function, list] : *mends)
        if (!mended_.count(function)) throw std::runtime_error("overlay: no GDI+ function " + function);
    // Types last: converting the functions marked the ones they use.
    doc["Types"] = Types();
    doc["UnicodeAliases"] = UnicodeAliases(doc["Functions"]);
    result_.ns.name = kNamespace;
    result_.ns.doc = std::move(doc);
    result_.functions = static_cast<int>(result_.ns.doc["Functions"].size());
    return std::move(result_);
  }

 private:
  // ---- Names of records and enumerations.

  const c::Typedef* OwnedTypedef(const std::string& name) const {
    // Null both for an unknown name and for a typedef that comes from a header outside the GDI+
    // folder.
    const c::Typedef* t = c86_.FindTypedef(name);
    return t && IsGdiPlusFile(c86_.File(t->file)) ? t : nullptr;
  }

  // `typedef void GpImage;`: an object GDI+ hands out. GpPathData is the caller's PathData
  // record instead (the C++ wrapper casts a PathData* to it).
  bool IsObject(const std::string& name) const {
    // Looks at the typedef's own type without resolving it. A typedef of `void*` has a derivation
    // and so is no object; BaseRef treats it as an opaque pointer.
    const c::Typedef* t = OwnedTypedef(name);
    return t && t->type.base == "void" && t->type.derived.empty() && name != "GpPathData";
  }

  // A record takes the first typedef that names it, unless that name equals a metadata
  // type's ignoring case (Point, POINT): then the next one (GpPoint). Enumerations take
  // their tag, Status the name GDI+ documents (C calls it GpStatus).
  void NameRecords() {
    std::map<std::string, std::vector<std::string>> candidates;  // "struct Rect" -> {"Rect", "GpRect"}
    for (const c::Typedef& t : c86_.Typedefs()) {
      if (!IsGdiPlusFile(c86_.File(t.file))) continue;
      // Resolving first lets a typedef of a typedef count for the final record too. Typedefs of
      // pointers to a record have a derivation and are no candidates. Header order decides which
      // name comes first.
      const Type r = c86_.Resolve(t.type);
      if (r.derived.empty()) candidates[r.base].push_back(t.name);
    }
    for (const c::Record& r : c86_.Records()) {
      if (!r.complete || !IsGdiPlusFile(c86_.File(r.file)) || r.tag[0] == '<') continue;
      const std::string base = (r.isUnion ? "union " : "struct ") + r.tag;
      std::vector<std::string> names = candidates[base];
      if (names.empty()) names.push_back(r.tag);
      // If the candidates are `Point` and `GpPoint` and the metadata has `POINT`, then `point` is
      // found in metadataLower_ and `gppoint` is not, so `GpPoint` is chosen. If every candidate
      // clashes, the first one stays and a note reports it.
      std::string chosen = names[0];
      for (const std::string& n : names)
        if (!metadataLower_.count(Lower(n))) {
          chosen = n;
          break;
        }
      if (auto clash = metadataLower_.find(Lower(chosen)); clash != metadataLower_.end())
        result_.notes.push_back("record " + chosen + " shares its name, ignoring case, with " + clash->second);
      else if (chosen != names[0])
        result_.notes.push_back("record " + chosen + " named so, not " + names[0] + ", which is " +
                                metadataLower_.at(Lower(names[0])) + " ignoring case");
      // The key is the C spelling with its keyword, as Resolve leaves it in a type's base, so
      // BaseRef can look it up directly.
      recordNames_[base] = chosen;
      if (chosen != r.tag && !c86_.FindTypedef(chosen)) result_.cNames[chosen] = base;
    }
    for (const c::Enum& e : c86_.Enums()) {
      if (!e.complete || !IsGdiPlusFile(c86_.File(e.file))) continue;
      std::string name = e.tag;
      // Such a tag is no usable name, so the first typedef of the enumeration supplies one. The
      // map key below still uses the tag, because resolved types refer to it that way.
      if (name[0] == '<') {
        const auto& names = candidates["enum " + e.tag];
        if (names.empty()) continue;  // values only: they become constants
        name = names[0];
      }
      if (name == "GpStatus") {
        name = "Status";
        result_.cNames[name] = "GpStatus";
      }
      enumNames_["enum " + e.tag] = name;
    }
  }

  // ---- Types.

  // 32 bits in the i686 headers and 64 in the x86-64 ones: ULONG_PTR, size_t, INT_PTR.
  std::optional<bool> PointerSized(const std::string& name) const {
    // The value returned is the signedness, true for unsigned; whether the type is pointer-sized
    // is told by there being a value at all. The test compares the spellings of the two resolved
    // base types, so a type spelled alike on both architectures, or a pointer on either, gives
    // nothing.
    const Type a = c86_.Resolve(Type{name, false, false, {}}), b = c64_.Resolve(Type{name, false, false, {}});
    if (!a.derived.empty() || !b.derived.empty() || a.base == b.base) return std::nullopt;
    const bool isUnsigned = a.base.rfind("unsigned ", 0) == 0;
    return isUnsigned;
  }

  bool IsTextChar(const std::string& name, const char* typedefName, const char* builtin) const {
    if (name == builtin) return true;
    // Walking the chain lets a typedef built on WCHAR or CHAR count as text as well. `BYTE` ends
    // at `unsigned char`, which matches neither, so a `BYTE*` remains a pointer to data.
    for (const std::string& t : c86_.TypedefChain(name))
      if (t == typedefName || t == builtin) return true;
    return false;
  }

  static std::optional<Json> NativeOf(const std::string& builtin) {
    // Sizes are those of Windows, where `long` has 4 bytes on both architectures. Plain `char`
    // maps to Byte; as a pointer target it never gets here, since AnyRef has turned it into PSTR.
    static const std::map<std::string, const char*> natives = {
        {"void", "Void"},           {"char", "Byte"},
        {"signed char", "SByte"},   {"unsigned char", "Byte"},
        {"short", "Int16"},         {"unsigned short", "UInt16"},
        {"int", "Int32"},           {"long", "Int32"},
        {"unsigned int", "UInt32"}, {"unsigned long", "UInt32"},
        {"long long", "Int64"},     {"unsigned long long", "UInt64"},
        {"float", "Single"},        {"double", "Double"},
    };
    auto it = natives.find(builtin);
    if (it == natives.end()) return std::nullopt;
    return Native(it->second);
  }

  // The metadata's reference to C type `t`; nothing, with `why`, when none fits.
  std::optional<Json> Ref(const Type& t, std::string* why) {
    // `why` is written only on failure, so callers test the returned optional and not the text.
    std::optional<Json> ref = AnyRef(t, why);
    if (ref && (*ref)["Kind"] == "Incomplete") {
      *why = "struct " + (*ref)["Name"].get<std::string>() + " by value, which no header defines";
      return std::nullopt;
    }
    return ref;
  }

  // As Ref, but an incomplete struct the metadata lacks comes back as Kind "Incomplete",
  // which only a pointer can take (it becomes `void*`).
  std::optional<Json> AnyRef(const Type& t, std::string* why) {
    if (t.derived.empty()) return BaseRef(t.base, why);
    // The first derivation is the outermost. For `GpBitmap **` it is a pointer to `GpBitmap *`,
    // which in turn becomes an ApiRef to the object, so the result is PointerTo(ApiRef GpBitmap):
    // one star is absorbed by the object reference.
    const Derived& d = t.derived[0];
    const Type inner = t.Inner();
    if (d.kind == Derived::Pointer) {
      std::optional<Json> child;
      if (inner.derived.empty()) {
        // Objects must be caught here, at their pointer, because BaseRef refuses them by value.
        // The entry in objects_ is what lets ParamAttrs recognise a pointer to such a reference as
        // an output.
        if (IsObject(inner.base)) {
          objects_.insert(inner.base);
          return ApiRef(inner.base, kNamespace);
        }
        if (IsTextChar(inner.base, "WCHAR", "wchar_t")) return ApiRef("PWSTR", "Foundation");
        if (IsTextChar(inner.base, "CHAR", "char")) return ApiRef("PSTR", "Foundation");
        child = inner.base == "GpPathData" ? BaseRef("struct PathData", why) : BaseRef(inner.base, why);
        if (!child) return std::nullopt;
        // A COM interface reference is a pointer already: `IStream*` is ApiRef IStream.
        if ((*child)["Kind"] == "ApiRef" && (*child)["TargetKind"] == "Com") return child;
        // The layout of such a struct is unknown, but a pointer to it has a known size, so the
        // reference degrades to `void*`.
        if ((*child)["Kind"] == "Incomplete") return PointerTo(Native("Void"));
      } else if (inner.derived[0].kind == Derived::Function) {
        *why = "a function pointer without a typedef name";
        return std::nullopt;
      } else {
        child = Ref(inner, why);
        if (!child) return std::nullopt;
      }
      return PointerTo(std::move(*child));
    }
    if (d.kind == Derived::Array) {
      long long count = 1;
      Type element = t;
      // Consecutive dimensions are folded into one count: a member declared `[5][5]` becomes one
      // array of 25 elements. Each size must evaluate to a positive integer.
      while (!element.derived.empty() && element.derived[0].kind == Derived::Array) {
        const std::optional<c::Value> n = c86_.Evaluate(element.derived[0].size);
        if (!n || n->isFloat || n->Signed() <= 0) {
          *why = "an array size that is no constant: [" + element.derived[0].size + "]";
          return std::nullopt;
        }
        count *= n->Signed();
        element = element.Inner();
      }
      std::optional<Json> child = Ref(element, why);
      if (!child) return std::nullopt;
      return Json{{"Kind", "Array"}, {"Shape", {{"Size", count}}}, {"Child", std::move(*child)}};
    }
    *why = "a function type";
    return std::nullopt;
  }

  std::optional<Json> MetadataRef(const std::string& name) const {
    // Case matters here, unlike in the clash test of NameRecords, because a reference must use the
    // metadata's own spelling.
    auto it = metadataTypes_.find(name);
    if (it == metadataTypes_.end()) return std::nullopt;
    const std::string& kind = it->second.second;
    return ApiRef(name, it->second.first,
                  kind == "Com"               ? "Com"
                  : kind == "FunctionPointer" ? "FunctionPointer"
                                              : "Default");
  }

  std::optional<Json> BaseRef(const std::string& base, std::string* why) {
    for (const char* keyword : {"struct ", "union ", "enum "}) {
      if (base.rfind(keyword, 0) != 0) continue;
      const std::string tag = base.substr(std::char_traits<char>::length(keyword));
      // The namespace's own enumerations and records are tried before the metadata, so a GDI+ type
      // wins over a metadata type of the same name.
      if (auto it = enumNames_.find(base); it != enumNames_.end()) return ApiRef(it->second, kNamespace);
      if (auto it = recordNames_.find(base); it != recordNames_.end()) return ApiRef(it->second, kNamespace);
      if (auto m = MetadataRef(tag)) return m;
      // An enumeration found nowhere is still a 4-byte integer in C, so it can be passed as Int32
      // without its names.
      if (keyword[0] == 'e') return Native("Int32");
      const c::Record* r = c86_.FindRecord(tag);
      // Only a record without a body becomes Incomplete. One that is complete but known to neither
      // side fails instead, as it could not be described here.
      if (!r || !r->complete) return Json{{"Kind", "Incomplete"}, {"Name", tag}};
      *why = base + " is neither a GDI+ record nor a metadata type";
      return std::nullopt;
    }
    std::string current = base;
    // Follows one typedef per turn. The limit guarantees an end; whatever name is then current
    // goes to NativeOf and fails there unless it is a built-in type.
    for (int hop = 0; hop < 32; ++hop) {
      // Tested on every hop and before any typedef lookup, so that aliases of these names end here
      // too and are not resolved to the struct behind them.
      if (current == "GUID" || current == "CLSID" || current == "IID") return Native("Guid");
      const c::Typedef* t = c86_.FindTypedef(current);
      if (t && IsGdiPlusFile(c86_.File(t->file))) {
        const Type r = c86_.Resolve(t->type);
        if (IsObject(current)) {
          *why = current + " by value";
          return std::nullopt;
        }
        if (r.derived.empty() &&
            (r.base.rfind("struct ", 0) == 0 || r.base.rfind("union ", 0) == 0 || r.base.rfind("enum ", 0) == 0))
          return BaseRef(r.base, why);
        // Exactly two derivations mean a pointer to a function whose result is a plain type.
        // FunctionPointerJson relies on this shape for every name put into callbacks_.
        if (r.derived.size() == 2 && r.derived[0].kind == Derived::Pointer && r.derived[1].kind == Derived::Function) {
          callbacks_.insert(current);
          return ApiRef(current, kNamespace, "FunctionPointer");
        }
        if (r.derived.size() == 1 && r.derived[0].kind == Derived::Pointer && r.base == "void") {
          // DrawImageAbort, DebugEventProc: callbacks that these headers give as void*.
          opaquePointers_.insert(current);
          return ApiRef(current, kNamespace);
        }
        if (!t->type.derived.empty()) return Ref(t->type, why);  // ColorChannelLUT: BYTE[256]
        current = t->type.base;                                  // REAL, ARGB, PixelFormat: on to the scalar
        continue;
      }
      // The metadata is asked before the typedef is opened, so a type it knows, such as a handle,
      // keeps its name and is not reduced to the pointer or integer behind it.
      if (auto m = MetadataRef(current)) return m;
      if (!t) break;
      // The condition asks whether there is a value, which is also the case for `false`, a signed
      // type. This has to come before following the typedef, which would lead to the 32-bit type
      // of the i686 headers.
      if (auto isUnsigned = PointerSized(current)) return Native(*isUnsigned ? "UIntPtr" : "IntPtr");
      // Stops at the character type; followed further, the typedef would end at a 16-bit integer
      // and lose its meaning as text.
      if (current == "WCHAR" || current == "wchar_t") return Native("Char");
      if (!t->type.derived.empty()) return Ref(t->type, why);
      current = t->type.base;
      if (current.rfind("struct ", 0) == 0 || current.rfind("union ", 0) == 0 || current.rfind("enum ", 0) == 0)
        return BaseRef(current, why);
    }
    if (auto n = NativeOf(current)) return n;
    *why = "the type " + current + " has no counterpart";
    return std::nullopt;
  }

  // ---- Parameters.

  // What the prototype says of a parameter: a pointer to const data is In; a pointer to an
  // object (`GpBitmap **`) is where the function puts one it makes; other pointers to
  // data may be read and written. Values, objects and interfaces are In.
  Json ParamAttrs(const Type& t, const Json& ref) const {
    const bool text =
        ref["Kind"] == "ApiRef" && ref["Api"] == "Foundation" && (ref["Name"] == "PWSTR" || ref["Name"] == "PSTR");
    // A reference to an object such as `GpGraphics*` has Kind ApiRef although it is a pointer in
    // C, so it leaves here as In.
    if (ref["Kind"] != "PointerTo" && !text) return Json::array({"In"});
    // A typedef of a pointer (LPBYTE) is read through.
    const Type inner = (t.derived.empty() ? c86_.Resolve(t) : t).Inner();
    // The const that counts is that of the thing pointed to. In `const T **` that thing is a
    // pointer which is not const itself, so the parameter is not marked Const.
    const bool isConst = inner.derived.empty() ? inner.isConst : inner.derived[0].isConst;
    if (isConst) return Json::array({"In", "Const"});
    // PWSTR and PSTR have no Child: the reference itself stands for the pointer.
    const Json& child = ref.contains("Child") ? ref["Child"] : ref;
    const bool toObject = child["Kind"] == "ApiRef" &&
                          ((child["Api"] == kNamespace && objects_.count(child["Name"].get<std::string>())) ||
                           child["TargetKind"] == "Com");
    if (!text && toObject) return Json::array({"Out"});
    return Json::array({"In", "Out"});
  }

  std::optional<Json> Params(const std::string& function, const std::vector<c::Param>& params, std::string* why,
                             bool fromWrappers) {
    // Names are gathered first and written into `out` only after Unique has seen the whole list,
    // since a name may have to change because of an earlier one. Sources are tried in order: the
    // prototype, the overlay, the wrappers, the type. Callbacks (`fromWrappers` false) use only
    // the first and last.
    std::vector<std::string> names;
    std::vector<size_t> byTypeAt;  // the parameters named by the type rule
    Json out = Json::array();
    const auto mendedNames = fromWrappers ? mends_.names.find(function) : mends_.names.end();
    if (mendedNames != mends_.names.end()) {
      // Overlay names are matched by position, so a differing count would shift names onto the
      // wrong parameters.
      if (mendedNames->second.size() != params.size())
        throw std::runtime_error("overlay: " + function + " takes " + std::to_string(params.size()) +
                                 " parameters, the overlay names " + std::to_string(mendedNames->second.size()));
      mended_.insert(function);
    }
    for (size_t i = 0; i < params.size(); ++i) {
      // The adjusted type decides the reference and attributes, while NameFromType below gets the
      // type as declared.
      const Type t = params[i].type.AsParameter();
      std::optional<Json> ref = Ref(t, why);
      if (!ref) {
        *why = "parameter " + std::to_string(i + 1) + ": " + *why;
        return std::nullopt;
      }
      std::string name = params[i].name;
      if (name.empty() && mendedNames != mends_.names.end()) {
        name = mendedNames->second[i];
        ++result_.parametersNamedByOverlay;
      }
      if (name.empty() && fromWrappers) {
        name = wrappers_.Name(function, i);
        if (!name.empty()) ++result_.parametersNamedByWrappers;
      }
      if (name.empty()) {
        name = NameFromType(params[i].type, c86_);
        if (fromWrappers) byTypeAt.push_back(i);
      }
      names.push_back(name);
      Json attrs = ParamAttrs(t, *ref);
      // A pointer the C++ wrappers default to NULL may be null (`encoderParams` of
      // GdipSaveImageToFile); the flat headers do not say so.
      if (fromWrappers && (*ref)["Kind"] == "PointerTo" && wrappers_.DefaultsToNull(function, i)) {
        // Restricted to PointerTo, so objects and strings are not marked even where a wrapper
        // defaults them.
        attrs.push_back("Optional");
        ++result_.optionalFromWrappers;
      }
      out.push_back(Json{{"Name", ""}, {"Type", *ref}, {"Attrs", attrs}});
    }
    Unique(names);
    for (size_t i = 0; i < names.size(); ++i) out[i]["Name"] = names[i];
    // Pointers the overlay says may be null, by their names.
    if (const auto optional = mends_.optional.find(function); fromWrappers && optional != mends_.optional.end()) {
      mended_.insert(function);
      for (const std::string& name : optional->second) {
        // The overlay must spell the final name exactly, after Unique has added its numbers. A
        // name that is absent, or that belongs to something other than a PointerTo parameter,
        // stops the run.
        const auto at = std::find(names.begin(), names.end(), name);
        if (at == names.end() || out[at - names.begin()]["Type"]["Kind"] != "PointerTo")
          throw std::runtime_error("overlay: " + function + " has no pointer parameter " + name);
        Json& attrs = out[at - names.begin()]["Attrs"];
        // The wrappers may have marked the parameter already; testing first keeps `Optional` from
        // appearing twice and the counter from counting it.
        if (std::find(attrs.begin(), attrs.end(), "Optional") == attrs.end()) {
          attrs.push_back("Optional");
          ++result_.optionalFromOverlay;
        }
      }
    }
    // Recorded after Unique, so that the notes show the names as they are written to the document.
    for (size_t i : byTypeAt) typeNamed_[function].push_back(names[i]);
    result_.parametersNamedByType += static_cast<int>(byTypeAt.size());
    return out;
  }

  // Returns a null Json on failure, with `why` saying whether the result or a numbered parameter
  // was the cause.
  Json FunctionJson(const c::Function& f, std::string* why) {
    std::optional<Json> result = Ref(f.result, why);
    if (!result) {
      *why = "result: " + *why;
      return nullptr;
    }
    std::optional<Json> params = Params(f.name, f.params, why, true);
    if (!params) return nullptr;
    return Json{{"Name", f.name},        {"SetLastError", false},        {"DllImport", "gdiplus.dll"},
                {"ReturnType", *result}, {"ReturnAttrs", Json::array()}, {"Architectures", Json::array()},
                {"Platform", nullptr},   {"Attrs", Json::array()},       {"Params", *params}};
  }

  // Where each C++ declaration of a flat function sits (`Gdiplus::DllExports::`), and the
  // functions only C++ declares (those taking references: GdipEnumerateMetafileDestPoint).
  std::vector<c::Function> CxxOnly(const std::set<std::string>& cFunctions) {
    std::vector<c::Function> extra;
    std::vector<std::string> scopes;  // namespace names; "" for extern "C"; "{" for anything else
    size_t declarationStart = 0;
    for (size_t i = 0; i < cxxTokens_.size(); ++i) {
      const Token& t = cxxTokens_[i];
      // True while only namespaces and `extern "C"` blocks are open. Inside a class or function
      // body the stack holds a `{`, and calls to flat functions there are not mistaken for
      // declarations.
      const bool atNamespaceScope =
          std::all_of(scopes.begin(), scopes.end(), [](const std::string& s) { return s != "{"; });
      if (t.text == "namespace" && i + 2 < cxxTokens_.size() && cxxTokens_[i + 2].text == "{") {
        scopes.push_back(std::string(cxxTokens_[i + 1].text));
        // Moves to the `{` itself, which the loop's increment then passes. Otherwise the brace
        // would be pushed a second time and the closing braces would no longer match the stack.
        i += 2;
        declarationStart = i + 1;
      } else if (t.text == "extern" && i + 2 < cxxTokens_.size() && cxxTokens_[i + 1].kind == TokenKind::String &&
                 cxxTokens_[i + 2].text == "{") {
        // Contributes nothing to a qualified name but needs its own entry, so that its closing
        // brace does not pop the namespace around it.
        scopes.push_back("");
        i += 2;
        declarationStart = i + 1;
      } else if (t.kind == TokenKind::Punct && t.text == "{") {
        scopes.push_back("{");
      } else if (t.kind == TokenKind::Punct && t.text == "}") {
        if (!scopes.empty()) scopes.pop_back();
        declarationStart = i + 1;
      } else if (t.kind == TokenKind::Punct && t.text == ";") {
        declarationStart = i + 1;
      } else if (atNamespaceScope && t.kind == TokenKind::Identifier && i + 1 < cxxTokens_.size() &&
                 cxxTokens_[i + 1].text == "(" && (t.text.rfind("Gdip", 0) == 0) &&
                 !result_.cxxNames.count(std::string(t.text))) {
        // With `Gdiplus`, `DllExports` and an `extern "C"` block open, the prefix is
        // `Gdiplus::DllExports::`.
        std::string qualified;
        for (const std::string& s : scopes)
          if (!s.empty()) qualified += s + "::";
        const std::string name(t.text);
        size_t end = i;
        while (end < cxxTokens_.size() && cxxTokens_[end].text != ";" && cxxTokens_[end].text != "{") ++end;
        if (end >= cxxTokens_.size() || cxxTokens_[end].text != ";") continue;  // a definition, not a flat function
        // Recorded even for functions the C headers declare as well, because the caller needs the
        // qualified name of every flat function; only those C lacks go on to be parsed.
        result_.cxxNames[name] = qualified + name;
        if (cFunctions.count(name)) continue;
        // Read the C++ declaration alone; its types are names the C headers define.
        const char* from = cxxTokens_[declarationStart].text.data();
        const char* to = cxxTokens_[end].text.data() + 1;
        const Declarations one(std::string_view(from, static_cast<size_t>(to - from)));
        // Copies the function, since `one` ends with this iteration. A declaration the parser does
        // not recognise adds nothing.
        if (const c::Function* f = one.FindFunction(name)) extra.push_back(*f);
      }
    }
    return extra;
  }

  Json Functions() {
    std::vector<c::Function> functions;
    std::set<std::string> names;
    for (const c::Function& f : c86_.Functions()) {
      if (!IsGdiPlusFile(c86_.File(f.file)) || f.definition) continue;
      if (f.convention != c::Convention::Stdcall) {
        result_.notes.push_back("left out: " + f.name + ": not stdcall");
        continue;
      }
      functions.push_back(f);
      // Collected before conversion, so a C function that is later left out is not taken for one
      // that only C++ declares.
      names.insert(f.name);
      // Both architectures' headers must declare it alike.
      const c::Function* g = c64_.FindFunction(f.name);
      // A difference only leads to a note; the i686 declaration is the one converted.
      bool same = g && g->params.size() == f.params.size();
      for (size_t i = 0; same && i < f.params.size(); ++i)
        same = g->params[i].type.Spelling() == f.params[i].type.Spelling();
      if (!same) result_.notes.push_back("declared otherwise by the x86-64 headers: " + f.name);
    }
    for (c::Function& f : CxxOnly(names)) {
      if (f.convention != c::Convention::Stdcall) continue;
      result_.notes.push_back("declared only by the C++ headers (references read as pointers): " + f.name);
      functions.push_back(std::move(f));
    }
    Json out = Json::array();
    for (const c::Function& f : functions) {
      std::string why;
      Json fn = FunctionJson(f, &why);
      if (fn.is_null()) {
        result_.notes.push_back("left out: " + f.name + ": " + why);
        continue;
      }
      // Functions without a C++ declaration keep their plain name. This relies on CxxOnly having
      // filled in the qualified names above.
      if (!result_.cxxNames.count(f.name)) result_.cxxNames[f.name] = f.name;
      out.push_back(std::move(fn));
    }
    for (const auto& [f, names] : typeNamed_) {
      std::string line = "named by type (no wrapper names them): " + f + ":";
      for (const std::string& n : names) line += " " + n;
      result_.notes.push_back(line);
    }
    return out;
  }

  // ---- Constants.

  Json Constants() {
    Json out = Json::array();
    for (const c::Macro* m : c86_.Macros()) {
      if (!IsGdiPlusFile(c86_.File(m->file))) continue;
      const std::optional<c::Value> v = c86_.Evaluate(m->body);
      if (!v) {
        // Macros without a body and names with this prefix are dropped without a note; other
        // macros that do not evaluate are reported.
        if (!m->body.empty() && m->name.rfind("__GDIPLUS_", 0) != 0)
          result_.notes.push_back("not a constant: #define " + m->name + " " + m->body);
        continue;
      }
      // The type the header casts the value to (`((PROPID) 0x5010)`), else the value's own.
      std::string typeName;
      const std::vector<Token> tokens = c::Tokenize(m->body);
      // In `((PROPID) 0x5010)` the loop stops at token 2, `PROPID`, and the `)` after it marks a
      // cast. A macro that is just `(NAME)` passes the same test, but BaseRef then finds no type
      // for it and the value's own type is used.
      size_t at = 0;
      while (at < tokens.size() && tokens[at].text == "(") ++at;
      if (at > 0 && at + 1 < tokens.size() && tokens[at].kind == TokenKind::Identifier && tokens[at + 1].text == ")")
        typeName = std::string(tokens[at].text);
      std::optional<Json> type;
      std::string why;
      if (!typeName.empty()) type = BaseRef(typeName, &why);
      // A cast to an enumeration or other named type is not kept either: the constant then takes
      // its type from the value's width and sign.
      if (!type || (*type)["Kind"] != "Native") {
        if (v->isFloat)
          type = Native(v->width == 32 ? "Single" : "Double");
        else if (v->width == 64)
          type = Native(v->isUnsigned ? "UInt64" : "Int64");
        else
          type = Native(v->isUnsigned ? "UInt32" : "Int32");
      }
      // This name decides how the number is written: `UInt...` and Byte as unsigned, the rest as
      // signed, so a cast to a signed type shows the value as that type's sign dictates.
      const std::string native = (*type)["Name"].get<std::string>();
      Json value;
      if (v->isFloat)
        value = v->real;
      else if (native.rfind("UInt", 0) == 0 || native == "Byte")
        value = v->Unsigned();
      else
        value = v->Signed();
      out.push_back(
          Json{{"Name", m->name}, {"Type", *type}, {"ValueType", native}, {"Value", value}, {"Attrs", Json::array()}});
    }
    return out;
  }

  // ---- Types.

  Json EnumJson(const c::Enum& e, const std::string& name) {
    // One enumerator without an integer value drops the whole enumeration, and the caller skips
    // the null Json.
    Json values = Json::array();
    bool isUnsigned = false;
    for (const c::Enumerator& v : e.values) {
      const std::optional<c::Value> value = c86_.EnumeratorValue(v.name);
      if (!value || value->isFloat) {
        result_.notes.push_back("left out: enumeration " + name + ": " + v.name + " has no value");
        return nullptr;
      }
      // A single value above 2147483647, such as 0x80000000, makes the whole enumeration UInt32.
      if (value->Signed() > INT32_MAX || (value->isUnsigned && value->Unsigned() > INT32_MAX)) isUnsigned = true;
      values.push_back(Json{{"Name", v.name},
                            {"Value", value->isUnsigned ? static_cast<int64_t>(value->Unsigned()) : value->Signed()}});
    }
    // C has no mark for flag enumerations, so the ending of the name decides. The size tests keep
    // a name that is nothing but the ending from counting.
    const bool flags = (name.size() > 5 && name.compare(name.size() - 5, 5, "Flags") == 0) ||
                       (name.size() > 7 && name.compare(name.size() - 7, 7, "Options") == 0);
    return Json{{"Name", name},        {"Architectures", Json::array()},
                {"Platform", nullptr}, {"Kind", "Enum"},
                {"Flags", flags},      {"Scoped", false},
                {"Values", values},    {"IntegerBase", isUnsigned ? "UInt32" : "Int32"}};
  }

  // The fields of a record, its anonymous members as nested types named as the metadata
  // names them (`Anonymous`, `_Anonymous_e__Union`; numbered when there are several).
  // `path` names the nested types from the outermost one down to this one (empty for a
  // record of its own), as a reference to a nested type gives its parents.
  std::optional<Json> RecordJson(const c::Record& r, const std::string& name, const Json& path, std::string* why) {
    Json fields = Json::array(), nested = Json::array();
    int anonymousCount = 0;
    // Counted beforehand because the first anonymous member's name depends on whether more follow:
    // alone it is `Anonymous`, otherwise `Anonymous1`, `Anonymous2` and so on.
    for (const c::Field& f : r.fields) anonymousCount += f.name.empty();
    int anonymous = 0;
    for (const c::Field& f : r.fields) {
      // A bit field has no type reference that could give its width, so it drops the whole record;
      // leaving out only the field would shift the layout.
      if (!f.bits.empty()) {
        *why = "bit field " + f.name;
        return std::nullopt;
      }
      if (f.name.empty()) {
        // Cuts the keyword off a base such as `union tag`, since FindRecord takes the tag alone.
        const c::Record* inner = c86_.FindRecord(f.type.base.substr(f.type.base.find(' ') + 1));
        if (!inner) {
          *why = "an anonymous member without a record";
          return std::nullopt;
        }
        ++anonymous;
        const std::string field = anonymousCount > 1 ? "Anonymous" + std::to_string(anonymous) : "Anonymous";
        const std::string nestedName = "_" + field + "_e__" + (inner->isUnion ? "Union" : "Struct");
        // The nested record gets a path that includes itself, for use by its own members, whereas
        // the reference below gets `path`, its parents only. At the first level the reference has
        // no parents; one level down it has `_Anonymous_e__Union`.
        Json innerPath = path;
        innerPath.push_back(nestedName);
        std::optional<Json> n = RecordJson(*inner, nestedName, innerPath, why);
        if (!n) return std::nullopt;
        nested.push_back(std::move(*n));
        fields.push_back(
            Json{{"Name", field}, {"Type", ApiRef(nestedName, kNamespace, "Default", path)}, {"Attrs", Json::array()}});
        continue;
      }
      std::optional<Json> ref = Ref(f.type, why);
      if (!ref) {
        *why = "member " + f.name + ": " + *why;
        return std::nullopt;
      }
      fields.push_back(Json{{"Name", f.name}, {"Type", *ref}, {"Attrs", Json::array()}});
    }
    return Json{{"Name", name},
                {"Architectures", Json::array()},
                {"Platform", nullptr},
                {"Kind", r.isUnion ? "Union" : "Struct"},
                {"Size", 0},
                {"PackingSize", r.packed ? 1 : r.pack},
                {"Attrs", Json::array()},
                {"Fields", fields},
                {"NestedTypes", nested}};
  }

  Json FunctionPointerJson(const std::string& name, std::string* why) {
    // Call this only with names from callbacks_: BaseRef put them there after checking that the
    // typedef exists and resolves to a pointer to a function.
    const Type r = c86_.Resolve(c86_.FindTypedef(name)->type);
    const Derived& f = r.derived[1];
    Type result = r;
    // Dropping the pointer and the function leaves the result type. `result` is a copy, so `f`
    // still refers to the untouched parameter list in `r`.
    result.derived.erase(result.derived.begin(), result.derived.begin() + 2);
    std::optional<Json> ret = Ref(result, why);
    std::optional<Json> params = ret ? Params(name, f.params, why, false) : std::nullopt;
    if (!params) return nullptr;
    return Json{{"Name", name},
                {"Architectures", Json::array()},
                {"Platform", nullptr},
                {"Kind", "FunctionPointer"},
                {"SetLastError", false},
                {"ReturnType", *ret},
                {"ReturnAttrs", Json::array()},
                {"Attrs", Json::array()},
                {"Params", *params}};
  }

  // Describes a pointer-sized value that callers never look into. `freeFunc` is a function's name
  // or null.
  static Json PointerTypedef(const std::string& name, const Json& freeFunc) {
    return Json{{"Name", name},
                {"Architectures", Json::array()},
                {"Platform", nullptr},
                {"Kind", "NativeTypedef"},
                {"AlsoUsableFor", nullptr},
                {"Def", Native("IntPtr")},
                {"FreeFunc", freeFunc},
                {"InvalidHandleValue", nullptr}};
  }

  Json Types() {
    Json out = Json::array();
    // Every record and enumeration of the GDI+ headers; a record's fields may bring in
    // callbacks, so records come before the types that only references gather.
    for (const c::Enum& e : c86_.Enums()) {
      auto it = enumNames_.find("enum " + e.tag);
      if (it == enumNames_.end()) continue;
      Json j = EnumJson(e, it->second);
      if (!j.is_null()) out.push_back(std::move(j));
    }
    for (const c::Record& r : c86_.Records()) {
      auto it = recordNames_.find((r.isUnion ? "union " : "struct ") + r.tag);
      if (it == recordNames_.end()) continue;
      std::string why;
      std::optional<Json> j = RecordJson(r, it->second, Json::array(), &why);
      if (!j)
        result_.notes.push_back("left out: record " + it->second + ": " + why);
      else
        out.push_back(std::move(*j));
    }
    // Walks a copy, because converting a callback's parameters can insert into callbacks_ during
    // the loop.
    for (const std::string& name : std::set<std::string>(callbacks_)) {
      std::string why;
      Json j = FunctionPointerJson(name, &why);
      if (j.is_null())
        result_.notes.push_back("left out: callback " + name + ": " + why);
      else
        out.push_back(std::move(j));
    }
    // Comes after records and callbacks, since both can add opaque pointers through their members
    // and parameters.
    for (const std::string& name : opaquePointers_) out.push_back(PointerTypedef(name, nullptr));
    // Every object of the headers, with the function that frees it where one takes it alone
    // (`GdipDeleteGraphics(GpGraphics*)`, `GdipDisposeImage(GpImage*)`).
    for (const c::Typedef& t : c86_.Typedefs()) {
      if (!IsObject(t.name)) continue;
      // Stays null when no function fits. The single parameter must be exactly one pointer to this
      // object: a `T**` or a second parameter rules the function out. If several fit, the last in
      // header order is taken.
      Json freeFunc = nullptr;
      for (const c::Function& f : c86_.Functions())
        if ((f.name.rfind("GdipDelete", 0) == 0 || f.name.rfind("GdipDispose", 0) == 0) && f.params.size() == 1 &&
            f.params[0].type.base == t.name && f.params[0].type.Pointers() == 1 && f.params[0].type.derived.size() == 1)
          freeFunc = f.name;
      out.push_back(PointerTypedef(t.name, freeFunc));
    }
    return out;
  }

  static Json UnicodeAliases(const Json& functions) {
    std::set<std::string> names;
    for (const Json& f : functions) names.insert(f["Name"].get<std::string>());
    Json out = Json::array();
    // Lists `X` when both `XA` and `XW` exist. The set makes the lookup cheap and the output
    // sorted.
    for (const std::string& n : names)
      if (n.size() > 1 && n.back() == 'A' && names.count(n.substr(0, n.size() - 1) + "W"))
        out.push_back(n.substr(0, n.size() - 1));
    return out;
  }

  // Declaration order matters: members are initialised in this order, and wrappers_ is built from
  // cxxTokens_ and c86_ and keeps a reference to the latter.
  Declarations c86_, c64_;
  std::vector<Token> cxxTokens_;
  WrapperNames wrappers_;
  // Only a reference: the caller's overlay has to live until Run returns.
  const Mends& mends_;
  std::set<std::string> mended_;  // the functions the mends reached
  std::map<std::string, std::pair<std::string, std::string>> metadataTypes_;  // name -> (namespace, kind)
  std::map<std::string, std::string> metadataLower_;                          // lower-case name -> "Foundation.POINT"
  std::map<std::string, std::string> recordNames_, enumNames_;                // "struct Rect" -> "GpRect"
  std::set<std::string> objects_, callbacks_, opaquePointers_;
  std::map<std::string, std::vector<std::string>> typeNamed_;  // function -> its parameters named by type
  Result result_;
};

}  // namespace

std::string NameFromType(const Type& type, const Declarations& c) {
  // Examples: `GpGraphics*` gives `graphics`, `const WCHAR*` gives `str`, `void*` gives `data` and
  // `ARGB` gives `argb`. The result need not be unique within a function; Params takes care of
  // that.
  std::string base = type.base;
  for (const char* keyword : {"struct ", "union ", "enum "})
    if (base.rfind(keyword, 0) == 0) base = base.substr(std::char_traits<char>::length(keyword));
  const bool pointer = !type.derived.empty();
  if (base == "void" && pointer) return "data";
  // Only a single pointer to wide characters is a string; `WCHAR**` falls through and is named
  // after its base.
  if (pointer && type.derived.size() == 1) {
    for (const std::string& t : c.TypedefChain(base))
      if (t == "WCHAR" || t == "wchar_t") return "str";
    if (base == "wchar_t") return "str";
  }
  // An interface: `IStream` -> stream.
  if (base.size() > 2 && base[0] == 'I' && std::isupper(static_cast<unsigned char>(base[1])) &&
      std::islower(static_cast<unsigned char>(base[2])))
    base = base.substr(1);
  std::string name = LowerFirst(WithoutGdiPlusPrefix(base));
  // A built-in type can have spaces: `unsigned int` becomes `unsigned_int`, which is a valid
  // identifier.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') ch = '_';
  return name;
}

Sources Preprocess(const std::string& includeFolder) {
  const std::string source = CataloguePrelude() + kInclude;
  auto run = [&](ProbeTarget target, std::string folder) {
    // `source` is captured by reference while the arguments are copied. It outlives the tasks,
    // because a future from std::async waits in its destructor, even if one of the get calls below
    // throws, and the futures are destroyed before `source`.
    return std::async(std::launch::async, [=, &source] { return catgen::Preprocess(source, target, folder); });
  };
  // All three runs start before the first get, so they overlap. Only the two i686 runs are given
  // the caller's include folder.
  auto c86 = run({"i686", false}, includeFolder), c64 = run({"x86_64", false}, ""), cxx = run({"i686", true}, includeFolder);
  Sources s;
  s.c86 = c86.get();
  s.c64 = c64.get();
  s.cxx = cxx.get();
  return s;
}

Result Build(const Sources& sources, const std::vector<Namespace>& metadata, const Mends& mends) {
  // A fresh Builder for each call, so no names, counters or notes carry over from one build to the
  // next.
  return Builder(sources, metadata, mends).Run();
}

}  // namespace catgen::gdiplus
