// The search behind find-as-you-type, on kinds whose names stand in name order
// (searched by halving) and on kinds whose names do not (searched run by run):
// either way the first name in table order that begins with the text.
#include "catalogue/NameSearch.h"
#include "tests/catalogue/CatalogFixture.h"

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

} // namespace
} // namespace quorvel
