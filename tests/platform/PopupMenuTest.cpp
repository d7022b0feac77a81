// The list's shortcut menu: the context-menu key and a right-click ask for it,
// a right-click first selects the item under the pointer, and ShowPopupMenu
// gives back the item the user chose, or -1 when the menu was dismissed.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

namespace tk::testing {
namespace {

class PopupMenuTest : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        MakeWindow();
        list.Create({&window, {120, 120, 3000, 1500}, 0});
        for (auto item : {u"alpha", u"beta", u"gamma"})
            list.AddItem(item);
        list.onClick = [&] { Record("click at " + std::to_string(list.ListIndex())); };
        list.onContextMenu = [&] {
            const std::int16_t chosen = ShowPopupMenu(list, {u"&First", u"&Second\tShift+Enter", u"&Third"});
            Record("menu at " + std::to_string(list.ListIndex()) + " chose " + std::to_string(chosen));
        };
        window.Show();
        list.SetListIndex(0);
    }
    ListBox list;
};

TEST_F(PopupMenuTest, TheContextMenuKeyOpensTheMenuAndItsChoiceComesBack) {
    for (std::int16_t choice : {2, 0, -1}) {
        events.clear();
        user::ContextMenuKey(list, choice);
        ASSERT_TRUE(WaitUntil([&] { return !events.empty(); })) << "no menu for choice " << choice;
        EXPECT_EQ(events, std::vector<std::string>{"menu at 0 chose " + std::to_string(choice)});
    }
}

TEST_F(PopupMenuTest, ARightClickSelectsTheItemUnderThePointerFirst) {
    user::RightClick(list, 2, 1);
    ASSERT_TRUE(WaitUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"click at 2", "menu at 2 chose 1"}));

    // On the selected item nothing changes before the menu.
    events.clear();
    user::RightClick(list, 2, 0);
    ASSERT_TRUE(WaitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"menu at 2 chose 0"});
}

} // namespace
} // namespace tk::testing
