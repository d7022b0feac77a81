// How every pass cuts a stored text into pieces and trims them.
#include "tests/catalogue/CatalogFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::string_literals;
using fixture::Marks;
using fixture::Names;
using fixture::Stored;
using fixture::Texts;

// The pieces are expected as cut, before any trimming. Texts with NULs need the s suffix, as a
// plain literal would end at the first NUL.
struct SplitCase {
    const char* what;
    std::u16string text;
    std::vector<std::u16string> pieces;
};

// Whatever follows the last CR LF is dropped, be it padding, nothing or real text: a lone A gives
// no piece, so a stored text must end its last line in CR LF to keep it. In A CR CR LF the cut
// takes the second CR, and the first stays with the piece.
TEST(SplitCatalogPieces, CutsAtCrLfOnlyAndDropsTheFinalPiece) {
    const std::vector<SplitCase> cases = {
        {"no padding", u"A\r\nB\r\n"s, {u"A", u"B"}},
        {"one NUL of padding", u"A\r\nB\r\n\0"s, {u"A", u"B"}},
        {"two NULs of padding", u"A\r\nB\r\n\0\0"s, {u"A", u"B"}},
        {"three NULs of padding", u"A\r\nB\r\n\0\0\0"s, {u"A", u"B"}},
        {"lone CR", u"A\rB\r\n"s, {u"A\rB"}},
        {"lone LF", u"A\nB\r\n"s, {u"A\nB"}},
        {"LF then CR", u"A\n\rB\r\n"s, {u"A\n\rB"}},
        {"CR before CR LF", u"A\r\r\nB\r\n"s, {u"A\r", u"B"}},
        {"empty lines", u"\r\n\r\n"s, {u"", u""}},
        {"text without CR LF", u"A"s, {}},
        {"padding alone", u"\0\0"s, {}},
        {"nothing", u""s, {}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::u16string> pieces;
        for (const std::u16string_view p : SplitCatalogPieces(c.text))
            pieces.emplace_back(p);
        EXPECT_EQ(pieces, c.pieces) << c.what;
    }
}

// A NUL or a tab stops the trimming: blank NUL A NUL blank loses its two outer blanks and keeps
// both NULs.
TEST(TrimBlanks, RemovesBlanksAtBothEndsOnly) {
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"  Const A = 1  ", u"Const A = 1"},
        {u"DT_EDITCONTROL   As Long", u"DT_EDITCONTROL   As Long"},
        {u"\tA\t", u"\tA\t"},
        {u" \0A\0 "s, u"\0A\0"s},
        {u"   ", u""},
        {u"", u""},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(std::u16string(TrimBlanks(text)), trimmed) << ::testing::PrintToString(text);
}

// The stored texts end in 0 to 3 NULs; none of them may become an entry, a mark
// or a text, whatever the count.
class Padding : public ::testing::TestWithParam<int> {};

// One table goes through the four passes in turn, names first because the text passes fill entries
// that already exist. Each text pass must replace what the one before it left.
TEST_P(Padding, NeverBecomesAnEntryAMarkOrAText) {
    const int nuls = GetParam();
    fixture::FixtureTexts f;
    f.Set("T", 100, Stored({u"Ab", u"ab", u"Bc"}, nuls));
    f.Set("T", 101, Stored({u"one", u"two", u"three"}, nuls));
    // The empty middle record must clear the text two that the line pass gave entry 1, so that
    // entry shows that an empty piece counts as a piece.
    f.Set("R", 1, Stored({u"Type A\n  x", u"", u"Type B"}, nuls));
    f.Set("C", 1, Stored({u"Public one", u"Public two", u"Public three"}, nuls));
    CatalogTables catalog(f.Reader());
    EntryTable table;
    LetterIndex letters;

    catalog.LoadNames(table, letters, "T");
    EXPECT_EQ(Names(table), (std::vector<std::u16string>{u"Ab", u"ab", u"Bc"}));
    EXPECT_EQ(Marks(letters), (std::vector<std::pair<char16_t, int>>{{u'A', 0}, {u'a', 1}, {u'B', 2}}));

    catalog.LoadLineTexts(table, "T");
    EXPECT_EQ(Texts(table), (std::vector<std::u16string>{u"one\r\n", u"two\r\n", u"three\r\n"}));
    catalog.LoadRecordTexts(table, "R", 1);
    EXPECT_EQ(Texts(table), (std::vector<std::u16string>{u"Type A\r\n  x\r\n", u"", u"Type B\r\n"}));
    catalog.LoadCutTexts(table, "C", 1);
    // These equal the line texts above, but the record pass has overwritten those, so they can
    // only come from the cut: Public one less its first seven characters is one.
    EXPECT_EQ(Texts(table), (std::vector<std::u16string>{u"one\r\n", u"two\r\n", u"three\r\n"}));
}

INSTANTIATE_TEST_SUITE_P(ZeroToThreeNuls, Padding, ::testing::Values(0, 1, 2, 3));

} // namespace
} // namespace quorvel
