// The committed catalogue built as the program builds it. These hold for any
// valid catalogue; rows are looked up by name, never by position.
#include "tests/catalogue/CatalogFixture.h"
#include "tests/catalogue/ProgramCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quorvel {
namespace {

// Builds the program's catalogue afresh for each test and checks it against itself: table sizes
// against the lines of the raw name texts, letter marks against the first characters of the names,
// and some quoted rows in two syntaxes. The structural tests walk kKinds, whose member pointers
// pick a table and its letter index out of one catalogue, so the same checks run on the three
// kinds. The row tests go through TextOf, which builds on Find. SetUp runs Build before each test
// body, so SwitchDialect(1) acts on filled tables.
struct Kind {
    const char* type;
    EntryTable CatalogTables::*table;
    LetterIndex CatalogTables::*letters;
};
const Kind kKinds[] = {{"DECLARATIONS", &CatalogTables::DeclarationTable, &CatalogTables::DeclarationLetters},
                       {"CONSTANTS", &CatalogTables::ConstantTable, &CatalogTables::ConstantLetters},
                       {"TYPES", &CatalogTables::TypeTable, &CatalogTables::TypeLetters}};

// Counts CR LF pairs, not pieces: "a\r\nb\r\n" and "a\r\nb\r\nc" both give 2, as a tail without a
// line end is left out.
std::size_t CountLines(std::string_view bytes) {
    std::size_t lines = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos; at = bytes.find("\r\n", at + 2))
        ++lines;
    return lines;
}

// The result points into the table and is null when no name matches; the match is exact, case and
// spaces included.
const CatalogEntry* Find(const EntryTable& table, std::u16string_view name) {
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const CatalogEntry& e) { return e.Name == name; });
    return found == table.end() ? nullptr : &*found;
}

// A missing name yields a marker text, so the comparison fails with the name in its message
// instead of dereferencing null. An entry with an empty text still yields an empty string.
std::u16string TextOf(const EntryTable& table, std::u16string_view name) {
    const CatalogEntry* e = Find(table, name);
    return e ? e->Text : u"<no entry named " + std::u16string(name) + u">";
}

class CommittedCatalogue : public ::testing::Test {
  protected:
    void SetUp() override { catalog.Build(); }
    CatalogTables catalog{testing::ReadProgramCatalogText};
};

TEST_F(CommittedCatalogue, HoldsOneEntryPerNameAndNoPadding) {
    for (const Kind& k : kKinds) {
        const EntryTable& table = catalog.*k.table;
        // Text 100 of each type holds one name a line; counting its raw line ends gives a size
        // that does not depend on how Build splits it.
        const std::size_t names = CountLines(ReadEmbeddedCatalogBytes(k.type, 100));
        EXPECT_EQ(table.size(), names) << k.type;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const CatalogEntry& e = table[i];
            // Stops at the first mismatch, since one shifted entry would make the later ones fail
            // too.
            ASSERT_EQ(e.Index, static_cast<std::int32_t>(i)) << k.type;
            ASSERT_FALSE(e.Name.empty()) << k.type << " entry " << i;
            ASSERT_EQ(e.Name.find(u'\0'), std::u16string::npos) << k.type << " entry " << i;
            ASSERT_EQ(e.Text.find(u'\0'), std::u16string::npos) << k.type << " entry " << i;
            if (!e.Text.empty()) // only a structure may have an empty text
                ASSERT_TRUE(e.Text.ends_with(u"\r\n")) << k.type << " entry " << i;
            else
                ASSERT_STREQ(k.type, "TYPES") << "entry " << i;
        }
    }
}

TEST_F(CommittedCatalogue, LetterIndexesCoverEveryRunAndEndWithTheLastName) {
    for (const Kind& k : kKinds) {
        const EntryTable& table = catalog.*k.table;
        const LetterIndex& letters = catalog.*k.letters;
        ASSERT_FALSE(letters.empty()) << k.type;
        EXPECT_EQ(letters.front().FirstIndex, 0) << k.type;
        std::size_t mark = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            // Steps to the next mark when its run begins. With marks A at 0 and B at 2, entries 0
            // and 1 are held against A and entry 2 against B. A mark that repeats its
            // predecessor's position is never reached and fails the final count.
            if (mark + 1 < letters.size() && letters[mark + 1].FirstIndex == static_cast<std::int32_t>(i)) {
                ++mark;
                ASSERT_NE(letters[mark].Letter, letters[mark - 1].Letter) << k.type << " mark " << mark;
            }
            ASSERT_EQ(table[i].Name.front(), letters[mark].Letter) << k.type << " entry " << i;
        }
        EXPECT_EQ(mark + 1, letters.size()) << k.type << ": marks past the last entry";
    }
}

TEST_F(CommittedCatalogue, QuotedRowsInBothSyntaxes) {
    EXPECT_EQ(TextOf(catalog.ConstantTable, u"ABE_BOTTOM"), u"Const ABE_BOTTOM = 3\r\n");
    EXPECT_EQ(TextOf(catalog.ConstantTable, u"XTYPF_NODATA"), u"Const XTYPF_NODATA = &H4\r\n");
    // A typed constant keeps its type clause in its name, so the lookup needs the three spaces
    // too.
    EXPECT_EQ(TextOf(catalog.ConstantTable, u"DT_EDITCONTROL   As Long"),
              u"Const DT_EDITCONTROL   As Long = &H2000&\r\n");
    EXPECT_EQ(TextOf(catalog.DeclarationTable, u"AbortDoc"),
              u"Declare Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal hdc As Long) As Long\r\n");
    EXPECT_EQ(TextOf(catalog.DeclarationTable, u"CopyMemory"),
              u"Declare Sub CopyMemory Lib \"kernel32\" Alias \"RtlMoveMemory\" (Destination As Any, Source "
              u"As Any, "
              u"ByVal Length As Long)\r\n");
    EXPECT_EQ(TextOf(catalog.TypeTable, u"ABC"),
              u"Type ABC\r\n  abcA As Long\r\n  abcB As Long\r\n  abcC As Long\r\nEnd Type\r\n");

    catalog.SwitchDialect(1);
    EXPECT_EQ(TextOf(catalog.ConstantTable, u"ABE_BOTTOM"), u"Const ABE_BOTTOM = 3\r\n");
    EXPECT_EQ(
        TextOf(catalog.DeclarationTable, u"AbortDoc"),
        u"Declare Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal hdc As Integer) As Integer\r\n");
    EXPECT_EQ(
        TextOf(catalog.DeclarationTable, u"CopyMemory"),
        u"Declare Sub CopyMemory Lib \"kernel32\" Alias \"RtlMoveMemory\" (Destination As Byte(), Source As "
        u"Byte(), ByVal Length As Integer)\r\n");
    EXPECT_EQ(TextOf(catalog.TypeTable, u"ABC"), u"Structure ABC\r\n  Dim abcA As Integer\r\n  Dim abcB As "
                                                 u"Integer\r\n  Dim abcC As Integer\r\nEnd Structure\r\n");
}

// The cut takes off the scope keyword of every VB.NET line, and only that.
TEST_F(CommittedCatalogue, VbNetDeclarationsLoseTheirScopeKeyword) {
    catalog.SwitchDialect(1);
    for (const CatalogEntry& e : catalog.DeclarationTable) {
        // A function 32-bit Windows lacks is a comment there.
        ASSERT_TRUE(e.Text.starts_with(u"Declare ") || e.Text.starts_with(u"' ")) << "entry " << e.Index;
        ASSERT_TRUE(e.Text.ends_with(u"\r\n")) << "entry " << e.Index;
    }
}

} // namespace
} // namespace quorvel
