// The status line at the foot of the window: how many names the list holds,
// then what Add would add (the selected entry's first line under the current
// keyword), or that no name begins with the search text. It follows every
// selection change, search, category, dialect and scope switch.
#include "UiTestSupport.h"
#include "tests/catalogue/ProgramCatalog.h"
#include "tests/toolkit/User.h"

#include <gtest/gtest.h>

namespace {

using quorvel::Form1;

class StatusLine : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
    }
    std::u16string Status() const { return form.StatusLine.Caption(); }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
};

TEST_F(StatusLine, SaysWhatAddWouldAddAfterEverySelectionSearchAndSwitch) {
    const std::u16string nine = u"9 names", beep = u"Declare Function Beep Lib \"k32\" () As ";
    EXPECT_EQ(Status(), nine) << "nothing selected at start";

    user::Select(form.LB1, 2);
    EXPECT_EQ(Status(), nine + u"  |  Private " + beep + u"Long");
    user::Key(form.LB1, tk::key::Down); // the list's own key
    EXPECT_EQ(Status(), nine + u"  |  Private Declare Function CallMsgFilter Lib \"k32\" () As Long");

    form.Text2.SetFocus();
    user::Type(form.Text2, u"Be");
    EXPECT_EQ(Status(), nine + u"  |  Private " + beep + u"Long");
    user::Type(form.Text2, u"x");
    EXPECT_EQ(Status(), nine + u"  |  No name begins with \"Bex\"");
    user::Key(form.Text2, tk::key::Back);
    EXPECT_EQ(Status(), nine + u"  |  Private " + beep + u"Long");
    user::Key(form.Text2, tk::key::Up); // stepping from the search box
    EXPECT_EQ(Status(), nine + u"  |  Private Declare Function accept Lib \"k32\" () As Long");
    user::Key(form.Text2, tk::key::Down);

    user::Pick(form.CB2, 1);
    EXPECT_EQ(Status(), nine + u"  |  Private " + beep + u"Integer");
    user::Click(form.Option1.Element(1));
    EXPECT_EQ(Status(), nine + u"  |  Public " + beep + u"Integer");

    user::Pick(form.CB1, 1); // no constant begins with "Be"
    EXPECT_EQ(Status(),
              u"7 names  |  No name begins with \"Be\"; names under \"Declarares\" do: Ctrl+Tab shows them");
    user::SelectAll(form.Text2);
    user::Key(form.Text2, tk::key::Back); // empty: the first name
    EXPECT_EQ(Status(), u"7 names  |  Public Const ABE_BOTTOM = 3");
    user::Pick(form.CB1, 2);
    EXPECT_EQ(Status(), u"3 names");
    user::Select(form.LB1, 0); // a structure: its first line only
    EXPECT_EQ(Status(), u"3 names  |  Public Structure POINT");
    user::Select(form.LB1, 1); // an empty record: the keyword alone
    EXPECT_EQ(Status(), u"3 names  |  Public ");
}

// The label keeps the whole line; what does not fit its width is drawn cut,
// ending in "...".
TEST(StatusLineOurCatalogue, ALongEntryIsCutWithAnEllipsisAndAShortOneIsWhole) {
    uitest::ResetOutsideWorld();
    Form1 form{quorvel::testing::ReadProgramCatalogBytes};
    form.Start();
    const quorvel::EntryTable table = uitest::TableOf(form.catalog, quorvel::Category::Declarations);
    std::size_t longest = 0, shortest = 0;
    for (std::size_t p = 0; p < table.size(); ++p) {
        if (table[p].Text.size() > table[longest].Text.size())
            longest = p;
        if (table[p].Text.size() < table[shortest].Text.size())
            shortest = p;
    }
    user::Select(form.LB1, static_cast<std::int16_t>(longest));
    const std::u16string whole = form.StatusLine.Caption();
    EXPECT_NE(whole.find(u"Private " + table[longest].Text.substr(0, table[longest].Text.find(u'\r'))),
              std::u16string::npos);
    const std::u16string shown = form.StatusLine.ShownCaption();
    ASSERT_GT(shown.size(), 3u);
    EXPECT_LT(shown.size(), whole.size());
    EXPECT_EQ(shown.substr(shown.size() - 3), u"...");

    user::Select(form.LB1, static_cast<std::int16_t>(shortest));
    EXPECT_EQ(form.StatusLine.ShownCaption(), form.StatusLine.Caption());

    // A wider window shows more of the long line.
    user::Select(form.LB1, static_cast<std::int16_t>(longest));
    user::Resize(form.window, form.window.ScaleWidth() + 3000, form.window.ScaleHeight());
    EXPECT_GT(form.StatusLine.ShownCaption().size(), shown.size());
}

// The status line sits below the designed controls; the client area is the
// design's height and the status line's.
TEST_F(StatusLine, SitsBelowTheDesignedControlsInTheGrownClientArea) {
    EXPECT_EQ(form.window.ScaleWidth(), 9495.0f);
    EXPECT_EQ(form.window.ScaleHeight(), 6375.0f + Form1::kStatusHeight);
    const tk::Place status = form.StatusLine.PlaceTwips();
    const tk::Place text1 = form.Text1.PlaceTwips();
    EXPECT_GE(status.top, text1.top + text1.height);
    EXPECT_LE(status.top + status.height, 6375 + Form1::kStatusHeight);
    EXPECT_EQ(status.left, text1.left);
    EXPECT_EQ(status.width, text1.width);
}

} // namespace
