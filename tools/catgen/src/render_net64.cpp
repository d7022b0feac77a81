// VB.NET x64 rules. Each rule names the row it produces; README.md lists them.
#include "render_net64.hpp"

#include <functional>
#include <set>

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

// ANSI text in a function or record: PSTR, PCSTR, a CHAR pointer.
bool IsAnsiText(const TypeInfo& t) {
    return catgen::IsAnsiText(t, nullptr);
}

std::optional<NetType> IntegerOfWidth(int width) {
    TypeInfo t;
    t.shape = Shape::Int;
    t.size = width;
    return width == 1 || width == 2 || width == 4 || width == 8 ? ScalarOf(t) : std::nullopt;
}

bool IsAnsiChar(const TypeInfo& t) {
    return t.shape == Shape::Int && t.size == 1 && t.typedefName == "CHAR";
}

struct Member {
    std::string name;
    std::string type;  // element type
    int count = 0;     // 0: one value; n: ByValArray of n
    int chars = 0;     // ByValTStr of n characters
    bool text = false; // a string pointer: `Dim x As String`
    int offset = 0, size = 0, align = 1;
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

    CLayout layout = md_.Layout(def, {&def});
    if (!layout.ok)
        return finish(R::Fail("cannot be laid out on x86-64: " + layout.why));

    // The C members in order, anonymous structs flattened (their members stand at their
    // own offsets), so that the record's kind of text is known before any line is written.
    struct Field {
        std::string name;
        TypeInfo type;
        int offset;
    };
    std::vector<Field> fields;
    std::function<void(const CLayout&, int, const Json*)> flatten = [&](const CLayout& l, int base,
                                                                        const Json* outer) {
        for (const CField& f : l.fields) {
            if (f.type.shape == Shape::Record && f.type.isNested && !f.type.isUnion)
                flatten(md_.Layout(*f.type.def, {outer, f.type.def}), base + f.offset, f.type.def);
            else
                fields.push_back({f.name, f.type, base + f.offset});
        }
    };
    flatten(layout, 0, &def);

    Net64Record out;
    for (const Field& f : fields) {
        const TypeInfo& t = f.type;
        if (IsWideText(t) || (t.shape == Shape::Array && t.element->shape == Shape::WideChar))
            out.unicode = true;
    }

    std::vector<Member> members;
    for (const Field& f : fields) {
        const TypeInfo& t = f.type;
        Member m;
        m.name = VbMemberName(f.name);
        if (m.name.empty())
            m.name = "member" + std::to_string(members.size() + 1);
        m.offset = f.offset;
        m.size = t.size;
        auto unionStandIn = [&](int align) {
            // Rule "unions": one member, or an array of the union's alignment unit covering its size.
            static const char* const units[] = {"", "Byte", "Short", "", "Integer", "", "", "", "Long"};
            m.type = units[align];
            m.count = t.size / align == 1 ? 0 : t.size / align;
            m.align = align;
        };
        if (t.shape == Shape::Record && t.isUnion) {
            unionStandIn(t.align);
            members.push_back(m);
            continue;
        }
        if (IsWideText(t) || (IsAnsiText(t) && !out.unicode)) {
            // Rule "text pointers": `Dim lpszClassName As String`, marshalled by the record's CharSet.
            m.text = true;
            m.align = 8;
            members.push_back(m);
            continue;
        }
        const TypeInfo* element = &t;
        if (t.shape == Shape::Array) {
            element = t.element.get();
            if ((element->shape == Shape::WideChar && out.unicode) ||
                (IsAnsiChar(*element) && !out.unicode)) {
                // Rule "character arrays": ByValTStr of n characters of the record's CharSet.
                m.chars = t.count;
                m.align = element->size;
                members.push_back(m);
                continue;
            }
            if (element->shape == Shape::Record && element->isUnion) {
                unionStandIn(element->align);
                members.push_back(m);
                continue;
            }
            m.count = t.count;
        }
        if (element->shape == Shape::Record) {
            // Rule "nested records": by their shared name (`  ftCreationTime As FILETIME`).
            auto named = recordNames_.find(element->def);
            if (element->isNested || named == recordNames_.end())
                return finish(R::Fail("uses a type left out: " + element->recordName));
            auto inner = Record(*element->def);
            if (!inner.value)
                return finish(R::Fail("uses a type left out: " + element->recordName));
            m.type = named->second;
            m.align = inner.value->align;
        } else if (element->shape == Shape::Guid) {
            if (!guidAvailable_)
                return finish(R::Fail("uses GUID"));
            m.type = "GUID";
            m.align = 4;
        } else if (auto s = ScalarOf(*element)) {
            m.type = s->name;
            m.align = s->align;
        } else {
            return finish(R::Fail("member " + f.name + " cannot be expressed"));
        }
        members.push_back(m);
    }

    std::set<std::string> seen;
    for (const Member& m : members)
        if (!seen.insert(Lower(m.name)).second)
            return finish(R::Fail("member names equal ignoring case"));

    // Rule "padding": .NET's sequential layout aligns each member to its size up to 8, as
    // C does, and to no more than the record's packing, which it takes from C. An explicit
    // `padN` byte array fills any other gap and brings the size to C's.
    out.pack = def.value("PackingSize", 0);
    if (out.pack <= 0 || out.pack > 8)
        out.pack = 8;
    for (Member& m : members)
        m.align = std::min(m.align, out.pack);
    int padNumber = 0, offset = 0;
    std::vector<std::string> lines;
    auto pad = [&](int bytes) {
        Member p;
        do
            p.name = "pad" + std::to_string(++padNumber);
        while (seen.count(p.name));
        p.type = "Byte";
        p.count = bytes == 1 ? 0 : bytes;
        lines.push_back(Line(p));
    };
    for (const Member& m : members) {
        const int at = (offset + m.align - 1) / m.align * m.align;
        if (at > m.offset)
            return finish(R::Fail("packed: .NET would place " + m.name + " after C's offset"));
        if (at < m.offset)
            pad(m.offset - offset);
        lines.push_back(Line(m));
        out.align = std::max(out.align, m.align);
        offset = m.offset + m.size;
    }
    auto rounded = [&](int n) { return (n + out.align - 1) / out.align * out.align; };
    if (rounded(offset) < layout.size) {
        pad(layout.size - offset);
        offset = layout.size;
    }
    if (rounded(offset) != layout.size)
        return finish(R::Fail("packed: .NET would pad the record beyond C's size"));
    out.size = layout.size;
    for (const auto& l : lines)
        out.body += l + "\n";
    out.body += "End Structure";
    return finish(R{out, {}});
}

Result<Net64Declaration> Net64Renderer::Declaration(const Json& fn, const std::string& name,
                                                    const std::string& lib, const std::string& alias,
                                                    bool unicode, const std::vector<int>* cWidths,
                                                    const Json* wideTwin) {
    using R = Result<Net64Declaration>;
    Net64Declaration decl;
    decl.widths.push_back(0); // the result's, set below
    decl.integral.push_back(false);
    ModelContext context;
    context.record = [&](const Json& def) -> std::optional<std::string> {
        auto named = recordNames_.find(&def);
        if (named == recordNames_.end() || !Record(def).value)
            return std::nullopt;
        return named->second;
    };
    context.guid = guidAvailable_;
    const ModelFunction model = FunctionModel(md_, fn, wideTwin, name, context);
    bool wideText = false, ansiText = false;
    for (const ModelParam& m : model.params) {
        wideText |= m.kind == ParamKind::WideText;
        ansiText |= m.kind == ParamKind::AnsiText;
    }
    // Rule "Unicode": `Declare Unicode` for the W form of an A/W pair, and for a function
    // whose only text is wide; strings then marshal as UTF-16. A function that takes both
    // kinds is ANSI, and its wide strings say so one by one.
    if (wideText && !ansiText)
        unicode = true;
    const bool markWide = wideText && !unicode;

    std::vector<std::string> rendered;
    for (const ModelParam& m : model.params) {
        const std::string& pname = m.name;
        auto byVal = [&](const std::string& type, int width = 8, bool integral = false) {
            rendered.push_back("ByVal " + pname + " As " + type);
            decl.widths.push_back(width);
            decl.integral.push_back(integral);
        };
        auto byRef = [&](const std::string& type) {
            decl.widths.push_back(8); // a reference is an address
            decl.integral.push_back(false);
            // Rule "by reference": `ByRef lpRect As RECT`, `ByRef lpdwProcessId As Integer`;
            // an optional pointer a one-element array.
            if (m.optional) {
                rendered.push_back(OptionalPointerParameter(pname, type));
                return;
            }
            std::string n = pname;
            if (Lower(n) == Lower(type))
                n += '_';
            rendered.push_back("ByRef " + n + " As " + type);
        };
        auto marked = [&](const char* unmanaged, const std::string& type) {
            decl.widths.push_back(8);
            decl.integral.push_back(false);
            rendered.push_back("<" + Interop("MarshalAs") + "(" + Interop(unmanaged) + ")> ByVal " + pname + " As " +
                               type);
        };

        switch (m.kind) {
        case ParamKind::AnsiText:
        case ParamKind::WideText: {
            // Rule "strings": `ByVal lpString As String` in, `ByVal lpString As System.Text.StringBuilder`
            // out.
            const std::string type = m.out ? "System.Text.StringBuilder" : "String";
            if (markWide && m.kind == ParamKind::WideText)
                marked("UnmanagedType.LPWStr", type);
            else if (unicode && m.kind == ParamKind::AnsiText)
                // Rule "8-bit text in a Unicode declaration": OemToCharW's OEM side stays
                // 8-bit, `<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPStr)> ByVal pSrc As String`.
                marked("UnmanagedType.LPStr", type);
            else
                byVal(type);
            break;
        }
        case ParamKind::PointerValue:
            byVal("IntPtr"); // a handle, callback or interface: `ByVal hWnd As IntPtr`
            break;
        case ParamKind::RecordRef:
            byRef(m.record);
            break;
        case ParamKind::GuidRef:
            byRef("GUID");
            break;
        case ParamKind::NumberRef:
            // Rule "pointer to a number, handle or pointer": `ByRef lpNumberOfBytesWritten As Integer`.
            byRef(ScalarOf(m.value)->name);
            break;
        case ParamKind::Int64Ref:
            byRef("Long"); // Rule "64-bit numbers": `ByRef lpPerformanceCount As Long`
            break;
        case ParamKind::Buffer:
            byVal("IntPtr"); // Rule "untyped buffers": `ByVal lpBuffer As IntPtr`
            break;
        case ParamKind::RecordValue: {
            if (m.number64) {
                byVal("Long"); // Rule "64-bit unions by value": `ByVal liDistanceToMove As Long`
                break;
            }
            // Rule "structures by value": `ByVal pt As POINT`; the marshaller passes it as the ABI says.
            auto named = recordNames_.find(m.def);
            if (m.isUnion || m.isNested || named == recordNames_.end() || !Record(*m.def).value)
                return R::Fail("structure by value");
            byVal(named->second, Record(*m.def).value->size);
            break;
        }
        case ParamKind::GuidValue:
            if (!guidAvailable_)
                return R::Fail("structure by value");
            byVal("GUID", 16);
            break;
        case ParamKind::Number: {
            auto s = ScalarOf(m.value);
            if (!s)
                return R::Fail("parameter cannot be expressed");
            // Rule "C's widths": a number is as wide as the x86-64 C prototype has it, where the
            // metadata says otherwise (DescribePixelFormat's iPixelFormat is an int).
            const bool integral = m.value.shape == Shape::Int && !m.value.pointerSized;
            const size_t slot = decl.widths.size();
            if (integral && cWidths && slot < cWidths->size() && IntegerOfWidth((*cWidths)[slot]))
                s = IntegerOfWidth((*cWidths)[slot]);
            byVal(s->name, s->size,
                  integral); // Rule "values": `ByVal nMaxCount As Integer`, `ByVal wParam As IntPtr`
            break;
        }
        }
    }

    // Rule "results": void gives `Sub`; a handle, pointer or string result is `IntPtr`.
    const TypeInfo& result = model.result;
    std::string resultType;
    const bool isSub = result.shape == Shape::Void;
    if (!isSub) {
        if (result.shape == Shape::Record || result.shape == Shape::Guid)
            return R::Fail("returns a structure");
        auto s = ScalarOf(result);
        if (!s)
            return R::Fail("result cannot be expressed");
        const bool integral = result.shape == Shape::Int && !result.pointerSized;
        if (integral && cWidths && !cWidths->empty() && IntegerOfWidth((*cWidths)[0]))
            s = IntegerOfWidth((*cWidths)[0]);
        resultType = s->name;
        decl.widths[0] = s->size;
        decl.integral[0] = integral;
    }

    // `Declare Unicode Function GetWindowText Lib "user32" Alias "GetWindowTextW" (ByVal hWnd As IntPtr,
    // ByVal lpString As System.Text.StringBuilder, ByVal nMaxCount As Integer) As Integer`
    std::string text = std::string("Declare ") + (unicode ? "Unicode " : "") +
                       (isSub ? "Sub " : "Function ") + name + " Lib \"" + lib + "\" Alias \"" + alias +
                       "\" (";
    for (size_t i = 0; i < rendered.size(); ++i)
        text += (i ? ", " : "") + rendered[i];
    text += ")";
    if (!isSub)
        text += " As " + resultType;
    decl.text = text;
    return R{decl, {}};
}

} // namespace catgen
