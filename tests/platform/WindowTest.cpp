// Window events: initialise and load inside the first show while hidden,
// unload on every close, and the main window, which closes the others first.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

namespace tk::testing {
namespace {

using WindowTest = ContractTest;

// Comparing the whole event list checks the order, the hidden state during load and the absence of
// repeats all at once.
TEST_F(WindowTest, FirstShowRunsInitialiseThenLoadWhileHiddenAndOnlyOnce) {
    MakeWindow();
    window.onInitialize = [&] { Record("initialise"); };
    window.onLoad = [&] { Record(window.IsVisible() ? "load while visible" : "load while hidden"); };

    window.Show();
    // The second show must add no event. If either handler ran again, the exact comparison below
    // would find a third entry.
    window.Show();

    EXPECT_EQ(events, (std::vector<std::string>{"initialise", "load while hidden"}));
    // Visibility is waited for rather than read at once, so the test also holds where a window
    // appears only after messages have been handled.
    EXPECT_TRUE(WaitUntil([&] { return window.IsVisible(); }));
    EXPECT_EQ(window.Caption(), u"Contract");
}

TEST_F(WindowTest, CloseAndTheCloseBoxRunUnloadThenDestroy) {
    // Each round builds a fresh window, so the unload count starts at zero for both ways of
    // closing. The flag is streamed into the expectations to tell which round failed.
    for (bool byCloseBox : {false, true}) {
        Window w;
        WindowArgs args;
        args.clientWidth = 3000;
        args.clientHeight = 2000;
        w.Create(args);
        bool openDuringUnload = false;
        int unloads = 0;
        // IsOpen has to be read inside the handler: once the close is complete it is false whether
        // or not unload came first.
        w.onUnload = [&] {
            ++unloads;
            openDuringUnload = w.IsOpen();
        };
        w.Show();
        if (byCloseBox)
            user::Close(w);
        else
            w.Close();
        EXPECT_TRUE(WaitUntil([&] { return !w.IsOpen(); })) << byCloseBox;
        EXPECT_EQ(unloads, 1) << byCloseBox;
        EXPECT_TRUE(openDuringUnload) << byCloseBox;
        EXPECT_FALSE(w.IsVisible());
        w.Close(); // closing a closed window does nothing
        EXPECT_EQ(unloads, 1);
    }
}

TEST_F(WindowTest, AFixedDialogOutlivesAWindowThatIsNotTheMainOne) {
    MakeWindow();
    window.Show();
    WindowArgs dialog;
    dialog.clientWidth = 7455;
    dialog.clientHeight = 5505;
    dialog.frame = Frame::FixedDialog;
    other.Create(dialog);
    other.Show();

    window.Close();
    // Handling the pending messages gives a close wrongly passed on to the dialog the chance to
    // arrive before the dialog is checked.
    DoEvents();
    EXPECT_TRUE(other.IsOpen());
    EXPECT_TRUE(other.IsVisible());
    EXPECT_EQ(RunMessageLoop(), 0); // returns at once: no main window is open
}

TEST_F(WindowTest, ClosingTheMainWindowClosesTheOthersFirst) {
    WindowArgs main;
    main.clientWidth = 4500;
    main.clientHeight = 3000;
    main.mainWindow = true;
    window.Create(main);
    window.Show();
    WindowArgs dialog;
    dialog.clientWidth = 3000;
    dialog.clientHeight = 2000;
    dialog.frame = Frame::FixedDialog;
    other.Create(dialog);
    other.Show();
    // The handler looks at the other window at the moment the main one unloads, so the recorded
    // text proves that the other was already closed, not merely that both closed in the end.
    window.onUnload = [&] {
        Record("main unloads, the other is " + std::string(other.IsOpen() ? "open" : "closed"));
    };
    other.onUnload = [&] { Record("the other unloads"); };

    user::Close(window);
    EXPECT_TRUE(WaitUntil([&] { return !window.IsOpen(); }));
    // The order of the two entries is part of the check: the other window's unload has to finish
    // before the main window's begins.
    EXPECT_EQ(events, (std::vector<std::string>{"the other unloads", "main unloads, the other is closed"}));
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(WindowTest, CentresOnShowWhenAskedAndOuterSizeIncludesTheFrame) {
    WindowArgs args;
    args.clientWidth = 7455;
    args.clientHeight = 5505;
    args.frame = Frame::FixedDialog;
    args.centerOnShow = true;
    window.Create(args);
    window.Show();

    // The size asked for is that of the client area, while Width and Height measure the whole
    // window, so both must come out larger.
    EXPECT_GT(window.Width(), 7455.0f);
    EXPECT_GT(window.Height(), 5505.0f + 200.0f); // the title bar
    const float pixel = 15.0f;
    // The middle of the window is compared with the middle of the screen. Two pixels, or 30 twips,
    // leave room for halving odd sizes and rounding to whole pixels.
    EXPECT_NEAR(window.Left() + window.Width() / 2, ScreenWidth() / 2, 2 * pixel);
    EXPECT_NEAR(window.Top() + window.Height() / 2, ScreenHeight() / 2, 2 * pixel);

    window.SetLeft(1500);
    window.SetTop(3000);
    EXPECT_NEAR(window.Left(), 1500, pixel);
    EXPECT_NEAR(window.Top(), 3000, pixel);
}

TEST_F(WindowTest, FocusStartsAtTheFirstStopOfTheTabOrder) {
    MakeWindow();
    TextBox later, first;
    // The box with tab index 1 is created before the one with 0, so a focus that followed the
    // order of creation would land on the wrong box and fail the test.
    later.Create({{&window, {120, 600, 1500, 285}, 1}});
    first.Create({{&window, {120, 120, 1500, 285}, 0}});
    window.Show();
    EXPECT_TRUE(WaitUntil([&] { return first.HasFocus(); }));
    EXPECT_EQ(window.Focused(), &first);
}

} // namespace
} // namespace tk::testing
