// The main window on real controls: every control in its place in pixels,
// the client area, the frame, centred on the screen, the controls following
// the window's size and a change of DPI, the list's whole rows, and what the
// status line and the composition show. The screen's DPI is 96 unless QUORVEL_TEST_DPI says
// otherwise (a second run at 144 DPI, tests/ui/at-dpi.sh).
#include "UiTestSupport.h"
#include "tests/catalogue/ProgramCatalog.h"
#include "tests/toolkit/User.h"
#include "tests/toolkit/win32/Pixels.h"

#include "platform/Twips.h"
#include "platform/win32/Win32Dpi.h"
#include "platform/win32/Win32Internal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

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

// How a control follows the window's size: it moves right with the right
// edge, widens, grows taller, moves down with the bottom edge.
enum Anchor { kFixed = 0, kRight = 1, kWiden = 2, kTaller = 4, kDown = 8 };

struct Expected {
    const char* name;
    tk::Control* control;
    int left, top, width, height; // twips
    int anchor;
    bool heightFromControl; // a drop-down list's and a whole-rows list's height come from their rows
};

class Form1Layout : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
        ASSERT_TRUE(uitest::WaitFor([&] { return IsWindowVisible(Main()) != FALSE; }));
    }
    HWND Main() const { return static_cast<HWND>(form.window.NativeHandle()); }
    int Dpi() const { return tk::win32::DpiForWindow(Main()); }
    std::vector<Expected> Table() {
        return {
            {"CB1", &form.CB1, 6000, 120, 1935, 315, kRight, true},
            {"CB2", &form.CB2, 8040, 120, 1335, 315, kRight, true},
            {"Text1", &form.Text1, 120, 3120, 9255, 3135, kWiden | kTaller, false},
            {"LB1", &form.LB1, 120, 480, 7815, 2595, kWiden, true},
            {"Text2", &form.Text2, 120, 120, 4215, 285, kWiden, false},
            {"Check1", &form.Check1, 4455, 135, 1425, 255, kRight, false},
            {"Option1(0)", &form.Option1.Element(0), 8040, 480, 1335, 255, kRight, false},
            {"Option1(1)", &form.Option1.Element(1), 8040, 840, 1335, 255, kRight, false},
            {"Command1", &form.Command1, 8040, 1680, 1335, 255, kRight, false},
            {"Command2", &form.Command2, 8040, 2040, 1335, 255, kRight, false},
            {"Command3", &form.Command3, 8040, 2400, 1335, 255, kRight, false},
            {"Command4", &form.Command4, 8040, 1320, 1335, 255, kRight, false},
            {"Command5", &form.Command5, 8040, 2760, 1335, 255, kRight, false},
            {"StatusLine", &form.StatusLine, 120, 6375, 9255, 255, kWiden | kDown, false},
            {"DetailsLine", &form.DetailsLine, 120, 6645, 9255, 255, kWiden | kDown, false},
        };
    }
    // Every control where the table and the anchors put it, for a client
    // area larger than designed by dx, dy pixels.
    void ExpectEveryControlInPlace(const char* when, int dx = 0, int dy = 0) {
        const int dpi = Dpi();
        for (const Expected& e : Table()) {
            const RECT r = PlaceInParent(Handle(*e.control));
            const int left = tk::TwipsToPixels(e.left, dpi) + (e.anchor & kRight ? dx : 0);
            const int top = tk::TwipsToPixels(e.top, dpi) + (e.anchor & kDown ? dy : 0);
            const int width = tk::TwipsToPixels(e.width, dpi) + (e.anchor & kWiden ? dx : 0);
            const int height = tk::TwipsToPixels(e.height, dpi) + (e.anchor & kTaller ? dy : 0);
            EXPECT_EQ(GetParent(Handle(*e.control)), Main()) << e.name;
            EXPECT_EQ(r.left, left) << e.name << " " << when;
            EXPECT_EQ(r.top, top) << e.name << " " << when;
            EXPECT_EQ(r.right - r.left, width) << e.name << " " << when;
            if (e.heightFromControl) // the font's height, or whole rows, scaled with the DPI
                EXPECT_NEAR(r.bottom - r.top, height, MulDiv(20, dpi, 96)) << e.name << " " << when;
            else
                EXPECT_EQ(r.bottom - r.top, height) << e.name << " " << when;
        }
    }
    SIZE Client() const {
        RECT client{};
        GetClientRect(Main(), &client);
        return {client.right, client.bottom};
    }
    Form1 form{quorvel::testing::ReadProgramCatalogBytes};
};

// Every dialect's name is shown whole in the closed list: its text, in the list's own
// font, fits beside the drop-down button.
TEST_F(Form1Layout, EveryDialectNameFitsTheClosedDialectList) {
    const HWND list = Handle(form.CB2);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(list, &info));
    const int room = info.rcItem.right - info.rcItem.left;
    HDC dc = GetDC(list);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
        EXPECT_LE(extent.cx, room) << "item " << i << " is wider than the closed list shows";
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
}

// The check box's caption is shown whole beside its box, in its own font.
TEST_F(Form1Layout, TheCheckBoxCaptionFitsBesideItsBox) {
    const HWND box = Handle(form.Check1);
    RECT client{};
    GetClientRect(box, &client);
    HDC dc = GetDC(box);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, L"Part of name", 12, &extent);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    const int check = MulDiv(13 + 6, Dpi(), 96); // the box and the gap before the caption
    EXPECT_LE(check + extent.cx, client.right) << "the caption is cut";
    EXPECT_LE(extent.cy, client.bottom);
}

TEST_F(Form1Layout, EveryControlIsWhereTheTablePutsItInPixelsAtTheScreensDpi) {
    ASSERT_EQ(tk::win32::DpiForWindow(Main()), ScreenDpi());
    ExpectEveryControlInPlace("at open");
}

// The name list cuts its height to whole rows, whatever the DPI: no half row
// at its foot, and never taller than designed.
TEST_F(Form1Layout, TheNameListShowsWholeRowsOnly) {
    RECT client{};
    GetClientRect(Handle(form.LB1), &client);
    const int row = static_cast<int>(SendMessageW(Handle(form.LB1), LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(row, 0);
    EXPECT_EQ(client.bottom % row, 0) << "rows of " << row << " px in " << client.bottom << " px";
    EXPECT_EQ(form.LB1.VisibleRows(), client.bottom / row);
    RECT outer = PlaceInParent(Handle(form.LB1));
    EXPECT_LE(outer.bottom - outer.top, tk::TwipsToPixels(2595, Dpi()));
    EXPECT_GT(outer.bottom - outer.top, tk::TwipsToPixels(2595, Dpi()) - row);
    // Its rows are a plain list's in its font, though it draws them itself.
    HWND plain = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_HASSTRINGS, 0, 0, 100, 100, Main(),
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(plain, WM_SETFONT, SendMessageW(Handle(form.LB1), WM_GETFONT, 0, 0), FALSE);
    EXPECT_EQ(row, SendMessageW(plain, LB_GETITEMHEIGHT, 0, 0));
    DestroyWindow(plain);
}

// The name list draws its names itself (a no-data list), as the system's
// plain list box draws them at this DPI: one of the same size, font and names
// in its place, with the same name selected, shows the same pixels.
TEST_F(Form1Layout, TheNameListLooksLikeAPlainListBoxOfTheSameNames) {
    const HWND lb1 = Handle(form.LB1);
    form.LB1.SetListIndex(2);
    form.Text2.SetFocus();
    tk::DoEvents();
    const auto shown = user::ClientPixels(lb1);

    const RECT place = PlaceInParent(lb1);
    ShowWindow(lb1, SW_HIDE);
    HWND plain = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                                     LBS_HASSTRINGS,
                                 place.left, place.top, place.right - place.left, place.bottom - place.top,
                                 Main(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(plain, nullptr);
    SendMessageW(plain, WM_SETFONT, SendMessageW(lb1, WM_GETFONT, 0, 0), FALSE);
    for (std::int32_t i = 0; i < form.LB1.VisibleRows() + 2; ++i)
        SendMessageW(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(form.LB1.List(i).c_str()));
    SendMessageW(plain, LB_SETCURSEL, 2, 0);
    tk::DoEvents();
    // Its scroll bar differs (it holds only the names shown), outside the client area compared.
    EXPECT_TRUE(shown == user::ClientPixels(plain)) << "at " << Dpi() << " DPI";
    DestroyWindow(plain);
    ShowWindow(lb1, SW_SHOW);
}

TEST_F(Form1Layout, ResizableFrameWithMaximiseBoxAndTheClientAreaWithTheStatusLine) {
    const LONG style = GetWindowLongW(Main(), GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    const int dpi = Dpi();
    EXPECT_EQ(Client().cx, tk::TwipsToPixels(9495, dpi));
    EXPECT_EQ(Client().cy, tk::TwipsToPixels(6375 + 570, dpi))
        << "the design's height, the status and details lines'";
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

// Larger: the search box and the lists widen, the right-hand column follows
// the right edge, the composition takes the height, the status line stays at
// the foot. Smaller than designed it cannot be: the frame stops there.
TEST_F(Form1Layout, ResizingAnchorsTheControlsAndStopsAtTheDesignSize) {
    const SIZE design = Client();
    for (const SIZE more : {SIZE{240, 150}, SIZE{-200, -100}, SIZE{30, 250}, SIZE{0, 0}}) {
        user::Resize(form.window, tk::PixelsToTwips(design.cx + more.cx, Dpi()),
                     tk::PixelsToTwips(design.cy + more.cy, Dpi()));
        const SIZE want{std::max(design.cx, design.cx + more.cx), std::max(design.cy, design.cy + more.cy)};
        ASSERT_TRUE(uitest::WaitFor([&] { return Client().cx == want.cx && Client().cy == want.cy; }))
            << "client " << Client().cx << "x" << Client().cy;
        ExpectEveryControlInPlace(more.cx > 0 ? "larger" : "asked smaller", want.cx - design.cx,
                                  want.cy - design.cy);
    }
}

TEST_F(Form1Layout, AMaximisedWindowFillsTheScreenWithTheControlsAnchored) {
    const SIZE design = Client();
    user::Maximize(form.window);
    ASSERT_TRUE(uitest::WaitFor([&] { return IsZoomed(Main()) != FALSE && Client().cx > design.cx; }));
    ExpectEveryControlInPlace("maximised", Client().cx - design.cx, Client().cy - design.cy);
    const RECT details = PlaceInParent(Handle(form.DetailsLine));
    EXPECT_NEAR(Client().cy - details.bottom, tk::TwipsToPixels(45, Dpi()), 1);
}

// Moved to a monitor of 144 DPI and back (WM_DPICHANGED, with the rectangle
// Windows suggests; on a screen at 144 DPI, to 96 and back): the window takes
// the suggested place, the size the user gave it stays the same in twips (Wine
// draws the frame at the system's DPI, so the suggested size is put right by
// the frame's growth), and the controls follow at the new DPI.
TEST_F(Form1Layout, ADpiChangeTo144AndBackKeepsTheUsersSize) {
    const SIZE design = Client();
    const int start = form.window.impl().dpi;
    user::Resize(form.window, tk::PixelsToTwips(design.cx + 90, start),
                 tk::PixelsToTwips(design.cy + 60, start));
    ASSERT_TRUE(
        uitest::WaitFor([&] { return Client().cx == design.cx + 90 && Client().cy == design.cy + 60; }));
    const float width = form.window.ScaleWidth(), height = form.window.ScaleHeight();
    for (const int to : {start == 96 ? 144 : 96, start}) {
        const int from = form.window.impl().dpi;
        RECT now{};
        GetWindowRect(Main(), &now);
        RECT suggested{now.left, now.top, now.left + MulDiv(now.right - now.left, to, from),
                       now.top + MulDiv(now.bottom - now.top, to, from)};
        SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        RECT after{};
        GetWindowRect(Main(), &after);
        EXPECT_EQ(after.left, suggested.left) << "at " << to << " DPI";
        EXPECT_EQ(after.top, suggested.top) << "at " << to << " DPI";
        const float pixel = tk::PixelsToTwips(1, to); // the size's rounding to whole pixels
        EXPECT_NEAR(form.window.ScaleWidth(), width, pixel) << "at " << to << " DPI";
        EXPECT_NEAR(form.window.ScaleHeight(), height, pixel) << "at " << to << " DPI";
        const RECT copy = PlaceInParent(Handle(form.Command1)),
                   status = PlaceInParent(Handle(form.DetailsLine));
        EXPECT_NEAR(Client().cx - copy.right, tk::TwipsToPixels(120, to), 1) << "at " << to << " DPI";
        EXPECT_NEAR(Client().cy - status.bottom, tk::TwipsToPixels(45, to), 1) << "at " << to << " DPI";
    }
    EXPECT_EQ(Client().cx, design.cx + 90);
    EXPECT_EQ(Client().cy, design.cy + 60);
}

// The status line draws a long entry cut with "..." inside its width.
TEST_F(Form1Layout, TheStatusLineCutsALongEntryWithAnEllipsisInsideItsWidth) {
    const quorvel::EntryTable table = uitest::TableOf(form.catalog, quorvel::Category::Declarations);
    std::size_t longest = 0;
    for (std::size_t p = 0; p < table.size(); ++p)
        if (table[p].Text.size() > table[longest].Text.size())
            longest = p;
    user::Select(form.LB1, static_cast<std::int16_t>(longest));
    const std::u16string caption = form.StatusLine.Caption();
    const std::u16string shown = form.StatusLine.ShownCaption();
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
    EXPECT_EQ(caption.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
    HDC dc = GetDC(Handle(form.StatusLine));
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Handle(form.StatusLine), WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(shown.c_str()), static_cast<int>(shown.size()),
                          &extent);
    SelectObject(dc, old);
    ReleaseDC(Handle(form.StatusLine), dc);
    RECT label{};
    GetClientRect(Handle(form.StatusLine), &label);
    EXPECT_LE(extent.cx, label.right);
}

// After Add the composition shows its last line.
TEST_F(Form1Layout, AfterAddTheLastLineOfTheCompositionIsOnScreen) {
    user::Select(form.LB1, 0);
    for (int i = 0; i < 40; ++i)
        user::Click(form.Command4);
    const HWND text1 = Handle(form.Text1);
    const LRESULT last = static_cast<LRESULT>(form.Text1.Text().size()) - 3; // the last piece's text
    const LRESULT at = SendMessageW(text1, EM_POSFROMCHAR, static_cast<WPARAM>(last), 0);
    RECT client{};
    GetClientRect(text1, &client);
    const int y = static_cast<short>(HIWORD(at));
    EXPECT_GE(y, 0);
    EXPECT_LT(y, client.bottom);
}

// After a burst of Adds the window shows what a full repaint of it shows: no
// strip of the list or of the composition is left as drawn before, whether
// the Adds came from the button one by one, the messages handled between them
// or only after them, or from Down and Enter held in the list.
TEST_F(Form1Layout, AfterABurstOfAddsTheWindowLooksAsAfterAFullRepaint) {
    const HWND list = Handle(form.LB1);
    enum Burst { kButton, kButtonPumped, kKeysInTheList };
    for (const Burst burst : {kButton, kButtonPumped, kKeysInTheList}) {
        user::Click(form.Command3); // Clear
        form.LB1.SetListIndex(0);
        tk::DoEvents();
        if (burst == kKeysInTheList) {
            form.LB1.SetFocus();
            // Enter as its character, in line with the Down keys: a posted
            // Enter key's character would come after all of them, and add
            // the last name forty times, which Add no longer does.
            for (int i = 0; i < 40; ++i) {
                PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
                PostMessageW(list, WM_KEYUP, VK_DOWN, 0xC0000001);
                PostMessageW(list, WM_CHAR, VK_RETURN, 0);
            }
        } else {
            for (std::int32_t i = 0; i < 40; ++i) {
                form.LB1.SetListIndex(i * 13);
                user::Click(form.Command4);
                if (burst == kButtonPumped)
                    tk::DoEvents();
            }
        }
        tk::DoEvents();
        ASSERT_GT(form.Text1.Text().size(), 1000u) << burst;
        const auto shown = user::ClientPixels(Main());
        RedrawWindow(Main(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_TRUE(shown == user::ClientPixels(Main())) << burst;
    }
}

} // namespace
