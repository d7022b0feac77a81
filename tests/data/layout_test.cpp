// Check 4: every structure's size and member offsets, by VB 6's rules from TYPES 101 and
// by .NET's sequential layout from NET 101, equal what i686-w64-mingw32-gcc computes.
#include <gtest/gtest.h>

#include <iostream>

#include "c_probe.hpp"
#include "test_support.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {
namespace {

// Each check adds one assertion to lines and its description to labels at the same index, so a
// compiler error on assertion n is reported with label n. Pushing to one without the other would
// put every later message on the wrong structure.
TEST(CatalogueLayouts, EveryStructureMatchesTheCompiler) {
  if (!CrossCompilerAvailable())
    QV_MISSING("i686-w64-mingw32-gcc (Debian gcc-mingw-w64-i686-posix) is not installed");
  const Catalogue& c = Committed();
  const std::set<std::string> callbacks = CallbackNames(c);
  std::vector<std::string> lines, labels;
  size_t records = 0, members = 0;
  for (const auto& [file, dialect, label] :
       {std::tuple{&c.vb6Types, Dialect::Vb6, "VB 6"}, {&c.netTypes, Dialect::Net, "VB.NET"}}) {
    std::vector<VbRecord> parsed;
    const auto names = c.typeNames.Entries(), texts = file->Entries();
    // Name i belongs to text i, so both files must keep the same order and a skipped callback must
    // not shift the index.
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      if (callbacks.count(names[i])) continue;  // a callback type lays nothing out
      std::string error;
      auto r = ParseRecord(text, dialect, error);
      // A text that does not parse ends the whole test here, before anything is compiled.
      ASSERT_TRUE(r) << file->name << ": " << error;
      parsed.push_back(*r);
    }
    std::vector<std::string> errors;
    auto layouts = Layouts(parsed, dialect, errors, callbacks);
    for (const auto& e : errors) ADD_FAILURE() << label << ": " << e;
    for (const VbRecord& r : parsed) {
      auto l = layouts.find(r.name);
      // A record without a layout gets no assertions and is left out of the counts.
      if (l == layouts.end()) continue;
      ++records;
      lines.push_back("_Static_assert(" + CSizeOf(CNameOf(r.name, Arch::I686)) + " == " + std::to_string(l->second.size) + ", \"\");");
      labels.push_back(std::string(label) + " " + r.name + ": size " + std::to_string(l->second.size));
      for (const MemberPlace& m : l->second.members) {
        const std::string cName = CMemberName(m.name);
        // A member at offset 4 with size 2 asserts both numbers at once, so a mismatch in either
        // fails one line. The null pointer is never followed, since sizeof does not evaluate its
        // operand.
        lines.push_back("_Static_assert(__builtin_offsetof(" + CNameOf(r.name, Arch::I686) + ", " + cName + ") == " +
                        std::to_string(m.offset) + " && sizeof(((" + CNameOf(r.name, Arch::I686) + "*)0)->" + cName +
                        ") == " + std::to_string(m.size) + ", \"\");");
        labels.push_back(std::string(label) + " " + r.name + "." + m.name + ": offset " + std::to_string(m.offset) +
                         ", size " + std::to_string(m.size));
        ++members;
      }
    }
  }
  // One compilation covers both dialects.
  ProbeResult probe = CompileChecks(lines);
  ASSERT_TRUE(probe.compiled) << "the compiler did not run";
  const LayoutVerdict verdict = ReadLayoutProbe(probe, labels);
  const size_t vbOnly = verdict.vbOnly;
  // At most 40 failures are listed, while the check after the loop reports their full number.
  for (size_t i = 0; i < verdict.failures.size() && i < 40; ++i) ADD_FAILURE() << verdict.failures[i];
  EXPECT_EQ(verdict.failures.size(), 0u);
  // A type laid out in both dialects counts twice, as do its members.
  std::cout << records << " records (both dialects) and " << members << " members checked against gcc: "
            << members - vbOnly << " member offsets and sizes equal C's, " << vbOnly
            << " VB-only members (padding, unions, bit fields) covered by the offsets around them and the size\n";
}

}  // namespace
}  // namespace catalogue_data
