// Check 5: every constant that the headers define has, read by VB's literal rules in
// both dialects, the value the C compiler gives it (32 bits of an integer, a string's
// characters, a float exactly).
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

#include "c_probe.hpp"
#include "overlay.hpp"
#include "test_support.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {
namespace {

std::string CString(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '"' || ch == '\\' || ch == '?') out += '\\';
    out += ch;
  }
  return out;
}

TEST(CatalogueConstants, EveryValueIsTheCompilers) {
  if (!CrossCompilerAvailable())
    QV_MISSING("i686-w64-mingw32-gcc (Debian gcc-mingw-w64-i686-posix) is not installed");
  const Catalogue& c = Committed();
  // The values the overlay corrects (mingw-w64's GDI+ headers count members no documentation
  // lists): the row holds the documented value, and the C compiler still gives the headers'.
  const auto corrections = catgen::ReadOverlay(QV_OVERLAY).values;
  size_t corrected = 0;
  std::vector<std::string> lines, labels;
  std::map<std::string, size_t> kinds;
  for (const std::string& text : c.constantTexts.Entries()) {
    auto k = ParseConst(text);
    ASSERT_TRUE(k) << text;
    VbValue vb6 = ReadLiteral(k->literal, Dialect::Vb6), net = ReadLiteral(k->literal, Dialect::Net);
    ASSERT_NE(vb6.kind, VbKind::Invalid) << text;
    ASSERT_NE(net.kind, VbKind::Invalid) << text;
    if (!k->typeClause.empty()) {
      EXPECT_EQ(k->typeClause, "Long") << text;
      EXPECT_TRUE(vb6.kind == VbKind::Integer || vb6.kind == VbKind::Long) << text;
    }
    char buffer[64];
    std::string check;
    if (vb6.kind == VbKind::String) {
      ++kinds["strings"];
      const std::string n = std::to_string(vb6.text.size() + 1), s = CString(vb6.text), name = CNameOf(k->name, Arch::I686);
      check = "sizeof(" + name + ") == sizeof((" + name + ")[0]) * " + n + " && (sizeof((" + name +
              ")[0]) == 1 ? __builtin_memcmp(" + name + ", \"" + s + "\", " + n + ") : __builtin_memcmp(" + name +
              ", L\"" + s + "\", 2 * " + n + ")) == 0";
    } else if (net.kind == VbKind::Single || net.kind == VbKind::Double) {
      ASSERT_EQ(vb6.kind, net.kind) << text;
      ++kinds["floating"];
      std::snprintf(buffer, sizeof buffer, "%a", vb6.real);
      const char* type = vb6.kind == VbKind::Single ? "float" : "double";
      check = std::string("(") + type + ")(" + CNameOf(k->name, Arch::I686) + ") == (" + type + ")" + buffer;
    } else {
      // Each dialect must read an integer of at most 32 bits (VB 6 Integer or Long, VB.NET
      // Integer), not a Double (VB 6: -2147483648) or a 64-bit Long (VB.NET: &H8000&), and
      // both the same 32 bits. The quoted typed constant says its own type.
      auto narrow = [](VbKind k) { return k == VbKind::Integer || k == VbKind::Long; };
      EXPECT_TRUE(narrow(vb6.kind)) << text << ": VB 6 does not read a 16- or 32-bit integer";
      EXPECT_TRUE(narrow(net.kind) || k->typeClause == "Long") << text << ": VB.NET reads a 64-bit Long";
      EXPECT_EQ(static_cast<uint32_t>(vb6.integer), static_cast<uint32_t>(net.integer)) << text;
      ++kinds["integers"];
      uint32_t cValue = static_cast<uint32_t>(vb6.integer);
      if (auto fix = corrections.find(k->name); fix != corrections.end()) {
        ++corrected;
        EXPECT_TRUE(fix->second.documented) << text << ": the overlay leaves it out";
        if (fix->second.documented) {
          EXPECT_EQ(cValue, static_cast<uint32_t>(*fix->second.documented)) << text;
        }
        cValue = static_cast<uint32_t>(fix->second.headers);
      }
      std::snprintf(buffer, sizeof buffer, "0x%Xu", cValue);
      check = "(unsigned int)(" + CNameOf(k->name, Arch::I686) + ") == " + buffer;
    }
    lines.push_back("_Static_assert(" + check + ", \"\");");
    labels.push_back(text);
  }
  ProbeResult probe = CompileChecks(lines);
  ASSERT_TRUE(probe.compiled) << "the compiler did not run";
  size_t undefined = 0, failures = 0;
  for (const auto& [line, messages] : probe.errors) {
    if (messages.front().find("undeclared") != std::string::npos) {
      ++undefined;
      continue;
    }
    if (failures++ < 40) ADD_FAILURE() << labels[line] << ": " << messages.front();
  }
  EXPECT_EQ(failures, 0u);
  size_t documented = 0;
  for (const auto& [name, fix] : corrections) documented += fix.documented.has_value();
  EXPECT_EQ(corrected, documented) << "a value the overlay corrects is not catalogued";
  std::cout << lines.size() << " constants read by VB 6 and VB.NET rules (" << kinds["integers"] << " integers, "
            << kinds["strings"] << " strings, " << kinds["floating"] << " floating); " << lines.size() - undefined
            << " equal the C compiler's value (" << corrected << " of them the documented value where the C compiler "
            << "gives the one the overlay corrects), " << undefined << " not defined by the headers\n";
}

}  // namespace
}  // namespace catalogue_data
