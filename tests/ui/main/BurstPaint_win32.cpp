// On real controls: an Add that comes kLongestUnpainted after the area's last
// paint leaves it painted before any message is handled (no update region
// left), and one that comes sooner leaves its painting to the system. On a
// fake clock; the messages are not pumped between the Add and the look.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

bool PaintPending(const tk::Control& control) {
    return GetUpdateRect(static_cast<HWND>(control.NativeHandle()), nullptr, FALSE) != FALSE;
}

TEST(BurstPaint, OnRealControlsAnAddLateEnoughIsPaintedBeforeAnyMessage) {
    uitest::ResetOutsideWorld();
    quorvel::Form1 form(uitest::FixtureReader(uitest::SmallCatalog()));
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    form.clock = [&] { return now; };
    form.Start();
    ASSERT_TRUE(uitest::WaitFor([&] { return !PaintPending(form.Text1); }));

    form.LB1.SetListIndex(0);
    form.Command4_Click(); // the first: painted at once
    EXPECT_FALSE(PaintPending(form.Text1));
    now += 50ms;
    form.LB1.SetListIndex(1);
    form.Command4_Click();
    EXPECT_TRUE(PaintPending(form.Text1)) << "painted by the system once input runs out";
    now += 50ms;
    form.LB1.SetListIndex(2);
    form.Command4_Click();
    EXPECT_FALSE(PaintPending(form.Text1)) << "100 ms after the last paint";
    form.window.Close();
}

} // namespace
