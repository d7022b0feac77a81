// The search's other ways of finding: part of a name (the check box "Part of
// name", Alt+P, or a leading "*"), a constant by its value, a declaration by
// its export; blanks around the text ignored in every way; odd input answered
// with a word; the status line's preview of the line Add really adds and the
// details line of what the selected entry is.
#include "UiTestSupport.h"
#include "tests/catalogue/ProgramCatalog.h"
#include "tests/toolkit/User.h"

#include "catalogue/NameSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvel::Form1;

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// The list's names, joined by blanks.
std::string Listed(const Form1& form) {
    std::string names;
    for (const std::u16string& item : uitest::ItemsOf(form.LB1))
        names += (names.empty() ? "" : " ") + Narrow(item);
    return names;
}

std::string Selected(const Form1& form) {
    const std::int32_t at = form.LB1.ListIndex();
    return at < 0 ? "(none)" : Narrow(form.LB1.List(at));
}

class SearchModes : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
        form.Text2.SetFocus();
    }
    void Search(std::u16string_view text) {
        user::SelectAll(form.Text2);
        if (text.empty())
            user::Key(form.Text2, tk::key::Back);
        else
            user::Paste(form.Text2, text);
    }
    std::string Status() const { return Narrow(form.StatusLine.Caption()); }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalogWithDetails())};
};

// Declarations: AbortDoc, accept, Beep, CallMsgFilter, CommConfigDialog,
// ConfigurePort, CopyMemory, lclose, LoadLibrary.
TEST_F(SearchModes, PartOfANameListsOnlyTheNamesHoldingItAndAddsTheOneSelected) {
    user::Key(form.Text2, 'P', false, false, /*alt*/ true);
    ASSERT_TRUE(form.Check1.Value());
    EXPECT_TRUE(form.Text2.HasFocus()) << "Alt+P leaves the focus in the search box";
    user::Type(form.Text2, u"fig");
    EXPECT_EQ(Listed(form), "CommConfigDialog ConfigurePort");
    EXPECT_EQ(Selected(form), "CommConfigDialog");
    EXPECT_EQ(Status(),
              "2 names contain \"fig\"  |  Private Declare Function CommConfigDialog Lib \"k32\" () As Long");
    user::Key(form.Text2, tk::key::Down);
    user::Key(form.Text2, tk::key::Return); // the entry listed, not the one at that place in the kind
    EXPECT_EQ(form.Text1.Text(), u"Private Declare Function ConfigurePort Lib \"k32\" () As Long\r\n\r\n");

    user::Type(form.Text2, u"x");
    EXPECT_EQ(Listed(form), "");
    EXPECT_EQ(Status(), "No name contains \"figx\"");
    user::Key(form.Text2, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"Private Declare Function ConfigurePort Lib \"k32\" () As Long\r\n\r\n");

    // Back to the beginning of names: the whole kind again.
    user::Key(form.Text2, tk::key::Back);
    user::Click(form.Check1);
    EXPECT_FALSE(form.Check1.Value());
    EXPECT_EQ(form.LB1.ListCount(), 9);
    EXPECT_EQ(Selected(form), "(none)");
    EXPECT_EQ(Status(), "9 names  |  No name begins with \"fig\"");
}

TEST_F(SearchModes, ALeadingStarSearchesPartOfTheNameAndACategoryChangeKeepsTheWay) {
    Search(u" * o ");
    EXPECT_EQ(Listed(form), "AbortDoc CommConfigDialog ConfigurePort CopyMemory lclose LoadLibrary");
    EXPECT_EQ(Status().substr(0, 24), "6 names contain \"o\"  |  ");
    EXPECT_FALSE(form.Check1.Value()) << "the star does not change the box";
    Search(u"*");
    EXPECT_EQ(form.LB1.ListCount(), 9);
    EXPECT_EQ(Selected(form), "AbortDoc");
    Search(u"*_C");
    user::Pick(form.CB1, 1); // ABE_BOTTOM BN_CLICKED CB_ERR DT_TOP SW_HIDE WM_CLOSE WM_USER
    EXPECT_EQ(Listed(form), "BN_CLICKED WM_CLOSE");
    user::Pick(form.CB1, 2);
    EXPECT_EQ(Listed(form), "");
    EXPECT_EQ(Status(), "No name contains \"_C\"");
    Search(u"");
    EXPECT_EQ(form.LB1.ListCount(), 3);
}

TEST_F(SearchModes, ANumberInTheConstantsListsTheConstantsOfThatValue) {
    user::Pick(form.CB1, 1);
    form.Text2.SetFocus();
    const struct {
        const char16_t* text;
        const char* listed;
        const char* status;
    } cases[] = {
        {u"0", "BN_CLICKED DT_TOP SW_HIDE", "3 constants of value 0 = &H0"},
        {u"-1", "CB_ERR", "1 constant of value -1 = &HFFFFFFFF"},
        {u"4294967295", "CB_ERR", "1 constant of value -1 = &HFFFFFFFF"},
        {u"&H10", "WM_CLOSE", "1 constant of value 16 = &H10"},
        {u"\t0x400 ", "WM_USER", "1 constant of value 1024 = &H400"},
        {u"7", "", "No constant has the value 7 = &H7"},
        {u"&H100000000", "", "\"&H100000000\" does not fit in 32 bits: no constant has that value"},
        {u"-2147483649", "", "\"-2147483649\" does not fit in 32 bits: no constant has that value"},
        {u"12x", "", "\"12x\" is not a number: type it as 1400, -1, &H80070005 or 0x80070005"},
        {u"*0", "BN_CLICKED DT_TOP SW_HIDE", "3 constants of value 0"}, // a number is a value, either way
    };
    for (const auto& c : cases) {
        Search(c.text);
        EXPECT_EQ(Listed(form), c.listed) << Narrow(c.text);
        EXPECT_EQ(Status().substr(0, std::string(c.status).size()), c.status) << Narrow(c.text);
        EXPECT_EQ(Selected(form),
                  *c.listed ? std::string(c.listed).substr(0, std::string(c.listed).find(' ')) : "(none)");
    }
    Search(u"&H10");
    user::Key(form.Text2, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"Private Const WM_CLOSE = &H10\r\n\r\n");
    Search(u"&H100000000");
    user::Key(form.Text2, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"Private Const WM_CLOSE = &H10\r\n\r\n") << "a miss adds nothing";

    // Names never begin with a digit: elsewhere a number says where it finds something.
    user::Pick(form.CB1, 0);
    EXPECT_EQ(Status(),
              "9 names  |  No name begins with \"&H100000000\": a number finds the constants of that "
              "value, under \"Constants\"");
}

// Blanks and tabs around the text count for nothing; text pasted with line
// breaks is searched by its first line; very long text, punctuation and
// characters outside ASCII find nothing and say why, in every way of finding.
TEST_F(SearchModes, OddInputIsSearchedSoundlyAndAnsweredWithAWord) {
    Search(u"  \tBeep\t ");
    EXPECT_EQ(Selected(form), "Beep");
    Search(u"Beep\r\nCopyMemory\r\n");
    EXPECT_EQ(Selected(form), "Beep");
    EXPECT_NE(Status().find("only the first line of the search text is searched"), std::string::npos);
    Search(u"\u00c4rger");
    EXPECT_EQ(Status(),
              "9 names  |  No name begins with \"?rger\": names hold only letters, digits and underscores");
    Search(u"*\u00e9");
    EXPECT_EQ(Status(), "No name contains \"?\": names hold only letters, digits and underscores");

    const std::u16string longText(100000, u'C');
    for (const std::u16string& text :
         std::vector<std::u16string>{longText, u"*" + longText, u"Be!?(", u"*!?"}) {
        Search(text);
        EXPECT_EQ(Selected(form), "(none)");
        const std::string status = Status();
        EXPECT_LT(status.size(), 200u) << "the text is quoted cut";
        EXPECT_NE(status.find("No name"), std::string::npos) << status;
        user::Key(form.Text2, tk::key::Return);
        EXPECT_EQ(form.Text1.Text(), u"");
    }
    user::Pick(form.CB1, 1);
    Search(std::u16string(5000, u'9'));
    EXPECT_NE(Status().find("does not fit in 32 bits"), std::string::npos);
}

// The details line: what the selected entry is, in the dialect chosen.
TEST_F(SearchModes, TheDetailsLineSaysWhatTheSelectedEntryIs) {
    EXPECT_EQ(form.DetailsLine.Caption(), u"");
    Search(u"Beep");
    EXPECT_EQ(
        Narrow(form.DetailsLine.Caption()),
        "k32.dll, export Beep, Windows 2000 and later, declared in winbase.h  |  F1: its documentation");
    user::Pick(form.CB1, 1);
    form.Text2.SetFocus();
    Search(u"sw_hide");
    EXPECT_EQ(
        Narrow(form.DetailsLine.Caption()),
        "Value 0 = &H0, in the enumeration SHOW_WINDOW_CMD, declared in winuser.h  |  F1: its documentation");
    user::Pick(form.CB1, 2);
    form.Text2.SetFocus();
    Search(u"WNDCLASS");
    user::Pick(form.CB2, 2); // VBA 7
    EXPECT_EQ(
        Narrow(form.DetailsLine.Caption()),
        "Size in VBA 7: 40 bytes in 32-bit Office, 72 bytes in 64-bit Office, declared in winuser.h  |  F1: "
        "its documentation");
    Search(u"x");
    EXPECT_EQ(form.DetailsLine.Caption(), u"");
}

// On our catalogue: error 1400 by its number, part of a name against a plain
// walk, a declaration by its export, and the status line's preview of what
// Add really adds in VBA 7 and VB.NET x64.
TEST(SearchModesOurCatalogue, ValuesPartsExportsAndTheLineAddAdds) {
    uitest::ResetOutsideWorld();
    Form1 form{quorvel::testing::ReadProgramCatalogBytes};
    form.Start();
    form.Text2.SetFocus();
    const auto search = [&](std::u16string_view text) {
        user::SelectAll(form.Text2);
        user::Paste(form.Text2, text);
    };

    search(u"*WindowText");
    const std::vector<std::u16string> listed = uitest::ItemsOf(form.LB1);
    std::vector<std::u16string> walked;
    for (const std::u16string& name : uitest::NamesOf(form.catalog, quorvel::Category::Declarations))
        if (quorvel::ContainsFolded(Narrow(name), u"windowtext"))
            walked.push_back(name);
    EXPECT_EQ(listed, walked);
    ASSERT_GT(listed.size(), 3u);
    const std::string count = std::to_string(listed.size()) + " names contain \"WindowText\"  |  ";
    EXPECT_EQ(Narrow(form.StatusLine.Caption()).substr(0, count.size()), count);

    // No entry is named RtlZeroMemory: its export finds ZeroMemory. A name that is an
    // entry's and another's export (SendMessageA, SendMessage's) finds its own entry.
    search(u"RtlZeroMemory");
    EXPECT_EQ(Selected(form), "ZeroMemory");
    EXPECT_NE(
        Narrow(form.StatusLine.Caption()).find("|  export RtlZeroMemory  |  Private Declare Sub ZeroMemory"),
        std::string::npos);
    search(u"SendMessageA");
    EXPECT_EQ(Selected(form), "SendMessageA");

    user::Pick(form.CB1, 1);
    form.Text2.SetFocus();
    search(u"1400");
    EXPECT_EQ(Selected(form), "ERROR_INVALID_WINDOW_HANDLE");
    EXPECT_EQ(Narrow(form.DetailsLine.Caption()).substr(0, 18), "Value 1400 = &H578");
    user::Key(form.Text2, tk::key::Return);
    EXPECT_EQ(form.Text1.Text(), u"Private Const ERROR_INVALID_WINDOW_HANDLE = 1400\r\n\r\n");

    // An #If Win64 block, a structure under its attribute line: the line with the keyword.
    const struct {
        std::int16_t category, dialect;
        std::u16string_view textBegins, statusShows;
    } previews[] = {{0, 2, u"#If Win64 Then", u"Private Declare PtrSafe "},
                    {2, 3, u"<Runtime.InteropServices.StructLayout", u"Private Structure "}};
    for (const auto& p : previews) {
        user::Pick(form.CB1, p.category);
        user::Pick(form.CB2, p.dialect);
        const auto kind = static_cast<quorvel::Category>(p.category);
        std::int32_t at = 0;
        while (form.catalog.EntryText(kind, at, static_cast<quorvel::Dialect>(p.dialect))
                   .rfind(p.textBegins, 0) != 0)
            ++at;
        ASSERT_LT(at, form.catalog.Count(kind));
        user::Select(form.LB1, at);
        const std::u16string status = form.StatusLine.Caption();
        EXPECT_EQ(status.substr(status.find(u"  |  ") + 5, p.statusShows.size()), p.statusShows)
            << Narrow(status);
    }
}

} // namespace
