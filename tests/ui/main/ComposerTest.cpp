// The composer: Add selected (button, Enter in the list or the search box),
// the scope switch, and Copy, Append and Clear with the clipboard.
#include "UiTestSupport.h"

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
            form.CB1.UserPick(category);
        form.LB1.UserSelect(position);
        form.Command4.UserClick();
    }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
};

TEST_F(Composer, AddingWithNothingSelectedChangesNothing) {
    form.Command4.UserClick();
    form.Text2.SetFocus();
    form.Text2.UserKey(tk::key::Return);
    form.LB1.SetFocus();
    form.LB1.UserKey(tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"");
}

TEST_F(Composer, AddingPutsTheScopeTheTextAndALineBreakAndTwiceGivesTwoPieces) {
    Add(0, 2); // Beep
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    form.Command4.UserClick();
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n" + u"Private " + kBeep + u"\r\n");
    EXPECT_EQ(form.LB1.ListIndex(), 2);
}

// Enter adds from either place, and the key code goes on as it came, so the
// control handles the key in its ordinary way (the toolkit keeps it silent).
TEST_F(Composer, EnterInTheSearchBoxOrTheListAddsTheSelectedEntry) {
    form.Text2.SetFocus();
    form.Text2.UserType(u"Bee");
    form.Text2.UserKey(tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    EXPECT_EQ(form.Text2.Text(), u"Bee");
    EXPECT_TRUE(form.Text2.HasFocus());

    form.LB1.UserSelect(2);
    form.LB1.UserKey(tk::key::Return);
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
    form.Option1.Element(1).UserClick();
    EXPECT_EQ(form.Text1.Text(), u"Public " + kPoint + u"\r\n" + u"Public \r\n");
}

TEST_F(Composer, TheScopeSwitchRewritesEveryKeywordBothWays) {
    Add(0, 2);
    Add(1, 5);
    const std::u16string asPrivate = u"Private " + kBeep + u"\r\n" + u"Private " + kWmClose + u"\r\n";
    const std::u16string asPublic = u"Public " + kBeep + u"\r\n" + u"Public " + kWmClose + u"\r\n";
    ASSERT_EQ(form.Text1.Text(), asPrivate);

    form.Option1.Element(1).UserClick();
    EXPECT_TRUE(form.Option1.Value(1));
    EXPECT_EQ(form.ScopePrefix, u"Public ");
    EXPECT_EQ(form.Text1.Text(), asPublic);
    Add(1, 5); // added under the new keyword
    EXPECT_EQ(form.Text1.Text(), asPublic + u"Public " + kWmClose + u"\r\n");

    form.Option1.Element(0).UserClick();
    EXPECT_TRUE(form.Option1.Value(0));
    EXPECT_EQ(form.Text1.Text(), asPrivate + u"Private " + kWmClose + u"\r\n");
}

TEST_F(Composer, TheScopeSwitchOnAnEmptyAreaChangesOnlyTheNextAddition) {
    form.Option1.Element(1).UserClick();
    EXPECT_EQ(form.Text1.Text(), u"");
    Add(0, 2);
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeep + u"\r\n");
}

TEST_F(Composer, ClearThenAddStartsAfreshUnderTheCurrentKeyword) {
    Add(0, 2);
    form.Option1.Element(1).UserClick();
    form.Command3.UserClick();
    EXPECT_EQ(form.Text1.Text(), u"");
    EXPECT_TRUE(form.Option1.Value(1));
    form.Command4.UserClick();
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeep + u"\r\n");
}

TEST_F(Composer, ADialectSwitchLeavesCollectedTextAsItWasAndLaterAdditionsUseTheNewSyntax) {
    Add(0, 2);
    form.CB2.UserPick(1);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    form.LB1.UserSelect(2);
    form.Command4.UserClick();
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n" + u"Private " + kBeepNet + u"\r\n");
    form.CB2.UserPick(0);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n" + u"Private " + kBeepNet + u"\r\n");
}

// The keyword goes before each line that opens a statement and before nothing else:
// not before #If lines, attribute lines, members or comments; a text without such a
// line gets it in front, as ever.
TEST(ComposerScope, KeywordBeforeEachStatementLineOnly) {
    uitest::ResetOutsideWorld();
    uitest::CatalogTexts texts = uitest::SmallCatalog();
    std::u16string declarations =
        u"#If Win64 Then\nDeclare Sub A Lib \"k\" ()\n#Else\nDeclare Sub B Lib \"k\" ()\n"
        u"#End If\r\n' accept: 64-bit Windows lacks this function\r\n";
    for (int i = 2; i < 9; ++i)
        declarations += u"Declare Sub C Lib \"k\" ()\r\n";
    texts[{"NET64", 100}] = declarations + u'\0';
    texts[{"NET64", 101}] = uitest::StoredText(
        {u"<A(B)>\nStructure POINT\n  Dim x As IntPtr\nEnd Structure", u"", u"' WNDCLASS: why"});
    Form1 form{uitest::FixtureReader(texts)};
    form.Start();
    form.CB2.UserPick(3);
    for (const auto& [category, position] : {std::pair{0, 0}, {0, 1}, {2, 0}, {2, 1}, {2, 2}}) {
        if (form.CB1.ListIndex() != category)
            form.CB1.UserPick(static_cast<std::int16_t>(category));
        form.LB1.UserSelect(static_cast<std::int16_t>(position));
        form.Command4.UserClick();
    }
    const std::u16string expected =
        u"#If Win64 Then\r\nPrivate Declare Sub A Lib \"k\" ()\r\n#Else\r\nPrivate Declare Sub B Lib \"k\" "
        u"()\r\n"
        u"#End If\r\n\r\n"
        u"' accept: 64-bit Windows lacks this function\r\n\r\n"
        u"<A(B)>\r\nPrivate Structure POINT\r\n  Dim x As IntPtr\r\nEnd Structure\r\n\r\n"
        u"Private \r\n"
        u"' WNDCLASS: why\r\n\r\n";
    EXPECT_EQ(form.Text1.Text(), expected);
    form.Option1.Element(1).UserClick();
    std::u16string asPublic = expected;
    for (std::size_t at; (at = asPublic.find(u"Private ")) != std::u16string::npos;)
        asPublic.replace(at, 8, u"Public ");
    EXPECT_EQ(form.Text1.Text(), asPublic);
}

// VB.NET x64 on the program's own catalogue: a declaration under the scope keyword, and a
// record whose attribute line comes first gets the keyword before its Structure line.
TEST(ComposerVbNet64, GetWindowTextAndWin32FindDataUnderEitherKeyword) {
    uitest::ResetOutsideWorld();
    Form1 form;
    form.Start();
    form.CB2.UserPick(3);
    form.Text2.SetFocus();
    form.Text2.UserType(u"GetWindowText");
    ASSERT_EQ(form.LB1.List(form.LB1.ListIndex()), u"GetWindowText");
    form.Text2.UserKey(tk::key::Return);
    const std::u16string getWindowText =
        u"Declare Unicode Function GetWindowText Lib \"user32\" Alias \"GetWindowTextW\" (ByVal hWnd As "
        u"IntPtr, "
        u"ByVal lpString As System.Text.StringBuilder, ByVal nMaxCount As Integer) As Integer\r\n\r\n";
    EXPECT_EQ(form.Text1.Text(), u"Private " + getWindowText);

    form.CB1.UserPick(2);
    form.Text2.SetText(u"");
    form.Text2.UserType(u"WIN32_FIND_DATA");
    ASSERT_EQ(form.LB1.List(form.LB1.ListIndex()), u"WIN32_FIND_DATA");
    form.Command4.UserClick();
    const std::u16string attribute =
        u"<Runtime.InteropServices.StructLayout(Runtime.InteropServices.LayoutKind."
        u"Sequential, CharSet:=Runtime.InteropServices.CharSet.Unicode)>\r\n";
    const std::u16string added = form.Text1.Text().substr(getWindowText.size() + 8);
    const std::u16string head = attribute + u"Private Structure WIN32_FIND_DATA\r\n";
    EXPECT_EQ(added.substr(0, head.size()), head);
    EXPECT_EQ(added.substr(added.size() - 17), u"End Structure\r\n\r\n");

    form.Option1.Element(1).UserClick();
    EXPECT_EQ(form.Text1.Text().substr(0, 7 + 8), u"Public Declare ");
    EXPECT_NE(form.Text1.Text().find(attribute + u"Public Structure WIN32_FIND_DATA\r\n"),
              std::u16string::npos);
    EXPECT_EQ(form.Text1.Text().find(u"Private "), std::u16string::npos);
}

TEST_F(Composer, CopyPutsExactlyTheCollectedTextOnTheClipboardEvenWhenEmpty) {
    tk::clipboard::SetText(u"held before");
    form.Command1.UserClick();
    EXPECT_EQ(tk::clipboard::GetText(), u"");
    Add(2, 0);
    form.Command1.UserClick();
    EXPECT_EQ(tk::clipboard::GetText(), u"Private " + kPoint + u"\r\n");
    EXPECT_EQ(form.Text1.Text(), u"Private " + kPoint + u"\r\n");
}

// Text without a final line break runs on into the first piece.
TEST_F(Composer, AppendJoinsTheClipboardTextAndTheCollectedText) {
    tk::clipboard::SetText(u"Option Explicit");
    Add(0, 2);
    form.Command2.UserClick();
    EXPECT_EQ(tk::clipboard::GetText(), u"Option ExplicitPrivate " + kBeep + u"\r\n");
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    form.Command2.UserClick();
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
        EXPECT_NO_THROW(button.UserClick());
        const std::vector<std::u16string> shown = uitest::ShownMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(u"clipboard"), std::u16string::npos);
        EXPECT_EQ(form.Text1.Text(), collected);
    }
    EXPECT_EQ(tk::clipboard::GetText(), u"held before");
    EXPECT_TRUE(form.window.IsOpen());

    button.UserClick(); // free again: it works
    EXPECT_EQ(tk::clipboard::GetText(), GetParam() == 1 ? collected : u"held before" + collected);
    EXPECT_EQ(uitest::ShownMessages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CopyAndAppend, BusyClipboard, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "Copy" : "Append";
                         });

} // namespace
