// The composer: Add selected (button, Enter in the list or the search box),
// the scope switch, and Copy, Append and Clear with the clipboard.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include "platform/Toolkit.h"

#include <gtest/gtest.h>

namespace {

using quorvel::Form1;

const std::u16string kBeep = u"Declare Function Beep Lib \"k32\" () As Long\r\n";
const std::u16string kBeepNet = u"Declare Function Beep Lib \"k32\" () As Integer\r\n";
const std::u16string kWmClose = u"Const WM_CLOSE = &H10\r\n";
const std::u16string kPoint = u"Type POINT\r\n  x As Long\r\n  y As Long\r\nEnd Type\r\n";

class Composer : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
    }
    // Picks a category and a name the way a user would, then presses "Add selected".
    void Add(std::int16_t category, std::int16_t position) {
        if (form.CB1.ListIndex() != category)
            user::Pick(form.CB1, category);
        user::Select(form.LB1, position);
        user::Click(form.Command4);
    }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
};

TEST_F(Composer, AddingWithNothingSelectedChangesNothing) {
    user::Click(form.Command4);
    form.Text2.SetFocus();
    user::Key(form.Text2, tk::key::Return);
    form.LB1.SetFocus();
    user::Key(form.LB1, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"");
}

TEST_F(Composer, AddingPutsTheScopeTheTextAndALineBreakAndTwiceGivesTwoPieces) {
    Add(0, 2); // Beep
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    user::Click(form.Command4);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n" + u"Private " + kBeep + u"\r\n");
    EXPECT_EQ(form.LB1.ListIndex(), 2);
}

// Enter adds from either place, and the key code goes on as it came, so the
// control handles the key in its ordinary way (the toolkit keeps it silent).
TEST_F(Composer, EnterInTheSearchBoxOrTheListAddsTheSelectedEntry) {
    form.Text2.SetFocus();
    user::Type(form.Text2, u"Bee");
    user::Key(form.Text2, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    EXPECT_EQ(form.Text2.Text(), u"Bee");
    EXPECT_TRUE(form.Text2.HasFocus());

    user::Select(form.LB1, 2);
    user::Key(form.LB1, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n" + u"Private " + kBeep + u"\r\n");

    for (const auto& press : {&Form1::Text2_KeyPress, &Form1::LB1_KeyPress}) {
        std::int16_t keyAscii = 13;
        (form.*press)(keyAscii);
        EXPECT_EQ(keyAscii, 13);
    }
}

// A structure's text spans several lines; only its first carries the keyword,
// and an empty structure gives the keyword alone on its line.
TEST_F(Composer, AStructureIsAddedWholeWithTheKeywordOnItsFirstLineOnly) {
    Add(2, 0); // POINT
    EXPECT_EQ(form.Text1.Text(), u"Private " + kPoint + u"\r\n");
    Add(2, 1); // WINDOWPLACEMENT, an empty record
    EXPECT_EQ(form.Text1.Text(), u"Private " + kPoint + u"\r\n" + u"Private \r\n");
    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.Text(), u"Public " + kPoint + u"\r\n" + u"Public \r\n");
}

TEST_F(Composer, TheScopeSwitchRewritesEveryKeywordBothWays) {
    Add(0, 2);
    Add(1, 5);
    const std::u16string asPrivate = u"Private " + kBeep + u"\r\n" + u"Private " + kWmClose + u"\r\n";
    const std::u16string asPublic = u"Public " + kBeep + u"\r\n" + u"Public " + kWmClose + u"\r\n";
    ASSERT_EQ(form.Text1.Text(), asPrivate);

    user::Click(form.Option1.Element(1));
    EXPECT_TRUE(form.Option1.Value(1));
    EXPECT_EQ(form.ScopePrefix, u"Public ");
    EXPECT_EQ(form.Text1.Text(), asPublic);
    Add(1, 5); // added under the new keyword
    EXPECT_EQ(form.Text1.Text(), asPublic + u"Public " + kWmClose + u"\r\n");

    user::Click(form.Option1.Element(0));
    EXPECT_TRUE(form.Option1.Value(0));
    EXPECT_EQ(form.Text1.Text(), asPrivate + u"Private " + kWmClose + u"\r\n");
}

TEST_F(Composer, TheScopeSwitchOnAnEmptyAreaChangesOnlyTheNextAddition) {
    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.Text(), u"");
    Add(0, 2);
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeep + u"\r\n");
}

TEST_F(Composer, ClearThenAddStartsAfreshUnderTheCurrentKeyword) {
    Add(0, 2);
    user::Click(form.Option1.Element(1));
    user::Click(form.Command3);
    EXPECT_EQ(form.Text1.Text(), u"");
    EXPECT_TRUE(form.Option1.Value(1));
    user::Click(form.Command4);
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeep + u"\r\n");
}

TEST_F(Composer, ADialectSwitchLeavesCollectedTextAsItWasAndLaterAdditionsUseTheNewSyntax) {
    Add(0, 2);
    user::Pick(form.CB2, 1);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    user::Select(form.LB1, 2);
    user::Click(form.Command4);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n" + u"Private " + kBeepNet + u"\r\n");
    user::Pick(form.CB2, 0);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n" + u"Private " + kBeepNet + u"\r\n");
}

TEST_F(Composer, CopyPutsExactlyTheCollectedTextOnTheClipboardEvenWhenEmpty) {
    tk::clipboard::SetText(u"held before");
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), u"");
    Add(2, 0);
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), u"Private " + kPoint + u"\r\n");
    EXPECT_EQ(form.Text1.Text(), u"Private " + kPoint + u"\r\n");
}

// Text without a final line break runs on into the first piece.
TEST_F(Composer, AppendJoinsTheClipboardTextAndTheCollectedText) {
    tk::clipboard::SetText(u"Option Explicit");
    Add(0, 2);
    user::Click(form.Command2);
    EXPECT_EQ(tk::clipboard::GetText(), u"Option ExplicitPrivate " + kBeep + u"\r\n");
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    user::Click(form.Command2);
    EXPECT_EQ(tk::clipboard::GetText(),
              u"Option ExplicitPrivate " + kBeep + u"\r\n" + u"Private " + kBeep + u"\r\n");
}

class BusyClipboard : public Composer, public ::testing::WithParamInterface<int> {};

// Another program holding the clipboard open: the user is told, the clipboard
// and the collected text stay as they were, and the program goes on.
TEST_P(BusyClipboard, SaysSoAndChangesNothing) {
    tk::Button& button = GetParam() == 1 ? form.Command1 : form.Command2;
    tk::clipboard::SetText(u"held before");
    Add(0, 2);
    const std::u16string collected = form.Text1.Text();
    {
        uitest::ClipboardHeld held;
        EXPECT_NO_THROW(user::Click(button));
        const std::vector<std::u16string> shown = uitest::ShownMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(u"clipboard"), std::u16string::npos);
        EXPECT_EQ(form.Text1.Text(), collected);
    }
    EXPECT_EQ(tk::clipboard::GetText(), u"held before");
    EXPECT_TRUE(form.window.IsOpen());

    user::Click(button); // free again: it works
    EXPECT_EQ(tk::clipboard::GetText(), GetParam() == 1 ? collected : u"held before" + collected);
    EXPECT_EQ(uitest::ShownMessages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CopyAndAppend, BusyClipboard, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "Copy" : "Append";
                         });

} // namespace
