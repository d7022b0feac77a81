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
    const std::u16string big = std::u16string(300000, u'x');
    texts[{"TYPES", 101}] = uitest::StoredText({u"Type POINT\n" + big + u"\nEnd Type",
                                                u"Type WINDOWPLACEMENT\n" + big + u"\nEnd Type",
                                                u"Type WNDCLASS\n" + big + u"\nEnd Type"});
    quorvel::Form1 form(uitest::FixtureReader(texts));
    form.Start();
    user::Pick(form.CB1, 2);
    std::vector<std::u16string> after;
    std::size_t all = 0;
    for (int i = 0; i < 10; ++i) {
        if (i < 3) {
            user::Select(form.LB1, i);
            user::Click(form.Command4);
        } else {
            user::Click(form.Option1.Element(static_cast<std::int16_t>(i % 2)));
        }
        after.push_back(form.Text1.Text());
        all += after.back().size();
    }
    ASSERT_GT(all, std::size_t{1} << 22) << "beyond what Undo once kept";
    for (int i = 8; i >= 0; --i) {
        user::Key(form.LB1, 'Z', false, true);
        EXPECT_EQ(form.Text1.Text(), after[static_cast<std::size_t>(i)]);
    }
    user::Key(form.LB1, 'Z', false, true);
    EXPECT_EQ(form.Text1.Text(), u"");
}

} // namespace
