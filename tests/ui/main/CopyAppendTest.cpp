// Copy and Append as the user sees them: the status line says what went onto
// the clipboard; a clipboard another program holds is waited for, and the
// wait ends three ways; Append asks before it replaces a picture; and every
// step the system may refuse loses nothing: the composition, what Undo takes
// back and the clipboard stay, and a message says why. Natively on the
// in-memory toolkit, under Wine on real controls, where the system calls
// themselves fail (tests/toolkit/Outside.h).
#include "UiTestSupport.h"
#include "tests/toolkit/Outside.h"
#include "tests/toolkit/User.h"

#include "platform/Toolkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using quorvel::Form1;
using tk::clipboard::Other;
using tk::clipboard::Step;

// "Private Declare Function Beep Lib "k32" () As Long" and the empty line after it.
constexpr char16_t kBeepSize[] = u"2 lines (54 characters)";

// What the clipboard holds besides text, as a program reading it sees.
Other OtherOnClipboard() {
    Other other = Other::Nothing;
    tk::clipboard::Change([&](const tk::clipboard::Contents& now) {
        other = now.other;
        return std::optional<std::u16string>();
    });
    return other;
}

class CopyAppend : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
        user::Select(form.LB1, 2); // Beep
        user::Click(form.Command4);
        collected = form.Text1.Text();
    }
    std::u16string Status() const { return form.StatusLine.Caption(); }
    // The composition and what Undo would take back are as they were, and the
    // program goes on.
    void ExpectNothingLost(const std::string& when) {
        EXPECT_EQ(form.Text1.Text(), collected) << when;
        EXPECT_EQ(form.composition.UndoSteps(), 1u) << when;
        EXPECT_TRUE(form.window.IsOpen()) << when;
    }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
    std::u16string collected;
};

TEST_F(CopyAppend, TheStatusLineSaysWhatWentOnTheClipboardUntilItsNextUpdate) {
    tk::clipboard::SetText(u"Option Explicit");
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), collected);
    EXPECT_EQ(Status(), u"Copied " + std::u16string(kBeepSize) + u" to the clipboard.");

    tk::clipboard::SetText(u"Option Explicit");
    user::Click(form.Command2);
    EXPECT_EQ(Status(), u"Appended " + std::u16string(kBeepSize) +
                            u"; the clipboard now holds 3 lines (71 characters).");
    outside::EmptyClipboard();
    user::Click(form.Command2);
    EXPECT_EQ(Status(), u"Appended " + std::u16string(kBeepSize) + u" to an empty clipboard.");

    user::Select(form.LB1, 0); // the next update of the status line
    EXPECT_EQ(Status(), u"9 names  |  Private Declare Function AbortDoc Lib \"k32\" () As Long");
    EXPECT_TRUE(uitest::ShownMessages().empty());
}

// After Clear the status line says what went and that Ctrl+Z brings it back,
// never the last Copy's success; with nothing collected, Copy, Append and
// Clear say so and leave the clipboard alone.
TEST_F(CopyAppend, ClearAndEveryCommandWithNothingCollectedSayWhatIsTrueNow) {
    user::Click(form.Command1);
    ASSERT_EQ(Status(), u"Copied " + std::u16string(kBeepSize) + u" to the clipboard.");
    user::Click(form.Command3);
    EXPECT_EQ(form.Text1.Text(), u"");
    EXPECT_EQ(Status(), u"Cleared 1 entry, " + std::u16string(kBeepSize) + u"; Ctrl+Z brings it back.");

    tk::clipboard::SetText(u"theirs");
    const struct {
        tk::Button* button;
        const char16_t* said;
    } empty[] = {{&form.Command1, u"Nothing collected to copy."},
                 {&form.Command2, u"Nothing collected to append."},
                 {&form.Command3, u"Nothing collected to clear."}};
    for (const auto& c : empty) {
        user::Select(form.LB1, 0); // the status line shows the list again
        user::Click(*c.button);
        EXPECT_EQ(Status(), c.said);
        EXPECT_EQ(tk::clipboard::GetText(), u"theirs");
    }
    EXPECT_EQ(form.composition.UndoSteps(), 2u) << "the empty Clear is no step";

    form.Text2.SetFocus();
    user::Key(form.Text2, 'Z', false, /*ctrl*/ true);
    EXPECT_EQ(form.Text1.Text(), collected);
    form.Text1.SetFocus();
    form.Text1.SetSelStart(static_cast<std::int32_t>(collected.size()));
    user::Type(form.Text1, u"' mine");
    user::Click(form.Command3);
    EXPECT_EQ(Status(), u"Cleared 1 entry and your text, 3 lines (60 characters); Ctrl+Z brings it back.");
    EXPECT_TRUE(uitest::ShownMessages().empty());
}

TEST_F(CopyAppend, AppendAsksBeforeItReplacesAPictureAndCopySaysItDid) {
    outside::PutPictureOnClipboard();
    user::Click(form.Command2); // the answer is No
    ASSERT_EQ(uitest::ShownMessages().size(), 1u);
    EXPECT_NE(uitest::ShownMessages()[0].find(u"The clipboard holds a picture, not text"),
              std::u16string::npos);
    EXPECT_EQ(OtherOnClipboard(), Other::Picture);
    EXPECT_EQ(Status(), u"Nothing was appended: the clipboard keeps a picture.");

    uitest::AnswerQuestionsWith(true);
    user::Click(form.Command2);
    EXPECT_EQ(tk::clipboard::GetText(), collected);
    EXPECT_EQ(OtherOnClipboard(), Other::Nothing);
    EXPECT_EQ(Status(), u"Put " + std::u16string(kBeepSize) + u" on the clipboard in place of a picture.");

    outside::PutPictureOnClipboard();
    user::Click(form.Command1); // Copy replaces, as the user asked: no question
    EXPECT_EQ(uitest::ShownMessages().size(), 2u);
    EXPECT_EQ(tk::clipboard::GetText(), collected);
    EXPECT_EQ(Status(),
              u"Copied " + std::u16string(kBeepSize) + u" to the clipboard, in place of a picture it held.");
    ExpectNothingLost("after the picture");
}

// Let go during the wait, the text goes on; held through it, a message; Esc
// during it, nothing but the status line.
TEST_F(CopyAppend, ABusyClipboardIsWaitedForAndTheWaitEndsThreeWays) {
    {
        auto holder = std::make_unique<outside::ClipboardHolder>();
        std::u16string during;
        outside::WhileClipboardWaits meanwhile([&] {
            during = Status();
            holder->Release();
        });
        user::Click(form.Command1);
        EXPECT_EQ(during, u"Another program is using the clipboard; waiting for it (Esc cancels)...");
        EXPECT_EQ(tk::clipboard::GetText(), collected);
        EXPECT_EQ(Status(), u"Copied " + std::u16string(kBeepSize) + u" to the clipboard.");
        EXPECT_TRUE(uitest::ShownMessages().empty());
    }
    tk::clipboard::SetText(u"held before");
    {
        outside::ClipboardHolder holder;
        outside::WhileClipboardWaits meanwhile([&] { user::Key(form.Text2, tk::key::Escape); });
        user::Click(form.Command2);
        EXPECT_EQ(Status(), u"Nothing was appended: the wait for the clipboard was cancelled.");
        EXPECT_TRUE(uitest::ShownMessages().empty());
    }
    {
        outside::ClipboardHolder holder;
        user::Click(form.Command2);
        EXPECT_EQ(Status(), u"Nothing was appended: another program is using the clipboard.");
        EXPECT_EQ(uitest::ShownMessages().size(), 1u);
    }
    EXPECT_EQ(tk::clipboard::GetText(), u"held before");
    ExpectNothingLost("after the waits");
}

TEST_F(CopyAppend, EveryStepTheSystemRefusesLosesNothingAndSaysWhy) {
    struct Refusal {
        Step step;
        const char16_t* why;
    };
    const Refusal refusals[] = {
        {Step::Read, u"read the clipboard's text (error "},
        {Step::Alloc, u"There is not enough memory"},
        {Step::Lock, u"make room for the text (error "},
        {Step::Empty, u"take over the clipboard (error "},
        {Step::Set, u"put the text on the clipboard (error "},
    };
    for (const Refusal& r : refusals)
        for (tk::Button* button : {&form.Command1, &form.Command2}) {
            const std::string when = std::string(button == &form.Command1 ? "Copy" : "Append") + ", step " +
                                     std::to_string(int(r.step));
            tk::clipboard::SetText(u"held before");
            const std::size_t shown = uitest::ShownMessages().size();
            {
                outside::FailingClipboardStep failing(r.step);
                user::Click(*button);
            }
            const std::vector<std::u16string> messages = uitest::ShownMessages();
            ASSERT_EQ(messages.size(), shown + 1) << when;
            EXPECT_NE(messages.back().find(r.why), std::u16string::npos) << when;
            EXPECT_NE(messages.back().find(u"The collected text is unchanged."), std::u16string::npos)
                << when;
            EXPECT_EQ(Status().substr(0, 11), u"Nothing was") << when;
            EXPECT_EQ(tk::clipboard::GetText(), u"held before") << when;
            ExpectNothingLost(when);
        }
}

// Windows may refuse the new text and then the old text's return as well:
// the user is told the clipboard is empty, as it is, never that its text is
// back. A step refused several times fails each Copy until the refusals end.
TEST_F(CopyAppend, WhenWindowsRefusesTheOldTextBackTooTheMessageSaysTheClipboardIsEmpty) {
    for (tk::Button* button : {&form.Command1, &form.Command2}) {
        tk::clipboard::SetText(u"held before");
        {
            outside::FailingClipboardStep failing(Step::Set, 2);
            user::Click(*button);
        }
        ASSERT_FALSE(uitest::ShownMessages().empty());
        const std::u16string said = uitest::ShownMessages().back();
        EXPECT_NE(
            said.find(u"What the clipboard held (its text) is gone: Windows refused it back too, so the "
                      u"clipboard is empty now."),
            std::u16string::npos);
        EXPECT_EQ(said.find(u"holds its text again"), std::u16string::npos);
        EXPECT_NE(Status().find(u"Windows refused the clipboard, and what it held is gone."),
                  std::u16string::npos);
        EXPECT_EQ(OtherOnClipboard(), Other::Nothing);
        EXPECT_EQ(tk::clipboard::GetText(), u"") << "empty, as the message says";
        ExpectNothingLost("Set refused twice");
    }
    tk::clipboard::SetText(u"held before");
    {
        outside::FailingClipboardStep failing(Step::Read, 2);
        user::Click(form.Command2);
        user::Click(form.Command2);
        EXPECT_EQ(Status().substr(0, 11), u"Nothing was");
        user::Click(form.Command2);
    }
    EXPECT_EQ(tk::clipboard::GetText(), u"held before\r\n" + collected);
}

// A refused Set comes after the old content was given up: the old text is
// put back, and what else there was is said to be gone.
TEST_F(CopyAppend, ARefusedSetOverAPictureSaysThePictureIsGone) {
    outside::PutPictureOnClipboard();
    {
        outside::FailingClipboardStep failing(Step::Set);
        user::Click(form.Command1);
    }
    ASSERT_EQ(uitest::ShownMessages().size(), 1u);
    EXPECT_NE(uitest::ShownMessages()[0].find(u"What the clipboard held (a picture) is gone."),
              std::u16string::npos);
    ExpectNothingLost("a refused Set");
    user::Click(form.Command1);
    EXPECT_EQ(tk::clipboard::GetText(), collected);
}

} // namespace
