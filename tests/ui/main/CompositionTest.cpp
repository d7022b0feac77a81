// The composition model on its own: the scope switch renders every entry
// exactly, whatever words the entries hold; a user's edit keeps the pieces it
// did not touch and turns the rest into typed text; Undo takes every kind of
// step back to the very text it replaced.
#include "ui/main/Composition.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using quorvel::Category;
using quorvel::Composition;
using quorvel::Dialect;
using quorvel::Scope;

// 5000 constants, every seventh with a scope word inside its text, which a
// rewrite of words would have changed.
uitest::CatalogTexts ManyConstants() {
    uitest::CatalogTexts texts = uitest::SmallCatalog();
    std::u16string names, lines;
    for (int i = 0; i < 5000; ++i) {
        const std::string digits = std::to_string(10000 + i);
        const std::u16string name(digits.begin(), digits.end());
        names.append(u"C").append(name).append(u"\r\n");
        lines.append(u"Const C").append(name);
        lines.append(i % 7 == 0 ? u" = \"Private Public \" ' Public " : u" = 1").append(u"\r\n");
    }
    texts[{"CONSTANTS", 100}] = names.append(1, u'\0');
    texts[{"CONSTANTS", 101}] = lines.append(1, u'\0');
    return texts;
}

TEST(CompositionScope, ExactOnFiveThousandEntriesWithScopeWordsInTheirTexts) {
    quorvel::Catalog catalog(uitest::FixtureReader(ManyConstants()));
    catalog.Open();
    Composition composition(catalog);
    for (std::int32_t i = 0; i < 5000; ++i)
        composition.Append({Composition::Entry({Category::Constants, i})});
    const auto expected = [&](std::u16string_view keyword) {
        std::u16string text;
        for (const quorvel::CatalogEntry& entry : uitest::TableOf(catalog, Category::Constants))
            text.append(keyword).append(entry.Text).append(u"\r\n");
        return text;
    };
    const std::u16string asPrivate = expected(u"Private ");
    ASSERT_EQ(composition.Text(), asPrivate);
    EXPECT_TRUE(composition.SetScope(Scope::Public));
    EXPECT_EQ(composition.Text(), expected(u"Public "));
    EXPECT_TRUE(composition.SetScope(Scope::Private));
    EXPECT_EQ(composition.Text(), asPrivate);
    composition.Undo();
    EXPECT_EQ(composition.Text(), expected(u"Public "));
}

// A composition of Beep, WM_CLOSE and POINT from the small catalogue.
class CompositionEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        catalog.Open();
        composition.Append({Composition::Entry({Category::Declarations, 2}),
                            Composition::Entry({Category::Constants, 5}),
                            Composition::Entry({Category::Types, 0})});
    }
    quorvel::Catalog catalog{uitest::FixtureReader(uitest::SmallCatalog())};
    Composition composition{catalog};
};

const std::u16string kBeep = u"Declare Function Beep Lib \"k32\" () As Long\r\n\r\n";
const std::u16string kClose = u"Const WM_CLOSE = &H10\r\n\r\n";
const std::u16string kPoint = u"Type POINT\r\n  x As Long\r\n  y As Long\r\nEnd Type\r\n\r\n";
const std::u16string kOriginal = u"Private " + kBeep + u"Private " + kClose + u"Private " + kPoint;

struct Edit {
    const char* what;
    std::u16string at; // the edit starts where this first occurs ("" the start, "$" the end)
    int offset;        // ... this far from there
    std::size_t removed;
    std::u16string typed;
    std::u16string underPublic; // the rendering under Public afterwards
    std::size_t entries;        // entries left
};

class CompositionEdits : public CompositionEdit, public ::testing::WithParamInterface<Edit> {};

TEST_P(CompositionEdits, KeepWhatTheyDidNotTouchAndUndoRestoresTheText) {
    const Edit& edit = GetParam();
    ASSERT_EQ(composition.Text(), kOriginal);
    const std::size_t at = (edit.at == u"$" ? kOriginal.size() : kOriginal.find(edit.at)) +
                           static_cast<std::size_t>(edit.offset);
    std::u16string shown = kOriginal;
    shown.replace(at, edit.removed, edit.typed);

    EXPECT_TRUE(composition.TakeEdit(shown));
    EXPECT_EQ(composition.Text(), shown);
    EXPECT_EQ(composition.Entries().size(), edit.entries);
    EXPECT_FALSE(composition.TakeEdit(shown)) << "the same text again changes nothing";
    composition.SetScope(Scope::Public);
    EXPECT_EQ(composition.Text(), edit.underPublic);
    composition.SetScope(Scope::Private);
    EXPECT_EQ(composition.Text(), shown);

    while (composition.UndoSteps() > 1) // all but the Add
        composition.Undo();
    EXPECT_EQ(composition.Text(), kOriginal);
    EXPECT_EQ(composition.Entries().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompositionEdits,
    ::testing::Values(
        Edit{"BetweenTwoEntries", u"Private Const", 0, 0, u"' mine\r\n",
             u"Public " + kBeep + u"' mine\r\n" + u"Public " + kClose + u"Public " + kPoint, 3},
        Edit{"AtTheStart", u"", 0, 0, u"Option Explicit\r\n\r\n",
             u"Option Explicit\r\n\r\nPublic " + kBeep + u"Public " + kClose + u"Public " + kPoint, 3},
        Edit{"AtTheEnd", u"$", 0, 0, u"' end",
             u"Public " + kBeep + u"Public " + kClose + u"Public " + kPoint + u"' end", 3},
        Edit{"InsideAnEntry", u"&H10", 4, 0, u" ' close",
             u"Public " + kBeep + u"Private Const WM_CLOSE = &H10 ' close\r\n\r\n" + u"Public " + kPoint, 2},
        // The same text as an empty line typed between WM_CLOSE and POINT, which is how it is taken.
        Edit{"ALineBreakAfterAnEntrysLine", u"&H10", 4, 0, u"\r\n",
             u"Public " + kBeep + u"Public " + kClose + u"\r\n" + u"Public " + kPoint, 3},
        Edit{"ItsEmptyLine", u"&H10", 6, 2, u"",
             u"Public " + kBeep + u"Private Const WM_CLOSE = &H10\r\n" + u"Public " + kPoint, 2},
        Edit{"AWholeEntry", u"Private Const", 0, kClose.size() + 8, u"",
             u"Public " + kBeep + u"Public " + kPoint, 2},
        Edit{"AcrossTwoEntries", u"Long\r\n\r\nPrivate Const", 4, 12, u"",
             std::u16string(
                 u"Private Declare Function Beep Lib \"k32\" () As LongConst WM_CLOSE = &H10\r\n\r\n") +
                 u"Public " + kPoint,
             1},
        Edit{"Everything", u"", 0, kOriginal.size(), u"x", u"x", 0}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.what); });

// Typing in one place is one step, however many keys; typing in another place
// is the next. Deleting what was just typed goes on in the same step.
TEST_F(CompositionEdit, TypingInOnePlaceIsOneStep) {
    const std::size_t steps = composition.UndoSteps();
    std::u16string shown = kOriginal;
    std::size_t caret = shown.find(u"Private Const");
    for (const char16_t c : std::u16string(u"' a\r\n")) {
        shown.insert(caret++, 1, c);
        composition.TakeEdit(shown);
    }
    shown.erase(--caret, 1); // Backspace
    composition.TakeEdit(shown);
    EXPECT_EQ(composition.UndoSteps(), steps + 1);
    const std::u16string typedOnce = shown;

    shown += u"x"; // at the end
    composition.TakeEdit(shown);
    EXPECT_EQ(composition.UndoSteps(), steps + 2);
    EXPECT_EQ(composition.Entries().size(), 3u);
    composition.Undo();
    EXPECT_EQ(composition.Text(), typedOnce);
    composition.Undo();
    EXPECT_EQ(composition.Text(), kOriginal);
}

// The dialect switch renders the entries in the new dialect and leaves typed text alone.
TEST_F(CompositionEdit, TypedTextStaysAcrossADialectSwitch) {
    std::u16string shown = kOriginal;
    shown.insert(shown.find(u"Private Type"), u"' Private or Public, as typed\r\n");
    composition.TakeEdit(shown);
    EXPECT_TRUE(composition.SetDialect(Dialect::VBNet));
    EXPECT_EQ(composition.Text(),
              u"Private Declare Function Beep Lib \"k32\" () As Integer\r\n\r\nPrivate " + kClose +
                  u"' Private or Public, as typed\r\n" +
                  u"Private Structure POINT\r\n  Dim x As Integer\r\n  Dim y As Integer\r\n"
                  u"End Structure\r\n\r\n");
    composition.Undo();
    EXPECT_EQ(composition.CurrentDialect(), Dialect::VB6);
    EXPECT_EQ(composition.Text(), shown);
}

// Either switch is a step, with entries or without: Undo then gives back the
// scope and dialect before it, so what comes back later renders as it did.
TEST(CompositionSwitches, AreStepsWithOrWithoutEntries) {
    quorvel::Catalog catalog(uitest::FixtureReader(uitest::SmallCatalog()));
    catalog.Open();
    Composition composition(catalog);
    EXPECT_FALSE(composition.SetScope(Scope::Public)) << "nothing rendered changes";
    EXPECT_FALSE(composition.SetDialect(Dialect::VBNet));
    EXPECT_EQ(composition.UndoSteps(), 2u);
    EXPECT_FALSE(composition.SetScope(Scope::Public)) << "the scope in force is no change";
    EXPECT_EQ(composition.UndoSteps(), 2u);
    EXPECT_EQ(composition.Append({Composition::Entry({Category::Declarations, 2})}),
              u"Public Declare Function Beep Lib \"k32\" () As Integer\r\n\r\n");
    EXPECT_TRUE(composition.Clear());
    EXPECT_FALSE(composition.Clear());
    EXPECT_FALSE(composition.SetDialect(Dialect::VB6));
    EXPECT_FALSE(composition.SetScope(Scope::Private));
    EXPECT_EQ(composition.UndoSteps(), 6u);
    // Each Undo gives back the state before its step: the switches made with
    // nothing collected first, then the Clear, under the scope and dialect of then.
    composition.Undo();
    EXPECT_EQ(composition.CurrentScope(), Scope::Public);
    composition.Undo();
    EXPECT_EQ(composition.CurrentDialect(), Dialect::VBNet);
    EXPECT_EQ(composition.Text(), u"");
    composition.Undo();
    EXPECT_EQ(composition.Text(), u"Public Declare Function Beep Lib \"k32\" () As Integer\r\n\r\n");
    composition.Undo();
    EXPECT_EQ(composition.Text(), u"");
    composition.Undo();
    EXPECT_EQ(composition.CurrentDialect(), Dialect::VB6);
    EXPECT_EQ(composition.CurrentScope(), Scope::Public);
    composition.Undo();
    EXPECT_EQ(composition.CurrentScope(), Scope::Private);
    EXPECT_FALSE(composition.CanUndo());
}

// Random edits, Adds, switches and Clears: after every edit the rendering is
// exactly the edited text, a switch there and back renders the same text
// afresh, and Undo goes back through every text in turn.
TEST(CompositionRandom, EveryStepUndoesToTheTextBeforeIt) {
    quorvel::Catalog catalog(uitest::FixtureReader(uitest::SmallCatalog()));
    catalog.Open();
    std::mt19937 random(19);
    const auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    const std::u16string words[] = {u"x", u"\r\n", u"Private ", u"Const ", u"' c", u"Type "};
    for (int round = 0; round < 40; ++round) {
        Composition composition(catalog);
        std::vector<std::u16string> before; // the text before each step
        std::size_t caret = 0;
        for (int op = 0; op < 90; ++op) { // at most 180 steps: within Undo's depth
            const std::u16string text = composition.Text();
            const std::size_t steps = composition.UndoSteps();
            const std::size_t kind = below(20);
            if (kind < 11) {
                std::u16string shown = text;
                const std::size_t at =
                    below(3) == 0 ? std::min(caret, shown.size()) : below(shown.size() + 1);
                const std::size_t removed =
                    below(3) == 0 ? below(std::min<std::size_t>(30, shown.size() - at) + 1) : 0;
                const std::u16string& typed = words[below(std::size(words))];
                shown.replace(at, removed, typed);
                caret = at + typed.size();
                composition.TakeEdit(shown);
                ASSERT_EQ(composition.Text(), shown);
            } else if (kind < 15) {
                const auto category = static_cast<Category>(below(3));
                const std::int32_t size = catalog.Count(category);
                composition.Append({Composition::Entry(
                    {category, static_cast<std::int32_t>(below(static_cast<std::size_t>(size)))},
                    below(2) == 0)});
            } else if (kind < 17) {
                const Scope scope =
                    composition.CurrentScope() == Scope::Public ? Scope::Private : Scope::Public;
                if (composition.SetScope(scope)) {
                    before.push_back(text);
                    before.push_back(composition.Text());
                    composition.SetScope(scope == Scope::Public ? Scope::Private : Scope::Public);
                    ASSERT_EQ(composition.Text(), text) << "there and back renders the same text";
                    continue;
                }
            } else if (kind < 19) {
                composition.SetDialect(composition.CurrentDialect() == Dialect::VB6 ? Dialect::VBNet
                                                                                    : Dialect::VB6);
            } else {
                composition.Clear();
            }
            if (composition.UndoSteps() > steps)
                before.push_back(text);
        }
        ASSERT_EQ(composition.UndoSteps(), before.size());
        while (!before.empty()) {
            ASSERT_TRUE(composition.Undo());
            ASSERT_EQ(composition.Text(), before.back()) << "round " << round << ", step " << before.size();
            before.pop_back();
        }
        EXPECT_TRUE(composition.Empty());
    }
}

} // namespace
