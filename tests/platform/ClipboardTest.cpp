// The clipboard: plain Unicode text both ways, read and written in one
// opening; a clipboard another program holds, waited for while the windows
// go on taking keys, cancelled with Esc or given up on after the wait; and
// each step the system may refuse, which changes nothing it need not.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/Outside.h"
#include "tests/toolkit/User.h"

#include <memory>
#include <optional>

using namespace std::string_literals;

namespace tk::testing {
namespace {

using namespace clipboard;

using ClipboardTest = ContractTest;

// What the clipboard holds now, as an operation sees it.
Contents Now() {
    Contents seen;
    Change([&](const Contents& now) {
        seen = now;
        return std::optional<std::u16string>();
    });
    return seen;
}

Compose Replace(std::u16string text) {
    return [text = std::move(text)](const Contents&) { return std::optional<std::u16string>(text); };
}

TEST_F(ClipboardTest, UnicodeTextMakesTheRoundTrip) {
    const std::u16string texts[] = {u"Private Declare Function A Lib \"x\" () As Long\r\n\r\n", u"",
                                    u"\u0416\u00e9\u4e2d \U0001F600"};
    for (const auto& text : texts) {
        const Result result = SetText(text);
        EXPECT_EQ(result.status, Status::Done);
        EXPECT_EQ(result.written, text);
        EXPECT_EQ(GetText(), text);
    }
    SetText(u"cut\0here"s);
    EXPECT_EQ(GetText(), u"cut");
}

TEST_F(ClipboardTest, AChangeSeesWhatItHoldsAndWritesInTheSameOpening) {
    SetText(u"old");
    const Result result =
        Change([](const Contents& now) { return std::optional<std::u16string>(*now.text + u"+"); });
    EXPECT_EQ(result.status, Status::Done);
    EXPECT_EQ(result.before.text, u"old");
    EXPECT_EQ(result.written, u"old+");
    EXPECT_EQ(Change([](const Contents&) { return std::optional<std::u16string>(); }).status, Status::Left);
    EXPECT_EQ(GetText(), u"old+");
}

TEST_F(ClipboardTest, TellsTextFromAPictureAndFromNothing) {
    outside::EmptyClipboard();
    Contents now = Now();
    EXPECT_EQ(now.text, std::nullopt);
    EXPECT_EQ(now.other, Other::Nothing);
    outside::PutPictureOnClipboard();
    now = Now();
    EXPECT_EQ(now.text, std::nullopt);
    EXPECT_EQ(now.other, Other::Picture);
    SetText(u"");
    now = Now();
    EXPECT_EQ(now.text, u"");
    EXPECT_EQ(now.other, Other::Nothing);
}

TEST_F(ClipboardTest, AHeldClipboardIsWaitedForThenGivenUpAndKeepsWhatItHeld) {
    SetText(u"before");
    int waits = 0;
    {
        outside::ClipboardHolder holder;
        const Result result = Change(Replace(u"after"), [&] { ++waits; });
        EXPECT_EQ(result.status, Status::Busy);
    }
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(GetText(), u"before");
}

TEST_F(ClipboardTest, TheWaitEndsWhenTheHolderLetsGo) {
    SetText(u"before");
    auto holder = std::make_unique<outside::ClipboardHolder>();
    int acts = 0;
    outside::WhileClipboardWaits meanwhile([&] {
        if (++acts == 2)
            holder->Release();
    });
    EXPECT_EQ(SetText(u"after").status, Status::Done);
    EXPECT_GE(acts, 2);
    EXPECT_EQ(GetText(), u"after");
}

// While it waits, the window takes keys; another clipboard operation does
// nothing, and Esc ends the wait with nothing changed.
TEST_F(ClipboardTest, EscCancelsTheWaitWhileTheWindowGoesOnTakingKeys) {
    MakeWindow();
    TextBox box;
    box.Create({{&window, {120, 120, 3000, 285}, 0}});
    window.Show();
    ASSERT_TRUE(WaitUntil([&] { return box.HasFocus(); }));
    SetText(u"before");
    outside::ClipboardHolder holder;
    Result meanwhile;
    int acts = 0;
    outside::WhileClipboardWaits user([&] {
        switch (++acts) {
        case 1:
            user::Type(box, u"x");
            meanwhile = SetText(u"meanwhile");
            break;
        case 2:
            user::Key(box, key::Escape);
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(SetText(u"after").status, Status::Cancelled);
    EXPECT_EQ(meanwhile.status, Status::Waiting);
    EXPECT_EQ(box.Text(), u"x");
    holder.Release();
    EXPECT_EQ(GetText(), u"before");
}

struct Refusal {
    Step step;
    bool picture;   // the clipboard holds a picture before, else the text "before"
    Status status;  // what the operation says
    bool keptAll;   // whether the clipboard holds all it held
    bool textAfter; // whether it holds "before" afterwards
    int times = 1;  // calls of the step the system refuses
};

// Every step up to the last one fails before the old content is given up; a
// refused Set comes after it, and the old text is put back, unless the system
// refuses that too. The result says what the clipboard holds afterwards.
TEST_F(ClipboardTest, AStepTheSystemRefusesChangesNothingItNeedNot) {
    const Refusal refusals[] = {
        {Step::Read, false, Status::Refused, true, true},
        {Step::Alloc, false, Status::NoMemory, true, true},
        {Step::Lock, false, Status::Refused, true, true},
        {Step::Empty, false, Status::Refused, true, true},
        {Step::Set, false, Status::Refused, true, true},
        {Step::Set, true, Status::Refused, false, false},
        {Step::Alloc, true, Status::NoMemory, true, false},
        {Step::Set, false, Status::Refused, false, false, 2}, // the new text, then the old one's return
        {Step::Alloc, false, Status::NoMemory, true, true, 2},
    };
    for (const Refusal& r : refusals) {
        const std::string label =
            "step " + std::to_string(static_cast<int>(r.step)) + (r.picture ? " over a picture" : "");
        if (r.picture)
            outside::PutPictureOnClipboard();
        else
            SetText(u"before");
        Result result;
        {
            outside::FailingClipboardStep failing(r.step, r.times);
            result = SetText(u"new");
        }
        EXPECT_EQ(result.status, r.status) << label;
        EXPECT_EQ(result.step, r.step) << label;
        EXPECT_EQ(result.keptAll, r.keptAll) << label;
        const Contents now = Now();
        EXPECT_EQ(now.text, r.textAfter ? std::optional<std::u16string>(u"before") : std::nullopt) << label;
        EXPECT_EQ(now.other, r.picture && r.keptAll ? Other::Picture : Other::Nothing) << label;
        if (r.step != Step::Read) { // else what it holds was not read
            EXPECT_EQ(result.after.text, now.text) << label << ": the result says what it holds";
            EXPECT_EQ(result.after.other, now.other) << label;
        }
        EXPECT_EQ(SetText(u"next").status, Status::Done) << label << ": the refusals are spent";
    }
}

// A step the system refuses several times fails as many operations, each
// saying so, and the next one goes through.
TEST_F(ClipboardTest, AStepRefusedSeveralTimesFailsThatManyOperations) {
    SetText(u"before");
    {
        outside::FailingClipboardStep failing(Step::Read, 3);
        for (int i = 0; i < 3; ++i) {
            const Result result = SetText(u"new");
            EXPECT_EQ(result.status, Status::Refused) << i;
            EXPECT_TRUE(result.keptAll) << i;
        }
        const Result result = SetText(u"new");
        EXPECT_EQ(result.status, Status::Done);
        EXPECT_EQ(result.after.text, std::optional<std::u16string>(u"new"));
    }
    EXPECT_EQ(GetText(), u"new");
}

} // namespace
} // namespace tk::testing
