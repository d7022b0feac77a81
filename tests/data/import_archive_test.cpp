// The import-library reader of the generator and catgen-headers (plumbing's ReadImportArchive), on
// libraries that the toolchain's dlltool makes from a small .def file: each export's name,
// stdcall bytes, code or data, DLL and ordinal, for both architectures; a cut archive
// is read as far as it goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "plumbing.hpp"
#include "c_probe.hpp"
#include "test_support.hpp"

namespace catalogue_data {
namespace {

using catgen::ImportArchive;
using catgen::ReadImportArchive;

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/quorvel-archive-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~TempDir() {
    if (!path.empty()) RunCommand("rm -rf '" + path + "'");
  }
};

struct ArchCase {
  const char* triplet;
  uint16_t machine;
  const char* paint;  // the stdcall export as the .def names it
};

void PrintTo(const ArchCase& c, std::ostream* os) { *os << c.triplet; }

class ImportArchiveTest : public ::testing::TestWithParam<ArchCase> {};

// Makes lib<name>.a for FIXTURE.dll with dlltool; empty when dlltool is missing.
std::string MakeLibrary(const TempDir& dir, const ArchCase& arch) {
  std::ofstream(dir.path + "/fixture.def") << "LIBRARY FIXTURE.dll\nEXPORTS\n"
                                           << arch.paint << "\nCountItems\nSharedTable DATA\nHidden @7 NONAME\n";
  int status = -1;
  RunCommand(std::string(arch.triplet) + "-w64-mingw32-dlltool -d '" + dir.path + "/fixture.def' -l '" + dir.path +
                 "/libfixture.a' 2>&1",
             &status);
  return status == 0 ? dir.path + "/libfixture.a" : std::string();
}

TEST_P(ImportArchiveTest, ReadsEachExportWithItsDllAndBinding) {
  const ArchCase& arch = GetParam();
  TempDir dir;
  const std::string lib = MakeLibrary(dir, arch);
  if (lib.empty()) QV_MISSING(std::string(arch.triplet) + "-w64-mingw32-dlltool (Debian binutils-mingw-w64)");

  const ImportArchive a = ReadImportArchive(lib);
  ASSERT_TRUE(a.present);
  EXPECT_EQ(a.machine, arch.machine);
  EXPECT_EQ(a.dlls, std::vector<std::string>{"fixture.dll"});
  ASSERT_EQ(a.exports.size(), 4u);
  for (const auto& [name, e] : a.exports) EXPECT_EQ(e.dll, "FIXTURE.dll") << name;

  const auto& paint = a.exports.at("Paint");
  EXPECT_FALSE(paint.data);
  EXPECT_FALSE(paint.ordinal);
  // Only i386 decorates a stdcall export with its argument bytes.
  if (arch.machine == 0x14c) EXPECT_EQ(paint.stdcall, 8);
  else EXPECT_FALSE(paint.stdcall);
  EXPECT_FALSE(a.exports.at("CountItems").stdcall);  // cdecl
  EXPECT_TRUE(a.exports.at("SharedTable").data);      // a variable: no call thunk
  EXPECT_FALSE(a.exports.at("SharedTable").stdcall);
  EXPECT_EQ(a.exports.at("Hidden").ordinal, 7);       // NONAME: bound by ordinal
}

// The generator's view of the same library: functions only, each with its stdcall bytes on
// i386, and the ordinal binding.
TEST_P(ImportArchiveTest, TheGeneratorSeesTheFunctionsAndTheirBinding) {
  const ArchCase& arch = GetParam();
  TempDir dir;
  if (MakeLibrary(dir, arch).empty())
    QV_MISSING(std::string(arch.triplet) + "-w64-mingw32-dlltool (Debian binutils-mingw-w64)");
  const bool i386 = arch.machine == 0x14c;
  catgen::ImportLibraries libs(dir.path, i386 ? catgen::Arch::X86 : catgen::Arch::X64);
  ASSERT_TRUE(libs.Exists("fixture"));
  EXPECT_FALSE(libs.Exists("absent"));
  EXPECT_EQ(libs.StdcallBytes("fixture", "Paint"), i386 ? std::optional<int>(8) : std::nullopt);
  EXPECT_EQ(libs.HasCdecl("fixture", "CountItems"), i386);
  EXPECT_TRUE(libs.Exports("fixture", "CountItems"));
  EXPECT_FALSE(libs.Exports("fixture", "SharedTable"));  // a variable, not a function
  EXPECT_EQ(libs.ImportOrdinal("fixture", "Hidden"), 7);
  EXPECT_FALSE(libs.ImportOrdinal("fixture", "Paint"));
}

TEST_P(ImportArchiveTest, ACutArchiveIsReadAsFarAsItGoes) {
  const ArchCase& arch = GetParam();
  TempDir dir;
  const std::string lib = MakeLibrary(dir, arch);
  if (lib.empty()) QV_MISSING(std::string(arch.triplet) + "-w64-mingw32-dlltool (Debian binutils-mingw-w64)");
  std::ifstream in(lib, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string whole = bytes.str();
  // Every length: a member's header, its COFF headers, its sections or its symbols cut short.
  for (size_t length = 0; length < whole.size(); length += 7) {
    std::ofstream(dir.path + "/cut.a", std::ios::binary) << whole.substr(0, length);
    const ImportArchive a = ReadImportArchive(dir.path + "/cut.a");
    EXPECT_EQ(a.present, length >= 8) << length;
    EXPECT_LE(a.exports.size(), 4u) << length;
  }
  EXPECT_FALSE(ReadImportArchive(dir.path + "/absent.a").present);
}

INSTANTIATE_TEST_SUITE_P(BothArchitectures, ImportArchiveTest,
                         ::testing::Values(ArchCase{"i686", 0x14c, "Paint@8"}, ArchCase{"x86_64", 0x8664, "Paint"}),
                         [](const auto& info) { return std::string(info.param.triplet); });

}  // namespace
}  // namespace catalogue_data
