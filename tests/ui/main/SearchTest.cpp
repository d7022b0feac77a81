// Find-as-you-type in the search box and Up and Down stepping the name list.
// The search selects the first name, in table order, that begins with the
// search text (ASCII case ignored), found through the shown table's letter
// index every time.
#include "UiTestSupport.h"
#include "tests/catalogue/ProgramCatalog.h"
#include "tests/toolkit/User.h"

#include "catalogue/CatalogText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using quorvel::Form1;

std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// The selected name, or "(none)".
std::string Selected(const Form1& form) {
    const std::int16_t position = form.LB1.ListIndex();
    return position < 0 ? "(none)" : Narrow(form.LB1.List(position));
}

class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
        form.Text2.SetFocus();
    }
    void DeleteAll() {
        user::SelectAll(form.Text2);
        user::Key(form.Text2, tk::key::Back);
    }
    Form1 form{uitest::FixtureReader(uitest::SmallCatalog())};
};

struct Typing {
    const char16_t* text;
    std::vector<const char*> selectedAfterEachKey;
};

void PrintTo(const Typing& typing, std::ostream* out) {
    *out << '"' << Narrow(typing.text) << '"';
}

class TypingLetterByLetter : public Search, public ::testing::WithParamInterface<Typing> {};

// Declarations: AbortDoc, accept, Beep, CallMsgFilter, CommConfigDialog,
// ConfigurePort, CopyMemory, lclose, LoadLibrary.
TEST_P(TypingLetterByLetter, SelectsTheFirstNameBeginningWithTheTextSoFar) {
    const Typing& typing = GetParam();
    const std::u16string text = typing.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        user::Type(form.Text2, text.substr(i, 1));
        EXPECT_EQ(Selected(form), typing.selectedAfterEachKey[i])
            << "after " << Narrow(text.substr(0, i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(SmallCatalog, TypingLetterByLetter,
                         ::testing::Values(
                             // "Config" occurs inside CommConfigDialog, but ConfigurePort begins with it.
                             Typing{u"Config",
                                    {"CallMsgFilter", "CommConfigDialog", "ConfigurePort", "ConfigurePort",
                                     "ConfigurePort", "ConfigurePort"}},
                             Typing{u"cONFIGURE",
                                    {"CallMsgFilter", "CommConfigDialog", "ConfigurePort", "ConfigurePort",
                                     "ConfigurePort", "ConfigurePort", "ConfigurePort", "ConfigurePort",
                                     "ConfigurePort"}},
                             // The first mark of a letter in either case starts its group.
                             Typing{u"ac", {"AbortDoc", "accept"}},
                             // "l" and "L" are two runs; the text's case picks neither.
                             Typing{u"Lo", {"lclose", "LoadLibrary"}}, Typing{u"lc", {"lclose", "lclose"}},
                             // A text no name begins with leaves nothing selected.
                             Typing{u"Bex", {"Beep", "Beep", "(none)"}},
                             Typing{u"Cox", {"CallMsgFilter", "CommConfigDialog", "(none)"}}));

TEST_F(Search, DeletingTheTextSelectsTheFirstNameAndTheNextLetterJumpsAfresh) {
    user::Type(form.Text2, u"Con");
    user::Key(form.Text2, tk::key::Back); // "Co": the selection moves back up
    EXPECT_EQ(Selected(form), "CommConfigDialog");
    DeleteAll();
    EXPECT_EQ(form.Text2.Text(), u"");
    EXPECT_EQ(form.LB1.ListIndex(), 0);
    user::Type(form.Text2, u"l");
    EXPECT_EQ(Selected(form), "lclose");
}

class NoNameCarries : public Search, public ::testing::WithParamInterface<const char16_t*> {};

// A first character no name begins with leaves nothing selected, alone or
// followed by more, whatever was selected before; Enter and the button then
// add nothing.
TEST_P(NoNameCarries, NothingIsSelectedAndNothingIsAdded) {
    user::Select(form.LB1, 2); // Beep
    form.Text2.SetFocus();
    const std::u16string text = GetParam();
    for (std::size_t i = 0; i < text.size(); ++i) {
        user::Type(form.Text2, text.substr(i, 1));
        EXPECT_EQ(Selected(form), "(none)") << "after " << Narrow(text.substr(0, i + 1));
    }
    user::Key(form.Text2, tk::key::Return);
    user::Click(form.Command4);
    EXPECT_EQ(form.Text1.Text(), u"");
}

INSTANTIATE_TEST_SUITE_P(SmallCatalog, NoNameCarries,
                         ::testing::Values(u"1B", u"_a", u"Zz", u"\u00C4b", u"\u00E1c", u"(Be"));

// A longer text that only begins like a name selects nothing: Enter must not
// add the name it began with.
TEST_F(Search, ATextLongerThanEveryNameSelectsNothingAndEnterAddsNothing) {
    for (const char16_t* text : {u"BeepBeep", u"Be ep", u"LoadLibraryA"}) {
        user::SelectAll(form.Text2);
        user::Paste(form.Text2, u"Beep");
        ASSERT_EQ(Selected(form), "Beep");
        user::SelectAll(form.Text2);
        user::Paste(form.Text2, text);
        EXPECT_EQ(Selected(form), "(none)") << Narrow(text);
        user::Key(form.Text2, tk::key::Return);
        EXPECT_EQ(form.Text1.Text(), u"") << Narrow(text);
    }
    // Typed one key at a time, the last key is the miss.
    DeleteAll();
    user::Type(form.Text2, u"Beepx");
    EXPECT_EQ(Selected(form), "(none)");
    user::Key(form.Text2, tk::key::Back);
    EXPECT_EQ(Selected(form), "Beep");
}

TEST_F(Search, PastingAWholeNameSelectsIt) {
    user::Paste(form.Text2, u"LoadLibrary");
    EXPECT_EQ(Selected(form), "LoadLibrary");
    user::SelectAll(form.Text2);
    user::Paste(form.Text2, u"abortdoc");
    EXPECT_EQ(Selected(form), "AbortDoc");
}

// After a letter jump into one group, a pasted text of another letter is
// looked up in its own group.
TEST_F(Search, APastedTextAfterALetterJumpFindsItsOwnGroup) {
    user::Pick(form.CB1, 1); // ABE_BOTTOM BN_CLICKED CB_ERR DT_TOP SW_HIDE WM_CLOSE WM_USER
    form.Text2.SetFocus();
    user::Type(form.Text2, u"W");
    EXPECT_EQ(Selected(form), "WM_CLOSE");
    user::SelectAll(form.Text2);
    user::Paste(form.Text2, u"bn_cl");
    EXPECT_EQ(Selected(form), "BN_CLICKED");
}

// A category change looks the search text up in the new list at once; the
// letter found in the constants lies beyond the end of the types table, so
// the types' own group must be searched.
TEST_F(Search, ACategoryChangeSearchesTheNewListAgain) {
    user::Pick(form.CB1, 1);
    form.Text2.SetFocus();
    user::Type(form.Text2, u"W");
    ASSERT_EQ(form.LB1.ListIndex(), 5); // WM_CLOSE

    user::Pick(form.CB1, 2); // POINT WINDOWPLACEMENT WNDCLASS
    EXPECT_EQ(Selected(form), "WINDOWPLACEMENT");
    EXPECT_EQ(form.Text2.Text(), u"W");
    form.Text2.SetFocus();
    user::Type(form.Text2, u"N");
    EXPECT_EQ(Selected(form), "WNDCLASS");

    // A text the types do not carry finds nothing there; back in the
    // constants it is found at once.
    user::SelectAll(form.Text2);
    user::Paste(form.Text2, u"BN");
    EXPECT_EQ(Selected(form), "(none)");
    user::Pick(form.CB1, 1);
    EXPECT_EQ(Selected(form), "BN_CLICKED");
    user::Pick(form.CB1, 0); // no declaration begins with BN
    EXPECT_EQ(Selected(form), "(none)");
    form.Text2.SetFocus();
    user::Key(form.Text2, tk::key::Back);
    EXPECT_EQ(Selected(form), "Beep");

    // An empty search box leaves the new list without a selection.
    DeleteAll();
    user::Pick(form.CB1, 2);
    EXPECT_EQ(Selected(form), "(none)");
}

struct Step {
    std::int16_t selectedBefore; // -1: nothing
    std::int16_t key;
    bool shift;
    std::int16_t selectedAfter;
};

class Stepping : public Search, public ::testing::WithParamInterface<Step> {};

TEST_P(Stepping, UpAndDownStepTheListWhileTheFocusStaysInTheSearchBox) {
    const Step& step = GetParam();
    const std::int16_t last = static_cast<std::int16_t>(form.LB1.ListCount() - 1);
    const auto position = [last](std::int16_t p) { return p == 99 ? last : p; };
    if (step.selectedBefore >= 0)
        user::Select(form.LB1, position(step.selectedBefore));
    form.Text2.SetFocus();
    user::Key(form.Text2, step.key, step.shift);
    EXPECT_EQ(form.LB1.ListIndex(), position(step.selectedAfter));
    EXPECT_TRUE(form.Text2.HasFocus());
    EXPECT_EQ(form.Text2.Text(), u"");
}

// 99 stands for the last position.
INSTANTIATE_TEST_SUITE_P(SmallCatalog, Stepping,
                         ::testing::Values(Step{-1, tk::key::Down, false, 0},
                                           Step{-1, tk::key::Up, false, -1}, Step{0, tk::key::Up, false, 0},
                                           Step{99, tk::key::Down, false, 99},
                                           Step{3, tk::key::Down, false, 4}, Step{3, tk::key::Up, false, 2},
                                           Step{3, tk::key::Down, true, 4}, Step{3, tk::key::Up, true, 2}));

TEST_F(Search, AfterSteppingTheNextKeySearchesFromTheGroupAgain) {
    user::Type(form.Text2, u"C");
    user::Key(form.Text2, tk::key::Down);
    user::Key(form.Text2, tk::key::Down);
    user::Key(form.Text2, tk::key::Down);
    ASSERT_EQ(Selected(form), "CopyMemory");
    user::Type(form.Text2, u"o");
    EXPECT_EQ(Selected(form), "CommConfigDialog");
}

// On our catalogue, every table: a sample of names and their beginnings, each
// pasted into the box, selects the first name in table order that begins with
// it, found here by a plain walk from the top.
TEST(SearchOurCatalogue, EveryTableFindsTheFirstNameBeginningWithThePastedText) {
    uitest::ResetOutsideWorld();
    Form1 form{quorvel::testing::ReadProgramCatalogBytes};
    form.Start();
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    const auto firstBeginningWith = [&](const quorvel::EntryTable& table, std::u16string_view prefix) {
        for (const quorvel::CatalogEntry& entry : table) {
            const std::u16string_view name = entry.Name;
            bool begins = name.size() >= prefix.size();
            for (std::size_t i = 0; begins && i < prefix.size(); ++i)
                begins = fold(name[i]) == fold(prefix[i]);
            if (begins)
                return static_cast<int>(&entry - table.data());
        }
        return -1;
    };
    for (std::int16_t category = 0; category < 3; ++category) {
        user::Pick(form.CB1, category);
        const quorvel::EntryTable table =
            uitest::TableOf(form.catalog, static_cast<quorvel::Category>(category));
        const std::size_t stride = table.size() / 40 + 1;
        for (std::size_t p = 0; p < table.size(); p += stride) {
            const std::u16string name = uitest::Shown(table[p].Name);
            for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{4}, name.size()}) {
                if (name.empty() || length > name.size())
                    continue;
                std::u16string prefix = name.substr(0, length);
                if (p % 2 == 1) // the other case
                    for (char16_t& c : prefix)
                        c = fold(c) != c ? fold(c)
                                         : (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
                user::SelectAll(form.Text2);
                user::Paste(form.Text2, prefix);
                EXPECT_EQ(form.LB1.ListIndex(), firstBeginningWith(table, prefix))
                    << "category " << category << ", text " << Narrow(prefix);
            }
        }
    }
}

} // namespace

namespace {

// Page Up and Page Down move the selection by a page of the list, as the
// list's own keys do; Ctrl+Home and Ctrl+End go to the first and last name;
// the focus stays in the search box and its text is untouched.
TEST(SearchPaging, ThePageKeysAndCtrlHomeAndEndMoveTheSelectionFromTheSearchBox) {
    uitest::ResetOutsideWorld();
    quorvel::Form1 form{quorvel::testing::ReadProgramCatalogBytes};
    form.Start();
    form.Text2.SetFocus();
    const int page = form.LB1.VisibleRows() - 1;
    const int last = form.LB1.ListCount() - 1;
    ASSERT_GT(page, 0);
    ASSERT_GT(last, 3 * page);
    struct Press {
        std::int16_t key;
        bool ctrl;
        int selectedAfter;
    };
    const Press presses[] = {
        {tk::key::PageDown, false, page}, // from nothing: the foot of the first page
        {tk::key::PageDown, false, 2 * page},
        {tk::key::PageUp, false, page},
        {tk::key::PageUp, false, 0},
        {tk::key::PageUp, false, 0},
        {tk::key::End, true, last},
        {tk::key::PageDown, false, last},
        {tk::key::Home, false, last}, // Home alone moves the caret only
        {tk::key::PageUp, false, last - page},
        {tk::key::Home, true, 0},
        {tk::key::End, false, 0},
    };
    for (const Press& press : presses) {
        user::Key(form.Text2, press.key, false, press.ctrl);
        EXPECT_EQ(form.LB1.ListIndex(), press.selectedAfter)
            << "key " << press.key << (press.ctrl ? " with Ctrl" : "");
        EXPECT_TRUE(form.Text2.HasFocus());
        const int top = form.LB1.TopIndex();
        EXPECT_LE(top, form.LB1.ListIndex());
        EXPECT_LT(form.LB1.ListIndex(), top + form.LB1.VisibleRows()) << "the selection is in view";
    }
    EXPECT_EQ(form.Text2.Text(), u"");

    // From a search hit, a page further; the status line follows.
    user::Type(form.Text2, u"Get");
    const int hit = form.LB1.ListIndex();
    ASSERT_GE(hit, 0);
    user::Key(form.Text2, tk::key::PageDown);
    EXPECT_EQ(form.LB1.ListIndex(), hit + page);
    EXPECT_NE(form.StatusLine.Caption().find(form.LB1.List(static_cast<std::int16_t>(hit + page))),
              std::u16string::npos);
    EXPECT_EQ(form.Text2.Text(), u"Get");
}

} // namespace

namespace {

// A name the shown category lacks may be in another: the status line says
// which, and Ctrl+Tab in the search box shows that category with the name
// selected, the focus and the text left as they were. A name that only
// begins with the text leads there too when the shown category has none.
TEST(SearchLeads, AMissNamesTheCategoryThatHoldsTheNameAndCtrlTabShowsIt) {
    uitest::ResetOutsideWorld();
    quorvel::Form1 form{quorvel::testing::ReadProgramCatalogBytes};
    form.Start();
    const struct {
        std::int16_t from;
        const char16_t* typed;
        const char16_t* said;
        std::int16_t to;
        const char16_t* selected;
    } cases[] = {
        {0, u"GWL_STYLE", u"No name begins with \"GWL_STYLE\"  |  GWL_STYLE is a constant: Ctrl+Tab shows it",
         1, u"GWL_STYLE"},
        {0, u"rect", u"RECT is a structure type: Ctrl+Tab shows it  |  Private Declare Function Rectangle", 2,
         u"RECT"},
        {2, u"MAX_PATH", u"MAX_PATH is a constant: Ctrl+Tab shows it", 1, u"MAX_PATH"},
        {1, u"GetTickCount", u"GetTickCount is a declaration: Ctrl+Tab shows it", 0, u"GetTickCount"},
        {2, u"WM_SETT", u"No name begins with \"WM_SETT\"; names under \"Constants\" do: Ctrl+Tab shows them",
         1, u"WM_SETTEXT"},
    };
    for (const auto& c : cases) {
        if (form.CB1.ListIndex() != c.from)
            user::Pick(form.CB1, c.from);
        form.Text2.SetFocus();
        user::SelectAll(form.Text2);
        user::Type(form.Text2, c.typed);
        const std::u16string status = form.StatusLine.Caption();
        EXPECT_NE(status.find(c.said), std::u16string::npos) << Narrow(status);
        user::Key(form.Text2, tk::key::Tab, false, /*ctrl*/ true);
        EXPECT_EQ(form.CB1.ListIndex(), c.to) << Narrow(c.typed);
        EXPECT_EQ(form.LB1.List(form.LB1.ListIndex()), c.selected);
        EXPECT_TRUE(form.Text2.HasFocus());
        EXPECT_EQ(form.Text2.Text(), c.typed);
        EXPECT_EQ(form.StatusLine.Caption().find(u"Ctrl+Tab"), std::u16string::npos) << "found here";
    }
    // A name the shown category holds leads nowhere; Ctrl+Tab then is no lead.
    user::Pick(form.CB1, 0);
    user::SelectAll(form.Text2);
    user::Type(form.Text2, u"Beep");
    EXPECT_EQ(form.StatusLine.Caption().find(u"Ctrl+Tab"), std::u16string::npos);
    user::Key(form.Text2, tk::key::Tab, false, true);
    EXPECT_EQ(form.CB1.ListIndex(), 0);
}

} // namespace
