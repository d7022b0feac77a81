// A list box given its count and a function for its texts: it asks only for
// what it shows or is asked, holds positions beyond 16 bits, and takes the
// keys, the mouse and the shortcut menu as a list of added items does.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

#include <string>
#include <vector>

using namespace std::string_literals;

namespace tk::testing {
namespace {

constexpr std::int32_t kLong = 150000;       // well past 16-bit positions
constexpr std::int32_t kFirstB = kLong - 10; // the names from here on begin with "b"

std::u16string NameOf(std::int32_t position) {
    const std::string digits = std::to_string(position);
    return (position < kFirstB ? u"a" : u"b") + std::u16string(digits.begin(), digits.end());
}

class VirtualListTest : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        MakeWindow();
        list.Create({&window, {120, 120, 3000, 1500}, 0});
        list.onClick = [&] { Record("click at " + std::to_string(list.ListIndex())); };
        list.onDblClick = [&] { Record("double-click at " + std::to_string(list.ListIndex())); };
        list.onContextMenu = [&] {
            const std::int16_t chosen = ShowPopupMenu(list, {u"&Only"});
            Record("menu at " + std::to_string(list.ListIndex()) + " chose " + std::to_string(chosen));
        };
        window.Show();
        list.SetVirtualItems(kLong, [&](std::int32_t p) {
            ++asked;
            return p == 7 ? u"a7\0hidden"s : NameOf(p);
        });
        DoEvents();
    }
    ListBox list;
    long asked = 0;
};

TEST_F(VirtualListTest, TakesItsCountAtOnceAndAsksOnlyForWhatItShowsOrIsAsked) {
    EXPECT_EQ(list.ListCount(), kLong);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.TopIndex(), 0);
    EXPECT_LT(asked, 200) << "the fill read texts it does not show";
    EXPECT_EQ(list.List(kLong - 1), NameOf(kLong - 1));
    EXPECT_EQ(list.List(7), u"a7"); // cut at its first NUL
    EXPECT_EQ(list.List(kLong), u"");
    EXPECT_EQ(list.List(-1), u"");

    list.SetListIndex(100000);
    DoEvents();
    EXPECT_EQ(list.ListIndex(), 100000);
    EXPECT_LE(list.TopIndex(), 100000);
    EXPECT_GT(list.TopIndex() + list.VisibleRows(), 100000) << "scrolled into view";
    EXPECT_TRUE(events.empty());

    // Given other items it starts afresh; added items wait until it is cleared.
    EXPECT_THROW(list.AddItem(u"more"), Error);
    EXPECT_THROW(list.SetVirtualItems(-1, nullptr), Error);
    list.SetVirtualItems(3, nullptr);
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.List(2), u"");
    list.Clear();
    list.AddItem(u"added");
    EXPECT_EQ(list.ListCount(), 1);
    EXPECT_EQ(list.List(0), u"added");
}

TEST_F(VirtualListTest, ArrowsEndAndTypingALetterMoveTheSelectionBeyond16Bits) {
    list.SetListIndex(70000);
    list.SetFocus();
    const struct {
        std::int16_t key;
        std::int32_t selectedAfter;
    } presses[] = {
        {key::Down, 70001},
        {key::End, kLong - 1},
        {'B', kFirstB}, // round the end to the first "b"
        {'B', kFirstB + 1},
        {key::Home, 0},
        {'A', 1}, // the next "a" after the first
        {key::PageDown, 1 + list.VisibleRows() - 1},
        {'B', kFirstB},
    };
    for (const auto& press : presses) {
        events.clear();
        user::Key(list, press.key);
        EXPECT_EQ(list.ListIndex(), press.selectedAfter) << "key " << press.key;
        EXPECT_EQ(events, std::vector<std::string>{"click at " + std::to_string(press.selectedAfter)})
            << "key " << press.key;
    }
}

// A row beyond 65535 is found by its place, though the system's own lookup of
// a point gives 16 bits of it.
TEST_F(VirtualListTest, ARightClickAndADoubleClickTakeTheItemUnderThePointerBeyond16Bits) {
    user::RightClick(list, 70001, -1);
    ASSERT_TRUE(WaitUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"click at 70001", "menu at 70001 chose -1"}));

    events.clear();
    user::DoubleClick(list, 140000);
    ASSERT_TRUE(WaitUntil([&] { return !events.empty() && events.back().rfind("double-click", 0) == 0; }));
    EXPECT_EQ(list.ListIndex(), 140000);
    EXPECT_EQ(events.back(), "double-click at 140000");
}

} // namespace
} // namespace tk::testing
