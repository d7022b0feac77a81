// The composition area as the user edits it, and as it refuses a text: what
// is typed there stays as typed through the scope and dialect switches and is
// what Copy takes; Ctrl+Z takes the typing back as one step; a text the area
// cannot take is kept whole, and the user is told once.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include "platform/Toolkit.h"

#include <gtest/gtest.h>

namespace {

using quorvel::Form1;

const std::u16string kBeep = u"Declare Function Beep Lib \"k32\" () As Long\r\n\r\n";
const std::u16string kBeepNet = u"Declare Function Beep Lib \"k32\" () As Integer\r\n\r\n";
const std::u16string kClose = u"Const WM_CLOSE = &H10\r\n\r\n";

class ComposerEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
    }
    void Add(std::int16_t category, std::int16_t position) {
        if (form.CB1.ListIndex() != category)
            user::Pick(form.CB1, category);
        user::Select(form.LB1, position);
        user::Click(form.Command4);
    }
    void Undo() { user::Key(form.Text1, 'Z', false, /*ctrl*/ true); }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
};

TEST_F(ComposerEdit, TypedTextStaysAsTypedThroughBothSwitchesAndCtrlZTakesItBackAtOnce) {
    Add(0, 2); // Beep
    Add(1, 5); // WM_CLOSE
    form.Text1.SetFocus();
    form.Text1.SetSelStart(static_cast<std::int32_t>(kBeep.size() + 8)); // before WM_CLOSE
    user::Type(form.Text1, u"' Private, by hand");
    user::Key(form.Text1, tk::key::Return); // a line break, not a button
    const std::u16string typed = u"' Private, by hand\r\n";
    ASSERT_EQ(form.Text1.Text(), u"Private " + kBeep + typed + u"Private " + kClose);

    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeep + typed + u"Public " + kClose);
    user::Pick(form.CB2, 1);
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeepNet + typed + u"Public " + kClose);
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), form.Text1.Text());
    Add(0, 2); // at the end, after what was typed
    EXPECT_EQ(form.Text1.Text(), u"Public " + kBeepNet + typed + u"Public " + kClose + u"Public " + kBeepNet);

    Undo(); // the Add
    Undo(); // the dialect
    EXPECT_EQ(form.CB2.ListIndex(), 0);
    Undo(); // the scope
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + typed + u"Private " + kClose);
    Undo(); // all the typing
    EXPECT_EQ(form.Text1.Text(), u"Private " + kBeep + u"Private " + kClose);
    EXPECT_TRUE(form.Option1.Value(0));
}

// Typing inside an entry makes it the user's text: the switches leave it as
// it is, and it no longer counts as collected.
TEST_F(ComposerEdit, AnEntryEditedByHandIsTheUsersText) {
    Add(1, 5);
    form.Text1.SetFocus();
    form.Text1.SetSelStart(
        static_cast<std::int32_t>(std::u16string_view(u"Private Const WM_CLOSE = &H10").size()));
    user::Type(form.Text1, u" ' mine");
    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.Text(), u"Private Const WM_CLOSE = &H10 ' mine\r\n\r\n");
    EXPECT_TRUE(form.composition.Entries().empty());
}

TEST_F(ComposerEdit, ATextTheAreaRefusesIsKeptWholeAndTheUserIsToldOnce) {
    const std::u16string piece = u"Private " + kBeep;
    Add(0, 2);
    uitest::RefuseTextBeyond(form.Text1, piece.size() + 20);
    user::Click(form.Command4); // the area takes only part of it
    ASSERT_EQ(uitest::ShownMessages().size(), 1u);
    EXPECT_NE(uitest::ShownMessages()[0].find(u"Nothing is lost"), std::u16string::npos);
    EXPECT_TRUE(form.Text1.ReadOnly());
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), piece + piece);

    user::Click(form.Command4);           // set whole: refused
    user::Click(form.Option1.Element(1)); // likewise
    form.Text1.SetFocus();
    user::Type(form.Text1, u"x"); // read-only: no edit of a part
    user::Click(form.Command1);
    std::u16string asPublic = u"Public " + kBeep;
    EXPECT_EQ(tk::clipboard::GetText(), asPublic + asPublic + asPublic);
    EXPECT_EQ(uitest::ShownMessages().size(), 1u) << "told once";

    Undo(); // the scope
    Undo(); // the third Add
    Undo(); // the second: now it fits
    EXPECT_EQ(form.Text1.Text(), piece);
    EXPECT_FALSE(form.Text1.ReadOnly());
    user::Type(form.Text1, u"x"); // at the end, where the caret waits
    EXPECT_EQ(form.Text1.Text(), piece + u"x");
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), piece + u"x");
    EXPECT_EQ(uitest::ShownMessages().size(), 1u);
}

} // namespace
