// Check 3: every declaration, in both dialects, names a stdcall export of its DLL's
// 32-bit import library, and its parameters take exactly the export's argument bytes.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "c_probe.hpp"
#include "test_support.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {
namespace {

// "_AbortDoc@4" from `nm` -> AbortDoc: 4.
std::map<std::string, int> StdcallExports(const std::string& lib, bool& found) {
  int status = -1;
  std::string out = RunCommand("i686-w64-mingw32-nm '" + std::string(QV_MINGW_LIB_DIR) + "/lib" + lib + ".a' 2>/dev/null",
                               &status);
  found = status == 0;
  std::map<std::string, int> exports;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 12 || line[9] != 'T' || line[11] != '_') continue;
    std::string symbol = line.substr(12);
    size_t at = symbol.rfind('@');
    if (at == std::string::npos) continue;
    exports[symbol.substr(0, at)] = std::atoi(symbol.c_str() + at + 1);
  }
  return exports;
}

TEST(CatalogueExports, EveryDeclarationMatchesItsExport) {
  if (!CrossCompilerAvailable())
    QV_MISSING("the mingw-w64 toolchain (Debian gcc-mingw-w64-i686-posix, mingw-w64-i686-dev) is missing");
  const Catalogue& c = Committed();
  std::map<std::string, int> records;
  for (const auto& name : c.typeNames.Entries()) records[name] = 0;
  std::map<std::string, std::map<std::string, int>> libraries;
  std::map<std::string, int> perDll;
  size_t checked = 0, ordinals = 0;
  for (const auto& [file, dialect] : {std::pair{&c.vb6Declarations, Dialect::Vb6}, {&c.netDeclarations, Dialect::Net}}) {
    for (const std::string& line : file->Entries()) {
      std::string error;
      auto d = ParseDeclare(line, dialect, error);
      ASSERT_TRUE(d) << line << ": " << error;
      EXPECT_EQ(d->lib, Lowered(d->lib)) << line;
      EXPECT_TRUE(d->lib.find(".dll") == std::string::npos) << line;
      const std::string libFile = d->lib.substr(0, d->lib.find('.'));
      if (!libraries.count(libFile)) {
        bool found = false;
        libraries[libFile] = StdcallExports(libFile, found);
        EXPECT_TRUE(found) << "no import library lib" << libFile << ".a";
      }
      auto bytes = StackBytes(*d, dialect, records, error);
      EXPECT_TRUE(bytes) << line << ": " << error;
      // `Alias "#730"` binds an export by ordinal; the function is then the one the
      // declaration names (its ANSI form for a plain name), exported with its bytes.
      std::string exportName = d->alias;
      if (!exportName.empty() && exportName[0] == '#') {
        const std::string digits = exportName.substr(1);
        const bool number = !digits.empty() && digits.size() <= 5 && digits[0] != '0' &&
                            digits.find_first_not_of("0123456789") == std::string::npos && std::stoi(digits) <= 65535;
        EXPECT_TRUE(number) << line << ": not an ordinal";
        exportName = libraries[libFile].count(d->name) ? d->name : d->name + "A";
        if (dialect == Dialect::Vb6) ++ordinals;
      }
      auto exported = libraries[libFile].find(exportName);
      if (exported == libraries[libFile].end()) {
        ADD_FAILURE() << line << ": lib" << libFile << ".a has no stdcall export " << exportName;
        continue;
      }
      if (bytes) {
        EXPECT_EQ(*bytes, exported->second) << line << ": @" << exported->second;
      }
      if (dialect == Dialect::Vb6) ++perDll[d->lib];
      ++checked;
    }
  }
  std::cout << checked << " declarations checked (VB 6 and VB.NET) against " << libraries.size()
            << " import libraries, " << ordinals << " of them bound by ordinal:\n";
  for (const auto& [dll, n] : perDll) std::cout << "  " << dll << ": " << n << " x 2\n";
}

}  // namespace
}  // namespace catalogue_data
