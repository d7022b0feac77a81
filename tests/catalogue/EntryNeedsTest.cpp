// The engine's reading of the NEEDS texts and its plan of what to add: the
// closure of structures in an order that compiles, constants grouped by
// enumeration, each entry once; unknown names and cycles do no harm.
#include "catalogue/EntryNeeds.h"
#include "tests/catalogue/CatalogFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel {
namespace {

using fixture::Stored;

// Types A contains B and C, B contains C; D and E contain each other (no stored
// catalogue has a cycle, but a bad one must not loop). A typed constant is named
// by its first word.
fixture::FixtureTexts Texts() {
    fixture::FixtureTexts f;
    f.Set("CONSTANTS", 100, Stored({u"K1", u"K2   As Long", u"K3"}));
    f.Set("CONSTANTS", 101, Stored({u"Const K1 = 1", u"Const K2   As Long = 2", u"Const K3 = 3"}));
    f.Set("DECLARATIONS", 100, Stored({u"Fa", u"Fb", u"Fd", u"Fnone"}));
    f.Set("DECLARATIONS", 101,
          Stored({u"Declare Sub Fa Lib \"k\" ()", u"Declare Sub Fb Lib \"k\" ()",
                  u"Declare Sub Fd Lib \"k\" ()", u"Declare Sub Fnone Lib \"k\" ()"}));
    f.Set("TYPES", 100, Stored({u"A", u"B", u"C", u"D", u"E"}));
    f.Set("TYPES", 101,
          Stored({u"Type A\n  b As B\nEnd Type", u"Type B\n  c As C\nEnd Type",
                  u"Type C\n  x As Long\nEnd Type", u"Type D\n  e As E\nEnd Type",
                  u"Type E\n  d As D\nEnd Type"}));
    f.Set("NEEDS", 100, Stored({u"T C A; E ONE K2 K1", u"E ONE K2 K1; E TWO K1 K3 MISSING", u"T D", u"-"}));
    f.Set("NEEDS", 101, Stored({u"T B C; E TWO K3", u"T C", u"-", u"T E", u"T D UNKNOWN"}));
    return f;
}

std::vector<std::string> Names(const Catalog& c, const std::vector<EntryRef>& plan) {
    std::vector<std::string> out;
    for (const EntryRef& e : plan)
        out.emplace_back(c.Name(e.kind, e.index));
    return out;
}

TEST(EntryNeeds, PiecesSplitIntoTheirGroups) {
    using Groups = std::vector<std::vector<std::string_view>>;
    EXPECT_EQ(SplitNeedsPiece("-"), Groups{});
    EXPECT_EQ(SplitNeedsPiece(""), Groups{});
    EXPECT_EQ(SplitNeedsPiece("T POINT RECT; E SHOW SW_HIDE"),
              (Groups{{"T", "POINT", "RECT"}, {"E", "SHOW", "SW_HIDE"}}));
    EXPECT_EQ(SplitNeedsPiece("E X A;;  T  Y "), (Groups{{"E", "X", "A"}, {"T", "Y"}}));
}

TEST(EntryNeeds, PlansStructuresBeforeWhatContainsThemThenConstantsThenTheEntry) {
    auto f = Texts();
    Catalog catalog(f.Source());
    catalog.Open();
    EntryNeeds needs;
    needs.Load(catalog);
    const struct {
        EntryRef entry;
        bool constants;
        std::vector<std::string> plan;
    } cases[] = {
        // C is listed first; A needs B, which needs C: each once, inner first.
        {{Category::Declarations, 0}, false, {"C", "B", "A", "Fa"}},
        // The entry's enumeration, then A's: K1 comes once; names not catalogued are passed over.
        {{Category::Declarations, 0}, true, {"C", "B", "A", "K2   As Long", "K1", "K3", "Fa"}},
        {{Category::Declarations, 1}, true, {"K2   As Long", "K1", "K3", "Fb"}},
        {{Category::Declarations, 1}, false, {"Fb"}},
        // A cycle ends: each structure once, the entry itself last.
        {{Category::Declarations, 2}, false, {"E", "D", "Fd"}},
        {{Category::Types, 3}, false, {"E", "D"}},
        {{Category::Types, 0}, true, {"C", "B", "K3", "A"}},
        {{Category::Declarations, 3}, true, {"Fnone"}},
        {{Category::Constants, 1}, true, {"K2   As Long"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(catalog, needs.Plan(c.entry, c.constants)), c.plan)
            << "kind " << static_cast<int>(c.entry.kind) << " entry " << c.entry.index;
}

// The NEEDS texts are read in place with the rest of the catalogue: one the
// index names but the program lacks stops the catalogue from opening, by name.
// Before its lookups are made, a plan is the entry alone.
TEST(EntryNeeds, PlansNothingBeforeLoadAndAMissingTextIsReportedByName) {
    auto f = Texts();
    Catalog catalog(f.Source());
    catalog.Open();
    EXPECT_EQ(std::count(f.reads.begin(), f.reads.end(), "NEEDS 100"), 1);
    EntryNeeds needs;
    EXPECT_EQ(Names(catalog, needs.Plan({Category::Declarations, 0}, true)), std::vector<std::string>{"Fa"});
    needs.Load(catalog);
    needs.Load(catalog);
    EXPECT_TRUE(needs.Loaded());
    EXPECT_EQ(std::count(f.reads.begin(), f.reads.end(), "NEEDS 100"), 1);

    f.Withhold("NEEDS", 101);
    Catalog broken(f.Source());
    try {
        broken.Open();
        ADD_FAILURE() << "no error";
    } catch (const MissingCatalogText& e) {
        EXPECT_EQ(e.ResourceName(), "NEEDS 101");
    }
    EXPECT_FALSE(broken.IsOpen());
    EXPECT_EQ(broken.Count(Category::Types), 0);
}

} // namespace
} // namespace quorvel
