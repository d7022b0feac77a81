// What the main window asks of the system, as the user would see it: the
// common controls are set up before the load step reads the catalogue, after
// every list fill the list's drawing is not held and it shows its new names,
// given all at once, and F1 hands the selected entry's documentation page to
// the system to open.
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

// F1 from the search box or the list hands the page to the system, owned by
// the window, as the About window hands over its mail link; the status line
// says where it goes, or that the system did not open it, or that nothing is
// selected.
TEST(Form1SystemCalls, F1HandsTheSelectedEntrysDocumentationPageToTheSystem) {
    uitest::ResetOutsideWorld();
    quorvel::Form1 form(uitest::FixtureReader(uitest::SmallCatalogWithDetails()));
    form.Start();
    form.Text2.SetFocus();
    user::Key(form.Text2, tk::key::F1);
    EXPECT_TRUE(CallsTo("ShellExecuteA").empty());
    EXPECT_EQ(form.StatusLine.Caption(),
              u"F1 opens the documentation of the selected name: select one first.");

    const std::string page = "https://learn.microsoft.com/windows/win32/api/";
    const struct {
        std::int16_t category;
        const char16_t* typed;
        std::string address;
    } cases[] = {
        {0, u"Beep", page + "winbase/nf-winbase-beep"},
        {1, u"SW_HIDE", page + "winuser/ne-winuser-show_window_cmd"},
        {1, u"WM_USER", "https://learn.microsoft.com/search/?terms=WM_USER"}, // in no enumeration
        {2, u"WNDCLASS", page + "winuser/ns-winuser-wndclass"},
    };
    for (const auto& c : cases) {
        tk::memory::Reset();
        user::Pick(form.CB1, c.category);
        form.Text2.SetFocus();
        user::SelectAll(form.Text2);
        user::Paste(form.Text2, c.typed);
        user::Key(c.category == 2 ? static_cast<tk::Control&>(form.LB1) : form.Text2, tk::key::F1);
        const auto calls = CallsTo("ShellExecuteA");
        ASSERT_EQ(calls.size(), 1u) << c.address;
        EXPECT_EQ(calls[0].file, c.address);
        EXPECT_EQ(calls[0].operation, "open");
        EXPECT_EQ(calls[0].handle, form.window.NativeHandle());
        EXPECT_EQ(calls[0].showCommand, 1);
        EXPECT_EQ(form.StatusLine.Caption(),
                  u"Opening " + std::u16string(c.address.begin(), c.address.end()));
        EXPECT_EQ(form.Text2.Text(), c.typed) << "F1 types nothing";
    }
    tk::memory::SetShellExecuteResult(31);
    user::Key(form.Text2, tk::key::F1);
    EXPECT_EQ(form.StatusLine.Caption(), u"Windows did not open the documentation (error 31): " +
                                             std::u16string(page.begin(), page.end()) +
                                             u"winuser/ns-winuser-wndclass");
}

} // namespace
