// What the main window's keyboard, mouse and resizing rest on, the same on
// both toolkits: a list's Click and DblClick come from the user only, options
// are chosen from code without a Click, a window sees keys first when it asks
// and takes Alt and the underlined letter, the arrows move inside an option
// group, a check box turns on and off for the user only, Resize follows the
// frame no smaller than the least size, and a text box scrolls its caret into
// view.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

namespace tk::testing {
namespace {

// Builds one window with a list, a multi-line box, two options, a button and a check box, and
// wires their handlers to write short strings into the shared event log. The tests then act either
// as code, through the controls' own setters, or as the user, through the user:: functions, and
// compare the log and the controls' state. The difference between those two paths is what several
// tests are about: a setter must leave the log empty where the same change by the user adds an
// entry. Where the effect may arrive later, a test pumps messages with WaitUntil before it looks.
class GrowingWindowTest : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        WindowArgs args;
        args.caption = u"Contract";
        args.clientWidth = 4500;
        args.clientHeight = 3000;
        args.maximizeBox = true;
        // The least size equals the starting size, so the resize test can ask for less and expect
        // exactly 4500 by 3000 back.
        args.minClientWidth = 4500;
        args.minClientHeight = 3000;
        // Lets the window's onKeyDown run before that of the focused control; the test that
        // swallows Ctrl+Z depends on it.
        args.keyPreview = true;
        window.Create(args);
        list.Create({{&window, {120, 120, 2000, 1000}, 0}, /*integralHeight*/ true});
        box.Create({{&window, {120, 1200, 2000, 600}, 1}, /*multiLine*/ true, /*verticalScroll*/ true});
        options.AddElement({{&window, {2400, 120, 1500, 255}, 2}, u"&First", true});
        options.AddElement({{&window, {2400, 480, 1500, 255}, 3}, u"&Second"});
        button.Create({{&window, {2400, 900, 1500, 315}, 4}, u"&Go"});
        check.Create({{&window, {2400, 1320, 1500, 255}, 5}, u"&Part"});
        check.onClick = [&] { Record(check.Value() ? "check on" : "check off"); };
        for (int i = 0; i < 20; ++i)
            list.AddItem(u"item " + std::u16string(1, static_cast<char16_t>(u'a' + i)));
        list.onClick = [&] { Record("click " + std::to_string(list.ListIndex())); };
        list.onDblClick = [&] { Record("dblclick " + std::to_string(list.ListIndex())); };
        options.onClick = [&](std::int16_t index) { Record("option " + std::to_string(index)); };
        button.onClick = [&] { Record("go"); };
        box.onKeyDown = [&](std::int16_t& code, std::int16_t) {
            Record("box keydown " + std::to_string(code));
        };
        window.onResize = [&] { Record("resize"); };
        window.Show();
        // The handlers are already connected when the window is shown, so whatever showing it
        // raised, such as a resize, is dropped here and each test starts with an empty log.
        events.clear();
    }
    ListBox list;
    TextBox box;
    OptionGroup options;
    Button button;
    CheckBox check;
};

TEST_F(GrowingWindowTest, AListRaisesClickAndDblClickForTheUserOnly) {
    list.SetListIndex(3);
    EXPECT_TRUE(events.empty()) << "setting the position from code raises nothing";
    user::Select(list, 2);
    user::DoubleClick(list, 5);
    // Only the first entry and the last two are pinned, so extra entries between them are allowed.
    // Three entries are required first, because the lines below index from the end.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "click 2");
    EXPECT_EQ(events[events.size() - 2], "click 5");
    EXPECT_EQ(events.back(), "dblclick 5");
    events.clear();
    // The double-click left item 5 selected, so one Down gives exactly one click, at 6.
    user::Key(list, key::Down);
    EXPECT_EQ(events, (std::vector<std::string>{"click 6"}));
}

TEST_F(GrowingWindowTest, AListOfWholeRowsShowsAtLeastOneAndKeepsItsCountWhenMoved) {
    const std::int16_t rows = list.VisibleRows();
    EXPECT_GE(rows, 1);
    // Only the width changes, from 2000 to 3000. The height asked for is the same 1000, so
    // rounding to whole rows must give the same count again and not lose a row with each move.
    list.Move({120, 120, 3000, 1000});
    EXPECT_EQ(list.VisibleRows(), rows);
    EXPECT_EQ(list.PlaceTwips().width, 3000);
}

TEST_F(GrowingWindowTest, OptionsChosenFromCodeRaiseNothingAndTheArrowsChooseTheNext) {
    options.SetValue(1);
    EXPECT_TRUE(options.Value(1));
    EXPECT_FALSE(options.Value(0));
    EXPECT_TRUE(events.empty());
    options.Element(1).SetFocus();
    user::Key(options.Element(1), key::Down); // round to the first
    EXPECT_TRUE(options.Value(0));
    EXPECT_TRUE(options.Element(0).HasFocus());
    user::Key(options.Element(0), key::Left); // round to the last
    EXPECT_TRUE(options.Value(1));
    // Just the two arrow keys are in the log; the SetValue and SetFocus calls before them added
    // nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"option 0", "option 1"}));
}

TEST_F(GrowingWindowTest, AltAndTheUnderlinedLetterPressTheButtonOrChooseTheOption) {
    box.SetFocus();
    // The focus stays in the text box while the letters are pressed, so a letter not taken as an
    // access key could show up as typed text or as a "box keydown" entry.
    user::Key(box, 'G', false, false, /*alt*/ true);
    user::Key(box, 'S', false, false, true);
    EXPECT_EQ(events, (std::vector<std::string>{"go", "option 1"}));
    EXPECT_TRUE(options.Value(1));
    EXPECT_EQ(box.Text(), u"") << "an access key types nothing";
    events.clear();
    user::Key(box, 'Q', false, false, true); // no caption has it
    EXPECT_TRUE(events.empty());
}

TEST_F(GrowingWindowTest, ACheckBoxTurnsOnAndOffForTheUserOnly) {
    check.SetValue(true);
    EXPECT_TRUE(check.Value());
    check.SetValue(false);
    EXPECT_TRUE(events.empty()) << "setting it from code raises nothing";
    box.SetFocus();
    user::Key(box, 'P', false, false, /*alt*/ true);
    // Each wait is for the total number of entries so far, 1, 2 and then 3, so one toggle is
    // finished before the next begins: on by Alt+P, off by the click, on again by Space.
    EXPECT_TRUE(WaitUntil([&] { return events.size() == 1; }));
    EXPECT_TRUE(check.Value());
    EXPECT_TRUE(box.HasFocus()) << "its access key leaves the focus where it was";
    EXPECT_EQ(box.Text(), u"");
    user::Click(check);
    EXPECT_TRUE(WaitUntil([&] { return events.size() == 2; }));
    EXPECT_FALSE(check.Value());
    user::Key(check, key::Space);
    EXPECT_TRUE(WaitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"check on", "check off", "check on"}));
    EXPECT_EQ(check.Caption(), u"&Part");
}

TEST_F(GrowingWindowTest, TheWindowSeesKeysFirstAndTakingOneKeepsItFromTheControl) {
    window.onKeyDown = [&](std::int16_t& code, std::int16_t shift) {
        Record("window keydown " + std::to_string(code) + ((shift & key::CtrlMask) ? " ctrl" : ""));
        // Setting the code to 0 takes the key away: neither the box's own onKeyDown nor its
        // editing sees it. That is why the log has no "box keydown 90", while A passes through
        // both handlers and is typed as a small a, Shift being up.
        if (code == 'Z' && (shift & key::CtrlMask))
            code = 0;
    };
    user::Key(box, 'A');
    user::Key(box, 'Z', false, /*ctrl*/ true);
    EXPECT_EQ(events,
              (std::vector<std::string>{"window keydown 65", "box keydown 65", "window keydown 90 ctrl"}));
    EXPECT_EQ(box.Text(), u"a");
}

TEST_F(GrowingWindowTest, ResizeFollowsTheFrameAndStopsAtTheLeastSize) {
    user::Resize(window, 6000, 4500);
    // The sizes can be compared exactly because they are whole pixels: at 96 DPI a pixel is 15
    // units, so 6000 by 4500 is 400 by 300 pixels.
    ASSERT_TRUE(WaitUntil([&] { return window.ScaleWidth() == 6000.0f; }));
    EXPECT_EQ(window.ScaleHeight(), 4500.0f);
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "resize");
    // Both sides are below the least size, so the window ends at 4500 by 3000 and not at 1500 by
    // 1500.
    user::Resize(window, 1500, 1500);
    ASSERT_TRUE(WaitUntil([&] { return window.ScaleWidth() == 4500.0f; }));
    EXPECT_EQ(window.ScaleHeight(), 3000.0f);
    user::Maximize(window);
    ASSERT_TRUE(WaitUntil([&] { return window.ScaleWidth() > 6000.0f; }));
    // The outer width may exceed the screen a little, since the frame of a maximized window can
    // hang over the screen's edges.
    EXPECT_LE(window.Width(), ScreenWidth() + 1000);
}

TEST_F(GrowingWindowTest, ATextBoxScrollsItsCaretIntoViewAndSettingTheTextGoesBackToTheTop) {
    std::u16string text;
    for (int i = 0; i < 60; ++i)
        text += u"line\r\n";
    box.SetText(text);
    EXPECT_EQ(box.FirstVisibleLine(), 0);
    // Each line is 6 characters with its line break, so the caret goes to 360, on the empty line
    // after the 60th. A first visible line above 40 shows that the box scrolled to follow it.
    box.SetSelStart(static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(box.SelStart(), static_cast<std::int32_t>(text.size()));
    EXPECT_GT(box.FirstVisibleLine(), 40);
    box.SetSelStart(0);
    EXPECT_EQ(box.FirstVisibleLine(), 0);
    box.SetSelStart(static_cast<std::int32_t>(text.size()));
    // The text is the same as before, yet setting it must still bring the view back from the end
    // to the first line.
    box.SetText(text);
    EXPECT_EQ(box.FirstVisibleLine(), 0);
}

} // namespace
} // namespace tk::testing
