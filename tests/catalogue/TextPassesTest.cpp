// The three text passes: line texts, structure records and the cut of the
// VB.NET declarations; and how each treats a resource that does not pair exactly.
#include "tests/catalogue/CatalogFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::string_literals;
using fixture::FixtureTexts;
using fixture::NamedTable;
using fixture::Stored;
using fixture::Texts;
using TextList = std::vector<std::u16string>;

// A table with one entry per text piece, filled by `pass` from `pieces`.
TextList RunPass(const std::function<void(CatalogTables&, EntryTable&)>& pass,
                 const std::vector<std::u16string_view>& pieces, int padding = 1) {
    // Id 101 serves the three passes alike: LoadLineTexts takes no id and reads 101 itself, while
    // the record and cut passes are handed it by their wrappers below.
    FixtureTexts f;
    f.Set("T", 101, Stored(pieces, padding));
    CatalogTables catalog(f.Reader());
    EntryTable table;
    // The entries share one name, so a piece can find its entry only by position.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        table.push_back(CatalogEntry{u"N", u"", static_cast<std::int32_t>(i)});
    pass(catalog, table);
    return Texts(table);
}

// This wrapper and the two after it give the passes one signature, so they fit both RunPass and
// the function pointer in PassCase.
void LineTexts(CatalogTables& c, EntryTable& t) {
    c.LoadLineTexts(t, "T");
}
void RecordTexts(CatalogTables& c, EntryTable& t) {
    c.LoadRecordTexts(t, "T", 101);
}
void CutTexts(CatalogTables& c, EntryTable& t) {
    c.LoadCutTexts(t, "T", 101);
}

// An empty piece still becomes a bare CR LF here, whereas the record pass leaves such an entry
// empty. Tabs and NULs at the ends are kept, as TrimBlanks removes blanks only.
TEST(LoadLineTexts, TrimsBlanksAndEndsEachTextInCrLf) {
    EXPECT_EQ(RunPass(LineTexts,
                      {u"Const ABE_BOTTOM = 3", u"  Const A = 1  ", u"\tConst B = 2\t", u"Const C\0"s, u""}),
              (TextList{u"Const ABE_BOTTOM = 3\r\n", u"Const A = 1\r\n", u"\tConst B = 2\t\r\n",
                        u"Const C\0\r\n"s, u"\r\n"}));
}

// A statement too long for one VB line continues on lines joined by LF: each gets CR LF,
// in a line text as in the cut VB.NET declarations.
TEST(LoadLineTexts, GivesEachContinuedLineItsOwnCrLf) {
    EXPECT_EQ(RunPass(LineTexts, {u" Const S = \"a,\" & _\n    \"b\" "}),
              (TextList{u"Const S = \"a,\" & _\r\n    \"b\"\r\n"}));
    EXPECT_EQ(RunPass(CutTexts, {u"Public Declare Sub X (ByVal a As Integer, _\n    ByVal b As Integer)"}),
              (TextList{u"Declare Sub X (ByVal a As Integer, _\r\n    ByVal b As Integer)\r\n"}));
}

// The record is trimmed as a whole first, then each LF inside it becomes CR LF and one more CR LF
// closes it. A record of blanks is therefore empty by the time it is tested and gets no line end.
TEST(LoadRecordTexts, GivesEachLineOfARecordItsOwnCrLf) {
    EXPECT_EQ(RunPass(RecordTexts,
                      {
                          u"Type ABC\n  abcA As Long\n  abcB As Long\nEnd Type",
                          u"",
                          u"  Type T\n  m As Long\nEnd Type  ",
                          u"Type U\n\tm\0\nEnd Type"s,
                          u"Type V\rW",
                          u"   ",
                      }),
              (TextList{
                  u"Type ABC\r\n  abcA As Long\r\n  abcB As Long\r\nEnd Type\r\n", // member indentation kept
                  u"",                                      // empty record: no CR LF either
                  u"Type T\r\n  m As Long\r\nEnd Type\r\n", // trimmed at the record's ends only
                  u"Type U\r\n\tm\0\r\nEnd Type\r\n"s,
                  u"Type V\rW\r\n", // a lone CR is no line break
                  u"",
              }));
}

// The second text is shorter than the first for A and empty for B, so anything appended or left
// behind would show. An empty record is still a piece and clears its entry; only a missing piece
// leaves the old text.
TEST(LoadRecordTexts, ReplacesTheWholePreviousText) {
    FixtureTexts f;
    f.Set("T", 1, Stored({u"Type A\n  x As Long\n  y As Long\nEnd Type", u"Type B\nEnd Type"}));
    f.Set("T", 2, Stored({u"Structure A\nEnd Structure", u""}));
    CatalogTables catalog(f.Reader());
    EntryTable table = NamedTable({u"A", u"B"});
    catalog.LoadRecordTexts(table, "T", 1);
    catalog.LoadRecordTexts(table, "T", 2);
    EXPECT_EQ(Texts(table), (TextList{u"Structure A\r\nEnd Structure\r\n", u""}));
}

// The cut counts characters and never looks for the word Public. From two blanks and Public X it
// takes the blanks and Publi, leaving c X; from Private Sub it takes Private, leaving the blank
// before Sub.
TEST(LoadCutTexts, DropsExactlySevenCharactersWithoutTrimming) {
    EXPECT_EQ(RunPass(CutTexts,
                      {
                          u"Public Declare Sub X",
                          u"Public X",
                          u"Public ",
                          u"Public",
                          u"",
                          u"\0\0\0"s,
                          u"Public  X  ",
                          u"  Public X",
                          u"Private Sub",
                      }),
              (TextList{
                  u"Declare Sub X\r\n", u"X\r\n",
                  u"\r\n", // seven characters or fewer leave CR LF alone
                  u"\r\n", u"\r\n", u"\r\n",
                  u" X  \r\n", // blanks after the cut stay
                  u"c X\r\n",  // blanks before it count among the seven
                  u" Sub\r\n", // whatever the seven characters are
              }));
}

// The name labels a failure, since the tests below run the same checks on each pass in a loop.
struct PassCase {
    const char* name;
    void (*pass)(CatalogTables&, EntryTable&);
};
const PassCase kTextPasses[] = {
    {"LoadLineTexts", LineTexts}, {"LoadRecordTexts", RecordTexts}, {"LoadCutTexts", CutTexts}};

TEST(TextPasses, FewerPiecesThanEntriesLeaveTheRestAsTheyWere) {
    for (const PassCase& p : kTextPasses) {
        FixtureTexts f;
        // Three NULs of padding follow the single piece. Were they taken for a second piece, entry
        // 1 would lose its text.
        f.Set("T", 101, Stored({u"Public first"}, 3));
        CatalogTables catalog(f.Reader());
        EntryTable table = NamedTable({u"A", u"B", u"C"});
        // Entry 1 starts with a text and entry 2 without one: the first would reveal a pass that
        // clears unpaired entries, the second a pass that gives them a bare CR LF.
        table[1].Text = u"kept\r\n";
        p.pass(catalog, table);
        ASSERT_EQ(table.size(), 3u) << p.name;
        EXPECT_NE(table[0].Text, u"") << p.name;
        EXPECT_EQ(table[1].Text, u"kept\r\n") << p.name;
        EXPECT_EQ(table[2].Text, u"") << p.name;
    }
}

TEST(TextPasses, MorePiecesThanEntriesAreIgnored) {
    for (const PassCase& p : kTextPasses) {
        FixtureTexts f;
        f.Set("T", 101, Stored({u"Public one", u"Public two", u"Public three", u"Public four"}, 0));
        CatalogTables catalog(f.Reader());
        EntryTable table = NamedTable({u"A", u"B"});
        p.pass(catalog, table);
        ASSERT_EQ(table.size(), 2u) << p.name;
        // Only the word two is looked for because the results differ: the cut pass leaves two, the
        // others Public two.
        EXPECT_NE(table[1].Text.find(u"two"), std::u16string::npos) << p.name;
        EXPECT_EQ(table[1].Index, 1) << p.name;

        // With no entries at all, the four pieces must neither be written anywhere nor add entries
        // of their own.
        EntryTable empty;
        p.pass(catalog, empty);
        EXPECT_TRUE(empty.empty()) << p.name;
    }
}

} // namespace
} // namespace quorvel
