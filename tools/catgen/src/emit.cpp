// The walk over a function's model that every dialect's emitter shares. Each rule names
// the row it produces; README.md lists them.
#include "emit.hpp"

#include "render_net64.hpp"

namespace catgen {

namespace {
std::string ParameterList(const std::vector<std::vector<Passed>>& params) {
  std::string list = "(";
  bool first = true;
  for (const auto& values : params)
    for (const Passed& p : values) {
      list += (first ? "" : ", ") + p.text;
      first = false;
    }
  return list + ")";
}
}  // namespace

std::string Emitted::Line(const std::string& declare, const std::string& name, const std::string& lib,
                          const std::string& alias) const {
  std::string line = declare + (isSub ? "Sub " : "Function ") + name + " Lib \"" + lib + "\" Alias \"" + alias +
                     "\" " + ParameterList(params);
  if (!isSub) line += " As " + result.text;
  return line;
}

std::string Emitted::Signature(const std::string& head, const std::string& name) const {
  std::string line = head + (isSub ? "Sub " : "Function ") + name + ParameterList(params);
  if (!isSub) line += " As " + result.text;
  return line;
}

std::string ProcedureComment(const ModelFunction& f, const Emitted& emitted, const Emitter& e,
                             const std::string& name) {
  Emitted procedure = emitted;
  for (size_t i = 0; i < f.params.size() && i < procedure.params.size(); ++i) {
    const ModelParam& m = f.params[i];
    const bool byRef = m.kind == ParamKind::RecordRef || m.kind == ParamKind::GuidRef ||
                       m.kind == ParamKind::Int64Ref || m.kind == ParamKind::NumberRef;
    if (m.kind == ParamKind::AnsiText || m.kind == ParamKind::WideText || m.kind == ParamKind::Buffer ||
        (byRef && m.optional))
      procedure.params[i] = {{"ByVal " + m.name + " As " + e.PointerType(), e.PointerWidth(), false, e.PointerType()}};
  }
  return "' " + procedure.Signature("", name);
}

std::vector<std::string> Emitted::Types() const {
  std::vector<std::string> types;
  for (const auto& values : params)
    for (const Passed& p : values) types.push_back(p.type);
  if (!isSub) types.push_back(result.type);
  return types;
}

int Emitted::StackBytes() const {
  int bytes = 0;
  for (const auto& values : params)
    for (const Passed& p : values) bytes += (p.width + 3) / 4 * 4;
  return bytes;
}

namespace {
bool IsBool(const TypeInfo& t) { return t.shape == Shape::Int && t.size == 4 && t.typedefName == "BOOL"; }
}  // namespace

Passed Emitter::Text(const ModelParam& m, bool wide, bool) {
  // Rule "ANSI strings": `ByVal lpString As String`. Rule "wide strings": VB would convert a
  // String to ANSI, so `ByVal lpString As Long` / `LongPtr` (the caller passes StrPtr).
  return ByVal(m, wide ? PointerType() : "String", PointerWidth());
}

Passed Emitter::ByRef(const ModelParam& m, const std::string& type) {
  // Rule "by reference": `lpRect As RECT`. Rule "optional pointers": a pointer the metadata
  // marks optional can be null: `lpSecurityAttributes As Any` (the structure, or `ByVal 0&`).
  const std::string named = m.optional ? std::string("Any") : type;
  return {m.name + " As " + named, PointerWidth(), false, named};
}

Passed Emitter::Buffer(const ModelParam& m) {
  return {m.name + " As Any", PointerWidth(), false, "Any"};  // Rule "untyped buffers": `Destination As Any`.
}

std::optional<std::vector<Passed>> Emitter::RecordValue(const ModelParam& m) {
  if (!m.isUnion && m.size == 8 && !m.fields.empty()) {
    // Rule "8-byte structure by value": two Longs named after the parameter and the members:
    // `ByVal ptX As Long, ByVal ptY As Long`.
    std::vector<Passed> values;
    const auto word = Integer(4);
    if (!word) return std::nullopt;
    for (const std::string& n : m.fields) values.push_back({"ByVal " + n + " As " + word->type, 4, false, word->type});
    return values;
  }
  // Rule "64-bit unions by value" (LARGE_INTEGER): `ByVal liDistanceToMove As Currency`.
  if (m.isUnion && m.size == 8)
    if (const auto word = Integer(8)) return std::vector<Passed>{ByVal(m, word->type, 8)};
  // Rule "4-byte structure by value" (COORD): one Long.
  if (m.size == 4)
    if (const auto word = Integer(4)) return std::vector<Passed>{ByVal(m, word->type, 4)};
  return std::nullopt;
}

std::optional<TypeWord> Emitter::Number(const ModelParam& m, size_t) {
  // Rule "values": `ByVal hdc As Long`; an enumeration as wide as C's parameter.
  return m.width ? Integer(m.width) : Scalar(m.value);
}

Passed NetEmitter::Text(const ModelParam& m, bool wide, bool unicode) {
  // Rule "strings": `ByVal lpString As String` in, `ByVal lpString As System.Text.StringBuilder` out.
  // A wide string in an ANSI declaration is marked
  // `<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPWStr)> ByVal lpString As String`;
  // 8-bit text in a Unicode one (OemToCharW's OEM side) `... UnmanagedType.LPStr)> ByVal pSrc As String`.
  Passed p = ByVal(m, m.out ? "System.Text.StringBuilder" : "String", PointerWidth());
  if (wide != unicode)
    p.text = "<" + Interop("MarshalAs") + "(" + Interop(wide ? "UnmanagedType.LPWStr" : "UnmanagedType.LPStr") + ")> " +
             p.text;
  return p;
}

Passed NetEmitter::ByRef(const ModelParam& m, const std::string& type) {
  // Rule "by reference": `ByRef lpRect As RECT`, `ByRef lpdwProcessId As Integer`; an optional
  // pointer in its null overload `ByVal lpdwProcessId As IntPtr`, or a one-element array.
  if (m.optional && delegateForm) return ByVal(m, "IntPtr", PointerWidth());
  if (m.optional && arrays) return {OptionalPointerParameter(m.name, type), PointerWidth(), false, type};
  if (m.optional && nullable.count(m.name)) return {"ByVal " + m.name + " As IntPtr", PointerWidth(), false, "IntPtr"};
  return {"ByRef " + m.name + " As " + type, PointerWidth(), false, type};
}

Result<std::vector<Emitted>> EmitNet(const ModelFunction& f, NetEmitter& e) {
  std::vector<std::string> optional;
  for (const ModelParam& m : f.params)
    if (m.optional && (m.kind == ParamKind::RecordRef || m.kind == ParamKind::GuidRef || m.kind == ParamKind::Int64Ref ||
                       m.kind == ParamKind::NumberRef))
      optional.push_back(m.name);
  // A pointer to a handle or pointer is `ByRef x As IntPtr` in VB.NET x64, which its null
  // form would repeat but for ByVal: no overloads then (BC30345), in either dialect.
  bool pointerToPointer = false;
  for (const ModelParam& m : f.params)
    pointerToPointer |= m.optional && m.kind == ParamKind::NumberRef &&
                        (m.value.shape == Shape::Pointer || m.value.pointerSized);
  e.arrays = optional.size() > kMaxNullable || pointerToPointer;
  const size_t choices = e.arrays ? 1 : size_t{1} << optional.size();
  std::vector<Emitted> lines;
  for (size_t choice = 0; choice < choices; ++choice) {
    e.nullable.clear();
    for (size_t i = 0; i < optional.size() && !e.arrays; ++i)
      if (choice & (size_t{1} << i)) e.nullable.insert(optional[i]);
    auto line = Emit(f, e);
    if (!line.value) return Result<std::vector<Emitted>>::Fail(line.why);
    lines.push_back(std::move(*line.value));
  }
  e.nullable.clear();
  e.arrays = false;
  return Result<std::vector<Emitted>>{std::move(lines), {}};
}

Passed NetEmitter::PointerValue(const ModelParam& m) {
  if (m.callback.empty()) return Emitter::PointerValue(m);
  return ByVal(m, m.callback, PointerWidth());
}

Result<Emitted> Emit(const ModelFunction& f, Emitter& e) {
  using R = Result<Emitted>;
  Emitted out;
  const bool unicode = e.Unicode(f);
  size_t slot = 0;
  for (const ModelParam& m : f.params) {
    std::vector<Passed> values;
    auto byRef = [&](const std::string& type) { values.push_back(e.ByRef(m, type)); };
    switch (m.kind) {
      case ParamKind::AnsiText:
      case ParamKind::WideText:
        values.push_back(e.Text(m, m.kind == ParamKind::WideText, unicode));
        break;
      case ParamKind::PointerValue:
        // Rule "callbacks, interfaces, handles": `ByVal lpfn As Long`; in VB.NET a callback
        // the catalogue has a delegate for is typed by it.
        values.push_back(e.PointerValue(m));
        break;
      case ParamKind::RecordRef:
        byRef(m.record);
        break;
      case ParamKind::GuidRef:
        byRef("GUID");
        break;
      case ParamKind::Int64Ref:
        // Rule "pointer to a 64-bit number" (LARGE_INTEGER): `lpPerformanceCount As Currency`.
        if (auto word = e.Integer(8)) byRef(word->type);
        else return R::Fail("parameter cannot be expressed");
        break;
      case ParamKind::NumberRef:
        // Rule "pointer to a number, handle or pointer", by size: `lpNumberOfBytesWritten As Long`.
        if (auto word = IsBool(m.value) && e.Bool() ? e.Bool() : e.Scalar(m.value)) byRef(word->type);
        else return R::Fail("parameter cannot be expressed");
        break;
      case ParamKind::Buffer:
        values.push_back(e.Buffer(m));
        break;
      case ParamKind::RecordValue: {
        auto passed = e.RecordValue(m);
        if (!passed) return R::Fail("structure by value");
        values = std::move(*passed);
        break;
      }
      case ParamKind::GuidValue: {
        auto passed = e.GuidValue(m);
        if (!passed) return R::Fail("structure by value");
        values.push_back(*passed);
        break;
      }
      case ParamKind::Number: {
        auto s = IsBool(m.value) && e.Bool() ? e.Bool() : e.Number(m, slot);
        if (!s) return R::Fail("parameter cannot be expressed");
        const bool integral = m.value.shape == Shape::Int && !m.value.pointerSized;
        values.push_back({"ByVal " + m.name + " As " + s->type, s->size, integral, s->type});
        break;
      }
    }
    slot += values.size();
    out.params.push_back(std::move(values));
  }

  // Rule "results": void gives `Sub`; otherwise the value's type, a pointer's `Long` / `LongPtr` / `IntPtr`.
  out.isSub = f.result.shape == Shape::Void;
  if (!out.isSub) {
    if (f.result.shape == Shape::Record || f.result.shape == Shape::Guid) return R::Fail("returns a structure");
    auto s = IsBool(f.result) && e.Bool() ? e.Bool() : e.ResultType(f.result);
    if (!s) return R::Fail("result cannot be expressed");
    out.result = {s->type, s->size, f.result.shape == Shape::Int && !f.result.pointerSized, s->type};
  }
  return R{std::move(out), {}};
}

}  // namespace catgen
