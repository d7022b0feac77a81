// Undo keeps a bounded amount of text: with big entries the oldest steps go
// first, the latest are kept. (In memory only: real edit controls take
// seconds for megabytes of text under Wine.)
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include <gtest/gtest.h>

namespace {

TEST(UndoLimit, BigCompositionsDropTheOldestStepsAndKeepTheLatest) {
    uitest::ResetOutsideWorld();
    uitest::CatalogTexts texts = uitest::SmallCatalog();
    const std::u16string big = u"Type POINT\n" + std::u16string(100000, u'x') + u"\nEnd Type";
    texts[{"TYPES", 101}] = uitest::StoredText({big, u"", u"Type WNDCLASS\n  style As Long\nEnd Type"});
    quorvel::Form1 form(uitest::FixtureReader(texts));
    form.Start();
    user::Pick(form.CB1, 2);
    user::Select(form.LB1, 0);
    std::vector<std::u16string> after;
    for (int i = 0; i < 10; ++i) {
        user::Click(form.Command4);
        after.push_back(form.Text1.Text());
    }
    std::size_t kept = 0;
    for (const auto& step : form.UndoSteps)
        kept += step.text.size();
    EXPECT_LE(kept, quorvel::Form1::kUndoCharacters + after[8].size());
    // Of snapshots of 0, 100k, ... 900k characters the latest two fit: they
    // come back in order, and the older ones are let go.
    const auto size = [&] { return form.Text1.Text().size(); };
    user::Key(form.LB1, 'Z', false, true);
    EXPECT_EQ(size(), after[8].size());
    user::Key(form.LB1, 'Z', false, true);
    EXPECT_EQ(size(), after[7].size());
    for (int i = 0; i < 10; ++i)
        user::Key(form.LB1, 'Z', false, true);
    EXPECT_EQ(size(), after[7].size()) << "the oldest steps were let go";
}

} // namespace
