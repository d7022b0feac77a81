// Undo keeps its steps whatever the size of what they added: a step holds the
// entries, not the text. (In memory only: real edit controls take seconds for
// megabytes of text under Wine.)
#include "UiTestSupport.h"
#include "tests/toolkit/User.h"

#include <gtest/gtest.h>

namespace {

TEST(UndoLimit, BigEntriesKeepEveryStep) {
    uitest::ResetOutsideWorld();
    uitest::CatalogTexts texts = uitest::SmallCatalog();
    const std::u16string big = u"Type POINT\n" + std::u16string(300000, u'x') + u"\nEnd Type";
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
    ASSERT_GT(after.back().size(), std::size_t{1} << 21) << "beyond what Undo once kept";
    for (int i = 8; i >= 0; --i) {
        user::Key(form.LB1, 'Z', false, true);
        EXPECT_EQ(form.Text1.Text().size(), after[static_cast<std::size_t>(i)].size());
    }
    user::Key(form.LB1, 'Z', false, true);
    EXPECT_EQ(form.Text1.Text(), u"");
}

} // namespace
