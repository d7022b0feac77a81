// Check 6: Roslyn's VB compiler, run under mono by our driver (vbnet/VbNetCheck.cs), compiles
// every VB.NET row and every constant as a default VB.NET project does (Option Strict,
// Explicit and Infer On, only the default imports), with no error and no warning, and
// `flags = flags Or NAME` for every integral constant. The structures' Marshal.SizeOf and
// Marshal.OffsetOf, from the emitted assembly, equal the C layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "c_probe.hpp"
#include "test_support.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {
namespace {

// Which C layout a structure resource is compared with. Mono here runs 64-bit: the driver
// measures records that hold pointer-sized members a second time as a 32-bit process lays
// them out, and the 32-bit dialects are compared through that.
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
};

// The imports of a new VB.NET project (Visual Studio's .NET Framework templates). The rows
// themselves need only System, which every template imports.
const char* const kDefaultImports[] = {
    "Microsoft.VisualBasic", "System",      "System.Collections", "System.Collections.Generic", "System.Data",
    "System.Diagnostics",    "System.Linq", "System.Xml.Linq",    "System.Threading.Tasks"};

// The quoted typed constant: VB.NET reads `As Long` as 64 bits, so `flags Or` cannot take it.
const char* const kNotFlags[] = {"DT_EDITCONTROL   As Long"};

std::vector<std::string> Fields(const std::string& line) {
    return SplitAt(line, "\t");
}

TEST(CatalogueVbNet, EveryRowCompilesAndLaysOutAsC) {
#ifdef QV_VBNET_MISSING
    QV_MISSING("the VB.NET compiler check needs " << QV_VBNET_MISSING);
#else
    if (!CrossCompilerAvailable())
        QV_MISSING("i686-w64-mingw32-gcc is not installed");
    std::string command = std::string("MONO_PATH='") + QV_ROSLYN_DIR + "' '" + QV_MONO + "' '" +
                          QV_VBNET_CHECK + "' --refs '" + QV_MONO_REFS + "'";
    for (const char* ns : kDefaultImports)
        command += std::string(" --import ") + ns;
    for (const char* name : kNotFlags)
        command += std::string(" --not-flags '") + name + "'";
    std::map<std::string, Layout> layoutOf;
    for (const Input& in : kInputs) {
        command += std::string(" --input ") + in.group + " '" + QV_DATA_DIR + "/" + in.texts + ".txt' '" +
                   QV_DATA_DIR + "/" + in.names + ".txt' " + in.kind;
        layoutOf[in.texts] = in.layout;
    }
    int status = -1;
    const std::string out = RunCommand(command + " 2>&1", &status);
    std::istringstream lines(out);
    std::string line;
    size_t diagnostics = 0;
    std::map<Layout, std::vector<std::string>> checks, labels;
    std::vector<std::string> counts, wideConstants;
    bool sawCount = false;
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
            const std::string& name = f[4];
            const std::string where = f[2] + " piece " + f[3] + " " + name;
            if (f[0] == "size") {
                const std::string& size = f[is32 ? 6 : 5];
                checks[layout].push_back("_Static_assert(sizeof(" + name + ") == " + size + ", \"\");");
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
    EXPECT_EQ(diagnostics, 0u) << "VB.NET diagnostics (the first 40 above)";
    EXPECT_EQ(status, 0) << "the driver's exit status";
    for (const auto& c : counts)
        std::cout << "  " << c << "\n";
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

} // namespace
} // namespace catalogue_data
