// The dialect switch rewrites the declaration and structure texts and nothing else.
#include "tests/catalogue/CatalogFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using fixture::FixtureTexts;
using fixture::Marks;
using fixture::Names;
using fixture::SmallCatalogue;
using fixture::Texts;
using TextList = std::vector<std::u16string>;

// Everything a switch could touch, to compare whole catalogues.
struct Snapshot {
    // Copies the lists out of the catalogue, so a snapshot keeps its contents when the catalogue
    // is switched later.
    explicit Snapshot(const CatalogTables& c)
        : declarationNames(Names(c.DeclarationTable)), declarationTexts(Texts(c.DeclarationTable)),
          constantNames(Names(c.ConstantTable)), constantTexts(Texts(c.ConstantTable)),
          typeNames(Names(c.TypeTable)), typeTexts(Texts(c.TypeTable)),
          declarationMarks(Marks(c.DeclarationLetters)), constantMarks(Marks(c.ConstantLetters)),
          typeMarks(Marks(c.TypeLetters)) {
        // Indexes of the three tables run into one list, declarations first, then constants, then
        // types.
        for (const EntryTable* t : {&c.DeclarationTable, &c.ConstantTable, &c.TypeTable})
            for (const CatalogEntry& e : *t)
                indexes.push_back(e.Index);
    }
    // Compares member by member, so a field added to the struct takes part in every comparison
    // without further code.
    bool operator==(const Snapshot&) const = default;

    // Names and texts are kept apart so that a test can overwrite the fields allowed to differ and
    // compare the rest in one go.
    TextList declarationNames, declarationTexts, constantNames, constantTexts, typeNames, typeTexts;
    std::vector<std::pair<char16_t, int>> declarationMarks, constantMarks, typeMarks;
    std::vector<std::int32_t> indexes;
};

TEST(SwitchDialect, VbNetRewritesOnlyDeclarationAndStructureTexts) {
    FixtureTexts f = SmallCatalogue();
    CatalogTables catalog(f.Reader());
    catalog.Build();
    const Snapshot vb6(catalog);
    // Drops what Build read, so the list compared below holds the reads of the switch alone.
    f.reads.clear();

    catalog.SwitchDialect(1);
    // Text 100 carries the declarations and 101 the structures. An exact list also proves that no
    // name or constant text is read again.
    EXPECT_EQ(f.reads, (std::vector<std::string>{"NET 100", "NET 101"}));
    EXPECT_EQ(Texts(catalog.DeclarationTable),
              (TextList{u"Declare Function AbortDoc Lib \"gdi32\" (ByVal hdc As Integer) As Integer\r\n",
                        u"Declare Sub CopyMemory Lib \"kernel32\" (Destination As Byte())\r\n"}));
    // An entry empty in VB.NET only loses its VB 6 record; one empty in both stays empty.
    EXPECT_EQ(Texts(catalog.TypeTable),
              (TextList{u"Structure ABC\r\n  Dim abcA As Integer\r\nEnd Structure\r\n", u"", u""}));

    Snapshot net(catalog);
    EXPECT_EQ(net.constantTexts, vb6.constantTexts);
    // Puts the VB 6 texts back into the two fields a switch may change; equality then covers all
    // the others.
    net.declarationTexts = vb6.declarationTexts;
    net.typeTexts = vb6.typeTexts;
    EXPECT_EQ(net, vb6) << "names, positions, marks or constants changed";
}

TEST(SwitchDialect, BackToVb6RestoresTheStartUpTextsExactly) {
    FixtureTexts f = SmallCatalogue();
    CatalogTables catalog(f.Reader());
    catalog.Build();
    const Snapshot startUp(catalog);

    catalog.SwitchDialect(1);
    // Switches to the dialect already in use. The snapshot taken after it must equal the one after
    // a single switch at the end, so a cut applied twice to the same text would show.
    catalog.SwitchDialect(1);
    const Snapshot net(catalog);
    f.reads.clear();
    catalog.SwitchDialect(0);
    // Only the texts (101) are read on the way back; the names (100) stay in the tables from
    // Build.
    EXPECT_EQ(f.reads, (std::vector<std::string>{"DECLARATIONS 101", "TYPES 101"}));
    EXPECT_EQ(Snapshot(catalog), startUp);
    catalog.SwitchDialect(1);
    EXPECT_EQ(Snapshot(catalog), net);
}

// VB.NET x64 texts carry no scope keyword to cut; a record keeps its attribute line
// as a line of its own, and a comment line stands for an entry the dialect lacks.
TEST(SwitchDialect, VbNet64ReadsItsTwoTextsAndKeepsEveryLineWhole) {
    FixtureTexts f = SmallCatalogue();
    f.Set("NET64", 100,
          fixture::Stored({u"Declare Function AbortDoc Lib \"gdi32\" (ByVal hdc As IntPtr) As Integer",
                           u"' CopyMemory: 64-bit Windows lacks this function"},
                          1));
    // One piece for each of the three structures: several lines, empty, and a comment. Line feeds
    // inside a piece must come out as CR LF without starting a new entry.
    f.Set("NET64", 101,
          fixture::Stored({u"<A(B.C)>\nStructure ABC\n  Dim abcA As IntPtr\nEnd Structure", u"",
                           u"' OUTLINE: 64-bit Windows lacks this structure"}));
    CatalogTables catalog(f.Reader());
    catalog.Build();
    const Snapshot startUp(catalog);
    f.reads.clear();

    catalog.SwitchDialect(3);
    EXPECT_EQ(f.reads, (std::vector<std::string>{"NET64 100", "NET64 101"}));
    EXPECT_EQ(Texts(catalog.DeclarationTable),
              (TextList{u"Declare Function AbortDoc Lib \"gdi32\" (ByVal hdc As IntPtr) As Integer\r\n",
                        u"' CopyMemory: 64-bit Windows lacks this function\r\n"}));
    // The empty piece gains no line end: it stays an empty string, not a lone CR LF.
    EXPECT_EQ(Texts(catalog.TypeTable),
              (TextList{u"<A(B.C)>\r\nStructure ABC\r\n  Dim abcA As IntPtr\r\nEnd Structure\r\n", u"",
                        u"' OUTLINE: 64-bit Windows lacks this structure\r\n"}));
    catalog.SwitchDialect(0);
    EXPECT_EQ(Snapshot(catalog), startUp);
}

TEST(SwitchDialect, AnyOtherPositionReadsAndChangesNothing) {
    FixtureTexts f = SmallCatalogue();
    CatalogTables catalog(f.Reader());
    catalog.Build();
    // Starts from VB.NET, not from the start-up dialect, so a bad position that fell back to VB 6
    // would be noticed.
    catalog.SwitchDialect(1);
    const Snapshot before(catalog);
    f.reads.clear();
    // The valid positions run from 0 to 3, so -1 and 4 are the nearest outside them and 32767 is
    // the largest std::int16_t.
    for (const std::int16_t d : {std::int16_t{-1}, std::int16_t{4}, std::int16_t{32767}})
        catalog.SwitchDialect(d);
    EXPECT_TRUE(f.reads.empty());
    EXPECT_EQ(Snapshot(catalog), before);
}

TEST(SwitchDialect, NamesAMissingVbNetResource) {
    for (const int id : {100, 101}) {
        // A fresh set of texts for each id, so exactly one resource is absent in each pass.
        FixtureTexts f = SmallCatalogue();
        CatalogTables catalog(f.Reader());
        catalog.Build();
        // Removed after Build, so it is the switch that meets the gap. The reader looks at the
        // texts when called, not when it was made.
        f.Remove("NET", id);
        try {
            catalog.SwitchDialect(1);
            // Without this a switch that threw nothing would pass, as the check in the handler
            // would never run.
            ADD_FAILURE() << "no error without NET " << id;
        } catch (const MissingCatalogText& e) {
            // Type and id joined by a space, such as "NET 101", the same form the read log uses.
            EXPECT_EQ(e.ResourceName(), "NET " + std::to_string(id));
        }
    }
}

// The committed catalogue, read as the program reads it.
TEST(SwitchDialect, RoundTripOnTheCommittedCatalogue) {
    CatalogTables catalog(ReadEmbeddedCatalogText);
    catalog.Build();
    const Snapshot startUp(catalog);
    catalog.SwitchDialect(1);
    // Guards the round trip: a switch that did nothing would also end where it started.
    EXPECT_NE(Snapshot(catalog), startUp);
    catalog.SwitchDialect(0);
    EXPECT_EQ(Snapshot(catalog), startUp);
    catalog.SwitchDialect(3);
    EXPECT_NE(Snapshot(catalog), startUp);
    catalog.SwitchDialect(0);
    EXPECT_EQ(Snapshot(catalog), startUp);
}

// The rows the VB.NET x64 dialect is known by, after the switch.
TEST(SwitchDialect, VbNet64OnTheCommittedCatalogue) {
    CatalogTables catalog(ReadEmbeddedCatalogText);
    catalog.Build();
    catalog.SwitchDialect(3);
    // Both returns must deduce the same type, which is why the marker is built as a std::u16string
    // and not returned as a bare literal.
    auto textOf = [](const EntryTable& table, std::u16string_view name) {
        for (const CatalogEntry& e : table)
            if (e.Name == name)
                return e.Text;
        return std::u16string(u"<missing>");
    };
    EXPECT_EQ(
        textOf(catalog.DeclarationTable, u"GetWindowText"),
        u"Declare Unicode Function GetWindowText Lib \"user32\" Alias \"GetWindowTextW\" (ByVal hWnd As "
        u"IntPtr, ByVal lpString As System.Text.StringBuilder, ByVal nMaxCount As Integer) As Integer\r\n");
    const std::u16string findData = textOf(catalog.TypeTable, u"WIN32_FIND_DATA");
    // Cuts before the first line indented by two spaces, which is the first field, leaving the
    // attribute line and the Structure line whatever the fields are.
    EXPECT_EQ(findData.substr(0, findData.find(u"\r\n  ")),
              u"<Runtime.InteropServices.StructLayout(Runtime.InteropServices.LayoutKind.Sequential, "
              u"CharSet:=Runtime.InteropServices.CharSet.Unicode)>\r\nStructure WIN32_FIND_DATA");
}

} // namespace
} // namespace quorvel
