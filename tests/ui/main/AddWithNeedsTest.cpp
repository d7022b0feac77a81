// Adding with what an entry needs: the list's shortcut menu and Shift+Enter,
// structures before what contains them, then the constants by enumeration,
// then the entry; nothing collected twice, and the collection following Clear
// and Undo. On a small catalogue whose NEEDS texts are written here.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include "platform/Toolkit.h"

#include <gtest/gtest.h>

namespace {

using quorvel::Form1;

// Declarations: AbortDoc accept Beep CallMsgFilter CommConfigDialog ConfigurePort
// CopyMemory lclose LoadLibrary; types POINT WINDOWPLACEMENT WNDCLASS; constants
// ABE_BOTTOM BN_CLICKED CB_ERR DT_TOP SW_HIDE WM_CLOSE WM_USER (UiTestSupport.h).
// CallMsgFilter names POINT after WINDOWPLACEMENT, which contains it; WNDCLASS's
// two enumerations share SW_HIDE; a name the tables lack is passed over.
uitest::CatalogTexts WithNeeds() {
    auto texts = uitest::SmallCatalog();
    texts[{"TYPES", 101}] = uitest::StoredText({u"Type POINT\n  x As Long\n  y As Long\nEnd Type",
                                                u"Type WINDOWPLACEMENT\n  pt As POINT\nEnd Type",
                                                u"Type WNDCLASS\n  wp As WINDOWPLACEMENT\nEnd Type"});
    texts[{"NEEDS", 100}] =
        uitest::StoredText({u"-", u"-", u"E BEEP_KIND WM_USER DT_TOP", u"T WINDOWPLACEMENT POINT",
                            u"T NOT_CATALOGUED", u"-", u"-", u"-", u"-"});
    texts[{"NEEDS", 101}] = uitest::StoredText(
        {u"-", u"T POINT; E SHOW SW_HIDE", u"T WINDOWPLACEMENT; E STYLE BN_CLICKED SW_HIDE; E SHOW SW_HIDE"});
    return texts;
}

const std::u16string kPoint = u"Private Type POINT\r\n  x As Long\r\n  y As Long\r\nEnd Type\r\n\r\n";
const std::u16string kPlacement = u"Private Type WINDOWPLACEMENT\r\n  pt As POINT\r\nEnd Type\r\n\r\n";
const std::u16string kWndClass = u"Private Type WNDCLASS\r\n  wp As WINDOWPLACEMENT\r\nEnd Type\r\n\r\n";
std::u16string Declare(std::u16string_view name) {
    return u"Private Declare Function " + std::u16string(name) + u" Lib \"k32\" () As Long\r\n\r\n";
}

// The shortcut menu's items.
constexpr std::int16_t kAdd = 0, kWithStructures = 1, kWithConstants = 2;

class AddWithNeeds : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
    }
    void Show(std::int16_t category) {
        if (form.CB1.ListIndex() != category)
            user::Pick(form.CB1, category);
    }
    // Selects an entry and chooses from the list's shortcut menu.
    void Menu(std::int16_t category, std::int16_t position, std::int16_t item) {
        Show(category);
        user::Select(form.LB1, position);
        user::ContextMenuKey(form.LB1, item);
    }
    Form1 form{uitest::FixtureReader(WithNeeds())};
};

TEST_F(AddWithNeeds, TheMenuAddsTheStructuresEachBeforeWhatContainsItThenTheEntry) {
    Menu(0, 3, kWithStructures); // CallMsgFilter
    EXPECT_EQ(form.Text1.Text(), kPoint + kPlacement + Declare(u"CallMsgFilter"));
}

TEST_F(AddWithNeeds, ConstantsComeGroupedByEnumerationEachOnceBeforeTheEntry) {
    Menu(2, 2, kWithConstants); // WNDCLASS: its own enumerations, then those of WINDOWPLACEMENT
    // The constants one Add brings stand together, the empty line after the last.
    EXPECT_EQ(form.Text1.Text(), kPoint + kPlacement + u"Private Const BN_CLICKED = 0\r\n" +
                                     u"Private Const SW_HIDE = 0\r\n\r\n" + kWndClass);
    // Without constants, a declaration that only takes an enumeration comes alone.
    user::Click(form.Command3);
    Menu(0, 2, kWithStructures);
    EXPECT_EQ(form.Text1.Text(), Declare(u"Beep"));
}

TEST_F(AddWithNeeds, ShiftEnterInTheSearchBoxOrTheListAddsWithTheStructures) {
    form.Text2.SetFocus();
    user::Type(form.Text2, u"Ca");
    ASSERT_EQ(form.LB1.ListIndex(), 3);
    user::Key(form.Text2, tk::key::Return, /*shift*/ true);
    const std::u16string once = kPoint + kPlacement + Declare(u"CallMsgFilter");
    EXPECT_EQ(form.Text1.Text(), once);

    // In the list; plain Enter then adds the entry alone, as ever.
    Show(2);
    user::Select(form.LB1, 2);
    user::Key(form.LB1, tk::key::Return, /*shift*/ true);
    EXPECT_EQ(form.Text1.Text(), once + kWndClass) << "POINT and WINDOWPLACEMENT are there already";
    user::Key(form.LB1, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), once + kWndClass) << "collected already";
    EXPECT_EQ(form.StatusLine.Caption(), u"WNDCLASS is collected already.");
    user::Key(form.LB1, tk::key::Return, /*shift*/ true);
    EXPECT_EQ(form.StatusLine.Caption(), u"WNDCLASS and the structures it needs are collected already.");
}

TEST_F(AddWithNeeds, NothingTwiceAndTheCollectionFollowsClearAndUndo) {
    Menu(0, 3, kWithStructures);
    const std::u16string once = form.Text1.Text();
    Menu(0, 3, kWithStructures);
    EXPECT_EQ(form.Text1.Text(), once) << "the second time adds nothing";
    // With its constants: only those, the rest is there.
    Menu(0, 3, kWithConstants);
    EXPECT_EQ(form.Text1.Text(), once + u"Private Const SW_HIDE = 0\r\n\r\n");

    // A structure added by Add counts as collected too.
    user::Click(form.Command3);
    Menu(2, 0, kAdd);
    Menu(0, 3, kWithStructures);
    EXPECT_EQ(form.Text1.Text(), kPoint + kPlacement + Declare(u"CallMsgFilter"));

    // Undo takes the whole step back, and with it what it collected.
    form.Text2.SetFocus();
    user::Key(form.Text2, 'Z', false, /*ctrl*/ true);
    EXPECT_EQ(form.Text1.Text(), kPoint);
    Menu(0, 3, kWithStructures);
    EXPECT_EQ(form.Text1.Text(), kPoint + kPlacement + Declare(u"CallMsgFilter"));

    // After Clear everything may come again; Undo of the Clear brings the collection back.
    user::Click(form.Command3);
    user::Key(form.Text2, 'Z', false, /*ctrl*/ true);
    Menu(0, 3, kWithStructures);
    EXPECT_EQ(form.Text1.Text(), kPoint + kPlacement + Declare(u"CallMsgFilter"));
    user::Click(form.Command3);
    Menu(0, 3, kWithStructures);
    EXPECT_EQ(form.Text1.Text(), kPoint + kPlacement + Declare(u"CallMsgFilter"));
}

TEST_F(AddWithNeeds, TheScopeKeywordAndADismissedMenu) {
    user::Click(form.Option1.Element(1));
    Menu(0, 3, kWithStructures);
    std::u16string expected = kPoint + kPlacement + Declare(u"CallMsgFilter");
    for (std::size_t at; (at = expected.find(u"Private ")) != std::u16string::npos;)
        expected.replace(at, 8, u"Public ");
    EXPECT_EQ(form.Text1.Text(), expected);

    Menu(0, 0, -1);
    EXPECT_EQ(form.Text1.Text(), expected) << "Esc adds nothing";
    // A right-click on another name selects it and adds it from its menu.
    user::RightClick(form.LB1, 4, kWithStructures);
    EXPECT_EQ(form.LB1.ListIndex(), 4);
    EXPECT_EQ(form.Text1.Text(),
              expected + u"Public Declare Function CommConfigDialog Lib \"k32\" () As Long\r\n\r\n");
}

} // namespace
