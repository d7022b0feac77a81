// What the controls themselves do with a key, after the handlers: the list
// box's paging and ends, the closed drop-down list's arrows, and the text box's
// editing keys and Ctrl+A/C/V/X. One table, run on real controls under Wine and
// on the in-memory toolkit, so the in-memory one does what real controls do.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

namespace tk::testing {
namespace {

struct Stroke {
    std::int16_t key;
    bool shift = false, ctrl = false;
};

class ControlKeysTest : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        MakeWindow();
        list.Create({&window, {120, 120, 3000, 1500}, 0});
        for (int i = 0; i < kItems; ++i)
            list.AddItem(u"item " + std::u16string(1, static_cast<char16_t>(u'a' + i)));
        combo.Create({&window, {3300, 120, 1000, 315}, 1});
        for (const char16_t* item : {u"one", u"two", u"three"})
            combo.AddItem(item);
        combo.onClick = [&] { Record("click at " + std::to_string(combo.ListIndex())); };
        TextBoxArgs t;
        t.parent = &window;
        t.place = {120, 1800, 3000, 285};
        t.tabIndex = 2;
        text.Create(t);
        window.Show();
        ASSERT_TRUE(WaitUntil([&] { return window.IsVisible(); }));
    }

    void Press(Control& control, const std::vector<Stroke>& strokes) {
        for (const Stroke& s : strokes)
            user::Key(control, s.key, s.shift, s.ctrl);
        DoEvents();
    }

    // The rows the list shows whole: End scrolls the last item to the bottom.
    int VisibleRows() {
        list.SetListIndex(0);
        user::Key(list, key::End);
        const int rows = kItems - list.TopIndex();
        list.SetListIndex(0);
        return rows;
    }

    static constexpr int kItems = 26;
    ListBox list;
    ComboBox combo;
    TextBox text;
};

TEST_F(ControlKeysTest, TheListBoxPagesAndGoesToItsEnds) {
    const int rows = VisibleRows();
    ASSERT_GT(rows, 2);
    ASSERT_LT(rows, kItems / 2);
    struct Case {
        int from;
        std::vector<Stroke> keys;
        int to;
    };
    const Case cases[] = {
        {0, {{key::PageDown}}, rows - 1},
        {0, {{key::PageDown}, {key::PageDown}}, 2 * (rows - 1)},
        {kItems - 2, {{key::PageDown}}, kItems - 1},
        {kItems - 1, {{key::PageUp}}, kItems - rows},
        {1, {{key::PageUp}}, 0},
        {10, {{key::Home}}, 0},
        {3, {{key::End}}, kItems - 1},
        {0, {{key::Up}}, 0},
        {kItems - 1, {{key::Down}}, kItems - 1},
    };
    for (const Case& c : cases) {
        list.SetListIndex(static_cast<std::int16_t>(c.from));
        Press(list, c.keys);
        EXPECT_EQ(list.ListIndex(), c.to)
            << "from " << c.from << ", " << c.keys.size() << " key(s) " << c.keys[0].key;
        EXPECT_LE(list.TopIndex(), list.ListIndex()) << "the selection is in view";
        EXPECT_GT(list.TopIndex() + rows, list.ListIndex()) << "the selection is in view";
    }
}

TEST_F(ControlKeysTest, AClosedDropDownListStepsWithTheArrowsAndClicksEachTime) {
    struct Case {
        int from;
        std::int16_t key;
        int to;
    };
    // At an end the list stays, yet real controls still report a change, so
    // Click comes with every step.
    const Case cases[] = {
        {0, key::Down, 1}, {1, key::Right, 2}, {2, key::Down, 2}, {2, key::Up, 1},
        {1, key::Left, 0}, {0, key::Up, 0},    {0, key::End, 2},  {2, key::Home, 0},
    };
    for (const Case& c : cases) {
        combo.SetListIndex(static_cast<std::int16_t>(c.from));
        events.clear();
        Press(combo, {{c.key}});
        EXPECT_EQ(combo.ListIndex(), c.to) << "from " << c.from << " key " << c.key;
        EXPECT_EQ(events, std::vector<std::string>{"click at " + std::to_string(c.to)})
            << "from " << c.from << " key " << c.key;
    }
    events.clear();
    Press(combo, {{'X'}});
    EXPECT_TRUE(events.empty()) << "a letter no item begins with";
}

TEST_F(ControlKeysTest, TheTextBoxEditsCopiesCutsAndPastes) {
    const Stroke ctrlA{'A', false, true}, ctrlC{'C', false, true}, ctrlX{'X', false, true},
        ctrlV{'V', false, true};
    struct Case {
        const char* what;
        std::u16string clipboardBefore;
        std::vector<Stroke> keys;
        std::u16string text, clipboard;
    };
    // Each case starts from "abc" set by code (the caret at its start) and
    // "zz" on the clipboard unless given.
    const Case cases[] = {
        {"Ctrl+A, Ctrl+C copies all", u"zz", {ctrlA, ctrlC}, u"abc", u"abc"},
        {"Ctrl+A, Ctrl+X cuts all", u"zz", {ctrlA, ctrlX}, u"", u"abc"},
        {"Ctrl+A, Ctrl+V replaces all", u"zz", {ctrlA, ctrlV}, u"zz", u"zz"},
        {"Ctrl+V at the caret", u"zz", {ctrlV}, u"zzabc", u"zz"},
        {"End, Ctrl+V", u"Q", {{key::End}, ctrlV}, u"abcQ", u"Q"},
        {"Ctrl+C without a selection copies nothing", u"zz", {ctrlC}, u"abc", u"zz"},
        {"End, Back", u"zz", {{key::End}, {key::Back}}, u"ab", u"zz"},
        {"Delete at the start", u"zz", {{key::Delete}}, u"bc", u"zz"},
        {"Right, Back", u"zz", {{key::Right}, {key::Back}}, u"bc", u"zz"},
        {"End, Left, Delete", u"zz", {{key::End}, {key::Left}, {key::Delete}}, u"ab", u"zz"},
        {"End, Home, Delete", u"zz", {{key::End}, {key::Home}, {key::Delete}}, u"bc", u"zz"},
        {"Shift+letter types a capital", u"zz", {{key::End}, {'Q', true}}, u"abcQ", u"zz"},
    };
    for (const Case& c : cases) {
        clipboard::SetText(c.clipboardBefore);
        text.SetText(u"abc");
        Press(text, c.keys);
        EXPECT_EQ(text.Text(), c.text) << c.what;
        EXPECT_EQ(clipboard::GetText(), c.clipboard) << c.what;
    }
}

} // namespace
} // namespace tk::testing
