// The window that grows: the search box and the name list widen, the
// right-hand column and the check box beside the search box move with the
// right edge, the composition area takes the extra height and the status and
// details lines stay at the foot; never smaller than
// designed. (Form1Layout_win32.cpp checks the same on real controls in pixels.)
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include <gtest/gtest.h>

namespace {

using quorvel::Form1;

bool operator==(const tk::Place& a, const tk::Place& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

class Form1Resize : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
        designWidth = form.window.ScaleWidth();
        designHeight = form.window.ScaleHeight();
    }
    // Each control's place for a client area dx, dy twips larger than designed.
    void ExpectAnchored(int dx, int dy) {
        struct Row {
            const char* name;
            tk::Control* control;
            tk::Place place;
        };
        const Row rows[] = {
            {"Text2", &form.Text2, {120, 120, 4215 + dx, 285}},
            {"Check1", &form.Check1, {4455 + dx, 135, 1425, 255}},
            {"LB1", &form.LB1, {120, 480, 7815 + dx, 2595}},
            {"Text1", &form.Text1, {120, 3120, 9255 + dx, 3135 + dy}},
            {"CB1", &form.CB1, {6000 + dx, 120, 1935, 315}},
            {"CB2", &form.CB2, {8040 + dx, 120, 1335, 315}},
            {"Option1(0)", &form.Option1.Element(0), {8040 + dx, 480, 1335, 255}},
            {"Option1(1)", &form.Option1.Element(1), {8040 + dx, 840, 1335, 255}},
            {"Command4", &form.Command4, {8040 + dx, 1320, 1335, 255}},
            {"Command1", &form.Command1, {8040 + dx, 1680, 1335, 255}},
            {"Command2", &form.Command2, {8040 + dx, 2040, 1335, 255}},
            {"Command3", &form.Command3, {8040 + dx, 2400, 1335, 255}},
            {"Command5", &form.Command5, {8040 + dx, 2760, 1335, 255}},
            {"StatusLine", &form.StatusLine, {120, 6375 + dy, 9255 + dx, 255}},
            {"DetailsLine", &form.DetailsLine, {120, 6645 + dy, 9255 + dx, 255}},
        };
        for (const Row& row : rows) {
            const tk::Place at = row.control->PlaceTwips();
            EXPECT_TRUE(at == row.place) << row.name << " at " << at.left << "," << at.top << " " << at.width
                                         << "x" << at.height << " for +" << dx << ",+" << dy;
        }
    }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
    float designWidth = 0, designHeight = 0;
};

TEST_F(Form1Resize, LargerMovesTheRightColumnWidensTheListsAndGrowsTheComposition) {
    user::Resize(form.window, designWidth + 1500, designHeight + 900);
    EXPECT_EQ(form.window.ScaleWidth(), designWidth + 1500);
    ExpectAnchored(1500, 900);
    user::Resize(form.window, designWidth + 45, designHeight + 3000);
    ExpectAnchored(45, 3000);
    user::Resize(form.window, designWidth, designHeight);
    ExpectAnchored(0, 0);
}

TEST_F(Form1Resize, NeverSmallerThanDesigned) {
    user::Resize(form.window, designWidth - 3000, designHeight - 1500);
    EXPECT_EQ(form.window.ScaleWidth(), designWidth);
    EXPECT_EQ(form.window.ScaleHeight(), designHeight);
    ExpectAnchored(0, 0);
    user::Resize(form.window, designWidth + 600, designHeight - 1500); // wider, not lower
    EXPECT_EQ(form.window.ScaleHeight(), designHeight);
    ExpectAnchored(600, 0);
}

// Maximised, the right-hand column keeps its margin to the right edge and
// the status line its margin to the foot; the window works as before.
TEST_F(Form1Resize, AMaximisedWindowKeepsTheMarginsAndWorks) {
    user::Maximize(form.window);
    const int dx = static_cast<int>(form.window.ScaleWidth() - designWidth);
    const int dy = static_cast<int>(form.window.ScaleHeight() - designHeight);
    ASSERT_GT(dx, 0);
    ASSERT_GT(dy, 0);
    ExpectAnchored(dx, dy);
    form.Text2.SetFocus();
    user::Type(form.Text2, u"Beep");
    user::Key(form.Text2, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"Private Declare Function Beep Lib \"k32\" () As Long\r\n\r\n");
}

// The list shows whole rows only, however tall it is set.
TEST_F(Form1Resize, TheNameListShowsWholeRows) {
    EXPECT_GE(form.LB1.VisibleRows(), 1);
    const int rows = form.LB1.VisibleRows();
    user::Resize(form.window, designWidth + 700, designHeight + 700);
    EXPECT_EQ(form.LB1.VisibleRows(), rows) << "the extra height goes to the composition";
}

} // namespace
