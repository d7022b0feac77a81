// The clipboard: plain Unicode text both ways, and a clipboard held open by
// another program, which fails with ClipboardBusy and changes nothing.
#include "tests/platform/ContractFixture.h"

using namespace std::string_literals;

namespace tk::testing {
namespace {

using ClipboardTest = ContractTest;

TEST_F(ClipboardTest, UnicodeTextMakesTheRoundTrip) {
    const std::u16string texts[] = {u"Private Declare Function A Lib \"x\" () As Long\r\n\r\n", u"",
                                    u"\u0416\u00e9\u4e2d \U0001F600"};
    for (const auto& text : texts) {
        clipboard::SetText(text);
        EXPECT_EQ(clipboard::GetText(), text);
    }
    clipboard::SetText(u"cut\0here"s);
    EXPECT_EQ(clipboard::GetText(), u"cut");
}

TEST_F(ClipboardTest, NoTextReadsAsEmpty) {
    EmptyClipboard();
    EXPECT_EQ(clipboard::GetText(), u"");
}

TEST_F(ClipboardTest, AHeldClipboardIsBusyAndKeepsWhatItHeld) {
    clipboard::SetText(u"before");
    {
        ClipboardHolder holder;
        EXPECT_THROW(clipboard::SetText(u"after"), ClipboardBusy);
        EXPECT_THROW(clipboard::GetText(), ClipboardBusy);
    }
    EXPECT_EQ(clipboard::GetText(), u"before");
}

} // namespace
} // namespace tk::testing
