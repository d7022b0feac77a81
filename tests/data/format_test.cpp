// Check 1: the committed files keep the byte format, the pairing, the name order, the
// scope-keyword rule and the rows quoted exactly.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "test_support.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {
namespace {

// The texts a VB module holds, whose entries may span lines joined by LF (records, VBA 7
// blocks, a statement too long for one VB line, continued, a VB.NET Declare and its overloads); the others are names and NEEDS.
bool IsVbText(const CatalogueFile& f) {
  return f.name != "CONSTANTS_100.txt" && f.name != "DECLARATIONS_100.txt" && f.name != "TYPES_100.txt" &&
         f.name.rfind("NEEDS_", 0) != 0;
}

TEST(CatalogueFormat, EveryFileKeepsTheByteFormat) {
  for (const CatalogueFile* f : Committed().All()) {
    auto problems = ByteFormatProblems(f->bytes, IsVbText(*f));
    EXPECT_TRUE(problems.empty()) << f->name << ": " << problems.size() << " problems, first: " << problems.front();
    size_t nuls = f->pieces.back().size();
    EXPECT_EQ(f->pieces.back(), std::string(nuls, '\0')) << f->name << ": final piece";
    std::cout << f->name << ": " << f->bytes.size() << " bytes, " << f->pieces.size() - 1 << " entries, " << nuls
              << " NUL\n";
  }
}

// VB 6 and VBA refuse a physical line over 1023 characters and a statement continued
// over more than 24 further lines; the composer puts "Private " (or "Public ", which
// NET 100 stores) before a line that opens a statement.
TEST(CatalogueFormat, EveryPhysicalLineFitsVb) {
  const Catalogue& c = Committed();
  size_t lines = 0, continued = 0, longest = 0;
  for (const CatalogueFile* f : c.All()) {
    if (!IsVbText(*f)) continue;
    for (const std::string& entry : f->Entries()) {
      int continuations = 0;
      for (const std::string& line : SplitAt(entry, "\n")) {
        ++lines;
        size_t physical = line.size();
        if (line.rfind("Public ", 0) == 0) ++physical;  // "Private " in its place
        else
          for (const char* opens : {"Declare ", "Type ", "Structure ", "Const "})
            if (line.rfind(opens, 0) == 0) physical += 8;
        longest = std::max(longest, physical);
        EXPECT_LE(physical, 1023u) << f->name << ": " << line.substr(0, 80) << "... (" << physical << ")";
        const bool continues = line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0;
        continuations = continues ? continuations + 1 : 0;
        continued += continues;
        EXPECT_LE(continuations, 24) << f->name << ": " << entry.substr(0, 80);
      }
    }
  }
  std::cout << lines << " physical lines, the longest " << longest << " characters with its scope keyword; "
            << continued << " continued with \" _\"\n";
}

TEST(CatalogueFormat, TextsPairWithTheirNames) {
  const Catalogue& c = Committed();
  EXPECT_EQ(c.constantTexts.pieces.size(), c.constantNames.pieces.size());
  EXPECT_EQ(c.vb6Declarations.pieces.size(), c.declarationNames.pieces.size());
  EXPECT_EQ(c.netDeclarations.pieces.size(), c.declarationNames.pieces.size());
  EXPECT_EQ(c.vb6Types.pieces.size(), c.typeNames.pieces.size());
  EXPECT_EQ(c.netTypes.pieces.size(), c.typeNames.pieces.size());
  // Each text names its own entry, so that a shifted line cannot pass.
  auto names = c.constantNames.Entries(), texts = c.constantTexts.Entries();
  for (size_t i = 0; i < std::min(names.size(), texts.size()); ++i)
    ASSERT_EQ(texts[i].rfind("Const " + names[i] + " = ", 0), 0u) << "constant " << i << ": " << texts[i];
  names = c.declarationNames.Entries();
  auto vb6 = c.vb6Declarations.Entries(), net = c.netDeclarations.Entries();
  for (size_t i = 0; i < names.size() && i < vb6.size() && i < net.size(); ++i) {
    // A function 32-bit Windows lacks is that comment in both 32-bit dialects.
    if (Lacks32BitWindows(vb6[i]) || Lacks32BitWindows(net[i])) {
      EXPECT_TRUE(Lacks32BitWindows(vb6[i], names[i]) && Lacks32BitWindows(net[i], names[i]))
          << names[i] << ": " << vb6[i] << " beside " << net[i];
      continue;
    }
    std::string error;
    auto a = ParseDeclare(vb6[i], Dialect::Vb6, error);
    auto b = ParseDeclare(net[i], Dialect::Net, error);
    ASSERT_TRUE(a && b) << names[i] << ": " << error;
    EXPECT_EQ(a->name, names[i]);
    EXPECT_EQ(b->name, names[i]);
    EXPECT_EQ(a->lib, b->lib) << names[i];
    EXPECT_EQ(a->alias, b->alias) << names[i];
    EXPECT_EQ(a->isSub, b->isSub) << names[i];
    EXPECT_LE(vb6[i].size(), 1023u) << names[i] << ": longer than a VB 6 line";
  }
  names = c.typeNames.Entries();
  auto vb6Types = c.vb6Types.Entries(), netTypes = c.netTypes.Entries();
  size_t callbacks = 0;
  for (size_t i = 0; i < names.size() && i < vb6Types.size() && i < netTypes.size(); ++i) {
    // A callback type: the procedure to write as comment lines in VB 6, a delegate in VB.NET,
    // both a Function or both a Sub.
    if (netTypes[i].rfind("Delegate ", 0) == 0) {
      ++callbacks;
      const bool isSub = netTypes[i].rfind("Delegate Sub " + names[i] + "(", 0) == 0;
      EXPECT_TRUE(isSub || netTypes[i].rfind("Delegate Function " + names[i] + "(", 0) == 0) << netTypes[i];
      EXPECT_EQ(netTypes[i].find('\n'), std::string::npos) << names[i];
      EXPECT_EQ(vb6Types[i], "' " + names[i] + ": a callback; write this procedure in a standard module and pass "
                                                  "AddressOf it\n' " + (isSub ? "Sub " : "Function ") + names[i] + "(" +
                                vb6Types[i].substr(vb6Types[i].find('(') + 1))
          << names[i];
      continue;
    }
    EXPECT_EQ(vb6Types[i].rfind("Type " + names[i] + "\n", 0), 0u) << names[i];
    EXPECT_EQ(netTypes[i].rfind("Structure " + names[i] + "\n", 0), 0u) << names[i];
  }
  std::cout << "TYPES 101 / NET 101: " << callbacks << " callback types\n";
}

// winhttp.h is read beside wininet.h: the names both declare keep wininet's meaning
// (ANSI URL_COMPONENTS, INTERNET_SCHEME_HTTPS = 4, where winhttp says 2), and winhttp's
// functions that take its own URL_COMPONENTS take it As Any.
TEST(CatalogueFormat, WinHttpRowsLeaveWininetsSharedNamesAlone) {
  const Catalogue& c = Committed();
  auto find = [](const CatalogueFile& names, const CatalogueFile& texts, const std::string& name) -> std::string {
    auto n = names.Entries(), t = texts.Entries();
    for (size_t i = 0; i < n.size() && i < t.size(); ++i)
      if (n[i] == name) return t[i];
    return "";
  };
  EXPECT_EQ(find(c.constantNames, c.constantTexts, "INTERNET_SCHEME_HTTPS"), "Const INTERNET_SCHEME_HTTPS = 4");
  const std::string url = find(c.typeNames, c.vb6Types, "URL_COMPONENTS");
  // The line breaks on both sides pin the complete field line, so a longer type name or another
  // indentation would not match.
  EXPECT_NE(url.find("\n  lpszScheme As String\n"), std::string::npos) << url;
  struct Case {
    std::string name, has;
  };
  // Each text is a fragment of the row, not the whole of it. The parenthesis in the
  // WinHttpCreateUrl case fixes the structure as the first parameter, with no ByVal before it.
  for (const Case& k : {Case{"WinHttpOpen", "Lib \"winhttp\" Alias \"WinHttpOpen\" (ByVal pszAgentW As Long"},
                        Case{"WinHttpCrackUrl", "lpUrlComponents As Any"},
                        Case{"WinHttpCreateUrl", "(lpUrlComponents As Any"}}) {
    const std::string row = find(c.declarationNames, c.vb6Declarations, k.name);
    EXPECT_NE(row.find(k.has), std::string::npos) << k.name << ": " << row;
  }
}

TEST(CatalogueFormat, NamesAreOrderedUniqueAndNoKeywords) {
  const Catalogue& c = Committed();
  for (const CatalogueFile* f : {&c.constantNames, &c.declarationNames, &c.typeNames}) {
    auto names = f->Entries();
    std::set<std::string> seen;
    size_t outOfOrder = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      // Only neighbours are compared, which is enough for a sorted list. The first five breaks are
      // reported one by one, and the total is checked after the loop.
      if (i > 0 && !NameBefore(names[i - 1], names[i])) {
        if (outOfOrder++ < 5) ADD_FAILURE() << f->name << ": " << names[i - 1] << " before " << names[i];
      }
      // The part before the first blank is the identifier itself: "DT_EDITCONTROL   As Long"
      // yields DT_EDITCONTROL. Uniqueness and the keyword test use this word, so a typed and an
      // untyped entry of one name collide. It is lowered first because VB identifiers ignore case.
      std::string word = names[i].substr(0, names[i].find(' '));
      EXPECT_TRUE(seen.insert(Lowered(word)).second) << f->name << ": " << names[i] << " twice (ignoring case)";
      EXPECT_FALSE(IsVbKeyword(word)) << f->name << ": keyword " << names[i];
      for (char ch : names[i])
        ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == ' ') << names[i];
      if (names[i].find(' ') != std::string::npos) {
        // Comparing addresses tells which file this is, as f points at a member of c.
        EXPECT_EQ(f, &c.constantNames) << "only typed constants carry blanks: " << names[i];
      }
    }
    EXPECT_EQ(outOfOrder, 0u) << f->name;
  }
  // These floors make a truncated catalogue fail even when its remaining rows are consistent with
  // each other.
  EXPECT_GE(c.declarationNames.pieces.size() - 1, 8000u);
  EXPECT_GE(c.constantNames.pieces.size() - 1, 30000u);
  EXPECT_GE(c.typeNames.pieces.size() - 1, 3000u);
  std::cout << "names: " << c.declarationNames.pieces.size() - 1 << " declarations, "
            << c.constantNames.pieces.size() - 1 << " constants, " << c.typeNames.pieces.size() - 1 << " types\n";
}

TEST(CatalogueFormat, ScopeWordsOnlyAtTheStartOfVbNetDeclarations) {
  // The composition renders the scope keyword; a text holds one only where NET 100 begins
  // with it. "Public " elsewhere is a name (`ByVal fPublic As Long`), never a statement's.
  const Catalogue& c = Committed();
  size_t lines = 0;
  for (const std::string& line : c.netDeclarations.Entries()) {
    ++lines;
    ASSERT_EQ(line.rfind("Public ", 0), 0u) << line;
    EXPECT_EQ(line.rfind("Public Public ", 0), std::string::npos) << line;
  }
  for (const CatalogueFile* f : c.All()) {
    // The file is recognised by address, so c must stay a reference to the committed catalogue and
    // not a copy of its own.
    if (f == &c.netDeclarations) continue;
    // Splitting at LF tests the field lines inside a record as well as its opening line.
    for (const std::string& entry : f->Entries())
      for (const std::string& line : SplitAt(entry, "\n"))
        EXPECT_TRUE(line.rfind("Public ", 0) != 0 && line.rfind("Private ", 0) != 0) << f->name << ": " << line;
  }
  std::cout << lines << " VB.NET declarations begin with \"Public \"; no other line of " << c.All().size()
            << " files does\n";
}

TEST(CatalogueFormat, QuotedRowsStandVerbatim) {
  const Catalogue& c = Committed();
  auto rowOf = [](const CatalogueFile& names, const CatalogueFile& texts, const std::string& name) {
    auto n = names.Entries();
    for (size_t i = 0; i < n.size(); ++i)
      if (n[i] == name) return texts.pieces.at(i);
    // The marker carries the name, so a failed comparison shows that the entry is absent rather
    // than different.
    return std::string("<missing " + name + ">");
  };
  EXPECT_EQ(rowOf(c.declarationNames, c.vb6Declarations, "AbortDoc"),
            "Declare Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal hdc As Long) As Long");
  EXPECT_EQ(rowOf(c.declarationNames, c.netDeclarations, "AbortDoc"),
            "Public Declare Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal hdc As Integer) As Integer");
  // Here the declared name and the export differ, so the row shows that Alias keeps RtlMoveMemory.
  // As Any without ByVal passes an address; VB.NET has no As Any in a Declare, hence the Byte()
  // parameters in its row below.
  EXPECT_EQ(rowOf(c.declarationNames, c.vb6Declarations, "CopyMemory"),
            "Declare Sub CopyMemory Lib \"kernel32\" Alias \"RtlMoveMemory\" (Destination As Any, Source As Any, "
            "ByVal Length As Long)");
  EXPECT_EQ(rowOf(c.declarationNames, c.netDeclarations, "CopyMemory"),
            "Public Declare Sub CopyMemory Lib \"kernel32\" Alias \"RtlMoveMemory\" (Destination As Byte(), Source "
            "As Byte(), ByVal Length As Integer)");
  EXPECT_EQ(rowOf(c.typeNames, c.vb6Types, "ABC"), "Type ABC\n  abcA As Long\n  abcB As Long\n  abcC As Long\nEnd Type");
  EXPECT_EQ(rowOf(c.typeNames, c.netTypes, "ABC"),
            "Structure ABC\n  Dim abcA As Integer\n  Dim abcB As Integer\n  Dim abcC As Integer\nEnd Structure");
  EXPECT_EQ(rowOf(c.constantNames, c.constantTexts, "ABE_BOTTOM"), "Const ABE_BOTTOM = 3");
  EXPECT_EQ(rowOf(c.constantNames, c.constantTexts, "XTYPF_NODATA"), "Const XTYPF_NODATA = &H4");
  // The lookup compares the full entry, so the three blanks and the type belong to the key. The
  // trailing & makes the hexadecimal literal a Long.
  EXPECT_EQ(rowOf(c.constantNames, c.constantTexts, "DT_EDITCONTROL   As Long"),
            "Const DT_EDITCONTROL   As Long = &H2000&");
}

}  // namespace
}  // namespace catalogue_data
