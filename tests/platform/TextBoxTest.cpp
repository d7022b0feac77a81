// Text boxes: Change after every edit, whoever made it; KeyDown and KeyPress
// with their codes before the box handles the key; texts cut at the first NUL.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

using namespace std::string_literals;

namespace tk::testing {
namespace {

// Creates a single-line box, a read-only area and an editable area, and gives all three the same
// handlers, which log the box's name with each change, key down and key press. A test edits
// through user:: calls or through the box's own methods and compares the whole log, so a missing,
// doubled or misplaced event fails it as well as a wrong text. Setting up text by code raises
// Change too, which is why some tests clear the log before the step they are about.
class TextBoxTest : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        MakeWindow();
        TextBoxArgs single;
        single.parent = &window;
        single.place = {120, 120, 3000, 285};
        box.Create(single);
        // The areas start from the single-line box's arguments and change only what differs. The
        // editable one is moved down by 1600 to 2200, 100 below the end of the read-only one at
        // 600 + 1500.
        TextBoxArgs area = single;
        area.place = {120, 600, 3000, 1500};
        area.tabIndex = 1;
        area.multiLine = area.verticalScroll = area.readOnly = true;
        readOnly.Create(area);
        area.place.top += 1600;
        area.tabIndex = 2;
        area.readOnly = false;
        editable.Create(area);
        for (TextBox* b : {&box, &readOnly, &editable}) {
            const std::string name = b == &box ? "box" : b == &readOnly ? "area" : "editable";
            // The handlers outlive this loop, so the name and the pointer are captured by value.
            // The text is read when the event comes, which shows that the edit is already done by
            // then.
            b->onChange = [this, b, name] { Record(name + " change to " + Narrow(b->Text())); };
            b->onKeyDown = [this, name](std::int16_t& code, std::int16_t shift) {
                Record(name + " keydown " + std::to_string(code) + " shift " + std::to_string(shift));
            };
            b->onKeyPress = [this, name](std::int16_t& code) {
                Record(name + " keypress " + std::to_string(code));
            };
        }
        window.Show();
    }

    // Turns each UTF-16 unit into one char, which keeps ASCII only; other characters come out
    // wrong in the log, so tests with such text compare Text() itself.
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

    TextBox box, readOnly, editable;
};

TEST_F(TextBoxTest, EveryEditRaisesChangeOnce) {
    // KeyDown carries the key and KeyPress the character: a capital C is 67 with shift 1 and then
    // 67, while a small o is key 79 with shift 0 and then character 111.
    user::Type(box, u"Co");
    user::Key(box, key::Back);
    user::Paste(box, u"py");
    box.SetText(u"set");
    box.SetText(u"set"); // the same text again is still an edit
    // Pasting over the selection replaces "set" by "all" in one change; there is no separate entry
    // for an emptied box.
    user::SelectAll(box);
    user::Paste(box, u"all");

    EXPECT_EQ(events,
              (std::vector<std::string>{"box keydown 67 shift 1", "box keypress 67", "box change to C",   //
                                        "box keydown 79 shift 0", "box keypress 111", "box change to Co", //
                                        "box keydown 8 shift 0", "box keypress 8", "box change to C",     //
                                        "box change to Cpy", "box change to set", "box change to set",    //
                                        "box change to all"}));
    EXPECT_EQ(box.Text(), u"all");
}

TEST_F(TextBoxTest, KeysThatChangeNothingRaiseNoChange) {
    user::Key(box, key::Back); // nothing before the caret
    user::Key(box, key::Left);
    user::Key(box, key::Return); // a single-line box takes no line break
    // Back and Enter make characters and so raise KeyPress as well; Left raises only KeyDown. None
    // of the three adds a change.
    EXPECT_EQ(events, (std::vector<std::string>{"box keydown 8 shift 0", "box keypress 8", //
                                                "box keydown 37 shift 0",                  //
                                                "box keydown 13 shift 0", "box keypress 13"}));
    EXPECT_EQ(box.Text(), u"");
}

TEST_F(TextBoxTest, TextsKeepUpToTheFirstNul) {
    // The s suffix carries the NUL and what follows it into SetText, so it is the box that cuts
    // the text. A NUL at the very start leaves an empty text.
    box.SetText(u"ab\0cd"s);
    EXPECT_EQ(box.Text(), u"ab");
    box.SetText(u"\0x"s);
    EXPECT_EQ(box.Text(), u"");
    readOnly.SetText(u"Private Const A = 1\r\n\0tail"s);
    EXPECT_EQ(readOnly.Text(), u"Private Const A = 1\r\n");
}

TEST_F(TextBoxTest, AReadOnlyBoxTakesKeysButOnlyCodeChangesIt) {
    readOnly.SetText(u"kept\r\n");
    events.clear();
    user::Type(readOnly, u"x");
    user::Paste(readOnly, u"pasted");
    EXPECT_EQ(readOnly.Text(), u"kept\r\n");
    // The typed x still reaches both handlers, as key 88 and character 120, though the text stays;
    // the paste leaves no entry at all.
    EXPECT_EQ(events, (std::vector<std::string>{"area keydown 88 shift 0", "area keypress 120"}));
}

// Code replaces the end of the text or adds to it in one edit, the caret
// after it; the box says it took the whole text.
TEST_F(TextBoxTest, ReplaceTailAndAppendTextChangeTheEndAndLeaveTheCaretAfterIt) {
    EXPECT_TRUE(readOnly.SetText(u"one\r\n"));
    // Moves the caret away from the end, so that the position checked after the append can only
    // come from the append.
    readOnly.SetSelStart(0);
    events.clear();
    EXPECT_TRUE(readOnly.AppendText(u"two\r\n\0cut"s));
    EXPECT_EQ(readOnly.Text(), u"one\r\ntwo\r\n");
    // Two lines of five characters each, line breaks included, put the caret at 10; the part after
    // the NUL is not counted.
    EXPECT_EQ(readOnly.SelStart(), 10);
    EXPECT_EQ(events, (std::vector<std::string>{"area change to one\r\ntwo\r\n"}));
    std::u16string lines;
    for (int i = 0; i < 40; ++i)
        lines += u"line\r\n";
    EXPECT_TRUE(readOnly.AppendText(lines));
    EXPECT_GT(readOnly.FirstVisibleLine(), 20) << "the end in view";
    events.clear();
    // The number is how many characters to keep from the start: 3 keeps "one", drops all the lines
    // after it and adds "!", leaving the caret at 4.
    EXPECT_TRUE(readOnly.ReplaceTail(3, u"!"));
    EXPECT_EQ(readOnly.Text(), u"one!");
    EXPECT_EQ(readOnly.SelStart(), 4);
    // Counts outside the text are brought into range: 99 keeps all of "one!" and gives "one!?",
    // and -1 keeps nothing, so the box ends up empty. Each call is still one change.
    EXPECT_TRUE(readOnly.ReplaceTail(99, u"?"));
    EXPECT_TRUE(readOnly.ReplaceTail(-1, u""));
    EXPECT_EQ(readOnly.Text(), u"");
    EXPECT_EQ(events,
              (std::vector<std::string>{"area change to one!", "area change to one!?", "area change to "}));
}

// An editable area takes Enter as a line break; read-only, it takes no key
// until it is editable again.
TEST_F(TextBoxTest, AnEditableAreaTakesEnterAndSetReadOnlySwitchesEditing) {
    editable.SetFocus();
    user::Type(editable, u"a");
    user::Key(editable, key::Return);
    user::Type(editable, u"b");
    EXPECT_EQ(editable.Text(), u"a\r\nb");
    EXPECT_FALSE(editable.ReadOnly());
    editable.SetReadOnly(true);
    EXPECT_TRUE(editable.ReadOnly());
    user::Type(editable, u"x");
    user::Key(editable, key::Return);
    EXPECT_EQ(editable.Text(), u"a\r\nb");
    // Read-only stops the user's keys, not the program. The append also leaves the caret after the
    // c, so the d typed below lands at the end.
    EXPECT_TRUE(editable.AppendText(u"c")) << "code still can";
    editable.SetReadOnly(false);
    user::Type(editable, u"d");
    EXPECT_EQ(editable.Text(), u"a\r\nbcd");
}

TEST_F(TextBoxTest, UnicodeTextSurvivesSetAndTyping) {
    box.SetText(u"\u0416\u00e9\u4e2d");
    // Setting the text leaves the caret at the start; without End the exclamation mark would go in
    // front.
    user::Key(box, key::End);
    user::Type(box, u"!");
    EXPECT_EQ(box.Text(), u"\u0416\u00e9\u4e2d!");
}

} // namespace
} // namespace tk::testing
