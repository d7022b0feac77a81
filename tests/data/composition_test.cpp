// Adding with what an entry needs, through the main window as a user does it (the list's
// shortcut menu), on the committed catalogue: the structures come before every structure
// that contains them, then the constants, then the entry. The result compiles as a VB 6
// module by the strict reading of vb_reading, in VBA 7 every structure comes before its
// use, and in both VB.NET dialects it compiles with the real compiler: every declaration,
// each composed alone into an empty composition and compiled as a module of its own (one
// compilation per dialect).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "c_probe.hpp"
#include "catalogue/CatalogText.h"
#include "test_support.hpp"
#include "tests/toolkit/User.h"
#include "tests/toolkit/memory/MemoryToolkit.h"
#include "ui/main/Form1.h"
#include "vb_reading.hpp"
#include "vba_reading.hpp"
#include "vbnet_driver.hpp"

namespace catalogue_data {
namespace {

using quorvel::Category;

// Dialect positions of the dialect list.
constexpr std::int16_t kVb6 = 0, kNet = 1, kVba7 = 2, kNet64 = 3;
// The shortcut menu's items.
constexpr std::int16_t kWithStructures = 1, kWithConstants = 2;

std::string Narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// The main window on the program's own (committed) catalogue.
class Window {
  public:
    Window() {
        tk::memory::Reset();
        form.Start();
    }
    void Dialect(std::int16_t d) {
        if (form.CB2.ListCount() > d)
            user::Pick(form.CB2, d);
        else
            form.composition.SetDialect(static_cast<quorvel::Dialect>(d)); // a dialect the list does not show yet
    }
    std::int32_t Position(Category kind, const std::string& name) const {
        for (std::int32_t i = 0; i < form.catalog.Count(kind); ++i)
            if (form.catalog.Name(kind, i) == name)
                return i;
        ADD_FAILURE() << name << " is not catalogued";
        return 0;
    }
    std::u16string Text(Category kind, const std::string& name) const {
        return form.catalog.EntryText(kind, Position(kind, name), form.composition.CurrentDialect());
    }
    // Selects a declaration and chooses `item` from the list's shortcut menu.
    void AddWith(std::int32_t position, std::int16_t item) {
        if (form.CB1.ListIndex() != 0)
            user::Pick(form.CB1, 0);
        user::Select(form.LB1, position);
        user::ContextMenuKey(form.LB1, item);
    }
    std::string Composition() const { return Narrow(form.Text1.Text()); }
    void Clear() { user::Click(form.Command3); }

    quorvel::Form1 form{quorvel::ReadEmbeddedCatalogBytes};
};

// The statement lines of a composition: what each piece opens with.
std::vector<std::string> Statements(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& line : SplitAt(text, "\r\n"))
        if (line.rfind("Private ", 0) == 0)
            out.push_back(line.substr(0, line.find(" Lib ")));
    return out;
}

TEST(AddWithNeeds, GetWindowPlacementInVb6GivesItsStructuresFirstAndCompilesAsAModule) {
    Window w;
    const std::int32_t at = w.Position(Category::Declarations, "GetWindowPlacement");
    w.AddWith(at, kWithStructures);
    const std::u16string expected = u"Private " + w.Text(Category::Types, "POINT") + u"\r\n" + u"Private " +
                                    w.Text(Category::Types, "RECT") + u"\r\n" + u"Private " +
                                    w.Text(Category::Types, "WINDOWPLACEMENT") + u"\r\n" + u"Private " +
                                    w.Text(Category::Declarations, "GetWindowPlacement") + u"\r\n";
    EXPECT_EQ(w.Composition(), Narrow(expected));
    EXPECT_EQ(
        Statements(w.Composition()),
        (std::vector<std::string>{"Private Type POINT", "Private Type RECT", "Private Type WINDOWPLACEMENT",
                                  "Private Declare Function GetWindowPlacement"}));
    for (const auto& p : Vb6ModuleProblems(w.Composition()))
        ADD_FAILURE() << p;

    // Nothing twice: the same entry again adds nothing, with or without its constants.
    w.AddWith(at, kWithStructures);
    EXPECT_EQ(w.Composition(), Narrow(expected));
    w.AddWith(at, kWithConstants);
    const std::string withConstants = w.Composition();
    EXPECT_EQ(withConstants.find("GetWindowPlacement", expected.size()), std::string::npos)
        << "the declaration again";
    EXPECT_NE(withConstants.find("Private Const SW_SHOWNORMAL = "), std::string::npos)
        << "WINDOWPLACEMENT's showCmd takes SHOW_WINDOW_CMD";
    for (const auto& p : Vb6ModuleProblems(withConstants))
        ADD_FAILURE() << p;
}

// Structures a composition's lines name ("As NAME") before the line that defines them
// ("Private " + `opens` + NAME); names that are not catalogued structures are no concern.
std::vector<std::string> UsedBeforeDefined(const std::string& text, const std::string& opens) {
    static const std::set<std::string> structures = [] {
        std::set<std::string> out;
        for (const auto& name : Committed().typeNames.Entries())
            out.insert(name);
        return out;
    }();
    std::vector<std::string> problems;
    std::set<std::string> defined;
    for (const auto& line : SplitAt(text, "\r\n")) {
        for (const char* scope : {"Private ", "Public "})
            if (line.rfind(scope + opens, 0) == 0)
                defined.insert(line.substr(std::strlen(scope) + opens.size()));
        if (line.empty() || line[0] == '\'')
            continue;
        for (size_t at = 0; (at = line.find(" As ", at)) != std::string::npos;) {
            at += 4;
            size_t end = at;
            while (end < line.size() &&
                   (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
                ++end;
            const std::string name = line.substr(at, end - at);
            if (structures.count(name) && !defined.count(name))
                problems.push_back(name + " is used before it is defined: " + line);
        }
    }
    return problems;
}

// A function only 64-bit Windows has, added with what it needs: in VB 6 and VB.NET the
// comment, which takes no scope keyword, after the structure the 64-bit dialects pass (what
// an entry needs is the union of its dialects'); in VBA 7 the comment in the 32-bit branch
// and in the Win64 branch the scoped Declare after that structure; in VB.NET x64 the same.
TEST(AddWithNeeds, AFunctionOnly64BitWindowsHasIsACommentOrADeclareWithItsStructure) {
    Window w;
    const std::int32_t at = w.Position(Category::Declarations, "RtlAddFunctionTable");
    const std::string comment = "' RtlAddFunctionTable: 32-bit Windows lacks this function";
    for (std::int16_t dialect : {kVb6, kNet}) {
        w.Dialect(dialect);
        w.AddWith(at, kWithConstants);
        const std::string text = w.Composition();
        EXPECT_NE(text.find("\r\n" + comment + "\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("Declare "), std::string::npos) << text;
        if (dialect == kVb6)
            for (const auto& p : Vb6ModuleProblems(text))
                ADD_FAILURE() << p;
        w.Clear();
    }
    w.Dialect(kVba7);
    w.AddWith(at, kWithConstants);
    std::string text;
    for (const auto& line : SplitAt(w.Composition(), "\r\n"))
        text += (text.empty() ? "" : "\n") + line;
    std::string error;
    const auto x86 = ActiveLines(text, Arch::I686, error), x64 = ActiveLines(text, Arch::X86_64, error);
    ASSERT_TRUE(x86 && x64) << error << "\n" << text;
    EXPECT_NE(std::find(x86->begin(), x86->end(), comment), x86->end()) << text;
    EXPECT_EQ(std::count_if(x86->begin(), x86->end(), [](const std::string& l) { return l.find("Declare ") != std::string::npos; }), 0) << text;
    std::vector<std::string> declares;
    for (const auto& line : *x64)
        if (line.rfind("Private Declare ", 0) == 0)
            declares.push_back(line.substr(8));
    ASSERT_EQ(declares.size(), 1u) << text;
    const auto declared = ParseVbaDeclare(declares[0], error);
    ASSERT_TRUE(declared) << declares[0] << ": " << error;
    EXPECT_EQ(declared->params[0].type, "IMAGE_RUNTIME_FUNCTION_ENTRY");
    EXPECT_NE(w.Composition().find("Private Type IMAGE_RUNTIME_FUNCTION_ENTRY"), std::string::npos) << text;
    EXPECT_TRUE(UsedBeforeDefined(w.Composition(), "Type ").empty()) << text;
    w.Clear();
    w.Dialect(kNet64);
    w.AddWith(at, kWithConstants);
    const std::string net64 = w.Composition();
    const size_t structure = net64.find("Private Structure IMAGE_RUNTIME_FUNCTION_ENTRY"),
                 declare = net64.find("Private Declare Function RtlAddFunctionTable Lib \"kernel32\"");
    EXPECT_TRUE(structure != std::string::npos && declare != std::string::npos && structure < declare) << net64;
    w.Dialect(kVb6);
}

void WritePieces(const std::filesystem::path& path, const std::vector<std::string>& pieces) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& p : pieces)
        out << p << "\r\n";
}

// A structure brings the structures its union holds: SendInput with what it needs is
// MOUSEINPUT, KEYBDINPUT, HARDWAREINPUT (INPUT_'s union), INPUT_, then the Declare, each once,
// in every dialect. The composition compiles as a VB 6 module, in VBA 7 every structure comes
// before its use, and in both VB.NET dialects it compiles with the calls that fill a
// KEYBDINPUT into the union and send it (calls/CallsSendInput.vb), Option Strict On and Off.
TEST(AddWithNeeds, SendInputBringsTheStructuresItsUnionHoldsAndCompilesWithItsCall) {
    Window w;
    user::Click(w.form.Option1.Element(1));  // Public: the calls stand in a module of their own
    const std::int32_t at = w.Position(Category::Declarations, "SendInput");
    const std::vector<std::string> order = {"MOUSEINPUT", "KEYBDINPUT", "HARDWAREINPUT", "INPUT_", "SendInput"};
    std::vector<std::string> rows;
    for (std::int16_t dialect : {kVb6, kNet, kVba7, kNet64}) {
        SCOPED_TRACE(dialect);
        w.Dialect(dialect);
        w.AddWith(at, kWithConstants);
        const std::string text = w.Composition();
        std::vector<size_t> places;
        for (const auto& name : order) {
            const bool declaration = name == "SendInput";
            const std::string opens = declaration ? (dialect == kVba7 ? "Declare PtrSafe Function " : "Declare Function ")
                                      : dialect == kNet || dialect == kNet64 ? "Structure "
                                                                              : "Type ";
            const std::string line = "Public " + opens + name + (declaration ? " Lib" : "\r\n");
            const size_t first = text.find(line);
            EXPECT_NE(first, std::string::npos) << line << " is missing:\n" << text;
            EXPECT_EQ(text.find(line, first + 1), std::string::npos) << line << " twice";
            places.push_back(first);
        }
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << text;
        if (dialect == kVb6) {
            for (const auto& p : Vb6ModuleProblems(text))
                ADD_FAILURE() << p;
        }
        if (dialect == kVba7) {
            EXPECT_TRUE(UsedBeforeDefined(text, "Type ").empty()) << text;
        }
        if (dialect == kNet || dialect == kNet64) {
            std::string row;
            for (const auto& line : SplitAt(text.substr(0, text.size() - 2), "\r\n"))
                row += (row.empty() ? "" : "\n") + line;
            rows.push_back(row);
        }
        w.Clear();
    }
    w.Dialect(kVb6);
#ifdef QV_VBNET_MISSING
    QV_MISSING("the VB.NET compile needs " << QV_VBNET_MISSING);
#else
    const auto dir = std::filesystem::temp_directory_path() / ("quorvel-sendinput-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string command = VbNetCheckCommand();
    const std::string calls = std::string(QV_CALLS_DIR) + "/CallsSendInput.vb";
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string group = i == 0 ? "NET" : "NET64";
        const std::string texts = (dir / ("SendInput_" + group + ".txt")).string(),
                          names = (dir / ("Names_" + group + ".txt")).string();
        WritePieces(texts, {rows[i]});
        WritePieces(names, {"SendInput"});
        command += " --input " + group + " '" + texts + "' '" + names + "' compositions --calls " + group + " '" + calls + "'";
    }
    int status = -1;
    const std::string out = RunCommand(command + " 2>&1", &status);
    std::filesystem::remove_all(dir);
    size_t diagnostics = 0, counts = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto f = SplitAt(line, "\t");
        if (f[0] == "diag" && f.size() == 8) {
            ++diagnostics;
            ADD_FAILURE() << f[1] << " " << f[2] << " " << f[3] << " " << f[4] << ": " << f[6] << " " << f[7];
        }
        counts += f[0] == "count";
    }
    EXPECT_GT(counts, 0u) << "the driver did not run: " << command << "\n" << out;
    EXPECT_EQ(diagnostics, 0u);
    EXPECT_EQ(status, 0) << out;
#endif
}

// Every declaration of the catalogue (the padding entry aside).
std::vector<std::int32_t> AllDeclarations(const Window& w) {
    std::vector<std::int32_t> all;
    for (std::int32_t i = 0; i + 1 < w.form.catalog.Count(Category::Declarations); ++i)
        all.push_back(i);
    return all;
}

TEST(AddWithNeeds, EveryDeclarationWithStructuresAndConstantsCompiles) {
    Window w;
    const auto sample = AllDeclarations(w);
    std::vector<std::string> names;
    for (std::int32_t at : sample)
        names.emplace_back(w.form.catalog.Name(Category::Declarations, at));

    // VB 6: each composition on its own is a module.
    size_t vb6Problems = 0;
    for (size_t i = 0; i < sample.size(); ++i) {
        w.AddWith(sample[i], kWithConstants);
        for (const auto& p : Vb6ModuleProblems(w.Composition()))
            if (vb6Problems++ < 20)
                ADD_FAILURE() << "VB 6 " << names[i] << ": " << p;
        w.Clear();
    }
    EXPECT_EQ(vb6Problems, 0u);

    // VBA 7: every structure a line names is defined above it (both branches of an
    // #If block count), and the declaration comes last.
    w.Dialect(kVba7);
    size_t vbaProblems = 0;
    for (size_t i = 0; i < sample.size(); ++i) {
        w.AddWith(sample[i], kWithConstants);
        for (const auto& p : UsedBeforeDefined(w.Composition(), "Type "))
            if (vbaProblems++ < 20)
                ADD_FAILURE() << "VBA 7 " << names[i] << ": " << p;
        w.Clear();
    }
    EXPECT_EQ(vbaProblems, 0u);
    w.Dialect(kVb6);

#ifdef QV_VBNET_MISSING
    QV_MISSING("the VB.NET compile needs " << QV_VBNET_MISSING);
#else
    const auto dir =
        std::filesystem::temp_directory_path() / ("quorvel-compositions-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string command = VbNetCheckCommand();
    size_t pieces = 0;
    for (const auto& [dialect, group] : {std::pair{kNet, "NET"}, std::pair{kNet64, "NET64"}}) {
        w.Dialect(dialect);
        std::vector<std::string> rows;
        for (size_t i = 0; i < sample.size(); ++i) {
            w.AddWith(sample[i], kWithConstants);
            // Every composition compiles as one module: no entry is left out, and names that
            // differ only in case (ChooseColor, CHOOSECOLOR_) never meet (BC30260).
            const std::string text = w.Composition();
            pieces += Statements(text).size();
            // One row of the driver's input: the composition's lines joined by LF.
            std::string row;
            for (const auto& line : SplitAt(text.substr(0, text.size() - 2), "\r\n"))
                row += (row.empty() ? "" : "\n") + line;
            rows.push_back(row);
            w.Clear();
        }
        const std::string texts = (dir / (std::string("Composed_") + group + ".txt")).string();
        const std::string rowNames = (dir / (std::string("Names_") + group + ".txt")).string();
        WritePieces(texts, rows);
        WritePieces(rowNames, names);
        command += std::string(" --input ") + group + " '" + texts + "' '" + rowNames + "' compositions";
    }
    int status = -1;
    const std::string out = RunCommand(command + " 2>&1", &status);
    std::filesystem::remove_all(dir);
    size_t diagnostics = 0;
    bool sawCount = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto f = SplitAt(line, "\t");
        if (f[0] == "diag" && f.size() == 8) {
            // The piece is the row: the declaration whose composition it is.
            if (diagnostics++ < 400)
                ADD_FAILURE() << f[1] << " " << f[4] << " (with what it needs): " << f[6] << " " << f[7];
        } else if (f[0] == "count") {
            sawCount = true;
            std::cout << "  " << f[1] << " " << f[2] << ": " << f[3] << "\n";
        }
    }
    ASSERT_TRUE(sawCount) << "the driver did not run: " << command << "\n" << out;
    EXPECT_EQ(diagnostics, 0u);
    EXPECT_EQ(status, 0);
    std::cout << sample.size()
              << " declarations added with their structures and constants in VB 6, VB.NET and "
              << "VB.NET x64 (" << pieces << " pieces in the two VB.NET dialects)\n";
#endif
}

} // namespace
} // namespace catalogue_data
