// The VB readers the data checks rely on, on small fixtures whose VB meaning is known.
#include <gtest/gtest.h>

#include "catalogue_files.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {
namespace {

// Feeds short catalogue fragments to the VB readers and compares the results with values worked
// out by hand from each dialect's rules. Text goes through a parser first (a Declare, a record or
// a Const), and the parsed result then goes to the step that gives it a value, stack bytes, a
// layout or parameter widths. Refusals are tested as closely as successes, since a reader that
// accepts bad text would let a wrong catalogue row pass. The last two tests cover the byte format
// and the name order, which need no parsing.
TEST(VbLiteral, ReadsAsEachDialectDoes) {
  struct Case {
    const char* literal;
    Dialect dialect;
    VbKind kind;
    int64_t value;
  };
  // The type is settled before the sign is applied. In "-32768" the digits 32768 exceed the
  // Integer maximum of 32767, so they form a Long, and negating it leaves a Long. &H8000 fits 16
  // bits, so VB 6 takes it as the Integer bit pattern, -32768.
  const Case cases[] = {
      {"&H7FFF", Dialect::Vb6, VbKind::Integer, 32767},
      {"&H8000", Dialect::Vb6, VbKind::Integer, -32768},  // the classic trap
      {"&H8000&", Dialect::Vb6, VbKind::Long, 32768},
      {"&HFFFF", Dialect::Net, VbKind::Long, 65535},
      {"&H80000000", Dialect::Vb6, VbKind::Long, INT32_MIN},
      {"&HFFFFFFFF&", Dialect::Net, VbKind::LongLong, 0xFFFFFFFF},
      {"-1", Dialect::Vb6, VbKind::Integer, -1},
      {"40000", Dialect::Vb6, VbKind::Long, 40000},
      {"3000000000", Dialect::Net, VbKind::LongLong, 3000000000},
      {"-32768", Dialect::Vb6, VbKind::Long, -32768},  // the minus applies to the Long 32768
      {"-2147483648", Dialect::Net, VbKind::LongLong, INT32_MIN},  // -(2147483648), a 64-bit Long
      {"&H80000000", Dialect::Net, VbKind::Long, INT32_MIN},
  };
  for (const Case& c : cases) {
    VbValue v = ReadLiteral(c.literal, c.dialect);
    EXPECT_EQ(v.kind, c.kind) << c.literal;
    EXPECT_EQ(v.integer, c.value) << c.literal;
  }
  EXPECT_EQ(ReadLiteral("3000000000", Dialect::Vb6).kind, VbKind::Double);
  EXPECT_EQ(ReadLiteral("-2147483648", Dialect::Vb6).kind, VbKind::Double);
  // Inside a VB string a doubled quote stands for one quote character.
  EXPECT_EQ(ReadLiteral("\"say \"\"hi\"\"\"", Dialect::Vb6).text, "say \"hi\"");
  // The quote after a closes the string, and the leftover b" is neither a literal nor an & join.
  EXPECT_EQ(ReadLiteral("\"a\"b\"", Dialect::Vb6).kind, VbKind::Invalid);
  EXPECT_EQ(ReadLiteral("0.5!", Dialect::Net).kind, VbKind::Single);
  // Nine hex digits need more than 32 bits, and VB 6 has no wider integer literal to fall back on.
  EXPECT_EQ(ReadLiteral("&H123456789", Dialect::Vb6).kind, VbKind::Invalid);
  // Beyond the type's range VB overflows, though the decimal rounds to its largest value.
  EXPECT_EQ(ReadLiteral("3.4028235E+38!", Dialect::Vb6).kind, VbKind::Invalid);
  // The expected number is the largest Single written out as a double, so the value must be
  // rounded to Single precision first; parsing straight to double would give 3.4028234e38 and
  // fail.
  EXPECT_EQ(ReadLiteral("3.4028234E+38!", Dialect::Net).real, 3.4028234663852886e38);
  EXPECT_EQ(ReadLiteral("1.8E+308", Dialect::Vb6).kind, VbKind::Invalid);
  // A string constant continued over lines is literals joined by &.
  EXPECT_EQ(ReadLiteral("\"a,\" & \"\"\"b\"", Dialect::Vb6).text, "a,\"b");
  // Only literals may be joined; b is a name, whose value the reader cannot know.
  EXPECT_EQ(ReadLiteral("\"a\" & b", Dialect::Vb6).kind, VbKind::Invalid);
}

// Continued lines join as VB joins them; a reserved word of MS-VBAL is no name.
TEST(VbDeclare, ReadsContinuedLinesAndRefusesReservedNames) {
  std::string error;
  auto d = ParseDeclare("Declare Sub F Lib \"a\" Alias \"F\" (ByVal x As Long, _\n    ByVal y As Long)", Dialect::Vb6,
                        error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->params.size(), 2u);
  // Two steps are tested together: ParseConst joins the lines but leaves the & expression in the
  // literal, and ReadLiteral then joins the pieces.
  auto k = ParseConst("Const S = \"ab,\" & _\n    \"cd\"");
  ASSERT_TRUE(k);
  EXPECT_EQ(ReadLiteral(k->literal, Dialect::Vb6).text, "ab,cd");
  // Each word stands as the parameter name in an otherwise valid Declare, so the name alone can
  // cause the refusal.
  for (const char* word : {"Int", "Fix", "LBound", "DoEvents", "CDecl", "VB_Name", "LenB"})
    EXPECT_FALSE(ParseDeclare(std::string("Declare Sub F Lib \"a\" Alias \"F\" (ByVal ") + word + " As Long)",
                              Dialect::Vb6, error))
        << word;
  // Module text has CR LF line ends, unlike the LF fragments above, so continuations must be
  // recognised in that form too.
  EXPECT_TRUE(Vb6ModuleProblems("Private Declare Sub F Lib \"a\" Alias \"F\" (ByVal x As Long, _\r\n"
                                "    ByVal y As Long)\r\nPrivate Const S = \"a\" & _\r\n    \"b\"\r\n")
                  .empty());
}

TEST(VbDeclare, StackBytesFollowEachDialect) {
  const std::map<std::string, int> records = {{"RECT", 16}};
  struct Case {
    const char* line;
    Dialect dialect;
    int bytes;  // -1: cannot be passed
  };
  // Worked sums: ByVal Currency 8, RECT by reference 4 (VB 6's default, so its 16 bytes do not
  // count) and the String pointer 4 make 16. Double 8 plus a reference for Any 4 make 12. In
  // VB.NET, Long 8 plus a reference, an array and a string at 4 each make 20.
  const Case cases[] = {
      {"Declare Function F Lib \"a\" Alias \"F\" (ByVal x As Currency, y As RECT, ByVal s As String) As Long",
       Dialect::Vb6, 16},
      {"Declare Sub F Lib \"a\" Alias \"F\" (ByVal x As Double, z As Any)", Dialect::Vb6, 12},
      {"Declare Sub F Lib \"a\" Alias \"F\" (ByVal r As RECT)", Dialect::Vb6, -1},
      {"Public Declare Function F Lib \"a\" Alias \"F\" (ByVal x As Long, ByRef r As RECT, b As Byte(), "
       "<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPWStr)> ByVal s As String) "
       "As Integer",
       Dialect::Net, 20},
      // A default VB.NET project does not import System.Runtime.InteropServices.
      {"Public Declare Sub F Lib \"a\" Alias \"F\" (<MarshalAs(UnmanagedType.LPWStr)> ByVal s As String)",
       Dialect::Net, -1},
      // BC30530: a parameter named as its function, in either dialect.
      {"Declare Sub UrlIs Lib \"a\" Alias \"UrlIsA\" (ByVal urlis As Long)", Dialect::Vb6, -1},
      {"Public Declare Sub UrlIs Lib \"a\" Alias \"UrlIsA\" (ByVal UrlIs As Integer)", Dialect::Net, -1},
      {"Public Declare Sub F Lib \"a\" Alias \"F\" (r As RECT)", Dialect::Net, -1},  // ByVal by default
      {"Public Declare Sub F Lib \"a\" Alias \"F\" (ByVal x As Currency)", Dialect::Net, -1},
  };
  for (const Case& c : cases) {
    std::string error;
    auto d = ParseDeclare(c.line, c.dialect, error);
    // Rows expecting -1 must parse as well: the refusal has to come from StackBytes, not from the
    // parser.
    ASSERT_TRUE(d) << c.line << ": " << error;
    auto bytes = StackBytes(*d, c.dialect, records, error);
    EXPECT_EQ(bytes ? *bytes : -1, c.bytes) << c.line << ": " << error;
  }
  std::string error;
  // Without an Alias clause the Declare is refused at parsing, before any bytes are counted.
  EXPECT_FALSE(ParseDeclare("Declare Function F Lib \"a\" (ByVal x As Long) As Long", Dialect::Vb6, error));
}

TEST(VbRecordLayout, Vb6AlignsToFourAndNetToEight) {
  std::string error;
  // VB 6 puts b at 0, d at 4 to 12 and s at 12 to 15, then rounds 15 up to a multiple of 4: 16.
  // .NET puts d at 8 to 16 and s at 16 to 19, then rounds 19 up to a multiple of 8: 24.
  auto vb6 = ParseRecord("Type T\n  b As Byte\n  d As Double\n  s As String * 3\nEnd Type", Dialect::Vb6, error);
  auto net = ParseRecord(
      "Structure T\n  Dim b As Byte\n  Dim d As Double\n"
      "  <Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.ByValTStr, SizeConst:=3)> Dim s "
      "As String\nEnd Structure",
      Dialect::Net, error);
  ASSERT_TRUE(vb6 && net) << error;
  // The short attribute name is refused in a record just as it is in a Declare parameter.
  EXPECT_FALSE(ParseRecord("Structure T\n  <MarshalAs(UnmanagedType.ByValTStr, SizeConst:=3)> Dim s As String\n"
                           "End Structure",
                           Dialect::Net, error));
  std::vector<std::string> errors;
  RecordLayout a = Layouts({*vb6}, Dialect::Vb6, errors).at("T");
  RecordLayout b = Layouts({*net}, Dialect::Net, errors).at("T");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(a.members[1].offset, 4);
  EXPECT_EQ(a.size, 16);
  EXPECT_EQ(b.members[1].offset, 8);
  EXPECT_EQ(b.size, 24);
}

// VB.NET x64: a Unicode record counts two bytes a character, Pack:= caps the alignment, an
// IntPtr or string pointer is 8 bytes; each parameter's width as x86-64 passes it.
TEST(VbNet64Reading, RecordsAndParameterWidths) {
  // Left open on purpose: each record below adds its own CharSet or Pack argument and the closing
  // ")>".
  const std::string head =
      "<Runtime.InteropServices.StructLayout(Runtime.InteropServices.LayoutKind.Sequential";
  const std::string ms = "<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.";
  std::string error;
  auto wide = ParseRecord(head + ", CharSet:=Runtime.InteropServices.CharSet.Unicode)>\nStructure W\n  Dim b As Byte\n  " +
                              ms + "ByValTStr, SizeConst:=3)> Dim s As String\n  Dim p As String\nEnd Structure",
                          Dialect::Net64, error);
  auto packed = ParseRecord(head + ", Pack:=1)>\nStructure P\n  Dim b As Byte\n  Dim h As IntPtr\nEnd Structure",
                            Dialect::Net64, error);
  ASSERT_TRUE(wide && packed) << error;
  EXPECT_TRUE(wide->unicode);
  EXPECT_EQ(packed->pack, 1);
  // Pack must be a power of two, so 3 is refused.
  EXPECT_FALSE(ParseRecord(head + ", Pack:=3)>\nStructure P\n  Dim b As Byte\nEnd Structure", Dialect::Net64, error));
  // A layout line that sets neither CharSet nor Pack is refused too.
  EXPECT_FALSE(ParseRecord(head + ")>\nStructure P\n  Dim b As Byte\nEnd Structure", Dialect::Net64, error));
  std::vector<std::string> errors;
  // These layouts are used again below, where the Declare cases name W and P as parameter types.
  auto layouts = Layouts({*wide, *packed}, Dialect::Net64, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(layouts.at("W").members[1].offset, 2);  // UTF-16 characters align to 2
  EXPECT_EQ(layouts.at("W").members[2].offset, 8);
  EXPECT_EQ(layouts.at("W").size, 16);
  EXPECT_EQ(layouts.at("P").members[1].offset, 1);
  EXPECT_EQ(layouts.at("P").size, 9);

  struct Case {
    const char* line;
    std::vector<int> widths;  // result first; empty: refused
  };
  // In the second row W goes by reference and takes 8 bytes, though its layout has 16, while P
  // goes by value and takes its packed 9. The leading 0 is the Sub's missing result.
  const Case cases[] = {
      {"Declare Unicode Function F Lib \"a\" Alias \"FW\" (ByVal h As IntPtr, ByVal s As "
       "System.Text.StringBuilder, ByVal n As Integer) As Integer",
       {4, 8, 8, 4}},
      {"Declare Sub F Lib \"a\" Alias \"F\" (ByRef r As W, ByVal p As P, ByVal c As Short)", {0, 8, 9, 2}},
      {"Declare Function F Lib \"a\" Alias \"F\" () As IntPtr", {8}},
      {"Declare Function F Lib \"a\" Alias \"F\" (ByVal f As Integer) As Integer", {}},  // named as its function
      {"Declare Sub F Lib \"a\" Alias \"F\" (ByVal x As Currency)", {}},
      {"Declare Unicode Sub F Lib \"a\" Alias \"F\" ("
       "<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPWStr)> ByVal s As String)",
       {}},  // a Unicode Declare marks no string
  };
  for (const Case& c : cases) {
    auto d = ParseDeclare(c.line, Dialect::Net64, error);
    ASSERT_TRUE(d) << c.line << ": " << error;
    auto w = Net64Widths(*d, layouts, error);
    // An accepted declaration yields at least the result's width, even with no parameters, so an
    // empty list can only mean a refusal.
    std::vector<int> got;
    if (w) {
      got.push_back(w->result);
      got.insert(got.end(), w->params.begin(), w->params.end());
    }
    EXPECT_EQ(got, c.widths) << c.line << ": " << error;
  }
}

TEST(ByteFormat, FindsEachBrokenRule) {
  struct Case {
    std::string bytes;
    bool records;
    bool good;
  };
  // Lengths are given explicitly because a string built from the pointer alone would stop at the
  // first NUL and lose the padding. "ABC\r\n" is 5 bytes and takes three NULs to reach 8; "AB\r\n"
  // is already 4 and may take none.
  const Case cases[] = {
      {std::string("AB\r\n", 4), false, true},
      {std::string("ABC\r\n\0\0\0", 8), false, true},
      {std::string("ABC\r\n\0\0", 7), false, false},       // padding short of 4
      {std::string("AB\r\n\0\0\0\0", 8), false, false},    // padding not needed
      {std::string("A\r\nB\0\0\0", 7), false, false},      // last line without CR LF
      {std::string("A \r\n", 4), false, false},            // trailing blank
      {std::string("A\r\n\r\nB\r\n\0", 8), false, false},  // empty piece
      {std::string("A\nB\r\n\0\0\0", 8), false, false},    // bare LF in a line file
      {std::string("A\nB\r\n\0\0\0", 8), true, true},      // LF inside a record
      {std::string("A\n\nB\r\n\0\0", 8), true, false},     // empty line inside a record
      {std::string("\xE9\r\n\0", 4), false, false},        // not ASCII
  };
  // Only whether problems were found is compared, not which ones. PrintToString keeps NULs and
  // line ends readable in a failure message.
  for (const Case& c : cases)
    EXPECT_EQ(ByteFormatProblems(c.bytes, c.records).empty(), c.good) << testing::PrintToString(c.bytes);
}

TEST(NameOrder, BlankUnderscoreDigitsLettersAndPrefixFirst) {
  // Plain ASCII order would fail here, as it puts the digit 2 ahead of the underscore.
  EXPECT_TRUE(NameBefore("DMPAPER_A_PLUS", "DMPAPER_A2"));
  EXPECT_TRUE(NameBefore("Shell_NotifyIcon", "ShellAbout"));
  EXPECT_TRUE(NameBefore("SQL_ASYNC_ENABLE As Long", "SQL_ASYNC_ENABLE_DEFAULT As Long"));
  EXPECT_TRUE(NameBefore("JOY_BUTTON1", "JOY_BUTTON10"));
  // Letters compare without regard to case, so h against r decides; by bytes, the capital C would
  // come first.
  EXPECT_TRUE(NameBefore("chx1", "CreateFile"));
  EXPECT_FALSE(NameBefore("abc", "ABC"));
}

}  // namespace
}  // namespace catalogue_data
