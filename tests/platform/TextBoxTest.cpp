// Text boxes: Change after every edit, whoever made it; KeyDown and KeyPress
// with their codes before the box handles the key; texts cut at the first NUL.
#include "tests/platform/ContractFixture.h"
#include "tests/toolkit/User.h"

using namespace std::string_literals;

namespace tk::testing {
namespace {

class TextBoxTest : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        MakeWindow();
        TextBoxArgs single;
        single.parent = &window;
        single.place = {120, 120, 3000, 285};
        box.Create(single);
        TextBoxArgs area = single;
        area.place = {120, 600, 3000, 1500};
        area.tabIndex = 1;
        area.multiLine = area.verticalScroll = area.readOnly = true;
        readOnly.Create(area);
        for (TextBox* b : {&box, &readOnly}) {
            const std::string name = b == &box ? "box" : "area";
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

    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

    TextBox box, readOnly;
};

TEST_F(TextBoxTest, EveryEditRaisesChangeOnce) {
    user::Type(box, u"Co");
    user::Key(box, key::Back);
    user::Paste(box, u"py");
    box.SetText(u"set");
    box.SetText(u"set"); // the same text again is still an edit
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
    EXPECT_EQ(events, (std::vector<std::string>{"box keydown 8 shift 0", "box keypress 8", //
                                                "box keydown 37 shift 0",                  //
                                                "box keydown 13 shift 0", "box keypress 13"}));
    EXPECT_EQ(box.Text(), u"");
}

TEST_F(TextBoxTest, TextsKeepUpToTheFirstNul) {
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
    EXPECT_EQ(events, (std::vector<std::string>{"area keydown 88 shift 0", "area keypress 120"}));
}

TEST_F(TextBoxTest, UnicodeTextSurvivesSetAndTyping) {
    box.SetText(u"\u0416\u00e9\u4e2d");
    user::Key(box, key::End);
    user::Type(box, u"!");
    EXPECT_EQ(box.Text(), u"\u0416\u00e9\u4e2d!");
}

} // namespace
} // namespace tk::testing
