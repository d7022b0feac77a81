// The third dialect, VBA 7: both of its texts go through the record pass, because a
// declaration may be an #If Win64 block of several lines.
#include "tests/catalogue/CatalogFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using fixture::FixtureTexts;
using fixture::Names;
using fixture::SmallCatalogue;
using fixture::Stored;
using fixture::Texts;
using TextList = std::vector<std::u16string>;

// Switches catalogues to position 2 and away again, and checks the texts, the reads and the error
// for an absent resource. WithVba adds the two VBA texts to the shared small fixture, so one
// catalogue can be built in VB 6 and then moved among three dialects; the last test does the same
// on the built-in texts and finds its rows with Named. Build comes before any switch. A switch
// rewrites entry texts, so a test copies what it wants to compare before switching on.
FixtureTexts WithVba() {
    FixtureTexts f = SmallCatalogue();
    // Two pieces for the two declarations, the second five lines long. Split by line instead of by
    // piece they would make six entries and no longer match the names.
    f.Set(
        "VBA", 100,
        Stored(
            {u"Declare PtrSafe Function AbortDoc Lib \"gdi32\" (ByVal hdc As LongPtr) As Long",
             u"#If Win64 Then\n' CopyMemory: 32-bit Windows only\n#Else\nDeclare PtrSafe Sub CopyMemory Lib "
             u"\"kernel32\" (Destination As Any)\n#End If"},
            1));
    // Three pieces for the three structures: a conditional field, a comment in place of a layout,
    // and an empty one at the end that must still count.
    f.Set("VBA", 101,
          Stored({u"Type ABC\n#If Win64 Then\n  abcA As LongPtr\n#Else\n  abcA As Long\n#End If\nEnd Type",
                  u"' CONTEXT: no layout", u""}));
    return f;
}

TEST(SwitchDialectVba, ReadsBothVbaTextsAsRecords) {
    FixtureTexts f = WithVba();
    CatalogTables catalog(f.Reader());
    catalog.Build();
    // Copies taken before the switch, to show afterwards that names and constants were left alone.
    const TextList names = Names(catalog.DeclarationTable), constants = Texts(catalog.ConstantTable);
    f.reads.clear();

    catalog.SwitchDialect(2);
    // Exactly one read each for declarations and structures, in that order.
    EXPECT_EQ(f.reads, (std::vector<std::string>{"VBA 100", "VBA 101"}));
    EXPECT_EQ(
        Texts(catalog.DeclarationTable),
        (TextList{u"Declare PtrSafe Function AbortDoc Lib \"gdi32\" (ByVal hdc As LongPtr) As Long\r\n",
                  u"#If Win64 Then\r\n' CopyMemory: 32-bit Windows only\r\n#Else\r\nDeclare PtrSafe Sub "
                  u"CopyMemory Lib \"kernel32\" (Destination As Any)\r\n#End If\r\n"}));
    EXPECT_EQ(Texts(catalog.TypeTable),
              (TextList{u"Type ABC\r\n#If Win64 Then\r\n  abcA As LongPtr\r\n#Else\r\n  abcA As Long\r\n#End "
                        u"If\r\nEnd Type\r\n",
                        u"' CONTEXT: no layout\r\n", u""}));
    EXPECT_EQ(Names(catalog.DeclarationTable), names);
    EXPECT_EQ(Texts(catalog.ConstantTable), constants);
}

TEST(SwitchDialectVba, SwitchingAmongAllThreeGivesEachDialectsTextsBack) {
    FixtureTexts f = WithVba();
    CatalogTables catalog(f.Reader());
    catalog.Build();
    const TextList vb6 = Texts(catalog.DeclarationTable), vb6Types = Texts(catalog.TypeTable);
    catalog.SwitchDialect(2);
    const TextList vba = Texts(catalog.DeclarationTable), vbaTypes = Texts(catalog.TypeTable);
    // Goes from VBA to VB.NET and back without passing through VB 6, so the VBA texts must come
    // out the same whatever dialect was in use before.
    catalog.SwitchDialect(1);
    catalog.SwitchDialect(2);
    EXPECT_EQ(Texts(catalog.DeclarationTable), vba);
    EXPECT_EQ(Texts(catalog.TypeTable), vbaTypes);
    catalog.SwitchDialect(0);
    EXPECT_EQ(Texts(catalog.DeclarationTable), vb6);
    EXPECT_EQ(Texts(catalog.TypeTable), vb6Types);
}

TEST(SwitchDialectVba, NamesAMissingVbaResource) {
    for (const int id : {100, 101}) {
        FixtureTexts f = WithVba();
        CatalogTables catalog(f.Reader());
        catalog.Build();
        // The catalogue is already built, so only the switch to VBA can miss this resource.
        f.Remove("VBA", id);
        try {
            catalog.SwitchDialect(2);
            ADD_FAILURE() << "no error without VBA " << id;
        } catch (const MissingCatalogText& e) {
            EXPECT_EQ(e.ResourceName(), "VBA " + std::to_string(id));
        }
    }
}

// Returns a pointer into the table, or null when no name matches exactly. Look the entry up again
// after a switch instead of keeping the pointer.
const CatalogEntry* Named(const EntryTable& table, std::u16string_view name) {
    for (const CatalogEntry& e : table)
        if (e.Name == name)
            return &e;
    return nullptr;
}

TEST(SwitchDialectVba, CommittedRowsAsTheProgramHoldsThem) {
    CatalogTables catalog(ReadEmbeddedCatalogText);
    catalog.Build();
    catalog.SwitchDialect(2);
    const CatalogEntry* abortDoc = Named(catalog.DeclarationTable, u"AbortDoc");
    // Must stop the test here, since the next statement dereferences the pointer.
    ASSERT_NE(abortDoc, nullptr);
    EXPECT_EQ(abortDoc->Text, u"Declare PtrSafe Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal "
                              u"hdc As LongPtr) As Long\r\n");
    const CatalogEntry* setWindowLongPtr = Named(catalog.DeclarationTable, u"SetWindowLongPtr");
    ASSERT_NE(setWindowLongPtr, nullptr);
    // The two branches differ only in the alias: 32-bit user32 exports no SetWindowLongPtrA, so
    // there the same name is bound to SetWindowLongA.
    EXPECT_EQ(
        setWindowLongPtr->Text,
        u"#If Win64 Then\r\n"
        u"Declare PtrSafe Function SetWindowLongPtr Lib \"user32\" Alias \"SetWindowLongPtrA\" (ByVal hWnd "
        u"As "
        u"LongPtr, ByVal nIndex As Long, ByVal dwNewLong As LongPtr) As LongPtr\r\n"
        u"#Else\r\n"
        u"Declare PtrSafe Function SetWindowLongPtr Lib \"user32\" Alias \"SetWindowLongA\" (ByVal hWnd As "
        u"LongPtr, ByVal nIndex As Long, ByVal dwNewLong As LongPtr) As LongPtr\r\n"
        u"#End If\r\n");
    // Every entry has a text in this dialect, the final padding piece aside.
    for (std::size_t i = 0; i + 1 < catalog.DeclarationTable.size(); ++i)
        ASSERT_FALSE(catalog.DeclarationTable[i].Text.empty()) << i;
    catalog.SwitchDialect(0);
    // Dereferenced without a check because the name was found above and a switch keeps the names.
    EXPECT_EQ(Named(catalog.DeclarationTable, u"AbortDoc")->Text,
              u"Declare Function AbortDoc Lib \"gdi32\" Alias \"AbortDoc\" (ByVal hdc As Long) As Long\r\n");
}

} // namespace
} // namespace quorvel
