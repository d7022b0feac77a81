// Undo held exact over random sequences of what a user does in the window:
// Adds, Clears, scope and syntax switches (with entries or without) and
// typing in the composition area. Each Ctrl+Z gives back the whole state
// before its step: the text, the scope, the syntax and what is collected.
// Seeded, so a failure names the round that reproduces it.
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct State {
    std::u16string text;
    bool isPublic = false;
    std::int32_t dialect = 0;
    std::set<quorvel::EntryRef> collected;
    bool operator==(const State&) const = default;
};

State Now(quorvel::Form1& form) {
    return {form.Text1.Text(), form.Option1.Value(1), form.CB2.ListIndex(), form.composition.Entries()};
}

TEST(UndoProperty, EveryCtrlZGivesBackTheStateBeforeItsStep) {
    const std::u16string words[] = {u"x", u"' mine", u"Private "};
    for (unsigned round = 0; round < 12; ++round) {
        uitest::ResetOutsideWorld();
        quorvel::Form1 form(uitest::FixtureReader(uitest::SmallCatalog()));
        form.Start();
        std::mt19937 random(round + 27);
        const auto below = [&](std::size_t n) { return static_cast<std::int32_t>(random() % n); };
        std::vector<State> before; // the state before each step still to undo
        for (int action = 0; action < 60; ++action) {
            const State was = Now(form);
            const std::size_t steps = form.composition.UndoSteps();
            const std::int32_t kind = below(12);
            bool switched = false;
            if (kind < 3) {
                const std::int16_t category = static_cast<std::int16_t>(below(3));
                if (form.CB1.ListIndex() != category)
                    user::Pick(form.CB1, category);
                user::Select(form.LB1, below(static_cast<std::size_t>(form.LB1.ListCount())));
                user::Click(form.Command4);
            } else if (kind < 5) {
                const std::int16_t other = form.Option1.Value(1) ? 0 : 1;
                user::Click(form.Option1.Element(other));
                switched = true;
            } else if (kind < 7) {
                const std::int32_t dialect = (form.CB2.ListIndex() + 1 + below(3)) % 4;
                user::Pick(form.CB2, dialect);
                switched = true;
            } else if (kind < 8) {
                user::Click(form.Command3);
            } else if (kind < 10) {
                const std::int32_t length = static_cast<std::int32_t>(form.Text1.Text().size());
                form.Text1.SetFocus();
                form.Text1.SetSelStart(below(static_cast<std::size_t>(length) + 1));
                user::Type(form.Text1, words[below(std::size(words))]);
            } else {
                form.Text2.SetFocus();
                user::Key(form.Text2, 'Z', false, /*ctrl*/ true);
                if (before.empty()) {
                    ASSERT_EQ(Now(form), was) << "round " << round << ": nothing to take back";
                } else {
                    ASSERT_EQ(Now(form), before.back()) << "round " << round << ", action " << action;
                    before.pop_back();
                }
                continue;
            }
            if (switched) {
                ASSERT_EQ(form.composition.UndoSteps(), steps + 1)
                    << "round " << round << ", action " << action << ": every switch is a step";
            }
            // Typing that goes on where the last typing was is that step still.
            if (form.composition.UndoSteps() > steps)
                before.push_back(was);
        }
        while (!before.empty()) {
            user::Key(form.Text2, 'Z', false, /*ctrl*/ true);
            ASSERT_EQ(Now(form), before.back())
                << "round " << round << ", " << before.size() << " steps left";
            before.pop_back();
        }
        EXPECT_FALSE(form.composition.CanUndo());
    }
}

} // namespace
