// The calls a programmer writes beside the rows, in VB 6 and VBA 7 (calls/vb6/*.bas,
// calls/vba/*.bas): each module read as the dialect reads it, against the committed rows,
// and every argument checked against the C prototype by the mingw-w64 C++ compiler of the
// architecture (VBA 7 with Win64 false on i686, with Win64 true on x86-64). The VB.NET
// calls (calls/**/*.vb) are compiled with the rows by CatalogueVbNet in
// vbnet_compiler_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "c_probe.hpp"
#include "calls_reading.hpp"
#include "test_support.hpp"
#include "vba_reading.hpp"

namespace catalogue_data {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps the module's bytes as they stand, CR LF included, on a platform that would
    // otherwise translate line ends.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The *.bas files of calls/<folder>, in name order.
std::vector<std::filesystem::path> Modules(const std::string& folder) {
    std::vector<std::filesystem::path> out;
    const std::filesystem::path dir = std::filesystem::path(QV_CALLS_DIR) / folder;
    // A folder that does not exist gives an empty list instead of the exception directory_iterator
    // would throw; the test over the committed modules reports the empty list by folder.
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".bas")
                out.push_back(e.path());
    // directory_iterator promises no order, so the sort keeps the order of failures the same from
    // run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// The VB 6 parser serves the VBA types too, because the caller has already cut the text down to
// one architecture's lines. A text that yields no record adds no row and its error is dropped. The
// key is the lower-case name, so a later record replaces an earlier one whose name differs only in
// case.
void AddRecord(CallRows& rows, const std::string& text) {
    std::string error;
    if (auto r = ParseRecord(text, Dialect::Vb6, error))
        rows.records[Lowered(r->name)] = *r;
}

// The committed rows as `dialect` compiles them.
CallRows CommittedRows(CallsDialect dialect) {
    const Catalogue& c = Committed();
    CallRows rows;
    const bool vba = dialect != CallsDialect::Vb6;
    const Arch arch = ArchOf(dialect);
    // Gives the lines of a VBA entry that hold for this architecture, or no lines at all when
    // ActiveLines returns nothing.
    auto active = [&](const std::string& entry) {
        std::string error;
        auto lines = ActiveLines(entry, arch, error);
        return lines ? *lines : std::vector<std::string>{};
    };
    // A VBA entry can carry several lines, of which those of the active branch are read; a VB 6
    // entry is taken whole as a single line. Both arms of the inner conditional must be vectors of
    // strings for the loop to accept either.
    for (const auto& entry : (vba ? c.vbaDeclarations : c.vb6Declarations).Entries())
        for (const auto& line : vba ? active(entry) : std::vector<std::string>{entry}) {
            if (line.rfind("Declare ", 0) != 0)
                continue; // a comment: the entry's architecture lacks it
            std::string error;
            auto d = vba ? ParseVbaDeclare(line, error) : ParseDeclare(line, Dialect::Vb6, error);
            // A Declare that does not parse is left out here without a failure; a call to it then
            // finds no declaration in these rows.
            if (d)
                rows.declarations[Lowered(d->name)] = *d;
        }
    for (const auto& entry : (vba ? c.vbaTypes : c.vb6Types).Entries()) {
        std::string text;
        // Joins the lines again with LF between them and none at the end. For VB 6 this restores
        // the entry unchanged; for VBA it leaves the record as the active branch alone spells it.
        for (const auto& line : vba ? active(entry) : SplitAt(entry, "\n"))
            text += (text.empty() ? "" : "\n") + line;
        AddRecord(rows, text);
    }
    for (const auto& text : c.constantTexts.Entries())
        if (auto k = ParseConst(text))
            (k->literal.rfind('"', 0) == 0 ? rows.stringConstants : rows.constants).insert(Lowered(k->name));
    return rows;
}

// Compiles the checks of each architecture; returns the failures, "where: what: message".
std::vector<std::string> Verdicts(const std::map<Arch, std::vector<ArgumentCheck>>& checks) {
    std::vector<std::string> failures;
    for (const auto& [arch, list] : checks) {
        std::vector<std::string> lines;
        for (const auto& c : list)
            lines.push_back(c.assertion);
        // One compiler run takes all assertions of an architecture. They are pushed in the order
        // of `list`, one for each check, since the error keys below are used as indexes into that
        // list.
        const ProbeResult probe = CompileChecks(lines, arch, kCallsPrelude);
        if (!probe.compiled) {
            // Without a compiler run there are no verdicts, so this counts as a failure rather
            // than a pass, and the other architecture is still tried.
            failures.push_back(std::string("the ") + ArchName(arch) + " C++ compiler did not run");
            continue;
        }
        for (const auto& [line, messages] : probe.errors)
            failures.push_back(list[line].where + ": passes " + list[line].what +
                               ", which C's parameter does not take (" + messages.front() + ")");
    }
    return failures;
}

// Reads every module first and compiles once at the end. What VB refuses fails during the reading;
// what C refuses fails after it.
TEST(CallsVb6Vba, EveryCallPassesWhatTheCPrototypeExpects) {
    if (!CrossCompilerAvailable())
        QV_MISSING("the mingw-w64 toolchain (Debian g++-mingw-w64-i686-posix, g++-mingw-w64-x86-64-posix) is "
                   "missing");
    // The VBA modules are read twice, once with Win64 false and once with it true, because the
    // rows and the pointer width differ between the two.
    const std::vector<std::pair<std::string, std::vector<CallsDialect>>> folders = {
        {"vb6", {CallsDialect::Vb6}}, {"vba", {CallsDialect::Vba32, CallsDialect::Vba64}}};
    std::map<Arch, std::vector<ArgumentCheck>> checks;
    for (const auto& [folder, dialects] : folders) {
        const auto modules = Modules(folder);
        EXPECT_FALSE(modules.empty()) << "no calls/" << folder << "/*.bas";
        for (CallsDialect d : dialects) {
            const CallRows rows = CommittedRows(d);
            int calls = 0, arguments = 0;
            for (const auto& path : modules) {
                const CallsReading r = ReadCalls(ReadAll(path), path.filename().string(), rows, d);
                for (const auto& p : r.problems)
                    ADD_FAILURE() << CallsDialectName(d) << " " << p;
                calls += r.calls;
                arguments += static_cast<int>(r.checks.size());
                // Copied, not referenced, since `where` is changed. Checks are grouped by
                // architecture, which dialects can share, so the dialect's name has to travel in
                // the text.
                for (auto c : r.checks) {
                    c.where = std::string(CallsDialectName(d)) + " " + c.where;
                    checks[ArchOf(d)].push_back(c);
                }
            }
            // Guards against an empty success: if no call were matched to a declaration, there
            // would be nothing to check and the test would otherwise pass.
            EXPECT_GT(calls, 0) << CallsDialectName(d);
            std::cout << "  " << CallsDialectName(d) << ": " << modules.size() << " modules, " << calls
                      << " calls of catalogued declarations, " << arguments
                      << " checks against the C prototype\n";
        }
    }
    for (const auto& f : Verdicts(checks))
        ADD_FAILURE() << f;
}

// The reader and the checks on fixture rows: a wrong row, a wrong width and the calls VB
// itself refuses are each caught, and the right forms pass.
TEST(CallsVb6Vba, CatchAWrongRowAWrongWidthAndWhatVbRefuses) {
    if (!CrossCompilerAvailable())
        QV_MISSING("the mingw-w64 toolchain (Debian g++-mingw-w64-i686-posix, g++-mingw-w64-x86-64-posix) is "
                   "missing");
    // Builds the rows from the case's own Declares and two small records, so that a verdict does
    // not depend on the committed catalogue.
    auto rowsOf = [](const std::vector<std::string>& declares, bool vba) {
        CallRows rows;
        for (const auto& line : declares) {
            std::string error;
            auto d = vba ? ParseVbaDeclare(line, error) : ParseDeclare(line, Dialect::Vb6, error);
            EXPECT_TRUE(d) << line << ": " << error;
            // EXPECT_TRUE does not stop the lambda, so an empty result must still be kept from
            // being dereferenced.
            if (d)
                rows.declarations[Lowered(d->name)] = *d;
        }
        AddRecord(rows,
                  "Type RECT\n  Left As Long\n  Top As Long\n  Right As Long\n  Bottom As Long\nEnd Type");
        // Only the handle member is given, in the width of the dialect; the cases pass the record
        // by address.
        AddRecord(rows, vba ? "Type BROWSEINFO\n  hwndOwner As LongPtr\nEnd Type"
                            : "Type BROWSEINFO\n  hwndOwner As Long\nEnd Type");
        return rows;
    };
    const std::string browse = "Declare Function SHBrowseForFolder Lib \"shell32\" Alias "
                               "\"SHBrowseForFolderA\" (lpbi As BROWSEINFO) As Long";
    // Shared by the first two cases, so that only the row differs. The assignment ties `pidl` to
    // the entry that returned it, which lets the reader know what pointer the variable holds.
    const std::string pidlChain = "Dim bi As BROWSEINFO\nDim pidl As Long\nDim path As String\n"
                                  "pidl = SHBrowseForFolder(bi)\nSHGetPathFromIDList pidl, path\n";
    // A case sets either `failures`, counted after the compile, or `problem`, matched in the
    // reader's words. An empty `problem` demands that the reader reports nothing.
    struct Case {
        const char* what;
        CallsDialect dialect;
        std::vector<std::string> declares;
        std::string module;
        int failures;             // arguments C's prototype does not take
        std::string problem = ""; // what VB refuses, in the reader's words
    };
    // Most cases come in pairs or turn on one detail. GetTickCount's result is 4 bytes, as wide as
    // a 32-bit pointer, so the count is caught by its origin and not by its size. In 64-bit VBA,
    // 0& and a Long handle are 4 bytes where C takes 8, giving one failure each; CLngPtr(0) and a
    // LongPtr fill all 8 and give none.
    const Case cases[] = {
        {"a pidl row As Any ByRef passes the address of the variable, not the pidl",
         CallsDialect::Vb6,
         {browse, "Declare Function SHGetPathFromIDList Lib \"shell32\" Alias \"SHGetPathFromIDListA\" (pidl "
                  "As Any, ByVal pszPath As String) As Long"},
         pidlChain,
         1},
        {"the pidl by value passes",
         CallsDialect::Vb6,
         {browse, "Declare Function SHGetPathFromIDList Lib \"shell32\" Alias \"SHGetPathFromIDListA\" "
                  "(ByVal pidl As Long, ByVal pszPath As String) As Long"},
         pidlChain,
         0},
        {"a count where C takes the pidl",
         CallsDialect::Vb6,
         {"Declare Function GetTickCount Lib \"kernel32\" Alias \"GetTickCount\" () As Long",
          "Declare Sub CoTaskMemFree Lib \"ole32\" Alias \"CoTaskMemFree\" (ByVal pv As Long)"},
         "Dim n As Long\nn = GetTickCount()\nCoTaskMemFree n\n",
         1},
        {"ByVal 0& fills 32 of a 64-bit pointer",
         CallsDialect::Vba64,
         {"Declare PtrSafe Sub CoTaskMemFree Lib \"ole32\" Alias \"CoTaskMemFree\" (pv As Any)"},
         "CoTaskMemFree ByVal 0&\n",
         1},
        {"ByVal CLngPtr(0) is a null pointer in 64-bit VBA",
         CallsDialect::Vba64,
         {"Declare PtrSafe Sub CoTaskMemFree Lib \"ole32\" Alias \"CoTaskMemFree\" (pv As Any)"},
         "CoTaskMemFree ByVal CLngPtr(0)\n",
         0},
        {"a handle in a Long in 64-bit VBA",
         CallsDialect::Vba64,
         {"Declare PtrSafe Function GetWindowRect Lib \"user32\" Alias \"GetWindowRect\" (ByVal hWnd As "
          "Long, lpRect As RECT) As Long"},
         "Dim h As Long\nDim r As RECT\nGetWindowRect h, r\n",
         1},
        {"the row's handle as LongPtr, in 64-bit VBA",
         CallsDialect::Vba64,
         {"Declare PtrSafe Function GetWindowRect Lib \"user32\" Alias \"GetWindowRect\" (ByVal hWnd As "
          "LongPtr, lpRect As RECT) As Long"},
         "Dim h As LongPtr\nDim r As RECT\nGetWindowRect h, r\n",
         0},
        {"a statement call in parentheses",
         CallsDialect::Vb6,
         {"Declare Function GetWindowRect Lib \"user32\" Alias \"GetWindowRect\" (ByVal hWnd As Long, lpRect "
          "As RECT) As Long"},
         "Dim h As Long\nDim r As RECT\nGetWindowRect(h, r)\n",
         0,
         "VB refuses the parentheses"},
        {"a Long where the row takes a RECT",
         CallsDialect::Vb6,
         {"Declare Function GetWindowRect Lib \"user32\" Alias \"GetWindowRect\" (ByVal hWnd As Long, lpRect "
          "As RECT) As Long"},
         "Dim h As Long\nDim n As Long\nGetWindowRect h, n\n",
         0,
         "ByRef argument type mismatch"},
        {"a name the catalogue lacks",
         CallsDialect::Vb6,
         {},
         "GetWindowRectangle 0, 0\n",
         0,
         "neither a catalogued declaration"},
        {"a pointer result kept in a Long in 64-bit VBA",
         CallsDialect::Vba64,
         {"Declare PtrSafe Function GetForegroundWindow Lib \"user32\" Alias \"GetForegroundWindow\" () As "
          "LongPtr"},
         "Dim h As Long\nh = GetForegroundWindow()\n",
         0,
         "cannot hold the 8-byte LongPtr"},
    };
    // One probe per architecture for all cases: each check's `where` names its case's file.
    std::map<Arch, std::vector<ArgumentCheck>> checks;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        const CallRows rows = rowsOf(c.declares, c.dialect != CallsDialect::Vb6);
        const std::string module = "Option Explicit\n\nSub Fixture()\n" + c.module + "End Sub\n";
        const CallsReading r = ReadCalls(module, "Case" + std::to_string(k) + ".bas", rows, c.dialect);
        if (c.problem.empty()) {
            // The message is evaluated only when the expectation fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(r.problems.empty()) << r.problems.front();
        } else {
            // Fatal, because the next line reads problems[0]. Exactly one problem is wanted, so a
            // follow-on complaint fails the case as well.
            ASSERT_EQ(r.problems.size(), 1u) << module;
            EXPECT_NE(r.problems[0].find(c.problem), std::string::npos) << r.problems[0];
        }
        // Collected for refused cases too: their `failures` of 0 means that no check they still
        // produce may fail in C.
        auto& list = checks[ArchOf(c.dialect)];
        list.insert(list.end(), r.checks.begin(), r.checks.end());
    }
    const auto failures = Verdicts(checks);
    for (size_t k = 0; k < std::size(cases); ++k) {
        // The extension and colon close the number: "Case1.bas:" does not match a failure of
        // "Case10.bas:", which a bare "Case1" would.
        const std::string file = "Case" + std::to_string(k) + ".bas:";
        std::vector<std::string> mine;
        for (const auto& f : failures)
            if (f.rfind(file, 0) == 0)
                mine.push_back(f);
        EXPECT_EQ(mine.size(), static_cast<size_t>(cases[k].failures))
            << cases[k].what << (mine.empty() ? "" : ": " + mine.front());
    }
}

} // namespace
} // namespace catalogue_data
