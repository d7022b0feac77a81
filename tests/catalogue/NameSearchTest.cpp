// The search behind find-as-you-type, on kinds whose names stand in name order
// (searched by halving) and on kinds whose names do not (searched run by run):
// either way the first name in table order that begins with the text.
#include "catalogue/NameSearch.h"
#include "tests/catalogue/CatalogFixture.h"
#include "tests/catalogue/ProgramCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using fixture::FixtureTexts;
using fixture::Stored;

// The first name that begins with `text`, ASCII case ignored, walking from the top.
std::int32_t FirstBeginningWith(const Catalog& catalog, std::u16string_view text) {
    for (std::int32_t i = 0; i < catalog.Count(Category::Constants); ++i)
        if (BeginsWithFolded(catalog.Name(Category::Constants, i), text))
            return i;
    return -1;
}

struct Kind {
    FixtureTexts texts;
    Catalog catalog{CatalogSource{}};
};

void Open(Kind& k, const std::vector<std::u16string_view>& names) {
    k.texts.Set("CONSTANTS", 100, Stored(names));
    k.catalog = Catalog(k.texts.Source());
    k.catalog.Open();
}

TEST(NameSearch, FindsTheFirstNameBeginningWithTheTextInOrderOrNot) {
    // Blank, underscore, digits, letters of either case alike, a name before the longer ones it begins.
    const std::vector<std::u16string_view> ordered = {u"A B", u"A_C", u"A1", u"AB",
                                                      u"ab",  u"Abc", u"B",  u"b_x"};
    const std::vector<std::u16string_view> unordered = {u"b_x", u"Abc", u"B",  u"A1",
                                                        u"ab",  u"A B", u"AB", u"A_C"};
    Kind inOrder, outOfOrder;
    Open(inOrder, ordered);
    Open(outOfOrder, unordered);
    ASSERT_TRUE(inOrder.catalog.NamesInOrder(Category::Constants));
    ASSERT_FALSE(outOfOrder.catalog.NamesInOrder(Category::Constants));

    const struct {
        const char16_t* text;
        std::int32_t inOrder, outOfOrder;
    } cases[] = {
        {u"a", 0, 1},     {u"A ", 0, 5},  {u"a_", 1, 7},       {u"ab", 3, 1},
        {u"ABC", 5, 1},   {u"b", 6, 0},   {u"B_X", 7, 0},      {u"ac", -1, -1},
        {u"A1x", -1, -1}, {u"c", -1, -1}, {u"\u00c1", -1, -1}, {u"b_xy", -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindNameBeginningWith(inOrder.catalog, Category::Constants, c.text), c.inOrder)
            << "in order: " << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(FindNameBeginningWith(outOfOrder.catalog, Category::Constants, c.text), c.outOfOrder)
            << "out of order: " << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    // Every beginning of every name, in both cases, against a walk from the top.
    for (Kind* k : {&inOrder, &outOfOrder})
        for (const std::u16string_view name : ordered)
            for (std::size_t length = 1; length <= name.size(); ++length) {
                std::u16string text(name.substr(0, length));
                for (int round = 0; round < 2; ++round) {
                    EXPECT_EQ(FindNameBeginningWith(k->catalog, Category::Constants, text),
                              FirstBeginningWith(k->catalog, text));
                    for (char16_t& ch : text)
                        ch = ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : FoldAsciiCase(ch);
                }
            }
}

// Part of a name: every name that holds the text, anywhere, case ignored, in
// table order; a text no byte of a name can hold finds nothing.
TEST(NameSearch, FindsEveryNameHoldingTheTextInTableOrder) {
    Kind k;
    Open(k, {u"GetWindowTextA", u"SetWindowText", u"WindowFromPoint", u"GetTextExtent", u"wind", u"W"});
    const struct {
        const char16_t* part;
        std::vector<std::int32_t> found;
    } cases[] = {
        {u"WindowText", {0, 1}},
        {u"wINDOWtEXT", {0, 1}},
        {u"wind", {0, 1, 2, 4}},
        {u"Text", {0, 1, 3}},
        {u"tA", {0}},
        {u"w", {0, 1, 2, 4, 5}},
        {u"", {0, 1, 2, 3, 4, 5}},
        {u"Windows", {}},
        {u"GetWindowTextAB", {}},
        {u"T\u0100", {}},
        {u"A\r\nS", {}}, // across two names: never
        {u"\u00e4", {}},
    };
    std::vector<std::int32_t> found{99};
    for (const auto& c : cases) {
        FindNamesContaining(k.catalog, Category::Constants, c.part, found);
        EXPECT_EQ(found, c.found) << std::string(c.part, c.part + std::char_traits<char16_t>::length(c.part));
    }
    EXPECT_TRUE(ContainsFolded("GetWindowTextA", u"OWT"));
    EXPECT_FALSE(ContainsFolded("Get", u"Gets"));
}

// The scan of the names' text at once finds, in every kind of the committed
// catalogue, what comparing each name alone finds: parts of every length, at
// a name's start, middle and end, of letters, digits and underscores.
TEST(NameSearch, PartOfANameInTheCommittedCatalogueAsEachNameAloneHoldsIt) {
    Catalog catalog(testing::ReadProgramCatalogBytes);
    catalog.Open();
    const char16_t* parts[] = {u"WindowText", u"_E_", u"x", u"A", u"32", u"_", u"Q", u"POINT", u"LongPtr", u"zzzz"};
    std::vector<std::int32_t> found, expected;
    for (const Category kind : {Category::Declarations, Category::Constants, Category::Types}) {
        for (const char16_t* part : parts) {
            expected.clear();
            for (std::int32_t i = 0; i < catalog.Count(kind); ++i)
                if (ContainsFolded(catalog.Name(kind, i), part))
                    expected.push_back(i);
            FindNamesContaining(catalog, kind, part, found);
            EXPECT_EQ(found, expected) << static_cast<int>(kind) << " "
                                       << std::string(part, part + std::char_traits<char16_t>::length(part));
        }
        // The last name whole, and its last two characters.
        const std::string_view last = catalog.Name(kind, catalog.Count(kind) - 1);
        const std::u16string whole(last.begin(), last.end());
        FindNamesContaining(catalog, kind, whole.substr(whole.size() - 2), found);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.back(), catalog.Count(kind) - 1);
        FindNamesContaining(catalog, kind, whole, found);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.back(), catalog.Count(kind) - 1);
    }
}

// What is searched of a typed or pasted text: blanks, tabs and line breaks at
// the ends go; of several lines only the first counts.
TEST(NameSearch, SearchesTheTextWithoutBlanksAroundItAndOnlyItsFirstLine) {
    const struct {
        const char16_t* typed;
        const char16_t* searched;
        bool firstLineOnly;
    } cases[] = {
        {u"Beep", u"Beep", false},
        {u"  \tBeep \t", u"Beep", false},
        {u"\r\nBeep\r\n", u"Beep", false},
        {u"Get Window", u"Get Window", false},
        {u"Beep \r\nCopyMemory\r\n", u"Beep", true},
        {u"Beep\nx", u"Beep", true},
        {u" \t ", u"", false},
        {u"", u"", false},
    };
    for (const auto& c : cases) {
        const SearchText search = SearchTextOf(c.typed);
        EXPECT_EQ(std::u16string(search.text), c.searched);
        EXPECT_EQ(search.firstLineOnly, c.firstLineOnly);
    }
}

} // namespace
} // namespace quorvel
