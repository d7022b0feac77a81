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
    explicit Snapshot(const Catalog& c)
        : declarationNames(Names(c.DeclarationTable)), declarationTexts(Texts(c.DeclarationTable)),
          constantNames(Names(c.ConstantTable)), constantTexts(Texts(c.ConstantTable)),
          typeNames(Names(c.TypeTable)), typeTexts(Texts(c.TypeTable)),
          declarationMarks(Marks(c.DeclarationLetters)), constantMarks(Marks(c.ConstantLetters)),
          typeMarks(Marks(c.TypeLetters)) {
        for (const EntryTable* t : {&c.DeclarationTable, &c.ConstantTable, &c.TypeTable})
            for (const CatalogEntry& e : *t)
                indexes.push_back(e.Index);
    }
    bool operator==(const Snapshot&) const = default;

    TextList declarationNames, declarationTexts, constantNames, constantTexts, typeNames, typeTexts;
    std::vector<std::pair<char16_t, int>> declarationMarks, constantMarks, typeMarks;
    std::vector<std::int32_t> indexes;
};

TEST(SwitchDialect, VbNetRewritesOnlyDeclarationAndStructureTexts) {
    FixtureTexts f = SmallCatalogue();
    Catalog catalog(f.Reader());
    catalog.Build();
    const Snapshot vb6(catalog);
    f.reads.clear();

    catalog.SwitchDialect(1);
    EXPECT_EQ(f.reads, (std::vector<std::string>{"NET 100", "NET 101"}));
    EXPECT_EQ(Texts(catalog.DeclarationTable),
              (TextList{u"Declare Function AbortDoc Lib \"gdi32\" (ByVal hdc As Integer) As Integer\r\n",
                        u"Declare Sub CopyMemory Lib \"kernel32\" (Destination As Byte())\r\n"}));
    // An entry empty in VB.NET only loses its VB 6 record; one empty in both stays empty.
    EXPECT_EQ(Texts(catalog.TypeTable),
              (TextList{u"Structure ABC\r\n  Dim abcA As Integer\r\nEnd Structure\r\n", u"", u""}));

    Snapshot net(catalog);
    EXPECT_EQ(net.constantTexts, vb6.constantTexts);
    net.declarationTexts = vb6.declarationTexts;
    net.typeTexts = vb6.typeTexts;
    EXPECT_EQ(net, vb6) << "names, positions, marks or constants changed";
}

TEST(SwitchDialect, BackToVb6RestoresTheStartUpTextsExactly) {
    FixtureTexts f = SmallCatalogue();
    Catalog catalog(f.Reader());
    catalog.Build();
    const Snapshot startUp(catalog);

    catalog.SwitchDialect(1);
    catalog.SwitchDialect(1);
    const Snapshot net(catalog);
    f.reads.clear();
    catalog.SwitchDialect(0);
    EXPECT_EQ(f.reads, (std::vector<std::string>{"DECLARATIONS 101", "TYPES 101"}));
    EXPECT_EQ(Snapshot(catalog), startUp);
    catalog.SwitchDialect(1);
    EXPECT_EQ(Snapshot(catalog), net);
}

TEST(SwitchDialect, AnyOtherPositionReadsAndChangesNothing) {
    FixtureTexts f = SmallCatalogue();
    Catalog catalog(f.Reader());
    catalog.Build();
    catalog.SwitchDialect(1);
    const Snapshot before(catalog);
    f.reads.clear();
    for (const std::int16_t d : {std::int16_t{-1}, std::int16_t{2}, std::int16_t{32767}})
        catalog.SwitchDialect(d);
    EXPECT_TRUE(f.reads.empty());
    EXPECT_EQ(Snapshot(catalog), before);
}

TEST(SwitchDialect, NamesAMissingVbNetResource) {
    for (const int id : {100, 101}) {
        FixtureTexts f = SmallCatalogue();
        Catalog catalog(f.Reader());
        catalog.Build();
        f.Remove("NET", id);
        try {
            catalog.SwitchDialect(1);
            ADD_FAILURE() << "no error without NET " << id;
        } catch (const MissingCatalogText& e) {
            EXPECT_EQ(e.ResourceName(), "NET " + std::to_string(id));
        }
    }
}

// The committed catalogue, read as the program reads it.
TEST(SwitchDialect, RoundTripOnTheCommittedCatalogue) {
    Catalog catalog(ReadEmbeddedCatalogText);
    catalog.Build();
    const Snapshot startUp(catalog);
    catalog.SwitchDialect(1);
    EXPECT_NE(Snapshot(catalog), startUp);
    catalog.SwitchDialect(0);
    EXPECT_EQ(Snapshot(catalog), startUp);
}

} // namespace
} // namespace quorvel
