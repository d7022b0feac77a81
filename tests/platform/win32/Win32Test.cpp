// What only the real controls can show: places in pixels at 96 DPI, the
// frames, no beep on Enter, pictures and drawing, the message loop's end.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"
#include "tests/toolkit/win32/Pixels.h"
#include "tests/toolkit/win32/Win32User.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tk::testing {
namespace {

HWND Hwnd(const Window& w) {
    return static_cast<HWND>(w.NativeHandle());
}
HWND Hwnd(const Control& c) {
    return static_cast<HWND>(c.NativeHandle());
}

// Gives a control's outer rectangle in its parent's client coordinates, in pixels. GetWindowRect
// answers in screen coordinates, so the result still has to be mapped.
RECT PlaceInParent(const Control& c) {
    RECT r;
    GetWindowRect(Hwnd(c), &r);
    // A null source window means the screen. The rectangle is passed as its two corner points,
    // hence the count of 2.
    MapWindowPoints(nullptr, GetParent(Hwnd(c)), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Counts the messages `Counted` that reach a standard control class's own
// procedure (for WM_CHAR only Enter and Esc, where a single-line box would beep
// at them): windows of the class created while the spy lives start at the spy.
template <int Slot, UINT Counted = WM_CHAR> class ClassSpy {
  public:
    // Create the spy before the windows it is to watch: changing the class procedure affects only
    // windows created afterwards. The class is reached through a window of it, so a hidden probe
    // is made first; the probe itself keeps the original procedure and is never counted.
    explicit ClassSpy(const wchar_t* className) {
        probe_ = CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        original_ = reinterpret_cast<WNDPROC>(
            SetClassLongPtrW(probe_, GCLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Spy)));
        // The count is static and outlives each spy, so every new spy starts it again from zero.
        count_ = 0;
    }
    ~ClassSpy() {
        // The class gets its procedure back while the probe still exists, since the probe's handle
        // is the way to the class. Windows created in the meantime keep calling Spy, which goes on
        // working because it uses static members only.
        SetClassLongPtrW(probe_, GCLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        DestroyWindow(probe_);
    }
    int Count() const { return count_; }

  private:
    // Every message is passed on to the original procedure, counted or not, so the controls behave
    // as they would without the spy.
    static LRESULT CALLBACK Spy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == Counted && (Counted != WM_CHAR || wParam == '\r' || wParam == 0x1B))
            ++count_;
        return CallWindowProcW(original_, hwnd, msg, wParam, lParam);
    }
    HWND probe_;
    // A window procedure receives no object, so its state has to be static. Slot gives each spy
    // its own copy: two live spies with the same Slot and message would overwrite each other's
    // procedure and count.
    static inline WNDPROC original_ = nullptr;
    static inline int count_ = 0;
};

using Win32Test = ContractTest;

// Every size here divides evenly by 15, so the expected pixels are exact: the client area of 9495
// by 6375 twips is 633 by 425 pixels.
TEST_F(Win32Test, PlacesAndSizesArePixelsAtFifteenTwipsEach) {
    WindowArgs args;
    args.clientWidth = 9495;
    args.clientHeight = 6375;
    window.Create(args);
    ListBox list;
    list.Create({&window, {120, 480, 7815, 2595}, 0});
    TextBox text;
    TextBoxArgs t;
    t.parent = &window;
    t.place = {120, 120, 5655, 285};
    text.Create(t);
    window.Show();

    RECT client;
    GetClientRect(Hwnd(window), &client);
    EXPECT_EQ(client.right, 633);
    EXPECT_EQ(client.bottom, 425);
    // The list's 120, 480, 7815 and 2595 twips give 8, 32, 521 and 173 pixels; the text box's 120,
    // 120, 5655 and 285 give 8, 8, 377 and 19.
    const RECT l = PlaceInParent(list), e = PlaceInParent(text);
    EXPECT_EQ((std::vector<LONG>{l.left, l.top, l.right - l.left, l.bottom - l.top}),
              (std::vector<LONG>{8, 32, 521, 173}));
    EXPECT_EQ((std::vector<LONG>{e.left, e.top, e.right - e.left, e.bottom - e.top}),
              (std::vector<LONG>{8, 8, 377, 19}));
}

TEST_F(Win32Test, FramesAndOwners) {
    MakeWindow(Frame::Sizable);
    WindowArgs dialog;
    dialog.clientWidth = 7455;
    dialog.clientHeight = 5505;
    dialog.frame = Frame::FixedDialog;
    other.Create(dialog);

    const LONG sizable = GetWindowLongW(Hwnd(window), GWL_STYLE);
    EXPECT_TRUE(sizable & WS_THICKFRAME);
    EXPECT_TRUE(sizable & WS_MINIMIZEBOX);
    EXPECT_FALSE(sizable & WS_MAXIMIZEBOX);
    EXPECT_EQ(GetWindow(Hwnd(window), GW_OWNER), nullptr);

    const LONG fixed = GetWindowLongW(Hwnd(other), GWL_STYLE);
    // The mask covers three style bits at once, so having even one of them fails the check.
    EXPECT_FALSE(fixed & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(fixed & WS_SYSMENU);
    EXPECT_FALSE(GetWindowLongW(Hwnd(other), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // Owned (so out of the task bar), but by no window of the program's own.
    const HWND owner = GetWindow(Hwnd(other), GW_OWNER);
    EXPECT_NE(owner, nullptr);
    EXPECT_NE(owner, Hwnd(window));
    EXPECT_FALSE(IsWindowVisible(owner));

    RECT client;
    GetClientRect(Hwnd(other), &client);
    // The frame must not eat into the client area: 7455 / 15 = 497 and 5505 / 15 = 367.
    EXPECT_EQ(client.right, 497);
    EXPECT_EQ(client.bottom, 367);
}

// WM_NCDESTROY is the last message a window receives, and a standard class releases its own data
// on it. Code placed in front of the class procedure must therefore still pass it on.
TEST_F(Win32Test, EveryControlsClassSeesItsLastMessageWhenTheWindowCloses) {
    // The spies come before the window and its controls, so that every control is created with the
    // spied procedure. Five different slots keep their counts apart.
    ClassSpy<10, WM_NCDESTROY> edits(L"EDIT");
    ClassSpy<11, WM_NCDESTROY> lists(L"LISTBOX");
    ClassSpy<12, WM_NCDESTROY> buttons(L"BUTTON");
    ClassSpy<13, WM_NCDESTROY> combos(L"COMBOBOX");
    ClassSpy<14, WM_NCDESTROY> statics(L"STATIC");
    MakeWindow();
    TextBox text;
    TextBoxArgs t;
    t.parent = &window;
    t.place = {120, 120, 3000, 285};
    text.Create(t);
    ListBox list;
    list.Create({&window, {120, 600, 3000, 1500}, 1});
    ComboBox combo;
    combo.Create({&window, {3300, 120, 1000, 315}, 2});
    Button button;
    ButtonArgs b;
    b.parent = &window;
    b.place = {3300, 600, 1000, 375};
    b.caption = u"OK";
    button.Create(b);
    OptionGroup options;
    for (int i = 0; i < 2; ++i) {
        OptionArgs o;
        o.parent = &window;
        // The two options stand one below the other, at 1200 and 1600 twips.
        o.place = {3300, 1200 + 400 * i, 1000, 300};
        o.caption = i ? u"Public" : u"Private";
        options.AddElement(o);
    }
    Label label;
    LabelArgs l;
    l.parent = &window;
    l.place = {120, 2400, 2000, 300};
    l.caption = u"label";
    label.Create(l);
    window.Show();

    window.Close();
    EXPECT_EQ(edits.Count(), 1);
    EXPECT_EQ(lists.Count(), 1);
    // The push button and the two option buttons are all windows of the BUTTON class.
    EXPECT_EQ(buttons.Count(), 3);
    EXPECT_EQ(combos.Count(), 1);
    EXPECT_EQ(statics.Count(), 1);
    // After the close the toolkit's objects live on without a window, so their handles must read
    // as null rather than keep a dead value.
    EXPECT_EQ(text.NativeHandle(), nullptr);
    EXPECT_EQ(label.NativeHandle(), nullptr);
}

TEST_F(Win32Test, AHeldListUpdatesItsScrollBarOnlyWhenTheLastHoldEnds) {
    MakeWindow();
    ListBox list;
    list.Create({&window, {120, 120, 3000, 1500}, 0});
    window.Show();
    // Reads the upper end of the list's vertical scroll range straight from the system. For n
    // items that is n - 1, as positions count from 0.
    const auto scrollRange = [&] {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE;
        GetScrollInfo(Hwnd(list), SB_VERT, &info);
        return info.nMax;
    };
    // The value for the empty list is measured rather than assumed, and serves as the mark for
    // "not updated yet".
    const int empty = scrollRange();
    {
        HeldRedraw outer(list);
        {
            // Holds nest: the end of this inner one must not let the list redraw while the outer
            // one lives.
            HeldRedraw inner(list);
            for (int i = 0; i < 50; ++i)
                list.AddItem(u"item");
        }
        EXPECT_EQ(scrollRange(), empty) << "the outer hold still holds";
    }
    // Both holds are over, so the range now covers all fifty items, 0 to 49.
    EXPECT_EQ(scrollRange(), 49);
    // The exception leaves the block before any later statement could release the hold, so only
    // the destructor of HeldRedraw can end it.
    try {
        HeldRedraw held(list);
        list.AddItem(u"one more");
        throw std::runtime_error("a fill that fails");
    } catch (const std::runtime_error&) {
    }
    // The item added before the failure stays: 51 items end at position 50. An unreleased hold
    // would leave 49 here.
    EXPECT_EQ(scrollRange(), 50) << "a failed fill lets the list redraw too";
}

// The toolkit's list box draws its items itself (an owner-drawn no-data list):
// beside a plain list box of the system with the same items, font and size it
// shows the same pixels, selected, focused, unfocused and disabled.
TEST_F(Win32Test, AListBoxLooksLikeThePlainListBoxOfTheSystem) {
    MakeWindow();
    ListBox ours;
    ours.Create({&window, {120, 120, 2000, 2400}, 0});
    TextBox elsewhere;
    TextBoxArgs t;
    t.parent = &window;
    t.place = {120, 2640, 1500, 285};
    elsewhere.Create(t);
    window.Show();
    const RECT place = PlaceInParent(ours);
    // The plain list has the size of ours and stands 8 pixels to its right, so neither covers the
    // other. LBS_NOINTEGRALHEIGHT stops the system from shrinking it to whole rows, which would
    // make the pixels differ.
    HWND plain = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"LISTBOX", L"",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS,
        place.right + 8, place.top, place.right - place.left, place.bottom - place.top, Hwnd(window), nullptr,
        GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(plain, nullptr);
    // A window created directly starts with the system font, so it is given the very font handle
    // that our list uses.
    SendMessageW(plain, WM_SETFONT, SendMessageW(Hwnd(ours), WM_GETFONT, 0, 0), TRUE);
    // The items run from "Item A gyp" to "Item T gyp". Their last letters reach below the base
    // line, so text drawn a little too high or low shows up in the comparison.
    for (int i = 0; i < 20; ++i) {
        const std::u16string item = u"Item " + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u" gyp";
        ours.AddItem(item);
        // On Windows wchar_t is 16 bits wide, so the UTF-16 text can be passed as it stands.
        SendMessageW(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    ours.SetListIndex(3);
    SendMessageW(plain, LB_SETCURSEL, 3, 0);
    // Rows of different heights would shift everything below the first, so this check names the
    // cause when the pixels differ.
    EXPECT_EQ(SendMessageW(Hwnd(ours), LB_GETITEMHEIGHT, 0, 0), SendMessageW(plain, LB_GETITEMHEIGHT, 0, 0));

    elsewhere.SetFocus();
    // Both lists must have painted their present state before their pixels are read; the same
    // holds for each DoEvents below.
    DoEvents();
    EXPECT_TRUE(user::ClientPixels(Hwnd(ours)) == user::ClientPixels(plain)) << "unfocused";
    ours.SetFocus();
    DoEvents();
    // Only one window can have the focus, so our pixels are kept before the focus moves to the
    // plain list.
    const auto focused = user::ClientPixels(Hwnd(ours));
    SetFocus(plain);
    DoEvents();
    EXPECT_TRUE(focused == user::ClientPixels(plain)) << "focused";
    // The focus leaves the lists before they are disabled, since disabling a window does not by
    // itself take the focus from it.
    elsewhere.SetFocus();
    EnableWindow(Hwnd(ours), FALSE);
    EnableWindow(plain, FALSE);
    DoEvents();
    EXPECT_TRUE(user::ClientPixels(Hwnd(ours)) == user::ClientPixels(plain)) << "disabled";
    // No toolkit object owns this window, so the test destroys it itself.
    DestroyWindow(plain);
}

// Other programs read an item with LB_GETTEXT; the system passes texts between
// processes only for a list whose style says it holds strings.
TEST_F(Win32Test, AListGivenItsCountAnswersForItsTextsAsAListWithStrings) {
    MakeWindow();
    ListBox list;
    list.Create({&window, {120, 120, 2000, 2400}, 0});
    window.Show();
    // The texts have one to five letters x, depending on the position, so an answer taken from a
    // neighbouring row has another length.
    list.SetVirtualItems(100000, [](std::int32_t p) { return u"name" + std::u16string(p % 5 + 1, u'x'); });
    const HWND hwnd = Hwnd(list);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & LBS_HASSTRINGS);
    EXPECT_EQ(SendMessageW(hwnd, LB_GETCOUNT, 0, 0), 100000);
    // 99998 % 5 is 3, and one more makes four letters x: with "name" that is 8 characters. The
    // length leaves out the closing NUL.
    EXPECT_EQ(SendMessageW(hwnd, LB_GETTEXTLEN, 99998, 0), 8);
    // The longest text has nine characters and a NUL, so sixteen places are enough.
    wchar_t text[16] = {};
    EXPECT_EQ(SendMessageW(hwnd, LB_GETTEXT, 99998, reinterpret_cast<LPARAM>(text)), 8);
    EXPECT_STREQ(text, L"namexxxx");
    // Positions end at 99999, so 100000 is the first one outside the list and gets the error
    // value.
    EXPECT_EQ(SendMessageW(hwnd, LB_GETTEXTLEN, 100000, 0), LB_ERR);
}

TEST_F(Win32Test, EnterInASingleLineBoxOrAListNeverReachesItsClassSoNothingBeeps) {
    MakeWindow();
    // Both spies count WM_CHAR by default, and must exist before the boxes and the list are
    // created.
    ClassSpy<0> editClass(L"EDIT");
    ClassSpy<1> listClass(L"LISTBOX");
    TextBox text;
    TextBoxArgs t;
    t.parent = &window;
    t.place = {120, 120, 3000, 285};
    text.Create(t);
    ListBox list;
    list.Create({&window, {120, 600, 3000, 1500}, 1});
    list.AddItem(u"one");
    list.SetListIndex(0);
    int presses = 0;
    // Only Enter, code 13, is counted, so Escape raises neither this number nor the expected
    // total.
    text.onKeyPress = [&](std::int16_t& code) { presses += code == 13; };
    // The copy keeps the parent and the size; just the top and the line mode change.
    TextBoxArgs area = t;
    area.place.top = 2200;
    area.multiLine = true;
    TextBox multiLine;
    multiLine.Create(area);
    list.onKeyPress = [&](std::int16_t& code) { presses += code == 13; };
    window.Show();

    user::Type(text, u"ab");
    user::Key(text, key::Return);
    user::Key(text, key::Escape);
    user::Key(list, key::Return);
    // One Enter in the text box and one in the list: the handlers see the key although the class
    // procedures do not.
    EXPECT_EQ(presses, 2);
    // The letters typed did reach the class, as the text "ab" shows, but the spy leaves them out:
    // a count above zero could come only from Enter or Escape.
    EXPECT_EQ(editClass.Count(), 0);
    EXPECT_EQ(listClass.Count(), 0);
    EXPECT_EQ(text.Text(), u"ab");
    // A multi-line box takes Enter as a line break: its class sees it.
    user::Key(multiLine, key::Return);
    EXPECT_EQ(editClass.Count(), 1);
    EXPECT_EQ(multiLine.Text(), u"\r\n");
    EXPECT_EQ(list.ListIndex(), 0);
}

// Alt and a letter as the keyboard gives them (Alt down, the letter, Alt up):
// the button is pressed, the focus stays, and no key leaves the window in the
// system's menu mode, which would take the keys that follow; a letter no
// caption underlines only beeps. On a button, the letter alone is enough.
TEST_F(Win32Test, AccessKeysLeaveNoMenuModeAndTheNextKeysArrive) {
    MakeWindow();
    TextBox box;
    box.Create({{&window, {120, 120, 3000, 285}, 0}});
    Button copy;
    ButtonArgs b;
    b.parent = &window;
    b.place = {120, 600, 1200, 375};
    b.tabIndex = 1;
    b.caption = u"&Copy";
    copy.Create(b);
    copy.onClick = [&] { Record("copy"); };
    window.Show();
    // An assertion, because keys typed before the box has the focus would make all that follows
    // meaningless.
    ASSERT_TRUE(WaitUntil([&] { return box.HasFocus(); }));

    // Only the difference matters, so the number is noted before the first key.
    const int menuModes = user::MenuModesEnded();
    user::Type(box, u"a");
    user::Key(box, 'C', false, false, /*alt*/ true);
    // A letter follows each Alt combination. Had menu mode been left on, it would take the letter,
    // and the text would not be "abc".
    user::Type(box, u"b");
    user::Key(box, 'Q', false, false, true); // no such access key
    user::Type(box, u"c");
    EXPECT_EQ(user::MenuModesEnded(), menuModes);
    EXPECT_EQ(box.Text(), u"abc");
    EXPECT_TRUE(box.HasFocus());
    copy.SetFocus();
    user::Key(copy, 'C');
    // One entry comes from Alt and C, the other from C alone on the focused button; Alt and Q adds
    // none.
    EXPECT_EQ(events, (std::vector<std::string>{"copy", "copy"}));
}

// The loop runs until the main window closes, and ends with the code the
// program was told to end with.
TEST_F(Win32Test, TheMessageLoopEndsWithTheMainWindowAndReturnsItsCode) {
    WindowArgs main;
    main.clientWidth = 3000;
    main.clientHeight = 2000;
    main.mainWindow = true;
    window.Create(main);
    window.Show();
    // Posted, not sent: the message waits in the queue until the loop below runs, so it is the
    // loop that closes the window.
    PostMessageW(Hwnd(window), WM_CLOSE, 0, 0);
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_FALSE(window.IsOpen());

    other.Create(main);
    other.Show();
    // The quit request ends the loop with code 3 and closes no window, which is why the other main
    // window is still open afterwards.
    PostQuitMessage(3);
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_TRUE(other.IsOpen());
    other.Close();
}

TEST_F(Win32Test, APictureBoxShowsItsJpegAndSizesItselfToIt) {
    MakeWindow();
    PictureBox picture, missing;
    PictureArgs args;
    args.parent = &window;
    args.place = {120, 240, 2805, 3615};
    args.jpegResource = 7;
    args.sunkenBorder = true;
    args.autoSize = true;
    picture.Create(args);
    // The same arguments with another resource number, for which no picture is found.
    args.jpegResource = 8;
    missing.Create(args);
    window.Show();

    EXPECT_EQ(picture.PictureWidthPixels(), 24);
    EXPECT_EQ(picture.PictureHeightPixels(), 16);
    const Place p = picture.CurrentPlace();
    // The picture of 24 by 16 pixels takes 360 by 240 twips; the sunken border adds two pixels, or
    // 30 twips, on each side, which gives 420 by 300.
    EXPECT_EQ((std::vector<int>{p.left, p.top, p.width, p.height}), (std::vector<int>{120, 240, 420, 300}));
    EXPECT_EQ(missing.PictureWidthPixels(), 0);
    // Without a picture there is nothing to size to, so the box keeps the width it was given.
    EXPECT_EQ(missing.CurrentPlace().width, 2805);
}

TEST_F(Win32Test, AnAutoSizedLabelGrowsAboutItsCentreAndKeepsItsTop) {
    MakeWindow();
    Label label;
    LabelArgs args;
    args.parent = &window;
    args.place = {1200, 720, 1605, 210};
    args.caption = u"App Description";
    args.font = {u"Courier New", 8.25f, false, 204};
    args.align = Align::Center;
    args.autoSize = true;
    label.Create(args);
    const std::u16string line = u"+-------------------------------------+\r\n";
    std::u16string picture;
    // The caption is fourteen equal lines, each closed by a line break, so both the width and the
    // height must grow.
    for (int i = 0; i < 14; ++i)
        picture += line;
    label.SetCaption(picture);

    const Place p = label.CurrentPlace();
    EXPECT_EQ(p.top, 720);
    EXPECT_GT(p.width, 1605);
    EXPECT_GT(p.height, 13 * 150); // fourteen lines of an 8-point font
    // The centre starts at 1200 + 802.5 = 2002.5 twips and may move by one pixel at most, as the
    // new width is rounded to whole pixels.
    EXPECT_NEAR(p.left + p.width / 2.0, 1200 + 1605 / 2.0, 15);
    EXPECT_EQ(label.Caption(), picture);
}

TEST_F(Win32Test, LinesAreDrawnOnTheWindowSurface) {
    WindowArgs args;
    args.clientWidth = 4500;
    args.clientHeight = 3000;
    args.autoRedraw = true;
    window.Create(args);
    Line red, wide;
    // At 15 twips a pixel this line runs from x 10 to 200 at y 100; the next one lies at y 150.
    // The points read below, at x 100, are well inside both.
    red.Create({&window, 150, 1500, 3000, 1500, Rgb(255, 0, 0), 1});
    wide.Create({&window, 150, 2250, 3000, 2250, Rgb(0, 0, 255), 2});
    window.Show();
    window.Refresh();

    HDC dc = GetDC(Hwnd(window));
    COLORREF onRed = 0, onWide = 0, besideWide = 0, off = 0;
    // Each try reads all four points again, so the checks after the wait use the colours of the
    // last try.
    EXPECT_TRUE(WaitUntil([&] {
        onRed = GetPixel(dc, 100, 100);
        onWide = GetPixel(dc, 100, 150);
        besideWide = GetPixel(dc, 100, 149);
        off = GetPixel(dc, 100, 120);
        return onRed == Rgb(255, 0, 0);
    }));
    // The device context is given back before the checks, so it is released whatever they find.
    ReleaseDC(Hwnd(window), dc);
    EXPECT_EQ(onRed, Rgb(255, 0, 0));
    EXPECT_EQ(onWide, Rgb(0, 0, 255));
    EXPECT_EQ(besideWide, Rgb(0, 0, 255)); // two pixels wide
    // Row 120 lies between the two lines and shows that the red did not spread beyond its own.
    EXPECT_NE(off, Rgb(255, 0, 0));
}

} // namespace
} // namespace tk::testing
