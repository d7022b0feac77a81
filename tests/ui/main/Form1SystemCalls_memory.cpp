// What the main window asks of the system, as the user would see it: the
// common controls are set up before the load step reads the catalogue, and
// after every list fill the list is neither locked nor held, and was repainted
// with its new names, even when another window holds the drawing lock.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include "tests/toolkit/memory/MemoryToolkit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tk::memory::CallsTo;

// The list is drawable again and was repainted after its last fill.
void ExpectShownAfterFill(quorvel::Form1& form, const char* when) {
    EXPECT_EQ(tk::memory::LockedWindow(), nullptr) << when;
    EXPECT_FALSE(tk::memory::RedrawHeld(form.LB1)) << when;
    const auto& calls = tk::memory::Calls();
    const auto lastUnlock = std::find_if(calls.rbegin(), calls.rend(), [](const tk::memory::SysCall& c) {
        return c.function == "LockWindowUpdate" && c.handle == nullptr;
    });
    const auto lastRepaint = std::find_if(calls.rbegin(), calls.rend(), [&](const tk::memory::SysCall& c) {
        return c.function == "Refresh" && c.handle == form.LB1.NativeHandle();
    });
    EXPECT_NE(lastRepaint, calls.rend()) << when << ": the list was never repainted";
    EXPECT_LT(lastRepaint, lastUnlock) << when << ": repainted while still locked";
}

TEST(Form1SystemCalls, StartUpSetsUpTheControlsFirstAndShowsTheFilledList) {
    uitest::ResetOutsideWorld();
    bool initialisedBeforeLoad = false;
    quorvel::CatalogReader fixture = uitest::FixtureReader(uitest::SmallCatalog());
    quorvel::Form1 form([&](std::string_view type, int id) {
        initialisedBeforeLoad = CallsTo("InitCommonControls").size() == 1;
        return fixture(type, id);
    });
    form.Start();

    EXPECT_TRUE(initialisedBeforeLoad);
    EXPECT_EQ(form.LB1.ListCount(), 9);
    ExpectShownAfterFill(form, "start-up");
}

TEST(Form1SystemCalls, EachPickShowsItsListAndAFailingLockStillFills) {
    uitest::ResetOutsideWorld();
    quorvel::Form1 form(uitest::FixtureReader(uitest::SmallCatalog()));
    form.Start();

    tk::memory::Reset();
    user::Pick(form.CB1, 1);
    EXPECT_EQ(form.LB1.ListCount(), 7);
    ExpectShownAfterFill(form, "a pick");

    tk::memory::Reset();
    tk::memory::SetLockWindowUpdateResult(false); // another window holds the lock
    user::Pick(form.CB1, 2);
    EXPECT_EQ(form.LB1.List(2), u"WNDCLASS");
    ExpectShownAfterFill(form, "a pick with the lock held elsewhere");
}

} // namespace
