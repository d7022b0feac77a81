// Check 6: Roslyn's VB compiler, run under mono by our driver (vbnet/VbNetCheck.cs), compiles
// every VB.NET row and every constant as a default VB.NET project does (Option Strict,
// Explicit and Infer On, only the default imports), with no error and no warning, and
// `flags = flags Or NAME` for every integral constant. The calls a programmer writes beside
// the rows (calls/**/*.vb) compile in the same compilation, with Option Strict On and Off. The structures' Marshal.SizeOf and
// Marshal.OffsetOf, from the emitted assembly, equal the C layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "c_probe.hpp"
#include "test_support.hpp"
#include "vb_reading.hpp"
#include "vbnet_driver.hpp"

namespace catalogue_data {
namespace {

// Which C layout a structure resource is compared with. Mono here runs 64-bit: the driver
// measures records that hold pointer-sized members a second time as a 32-bit process lays
// them out, and the 32-bit dialects are compared through that. On X86_64 a shared name
// means the wide structure where C has one (WIN32_FIND_DATAW), as VB.NET x64 has it.
enum class Layout { None, I686, X86_64 };

struct Input {
    const char* group; // inputs of one group are compiled together: one dialect
    const char* texts;
    const char* names;
    const char* kind; // "declarations", "structures", "constants"
    Layout layout;
};

// One line per resource; a dialect adds its rows here.
const Input kInputs[] = {
    {"NET", "NET_100", "DECLARATIONS_100", "declarations", Layout::None},
    {"NET", "NET_101", "TYPES_100", "structures", Layout::I686},
    {"NET", "CONSTANTS_101", "CONSTANTS_100", "constants", Layout::None},
    {"NET64", "NET64_100", "DECLARATIONS_100", "declarations", Layout::None},
    {"NET64", "NET64_101", "TYPES_100", "structures", Layout::X86_64},
    {"NET64", "CONSTANTS_101", "CONSTANTS_100", "constants", Layout::None},
};

// The calls a programmer writes beside the rows (calls/*.vb for both dialects, calls/net/
// and calls/net64/ for one), compiled with the rows of each dialect's group.
std::vector<std::pair<std::string, std::string>> CallSources() {
    std::vector<std::pair<std::string, std::string>> out;
    const std::filesystem::path root = QV_CALLS_DIR;
    for (const auto& [group, folders] : {std::pair<std::string, std::vector<std::filesystem::path>>{"NET", {root, root / "net"}},
                                         {"NET64", {root, root / "net64"}}}) {
        std::vector<std::string> files;
        for (const auto& folder : folders)
            if (std::filesystem::is_directory(folder))
                for (const auto& e : std::filesystem::directory_iterator(folder))
                    if (e.path().extension() == ".vb")
                        files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            out.emplace_back(group, f);
    }
    return out;
}

// The quoted typed constant: VB.NET reads `As Long` as 64 bits, so `flags Or` cannot take it.
const char* const kNotFlags[] = {"DT_EDITCONTROL   As Long"};

std::vector<std::string> Fields(const std::string& line) {
    return SplitAt(line, "\t");
}

#ifndef QV_VBNET_MISSING
// The driver's command line for (group, texts file, names file, kind) inputs.
std::string DriverCommand(const std::vector<std::array<std::string, 4>>& inputs,
                          const std::vector<std::pair<std::string, std::string>>& calls = {}) {
    std::string command = VbNetCheckCommand();
    for (const char* name : kNotFlags)
        command += std::string(" --not-flags '") + name + "'";
    for (const auto& [group, texts, names, kind] : inputs)
        command += " --input " + group + " '" + texts + "' '" + names + "' " + kind;
    for (const auto& [group, source] : calls)
        command += " --calls " + group + " '" + source + "'";
    return command + " 2>&1";
}
#endif

// The driver on a fixture: each fault is reported against its own row, and records that
// hold a pointer-sized member (here a String pointer, also through a nested record) are
// measured both as this 64-bit process lays them out and as a 32-bit one does.
TEST(VbNetDriver, NamesTheRowOfEachFaultAndMeasuresThe32BitLayout) {
#ifdef QV_VBNET_MISSING
    QV_MISSING("the VB.NET compiler check needs " << QV_VBNET_MISSING);
#else
    const auto dir = std::filesystem::temp_directory_path() / ("quorvel-vbnet-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::vector<std::string>& pieces) {
        std::ofstream out(dir / name, std::ios::binary);
        for (const auto& p : pieces)
            out << p << "\r\n";
        return (dir / name).string();
    };
    const std::string declNames = write("DN.txt", {"F", "UrlIs", "G"});
    const std::string decls = write(
        "DECL.txt", {"Public Declare Sub F Lib \"a\" Alias \"F\" (ByVal x As Integer)",
                     "Public Declare Function UrlIs Lib \"a\" Alias \"UrlIsA\" (ByVal UrlIs As Integer) As "
                     "Integer",
                     "Public Declare Sub G Lib \"a\" Alias \"G\" (<MarshalAs(UnmanagedType.LPWStr)> ByVal s "
                     "As String)"});
    const std::string constNames = write("CN.txt", {"A_OK", "B_WIDE", "C_TEXT"});
    const std::string consts =
        write("CONST.txt", {"Const A_OK = &H4", "Const B_WIDE = &H8000&", "Const C_TEXT = \"x\""});
    const std::string typeNames = write("TN.txt", {"INNER", "OUTER", "PLAIN"});
    const std::string types =
        write("REC.txt", {"Structure INNER\n  Dim a As Byte\n  Dim p As String\nEnd Structure",
                          "Structure OUTER\n  Dim b As Short\n  Dim i As INNER\nEnd Structure",
                          "Structure PLAIN\n  Dim c As Byte\n  Dim d As Double\nEnd Structure"});
    // Calls beside the rows: a String where F takes an Integer compiles only with Option
    // Strict Off; two arguments for G's one compile in neither.
    const std::string calls = (dir / "CallsBad.vb").string();
    std::ofstream(calls) << "Module CallsBad\n"
                         << "    Sub Run()\n"
                         << "        F(\"1\")\n"
                         << "        G(\"a\", 2)\n"
                         << "    End Sub\n"
                         << "End Module\n";
    int status = -1;
    const std::string out = RunCommand(DriverCommand({{"BAD", decls, declNames, "declarations"},
                                                      {"BAD", consts, constNames, "constants"},
                                                      {"GOOD", types, typeNames, "structures"}},
                                                     {{"BAD", calls}}),
                                       &status);
    std::filesystem::remove_all(dir);
    std::set<std::string> faults, figures;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        auto f = Fields(line);
        if (f[0] == "diag" && f.size() == 8)
            faults.insert(f[2] + " " + f[3] + " " + f[4] + " " + f[6]);
        if (f[0] == "size" || f[0] == "member")
            figures.insert(line.substr(line.find('\t', line.find('\t') + 1) + 1));
    }
    EXPECT_NE(status, 0);
    const std::set<std::string> expectedFaults = {
        "DECL 1 UrlIs BC30530",                 // a parameter named as its function
        "DECL 2 G BC30002", "DECL 2 G BC30451", // MarshalAs without the InteropServices import
        "CONST (flags Or) 1 B_WIDE BC30512",    // &H8000& is a 64-bit Long in VB.NET
        "calls 3 CallsBad.vb (Option Strict On) BC30512",  // String to Integer
        "calls 4 CallsBad.vb (Option Strict On) BC30057",  // too many arguments
        "calls 4 CallsBad.vb (Option Strict Off) BC30057",
    };
    EXPECT_EQ(faults, expectedFaults) << out;
    // RESOURCE PIECE NAME SIZE SIZE32 / ... MEMBER OFFSET SIZE OFFSET32 SIZE32
    for (const char* expected :
         {"REC\t0\tINNER\t16\t8", "REC\t0\tINNER\tp\t8\t8\t4\t4", "REC\t1\tOUTER\t24\t12",
          "REC\t1\tOUTER\ti\t8\t16\t4\t8", "REC\t2\tPLAIN\t16\t16", "REC\t2\tPLAIN\td\t8\t8\t8\t8"})
        EXPECT_TRUE(figures.count(expected)) << expected << "\n" << out;
#endif
}

TEST(CatalogueVbNet, EveryRowCompilesAndLaysOutAsC) {
#ifdef QV_VBNET_MISSING
    QV_MISSING("the VB.NET compiler check needs " << QV_VBNET_MISSING);
#else
    if (!CrossCompilerAvailable())
        QV_MISSING("i686-w64-mingw32-gcc (Debian gcc-mingw-w64-i686-posix) is not installed");
    std::vector<std::array<std::string, 4>> inputs;
    std::map<std::string, Layout> layoutOf;
    for (const Input& in : kInputs) {
        inputs.push_back({in.group, std::string(QV_DATA_DIR) + "/" + in.texts + ".txt",
                          std::string(QV_DATA_DIR) + "/" + in.names + ".txt", in.kind});
        layoutOf[in.texts] = in.layout;
    }
    const auto calls = CallSources();
    EXPECT_FALSE(calls.empty()) << "no calls/*.vb";
    const std::string command = DriverCommand(inputs, calls);
    int status = -1;
    const std::string out = RunCommand(command, &status);
    std::istringstream lines(out);
    std::string line;
    size_t diagnostics = 0;
    std::map<Layout, std::vector<std::string>> checks, labels;
    std::vector<std::string> counts, wideConstants;
    bool sawCount = false, sawFindData = false;
    while (std::getline(lines, line)) {
        auto f = Fields(line);
        if (f[0] == "diag" && f.size() == 8) {
            // GROUP RESOURCE PIECE NAME SEVERITY ID MESSAGE
            if (diagnostics++ < 40)
                ADD_FAILURE() << f[1] << " " << f[2] << " piece " << f[3] << " (" << f[4] << "): " << f[5]
                              << " " << f[6] << " " << f[7];
        } else if (f[0] == "count" && f.size() == 4) {
            sawCount = true;
            counts.push_back(f[1] + " " + f[2] + ": " + f[3]);
        } else if (f[0] == "constant" && f.size() == 6) {
            wideConstants.push_back(f[4] + " (" + f[5] + ")");
        } else if ((f[0] == "size" && f.size() == 7) || (f[0] == "member" && f.size() == 10)) {
            const Layout layout = layoutOf.count(f[2]) ? layoutOf[f[2]] : Layout::None;
            if (layout == Layout::None)
                continue;
            // 32-bit dialects compare the 32-bit figures; x86-64 what this process measured.
            const bool is32 = layout == Layout::I686;
            // VB.NET x64 means the wide structure by a shared name.
            static const std::set<std::string> x64Names = HeaderIdentifiers(Arch::X86_64);
            const std::string name = is32 ? CNameOf(f[4], Arch::I686) : WideStructureName(CNameOf(f[4], Arch::X86_64), x64Names);
            const std::string where = f[2] + " piece " + f[3] + " " + f[4];
            if (f[0] == "size") {
                const std::string& size = f[is32 ? 6 : 5];
                if (f[2] == "NET64_101" && f[4] == "WIN32_FIND_DATA") {
                    EXPECT_EQ(size, "592") << "the marshaller's size of VB.NET x64's WIN32_FIND_DATA";
                    sawFindData = true;
                }
                checks[layout].push_back("_Static_assert(" + CSizeOf(name) + " == " + size + ", \"\");");
                labels[layout].push_back(where + ": Marshal.SizeOf " + size);
            } else {
                const std::string &offset = f[is32 ? 8 : 6], &size = f[is32 ? 9 : 7],
                                  cName = CMemberName(f[5]);
                checks[layout].push_back("_Static_assert(__builtin_offsetof(" + name + ", " + cName +
                                         ") == " + offset + " && sizeof(((" + name + "*)0)->" + cName +
                                         ") == " + size + ", \"\");");
                labels[layout].push_back(where + "." + f[5] + ": Marshal.OffsetOf " + offset + ", size " +
                                         size);
            }
        } else {
            ADD_FAILURE() << "driver: " << line;
        }
    }
    ASSERT_TRUE(sawCount) << "the driver did not run: " << command << "\n" << out;
    EXPECT_TRUE(sawFindData) << "VB.NET x64's WIN32_FIND_DATA was not measured";
    EXPECT_EQ(diagnostics, 0u) << "VB.NET diagnostics (the first 40 above)";
    EXPECT_EQ(status, 0) << "the driver's exit status";
    for (const auto& c : counts)
        std::cout << "  " << c << "\n";
    // The kinds compile in modules of their own. One module cannot hold two members of one
    // name (BC30260: the CHOOSECOLOR structure and the ChooseColor declaration), which no rule
    // forbids across kinds; these are the names a user cannot paste together into one module.
    const Catalogue& c = Committed();
    std::map<std::string, std::string> kindOf;
    std::vector<std::string> shared;
    for (const auto& [file, kind] : {std::pair{&c.declarationNames, "declaration"},
                                     {&c.typeNames, "type"},
                                     {&c.constantNames, "constant"}})
        for (const auto& name : file->Entries()) {
            const std::string word = Lowered(name.substr(0, name.find(' ')));
            if (auto [it, added] = kindOf.emplace(word, kind); !added)
                shared.push_back(name + " (" + it->second + " and " + kind + ")");
        }
    std::cout << "  names shared across kinds (not one module in VB.NET): " << shared.size();
    for (const auto& s : shared)
        std::cout << (&s == &shared.front() ? ": " : ", ") << s;
    std::cout << "\n";
    for (const auto& w : wideConstants)
        std::cout << "  wider than 32 bits in VB.NET: " << w << "\n";

    for (const auto& [layout, asserts] : checks) {
        const char* arch = layout == Layout::I686 ? "i686" : "x86-64";
        ProbeResult probe = CompileChecks(asserts, layout == Layout::I686 ? Arch::I686 : Arch::X86_64);
        ASSERT_TRUE(probe.compiled) << "the " << arch << " compiler did not run";
        size_t vbOnly = 0, failures = 0, sizes = 0;
        for (const auto& l : labels.at(layout))
            sizes += l.find(": Marshal.SizeOf ") != std::string::npos;
        for (const auto& [index, messages] : probe.errors) {
            bool noMember = false;
            for (const auto& m : messages)
                noMember |= m.find("has no member named") != std::string::npos;
            const std::string& label = labels.at(layout)[index];
            if (noMember && label.find(": Marshal.SizeOf ") == std::string::npos) {
                ++vbOnly; // padding, union stand-ins and bit-field words have no C member of that name
                continue;
            }
            if (failures++ < 40)
                ADD_FAILURE() << label << " (" << arch << " C: " << messages.front() << ")";
        }
        EXPECT_EQ(failures, 0u);
        std::cout << "  " << sizes << " Marshal.SizeOf and " << asserts.size() - sizes - vbOnly
                  << " Marshal.OffsetOf figures equal the " << arch << " C layout; " << vbOnly
                  << " VB-only members (padding, unions, bit fields) covered by the offsets around them\n";
    }
#endif
}

// An optional pointer of the VB.NET rows, `<In, Out> ByVal x As T()`, passes the address of
// the array's one element, which the callee fills, and Nothing passes null. Called under
// mono (64-bit Linux) through libc's time(time_t*), which writes the time where it points
// and takes null, with the attributes copied from GetWindowThreadProcessId's row in both
// VB.NET dialects. (The module avoids the VB runtime, which mono has only as a reference
// assembly here.)
// An optional out pointer is ByRef, and an overload of the same Declare passes null as
// `IntPtr.Zero`: both rows of GetWindowThreadProcessId have the two lines, and the same
// two forms, given to libc's time (which takes a pointer it may write or null), resolve
// as a programmer's calls do and pass the variable's address and null.
TEST(CatalogueVbNet, AnOptionalPointerPassesTheVariableOrNull) {
#ifdef QV_VBNET_MISSING
    QV_MISSING("the VB.NET compiler check needs " << QV_VBNET_MISSING);
#else
    const Catalogue& c = Committed();
    const auto names = c.declarationNames.Entries();
    const auto at = std::find(names.begin(), names.end(), "GetWindowThreadProcessId");
    ASSERT_NE(at, names.end());
    for (const CatalogueFile* file : {&c.netDeclarations, &c.net64Declarations}) {
        const std::vector<std::string> lines = SplitAt(file->Entries()[static_cast<size_t>(at - names.begin())], "\n");
        ASSERT_EQ(lines.size(), 2u) << file->name;
        EXPECT_NE(lines[0].find(", ByRef lpdwProcessId As Integer)"), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find(", ByVal lpdwProcessId As IntPtr)"), std::string::npos) << lines[1];
        EXPECT_EQ(lines[1].rfind("Declare Function GetWindowThreadProcessId ", 0), 0u) << lines[1];
        const auto dir = std::filesystem::temp_directory_path() / ("quorvel-call-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "call.vb")
            << "Module CallCheck\n"
            << "    Declare Function time Lib \"libc.so.6\" (ByRef t As Long) As Long\n"
            << "    Declare Function time Lib \"libc.so.6\" (ByVal t As IntPtr) As Long\n"
            << "    Function Run() As String\n"
            << "        Dim t As Long\n"
            << "        Dim r As Long = time(t)\n"
            << "        Return r.ToString() + \" \" + t.ToString() + \" \" + time(IntPtr.Zero).ToString()\n"
            << "    End Function\n"
            << "End Module\n";
        int status = -1;
        const std::string out =
            RunCommand(VbNetCheckCommand() + " --call '" + (dir / "call.vb").string() + "' CallCheck.Run 2>&1", &status);
        std::filesystem::remove_all(dir);
        ASSERT_EQ(status, 0) << file->name << ": " << out;
        std::istringstream fields(out.substr(out.find('\t') + 1));
        long long returned = 0, written = -1, withNull = 0;
        ASSERT_TRUE(fields >> returned >> written >> withNull) << out;
        EXPECT_GT(returned, 1000000000LL) << out;
        EXPECT_EQ(written, returned) << file->name << ": the variable holds what time wrote";
        EXPECT_GE(withNull, returned) << file->name << ": IntPtr.Zero is a null pointer, which time takes";
    }
#endif
}

} // namespace
} // namespace catalogue_data
