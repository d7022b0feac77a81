// LoadNames: one entry per name, trimmed, indexed by position, and the
// first-letter index cut by an exact comparison of first characters.
#include "tests/catalogue/CatalogFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::string_literals;
using fixture::FixtureTexts;
using fixture::Marks;
using fixture::Names;
using fixture::Stored;
using MarkList = std::vector<std::pair<char16_t, int>>;

// Holds both results of one LoadNames call. LoadFrom returns it by value after its fixture and
// CatalogTables have gone out of scope, so nothing kept here may refer back to them.
struct Loaded {
    EntryTable table;
    LetterIndex letters;
};

// Stores the text under id 100, where LoadNames looks for the names of a type, and runs that one
// pass; no text pass follows, so the entries come back without texts.
Loaded LoadFrom(std::u16string text) {
    FixtureTexts f;
    f.Set("T", 100, std::move(text));
    CatalogTables catalog(f.Reader());
    Loaded out;
    catalog.LoadNames(out.table, out.letters, "T");
    return out;
}

TEST(LoadNames, GivesOneTrimmedEntryPerNameWithItsPosition) {
    // The last name ends in a NUL of its own and one NUL of padding follows the final CR LF: the
    // first must stay in the name, the second must not become an entry. Tabs stay too, since only
    // blanks are trimmed.
    const Loaded l =
        LoadFrom(Stored({u"  ABE_BOTTOM  ", u"DT_EDITCONTROL   As Long", u"\tTAB\t", u"X\0"s}, 1));
    EXPECT_EQ(Names(l.table),
              (std::vector<std::u16string>{u"ABE_BOTTOM", u"DT_EDITCONTROL   As Long", u"\tTAB\t", u"X\0"s}));
    for (std::size_t i = 0; i < l.table.size(); ++i) {
        EXPECT_EQ(l.table[i].Index, static_cast<std::int32_t>(i));
        EXPECT_EQ(l.table[i].Text, u"");
    }
}

struct MarkCase {
    const char* what;
    std::vector<std::u16string_view> names;
    MarkList marks;
};

// A mark holds a first character and the position where its run starts. Runs are not merged: abc,
// Abd, abe give a at 0, A at 1 and a again at 2, so a letter may have several marks and a search
// must not stop at the first.
TEST(LoadNames, CutsLetterRunsByExactFirstCharacter) {
    const std::vector<MarkCase> cases = {
        {"one run per letter", {u"Abc", u"Abd", u"Bcd", u"Cde", u"Cdf"}, {{u'A', 0}, {u'B', 2}, {u'C', 3}}},
        {"capital and lower case alternating",
         {u"abc", u"Abd", u"abe", u"Abf", u"Bcd"},
         {{u'a', 0}, {u'A', 1}, {u'a', 2}, {u'A', 3}, {u'B', 4}}},
        {"a letter only in lower case", {u"jabc", u"jdef", u"Kx"}, {{u'j', 0}, {u'K', 2}}},
        {"two equal names in one run", {u"OutputDebugString", u"OutputDebugString"}, {{u'O', 0}}},
        {"leading blanks do not count", {u"A", u"  A", u" B"}, {{u'A', 0}, {u'B', 2}}},
        {"an empty name after a real one gets a blank mark, the next empty one none",
         {u"A", u"", u"", u"B"},
         {{u'A', 0}, {u' ', 1}, {u'B', 3}}},
        {"a name of blanks trims to empty", {u"A", u"   ", u"A"}, {{u'A', 0}, {u' ', 1}, {u'A', 2}}},
        {"an empty first name gets no mark", {u"", u"A"}, {{u'A', 1}}},
        {"only empty names", {u"", u""}, {}},
        {"no names", {}, {}},
    };
    for (const MarkCase& c : cases) {
        const Loaded l = LoadFrom(Stored(c.names, 2));
        // Empty and blank names still count as entries. Dropping one would shift the later
        // positions, and the text passes pair pieces with entries by position.
        EXPECT_EQ(l.table.size(), c.names.size()) << c.what;
        EXPECT_EQ(Marks(l.letters), c.marks) << c.what;
    }
}

TEST(LoadNames, BuildsTheTableAndIndexAnew) {
    FixtureTexts f;
    f.Set("T", 100, Stored({u"Abc", u"Bcd", u"Cde"}));
    f.Set("U", 100, Stored({u"Xyz"}));
    CatalogTables catalog(f.Reader());
    EntryTable table;
    LetterIndex letters;
    catalog.LoadNames(table, letters, "T");
    // Entry 0 exists in both loads, so a text left over from the first would show up there after
    // the second.
    table[0].Text = u"old text";

    catalog.LoadNames(table, letters, "U");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].Name, u"Xyz");
    EXPECT_EQ(table[0].Text, u"");
    EXPECT_EQ(Marks(letters), (MarkList{{u'X', 0}}));
}

// Positions are 32-bit: names beyond 32767, the old 16-bit limit, load like
// any other, with their texts and their letter's mark.
TEST(LoadNames, LoadsNamesBeyondThe16BitPositions) {
    std::u16string names, lines;
    const int count = 32767 + 3;
    // For i = 32769, the last one, 32769 % 26 is 9, which gives the letter j: hence the name Zj
    // and the text textj expected below.
    for (int i = 0; i < count; ++i) {
        // The names past 32767 start a letter of their own.
        names += (i < 32767 ? u"A" : u"Z") + std::u16string(1, u'a' + i % 26) + u"\r\n";
        lines += u"text" + std::u16string(1, u'a' + i % 26) + u"\r\n";
    }
    FixtureTexts f;
    f.Set("T", 100, names);
    f.Set("T", 101, lines);
    CatalogTables catalog(f.Reader());
    EntryTable table;
    LetterIndex letters;
    catalog.LoadNames(table, letters, "T");
    catalog.LoadLineTexts(table, "T");

    ASSERT_EQ(table.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(table.back().Index, count - 1);
    EXPECT_EQ(table.back().Name, u"Zj");
    EXPECT_EQ(table.back().Text, u"textj\r\n");
    EXPECT_EQ(Marks(letters), (MarkList{{u'A', 0}, {u'Z', 32767}}));
}

} // namespace
} // namespace quorvel
