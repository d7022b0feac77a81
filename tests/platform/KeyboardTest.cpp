// The window's keys: Tab walks the tab order, Enter and Esc press the default
// and cancel buttons; buttons, options and labels answer clicks.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

namespace tk::testing {
namespace {

// Sets up two buttons, a text box, a label and two options whose handlers write to the shared log,
// then sends keys and clicks and checks where the focus went and which handlers ran. Every test
// calls CreateControls first, since the choice of default and cancel buttons differs between tests
// and has to be made when the buttons are created. The same Enter and Esc thus end up as button
// clicks in one test and as key presses of the text box in another.
class KeyboardTest : public ContractTest {
  protected:
    void CreateControls(bool withDefaultButtons) {
        MakeWindow();
        // Created out of tab order on purpose: the tab order is the tab index.
        ButtonArgs okArgs;
        okArgs.parent = &window;
        okArgs.place = {3000, 2400, 1260, 465};
        okArgs.tabIndex = 4;
        okArgs.caption = u"OK";
        okArgs.isDefault = withDefaultButtons;
        ok.Create(okArgs);
        // The copy keeps the parent, the top and the size of the OK button. It also carries
        // isDefault, which has to be turned off again so that only one button answers Enter.
        ButtonArgs cancelArgs = okArgs;
        cancelArgs.place.left = 1500;
        cancelArgs.tabIndex = 5;
        cancelArgs.caption = u"Cancel";
        cancelArgs.isDefault = false;
        cancelArgs.isCancel = withDefaultButtons;
        cancel.Create(cancelArgs);
        TextBoxArgs textArgs;
        textArgs.parent = &window;
        textArgs.place = {120, 120, 2000, 285};
        textArgs.tabIndex = 0;
        text.Create(textArgs);
        LabelArgs labelArgs;
        labelArgs.parent = &window;
        labelArgs.place = {2400, 120, 1500, 255};
        labelArgs.tabIndex = 1;
        labelArgs.caption = u"a label";
        label.Create(labelArgs);
        for (int i = 0; i < 2; ++i) {
            OptionArgs o;
            o.parent = &window;
            // The options get tops 600 and 960 and tab indexes 2 and 3, between the label's 1 and
            // the OK button's 4.
            o.place = {120, 600 + 360 * i, 1335, 255};
            o.tabIndex = 2 + i;
            o.caption = i == 0 ? u"Private" : u"Public";
            o.selected = i == 0;
            options.AddElement(o);
        }
        ok.onClick = [&] { Record("ok"); };
        cancel.onClick = [&] { Record("cancel"); };
        options.onClick = [&](std::int16_t index) { Record("option " + std::to_string(index)); };
        label.onClick = [&] { Record("label"); };
        text.onKeyPress = [&](std::int16_t& code) { Record("keypress " + std::to_string(code)); };
        window.Show();
        // The text box has the lowest tab index, so it receives the focus first. The tests count
        // on this starting point: the Tab walk begins from here.
        ASSERT_TRUE(WaitUntil([&] { return text.HasFocus(); }));
    }

    Button ok, cancel;
    TextBox text;
    Label label;
    OptionGroup options;
};

TEST_F(KeyboardTest, TabWalksTheTabOrderAndShiftTabWalksBack) {
    CreateControls(false);
    // Labels take no focus; an option group is one stop, at its selected element.
    const std::vector<Control*> forward = {&options.Element(0), &ok, &cancel, &text, &options.Element(0)};
    for (Control* expected : forward) {
        // The key goes to whichever control has the focus now, so each step has to arrive before
        // the next Tab is sent. From the text box the stops are tab indexes 2, 4, 5, then round to
        // 0 and 2 again.
        user::Key(*window.Focused(), key::Tab);
        EXPECT_TRUE(WaitUntil([&] { return window.Focused() == expected; }))
            << "expected tab index " << expected->TabIndex();
    }
    // Going back from the options passes over the label at index 1 and lands on the text box.
    user::Key(*window.Focused(), key::Tab, true);
    EXPECT_TRUE(WaitUntil([&] { return text.HasFocus(); }));
    EXPECT_TRUE(events.empty()); // Tab reaches no key handler
}

TEST_F(KeyboardTest, EnterAndEscPressTheDefaultAndCancelButtons) {
    CreateControls(true);
    user::Key(text, key::Return);
    // Waiting for the first click before Esc is sent keeps the order in the log certain. The log
    // must hold nothing else: a key that presses a button does not reach the text box's
    // onKeyPress.
    EXPECT_TRUE(WaitUntil([&] { return !events.empty(); }));
    user::Key(text, key::Escape);
    EXPECT_TRUE(WaitUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(KeyboardTest, WithoutDefaultButtonsEnterReachesTheFocusedControl) {
    CreateControls(false);
    user::Key(text, key::Return);
    user::Key(text, key::Escape);
    // With no default or cancel button to take them, both keys arrive at the box as characters, 13
    // for Enter and 27 for Esc.
    EXPECT_EQ(events, (std::vector<std::string>{"keypress 13", "keypress 27"}));
}

TEST_F(KeyboardTest, ClicksReachButtonsOptionsAndLabels) {
    CreateControls(false);
    user::Click(options.Element(1));
    EXPECT_TRUE(WaitUntil([&] { return options.Value(1); }));
    EXPECT_FALSE(options.Value(0));
    user::Click(cancel);
    user::Click(label);
    // Three clicks give three entries, in the order of the clicks; the label answers too, though
    // it never takes the focus.
    EXPECT_TRUE(WaitUntil([&] { return events.size() >= 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"option 1", "cancel", "label"}));
    EXPECT_EQ(label.Caption(), u"a label");
}

} // namespace
} // namespace tk::testing
