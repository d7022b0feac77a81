// The start-up build: six resources in a fixed order into three tables with VB 6 texts.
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
using MarkList = std::vector<std::pair<char16_t, int>>;

// Runs the start-up build over the small catalogue held in memory, compares the tables, letter
// marks and read log with lists written out here, then takes away one text at a time to see the
// build stop. The reader handed to the tables keeps a pointer to the fixture, so the fixture is
// declared first and outlives them.
TEST(CatalogBuild, FillsTheThreeTablesFromSixResourcesInOrder) {
    FixtureTexts f = SmallCatalogue();
    CatalogTables catalog(f.Reader());
    catalog.Build();

    // Each kind's names (100) are read before its texts (101); the NET texts the fixture also
    // holds must not appear in the log.
    EXPECT_EQ(f.reads, (std::vector<std::string>{"CONSTANTS 100", "CONSTANTS 101", "DECLARATIONS 100",
                                                 "DECLARATIONS 101", "TYPES 100", "TYPES 101"}));
    // The two padding NULs after the last name must not become a fourth entry, and the blanks
    // inside the typed constant's name stay.
    EXPECT_EQ(Names(catalog.ConstantTable),
              (TextList{u"ABE_BOTTOM", u"DT_EDITCONTROL   As Long", u"XTYPF_NODATA"}));
    EXPECT_EQ(Texts(catalog.ConstantTable),
              (TextList{u"Const ABE_BOTTOM = 3\r\n", u"Const DT_EDITCONTROL   As Long = &H2000&\r\n",
                        u"Const XTYPF_NODATA = &H4\r\n"}));
    EXPECT_EQ(Marks(catalog.ConstantLetters), (MarkList{{u'A', 0}, {u'D', 1}, {u'X', 2}}));
    EXPECT_EQ(Names(catalog.DeclarationTable), (TextList{u"AbortDoc", u"CopyMemory"}));
    EXPECT_EQ(catalog.DeclarationTable[1].Text,
              u"Declare Sub CopyMemory Lib \"kernel32\" (Destination As Any)\r\n");
    EXPECT_EQ(Marks(catalog.DeclarationLetters), (MarkList{{u'A', 0}, {u'C', 1}}));
    // CONTEXT has no text yet keeps its place with an empty one, so OUTLINE stays at position 2.
    // The lone LFs stored inside a structure come out as CR LF, while the empty text gets no line
    // end at all.
    EXPECT_EQ(Texts(catalog.TypeTable), (TextList{u"Type ABC\r\n  abcA As Long\r\nEnd Type\r\n", u"",
                                                  u"Type OUTLINE\r\n  otmSize As Long\r\nEnd Type\r\n"}));
    EXPECT_EQ(Marks(catalog.TypeLetters), (MarkList{{u'A', 0}, {u'C', 1}, {u'O', 2}}));
    // A second build reads the same six texts and gives the same tables.
    const EntryTable constants = catalog.ConstantTable, declarations = catalog.DeclarationTable,
                     types = catalog.TypeTable;
    catalog.Build();
    // The log keeps growing, so two builds of six reads leave twelve.
    EXPECT_EQ(f.reads.size(), 12u);
    // A build that appended instead of refilling would give six constants here, not three.
    EXPECT_EQ(Texts(catalog.ConstantTable), Texts(constants));
    EXPECT_EQ(Texts(catalog.DeclarationTable), Texts(declarations));
    EXPECT_EQ(Texts(catalog.TypeTable), Texts(types));
    EXPECT_EQ(Names(catalog.TypeTable), Names(types));
    EXPECT_EQ(Marks(catalog.TypeLetters), (MarkList{{u'A', 0}, {u'C', 1}, {u'O', 2}}));

    // Category positions address the tables; any other position addresses none.
    EXPECT_EQ(catalog.TableFor(0), &catalog.DeclarationTable);
    // Positions run declarations, constants, types, unlike the reads, which start with constants.
    EXPECT_EQ(catalog.TableFor(1), &catalog.ConstantTable);
    EXPECT_EQ(catalog.LettersFor(2), &catalog.TypeLetters);
    EXPECT_EQ(catalog.TableFor(-1), nullptr);
    EXPECT_EQ(catalog.LettersFor(3), nullptr);
}

// A build without one of its texts is broken: it says which one.
TEST(CatalogBuild, NamesTheMissingResource) {
    for (const auto& [type, id] : std::vector<std::pair<std::string, int>>{{"CONSTANTS", 100},
                                                                           {"CONSTANTS", 101},
                                                                           {"DECLARATIONS", 100},
                                                                           {"DECLARATIONS", 101},
                                                                           {"TYPES", 100},
                                                                           {"TYPES", 101}}) {
        const std::string name = type + " " + std::to_string(id);
        // A fresh fixture in each round keeps exactly one text missing.
        FixtureTexts f = SmallCatalogue();
        f.Remove(type, id);
        CatalogTables catalog(f.Reader());
        try {
            catalog.Build();
            ADD_FAILURE() << "no error without " << name;
        } catch (const MissingCatalogText& e) {
            EXPECT_EQ(e.ResourceName(), name);
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace quorvel
