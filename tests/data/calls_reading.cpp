/*
 * Reads the source of one VB module and turns its calls of catalogued declarations into C++
 * static_assert lines, while mistakes that can be told from the VB text alone go straight into a
 * list of problems. Reader joins continued lines, collects the module's procedure names in a first
 * pass, then hands the tokens of each logical line to Statement in a second. Statement sends them
 * on to declarations, assignments and calls, whose operands Expression, Operand and Members reduce
 * to a Value. Call compares such values with the parameters and writes the checks, which need the
 * templates of kCallsPrelude in front of them to compile. What a variable holds is tracked in
 * source order, without regard to branches.
 */
#include "calls_reading.hpp"

#include <cctype>
#include <functional>
#include <optional>
#include <sstream>

#include "catalogue_files.hpp"

namespace catalogue_data {

// Both VB 6 and VBA with Win64 false use 4-byte pointers, so they share the 32-bit headers; Vba64
// alone needs the x86-64 ones.
Arch ArchOf(CallsDialect d) {
    return d == CallsDialect::Vba64 ? Arch::X86_64 : Arch::I686;
}

const char* CallsDialectName(CallsDialect d) {
    switch (d) {
    case CallsDialect::Vb6:
        return "VB 6";
    case CallsDialect::Vba32:
        return "VBA 7 (Win64 false)";
    case CallsDialect::Vba64:
        return "VBA 7 (Win64 true)";
    }
    // Reached only by a value that none of the cases names.
    return "?";
}

// The checks take the address of the C function, so they need a name the headers declare as a
// function. RtlMoveMemory is a macro over memmove there and has no address of its own. Elsewhere
// the alias is used, because it carries the exact exported name, such as one ending in A, whatever
// VB calls the declaration.
std::string CFunctionOf(const VbDeclaration& d) {
    return d.alias == "RtlMoveMemory" ? "memmove" : d.alias;
}

// P: the C parameter; W, F: the bytes VB passes and whether they are a floating value;
// S: the C type of the pointer a variable holds; T: the C type of a variable whose
// address VB passes.
const char* const kCallsPrelude = R"(
#include <cstring>
#include <type_traits>
template <unsigned I, class... A> struct QvAt;
template <class H, class... T> struct QvAt<0, H, T...> { using type = H; };
template <unsigned I, class H, class... T> struct QvAt<I, H, T...> { using type = typename QvAt<I - 1, T...>::type; };
template <class F> struct QvFn;
template <class R, class... A> struct QvFn<R (*)(A...)> {
  using result = R;
  static constexpr unsigned count = sizeof...(A);
  template <unsigned I> using param = typename QvAt<I, A...>::type;
};
#ifdef __i386__
template <class R, class... A> struct QvFn<R(__attribute__((stdcall)) *)(A...)> {
  using result = R;
  static constexpr unsigned count = sizeof...(A);
  template <unsigned I> using param = typename QvAt<I, A...>::type;
};
#endif
template <class F, unsigned I> using QvP = typename QvFn<F>::template param<I>;
template <class F> using QvR = typename QvFn<F>::result;
template <class P> using QvPointee = std::remove_cv_t<std::remove_pointer_t<P>>;
// A number of W bytes where C takes a number (an enumeration counts) of W bytes.
template <class P, unsigned W, bool F> constexpr bool QvValue() {
  if constexpr (std::is_arithmetic<P>::value || std::is_enum<P>::value)
    return sizeof(P) == W && std::is_floating_point<P>::value == F;
  else return false;
}
// A number of W bytes where C takes a pointer: a pointer value the caller holds, or null.
template <class P, unsigned W> constexpr bool QvPointerValue() { return std::is_pointer<P>::value && sizeof(P) == W; }
// The pointer an entry gave (S), passed in W bytes: C converts it to P, or it is untyped.
template <class P, unsigned W, class S> constexpr bool QvHeld() {
  if constexpr (std::is_pointer<P>::value) {
    if constexpr (std::is_pointer<S>::value)
      return sizeof(P) == W && (std::is_convertible<S, P>::value || std::is_void<QvPointee<S>>::value);
    else return false;
  } else return QvValue<P, W, false>();
}
// The same shape in memory: the same type, or numbers (pointers, enumerations) of one size and kind.
template <class Q, class T> constexpr bool QvShape() {
  if constexpr (std::is_same<Q, T>::value) return true;
  else if constexpr (std::is_void<Q>::value || std::is_class<Q>::value || std::is_union<Q>::value ||
                     std::is_function<Q>::value || std::is_class<T>::value)
    return false;
  else return sizeof(Q) == sizeof(T) && std::is_floating_point<Q>::value == std::is_floating_point<T>::value;
}
// The address of a T where C takes a pointer to that shape, or an untyped pointer.
template <class P, class T> constexpr bool QvAddressOf() {
  if constexpr (std::is_pointer<P>::value)
    return std::is_void<QvPointee<P>>::value || QvShape<QvPointee<P>, T>();
  else return false;
}
)";

namespace {

// VB ignores case in names, so keys are lowered before they are stored or looked up. The cast to
// unsigned char matters: std::tolower is undefined for a negative char, which a non-ASCII letter
// in the source may be.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Text tokens keep the string's content without its quotes, so an Op or Name test cannot mistake
// quoted text for code.
struct Token {
    enum Kind { Name, Number, Text, Op } kind;
    std::string text;
};

// The tokens of one logical line, its comment cut off; empty with `error` on a bad string.
std::vector<Token> Tokens(const std::string& line, std::string& error) {
    std::vector<Token> out;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '\'') {
            // Strings are consumed whole further down, so an apostrophe met here is outside quotes
            // and starts a comment.
            break;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t end = i;
            while (end < line.size() &&
                   (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
                ++end;
            // A type suffix belongs to the name, as in Left$, but the same characters can be
            // operators. It is taken only at the end of the line or before something that is not a
            // letter or digit: in a&b the & stays an operator, in n&, it joins the name.
            if (end < line.size() && std::string("$%&!#@").find(line[end]) != std::string::npos &&
                (end + 1 == line.size() || !std::isalnum(static_cast<unsigned char>(line[end + 1]))))
                ++end;
            out.push_back({Token::Name, line.substr(i, end - i)});
            // Rem is recognised as a whole word after the name has been read, so a name such as
            // Remote is kept. The rest of the line is dropped with it.
            if (Lower(out.back().text) == "rem") {
                out.pop_back();
                break;
            }
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '&' && i + 1 < line.size() && (line[i + 1] == 'H' || line[i + 1] == 'h'))) {
            // Starting two characters on for &H steps over the H, which is no hex digit and would
            // end the scan at once. &HFF& is then read as FF plus its suffix and stays one token.
            size_t end = i + (c == '&' ? 2 : 0);
            while (end < line.size() &&
                   (std::isxdigit(static_cast<unsigned char>(line[end])) || line[end] == '.'))
                ++end;
            if (end < line.size() && std::string("%&!#@^").find(line[end]) != std::string::npos)
                ++end;
            out.push_back({Token::Number, line.substr(i, end - i)});
            i = end;
        } else if (c == '"') {
            std::string text;
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= line.size())
                    return error = "unclosed string", std::vector<Token>{};
                if (line[j] == '"') {
                    // A doubled quote inside a string stands for one quote: "a""b" yields a"b.
                    // Stepping j past the second one keeps it from being taken as the closing
                    // quote.
                    if (j + 1 < line.size() && line[j + 1] == '"') {
                        text += '"';
                        ++j;
                        continue;
                    }
                    break;
                }
                text += line[j];
            }
            out.push_back({Token::Text, text});
            i = j + 1;
        } else {
            std::string op(1, c);
            // Keeping <>, <= and >= together matters beyond reading them: Statement takes a
            // separate = outside parentheses as the sign of an assignment, and a split <= would
            // look like one.
            if (i + 1 < line.size() && ((c == '<' && (line[i + 1] == '>' || line[i + 1] == '=')) ||
                                        (c == '>' && line[i + 1] == '=')))
                op += line[i + 1];
            out.push_back({Token::Op, op});
            i += op.size();
        }
    }
    return out;
}

// The caller passes the word in lower case already; only the token's side is lowered.
bool IsName(const Token& t, const char* lowered) {
    return t.kind == Token::Name && Lower(t.text) == lowered;
}
bool IsOp(const Token& t, const char* op) {
    return t.kind == Token::Op && t.text == op;
}

// What an expression is, as far as the checks need: its VB type, whether VB can pass its
// address (a variable, an element, a member), and the pointer it holds when an entry gave it.
struct Value {
    // An empty type is not an error in itself. It also stands for the result of one of the
    // module's own procedures, and Width gives 0 for it, which switches off the width comparison
    // in Assignment.
    std::string type; // VB type name ("Long", "RECT", "String"), or empty when not known
    bool lvalue = false;
    // Set for a plain variable, but not for an array element or a record member, so pointer
    // tracking covers whole variables alone.
    std::string variable; // a simple variable: its lower-case name
    // This is C++ source text, such as QvR<...> or wchar_t*, resolved when the checks compile. It
    // can name a type that is no pointer, for instance an integer result; QvHeld sorts that out.
    std::string held;     // C++ type of the pointer it holds, when an entry gave it
    std::string text;
};

// For an array, type is that of one element.
struct Variable {
    std::string type;
    bool array = false;
    std::string held;
};

class Reader {
  public:
    // The rows and the reading are kept by reference, so both must outlive the Reader.
    Reader(const CallRows& rows, CallsDialect dialect, const std::string& file, CallsReading& out)
        : rows_(rows), dialect_(dialect), file_(file), out_(out) {}

    void Module(const std::string& source) {
        std::vector<std::pair<int, std::string>> lines;
        std::string pending;
        int start = 0, number = 0;
        std::istringstream in(source);
        for (std::string line; std::getline(in, line);) {
            ++number;
            // The carriage return of a CRLF file has to go first, or the test for a continuation
            // at the end of the line would not match.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A statement spread over several lines is reported at its first one, so the number is
            // taken only when no continuation is pending.
            if (pending.empty())
                start = number;
            // The underscore is dropped and the space before it kept, so the last word of this
            // line and the first of the next do not run together.
            if (line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0) {
                pending += line.substr(0, line.size() - 1);
                continue;
            }
            lines.emplace_back(start, pending + line);
            pending.clear();
        }
        // The module's own procedures, which any statement may call.
        for (const auto& [at, line] : lines) {
            std::string error;
            // A bad string is ignored in this pass because the second pass tokenizes the line
            // again and reports it; reporting here would give the problem twice.
            auto t = Tokens(line, error);
            size_t i = 0;
            while (i < t.size() &&
                   (IsName(t[i], "private") || IsName(t[i], "public") || IsName(t[i], "friend")))
                ++i;
            // After the modifiers, a Declare line has the word Declare here rather than Sub or
            // Function, so its name does not join the module's procedures; such names are looked
            // up in the catalogue rows.
            if (i + 1 < t.size() && (IsName(t[i], "sub") || IsName(t[i], "function")))
                procedures_.insert(Lower(t[i + 1].text));
        }
        // This pass starts only after all procedure names are known, because a call may stand
        // above the procedure it names. Variables and constants, by contrast, are known from their
        // declaration onwards.
        for (const auto& [at, line] : lines) {
            // Problem and Call read the position from line_, so it must be set before the line is
            // tokenized or read.
            line_ = at;
            std::string error;
            auto t = Tokens(line, error);
            if (!error.empty())
                Problem(error);
            else if (!t.empty())
                Statement(t, 0);
        }
    }

  private:
    // Returning void lets callers write return Problem(...) to report and leave in one step.
    // Reading goes on with the next line, so one module can yield many problems.
    void Problem(const std::string& what) {
        out_.problems.push_back(file_ + ":" + std::to_string(line_) + ": " + what);
    }

    int PointerBytes() const { return dialect_ == CallsDialect::Vba64 ? 8 : 4; }

    // The bytes of a value of VB type `type`; 0 for a record, a String or an unknown type.
    int Width(const std::string& type) const {
        // Zero doubles as the answer "cannot go by value as a number", which Call reports and
        // Assignment treats as nothing to compare.
        const std::string t = Lower(type);
        if (t == "byte")
            return 1;
        if (t == "integer" || t == "boolean")
            return 2;
        if (t == "long" || t == "single")
            return 4;
        if (t == "double" || t == "currency" || t == "longlong")
            return 8;
        if (t == "longptr")
            return PointerBytes();
        return 0;
    }
    // Currency is left out on purpose of the checks: it is an 8-byte scaled integer, so it has to
    // match an integer in C and not a double.
    static bool Floating(const std::string& type) {
        return Lower(type) == "single" || Lower(type) == "double";
    }

    // The pointer refers into the catalogue's own map and is null for a type that is no record,
    // which also makes this the test for a record type.
    const VbRecord* Record(const std::string& type) const {
        auto it = rows_.records.find(Lower(type));
        return it == rows_.records.end() ? nullptr : &it->second;
    }

    // The C type of a variable of VB type `type`, for the address VB passes of it.
    std::string CType(const std::string& type) const {
        // The names need not equal the C parameter's type, since QvShape compares size and kind. A
        // Long gives int, which matches a DWORD because both have 4 bytes and neither is floating;
        // a Single gives float and fails there.
        const std::string t = Lower(type);
        if (t == "byte")
            return "unsigned char";
        if (t == "integer" || t == "boolean")
            return "short";
        if (t == "long")
            return "int";
        if (t == "single")
            return "float";
        if (t == "double")
            return "double";
        if (t == "currency" || t == "longlong")
            return "long long";
        if (t == "longptr")
            return dialect_ == CallsDialect::Vba64 ? "long long" : "int";
        // Because this is one byte wide, a String passed where C takes wchar_t* fails the shape
        // test (1 byte against 2), while char* and void* pass.
        if (t == "string")
            return "char"; // VB passes the ANSI copy's characters
        if (const VbRecord* r = Record(type))
            return CNameOf(r->name, ArchOf(dialect_));
        // Empty tells the caller that no address can be checked for this type, for instance a
        // Variant.
        return "";
    }

    // Locals are searched first, so they hide module variables of the same name. The pointer stays
    // valid while other variables are added, but not once locals_ is cleared.
    Variable* Find(const std::string& name) {
        const std::string key = Lower(name);
        if (auto it = locals_.find(key); it != locals_.end())
            return &it->second;
        if (auto it = module_.find(key); it != module_.end())
            return &it->second;
        return nullptr;
    }

    // An existing entry is replaced whole, which also forgets the pointer type it held.
    void Declare(const std::string& name, Variable v) {
        (inProcedure_ ? locals_ : module_)[Lower(name)] = std::move(v);
    }

    // "a As T, b(0 To 3) As T, c As String * 10" from token `i`.
    void Declarations(const std::vector<Token>& t, size_t i) {
        while (i < t.size()) {
            if (IsName(t[i], "withevents"))
                ++i;
            if (i >= t.size() || t[i].kind != Token::Name)
                return Problem("cannot read the declaration");
            const std::string name = t[i++].text;
            Variable v;
            if (i < t.size() && IsOp(t[i], "(")) {
                v.array = true;
                // The bounds are skipped by counting parentheses, so nested ones such as b(0 To (n
                // - 1)) end at the right place. Their expressions are not checked.
                for (int depth = 0; i < t.size(); ++i) {
                    if (IsOp(t[i], "("))
                        ++depth;
                    if (IsOp(t[i], ")") && --depth == 0)
                        break;
                }
                ++i;
            }
            if (i + 1 < t.size() && IsName(t[i], "as")) {
                // As New T has one more word, so moving on by one makes the type sit at i + 1 in
                // both forms.
                if (IsName(t[i + 1], "new"))
                    ++i;
                v.type = t[i + 1].text;
                i += 2;
                if (i + 1 < t.size() && IsOp(t[i], "*"))
                    i += 2; // String * n
            } else {
                v.type = "Variant";
            }
            // The variable is declared even after this problem, so its later uses are not reported
            // again as undeclared names.
            if (Width(v.type) == 0 && Lower(v.type) != "string" && Lower(v.type) != "variant" &&
                !Record(v.type))
                Problem(name + " As " + v.type + ": no such type");
            Declare(name, v);
            if (i < t.size() && !IsOp(t[i], ","))
                return Problem("cannot read the declaration of " + name);
            ++i;
        }
    }

    // A Sub or Function line: its parameters become its variables.
    void Procedure(const std::vector<Token>& t, size_t i) {
        // From here Declare writes to the locals. They are cleared here as well as at End Sub, so
        // parameters and variables of an earlier procedure cannot leak into this one.
        inProcedure_ = true;
        locals_.clear();
        // A Function's name is the variable of its result.
        if (IsName(t[i], "function") && i + 1 < t.size() && t.size() >= 2 && IsName(t[t.size() - 2], "as"))
            Declare(t[i + 1].text, Variable{t.back().text, false, {}});
        i += 2; // Sub NAME
        // A procedure may be written without a parameter list; it then starts with no parameters.
        if (i >= t.size() || !IsOp(t[i], "("))
            return;
        ++i;
        while (i < t.size() && !IsOp(t[i], ")")) {
            while (i < t.size() &&
                   (IsName(t[i], "byval") || IsName(t[i], "byref") || IsName(t[i], "optional")))
                ++i;
            if (i >= t.size())
                break;
            const std::string name = t[i++].text;
            Variable v{"Variant", false, {}};
            // Empty parentheses after the name mark an array parameter, whose elements have the
            // type that follows.
            if (i + 1 < t.size() && IsOp(t[i], "(") && IsOp(t[i + 1], ")")) {
                v.array = true;
                i += 2;
            }
            if (i + 1 < t.size() && IsName(t[i], "as")) {
                v.type = t[i + 1].text;
                i += 2;
            }
            Declare(name, v);
            // Whatever follows the type, such as the default value of an Optional parameter, is
            // passed over up to the next comma or the closing parenthesis.
            while (i < t.size() && !IsOp(t[i], ",") && !IsOp(t[i], ")"))
                ++i;
            if (i < t.size() && IsOp(t[i], ","))
                ++i;
        }
    }

    // Called with 0 for a whole line and with a later index for the statement after Then, so its
    // tests look at token i and not at the first of the line.
    void Statement(const std::vector<Token>& t, size_t i) {
        if (i >= t.size())
            return;
        // Conditional compilation lines are passed over without being evaluated, so the lines of
        // both arms of an #If are read whatever the dialect.
        if (t[i].kind == Token::Op && t[i].text == "#")
            return;
        if (t[i].kind != Token::Name)
            return Problem("cannot read the statement");
        const std::string w = Lower(t[i].text);
        // Lines that start with these words are dropped whole, together with any expression on
        // them.
        static const std::set<std::string> skipped = {"option", "exit",      "else", "next",   "loop",
                                                      "wend",   "attribute", "on",   "resume", "goto",
                                                      "debug",  "erase",     "type", "enum"};
        if (skipped.count(w))
            return;
        // Only the end of a Sub or Function closes the local scope; End If, End With and the like
        // leave it open.
        if (w == "end") {
            if (i + 1 < t.size() && (IsName(t[i + 1], "sub") || IsName(t[i + 1], "function"))) {
                inProcedure_ = false;
                locals_.clear();
            }
            return;
        }
        if (w == "private" || w == "public" || w == "global" || w == "friend" || w == "static" ||
            w == "dim") {
            size_t j = i + 1;
            if (j < t.size() && (IsName(t[j], "sub") || IsName(t[j], "function")))
                return Procedure(t, j);
            // Declarations, records and enumerations come from the catalogue rows and are not read
            // again from the module.
            if (j < t.size() && (IsName(t[j], "declare") || IsName(t[j], "type") || IsName(t[j], "enum")))
                return;
            if (j < t.size() && IsName(t[j], "const"))
                return Constant(t, j + 1);
            return Declarations(t, j);
        }
        if (w == "sub" || w == "function")
            return Procedure(t, i);
        if (w == "const")
            return Constant(t, i + 1);
        if (w == "redim")
            return Declarations(t, i + 1 < t.size() && IsName(t[i + 1], "preserve") ? i + 2 : i + 1);
        if (w == "if" || w == "elseif") {
            size_t then = i + 1;
            while (then < t.size() && !IsName(t[then], "then"))
                ++then;
            if (then == t.size())
                return Problem("If without Then");
            Expression(t, i + 1, then);
            // For a block If nothing follows Then, and the empty-range test at the top of
            // Statement ends the recursion.
            return Statement(t, then + 1); // a one-line If's statement
        }
        if (w == "do" || w == "while" || w == "until") {
            // For Do the condition word is one token further on, for While it is the current
            // token. A plain Do has no condition and falls through to the return.
            size_t j = i + (w == "do" ? 1 : 0);
            if (j < t.size() && (IsName(t[j], "while") || IsName(t[j], "until")))
                Expression(t, j + 1, t.size());
            return;
        }
        if (w == "for")
            return;
        if (w == "call") {
            if (i + 1 >= t.size() || t[i + 1].kind != Token::Name)
                return Problem("Call without a procedure");
            size_t end = t.size();
            if (i + 2 < t.size() && IsOp(t[i + 2], "(")) {
                if (!IsOp(t.back(), ")"))
                    return Problem("cannot read the Call");
                // The range leaves out both parentheses: in Call F(a, b) it starts at a and stops
                // before the last token. Without this the arguments would be read as a single
                // parenthesised expression.
                return CallStatement(t[i + 1].text, t, i + 3, end - 1);
            }
            return CallStatement(t[i + 1].text, t, i + 2, end);
        }
        if (w == "set" || w == "let" || w == "lset" || w == "rset")
            return Assignment(t, i + 1);
        // An assignment has "=" at the top level after its target; anything else is a call.
        int depth = 0;
        for (size_t j = i; j < t.size(); ++j) {
            if (IsOp(t[j], "("))
                ++depth;
            if (IsOp(t[j], ")"))
                --depth;
            // An = inside parentheses is a comparison in an argument, as in F(a = b), and does not
            // count; x(1) = 2 does, because the depth is back at 0.
            if (depth == 0 && IsOp(t[j], "="))
                return Assignment(t, i);
        }
        if (i + 1 < t.size() && IsOp(t[i + 1], "(")) {
            // `F(a, b)` as a statement: VB reads the parentheses as one expression.
            int d = 0;
            bool comma = false;
            size_t close = i + 1;
            for (; close < t.size(); ++close) {
                if (IsOp(t[close], "("))
                    ++d;
                if (IsOp(t[close], ")") && --d == 0)
                    break;
                // Only a comma directly inside the outer parentheses counts: F(a, b) is refused,
                // F(G(a, b)) is not. The later test that the parenthesis ends the line lets F (a),
                // b through.
                if (d == 1 && IsOp(t[close], ","))
                    comma = true;
            }
            if (comma && close + 1 == t.size())
                return Problem(t[i].text + "(...) as a statement: VB refuses the parentheses (write `" +
                               t[i].text + " a, b` or `Call " + t[i].text + "(a, b)`)");
        }
        // For F(a) the parentheses stay in the range, so Operand strips the variable of its
        // address as VB does: a ByRef parameter gets a copy and the pointer tracking of a is left
        // alone.
        CallStatement(t[i].text, t, i + 1, t.size());
    }

    // The name enters the set before its value is read, and Operand then takes it as a Long. The
    // value is read for its problems and nested calls; its result is not kept.
    void Constant(const std::vector<Token>& t, size_t i) {
        if (i < t.size())
            localConstants_.insert(Lower(t[i].text));
        if (i + 2 < t.size() && IsOp(t[i + 1], "="))
            Expression(t, i + 2, t.size());
    }

    void Assignment(const std::vector<Token>& t, size_t i) {
        size_t eq = i;
        for (int depth = 0; eq < t.size(); ++eq) {
            if (IsOp(t[eq], "("))
                ++depth;
            if (IsOp(t[eq], ")"))
                --depth;
            if (depth == 0 && IsOp(t[eq], "="))
                break;
        }
        // The target must be read before the value. Every Expression resets lastCallResult_, and
        // the width test below relies on the flag left by the right-hand side.
        const Value target = Expression(t, i, eq);
        const Value value = Expression(t, eq + 1, t.size());
        if (!target.lvalue)
            return Problem("cannot assign to " + target.text);
        // The pointer type travels with the assignment, also when it is empty: after p = CreateX()
        // a check on p uses the result type of that call, and after p = 0 the variable counts as a
        // plain number again.
        if (!target.variable.empty())
            if (Variable* v = Find(target.variable))
                v->held = value.held;
        const int to = Width(target.type), from = Width(value.type);
        // Only the direct result of a catalogued call is tested. A Long taking a LongPtr result in
        // 64-bit VBA gives 4 < 8 and is reported. In F(...) + 1 held is empty, and for a plain
        // variable the flag is false, so neither is.
        if (to && from && to < from && lastCallResult_ && !value.held.empty())
            Problem(target.text + " (" + target.type + ") cannot hold the " + std::to_string(from) +
                    "-byte " + value.type + " that " + value.text + " returns");
    }

    // Arguments between tokens `begin` and `end`, split at top-level commas.
    std::vector<std::pair<size_t, size_t>> Split(const std::vector<Token>& t, size_t begin, size_t end) {
        std::vector<std::pair<size_t, size_t>> out;
        // No tokens means no arguments, so F() counts 0 and not one empty argument. An argument
        // left out between two commas still gives an empty range, which Expression reports.
        if (begin >= end)
            return out;
        size_t from = begin;
        int depth = 0;
        for (size_t j = begin; j < end; ++j) {
            if (IsOp(t[j], "("))
                ++depth;
            if (IsOp(t[j], ")"))
                --depth;
            // Commas within nested parentheses are skipped: a, G(b, c), d gives three ranges.
            if (depth == 0 && IsOp(t[j], ",")) {
                out.emplace_back(from, j);
                from = j + 1;
            }
        }
        out.emplace_back(from, end);
        return out;
    }

    void CallStatement(const std::string& name, const std::vector<Token>& t, size_t begin, size_t end) {
        const std::string key = Lower(name);
        // The catalogue is asked first, so a name found there is checked as a declaration even if
        // the module has a procedure of that name. The result is dropped, as in any call
        // statement.
        if (rows_.declarations.count(key)) {
            Call(rows_.declarations.at(key), t, begin, end);
            return;
        }
        if (!procedures_.count(key))
            Problem(name + " is neither a catalogued declaration nor a procedure of the module");
        // The arguments are read even when the name is unknown, because catalogued calls nested in
        // them still need their checks.
        for (const auto& [b, e] : Split(t, begin, end))
            Expression(t, b, e);
    }

    // One call of a catalogued declaration: each argument as VB passes it, against C's parameter.
    Value Call(const VbDeclaration& d, const std::vector<Token>& t, size_t begin, size_t end) {
        // Counted before anything is tested, so calls with a wrong number of arguments are
        // included, and so are calls nested in arguments.
        ++out_.calls;
        const auto args = Split(t, begin, end);
        const std::string where = file_ + ":" + std::to_string(line_) + ": " + d.name;
        // decltype only names the function's pointer type, from which QvFn takes the parameters
        // and the result, so nothing is called or linked.
        const std::string fn = "decltype(&::" + CFunctionOf(d) + ")";
        // A wrong count is reported from the VB side alone. When it fits, the check asks C for the
        // same number, which tests the catalogued declaration too. The arguments present on both
        // sides are checked in either case.
        if (args.size() != d.params.size()) {
            Problem(d.name + " takes " + std::to_string(d.params.size()) + " arguments, given " +
                    std::to_string(args.size()));
        } else {
            out_.checks.push_back(
                {where + " (its C prototype)", "the parameter count " + std::to_string(args.size()),
                 "static_assert(QvFn<" + fn + ">::count == " + std::to_string(args.size()) + ", \"\");"});
        }
        // Effects on variables wait until all arguments are read, since none of them may yet see
        // what the call writes. In F p, G(p) the second p must still have its earlier pointer
        // type.
        std::vector<std::function<void()>> after;
        for (size_t k = 0; k < args.size() && k < d.params.size(); ++k) {
            const VbParam& p = d.params[k];
            size_t b = args[k].first;
            // ByVal before an argument is no operand, so it is stepped over here; Operand would
            // report it as an undeclared name.
            const bool byValAtCall = b < args[k].second && IsName(t[b], "byval");
            if (byValAtCall)
                ++b;
            const Value v = Expression(t, b, args[k].second);
            // The template counts parameters from 0, the label for the reader from 1.
            const std::string P = "QvP<" + fn + ", " + std::to_string(k) + ">";
            const std::string label =
                where + " argument " + std::to_string(k + 1) + " (" + p.name + ", " + v.text + ")";
            auto check = [&](const std::string& what, const std::string& condition) {
                out_.checks.push_back({label, what, "static_assert(" + condition + ", \"\");"});
            };
            auto value = [&](const std::string& type) {
                const int w = Width(type);
                // Strings, records and unknown types have width 0 and end here without a check.
                if (w == 0)
                    return Problem(label + ": passes " + (type.empty() ? "a value of no known type" : type) +
                                   " by value");
                const std::string W = std::to_string(w);
                // A known pointer type is held to more than its size: it must convert to the
                // parameter's type unless it is untyped. An HBRUSH result passed where C takes an
                // HWND has the right 4 or 8 bytes and still fails when the headers give handles
                // distinct types.
                if (!v.held.empty())
                    return check("the " + W + "-byte pointer an entry gave (" + v.held + ")",
                                 "QvHeld<" + P + ", " + W + ", " + v.held + ">()");
                // Without a known pointer type the size decides. A Long for an HWND passes on 32
                // bits, where 4 equals the pointer size, and fails in 64-bit VBA, where 8 bytes
                // are needed and a LongPtr fits.
                check("a " + W + "-byte " + type, std::string("QvValue<") + P + ", " + W + ", " +
                                                      (Floating(type) ? "true" : "false") +
                                                      ">() || QvPointerValue<" + P + ", " + W + ">()");
            };
            auto address = [&](const std::string& type) {
                const std::string c = CType(type);
                if (c.empty())
                    return Problem(label + ": passes the address of " +
                                   (type.empty() ? "a value of no known type" : type));
                // Passing an address does not test the width of the VB variable against the
                // pointer itself; it compares what the pointer refers to with the variable's type.
                check("the address of a " + type + " (" + c + ")", "QvAddressOf<" + P + ", " + c + ">()");
            };
            const std::string declared = Lower(p.type);
            // As Any turns off VB's own type check, so the argument's type decides what is passed,
            // not the parameter's.
            if (declared == "any" && !p.byVal) {
                if (byValAtCall) {
                    if (Lower(v.type) == "string")
                        address("String");
                    else
                        value(v.type.empty() ? "Long" : v.type);
                } else if (Lower(v.type) == "string") {
                    address("String");
                } else if (!v.lvalue) {
                    // A bare 0 given to As Any passes the address of a copy holding 0, which is
                    // not a null pointer; null has to be written ByVal 0&.
                    Problem(label + ": passes the address of a temporary copy (As Any)");
                } else {
                    address(v.type);
                }
            } else if (!p.byVal) {
                if (byValAtCall) {
                    Problem(label + ": ByVal at the call of a ByRef " + p.type + " parameter");
                } else if (v.lvalue && Lower(v.type) != declared) {
                    // VB refuses a variable of another type here, but converts an expression into
                    // a temporary of the declared type, so only values with an address are
                    // compared.
                    Problem(label + ": ByRef argument type mismatch (" + v.type + " passed to " + p.type +
                            ")");
                } else {
                    address(p.type);
                    // A variable an out parameter fills then holds what C writes there.
                    if (v.lvalue && !v.variable.empty() && Width(p.type) == PointerBytes()) {
                        // On 32 bits this also covers a Long that C fills with a DWORD. Its held
                        // type is then no pointer, so QvHeld accepts it later for a 4-byte integer
                        // parameter but rejects it where C takes a pointer. The names are copied
                        // into the lambda because it runs after the loop.
                        const std::string variable = v.variable, held = "QvPointee<" + P + ">";
                        after.push_back([this, variable, held] {
                            if (Variable* var = Find(variable))
                                var->held = held;
                        });
                    }
                }
            } else if (declared == "string") {
                // An unknown type and a Variant are let through, since neither shows that the
                // argument is no string.
                if (!v.type.empty() && Lower(v.type) != "string" && Lower(v.type) != "variant")
                    Problem(label + ": passes " + v.type + " to a String");
                address("String");
            } else if (Record(p.type)) {
                Problem(label + ": a record ByVal");
            } else {
                if (Lower(v.type) == "string")
                    Problem(label + ": passes a String to " + p.type);
                // The declared type is used rather than the argument's, because VB converts first:
                // an Integer given to a ByVal Long goes over as 4 bytes, not 2.
                value(p.type);
            }
        }
        for (auto& f : after)
            f();
        Value r;
        r.type = d.isSub ? "" : d.result;
        r.text = d.name + "(...)";
        // The C result type stays attached to the value, so passing it directly to another call or
        // through a variable is checked against that type.
        if (!d.isSub)
            r.held = "QvR<" + fn + ">";
        // Must come after the arguments, because reading each of them resets the flag.
        lastCallResult_ = true;
        return r;
    }

    // The value of tokens [begin, end): one operand as it stands, or a compound expression.
    Value Expression(const std::vector<Token>& t, size_t begin, size_t end) {
        lastCallResult_ = false;
        if (begin >= end) {
            Problem("an empty expression");
            // An empty Value has no type, address or pointer, so the caller can carry on with it.
            return {};
        }
        std::vector<Value> operands;
        size_t i = begin;
        bool unary = false;
        // Operators are not ranked: only the types of the operands and their number matter to the
        // checks, so a flat walk is enough.
        while (i < end) {
            if (t[i].kind == Token::Op && (t[i].text == "-" || t[i].text == "+")) {
                // A sign or Not makes the result a computed value even with one operand, so -x has
                // no address to pass.
                unary = true;
                ++i;
                continue;
            }
            if (IsName(t[i], "not")) {
                unary = true;
                ++i;
                continue;
            }
            operands.push_back(Operand(t, i, end));
            if (i < end) {
                static const std::set<std::string> binary = {"and", "or",  "xor",  "mod",
                                                             "eqv", "imp", "like", "is"};
                // Two operands in a row without an operator end the reading; a word counts as an
                // operator only if it is in the list.
                if (t[i].kind == Token::Op || (t[i].kind == Token::Name && binary.count(Lower(t[i].text)))) {
                    ++i;
                } else {
                    Problem("cannot read the expression after " + t[i - 1].text);
                    break;
                }
            }
        }
        std::string text;
        // Spaces are put back only between two names, as in Not a; a + b becomes a+b in the
        // labels.
        for (size_t j = begin; j < end; ++j)
            text += (j > begin && t[j].kind == Token::Name && t[j - 1].kind == Token::Name ? " " : "") +
                    t[j].text;
        // A lone operand passes through whole, with its address and pointer type. Anything
        // compound starts from a new Value, so p + 4 can no longer be passed by its own address
        // and is checked by size alone.
        if (operands.size() == 1 && !unary) {
            operands[0].text = text;
            return operands[0];
        }
        Value v;
        v.text = text;
        bool strings = false;
        for (const auto& o : operands)
            strings |= Lower(o.type) == "string";
        // One string makes the whole a String. Otherwise the type starts at Long and only a wider
        // operand replaces it: Integer and Double give Double (2 is not above 4, 8 is), two
        // Integers give Long.
        v.type = strings ? "String" : "Long";
        for (const auto& o : operands)
            if (Width(o.type) > Width(v.type) && !strings)
                v.type = o.type;
        return v;
    }

    // One operand from token `i`, which it moves past.
    Value Operand(const std::vector<Token>& t, size_t& i, size_t end) {
        Value v;
        const Token& first = t[i];
        auto group = [&](size_t open) { // the tokens inside the parentheses at `open`
            size_t close = open;
            for (int depth = 0; close < end; ++close) {
                if (IsOp(t[close], "("))
                    ++depth;
                if (IsOp(t[close], ")") && --depth == 0)
                    break;
            }
            // If the parenthesis is not closed this equals end, and the callers then set i to end
            // + 1; loops over the range must therefore test i < end and not i != end.
            return close;
        };
        if (IsOp(first, "(")) {
            const size_t close = group(i);
            v = Expression(t, i + 1, close);
            // VB passes a parenthesised variable as a copy, so its address is gone. The held type
            // stays, because the pointer value itself is unchanged.
            v.lvalue = false;
            v.variable.clear();
            i = close + 1;
            return v;
        }
        if (first.kind == Token::Number) {
            const char last = first.text.back();
            // The suffix is tested before the dot: 1.5! is Single, 1.5 is Double, and 10 is Long.
            v.type = last == '&'                                 ? "Long"
                     : last == '%'                               ? "Integer"
                     : last == '#'                               ? "Double"
                     : last == '!'                               ? "Single"
                     : last == '@'                               ? "Currency"
                     : last == '^'                               ? "LongLong"
                     : first.text.find('.') != std::string::npos ? "Double"
                                                                 : "Long";
            ++i;
            return v;
        }
        if (first.kind == Token::Text) {
            v.type = "String";
            ++i;
            return v;
        }
        if (first.kind != Token::Name) {
            Problem("cannot read " + first.text);
            // Skipping to the end makes sure the loop in Expression advances, and avoids more
            // problems from the same text.
            i = end;
            return v;
        }
        const std::string key = Lower(first.text);
        ++i;
        if (key == "addressof") {
            // `AddressOf Proc`: the address of a procedure of the module, a pointer-sized value.
            if (i < end && t[i].kind == Token::Name && procedures_.count(Lower(t[i].text)))
                ++i;
            else
                Problem("AddressOf takes a procedure of the module");
            // No held type is set, so the check accepts any pointer parameter of the right size
            // without comparing the callback's signature.
            v.type = dialect_ == CallsDialect::Vb6 ? "Long" : "LongPtr";
            return v;
        }
        const bool args = i < end && IsOp(t[i], "(");
        const size_t close = args ? group(i) : i;
        // Variables come before declarations, constants and built-in functions, so a local that
        // reuses such a name hides it.
        if (Variable* var = Find(first.text)) {
            v.type = var->type;
            v.lvalue = true;
            if (args) {
                if (!var->array)
                    Problem(first.text + " is not an array");
                for (const auto& [b, e] : Split(t, i + 1, close))
                    Expression(t, b, e);
                i = close + 1;
            } else {
                // The variable's name is given only without an index. An element such as a(1) can
                // still be passed by address, but neither takes nor gives a held pointer type.
                v.variable = key;
                v.held = var->held;
            }
            return Members(t, i, end, v);
        }
        if (auto d = rows_.declarations.find(key); d != rows_.declarations.end()) {
            // A declaration named without parentheses is a call with no arguments; the range i to
            // i is empty.
            Value r = args ? Call(d->second, t, i + 1, close) : Call(d->second, t, i, i);
            i = args ? close + 1 : i;
            return r;
        }
        if (args)
            for (const auto& [b, e] : Split(t, i + 1, close))
                Expression(t, b, e);
        // VarPtr needs the name of the variable in its parentheses, and it must be taken before i
        // moves past them.
        const std::string inner = args && close > i + 1 ? Lower(t[i + 1].text) : "";
        i = args ? close + 1 : i;
        if (rows_.constants.count(key) || localConstants_.count(key)) {
            v.type = "Long";
            return v;
        }
        if (rows_.stringConstants.count(key)) {
            v.type = "String";
            return v;
        }
        static const std::map<std::string, std::string> builtins = {
            {"len", "Long"},        {"lenb", "Long"},        {"clng", "Long"},      {"cint", "Integer"},
            {"cbyte", "Byte"},      {"ccur", "Currency"},    {"cdbl", "Double"},    {"csng", "Single"},
            {"clngptr", "LongPtr"}, {"clnglng", "LongLong"}, {"asc", "Integer"},    {"instr", "Long"},
            {"abs", "Long"},        {"true", "Boolean"},     {"false", "Boolean"},  {"cbool", "Boolean"},
            {"strptr", "LongPtr"},  {"varptr", "LongPtr"},   {"objptr", "LongPtr"}, {"ubound", "Long"},
            {"lbound", "Long"}};
        static const std::set<std::string> strings = {
            "cstr",       "str",    "str$",   "string", "string$", "space",  "space$",  "left",
            "left$",      "right",  "right$", "mid",    "mid$",    "chr",    "chr$",    "trim",
            "trim$",      "ucase",  "ucase$", "lcase",  "lcase$",  "format", "format$", "vbnullstring",
            "vbnullchar", "vbcrlf", "vblf",   "vbcr",   "strconv"};
        if (auto b = builtins.find(key); b != builtins.end()) {
            v.type = b->second;
            // VB 6 has no LongPtr, so these functions give a Long there. In 32-bit VBA the name
            // stays and Width makes it 4 bytes.
            if (v.type == "LongPtr" && dialect_ == CallsDialect::Vb6)
                v.type = "Long";
            // This makes StrPtr(s) fit a wide string parameter and fail where C takes char*,
            // although both pointers have the same size.
            if (key == "strptr")
                v.held = "wchar_t*"; // the String's UTF-16 characters
            if (key == "varptr" && !inner.empty())
                if (Variable* var = Find(inner); var && !CType(var->type).empty())
                    v.held = CType(var->type) + "*";
            return v;
        }
        if (strings.count(key)) {
            v.type = "String";
            return v;
        }
        // A procedure of the module gives a value without a type, since only the names were
        // collected.
        if (!procedures_.count(key))
            Problem(first.text + " is not declared");
        return v;
    }

    // `.member`, `.member(i)` after a value of a record type.
    Value Members(const std::vector<Token>& t, size_t& i, size_t end, Value v) {
        while (i + 1 < end && IsOp(t[i], ".") && t[i + 1].kind == Token::Name) {
            // The type is looked up again at each step: in w.rc.left the record of w gives rc,
            // whose own record gives left.
            const VbRecord* r = Record(v.type);
            const std::string member = t[i + 1].text;
            i += 2;
            // What the variable holds says nothing about its member, so both are dropped. The
            // lvalue mark stays, because a member of a variable can be passed by address.
            v.variable.clear();
            v.held.clear();
            const VbMember* m = nullptr;
            if (r)
                for (const auto& candidate : r->members)
                    if (Lower(candidate.name) == Lower(member))
                        m = &candidate;
            if (!m) {
                Problem((r ? r->name : v.type) + " has no member " + member);
                // With the type cleared, a later ByVal use does not rely on the outer record's
                // type by mistake.
                v.type.clear();
            } else {
                // A fixed-length string counts as String, so it takes the same paths as an
                // ordinary one.
                v.type = m->fixedString ? "String" : m->type;
            }
            if (i < end && IsOp(t[i], "(")) {
                size_t close = i;
                for (int depth = 0; close < end; ++close) {
                    if (IsOp(t[close], "("))
                        ++depth;
                    if (IsOp(t[close], ")") && --depth == 0)
                        break;
                }
                // A count of 0 marks a member that is no array and cannot be indexed.
                if (m && m->count == 0)
                    Problem(member + " is not an array");
                for (const auto& [b, e] : Split(t, i + 1, close))
                    Expression(t, b, e);
                i = close + 1;
            }
        }
        return v;
    }

    const CallRows& rows_;
    CallsDialect dialect_;
    std::string file_;
    CallsReading& out_;
    // The first physical line of the statement being read, as set by Module.
    int line_ = 0;
    bool inProcedure_ = false;
    bool lastCallResult_ = false;
    // Keyed by lower-case name. The module's variables last for the whole reading, the locals for
    // one procedure.
    std::map<std::string, Variable> module_, locals_;
    // The procedures are complete before the first statement is read. Constants are added as they
    // are met and stay for the rest of the module, also those declared inside a procedure.
    std::set<std::string> procedures_, localConstants_;
};

} // namespace

// A new Reader for each call means no variables, constants or procedures carry over from one
// module or dialect to the next. The checks are only written here; they have to be compiled for
// the architecture ArchOf gives, since the widths in them depend on it.
CallsReading ReadCalls(const std::string& source, const std::string& file, const CallRows& rows,
                       CallsDialect dialect) {
    CallsReading out;
    Reader(rows, dialect, file, out).Module(source);
    return out;
}

} // namespace catalogue_data
