// The index and the catalogue read through it. The committed index is what the
// builder makes of the committed texts; read through it, every name, text and
// mark equals what the loading passes give, entry by entry, in every dialect;
// a damaged or missing index is refused by name; no kind has a cap.
#include "catalogue/CatalogIndex.h"
#include "catalogue/Catalog.h"
#include "catalogue/NameSearch.h"
#include "tests/catalogue/CatalogFixture.h"
#include "tests/catalogue/IndexAgainstPasses.h"
#include "tests/catalogue/ProgramCatalog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::string_literals;
using fixture::FixtureTexts;
using fixture::Stored;

// Loops over this list cover the three kinds, so a new kind has to be added here before the
// comparisons and the checks for emptiness reach it.
constexpr Category kKinds[] = {Category::Declarations, Category::Constants, Category::Types};

// Every shape a piece can take: blanks at the ends, an empty or all-blank name
// (its own run), NULs and tabs inside, capital and lower case runs, a VB.NET
// line of seven characters or fewer, records with empty lines and a final LF,
// a lone CR, a line continued on a line joined by LF, a text with fewer pieces
// than names and one with more.
FixtureTexts EdgeCatalogue() {
    FixtureTexts f;
    // Six names at positions 0 to 5, which the position checks in the test below rely on. The s
    // suffix on the fifth keeps its NUL and the x after it; a plain literal would be cut to "B"
    // when turned into a view.
    f.Set("DECLARATIONS", 100, Stored({u"  Abc ", u"abd", u"", u"   ", u"B\0x"s, u"\tTab"}, 2));
    f.Set("DECLARATIONS", 101, Stored({u" Declare A ", u"x", u"", u"  ", u"Declare B\0"s, u"\tT\t"}, 1));
    // "Public " with its blank is exactly seven characters and "Public" is six, so both sides of
    // that length are met. The last record holds a bare LF and still counts as one piece, since
    // only CR LF ends a piece.
    f.Set("NET", 100,
          Stored({u"Public Declare A", u"Public ", u"Public", u"  Public  X  ", u"", u"Private Sub _\n  X"}));
    f.Set("VBA", 100,
          Stored({u"#If Win64 Then\nA\n#Else\nB\n#End If", u"a\n", u"a\n\n", u"\n", u" x\r y "}, 3));
    f.Set("NET64", 100, Stored({u"Declare A"}, 1)); // fewer pieces than names
    f.Set("CONSTANTS", 100, Stored({u"K1", u"K2   As Long", u"k3"}));
    // Four pieces for three names: "extra" lies past the last name and must not shift or lengthen
    // the text of k3.
    f.Set("CONSTANTS", 101,
          Stored({u"Const K1 = 1", u"  Const K2   As Long = 2  ", u"Const k3 = \"a\" & _\n  \"b\"", u"extra"}));
    f.Set("TYPES", 100, Stored({u"T1", u"T2", u"T3"}));
    f.Set("TYPES", 101, Stored({u"Type T1\n  a As Long\nEnd Type", u"", u"  Type T3\n\nEnd Type  "}));
    f.Set("NET", 101, Stored({u"Structure T1\nEnd Structure", u"", u""}, 2));
    f.Set("VBA", 101, Stored({u"Type T1\nEnd Type", u"' T2: why", u"Type T3\nEnd Type"}));
    f.Set("NET64", 101, Stored({u"<A>\nStructure T1\nEnd Structure", u"", u"", u"beyond"}));
    return f;
}

TEST(CatalogIndex, TheCommittedIndexIsWhatTheBuilderMakesOfTheCommittedTexts) {
    const std::string built = catalog_index::Build(testing::ReadProgramCatalogBytes);
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both binary indexes on a
    // failure.
    const std::string_view committed = testing::ReadProgramCatalogBytes("INDEX", 100);
    EXPECT_TRUE(built == committed) << "data/INDEX_100.bin is stale: regenerate it (catgen writes it)";
}

TEST(CatalogIndex, TheCommittedCatalogueReadsAsTheLoadingPassesGiveIt) {
    Catalog catalog(testing::ReadProgramCatalogBytes);
    catalog.Open();
    for (const Category kind : kKinds) {
        // Without this an empty kind would pass the comparison below with nothing compared.
        EXPECT_GT(catalog.Count(kind), 0);
        EXPECT_TRUE(catalog.NamesInOrder(kind)) << "the search would walk the names one by one";
    }
    EXPECT_EQ(fixture::IndexDifference(catalog, testing::ReadProgramCatalogText), "");
}

TEST(CatalogIndex, EveryShapeOfPieceReadsAsTheLoadingPassesGiveIt) {
    FixtureTexts f = EdgeCatalogue();
    // The source keeps a pointer to f and hands out views into its bytes, so f is declared first
    // and must stay unchanged while the catalogue is in use.
    Catalog catalog(f.Source());
    catalog.Open();
    EXPECT_EQ(fixture::IndexDifference(catalog, f.Reader()), "");
    // A dialect without a piece for an entry gives it no text; other positions give nothing.
    EXPECT_EQ(catalog.EntryText(Category::Declarations, 1, Dialect::VBNet64), u"");
    // An entry's text comes back with its closing CR LF, although the fixture lists the line
    // without it.
    EXPECT_EQ(catalog.EntryText(Category::Declarations, 0, Dialect::VBNet64), u"Declare A\r\n");
    EXPECT_EQ(catalog.Name(Category::Declarations, 4), "B\0x"s);
    // The positions just outside the six names, one on each side; both give an empty name and no
    // exception.
    for (const std::int32_t outside : {-1, 6})
        EXPECT_EQ(catalog.Name(Category::Declarations, outside), "");
    // Numbers cast to a dialect or a kind, and a mark position beyond what three names can have,
    // give empty results in the same way.
    EXPECT_EQ(catalog.EntryText(Category::Types, 0, static_cast<Dialect>(4)), u"");
    EXPECT_EQ(catalog.Count(static_cast<Category>(3)), 0);
    EXPECT_EQ(catalog.Mark(Category::Types, 5), LetterMark{});
}

// A catalogue's stored bytes with their index, to damage.
struct Damageable {
    // Keyed by type and id. The views that Source() gives point into these strings, and its
    // function holds this object's address, so the object must neither move nor change while a
    // catalogue reads from it.
    std::map<std::pair<std::string, int>, std::string> bytes;
    std::uint32_t At(std::size_t at) const { return catalog_index::ReadU32(Index().data() + at); }
    // Writes four bytes in place, lowest first: 5000 is 0x1388 and is stored as 88 13 00 00. The
    // index is not made longer, so at + 3 must lie inside it.
    void Put(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[{"INDEX", 100}][at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    }
    const std::string& Index() const { return bytes.at({"INDEX", 100}); }
    CatalogSource Source() const {
        return [this](std::string_view type, int id) -> std::string_view {
            const auto found = bytes.find({std::string(type), id});
            if (found == bytes.end())
                throw MissingCatalogText(type, id);
            return found->second;
        };
    }
    // Where the header's parts begin.
    std::size_t Kinds() const { return 32 + 24 * At(12); }
    // Three kind records of 64 bytes come before the tables. With eight texts listed, Kinds() is
    // 32 + 24 * 8 = 224 and Tables() is 224 + 192 = 416. Both follow the text count stored at 12,
    // so changing that count first would move every later offset.
    std::size_t Tables() const { return Kinds() + 3 * 64; }
};

Damageable SmallStored() {
    FixtureTexts f = fixture::SmallCatalogue();
    const CatalogSource source = f.Source();
    Damageable s;
    // Has to name each text of SmallCatalogue as well as the index; one left out would be reported
    // as missing when the catalogue asks for it.
    for (const auto& [type, id] : std::vector<std::pair<std::string, int>>{{"CONSTANTS", 100},
                                                                           {"CONSTANTS", 101},
                                                                           {"DECLARATIONS", 100},
                                                                           {"DECLARATIONS", 101},
                                                                           {"NET", 100},
                                                                           {"NET", 101},
                                                                           {"TYPES", 100},
                                                                           {"TYPES", 101},
                                                                           {"INDEX", 100}})
        s.bytes[{type, id}] = std::string(source(type, id));
    return s;
}

TEST(CatalogIndex, ADamagedIndexIsRefusedByNameAndLeavesTheCatalogueEmpty) {
    // Most cases overwrite one word, at a place worked out from the sound index. The first kind
    // record belongs to the declarations, with two names, so 3 exports are too many; the second,
    // 64 bytes on, belongs to the constants, with three, so 2 values are too few. The word at
    // Tables() + 12 leads to the first table's pieces, each a start and an end: a piece ending at
    // 10 gets the start 11. Marks take 8 bytes with the position in the second half, so a first
    // mark at 2 comes after the second one at 1.
    const struct {
        const char* what;
        std::function<void(Damageable&)> damage;
        const char* name; // the text the error names
    } cases[] = {
        {"cut short",
         [](Damageable& s) {
             // One byte short of the 32 that come before the list of texts.
             s.bytes[{"INDEX", 100}].resize(31);
         },
         "INDEX 100"},
        {"cut after its header",
         [](Damageable& s) {
             s.bytes[{"INDEX", 100}].resize(s.Tables());
         },
         "INDEX 100"},
        {"another magic",
         [](Damageable& s) {
             s.bytes[{"INDEX", 100}][0] = 'X';
         },
         "INDEX 100"},
        {"another version", [](Damageable& s) { s.Put(4, 1); }, "INDEX 100"},
        {"a size it does not have", [](Damageable& s) { s.Put(8, s.At(8) + 4); }, "INDEX 100"},
        {"more texts than it holds", [](Damageable& s) { s.Put(12, 5000); }, "INDEX 100"},
        {"another number of kinds", [](Damageable& s) { s.Put(20, 4); }, "INDEX 100"},
        {"a text's type that is no name",
         [](Damageable& s) {
             // Offset 32 is the first byte of the first listed text, where its type begins.
             s.bytes[{"INDEX", 100}][32] = '\x01';
         },
         "INDEX 100"},
        {"a text that changed since",
         [](Damageable& s) {
             // Here the index stays whole and the text grows by three bytes, so the error has to
             // name the text and not the index.
             s.bytes[{"TYPES", 101}] += "X\r\n";
         },
         "TYPES 101"},
        {"a table of no text", [](Damageable& s) { s.Put(s.Tables(), 99); }, "INDEX 100"},
        {"a table of no form", [](Damageable& s) { s.Put(s.Tables() + 4, 7); }, "INDEX 100"},
        {"a table's pieces outside the index", [](Damageable& s) { s.Put(s.Tables() + 12, s.At(8) - 4); },
         "INDEX 100"},
        {"a piece past the end of its text",
         [](Damageable& s) { s.Put(s.At(s.Tables() + 12) + 4, 1u << 20); }, "INDEX 100"},
        {"pieces out of order", [](Damageable& s) { s.Put(s.At(s.Tables() + 12) + 8, 0); }, "INDEX 100"},
        {"a piece ending before it starts",
         [](Damageable& s) { s.Put(s.At(s.Tables() + 12), s.At(s.At(s.Tables() + 12) + 4) + 1); },
         "INDEX 100"},
        {"names for fewer entries than the kind",
         [](Damageable& s) { s.Put(s.Kinds(), s.At(s.Kinds()) + 1); }, "INDEX 100"},
        {"no names table", [](Damageable& s) { s.Put(s.Kinds() + 4, catalog_index::kNoTable); }, "INDEX 100"},
        {"a dialect's table of no kind", [](Damageable& s) { s.Put(s.Kinds() + 16, 1000); }, "INDEX 100"},
        {"more marks than names", [](Damageable& s) { s.Put(s.Kinds() + 12, 50); }, "INDEX 100"},
        {"marks out of order", [](Damageable& s) { s.Put(s.At(s.Kinds() + 8) + 4, 2); }, "INDEX 100"},
        {"a mark past the last name", [](Damageable& s) { s.Put(s.At(s.Kinds() + 8) + 12, 9); }, "INDEX 100"},
        {"a name order neither yes nor no", [](Damageable& s) { s.Put(s.Kinds() + 36, 2); }, "INDEX 100"},
        {"a details table of no kind", [](Damageable& s) { s.Put(s.Kinds() + 40, 1000); }, "INDEX 100"},
        {"more exports than names", [](Damageable& s) { s.Put(s.Kinds() + 52, 3); }, "INDEX 100"},
        {"exports outside the index", [](Damageable& s) { s.Put(s.Kinds() + 48, s.At(8) + 4); }, "INDEX 100"},
        {"values for fewer entries than the kind", [](Damageable& s) { s.Put(s.Kinds() + 64 + 60, 2); },
         "INDEX 100"},
        {"values outside the index", [](Damageable& s) { s.Put(s.Kinds() + 64 + 56, s.At(8) - 8); },
         "INDEX 100"},
    };
    {
        // The undamaged copy must open first; otherwise the refusals below could come from the
        // fixture and prove nothing about the damage.
        Damageable s = SmallStored();
        Catalog sound(s.Source());
        ASSERT_NO_THROW(sound.Open());
        ASSERT_EQ(sound.Count(Category::Declarations), 2);
    }
    for (const auto& c : cases) {
        // A fresh copy for each case, so that damages do not add up. It is declared before the
        // catalogue because the source reads from it.
        Damageable s = SmallStored();
        c.damage(s);
        Catalog catalog(s.Source());
        try {
            catalog.Open();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": opened";
        } catch (const DamagedCatalogText& e) {
            EXPECT_EQ(e.ResourceName(), c.name) << c.what;
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
        // A refused Open must leave nothing half loaded: no kind has a count, and asking for a
        // text still gives an empty one.
        EXPECT_FALSE(catalog.IsOpen()) << c.what;
        for (const Category kind : kKinds)
            EXPECT_EQ(catalog.Count(kind), 0) << c.what;
        EXPECT_EQ(catalog.EntryText(Category::Declarations, 0, Dialect::VB6), u"") << c.what;
    }
    Damageable s = SmallStored();
    // An absent index is told apart from a damaged one by the type of the exception.
    s.bytes.erase({"INDEX", 100});
    Catalog catalog(s.Source());
    try {
        catalog.Open();
        ADD_FAILURE() << "opened without its index";
    } catch (const MissingCatalogText& e) {
        EXPECT_EQ(e.ResourceName(), "INDEX 100");
    }
}

// No cap: a kind holds every name of its text, and the search finds one that
// lies beyond 32767, the old 16-bit limit.
TEST(CatalogIndex, AKindHoldsAndFindsNamesPastThe16BitPositions) {
    constexpr int kCount = 40000, kFirstZ = 39990;
    const auto nameOf = [](int i) {
        // Gives "Aa0" for 0 and "Zc39990" for 39990, as 39990 % 26 is 2. The number makes each
        // name unique, while the cycling second letter keeps the names out of alphabetical order:
        // "Az25" is followed by "Aa26".
        return std::string(i < kFirstZ ? "A" : "Z") + static_cast<char>('a' + i % 26) + std::to_string(i);
    };
    std::u16string names, texts;
    for (int i = 0; i < kCount; ++i) {
        names += WidenCatalogBytes(nameOf(i)) + u"\r\n";
        texts += WidenCatalogBytes("Const " + nameOf(i) + " = 1") + u"\r\n";
    }
    FixtureTexts f;
    f.Set("CONSTANTS", 100, names);
    f.Set("CONSTANTS", 101, texts);
    Catalog catalog(f.Source());
    catalog.Open();
    ASSERT_EQ(catalog.Count(Category::Constants), kCount);
    EXPECT_EQ(catalog.Name(Category::Constants, kCount - 1), nameOf(kCount - 1));
    EXPECT_EQ(catalog.EntryText(Category::Constants, 39995, Dialect::VBA7),
              WidenCatalogBytes("Const " + nameOf(39995) + " = 1\r\n"));
    // Only the first letter makes a mark, so 40000 names give two runs: A from 0 and Z from 39990.
    ASSERT_EQ(catalog.MarkCount(Category::Constants), 2);
    EXPECT_EQ(catalog.Mark(Category::Constants, 1), (LetterMark{u'Z', kFirstZ}));
    // Both lie past 32767, one in each run: "Aa33332" and "Zi39996". Typed in full, each fits a
    // single name, so the position found is unambiguous.
    for (const int wanted : {33332, 39996}) {
        std::u16string typed = WidenCatalogBytes(nameOf(wanted));
        typed[0] = static_cast<char16_t>(typed[0] + (u'a' - u'A')); // in the other case
        EXPECT_EQ(FindNameBeginningWith(catalog, Category::Constants, typed), wanted);
    }
    EXPECT_EQ(catalog.Count(Category::Declarations), 0); // a text the index lacks: an empty kind
}

} // namespace
} // namespace quorvel
