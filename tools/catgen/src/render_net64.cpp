// VB.NET x64 rules. Each rule names the row it produces; README.md lists them.
#include "render_net64.hpp"

#include <functional>
#include <set>

#include "emit.hpp"
#include "names.hpp"

namespace catgen {

std::string Interop(const std::string& name) {
    return "Runtime.InteropServices." + name;
}

std::string OptionalPointerParameter(const std::string& name, const std::string& type) {
    return "<" + Interop("In") + ", " + Interop("Out") + "> ByVal " + name + " As " + type + "()";
}

namespace {

// A .NET type as the marshaller lays it out on x86-64.
struct NetType {
    std::string name;
    int size = 0, align = 1;
};

// Rule "IntPtr": handles, pointers and pointer-sized values (WPARAM, LPARAM, SIZE_T) are
// `IntPtr`; numbers by size `Byte` / `Short` / `Integer` / `Long`: `ByVal hWnd As IntPtr`.
std::optional<NetType> ScalarOf(const TypeInfo& t) {
    if (t.shape == Shape::Pointer || (t.shape == Shape::Int && t.pointerSized))
        return NetType{"IntPtr", 8, 8};
    switch (t.shape) {
    case Shape::Int:
        switch (t.size) {
        case 1:
            return NetType{"Byte", 1, 1};
        case 2:
            return NetType{"Short", 2, 2};
        case 4:
            return NetType{"Integer", 4, 4};
        case 8:
            return NetType{"Long", 8, 8};
        }
        return std::nullopt;
    case Shape::WideChar:
        return NetType{"Short", 2, 2}; // a lone WCHAR; a Char would follow the CharSet
    case Shape::Float:
        return t.size == 4 ? NetType{"Single", 4, 4} : NetType{"Double", 8, 8};
    default:
        return std::nullopt;
    }
}

std::optional<NetType> IntegerOfWidth(int width) {
    TypeInfo t;
    t.shape = Shape::Int;
    t.size = width;
    return width == 1 || width == 2 || width == 4 || width == 8 ? ScalarOf(t) : std::nullopt;
}

std::optional<TypeWord> Word(const std::optional<NetType>& t) {
    if (!t)
        return std::nullopt;
    return TypeWord{t->name, t->size};
}

// The VB.NET x64 words: `IntPtr` for everything pointer-sized, numbers as wide as the x86-64
// C prototype has them, structures by value as themselves.
class Net64Emitter : public NetEmitter {
  public:
    Net64Emitter(Net64Renderer& records, bool unicode, const std::vector<int>* cWidths, bool ansi = false)
        : records_(records), unicode_(unicode), cWidths_(cWidths), ansi_(ansi) {}

    int PointerWidth() const override { return 8; }
    std::string PointerType() const override { return "IntPtr"; }
    std::optional<TypeWord> Integer(int size) const override { return Word(IntegerOfWidth(size)); }
    std::optional<TypeWord> Scalar(const TypeInfo& t) const override { return Word(ScalarOf(t)); }

    // Rule "Unicode": `Declare Unicode` for the W form of an A/W pair, and for a function
    // whose only text is wide; strings then marshal as UTF-16. A function that takes both
    // kinds is ANSI, and its wide strings say so one by one.
    bool Unicode(const ModelFunction& f) const override {
        if (ansi_)
            return false; // a delegate: its wide strings say so one by one
        bool wideText = false, ansiText = false;
        for (const ModelParam& m : f.params) {
            wideText |= m.kind == ParamKind::WideText;
            ansiText |= m.kind == ParamKind::AnsiText;
        }
        return unicode_ || (wideText && !ansiText);
    }
    std::optional<std::vector<Passed>> RecordValue(const ModelParam& m) override {
        // Rule "64-bit unions by value": `ByVal liDistanceToMove As Long`.
        if (m.number64)
            return std::vector<Passed>{ByVal(m, "Long", 8)};
        // Rule "structures by value": `ByVal pt As POINT`; the marshaller passes it as the ABI says.
        if (m.isUnion || m.isNested || !records_.Named(*m.def))
            return std::nullopt;
        return std::vector<Passed>{ByVal(m, *records_.Named(*m.def), records_.Record(*m.def).value->size)};
    }
    std::optional<Passed> GuidValue(const ModelParam& m) override {
        if (!records_.GuidAvailable())
            return std::nullopt;
        return ByVal(m, "GUID", 16);
    }
    // Rule "C's widths": a number is as wide as the x86-64 C prototype has it, where the
    // metadata says otherwise (DescribePixelFormat's iPixelFormat is an int).
    std::optional<TypeWord> Number(const ModelParam& m, size_t slot) override {
        return CWidth(m.value, slot + 1, Scalar(m.value));
    }
    std::optional<TypeWord> ResultType(const TypeInfo& t) override { return CWidth(t, 0, Scalar(t)); }

  private:
    std::optional<TypeWord> CWidth(const TypeInfo& t, size_t slot, std::optional<TypeWord> s) const {
        const bool integral = t.shape == Shape::Int && !t.pointerSized;
        if (s && integral && cWidths_ && slot < cWidths_->size() && IntegerOfWidth((*cWidths_)[slot]))
            s = Word(IntegerOfWidth((*cWidths_)[slot]));
        return s;
    }
    Net64Renderer& records_;
    bool unicode_;
    const std::vector<int>* cWidths_;
    bool ansi_;
};

struct Member : MemberPlace {
    std::string type;  // element type; `count` n: ByValArray of n
    int chars = 0;     // ByValTStr of n characters
    bool text = false; // a string pointer: `Dim x As String`
    int align = 1;
};

std::string MarshalAs(const std::string& kind, int sizeConst) {
    return "<" + Interop("MarshalAs") + "(" + Interop("UnmanagedType." + kind) +
           ", SizeConst:=" + std::to_string(sizeConst) + ")>";
}

std::string Line(const Member& m) {
    // `  <Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.ByValTStr, SizeConst:=260)>
    // Dim cFileName As String`
    if (m.chars)
        return "  " + MarshalAs("ByValTStr", m.chars) + " Dim " + m.name + " As String";
    // `  <Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.ByValArray, SizeConst:=32)>
    // Dim dmFormName() As Short`
    if (m.count)
        return "  " + MarshalAs("ByValArray", m.count) + " Dim " + m.name + "() As " + m.type;
    // `  Dim hwndOwner As IntPtr`, `  Dim lpstrFile As String`
    return "  Dim " + m.name + " As " + (m.text ? "String" : m.type);
}

} // namespace

std::string Net64Record::Text(const std::string& name) const {
    // Rule "wide records":
    // `<Runtime.InteropServices.StructLayout(Runtime.InteropServices.LayoutKind.Sequential,
    // CharSet:=Runtime.InteropServices.CharSet.Unicode)>` on its own line, then `Structure WIN32_FIND_DATA`.
    // Rule "packed records": C's packing as `Pack:=1` (TASKDIALOGCONFIG, the MCI records).
    std::string head;
    if (unicode || pack < 8)
        head = "<" + Interop("StructLayout") + "(" + Interop("LayoutKind.Sequential") +
               (pack < 8 ? ", Pack:=" + std::to_string(pack) : std::string()) +
               (unicode ? ", CharSet:=" + Interop("CharSet.Unicode") : std::string()) + ")>\n";
    return head + "Structure " + name + "\n" + body;
}

std::string Net64Renderer::Comment(const std::string& name, const std::string& why) {
    return "' " + name + ": " + why;
}

Result<Net64Record> Net64Renderer::Record(const Json& def) {
    using R = Result<Net64Record>;
    if (auto done = records_.find(&def); done != records_.end())
        return done->second;
    if (inProgress_[&def])
        return R::Fail("record contains itself");
    inProgress_[&def] = true;
    auto finish = [&](R r) {
        records_[&def] = r;
        inProgress_[&def] = false;
        return r;
    };

    ModelContext context;
    context.record = [&](const Json& inner) { return Named(inner); };
    context.guid = guidAvailable_;
    context.callback = [&](const Json& cb) { return CallbackName(cb); };
    const RecordModel model = RecordModelOf(md_, def, context);
    const CLayout& layout = model.layout;
    if (!layout.ok)
        return finish(R::Fail("cannot be laid out on x86-64: " + layout.why));
    if (!model.why.empty())
        return finish(R::Fail(model.why));

    Net64Record out;
    out.unicode = model.wideText;
    std::vector<Member> members;
    std::set<std::string> seen;
    for (const ModelMember& mm : model.members) {
        seen.insert(Lower(mm.name));
        Member m;
        static_cast<MemberPlace&>(m) = mm;
        switch (mm.kind) {
        case MemberKind::Union: {
            // Rule "unions": one member, or an array of the union's alignment unit covering its size.
            static const char* const units[] = {"", "Byte", "Short", "", "Integer", "", "", "", "Long"};
            m.type = units[mm.unit];
            m.count = mm.size / mm.unit == 1 ? 0 : mm.size / mm.unit;
            m.align = mm.unit;
            break;
        }
        case MemberKind::AnsiText:
        case MemberKind::WideText:
            if (mm.kind == MemberKind::WideText || !out.unicode) {
                // Rule "text pointers": `Dim lpszClassName As String`, marshalled by the record's CharSet.
                m.text = true;
                m.align = 8;
            } else {
                m.type = "IntPtr"; // 8-bit text in a Unicode record: its address
                m.align = 8;
            }
            break;
        case MemberKind::AnsiChars:
        case MemberKind::WideChars:
            if ((mm.kind == MemberKind::WideChars) == out.unicode) {
                // Rule "character arrays": ByValTStr of n characters of the record's CharSet.
                m.chars = mm.count;
                m.count = 0;
                m.align = mm.kind == MemberKind::WideChars ? 2 : 1;
            } else {
                m.type = "Byte"; // 8-bit characters in a Unicode record: bytes
                m.align = 1;
            }
            break;
        case MemberKind::Record:
            // Rule "nested records": by their shared name (`  ftCreationTime As FILETIME`).
            m.type = mm.record;
            m.align = Record(*mm.def).value->align;
            break;
        case MemberKind::Guid:
            m.type = "GUID";
            m.align = 4;
            break;
        case MemberKind::Number: {
            const NetType t = *ScalarOf(mm.value);
            // Rule "callback members": `  Dim lpfnWndProc As WNDPROC`, a function pointer to the marshaller.
            m.type = mm.callback.empty() ? t.name : mm.callback;
            m.align = t.align;
            break;
        }
        }
        members.push_back(m);
    }

    // Rule "padding": .NET's sequential layout aligns each member to its size up to 8, as
    // C does, and to no more than the record's packing, which it takes from C. An explicit
    // `padN` byte array fills any other gap and brings the size to C's.
    out.pack = def.value("PackingSize", 0);
    if (out.pack <= 0 || out.pack > 8)
        out.pack = 8;
    for (Member& m : members)
        m.align = std::min(m.align, out.pack);
    const Placement placed = PlaceMembers(members, [](const Member& m) { return m.align; }, layout.size);
    if (placed.fault == Placement::kOffset)
        return finish(R::Fail("packed: .NET would place " + members[placed.at].name + " after C's offset"));
    if (placed.fault == Placement::kSize)
        return finish(R::Fail("packed: .NET would pad the record beyond C's size"));
    out.align = placed.align;
    int padNumber = 0;
    for (const Placement::Slot& slot : placed.slots) {
        Member m = slot.member >= 0 ? members[slot.member] : Pad<Member>(slot.pad, padNumber, seen);
        if (slot.member < 0)
            m.type = "Byte";
        out.body += Line(m) + "\n";
        out.types.push_back(m.chars || m.text ? "String" : m.type);
    }
    out.size = layout.size;
    out.body += "End Structure";
    return finish(R{out, {}});
}

Result<Net64Declaration> Net64Renderer::Declaration(const Json& fn, const std::string& name,
                                                    const std::string& lib, const std::string& alias,
                                                    bool unicode, const std::vector<int>* cWidths,
                                                    const Json* wideTwin) {
    using R = Result<Net64Declaration>;
    ModelContext context;
    context.record = [&](const Json& def) { return Named(def); };
    context.guid = guidAvailable_;
    context.callback = [&](const Json& cb) { return CallbackName(cb); };
    const ModelFunction model = FunctionModel(md_, fn, wideTwin, name, context);
    Net64Emitter emitter(*this, unicode, cWidths);
    const auto lines = EmitNet(model, emitter);
    if (!lines.value)
        return R::Fail(lines.why);
    const Emitted* e = &lines.value->front();
    Net64Declaration decl;
    decl.widths.push_back(e->isSub ? 0 : e->result.width);
    decl.integral.push_back(!e->isSub && e->result.integral);
    for (const auto& values : e->params)
        for (const Passed& p : values) {
            decl.widths.push_back(p.width);
            decl.integral.push_back(p.integral);
        }
    // `Declare Unicode Function GetWindowText Lib "user32" Alias "GetWindowTextW" (ByVal hWnd As IntPtr,
    // ByVal lpString As System.Text.StringBuilder, ByVal nMaxCount As Integer) As Integer`
    decl.types = e->Types();
    for (const Emitted& line : *lines.value)
        decl.text += (decl.text.empty() ? "" : "\n") +
                     line.Line(emitter.Unicode(model) ? "Declare Unicode " : "Declare ", name, lib, alias);
    return R{decl, {}};
}

Result<std::pair<std::string, std::vector<std::string>>> Net64Renderer::Callback(const Json& def) {
    using R = Result<std::pair<std::string, std::vector<std::string>>>;
    if (auto done = callbackTexts_.find(&def); done != callbackTexts_.end())
        return done->second;
    callbackTexts_[&def] = R::Fail("callback takes itself");
    const CallbackSource& source = callbacks_->at(&def);
    ModelContext context;
    context.record = [&](const Json& inner) { return Named(inner); };
    context.guid = guidAvailable_;
    context.callback = [&](const Json& cb) { return CallbackName(cb); };
    const ModelFunction model = FunctionModel(md_, source.named, nullptr, source.name, context);
    Net64Emitter emitter(*this, false, nullptr, true);
    emitter.delegateForm = true;
    const auto e = Emit(model, emitter);
    // Rule "callback types": `Delegate Function WNDENUMPROC(ByVal hwnd As IntPtr, ByVal n As IntPtr) As Integer`.
    const R out = e.value ? R{std::pair{e.value->Signature("Delegate ", source.name), e.value->Types()}, {}}
                          : R::Fail(e.why);
    callbackTexts_[&def] = out;
    return out;
}

} // namespace catgen
