// The main window as it opens, its load step, the category list and the
// dialect list: start-up, list fill, guard, and what survives a switch.
#include "UiTestSupport.h"
#include "tests/catalogue/ProgramCatalog.h"
#include "tests/toolkit/User.h"

#include <gtest/gtest.h>

namespace {

using quorvel::Form1;
using uitest::ItemsOf;
using uitest::NamesOf;

TEST(Form1Start, OpensWithEveryDeclarationListedNothingSelectedAndTheFocusInCB1) {
    uitest::ResetOutsideWorld();
    Form1 form{quorvel::testing::ReadProgramCatalogBytes}; // the program's own catalogue
    form.Start();

    EXPECT_EQ(form.window.Caption(), u"API");
    EXPECT_TRUE(form.window.IsVisible());
    ASSERT_GT(form.catalog.Count(quorvel::Category::Declarations), 0);
    EXPECT_EQ(ItemsOf(form.LB1), NamesOf(form.catalog, quorvel::Category::Declarations));
    EXPECT_EQ(form.LB1.ListIndex(), -1);
    EXPECT_EQ(form.CB1.Text(), u"Declarares");
    EXPECT_EQ(form.CB2.Text(), u"VB 6");
    EXPECT_EQ(form.CB1.ListCount(), 3);
    EXPECT_EQ(form.CB2.ListCount(), 4);
    EXPECT_EQ(form.CB2.List(2), u"VBA 7");
    EXPECT_EQ(form.CB2.List(3), u"VB.NET x64");
    EXPECT_TRUE(form.Option1.Value(0));
    EXPECT_FALSE(form.Option1.Value(1));
    EXPECT_EQ(form.composition.CurrentScopeKeyword(), u"Private ");
    EXPECT_EQ(form.Text1.Text(), u"");
    EXPECT_EQ(form.Text2.Text(), u"");
    EXPECT_TRUE(form.CB1.HasFocus());
    EXPECT_EQ(form.window.Focused(), &form.CB1);
}

// The Clicks raised while the load step selects the first items come before
// the catalogue is open and must do nothing: the first read is the index's,
// the lists are filled and selected by then, and then come the texts it names.
TEST(Form1Start, LoadStepFillsTheListsFirstAndItsClicksDoNothing) {
    uitest::ResetOutsideWorld();
    auto reads = std::make_shared<std::vector<std::string>>();
    Form1* watched = nullptr;
    struct Seen {
        std::int32_t items = -1, cb1 = -2, cb2 = -2, categories = -1, dialects = -1;
    } seen;
    const quorvel::CatalogSource fixture = uitest::FixtureReader(uitest::SmallCatalog(), reads);
    Form1 form([&](std::string_view type, int id) {
        if (reads->empty()) {
            seen = {watched->LB1.ListCount(), watched->CB1.ListIndex(), watched->CB2.ListIndex(),
                    watched->CB1.ListCount(), watched->CB2.ListCount()};
        }
        return fixture(type, id);
    });
    watched = &form;
    form.Start();

    EXPECT_EQ(seen.items, 0);
    EXPECT_EQ(seen.cb1, 0);
    EXPECT_EQ(seen.cb2, 0);
    EXPECT_EQ(seen.categories, 3);
    EXPECT_EQ(seen.dialects, 4);
    const std::vector<std::string> startUpReads = {"INDEX 100",        "CONSTANTS 100",    "CONSTANTS 101",
                                                   "DECLARATIONS 100", "DECLARATIONS 101", "NET 100",
                                                   "NET 101",          "TYPES 100",        "TYPES 101"};
    EXPECT_EQ(*reads, startUpReads);
    EXPECT_EQ(form.LB1.ListCount(), 9);
}

TEST(Form1Start, AMissingCatalogueTextComesOutOfStartByName) {
    uitest::ResetOutsideWorld();
    Form1 form(uitest::Withholding(uitest::FixtureReader(uitest::SmallCatalog()), "TYPES", 101));
    try {
        form.Start();
        FAIL() << "Start() ran without its catalogue";
    } catch (const quorvel::MissingCatalogText& missing) {
        EXPECT_EQ(missing.ResourceName(), "TYPES 101");
    }
}

// An index that does not hold together stops the start the same way, by name:
// the program says its copy is damaged and ends, never runs on it.
TEST(Form1Start, ADamagedIndexComesOutOfStartByName) {
    uitest::ResetOutsideWorld();
    const quorvel::CatalogSource sound = uitest::FixtureReader(uitest::SmallCatalog());
    std::string index(sound("INDEX", 100));
    index[4] = '\x7f'; // another version
    Form1 form([&](std::string_view type, int id) {
        return type == "INDEX" ? std::string_view(index) : sound(type, id);
    });
    try {
        form.Start();
        FAIL() << "Start() ran on a damaged index";
    } catch (const quorvel::DamagedCatalogText& damaged) {
        EXPECT_EQ(damaged.ResourceName(), "INDEX 100");
    }
}

class Form1Categories : public ::testing::TestWithParam<std::int16_t> {};

// Each pick replaces the list with that table's names in table order, with
// nothing selected, even when something was selected before.
TEST_P(Form1Categories, PickingACategoryListsItsTableInOrderWithNothingSelected) {
    uitest::ResetOutsideWorld();
    Form1 form{quorvel::testing::ReadProgramCatalogBytes};
    form.Start();
    const std::int16_t category = GetParam();
    const auto kind = static_cast<quorvel::Category>(category);
    ASSERT_GT(form.catalog.Count(kind), 0);

    user::Pick(form.CB1, category == 0 ? 1 : 0);
    user::Select(form.LB1, 0);
    user::Pick(form.CB1, category);

    EXPECT_EQ(ItemsOf(form.LB1), NamesOf(form.catalog, kind));
    EXPECT_EQ(form.LB1.ListIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(OurCatalogue, Form1Categories, ::testing::Values(0, 1, 2));

class SmallForm : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
    }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
};

TEST_F(SmallForm, SearchTextAndCollectedTextSurviveACategoryChange) {
    user::Type(form.Text2, u"Be");
    user::Click(form.Command4);
    const std::u16string collected = form.Text1.Text();
    ASSERT_NE(collected, u"");

    user::Pick(form.CB1, 1);
    EXPECT_EQ(form.LB1.List(0), u"ABE_BOTTOM");
    user::Pick(form.CB1, 2);
    EXPECT_EQ(form.LB1.List(0), u"POINT");

    EXPECT_EQ(form.Text2.Text(), u"Be");
    EXPECT_EQ(form.Text1.Text(), collected);
}

TEST_F(SmallForm, AboutButtonOpensWhatTheProgramWiredAndNothingWhenUnwired) {
    user::Click(form.Command5); // unwired: nothing happens
    int opened = 0;
    form.showAbout = [&] { ++opened; };
    user::Click(form.Command5);
    user::Click(form.Command5);
    EXPECT_EQ(opened, 2);
}

// Tab walks the tab order from CB1 and round again; the option pair is one
// stop, at its selected button, as in any dialog.
TEST_F(SmallForm, TabWalksTheTabOrderFromCB1) {
    const auto walk = [&] {
        std::vector<tk::Control*> visited;
        for (int i = 0; i < 11; ++i) {
            visited.push_back(form.window.Focused());
            if (visited.back())
                user::Key(*visited.back(), tk::key::Tab);
        }
        visited.push_back(form.window.Focused());
        return visited;
    };
    ASSERT_EQ(form.window.Focused(), &form.CB1);
    const std::vector<tk::Control*> withPrivate = {&form.CB1,      &form.CB2,      &form.Text1,
                                                   &form.LB1,      &form.Text2,    &form.Option1.Element(0),
                                                   &form.Command1, &form.Command2, &form.Command3,
                                                   &form.Command4, &form.Command5, &form.CB1};
    EXPECT_EQ(walk(), withPrivate);

    user::Click(form.Option1.Element(1));
    form.CB1.SetFocus();
    std::vector<tk::Control*> withPublic = withPrivate;
    withPublic[5] = &form.Option1.Element(1);
    EXPECT_EQ(walk(), withPublic);

    user::Key(form.CB1, tk::key::Tab, /*shift*/ true);
    EXPECT_EQ(form.window.Focused(), &form.Command5);
}

// Switching to VB.NET changes the declaration and structure texts Add takes;
// switching back gives exactly the start-up texts. Nothing on screen changes.
TEST(Form1Dialect, VBNetAndBackRestoresTheStartUpTextsAndLeavesTheWindowAlone) {
    uitest::ResetOutsideWorld();
    Form1 form{quorvel::testing::ReadProgramCatalogBytes};
    form.Start();
    using quorvel::Category;
    const auto textsOf = [&](Category kind) {
        std::vector<std::u16string> texts;
        for (std::int32_t i = 0; i < form.catalog.Count(kind); ++i)
            texts.push_back(form.catalog.EntryText(kind, i, form.composition.CurrentDialect()));
        return texts;
    };
    const auto declarations = textsOf(Category::Declarations), constants = textsOf(Category::Constants),
               types = textsOf(Category::Types);
    user::Type(form.Text2, u"A");
    user::Click(form.Command4);
    const std::u16string collected = form.Text1.Text();
    const std::int32_t selected = form.LB1.ListIndex();
    const std::vector<std::u16string> items = ItemsOf(form.LB1);

    user::Pick(form.CB2, 1);
    EXPECT_NE(textsOf(Category::Declarations), declarations);
    EXPECT_NE(textsOf(Category::Types), types);
    EXPECT_EQ(textsOf(Category::Constants), constants);

    user::Pick(form.CB2, 0);
    EXPECT_EQ(textsOf(Category::Declarations), declarations);
    EXPECT_EQ(textsOf(Category::Types), types);
    EXPECT_EQ(form.CB2.Text(), u"VB 6");

    EXPECT_EQ(ItemsOf(form.LB1), items);
    EXPECT_EQ(form.LB1.ListIndex(), selected);
    EXPECT_EQ(form.Text2.Text(), u"A");
    EXPECT_EQ(form.Text1.Text(), collected);
}

} // namespace
