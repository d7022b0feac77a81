// The composer: Add selected (button, Enter in the list or the search box),
// the scope and dialect switches, Copy, Append and Clear with the clipboard,
// typing in the composition area, and a text the area refuses.
#include "UiTestSupport.h"
#include "tests/catalogue/ProgramCatalog.h"
#include "tests/toolkit/Keys.h"
#include "tests/toolkit/Outside.h"
#include "tests/toolkit/User.h"

#include "platform/Toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using quorvel::Form1;

const std::u16string kBeep = u"Declare Function Beep Lib \"k32\" () As Long\r\n";
const std::u16string kBeepNet = u"Declare Function Beep Lib \"k32\" () As Integer\r\n";
const std::u16string kWmClose = u"Const WM_CLOSE = &H10\r\n";
const std::u16string kWmUser = u"Const WM_USER = &H400\r\n";
const std::u16string kCall = u"Declare Function CallMsgFilter Lib \"k32\" () As Long\r\n";
const std::u16string kCallNet = u"Declare Function CallMsgFilter Lib \"k32\" () As Integer\r\n";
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

// An entry collected already comes no second time (the module would not
// compile), and the status line says so; once Clear or a hand edit took it
// out of the collection, Add adds it again.
TEST_F(Composer, AddingPutsTheScopeTheTextAndALineBreakAndTwiceAddsNothingAndSaysSo) {
    Add(0, 2); // Beep
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    const std::size_t steps = form.composition.UndoSteps();
    user::Click(form.Command4);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    EXPECT_EQ(form.StatusLine.Caption(), u"Beep is collected already.");
    EXPECT_EQ(form.composition.UndoSteps(), steps) << "nothing to undo";
    EXPECT_EQ(form.LB1.ListIndex(), 2);
    form.LB1.SetFocus();
    user::Key(form.LB1, tk::key::Return);
    user::DoubleClick(form.LB1, 2);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n");
    EXPECT_EQ(form.StatusLine.Caption(), u"Beep is collected already.");

    Add(0, 3); // another entry goes on as usual
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n" + u"Private " + kCall + u"\r\n");
    form.Text1.SetFocus();
    form.Text1.SetSelStart(1);
    user::Type(form.Text1, u"x"); // Beep edited by hand is the user's text now
    Add(0, 2);
    EXPECT_EQ(form.Text1.Text(),
              u"Pxrivate " + kBeep + u"\r\n" + u"Private " + kCall + u"\r\n" + u"Private " + kBeep + u"\r\n");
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

    user::Select(form.LB1, 3);
    user::Key(form.LB1, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"\r\n" + u"Private " + kCall + u"\r\n");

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
    EXPECT_EQ(form.composition.CurrentScopeKeyword(), u"Public ");
    EXPECT_EQ(form.Text1.Text(), asPublic);
    Add(1, 6); // added under the new keyword
    EXPECT_EQ(form.Text1.Text(), asPublic + u"Public " + kWmUser + u"\r\n");

    user::Click(form.Option1.Element(0));
    EXPECT_TRUE(form.Option1.Value(0));
    EXPECT_EQ(form.Text1.Text(), asPrivate + u"Private " + kWmUser + u"\r\n");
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

// One composition never mixes dialects: a switch renders every entry again,
// the constants as they were, and Undo takes the switch back with the list.
TEST_F(Composer, ADialectSwitchRendersEveryEntryInTheNewSyntaxAndUndoTakesItBack) {
    Add(0, 2);
    Add(1, 5);
    const std::u16string vb6 = u"Private " + kBeep + u"\r\n" + u"Private " + kWmClose + u"\r\n";
    const std::u16string net = u"Private " + kBeepNet + u"\r\n" + u"Private " + kWmClose + u"\r\n";
    user::Pick(form.CB2, 1);
    EXPECT_EQ(form.Text1.Text(), net);
    Add(0, 3);
    EXPECT_EQ(form.Text1.Text(), net + u"Private " + kCallNet + u"\r\n");
    user::Pick(form.CB2, 0);
    EXPECT_EQ(form.Text1.Text(), vb6 + u"Private " + kCall + u"\r\n");

    user::Key(form.LB1, 'Z', false, /*ctrl*/ true); // the switch back to VB 6
    EXPECT_EQ(form.CB2.ListIndex(), 1);
    EXPECT_EQ(form.Text1.Text(), net + u"Private " + kCallNet + u"\r\n");
    user::Select(form.LB1, 2);
    EXPECT_NE(form.StatusLine.Caption().find(kBeepNet.substr(0, kBeepNet.size() - 2)), std::u16string::npos)
        << "the catalogue went back with the list";
    user::Key(form.LB1, 'Z', false, true); // the last Add
    user::Key(form.LB1, 'Z', false, true); // the switch to VB.NET
    EXPECT_EQ(form.CB2.ListIndex(), 0);
    EXPECT_EQ(form.Text1.Text(), vb6);
}

// The keyword goes before each line that opens a statement (a Delegate one too) and before
// nothing else: not before #If lines, attribute lines, members or comments; a text without such a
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
        {u"<A(B)>\nStructure POINT\n  Dim x As IntPtr\nEnd Structure", u"", u"' WNDCLASS: why\nDelegate Sub WNDCLASS()"});
    Form1 form{uitest::FixtureReader(texts)};
    form.Start();
    user::Pick(form.CB2, 3);
    for (const auto& [category, position] : {std::pair{0, 0}, {0, 1}, {2, 0}, {2, 1}, {2, 2}}) {
        if (form.CB1.ListIndex() != category)
            user::Pick(form.CB1, static_cast<std::int16_t>(category));
        user::Select(form.LB1, static_cast<std::int16_t>(position));
        user::Click(form.Command4);
    }
    const std::u16string expected =
        u"#If Win64 Then\r\nPrivate Declare Sub A Lib \"k\" ()\r\n#Else\r\nPrivate Declare Sub B Lib \"k\" "
        u"()\r\n"
        u"#End If\r\n\r\n"
        u"' accept: 64-bit Windows lacks this function\r\n\r\n"
        u"<A(B)>\r\nPrivate Structure POINT\r\n  Dim x As IntPtr\r\nEnd Structure\r\n\r\n"
        u"Private \r\n"
        u"' WNDCLASS: why\r\nPrivate Delegate Sub WNDCLASS()\r\n\r\n";
    EXPECT_EQ(form.Text1.Text(), expected);
    user::Click(form.Option1.Element(1));
    std::u16string asPublic = expected;
    for (std::size_t at; (at = asPublic.find(u"Private ")) != std::u16string::npos;)
        asPublic.replace(at, 8, u"Public ");
    EXPECT_EQ(form.Text1.Text(), asPublic);
}

// VB.NET x64 on the program's own catalogue: a declaration under the scope keyword, and a
// record whose attribute line comes first gets the keyword before its Structure line.
TEST(ComposerVbNet64, GetWindowTextAndWin32FindDataUnderEitherKeyword) {
    uitest::ResetOutsideWorld();
    Form1 form{quorvel::testing::ReadProgramCatalogBytes};
    form.Start();
    user::Pick(form.CB2, 3);
    form.Text2.SetFocus();
    user::Type(form.Text2, u"GetWindowText");
    ASSERT_EQ(form.LB1.List(form.LB1.ListIndex()), u"GetWindowText");
    user::Key(form.Text2, tk::key::Return);
    const std::u16string getWindowText =
        u"Declare Unicode Function GetWindowText Lib \"user32\" Alias \"GetWindowTextW\" (ByVal hWnd As "
        u"IntPtr, "
        u"ByVal lpString As System.Text.StringBuilder, ByVal nMaxCount As Integer) As Integer\r\n\r\n";
    EXPECT_EQ(form.Text1.Text(), u"Private " + getWindowText);

    user::Pick(form.CB1, 2);
    form.Text2.SetText(u"");
    user::Type(form.Text2, u"WIN32_FIND_DATA");
    ASSERT_EQ(form.LB1.List(form.LB1.ListIndex()), u"WIN32_FIND_DATA");
    user::Click(form.Command4);
    const std::u16string attribute =
        u"<Runtime.InteropServices.StructLayout(Runtime.InteropServices.LayoutKind."
        u"Sequential, CharSet:=Runtime.InteropServices.CharSet.Unicode)>\r\n";
    const std::u16string added = form.Text1.Text().substr(getWindowText.size() + 8);
    const std::u16string head = attribute + u"Private Structure WIN32_FIND_DATA\r\n";
    EXPECT_EQ(added.substr(0, head.size()), head);
    EXPECT_EQ(added.substr(added.size() - 17), u"End Structure\r\n\r\n");

    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.Text().substr(0, 7 + 8), u"Public Declare ");
    EXPECT_NE(form.Text1.Text().find(attribute + u"Public Structure WIN32_FIND_DATA\r\n"),
              std::u16string::npos);
    EXPECT_EQ(form.Text1.Text().find(u"Private "), std::u16string::npos);
}

// A VB.NET Declare with its overload (an optional pointer passed as null) is one entry
// of two lines, in both VB.NET syntaxes: each line gets the scope keyword, and the scope
// switch rewrites both.
TEST(ComposerVbNet, ADeclareAndItsOverloadTakeTheKeywordEach) {
    uitest::ResetOutsideWorld();
    Form1 form{quorvel::testing::ReadProgramCatalogBytes};
    form.Start();
    for (const auto& [syntax, handle] : {std::pair{1, u"Integer"}, std::pair{3, u"IntPtr"}}) {
        SCOPED_TRACE(syntax);
        user::Pick(form.CB2, syntax);
        user::Click(form.Command3);  // Clear
        user::Click(form.Option1.Element(0));
        form.Text2.SetFocus();
        form.Text2.SetText(u"");
        user::Type(form.Text2, u"GetWindowThreadProcessId");
        ASSERT_EQ(form.LB1.List(form.LB1.ListIndex()), u"GetWindowThreadProcessId");
        user::Key(form.Text2, tk::key::Return);
        const std::u16string head = u"Declare Function GetWindowThreadProcessId Lib \"user32\" Alias "
                                    u"\"GetWindowThreadProcessId\" (ByVal hWnd As " +
                                    std::u16string(handle);
        const std::u16string lines = head + u", ByRef lpdwProcessId As Integer) As Integer\r\n" + u"Private " + head +
                                     u", ByVal lpdwProcessId As IntPtr) As Integer\r\n\r\n";
        EXPECT_EQ(form.Text1.Text(), u"Private " + lines);
        user::Click(form.Option1.Element(1));
        std::u16string publicLines = lines;
        publicLines.replace(publicLines.find(u"Private "), 8, u"Public ");
        EXPECT_EQ(form.Text1.Text(), u"Public " + publicLines);
    }
}

// With nothing collected, Copy and Append leave what the user had there.
TEST_F(Composer, CopyPutsExactlyTheCollectedTextOnTheClipboardAndNothingWhenEmpty) {
    tk::clipboard::SetText(u"held before");
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), u"held before");
    user::Click(form.Command2);
    EXPECT_EQ(tk::clipboard::GetText(), u"held before");
    Add(0, 2);
    user::Click(form.Command3); // collected, then cleared: empty again
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), u"held before");
    Add(2, 0);
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), u"Private " + kPoint + u"\r\n");
    EXPECT_EQ(form.Text1.Text(), u"Private " + kPoint + u"\r\n");
}

struct Appending {
    const char16_t* held;  // on the clipboard before
    const char16_t* joint; // what goes between it and the collected text
};

class AppendOnto : public Composer, public ::testing::WithParamInterface<Appending> {};

// The collected text always starts on a line of its own: a line break is put
// in when the clipboard's text does not end in one.
TEST_P(AppendOnto, TheCollectedTextStartsOnALineOfItsOwn) {
    tk::clipboard::SetText(GetParam().held);
    Add(0, 2);
    const std::u16string piece = u"Private " + kBeep + u"\r\n";
    user::Click(form.Command2);
    const std::u16string once = std::u16string(GetParam().held) + GetParam().joint + piece;
    EXPECT_EQ(tk::clipboard::GetText(), once);
    EXPECT_EQ(form.Text1.Text(), piece);
    user::Click(form.Command2); // the first Append's text ends in a line break
    EXPECT_EQ(tk::clipboard::GetText(), once + piece);
}

INSTANTIATE_TEST_SUITE_P(Composer, AppendOnto,
                         ::testing::Values(Appending{u"Option Explicit", u"\r\n"},
                                           Appending{u"Option Explicit\r\n", u""},
                                           Appending{u"Option Explicit\n", u""}, Appending{u"", u""}));

class BusyClipboard : public Composer, public ::testing::WithParamInterface<int> {};

// Another program holding the clipboard open: the user is told, the clipboard
// and the collected text stay as they were, and the program goes on.
TEST_P(BusyClipboard, SaysSoAndChangesNothing) {
    tk::Button& button = GetParam() == 1 ? form.Command1 : form.Command2;
    tk::clipboard::SetText(u"held before");
    Add(0, 2);
    const std::u16string collected = form.Text1.Text();
    {
        outside::ClipboardHolder held;
        EXPECT_NO_THROW(user::Click(button));
        const std::vector<std::u16string> shown = uitest::ShownMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(u"clipboard"), std::u16string::npos);
        EXPECT_EQ(form.Text1.Text(), collected);
    }
    EXPECT_EQ(tk::clipboard::GetText(), u"held before");
    EXPECT_TRUE(form.window.IsOpen());

    user::Click(button); // free again: it works
    EXPECT_EQ(tk::clipboard::GetText(), GetParam() == 1 ? collected : u"held before\r\n" + collected);
    EXPECT_EQ(uitest::ShownMessages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CopyAndAppend, BusyClipboard, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "Copy" : "Append";
                         });

// The composition area as the user edits it, and as it refuses a text: what
// is typed there stays as typed through the scope and dialect switches and is
// what Copy takes; Ctrl+Z takes the typing back as one step; a text the area
// cannot take is kept whole, and the user is told once.
const std::u16string kBeepEntry = kBeep + u"\r\n", kBeepNetEntry = kBeepNet + u"\r\n",
                     kCloseEntry = kWmClose + u"\r\n";

TEST_F(Composer, TypedTextStaysAsTypedThroughBothSwitchesAndCtrlZTakesItBackAtOnce) {
    Add(0, 2); // Beep
    Add(1, 5); // WM_CLOSE
    form.Text1.SetFocus();
    form.Text1.SetSelStart(static_cast<std::int32_t>(kBeepEntry.size() + 8)); // before WM_CLOSE
    user::Type(form.Text1, u"' Private, by hand");
    user::Key(form.Text1, tk::key::Return); // a line break, not a button
    const std::u16string typed = u"' Private, by hand\r\n";
    ASSERT_EQ(form.Text1.Text(), u"Private " + kBeepEntry + typed + u"Private " + kCloseEntry);

    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeepEntry + typed + u"Public " + kCloseEntry);
    user::Pick(form.CB2, 1);
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeepNetEntry + typed + u"Public " + kCloseEntry);
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), form.Text1.Text());
    Add(0, 3); // at the end, after what was typed
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeepNetEntry + typed + u"Public " + kCloseEntry + u"Public " +
                                     kCallNet + u"\r\n");

    user::Key(form.Text1, 'Z', false, /*ctrl*/ true); // the Add
    user::Key(form.Text1, 'Z', false, /*ctrl*/ true); // the dialect
    EXPECT_EQ(form.CB2.ListIndex(), 0);
    user::Key(form.Text1, 'Z', false, /*ctrl*/ true); // the scope
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeepEntry + typed + u"Private " + kCloseEntry);
    user::Key(form.Text1, 'Z', false, /*ctrl*/ true); // all the typing
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeepEntry + u"Private " + kCloseEntry);
    EXPECT_TRUE(form.Option1.Value(0));
}

// Typing inside an entry makes it the user's text: the switches leave it as
// it is, and it no longer counts as collected.
TEST_F(Composer, AnEntryEditedByHandIsTheUsersText) {
    Add(1, 5);
    form.Text1.SetFocus();
    form.Text1.SetSelStart(
        static_cast<std::int32_t>(std::u16string_view(u"Private Const WM_CLOSE = &H10").size()));
    user::Type(form.Text1, u" ' mine");
    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.Text(), u"Private Const WM_CLOSE = &H10 ' mine\r\n\r\n");
    EXPECT_TRUE(form.composition.Entries().empty());
}

TEST_F(Composer, ATextTheAreaRefusesIsKeptWholeAndTheUserIsToldOnce) {
    const std::u16string piece = u"Private " + kBeepEntry;
    const std::u16string call = kCall + u"\r\n";
    const std::u16string abort = u"Declare Function AbortDoc Lib \"k32\" () As Long\r\n\r\n";
    Add(0, 2);
    uitest::RefuseTextBeyond(form.Text1, piece.size() + 20);
    Add(0, 3); // the area takes only part of it
    ASSERT_EQ(uitest::ShownMessages().size(), 1u);
    EXPECT_NE(uitest::ShownMessages()[0].find(u"Nothing is lost"), std::u16string::npos);
    EXPECT_TRUE(form.Text1.ReadOnly());
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), piece + u"Private " + call);

    Add(0, 0);                            // set whole: refused
    user::Click(form.Option1.Element(1)); // likewise
    form.Text1.SetFocus();
    user::Type(form.Text1, u"x"); // read-only: no edit of a part
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), u"Public " + kBeepEntry + u"Public " + call + u"Public " + abort);
    EXPECT_EQ(uitest::ShownMessages().size(), 1u) << "told once";

    user::Key(form.Text1, 'Z', false, /*ctrl*/ true); // the scope
    user::Key(form.Text1, 'Z', false, /*ctrl*/ true); // the third Add
    user::Key(form.Text1, 'Z', false, /*ctrl*/ true); // the second: now it fits
    EXPECT_EQ(form.Text1.Text(), piece);
    EXPECT_FALSE(form.Text1.ReadOnly());
    user::Type(form.Text1, u"x"); // at the end, where the caret waits
    EXPECT_EQ(form.Text1.Text(), piece + u"x");
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), piece + u"x");
    EXPECT_EQ(uitest::ShownMessages().size(), 1u);
}

} // namespace

namespace {

using quorvel::Form1;

const std::u16string kBeepPiece = u"Private Declare Function Beep Lib \"k32\" () As Long\r\n\r\n";

class ComposerKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
    }
    void AddBeep() { AddAt(2); }
    void AddAt(std::int32_t position) {
        user::Select(form.LB1, position);
        user::Click(form.Command4);
    }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
};

// After each Add and scope switch the end of the composition is in view,
// where the new text went; the caret waits there.
TEST_F(ComposerKeys, AfterAddAndScopeSwitchTheEndOfTheCompositionIsInView) {
    for (std::int16_t kind = 0; kind < 3; ++kind) {
        user::Pick(form.CB1, kind);
        for (std::int32_t i = 0; i < form.LB1.ListCount(); ++i)
            AddAt(i);
    }
    const auto length = static_cast<std::int32_t>(form.Text1.Text().size());
    EXPECT_GT(form.Text1.FirstVisibleLine(), 15) << "over 40 lines, the last in view";
    EXPECT_EQ(form.Text1.SelStart(), length);
    const std::int32_t top = form.Text1.FirstVisibleLine();
    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.FirstVisibleLine(), top);
    user::Click(form.Command3);
    EXPECT_EQ(form.Text1.FirstVisibleLine(), 0);
}

TEST_F(ComposerKeys, ADoubleClickOnANameAddsIt) {
    user::DoubleClick(form.LB1, 2);
    EXPECT_EQ(form.Text1.Text(), kBeepPiece);
    EXPECT_EQ(form.LB1.ListIndex(), 2);
    user::DoubleClick(form.LB1, 0);
    EXPECT_EQ(form.Text1.Text(),
              kBeepPiece + u"Private Declare Function AbortDoc Lib \"k32\" () As Long\r\n\r\n");
}

// Ctrl+Z, wherever the focus is, takes back Add, Clear and the scope switch,
// one at a time, the latest first; the search box keeps its text.
TEST_F(ComposerKeys, CtrlZTakesBackAddClearAndTheScopeSwitchSeveralStepsDeep) {
    AddBeep();
    AddAt(0);
    user::Click(form.Option1.Element(1));
    user::Click(form.Command3);
    ASSERT_EQ(form.Text1.Text(), u"");
    form.Text2.SetFocus();
    user::Type(form.Text2, u"Be");

    const std::u16string two =
        kBeepPiece + u"Private Declare Function AbortDoc Lib \"k32\" () As Long\r\n\r\n";
    std::u16string publicTwo = two;
    publicTwo.replace(0, 8, u"Public ");
    publicTwo.replace(publicTwo.find(u"Private "), 8, u"Public ");
    struct After {
        tk::Control* from;
        std::u16string text;
        bool isPublic;
    };
    const After steps[] = {{&form.Text2, publicTwo, true}, // Clear taken back
                           {&form.LB1, two, false},        // the scope switch
                           {&form.Command1, kBeepPiece, false},
                           {&form.Text2, u"", false},
                           {&form.Text2, u"", false}}; // nothing left to take back
    for (const After& step : steps) {
        step.from->SetFocus();
        user::Key(*step.from, 'Z', false, /*ctrl*/ true);
        EXPECT_EQ(form.Text1.Text(), step.text);
        EXPECT_EQ(form.Option1.Value(1), step.isPublic);
        EXPECT_EQ(form.composition.CurrentScopeKeyword(), step.isPublic ? u"Public " : u"Private ");
    }
    EXPECT_EQ(form.Text2.Text(), u"Be");
    AddBeep(); // the keyword taken back is the one used
    EXPECT_EQ(form.Text1.Text(), kBeepPiece);
}

TEST_F(ComposerKeys, UndoReachesBackAsManyStepsAsItKeeps) {
    // An Add, then dialect switches round the four: the dialect left tells
    // how many steps came back.
    const std::size_t extra = 3;
    AddBeep();
    for (std::size_t i = 1; i < quorvel::Composition::kUndoDepth + extra; ++i)
        user::Pick(form.CB2, static_cast<std::int32_t>(i % 4));
    for (std::size_t i = 0; i < quorvel::Composition::kUndoDepth + extra; ++i)
        user::Key(form.LB1, 'Z', false, true);
    EXPECT_EQ(form.CB2.ListIndex(), static_cast<std::int32_t>(extra - 1));
    EXPECT_EQ(form.composition.CurrentDialect(), quorvel::Dialect::VBA7);
    EXPECT_FALSE(form.composition.Empty()) << "the Add went with the oldest steps";
}

// Alt and the underlined letter press a button or choose an option from
// anywhere in the window; the captions read as before, with the letter marked.
TEST_F(ComposerKeys, AccessKeysPressTheButtonsAndChooseTheOptions) {
    const std::pair<tk::Control*, std::u16string> captions[] = {{&form.Command1, u"Copy"},
                                                                {&form.Command2, u"Append"},
                                                                {&form.Command3, u"Clear"},
                                                                {&form.Command4, u"Add selected"},
                                                                {&form.Command5, u"About"}};
    for (const auto& [control, text] : captions) {
        std::u16string shown = static_cast<tk::Button*>(control)->Caption();
        ASSERT_EQ(std::count(shown.begin(), shown.end(), u'&'), 1);
        shown.erase(shown.find(u'&'), 1);
        EXPECT_EQ(shown, text);
    }

    int aboutOpened = 0;
    form.showAbout = [&] { ++aboutOpened; };
    form.Text2.SetFocus();
    user::Type(form.Text2, u"Beep");
    user::Key(form.Text2, 'S', false, false, /*alt*/ true); // Add selected
    EXPECT_EQ(form.Text1.Text(), kBeepPiece);
    EXPECT_TRUE(form.Text2.HasFocus());
    user::Key(form.Text2, 'U', false, false, true); // Public
    EXPECT_TRUE(form.Option1.Value(1));
    EXPECT_EQ(form.Text1.Text().substr(0, 7), u"Public ");
    user::Key(form.Option1.Element(1), 'R', false, false, true); // Private
    EXPECT_TRUE(form.Option1.Value(0));
    EXPECT_EQ(form.Text1.Text(), kBeepPiece);
    tk::clipboard::SetText(u"x\r\n");
    user::Key(form.LB1, 'A', false, false, true); // Append
    EXPECT_EQ(tk::clipboard::GetText(), u"x\r\n" + kBeepPiece);
    user::Key(form.Text2, 'L', false, false, true); // Clear
    EXPECT_EQ(form.Text1.Text(), u"");
    user::Key(form.Text2, 'C', false, false, true); // Copy, with nothing collected
    EXPECT_EQ(tk::clipboard::GetText(), u"x\r\n" + kBeepPiece);
    user::Key(form.Text2, 'B', false, false, true); // About
    EXPECT_EQ(aboutOpened, 1);
    EXPECT_EQ(form.Text2.Text(), u"Beep") << "an access key types nothing";
    // Ctrl+Z after an access key, and a letter alone on a button, as in a dialog.
    user::Key(form.Text2, 'Z', false, /*ctrl*/ true);
    EXPECT_EQ(form.Text1.Text(), kBeepPiece) << "Ctrl+Z takes the Clear back";
    form.Command5.SetFocus();
    user::Key(form.Command5, 'L'); // Clear
    EXPECT_EQ(form.Text1.Text(), u"");
    EXPECT_TRUE(form.Command5.HasFocus());
}

// After Alt+U, Alt+R and Alt+P the focus is where the user was typing: the
// letters that follow go into the search box and press no button (typed on
// a button, "CloseClipboard" would copy, clear, add and open About).
TEST_F(ComposerKeys, TheLettersTypedAfterAnAccessKeyReachTheSearchBoxAndPressNothing) {
    int aboutOpened = 0;
    form.showAbout = [&] { ++aboutOpened; };
    AddBeep();
    tk::clipboard::SetText(u"theirs");
    const std::u16string publicBeep = u"Public" + kBeepPiece.substr(7);
    struct Step {
        char16_t key;
        bool isPublic, part;
    };
    for (const Step step : {Step{'U', true, false}, Step{'R', false, false}, Step{'P', false, true},
                            Step{'U', true, true}, Step{'P', true, false}, Step{'R', false, false}}) {
        form.Text2.SetFocus();
        user::SelectAll(form.Text2);
        user::Key(form.Text2, tk::key::Back);
        user::Key(form.Text2, static_cast<std::int16_t>(step.key), false, false, /*alt*/ true);
        for (const char16_t c : std::u16string_view(u"CloseClipboard")) {
            // Each key to the control that has the focus, as a keyboard gives it.
            tk::Control* focused = form.window.Focused();
            ASSERT_NE(focused, nullptr);
            const auto stroke = tk::keys::StrokeFor(c);
            user::Key(*focused, stroke.virtualKey, stroke.shift);
        }
        EXPECT_EQ(form.Text2.Text(), u"CloseClipboard") << "after Alt+" << char(step.key);
        EXPECT_TRUE(form.Text2.HasFocus());
        EXPECT_EQ(form.Option1.Value(1), step.isPublic);
        EXPECT_EQ(form.Check1.Value(), step.part);
        EXPECT_EQ(form.Text1.Text(), step.isPublic ? publicBeep : kBeepPiece) << "nothing added or cleared";
        EXPECT_EQ(tk::clipboard::GetText(), u"theirs") << "nothing copied or appended";
        EXPECT_EQ(aboutOpened, 0);
    }
}

// The option pair is one Tab stop; inside it the arrows move to the other
// option and choose it, as in any dialog, so Public is reachable by keyboard.
TEST_F(ComposerKeys, TheArrowsMoveBetweenTheOptionsAndChooseThem) {
    AddBeep();
    form.Text2.SetFocus();
    user::Key(form.Text2, tk::key::Tab);
    ASSERT_TRUE(form.Option1.Element(0).HasFocus());
    struct Arrow {
        std::int16_t key;
        std::int16_t chosen;
    };
    for (const Arrow arrow : {Arrow{tk::key::Down, 1}, Arrow{tk::key::Down, 0}, Arrow{tk::key::Up, 1},
                              Arrow{tk::key::Left, 0}, Arrow{tk::key::Right, 1}}) {
        user::Key(*form.window.Focused(), arrow.key);
        EXPECT_TRUE(form.Option1.Value(arrow.chosen));
        EXPECT_FALSE(form.Option1.Value(1 - arrow.chosen));
        EXPECT_TRUE(form.Option1.Element(arrow.chosen).HasFocus());
        EXPECT_EQ(form.composition.CurrentScopeKeyword(), arrow.chosen == 1 ? u"Public " : u"Private ");
        EXPECT_EQ(form.Text1.Text().substr(0, 7), arrow.chosen == 1 ? u"Public " : u"Private");
    }
}

} // namespace
