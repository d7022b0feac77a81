// A handler that throws something other than the toolkit's Error: the
// exception reaches the caller of what raised the event, once, and the
// toolkit goes on working (the program's entry point then reports it).
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

#include <stdexcept>

namespace tk::testing {
namespace {

struct HandlerFailure : std::runtime_error {
    HandlerFailure() : std::runtime_error("a handler failed") {}
};

class HandlerExceptionTest : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        MakeWindow();
        ButtonArgs b;
        b.parent = &window;
        b.place = {120, 120, 1200, 375};
        b.caption = u"Go";
        button.Create(b);
        combo.Create({&window, {1500, 120, 1500, 315}, 1});
        combo.AddItem(u"one");
        combo.AddItem(u"two");
        TextBoxArgs t;
        t.parent = &window;
        t.place = {120, 700, 3000, 285};
        t.tabIndex = 2;
        text.Create(t);
        window.Show();
        ASSERT_TRUE(WaitUntil([&] { return window.IsVisible(); }));
    }

    // Arms every handler to throw once, then to count.
    void ArmHandlers() {
        const auto once = [this](const char* name) {
            return [this, name, thrown = false]() mutable {
                if (!thrown) {
                    thrown = true;
                    throw HandlerFailure();
                }
                Record(name);
            };
        };
        button.onClick = once("click");
        combo.onClick = once("pick");
        text.onChange = once("change");
    }

    Button button;
    ComboBox combo;
    TextBox text;
};

TEST_F(HandlerExceptionTest, ReachesTheCallerOnceAndTheToolkitGoesOn) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a user's click", [&] { user::Click(button); }},
        {"a list position set by code", [&] { combo.SetListIndex(1); }},
        {"a user's pick", [&] { user::Pick(combo, 0); }},
        {"a text set by code", [&] { text.SetText(u"abc"); }},
        {"a user's typing", [&] { user::Type(text, u"x"); }},
    };
    for (const Case& c : cases) {
        events.clear();
        ArmHandlers();
        EXPECT_THROW(c.act(), HandlerFailure) << c.what;
        EXPECT_NO_THROW(DoEvents()) << c.what << ": thrown once only";
        EXPECT_NO_THROW(c.act()) << c.what;
        EXPECT_EQ(events.size(), 1u) << c.what << ": the handler runs again";
    }
    EXPECT_TRUE(window.IsOpen());
}

} // namespace
} // namespace tk::testing
