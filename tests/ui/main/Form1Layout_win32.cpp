// The main window on real controls: every control in its place in pixels,
// the client area, the frame, centred on the screen, and nothing moving when
// the window is resized. The screen's DPI is 96 unless QUORVEL_TEST_DPI says
// otherwise (a second run at 144 DPI, tests/ui/at-dpi.sh).
#include "UiTestSupport.h"
#include "tests/catalogue/ProgramCatalog.h"

#include "platform/Twips.h"
#include "platform/win32/Win32Dpi.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

using quorvel::Form1;

// The DPI this run's screen has.
int ScreenDpi() {
    wchar_t value[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"QUORVEL_TEST_DPI", value, 16);
    const int dpi = length > 0 && length < 16 ? _wtoi(value) : 0;
    return dpi > 0 ? dpi : 96;
}

HWND Handle(const tk::Control& control) {
    return static_cast<HWND>(control.NativeHandle());
}

// A control's place within its parent's client area, in pixels.
RECT PlaceInParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

struct Expected {
    const char* name;
    tk::Control* control;
    int left, top, width, height; // twips
    bool heightFromFont;          // a drop-down list's closed height comes from its font
};

class Form1Layout : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
        ASSERT_TRUE(uitest::WaitFor([&] { return IsWindowVisible(Main()) != FALSE; }));
    }
    HWND Main() const { return static_cast<HWND>(form.window.NativeHandle()); }
    std::vector<Expected> Table() {
        return {
            {"CB1", &form.CB1, 6000, 120, 1935, 315, true},
            {"CB2", &form.CB2, 8040, 120, 1335, 315, true},
            {"Text1", &form.Text1, 120, 3120, 9255, 3135, false},
            {"LB1", &form.LB1, 120, 480, 7815, 2595, false},
            {"Text2", &form.Text2, 120, 120, 5655, 285, false},
            {"Option1(0)", &form.Option1.Element(0), 8040, 480, 1335, 255, false},
            {"Option1(1)", &form.Option1.Element(1), 8040, 840, 1335, 255, false},
            {"Command1", &form.Command1, 8040, 1680, 1335, 255, false},
            {"Command2", &form.Command2, 8040, 2040, 1335, 255, false},
            {"Command3", &form.Command3, 8040, 2400, 1335, 255, false},
            {"Command4", &form.Command4, 8040, 1320, 1335, 255, false},
            {"Command5", &form.Command5, 8040, 2760, 1335, 255, false},
        };
    }
    void ExpectEveryControlInPlace(const char* when) {
        const int dpi = tk::win32::DpiForWindow(Main());
        for (const Expected& e : Table()) {
            const RECT r = PlaceInParent(Handle(*e.control));
            EXPECT_EQ(GetParent(Handle(*e.control)), Main()) << e.name;
            EXPECT_EQ(r.left, tk::TwipsToPixels(e.left, dpi)) << e.name << " " << when;
            EXPECT_EQ(r.top, tk::TwipsToPixels(e.top, dpi)) << e.name << " " << when;
            EXPECT_EQ(r.right - r.left, tk::TwipsToPixels(e.width, dpi)) << e.name << " " << when;
            if (e.heightFromFont)
                EXPECT_NEAR(r.bottom - r.top, tk::TwipsToPixels(e.height, dpi), MulDiv(4, dpi, 96))
                    << e.name << " " << when; // the font's height, scaled with the DPI
            else
                EXPECT_EQ(r.bottom - r.top, tk::TwipsToPixels(e.height, dpi)) << e.name << " " << when;
        }
    }
    Form1 form{quorvel::testing::ReadProgramCatalogText};
};

TEST_F(Form1Layout, EveryControlIsWhereTheTablePutsItInPixelsAtTheScreensDpi) {
    ASSERT_EQ(tk::win32::DpiForWindow(Main()), ScreenDpi());
    ExpectEveryControlInPlace("at open");
}

TEST_F(Form1Layout, ResizableFrameWithoutMaximiseBoxAndTheClientArea) {
    const LONG style = GetWindowLongW(Main(), GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    RECT client{};
    GetClientRect(Main(), &client);
    EXPECT_EQ(client.right, tk::TwipsToPixels(9495, ScreenDpi()));  // 633 at 96 DPI
    EXPECT_EQ(client.bottom, tk::TwipsToPixels(6375, ScreenDpi())); // 425 at 96 DPI
    wchar_t caption[16] = {};
    GetWindowTextW(Main(), caption, 16);
    EXPECT_STREQ(caption, L"API");
}

TEST_F(Form1Layout, TheWindowOpensCentredOnTheScreen) {
    RECT outer{};
    GetWindowRect(Main(), &outer);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR(outer.left, (screenWidth - (outer.right - outer.left)) / 2, 1);
    EXPECT_NEAR(outer.top, (screenHeight - (outer.bottom - outer.top)) / 2, 1);
}

TEST_F(Form1Layout, ResizingMovesNothing) {
    for (const SIZE size : {SIZE{900, 700}, SIZE{300, 200}, SIZE{700, 500}}) {
        SetWindowPos(Main(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(uitest::WaitFor([&] {
            RECT r{};
            GetWindowRect(Main(), &r);
            return r.right - r.left == size.cx;
        }));
        ExpectEveryControlInPlace(size.cx == 900 ? "larger" : "smaller");
    }
}

} // namespace
