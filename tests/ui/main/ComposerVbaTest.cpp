// The composer with the third dialect, VBA 7, whose entries may be #If Win64 blocks:
// the scope keyword goes before every line that opens a statement and nothing else.
#include "UiTestSupport.h"
#include "tests/catalogue/ProgramCatalog.h"
#include "tests/toolkit/User.h"

#include "platform/Toolkit.h"

#include <gtest/gtest.h>

namespace {

using quorvel::Form1;

// Drives the main form as a user would, with the real program catalogue, and compares the text in
// Text1 with expected renderings. Each test starts with a fresh form switched to VBA 7, adds
// entries through the list and a button, then flips the scope or dialect and reads Text1 again.
// Two tests use exact strings, while the records test looks for suitable entries at run time and
// checks them line by line. The last test leaves VBA 7 and covers the other two dialects.
class ComposerVba : public ::testing::Test {
  protected:
    // The reset comes before Start so that the form starts from the reset state. Index 2 of CB2 is
    // VBA 7; 0 is VB 6 and 1 is VB.NET.
    void SetUp() override {
        uitest::ResetOutsideWorld();
        form.Start();
        user::Pick(form.CB2, 2);
    }
    void AddDeclaration(std::u16string_view name) {
        for (std::int32_t i = 0; i < form.catalog.Count(quorvel::Category::Declarations); ++i)
            if (quorvel::WidenCatalogBytes(form.catalog.Name(quorvel::Category::Declarations, i)) == name) {
                // The catalogue index doubles as the list row, so LB1 must be showing the
                // declarations in catalogue order when this is called.
                user::Select(form.LB1, i);
                user::Click(form.Command4);
                return;
            }
        // Not fatal: the calling test goes on and its text comparison fails as well.
        ADD_FAILURE() << "no declaration of that name";
    }
    Form1 form{quorvel::testing::ReadProgramCatalogBytes}; // the program's own catalogue
};

// The expected rows hold no scope keyword and end in a single line break; the tests put the
// keyword in front and add the second \r\n that makes the blank line.
const std::u16string kAbortDoc =
    u"Declare PtrSafe Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal hdc As LongPtr) As Long\r\n";
const std::u16string kSendMessage = u"Declare PtrSafe Function SendMessage Lib \"user32\" Alias "
                                    u"\"SendMessageA\" (ByVal hWnd As LongPtr, ByVal Msg As "
                                    u"Long, ByVal wParam As LongPtr, ByVal lParam As LongPtr) As LongPtr\r\n";
const std::u16string kCopyMemory = u"Declare PtrSafe Sub CopyMemory Lib \"kernel32\" Alias \"RtlMoveMemory\" "
                                   u"(Destination As Any, Source As Any, ByVal Length As LongPtr)\r\n";

TEST_F(ComposerVba, TheQuotedRowsComeUnderTheScopeKeywordEachWithItsBlankLine) {
    EXPECT_EQ(form.CB2.Text(), u"VBA 7");
    AddDeclaration(u"AbortDoc");
    AddDeclaration(u"SendMessage");
    AddDeclaration(u"CopyMemory");
    const std::u16string privateText = u"Private " + kAbortDoc + u"\r\n" + u"Private " + kSendMessage +
                                       u"\r\n" + u"Private " + kCopyMemory + u"\r\n";
    EXPECT_EQ(form.Text1.Text(), privateText);
    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.Text(), u"Public " + kAbortDoc + u"\r\n" + u"Public " + kSendMessage + u"\r\n" +
                                     u"Public " + kCopyMemory + u"\r\n");
    // Going back to Private must give the first text again, character for character.
    user::Click(form.Option1.Element(0));
    EXPECT_EQ(form.Text1.Text(), privateText);
}

// Both Declares of the block carry the keyword; the directives do not.
TEST_F(ComposerVba, ABlockGetsTheKeywordBeforeEachDeclareOnlyAndTheSwitchRewritesBoth) {
    AddDeclaration(u"SetWindowLongPtr");
    // Each % marks a place where the keyword belongs, so the directives, which have none, must
    // come out unchanged.
    const std::u16string block =
        u"#If Win64 Then\r\n"
        u"%Declare PtrSafe Function SetWindowLongPtr Lib \"user32\" Alias \"SetWindowLongPtrA\" (ByVal hWnd "
        u"As "
        u"LongPtr, ByVal nIndex As Long, ByVal dwNewLong As LongPtr) As LongPtr\r\n"
        u"#Else\r\n"
        u"%Declare PtrSafe Function SetWindowLongPtr Lib \"user32\" Alias \"SetWindowLongA\" (ByVal hWnd As "
        u"LongPtr, ByVal nIndex As Long, ByVal dwNewLong As LongPtr) As LongPtr\r\n"
        u"#End If\r\n\r\n";
    // Builds the expected text for one scope: with "Public ", "%Declare" becomes "Public Declare"
    // and "#Else" stays as it is.
    auto scoped = [&](std::u16string_view scope) {
        std::u16string text;
        for (const char16_t ch : block) {
            if (ch == u'%')
                text.append(scope);
            else
                text.push_back(ch);
        }
        return text;
    };
    EXPECT_EQ(form.Text1.Text(), scoped(u"Private "));
    user::Click(form.Option1.Element(1));
    EXPECT_EQ(form.Text1.Text(), scoped(u"Public "));
}

// Records: `Type` lines inside and outside a block get it, members and comments do not;
// an entry that is only a comment gets no keyword at all.
TEST_F(ComposerVba, RecordsAndCommentRowsTakeTheKeywordOnlyWhereAStatementOpens) {
    const std::int32_t types = form.catalog.Count(quorvel::Category::Types);
    // The count itself means "not found yet", as valid indexes end at types - 1; it also makes the
    // loop keep the first match of each kind.
    std::int32_t withComment = types, whole = types;
    for (std::int32_t i = 0; i < types; ++i) {
        const std::u16string t = form.catalog.EntryText(quorvel::Category::Types, i, quorvel::Dialect::VBA7);
        if (withComment == types && t.rfind(u"#If Win64 Then\r\n'", 0) == 0)
            withComment = i; // 64-bit branch a comment, 32-bit branch a record
        if (whole == types && t.rfind(u"Type ", 0) == 0 && t.find(u"#If") != std::u16string::npos)
            whole = i; // a record with a block around some members
    }
    // Stops here if the catalogue has no such entry, before the index is used as a list row.
    ASSERT_LT(withComment, types);
    ASSERT_LT(whole, types);
    // Moves LB1 to the types, so that the indexes found above are valid rows in it.
    user::Pick(form.CB1, 2);
    for (const std::int32_t i : {withComment, whole}) {
        user::Click(form.Command3);
        user::Select(form.LB1, i);
        user::Click(form.Command4);
        const std::u16string text = form.Text1.Text();
        std::size_t keywords = 0, statements = 0;
        // Walks the text line by line. Every line, the last included, has to end in \r\n: at then
        // lands exactly on text.size() and the loop stops.
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find(u"\r\n", at);
            const std::u16string line = text.substr(at, end - at);
            at = end + 2;
            if (line.rfind(u"Private ", 0) == 0) {
                ++keywords;
                EXPECT_EQ(line.rfind(u"Private Type ", 0), 0u) << "keyword before a non-statement line";
            }
            // "Private " is 8 characters long. Stripping it lets a Type line count as a statement
            // with or without its keyword, so a missing keyword leaves keywords below statements.
            const std::u16string bare = line.rfind(u"Private ", 0) == 0 ? line.substr(8) : line;
            statements += bare.rfind(u"Type ", 0) == 0;
        }
        EXPECT_EQ(keywords, statements) << "every Type line carries the keyword";
        // Without this, a text with no Type line would pass as 0 equals 0.
        EXPECT_GE(keywords, 1u);
    }
}

// VB 6 then VB.NET and back, on the program's catalogue: every entry reads in
// the dialect in force.
TEST_F(ComposerVba, TheFirstTwoDialectsRenderEveryEntryInTheirSyntax) {
    const std::u16string vb6 =
        u"Private Declare Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal hdc "
        u"As Long) As Long\r\n\r\n";
    const std::u16string net =
        u"Private Declare Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal hdc "
        u"As Integer) As Integer\r\n\r\n";
    const std::u16string vb6Beep =
        u"Private Declare Function Beep Lib \"kernel32\" Alias \"Beep\" (ByVal dwFreq As Long, ByVal "
        u"dwDuration As Long) As Long\r\n\r\n";
    // Beep returns Long in VB 6 but Boolean here, while its parameters go from Long to Integer, so
    // swapping type words alone could not produce this text.
    const std::u16string netBeep =
        u"Private Declare Function Beep Lib \"kernel32\" Alias \"Beep\" (ByVal dwFreq As Integer, ByVal "
        u"dwDuration As Integer) As Boolean\r\n\r\n";
    user::Pick(form.CB2, 0);
    AddDeclaration(u"AbortDoc");
    user::Pick(form.CB2, 1);
    AddDeclaration(u"AbortDoc"); // the same entry in the other syntax is collected already
    AddDeclaration(u"Beep");
    EXPECT_EQ(form.Text1.Text(), net + netBeep);
    // Beep was added under VB.NET, yet must now read in VB 6: the switch renders what is already
    // collected, not just later additions.
    user::Pick(form.CB2, 0);
    EXPECT_EQ(form.Text1.Text(), vb6 + vb6Beep);
}

} // namespace
