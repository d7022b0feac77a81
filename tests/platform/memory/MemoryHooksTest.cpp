// What only the in-memory toolkit offers: the record of system calls and
// message boxes, and the end of the program made visible as an exception.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"
#include "tests/toolkit/memory/MemoryToolkit.h"

namespace tk::testing {
namespace {

using MemoryHooksTest = ContractTest;

TEST_F(MemoryHooksTest, AnErrorEscapingAHandlerIsReportedAndEndsTheProgram) {
    MakeWindow();
    Button button;
    ButtonArgs args;
    args.parent = &window;
    args.caption = u"Go";
    button.Create(args);
    // The handler catches nothing, so the error leaves it and reaches the code that called the
    // handler.
    button.onClick = [] { throw Error(380, u"Invalid property value"); };
    window.Show();

    // In memory the end of the program is an exception, so a click that returns normally means
    // that the error was swallowed; FAIL reports that.
    try {
        user::Click(button);
        FAIL() << "the program went on";
    } catch (const memory::ProgramEnded& ended) {
        EXPECT_EQ(ended.Number(), 380);
    }
    // An assertion, since the lines below read the first message and need it to exist.
    ASSERT_EQ(memory::Messages().size(), 1u);
    // The expected text is the error's number in quotes, an empty line, then the description given
    // to Error.
    EXPECT_EQ(memory::Messages()[0].text, u"Run-time error '380':\r\n\r\nInvalid property value");
    EXPECT_EQ(memory::Messages()[0].caption, u"Quorvel");
}

TEST_F(MemoryHooksTest, AnimateWindowShowsAndHidesTheWindowUnlessItFails) {
    MakeWindow(Frame::FixedDialog);
    // Called from load, while the window is still hidden. The flags combine to 0x60005, the value
    // looked up in the record below.
    window.onLoad = [&] { sys::AnimateWindow(window.NativeHandle(), 1000, 0x40000 | 0x20000 | 5); };
    window.Show();
    EXPECT_TRUE(window.IsVisible());
    // This call has 0x10000 among its flags and hides the window; the one made during load lacks
    // it and shows the window.
    sys::AnimateWindow(window.NativeHandle(), 1000, 0x10000 | 0x40000 | 5);
    EXPECT_FALSE(window.IsVisible());

    // From here the call reports failure and must leave the window as it was, so it stays hidden
    // although these flags would otherwise show it.
    memory::SetAnimateWindowResult(false);
    EXPECT_FALSE(sys::AnimateWindow(window.NativeHandle(), 1000, 0x20000));
    EXPECT_FALSE(window.IsVisible());

    const auto calls = memory::CallsTo("AnimateWindow");
    // One call from load, one that hides and one that fails: a failed call is recorded too.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].handle, window.NativeHandle());
    EXPECT_EQ(calls[0].milliseconds, 1000u);
    EXPECT_EQ(calls[0].flags, 0x60005u);
}

TEST_F(MemoryHooksTest, EveryCallIsRecordedInOrder) {
    MakeWindow();
    ListBox a;
    a.Create({&window, {0, 0, 1500, 1500}, 0});
    memory::Reset(); // the record starts here, after the toolkit's own set-up

    a.Refresh();
    sys::ShellExecuteA(nullptr, "Open", "mailto:someone@example.com", nullptr, nullptr, 1);

    const auto& calls = memory::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, "Refresh");
    EXPECT_EQ(calls[0].handle, a.NativeHandle());
    EXPECT_EQ(calls[1].file, "mailto:someone@example.com");
    // A null argument is recorded as an absent value, which keeps it distinct from an empty
    // string.
    EXPECT_EQ(calls[1].parameters, std::nullopt);
    EXPECT_EQ(calls[1].showCommand, 1);
}

} // namespace
} // namespace tk::testing
