// What the main window asks of the system, as the user would see it: the
// common controls are set up before the load step reads the catalogue, and
// after every list fill the list's drawing is not held and it shows its new
// names, given all at once.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include "tests/toolkit/memory/MemoryToolkit.h"

#include <gtest/gtest.h>

namespace {

using tk::memory::CallsTo;

TEST(Form1SystemCalls, StartUpSetsUpTheControlsFirstAndShowsTheFilledList) {
    uitest::ResetOutsideWorld();
    bool initialisedBeforeLoad = false;
    quorvel::CatalogSource fixture = uitest::FixtureReader(uitest::SmallCatalog());
    quorvel::Form1 form([&](std::string_view type, int id) {
        initialisedBeforeLoad = CallsTo("InitCommonControls").size() == 1;
        return fixture(type, id);
    });
    form.Start();

    EXPECT_TRUE(initialisedBeforeLoad);
    EXPECT_EQ(form.LB1.ListCount(), 9);
    EXPECT_FALSE(tk::memory::RedrawHeld(form.LB1));
}

TEST(Form1SystemCalls, EachPickShowsItsListAndLeavesItsDrawingFree) {
    uitest::ResetOutsideWorld();
    quorvel::Form1 form(uitest::FixtureReader(uitest::SmallCatalog()));
    form.Start();

    user::Pick(form.CB1, 1);
    EXPECT_EQ(form.LB1.ListCount(), 7);
    EXPECT_EQ(form.LB1.List(6), u"WM_USER");
    EXPECT_FALSE(tk::memory::RedrawHeld(form.LB1));
    user::Pick(form.CB1, 2);
    EXPECT_EQ(form.LB1.List(2), u"WNDCLASS");
    EXPECT_FALSE(tk::memory::RedrawHeld(form.LB1));
}

} // namespace
