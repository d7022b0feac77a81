// An error inside a handler: the window says so in the status line and goes
// on, with the composition, what Ctrl+Z takes back and the focus as they were.
// Natively the handler's toolkit hands the error straight to its caller; on
// real controls it waits until the message that raised it has been handled:
// either way it must stop at the window.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include "platform/Toolkit.h"
#include "platform/shared/Policy.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using quorvel::Form1;

TEST(HandlerError, IsReportedInTheStatusLineAndTheWindowGoesOnWithItsState) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::u16string said;
    };
    const Case cases[] = {
        {"a standard exception", [] { throw std::runtime_error("the About window broke"); },
         u"the About window broke"},
        {"a toolkit error", [] { throw tk::policy::InvalidPropertyValue(); }, u"error 380: "},
        {"memory exhaustion after start-up", [] { throw std::bad_alloc(); }, u"ran out of memory"},
    };
    for (const Case& c : cases) {
        uitest::ResetOutsideWorld();
        Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
        form.Start();
        user::Select(form.LB1, 2); // Beep
        user::Click(form.Command4);
        user::Click(form.Option1.Element(1)); // Public
        user::Select(form.LB1, 0);            // AbortDoc
        user::Click(form.Command4);
        const std::u16string collected = form.Text1.Text();
        const std::size_t steps = form.composition.UndoSteps();
        ASSERT_EQ(steps, 3u);

        form.showAbout = c.fail;
        EXPECT_NO_THROW({
            user::Click(form.Command5);
            uitest::WaitFor([] { return false; }, 0.2); // what the system delivers after the click
        }) << c.what;
        EXPECT_TRUE(form.window.IsOpen()) << c.what;
        EXPECT_NE(form.StatusLine.Caption().find(c.said), std::u16string::npos)
            << c.what << ": "
            << std::string(form.StatusLine.Caption().begin(), form.StatusLine.Caption().end());
        EXPECT_EQ(form.Text1.Text(), collected) << c.what;
        EXPECT_EQ(form.composition.Text(), collected) << c.what;
        EXPECT_EQ(form.composition.UndoSteps(), steps) << c.what;

        // The program goes on: Ctrl+Z takes the last Add back, then the scope switch.
        user::Key(form.Text2, 'Z', false, true);
        EXPECT_EQ(form.composition.UndoSteps(), steps - 1) << c.what;
        EXPECT_EQ(form.Text1.Text().find(u"AbortDoc"), std::u16string::npos) << c.what;
        user::Key(form.Text2, 'Z', false, true);
        EXPECT_EQ(form.Text1.Text().rfind(u"Private Declare Function Beep", 0), 0u) << c.what;
        form.window.Close();
    }
}

} // namespace
