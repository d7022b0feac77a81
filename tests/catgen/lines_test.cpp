// Literals and physical lines as VB 6 and VBA read them, on small fixtures.
#include "lines.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <string>

namespace catgen {
namespace {

TEST(FloatDigits, GivesTheShortestDecimalWithinTheTypesRange) {
  EXPECT_EQ(FloatDigits(0.001, true), "0.001");
  EXPECT_EQ(FloatDigits(FLT_MAX, true), "3.4028234E+38");  // the shortest, 3.4028235E+38, overflows in VB
  EXPECT_EQ(FloatDigits(-FLT_MAX, true), "-3.4028234E+38");
  EXPECT_EQ(FloatDigits(DBL_MAX, false), "1.7976931348623157E+308");
  EXPECT_EQ(FloatDigits(1e39, true), std::nullopt);  // no Single holds it
  EXPECT_EQ(FloatDigits(INFINITY, false), std::nullopt);
}

TEST(FitLines, ContinuesALongLineAtMost24Times) {
  EXPECT_EQ(FitLines("Const A = 1\nType T"), "Const A = 1\nType T");
  // A string breaks after a comma, never between the two quotes of a doubled one.
  std::string words;
  while (words.size() < 1500) words += "WORD,";
  auto fitted = FitLines("Const K = \"" + words + "\"");
  ASSERT_TRUE(fitted);
  const size_t lf = fitted->find('\n');
  ASSERT_NE(lf, std::string::npos);
  EXPECT_LE(lf, kLongestLine);
  EXPECT_EQ(fitted->substr(lf - 6, 6), ",\" & _");
  EXPECT_EQ(fitted->substr(lf + 1, 5), "    \"");
  const std::string quotes(2000, '"');  // 1000 doubled quotes
  fitted = FitLines("Const Q = \"" + quotes + "\"");
  ASSERT_TRUE(fitted);
  // Each physical line opens and closes its literal, with the inner quotes doubled: an even count.
  for (size_t start = 0, end; start < fitted->size(); start = end + 1) {
    end = std::min(fitted->find('\n', start), fitted->size());
    const std::string line = fitted->substr(start, end - start);
    EXPECT_EQ(std::count(line.begin(), line.end(), '"') % 2, 0) << line.substr(0, 40);
  }
  // A Declare breaks after a parameter's comma, not inside an attribute's <...>.
  std::string params;
  for (int i = 0; i < 40; ++i) params += std::string(i ? ", " : "") + "<A.In, A.Out> ByVal p" + std::to_string(i) + " As Integer()";
  fitted = FitLines("Declare Sub F Lib \"a\" Alias \"F\" (" + params + ")");
  ASSERT_TRUE(fitted);
  EXPECT_NE(fitted->find("Integer(), _\n    <A.In"), std::string::npos);
  EXPECT_EQ(fitted->find("In, _"), std::string::npos);
  // More than 25 physical lines is no VB statement.
  EXPECT_EQ(FitLines("Const L = \"" + std::string(30000, 'x') + "\""), std::nullopt);
  EXPECT_EQ(FitLines(std::string(2000, 'x')), std::nullopt);  // neither a string nor a parameter list
}

}  // namespace
}  // namespace catgen
