// The About window on real Win32 windows (under Wine in the cross build): its
// frame, its place on the screen, every control's place in pixels at 96 DPI,
// the picture loaded from the program's JPEG resource, and the real slide in
// and out.
#include "AboutTestSupport.h"
#include "tests/toolkit/User.h"

#include "platform/win32/Win32Dpi.h"
#include "ui/about/frmAbout.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace quorvel {
namespace {

using testing::FakeSystem;

// Delivers pending messages until `done` holds or five seconds pass.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        tk::DoEvents();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

HWND Handle(const tk::Window& window) {
    return static_cast<HWND>(window.NativeHandle());
}
HWND Handle(const tk::Control& control) {
    return static_cast<HWND>(control.NativeHandle());
}

// A control's rectangle in its window's client area, in pixels.
RECT ClientRect(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class AboutWin32Test : public ::testing::Test {
  protected:
    void TearDown() override {
        if (frmAbout* open = AboutWindow())
            open->window.Close();
    }
    FakeSystem system;
};

TEST_F(AboutWin32Test, AppearsCentredWithEveryControlInPlace) {
    ShowAboutWindowWith(system.Services());
    frmAbout& form = *AboutWindow();
    const HWND window = Handle(form.window);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }));
    if (tk::win32::DpiForWindow(window) != 96)
        GTEST_SKIP() << "the pixel places hold at 96 DPI; this display has "
                     << tk::win32::DpiForWindow(window);

    // A fixed dialog frame with the close box only, no owner.
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    // No window of the program owns it: at most the toolkit's hidden window,
    // which keeps it out of the task bar.
    const HWND owner = GetWindow(window, GW_OWNER);
    EXPECT_TRUE(owner == nullptr || !IsWindowVisible(owner));
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    EXPECT_STREQ(caption, L"About MyApp");

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 497);
    EXPECT_EQ(client.bottom, 367);

    RECT outer{};
    GetWindowRect(window, &outer);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_LE(std::abs(outer.left - (screenWidth - (outer.right - outer.left)) / 2), 1);
    EXPECT_LE(std::abs(outer.top - (screenHeight - (outer.bottom - outer.top)) / 2), 1);

    struct Expected {
        const char* name;
        const tk::Control& control;
        RECT pixels; // left, top, right, bottom
    };
    const Expected controls[] = {
        {"picIcon", form.picIcon, {8, 16, 8 + 187, 16 + 241}},
        {"lblTitle", form.lblTitle, {200, 0, 200 + 291, 31}},
        {"Label9", form.Label9, {192, 32, 192 + 305, 32 + 25}},
        {"Label1", form.Label1, {8, 264, 8 + 481, 264 + 48}},
        {"lblDisclaimer", form.lblDisclaimer, {8, 328, 8 + 193, 328 + 15}},
        {"Label2", form.Label2, {208, 320, 208 + 185, 320 + 17}},
        {"Label3", form.Label3, {208, 344, 208 + 185, 344 + 17}},
        {"cmdOK", form.cmdOK, {408, 320, 408 + 84, 320 + 31}},
    };
    for (const Expected& e : controls) {
        const HWND handle = Handle(e.control);
        ASSERT_NE(handle, nullptr) << e.name;
        const RECT r = ClientRect(handle);
        EXPECT_EQ(r.left, e.pixels.left) << e.name;
        EXPECT_EQ(r.top, e.pixels.top) << e.name;
        EXPECT_EQ(r.right, e.pixels.right) << e.name;
        EXPECT_EQ(r.bottom, e.pixels.bottom) << e.name;
    }

    // The text picture sized itself to 14 lines of 39 characters, about its
    // centre at 337.5 pixels, keeping its top.
    const RECT text = ClientRect(Handle(form.Description));
    EXPECT_EQ(text.top, 48);
    EXPECT_LE(std::abs((text.left + text.right) - 675), 2);
    EXPECT_GT(text.right - text.left, 39 * 5);
    EXPECT_GT(text.bottom - text.top, 14 * 9);
    EXPECT_GE(text.left, 8 + 187) << "the text picture overlaps the picture";
    EXPECT_LE(text.right, 497);
}

TEST_F(AboutWin32Test, ShowsThePictureFromTheJpegResource) {
    ShowAboutWindowWith(system.Services());
    frmAbout& form = *AboutWindow();
    EXPECT_EQ(form.picIcon.PictureWidthPixels(), 183);
    EXPECT_EQ(form.picIcon.PictureHeightPixels(), 237);
    // Sized to the picture plus a sunken border of 2 pixels a side.
    const tk::Place place = form.picIcon.CurrentPlace();
    EXPECT_EQ(place.width, 2805);
    EXPECT_EQ(place.height, 3615);

    // And it is drawn: the amber dot of about.jpg (picture pixel 140, 136,
    // inside the border of 2 and the place at 8, 16) shows on the window.
    const HWND window = Handle(form.window);
    auto amberAt = [&] {
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, 8 + 2 + 140, 16 + 2 + 136);
        ReleaseDC(window, dc);
        return std::abs(GetRValue(c) - 242) < 24 && std::abs(GetGValue(c) - 182) < 24 &&
               std::abs(GetBValue(c) - 50) < 24;
    };
    EXPECT_TRUE(WaitFor(amberAt));
}

TEST_F(AboutWin32Test, SlidesInAndOutWithTheRealAnimation) {
    ShowAboutWindow(); // the system's own AnimateWindow and generator
    frmAbout* form = AboutWindow();
    ASSERT_NE(form, nullptr);
    const HWND window = Handle(form->window);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_EQ(GetForegroundWindow(), window);

    user::Key(form->cmdOK, 0x1B); // Esc
    EXPECT_EQ(AboutWindow(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return IsWindow(window) == FALSE; }));
}

// When About closes, the window the user came from is active again with the
// keyboard focus where it was, as a dialog gives it back: not the desktop, nor
// a window manager's own window.
TEST_F(AboutWin32Test, ClosingGivesTheFocusBackToTheMainWindow) {
    tk::Window main;
    main.Create({.caption = u"Main", .clientWidth = 4000, .clientHeight = 2000, .mainWindow = true});
    tk::TextBox box;
    tk::TextBoxArgs args;
    args.parent = &main;
    args.place = {120, 120, 3000, 285};
    box.Create(args);
    main.Show();
    box.SetFocus();
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == Handle(main) && box.HasFocus(); }));

    ShowAboutWindow(); // the real slide in and out, which hides it before it goes
    frmAbout* form = AboutWindow();
    ASSERT_NE(form, nullptr);
    const HWND about = Handle(form->window);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == about && IsWindowVisible(about); }));
    user::Key(form->cmdOK, 0x1B); // Esc
    ASSERT_TRUE(WaitFor([&] { return IsWindow(about) == FALSE; }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == Handle(main) && box.HasFocus(); }))
        << "the foreground window is " << GetForegroundWindow() << ", the focus on " << GetFocus();
    main.Close();
}

} // namespace
} // namespace quorvel
