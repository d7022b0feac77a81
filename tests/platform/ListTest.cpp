// The drop-down list and the list box: when Click is raised, positions as
// 16-bit numbers with -1 for none, items cut at their first NUL, scrolling.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

using namespace std::string_literals;

namespace tk::testing {
namespace {

// Puts a drop-down list and a list box on one window and checks what each reports when its
// position changes by code, by a key or by the mouse. The drop-down's click handler logs the
// position it sees at that moment, so the log shows both that Click came and that the new position
// was already in place. The list box logs its key events, which lets a test tell the handler's
// turn from the list's own reaction to the key.
class ListTest : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        MakeWindow();
        combo.Create({&window, {120, 120, 1935, 315}, 0});
        list.Create({&window, {120, 600, 3000, 1500}, 1});
        combo.onClick = [&] { Record("click at " + std::to_string(combo.ListIndex())); };
        list.onKeyDown = [&](std::int16_t& code, std::int16_t) { Record("keydown " + std::to_string(code)); };
        list.onKeyPress = [&](std::int16_t& code) { Record("keypress " + std::to_string(code)); };
        window.Show();
    }

    // Empties the list first, so the count is exact whatever it held. The letters repeat after 26
    // items, so item 26 is "item a" again; tests on long lists go by position, not by text.
    void Fill(ListBox& box, int count) {
        box.Clear();
        box.Reserve(count, static_cast<std::size_t>(count) * 8);
        for (int i = 0; i < count; ++i)
            box.AddItem(u"item " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    }

    ComboBox combo;
    ListBox list;
};

TEST_F(ListTest, SettingTheDropDownPositionRaisesClickOnceInsideTheCall) {
    for (auto item : {u"Declarares", u"Constants", u"Types"})
        combo.AddItem(item);
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(combo.Text(), u"");

    // The second 2 changes nothing and -1 removes the selection, yet each call must add exactly
    // one click. No messages are pumped before the check, so the event has to come from inside
    // SetListIndex.
    for (std::int16_t position : {0, 2, 2, -1}) {
        events.clear();
        combo.SetListIndex(position);
        EXPECT_EQ(events, std::vector<std::string>{"click at " + std::to_string(position)});
    }
    combo.SetListIndex(1);
    EXPECT_EQ(combo.Text(), u"Constants");
}

TEST_F(ListTest, AUserPickRaisesClickOnce) {
    combo.AddItem(u"VB 6");
    combo.AddItem(u"VB.NET");
    combo.SetListIndex(0);
    // Choosing position 0 by code raised a click of its own, which must not be counted with the
    // user's.
    events.clear();

    user::Pick(combo, 1);
    EXPECT_TRUE(WaitUntil([&] { return !events.empty(); }));
    // Pumps once more after the click has arrived, so that a second one still waiting would show
    // in the log.
    DoEvents();
    EXPECT_EQ(events, std::vector<std::string>{"click at 1"});
    EXPECT_EQ(combo.Text(), u"VB.NET");
}

TEST_F(ListTest, APositionOutsideTheListIsRefusedAndRaisesNothing) {
    combo.AddItem(u"only");
    list.AddItem(u"only");
    // With one item the valid positions are -1 and 0. The cases take the nearest value on either
    // side, 1 and -2, one further out, and the largest 16-bit number.
    for (std::int16_t position : {1, 5, -2, 32767}) {
        EXPECT_THROW(combo.SetListIndex(position), Error) << position;
        EXPECT_THROW(list.SetListIndex(position), Error) << position;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(list.ListIndex(), -1);
}

TEST_F(ListTest, ItemsKeepTheirTextUpToTheFirstNul) {
    // The s suffix keeps the characters after the NUL in the string; a plain literal would already
    // end there and test nothing. An item cut down to nothing still takes a place, so the count
    // stays 4.
    const std::u16string items[] = {u"ab\0cd"s, u"\0hidden"s, u""s, u"plain"s};
    for (const auto& item : items) {
        combo.AddItem(item);
        list.AddItem(item);
    }
    const std::u16string shown[] = {u"ab", u"", u"", u"plain"};
    ASSERT_EQ(combo.ListCount(), 4);
    ASSERT_EQ(list.ListCount(), 4);
    for (std::int16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(combo.List(i), shown[i]) << i;
        EXPECT_EQ(list.List(i), shown[i]) << i;
    }
}

TEST_F(ListTest, SettingTheListBoxPositionSelectsAndScrollsAndRaisesNothing) {
    Fill(list, 300);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.TopIndex(), 0);

    list.SetListIndex(250);
    DoEvents();
    EXPECT_EQ(list.ListIndex(), 250);
    const std::int16_t top = list.TopIndex();
    EXPECT_GT(top, 200); // 250 is in view, so the top moved well down
    EXPECT_LE(top, 250);

    // Item 3 lies above the rows in view, so the list scrolls up just far enough to make it the
    // top row.
    list.SetListIndex(3);
    EXPECT_EQ(list.TopIndex(), 3);
    list.SetListIndex(-1);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_TRUE(events.empty());

    // Clears the list while it is scrolled and its last item selected, so both the count and the
    // position have to be reset.
    list.SetListIndex(299);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
}

TEST_F(ListTest, KeysReachTheListBoxHandlersAndThenTheList) {
    Fill(list, 10);
    list.SetListIndex(4);
    list.SetFocus();

    user::Key(list, key::Down);
    // An arrow key makes no character, so only KeyDown is raised; Enter below gives both KeyDown
    // and KeyPress with 13 and leaves the selection alone.
    EXPECT_EQ(events, (std::vector<std::string>{"keydown 40"}));
    EXPECT_EQ(list.ListIndex(), 5); // the list moved its selection too

    events.clear();
    user::Key(list, key::Return);
    EXPECT_EQ(events, (std::vector<std::string>{"keydown 13", "keypress 13"}));
    EXPECT_EQ(list.ListIndex(), 5);
    EXPECT_TRUE(list.HasFocus());
}

TEST_F(ListTest, AUserClickSelectsAnItemAndRaisesNothing) {
    Fill(list, 30);
    user::Select(list, 7);
    EXPECT_TRUE(WaitUntil([&] { return list.ListIndex() == 7; }));
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace tk::testing
