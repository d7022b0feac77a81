// The VB.NET x64 texts (NET64 100, 101): every shared name has a row of its own or a
// comment that says why not; every declaration names an export of the x86-64 import
// library and each parameter is as wide as C's on x86-64; every structure, laid out by
// .NET's sequential rules with an 8-byte IntPtr, has the x86-64 C layout of the wide
// structure the shared name means there (NAMEW where C has one).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>

#include "c_probe.hpp"
#include "test_support.hpp"
#include "vb_reading.hpp"
#include "vba_reading.hpp"

namespace catalogue_data {
namespace {

bool X64CompilerAvailable() {
    int status = -1;
    RunCommand("x86_64-w64-mingw32-gcc --version >/dev/null 2>&1", &status);
    return status == 0;
}

std::string X64LibraryFolder() { return catgen::LibraryFolder(catgen::Arch::X64); }

// Every export of an x86-64 import library.
std::set<std::string> X64Exports(const std::string& folder, const std::string& lib, bool& found) {
    std::set<std::string> exports;
    for (const auto& [name, bytes] : LibraryExports(Arch::X86_64, folder, lib, found))
        exports.insert(name);
    return exports;
}

// `#n` with n an ordinal (1 to 65535, no leading zero).
bool IsOrdinal(const std::string& alias) {
    const std::string digits = alias.substr(alias.empty() ? 0 : 1);
    return !alias.empty() && alias[0] == '#' && !digits.empty() && digits.size() <= 5 && digits[0] != '0' &&
           digits.find_first_not_of("0123456789") == std::string::npos && std::stoi(digits) <= 65535;
}

// The export a row binds: its Alias, or for `Alias "#n"` the function the row names (where
// the name itself is not exported, its W form under Unicode and its A form otherwise).
std::string BoundExport(const VbDeclaration& d, const std::set<std::string>& exports) {
    if (d.alias.empty() || d.alias[0] != '#')
        return d.alias;
    return exports.count(d.name) ? d.name : d.name + (d.unicode ? "W" : "A");
}

// Windows names some exports by ordinal only, and the 32-bit row then binds it by ordinal:
// a VB.NET x64 row of the same export must use that ordinal, and an ordinal here must be
// the one the 32-bit row gives the same export. Empty when the rows agree.
std::string OrdinalDisagreement(const VbDeclaration& vb6, const VbDeclaration& net64,
                                const std::set<std::string>& exports) {
    const std::string classic = BoundExport(vb6, exports), bound = BoundExport(net64, exports);
    const bool vb6Ordinal = !vb6.alias.empty() && vb6.alias[0] == '#';
    if (!net64.alias.empty() && net64.alias[0] == '#') {
        if (!IsOrdinal(net64.alias))
            return net64.alias + " is not an ordinal";
        if (!vb6Ordinal || net64.alias != vb6.alias || bound != classic)
            return bound + " as " + net64.alias + ", but the 32-bit row binds " + classic + " as " + vb6.alias;
    } else if (vb6Ordinal && bound == classic) {
        return "Windows exports " + bound + " by ordinal only: Alias \"" + vb6.alias + "\" as the 32-bit row";
    }
    return "";
}

TEST(CatalogueNet64, OrdinalAliasesAgreeWithThe32BitRows) {
    const std::set<std::string> exports = {"RestartDialogEx", "FooA", "FooW", "Bar"};
    struct Case {
        const char *vb6, *net64;
        bool agree;
    };
    const Case cases[] = {
        {"Declare Function RestartDialogEx Lib \"shell32\" Alias \"#730\" () As Long",
         "Declare Unicode Function RestartDialogEx Lib \"shell32\" Alias \"#730\" () As Integer", true},
        // By name where Windows has no name.
        {"Declare Function RestartDialogEx Lib \"shell32\" Alias \"#730\" () As Long",
         "Declare Unicode Function RestartDialogEx Lib \"shell32\" Alias \"RestartDialogEx\" () As Integer", false},
        // Another ordinal, or an ordinal the 32-bit row does not give.
        {"Declare Function RestartDialogEx Lib \"shell32\" Alias \"#730\" () As Long",
         "Declare Unicode Function RestartDialogEx Lib \"shell32\" Alias \"#731\" () As Integer", false},
        {"Declare Function Bar Lib \"x\" Alias \"Bar\" () As Long",
         "Declare Function Bar Lib \"x\" Alias \"#5\" () As Integer", false},
        // The ANSI export's ordinal is not the wide export's.
        {"Declare Function Foo Lib \"x\" Alias \"#5\" () As Long",
         "Declare Unicode Function Foo Lib \"x\" Alias \"#5\" () As Integer", false},
        {"Declare Function Foo Lib \"x\" Alias \"#5\" () As Long",
         "Declare Function Foo Lib \"x\" Alias \"#5\" () As Integer", true},
        // The wide export by name beside an ordinal-only ANSI one: nothing says it has no name.
        {"Declare Function Foo Lib \"x\" Alias \"#5\" () As Long",
         "Declare Unicode Function Foo Lib \"x\" Alias \"FooW\" () As Integer", true},
        {"Declare Function Bar Lib \"x\" Alias \"#0\" () As Long",
         "Declare Function Bar Lib \"x\" Alias \"#0\" () As Integer", false},
        {"Declare Function Bar Lib \"x\" Alias \"Bar\" () As Long",
         "Declare Function Bar Lib \"x\" Alias \"Bar\" () As Integer", true},
    };
    for (const Case& k : cases) {
        std::string error;
        auto vb6 = ParseDeclare(k.vb6, Dialect::Vb6, error);
        auto net64 = ParseDeclare(k.net64, Dialect::Net64, error);
        ASSERT_TRUE(vb6 && net64) << k.net64 << ": " << error;
        EXPECT_EQ(OrdinalDisagreement(*vb6, *net64, exports).empty(), k.agree) << k.vb6 << "\n" << k.net64;
    }
}

struct Parsed {
    std::vector<std::optional<VbDeclaration>> declarations; // empty: a comment line
    std::vector<VbRecord> records;
    std::map<std::string, RecordLayout> layouts;
    std::set<std::string> delegates; // the callback types, each one Delegate line
    int callbacks = 0;
    size_t declarationComments = 0, typeComments = 0;
};

// Reads both NET64 texts, failing on every row that is neither a row for its own name nor
// a comment for it.
const Parsed& Net64() {
    static const Parsed parsed = [] {
        Parsed p;
        const Catalogue& c = Committed();
        const auto names = c.declarationNames.Entries(), texts = c.net64Declarations.Entries();
        EXPECT_EQ(texts.size(), names.size());
        for (size_t i = 0; i < names.size() && i < texts.size(); ++i) {
            if (IsCommentFor(texts[i], names[i])) {
                ++p.declarationComments;
                p.declarations.emplace_back();
                continue;
            }
            std::string error;
            auto d = ParseDeclare(texts[i], Dialect::Net64, error);
            EXPECT_TRUE(d) << names[i] << ": " << error << ": " << texts[i];
            if (d) {
                EXPECT_EQ(d->name, names[i]) << texts[i];
            }
            p.declarations.push_back(d);
        }
        const auto typeNames = c.typeNames.Entries(), records = c.net64Types.Entries();
        EXPECT_EQ(records.size(), typeNames.size());
        for (size_t i = 0; i < typeNames.size() && i < records.size(); ++i) {
            if (IsCommentFor(records[i], typeNames[i])) {
                ++p.typeComments;
                continue;
            }
            // A callback type: its delegate, which lays nothing out.
            if (IsDelegate(records[i]) && c.netTypes.Entries()[i].rfind("Delegate ", 0) == 0) {
                EXPECT_TRUE(records[i].rfind("Delegate Function " + typeNames[i] + "(", 0) == 0 ||
                            records[i].rfind("Delegate Sub " + typeNames[i] + "(", 0) == 0)
                    << records[i];
                p.delegates.insert(typeNames[i]);
                ++p.callbacks;
                continue;
            }
            std::string error;
            auto r = ParseRecord(records[i], Dialect::Net64, error);
            EXPECT_TRUE(r) << typeNames[i] << ": " << error;
            if (!r)
                continue;
            EXPECT_EQ(r->name, typeNames[i]);
            p.records.push_back(*r);
        }
        std::vector<std::string> errors;
        p.layouts = Layouts(p.records, Dialect::Net64, errors, p.delegates);
        for (const auto& e : errors)
            ADD_FAILURE() << "VB.NET x64: " << e;
        return p;
    }();
    return parsed;
}

TEST(CatalogueNet64, EveryNameHasItsOwnRowOrACommentAndTheRowsStandAsQuoted) {
    const Catalogue& c = Committed();
    const Parsed& p = Net64();
    const auto names = c.declarationNames.Entries(), vb6 = c.vb6Declarations.Entries();
    size_t unicode = 0;
    for (size_t i = 0; i < p.declarations.size() && i < vb6.size(); ++i) {
        const auto& d = p.declarations[i];
        if (!d || Lacks32BitWindows(vb6[i], names[i]))
            continue;
        std::string error;
        auto classic = ParseDeclare(vb6[i], Dialect::Vb6, error);
        ASSERT_TRUE(classic) << names[i] << ": " << error;
        // The same entry: its DLL, and its export or the W form of its ANSI export; a name the
        // 32-bit dialects write with another export (SetWindowLongPtr as SetWindowLongA) is
        // its own export here.
        EXPECT_EQ(d->lib, classic->lib) << names[i];
        const std::string& a = classic->alias;
        auto wideOf = [](const std::string& ansi) { return ansi.substr(0, ansi.size() - 1) + "W"; };
        const bool wideOfAnsi =
            (a.size() > 1 && a.back() == 'A' && d->alias == wideOf(a)) || d->alias == names[i] + "W";
        EXPECT_TRUE(d->alias == a || d->alias == names[i] || wideOfAnsi)
            << names[i] << ": " << d->alias << " for " << a;
        if (wideOfAnsi) {
            EXPECT_TRUE(d->unicode) << names[i] << ": the W form without Declare Unicode";
        }
        unicode += d->unicode;
    }
    size_t wideRecords = 0;
    for (const VbRecord& r : p.records)
        wideRecords += r.unicode;

    auto rowOf = [](const CatalogueFile& namesFile, const CatalogueFile& texts, const std::string& name) {
        auto n = namesFile.Entries();
        for (size_t i = 0; i < n.size(); ++i)
            if (n[i] == name)
                return texts.pieces.at(i);
        return std::string("<missing " + name + ">");
    };
    EXPECT_EQ(rowOf(c.declarationNames, c.net64Declarations, "GetWindowText"),
              "Declare Unicode Function GetWindowText Lib \"user32\" Alias \"GetWindowTextW\" (ByVal hWnd As "
              "IntPtr, "
              "ByVal lpString As System.Text.StringBuilder, ByVal nMaxCount As Integer) As Integer");
    EXPECT_EQ(
        rowOf(c.typeNames, c.net64Types, "WIN32_FIND_DATA")
            .rfind("<Runtime.InteropServices.StructLayout(Runtime.InteropServices.LayoutKind.Sequential, "
                   "CharSet:=Runtime.InteropServices.CharSet.Unicode)>\nStructure WIN32_FIND_DATA\n",
                   0),
        0u);
    ASSERT_TRUE(p.layouts.count("WIN32_FIND_DATA"));
    EXPECT_EQ(p.layouts.at("WIN32_FIND_DATA").size, 592); // C's WIN32_FIND_DATAW on x86-64

    std::cout << "VB.NET x64: " << p.declarations.size() - p.declarationComments << " declarations ("
              << unicode << " Declare Unicode), " << p.declarationComments << " comment lines; "
              << p.records.size() << " structures (" << wideRecords << " Unicode), " << p.typeComments
              << " comment lines, " << p.callbacks << " callback types (delegates)\n";
}

// A function only 64-bit Windows has is declared in the 64-bit dialects (VB.NET x64 and
// VBA 7's Win64 branch, which the tests of each check against the x86-64 toolchain) and is
// the same comment in VB 6, VB.NET and VBA 7's 32-bit branch. The other way round, no
// other row of the 32-bit dialects is a comment.
TEST(CatalogueNet64, FunctionsOnly64BitWindowsHasAreDeclaredThereAndCommentsElsewhere) {
    const Catalogue& c = Committed();
    const Parsed& p = Net64();
    const auto names = c.declarationNames.Entries(), vb6 = c.vb6Declarations.Entries(),
               net = c.netDeclarations.Entries(), vba = c.vbaDeclarations.Entries();
    ASSERT_TRUE(vb6.size() == names.size() && net.size() == names.size() && vba.size() == names.size() &&
                p.declarations.size() == names.size());
    std::vector<std::string> only64;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool comment = !vb6[i].empty() && vb6[i][0] == '\'';
        if (!comment)
            continue;
        only64.push_back(names[i]);
        EXPECT_TRUE(Lacks32BitWindows(vb6[i], names[i])) << names[i] << ": a VB 6 comment for no 64-bit-only function";
        EXPECT_EQ(net[i], "Public " + vb6[i]) << names[i];
        ASSERT_TRUE(p.declarations[i]) << names[i] << ": no VB.NET x64 Declare";
        EXPECT_EQ(p.declarations[i]->name, names[i]);
        std::string error;
        const auto x86 = ActiveLines(vba[i], Arch::I686, error), x64 = ActiveLines(vba[i], Arch::X86_64, error);
        ASSERT_TRUE(x86 && x64) << names[i] << ": " << error;
        EXPECT_EQ(*x86, std::vector<std::string>{vb6[i]}) << names[i] << ": VBA 7's 32-bit branch";
        ASSERT_EQ(x64->size(), 1u) << names[i];
        const auto declared = ParseVbaDeclare(x64->front(), error);
        ASSERT_TRUE(declared) << names[i] << ": VBA 7's Win64 branch: " << error;
        EXPECT_EQ(declared->name, names[i]);
        EXPECT_EQ(declared->lib, p.declarations[i]->lib) << names[i];
        EXPECT_EQ(declared->alias, p.declarations[i]->alias) << names[i];
    }
    // The kinds the metadata has only for 64-bit Windows: Winsock's 32-bit catalogue
    // functions, the unwind tables, the unaligned string functions.
    for (const char* name : {"WSCEnumProtocols32", "RtlAddFunctionTable", "uaw_lstrlenW"})
        EXPECT_NE(std::find(only64.begin(), only64.end(), name), only64.end()) << name;
    std::cout << only64.size() << " functions only 64-bit Windows has: Declare in VB.NET x64 and VBA 7's Win64 "
              << "branch, a comment in VB 6, VB.NET and VBA 7's 32-bit branch\n";
}

TEST(CatalogueNet64, EveryDeclarationNamesAnX64ExportWithCsParameterWidths) {
    if (!X64CompilerAvailable())
        QV_MISSING("x86_64-w64-mingw32-gcc is not installed");
    const Catalogue& c = Committed();
    const Parsed& p = Net64();
    const auto names = c.declarationNames.Entries(), vb6 = c.vb6Declarations.Entries();
    ASSERT_EQ(vb6.size(), names.size());
    const std::string folder = X64LibraryFolder();
    std::map<std::string, std::set<std::string>> libraries;
    std::map<std::string, int> perDll;
    size_t ordinals = 0;
    std::vector<std::string> lines, labels;
    // Exported, but no header declares a prototype to compare with.
    const std::set<std::string> declared = HeaderIdentifiers(Arch::X86_64);
    ASSERT_TRUE(declared.count("GetWindowTextW")) << "the x86-64 headers did not preprocess";
    std::vector<std::string> undeclared;
    for (size_t i = 0; i < p.declarations.size(); ++i) {
        const auto& d = p.declarations[i];
        if (!d)
            continue;
        const std::string libFile = d->lib.substr(0, d->lib.find('.'));
        if (!libraries.count(libFile)) {
            bool found = false;
            libraries[libFile] = X64Exports(folder, libFile, found);
            EXPECT_TRUE(found) << "no x86-64 import library lib" << libFile << ".a";
        }
        // `Alias "#730"` binds by ordinal the export the row names, as the 32-bit rows do.
        const std::string function = BoundExport(*d, libraries[libFile]);
        if (d->alias[0] == '#')
            ++ordinals;
        std::string error;
        if (auto classic = ParseDeclare(vb6[i], Dialect::Vb6, error)) {
            const std::string why = OrdinalDisagreement(*classic, *d, libraries[libFile]);
            EXPECT_TRUE(why.empty()) << names[i] << ": " << why;
        }
        if (!libraries[libFile].count(function)) {
            ADD_FAILURE() << names[i] << ": the x86-64 lib" << libFile << ".a has no export " << function;
            continue;
        }
        ++perDll[d->lib];
        if (!declared.count(function)) {
            undeclared.push_back(names[i]);
            continue;
        }
        auto widths = Net64Widths(*d, p.layouts, error, p.delegates);
        if (!widths) {
            ADD_FAILURE() << names[i] << ": " << error;
            continue;
        }
        std::string list;
        for (int w : widths->params)
            list += (list.empty() ? "" : ", ") + std::to_string(w);
        unsigned long long folded = static_cast<unsigned long long>(widths->result);
        for (int w : widths->params)
            folded = folded * 131 + static_cast<unsigned long long>(w);
        folded = folded * 131 + widths->params.size();
        lines.push_back("static_assert(qv::Widths(&" + function + ") == " + std::to_string(folded) +
                        "ull, \"\");");
        labels.push_back(names[i] + " (" + function + "): result " + std::to_string(widths->result) +
                         ", parameters {" + list + "}");
    }
    // The parameter and result types of the declared function, from the headers.
    ProbeCompiler options;
    options.command = "x86_64-w64-mingw32-g++ -std=c++17";
    options.extension = ".cpp";
    options.includeDir = ""; // its own headers
    options.preamble = R"(#include <type_traits>
namespace qv {
// A C++ reference (REFIID) is passed as an address.
template <class T> constexpr unsigned long long SizeOf() {
  if constexpr (std::is_void_v<T>) return 0;
  else if constexpr (std::is_reference_v<T>) return sizeof(void*);
  else return sizeof(T);
}
// The result's and parameters' widths and their count, folded into one number.
template <class R, class... A> constexpr unsigned long long Widths(R (*)(A...)) {
  unsigned long long h = SizeOf<R>();
  ((h = h * 131 + SizeOf<A>()), ...);
  return h * 131 + sizeof...(A);
}
}  // namespace qv
)";
    ProbeResult probe = CompileChecks(lines, options);
    ASSERT_TRUE(probe.compiled) << "x86_64-w64-mingw32-g++ did not run";
    size_t failures = 0;
    std::vector<std::string> overloaded; // C++ overloads of the name leave its C prototype unknown here
    for (const auto& [line, messages] : probe.errors) {
        if (messages.front().find("unresolved overloaded function type") != std::string::npos) {
            overloaded.push_back(labels[line].substr(0, labels[line].find(' ')));
            continue;
        }
        if (failures++ < 40)
            ADD_FAILURE() << labels[line] << ": " << messages.front();
    }
    EXPECT_EQ(failures, 0u) << "declarations whose widths differ from the x86-64 C prototype";
    std::cout << lines.size() + undeclared.size() << " VB.NET x64 declarations name an export of "
              << libraries.size() << " x86-64 import libraries (" << ordinals << " by ordinal); "
              << lines.size() - overloaded.size()
              << " take the parameter and result widths of their x86-64 C prototype, " << undeclared.size()
              << " have no prototype in the headers (e.g.";
    for (size_t i = 0; i < undeclared.size() && i < 5; ++i)
        std::cout << " " << undeclared[i];
    std::cout << "), " << overloaded.size() << " are overloaded in C++ (";
    for (size_t i = 0; i < overloaded.size(); ++i)
        std::cout << (i ? " " : "") << overloaded[i];
    std::cout << "):\n";
    for (const auto& [dll, n] : perDll)
        std::cout << "  " << dll << ": " << n << "\n";
}

TEST(CatalogueNet64, EveryStructureLaysOutAsX64C) {
    if (!X64CompilerAvailable())
        QV_MISSING("x86_64-w64-mingw32-gcc is not installed");
    const Parsed& p = Net64();
    std::vector<std::string> lines, labels;
    const std::set<std::string> identifiers = HeaderIdentifiers(Arch::X86_64);
    for (const VbRecord& r : p.records) {
        const std::string c = WideStructureName(CNameOf(r.name, Arch::X86_64), identifiers);
        auto l = p.layouts.find(r.name);
        if (l == p.layouts.end())
            continue;
        lines.push_back("_Static_assert(" + CSizeOf(c) + " == " + std::to_string(l->second.size) + ", \"\");");
        labels.push_back(r.name + ": size " + std::to_string(l->second.size));
        for (const MemberPlace& m : l->second.members) {
            const std::string cName = CMemberName(m.name);
            lines.push_back("_Static_assert(__builtin_offsetof(" + c + ", " + cName +
                            ") == " + std::to_string(m.offset) + " && sizeof(((" + c + "*)0)->" + cName +
                            ") == " + std::to_string(m.size) + ", \"\");");
            labels.push_back(r.name + "." + m.name + ": offset " + std::to_string(m.offset) + ", size " +
                             std::to_string(m.size));
        }
    }
    ProbeResult probe = CompileChecks(lines, Arch::X86_64);
    ASSERT_TRUE(probe.compiled) << "x86_64-w64-mingw32-gcc did not run";
    size_t vbOnly = 0, failures = 0;
    for (const auto& [line, messages] : probe.errors) {
        bool noMember = false;
        for (const auto& m : messages)
            noMember |= m.find("has no member named") != std::string::npos;
        if (noMember && labels[line].find(": size ") == std::string::npos) {
            ++vbOnly; // padding, union stand-ins and bit-field words have no C member of that name
            continue;
        }
        if (failures++ < 40)
            ADD_FAILURE() << labels[line] << ": " << messages.front();
    }
    EXPECT_EQ(failures, 0u);
    std::cout << p.records.size() << " VB.NET x64 structures and " << lines.size() - p.records.size()
              << " members checked against x86-64 C: " << lines.size() - p.records.size() - vbOnly
              << " member offsets and sizes equal C's, " << vbOnly << " VB-only members\n";
}

} // namespace
} // namespace catalogue_data
