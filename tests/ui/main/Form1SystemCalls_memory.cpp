// What the main window asks of the system, as the in-memory toolkit records
// it: the common controls set up before the load step, and each list fill
// inside one drawing lock on LB1 with one repaint after it.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include "tests/toolkit/memory/MemoryToolkit.h"

#include <gtest/gtest.h>

namespace {

using tk::memory::CallsTo;

std::vector<std::string> FunctionsCalled() {
    std::vector<std::string> names;
    for (const tk::memory::SysCall& call : tk::memory::Calls())
        names.push_back(call.function);
    return names;
}

TEST(Form1SystemCalls, StartUpInitialisesTheControlsThenFillsTheListOnceUnderTheLock) {
    uitest::ResetOutsideWorld();
    bool initialisedBeforeLoad = false;
    quorvel::CatalogReader fixture = uitest::FixtureReader(uitest::SmallCatalog());
    quorvel::Form1 form([&](std::string_view type, int id) {
        initialisedBeforeLoad = CallsTo("InitCommonControls").size() == 1;
        return fixture(type, id);
    });
    form.Start();

    EXPECT_TRUE(initialisedBeforeLoad);
    // The Clicks inside the load step take no lock: one fill, at its end.
    const std::vector<std::string> expected = {"InitCommonControls", "LockWindowUpdate", "LockWindowUpdate",
                                               "Refresh"};
    EXPECT_EQ(FunctionsCalled(), expected);
    const auto locks = CallsTo("LockWindowUpdate");
    EXPECT_EQ(locks[0].handle, form.LB1.NativeHandle());
    EXPECT_EQ(locks[1].handle, nullptr);
    EXPECT_EQ(CallsTo("Refresh")[0].handle, form.LB1.NativeHandle());
    EXPECT_EQ(tk::memory::LockedWindow(), nullptr);
}

TEST(Form1SystemCalls, EachPickFillsUnderTheLockAndAFailingLockStillFills) {
    uitest::ResetOutsideWorld();
    quorvel::Form1 form(uitest::FixtureReader(uitest::SmallCatalog()));
    form.Start();
    tk::memory::Reset();

    user::Pick(form.CB1, 1);
    const std::vector<std::string> oneFill = {"LockWindowUpdate", "LockWindowUpdate", "Refresh"};
    EXPECT_EQ(FunctionsCalled(), oneFill);
    EXPECT_EQ(form.LB1.ListCount(), 7);

    tk::memory::Reset();
    tk::memory::SetLockWindowUpdateResult(false); // another window holds the lock
    user::Pick(form.CB1, 2);
    EXPECT_EQ(FunctionsCalled(), oneFill);
    EXPECT_EQ(form.LB1.List(2), u"WNDCLASS");
}

} // namespace
