// Arbitrary bytes as the eight catalogue texts: the build and the dialect
// switch must never crash, never write outside a table, and leave tables and
// letter indexes that agree with the names. The index built from the same
// texts reads every name, text and mark as the passes give them; the index
// damaged at arbitrary places is refused or read without a read outside a text.
//
// Input: the texts in resource-table order, separated by 0xFF bytes. A text
// past the last separator is missing, as in a broken build; the byte after the
// eighth text, if any, is the dialect position of a third switch; the bytes
// after it, three at a time, damage the index: a position (two bytes, little
// endian) and a byte to add there.
#include "catalogue/Catalog.h"
#include "catalogue/CatalogIndex.h"
#include "tests/catalogue/reference/CatalogTables.h"
#include "tests/catalogue/IndexAgainstPasses.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using quorvel::CatalogEntry;
using quorvel::CatalogTables;
using quorvel::Category;
using quorvel::Dialect;
using quorvel::EntryTable;
using quorvel::LetterIndex;

struct Resource {
    const char* type;
    int id;
};
constexpr std::array<Resource, 8> kResources = {{{"CONSTANTS", 100},
                                                 {"CONSTANTS", 101},
                                                 {"DECLARATIONS", 100},
                                                 {"DECLARATIONS", 101},
                                                 {"NET", 100},
                                                 {"NET", 101},
                                                 {"TYPES", 100},
                                                 {"TYPES", 101}}};

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "catalogue fault: %s\n", what);
        std::abort();
    }
}

// Pieces before the last CR LF, counted without the engine's splitter.
std::size_t CountLines(std::string_view bytes) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') {
            ++lines;
            ++i;
        }
    return lines;
}

std::u16string_view FirstLetter(const CatalogEntry& e) {
    return std::u16string_view(e.Name).substr(0, 1);
}

void CheckTable(const EntryTable& table, const LetterIndex& letters, std::string_view names) {
    Check(table.size() == CountLines(names), "one entry per name");
    std::size_t mark = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const CatalogEntry& e = table[i];
        Check(e.Index == static_cast<std::int32_t>(i), "Index is the position");
        Check(e.Name.empty() || (e.Name.front() != u' ' && e.Name.back() != u' '), "names trimmed");
        Check(e.Name.find(u"\r\n") == std::u16string::npos, "no CR LF inside a name");
        const bool startsRun = i == 0 ? !e.Name.empty() : FirstLetter(e) != FirstLetter(table[i - 1]);
        if (startsRun) {
            Check(mark < letters.size(), "every run has a mark");
            Check(letters[mark].FirstIndex == static_cast<std::int32_t>(i), "a mark at each run's start");
            Check(letters[mark].Letter == (e.Name.empty() ? u' ' : e.Name.front()), "the mark's letter");
            ++mark;
        }
    }
    Check(mark == letters.size(), "no marks beyond the runs");
}

struct Texts {
    explicit Texts(const CatalogTables& c) {
        for (const EntryTable* t : {&c.DeclarationTable, &c.ConstantTable, &c.TypeTable}) {
            std::vector<std::u16string> texts;
            for (const CatalogEntry& e : *t)
                texts.push_back(e.Text);
            all.push_back(std::move(texts));
        }
    }
    std::vector<std::vector<std::u16string>> all; // declarations, constants, types
};

// Names, positions and marks: what no switch may change.
std::vector<std::u16string> Shape(const CatalogTables& c) {
    std::vector<std::u16string> shape;
    for (const EntryTable* t : {&c.DeclarationTable, &c.ConstantTable, &c.TypeTable})
        for (const CatalogEntry& e : *t)
            shape.push_back(e.Name + u'|' + std::u16string(1, static_cast<char16_t>(e.Index)));
    for (const LetterIndex* l : {&c.DeclarationLetters, &c.ConstantLetters, &c.TypeLetters})
        for (const quorvel::LetterMark& m : *l)
            shape.push_back(std::u16string(1, m.Letter) + u'@' +
                            std::u16string(1, static_cast<char16_t>(m.FirstIndex)));
    return shape;
}

void CheckLineTexts(const EntryTable& table) {
    for (const CatalogEntry& e : table)
        Check(e.Text.empty() || e.Text.ends_with(u"\r\n"), "texts end in CR LF");
}

// Bytes of their own, exactly as long as the text, so a read past one shows.
class ExactBytes {
  public:
    explicit ExactBytes(std::string_view bytes) : size_(bytes.size()), bytes_(new char[bytes.size()]) {
        std::copy(bytes.begin(), bytes.end(), bytes_.get());
    }
    std::string_view View() const { return {bytes_.get(), size_}; }

  private:
    std::size_t size_;
    std::unique_ptr<char[]> bytes_;
};

constexpr Category kKinds[] = {Category::Declarations, Category::Constants, Category::Types};

// Reads everything the catalogue holds, as the window would.
void ReadAll(const quorvel::Catalog& catalog) {
    for (const Category kind : kKinds) {
        for (std::int32_t i = 0; i < catalog.Count(kind); ++i) {
            Check(catalog.Name(kind, i).size() < (1u << 24), "a name within its text");
            for (std::int16_t d = 0; d < 4; ++d)
                Check(catalog.EntryText(kind, i, static_cast<Dialect>(d)).size() < (1u << 26), "a text");
            catalog.Needs(kind, i);
        }
        std::int32_t last = -1;
        for (std::int32_t m = 0; m < catalog.MarkCount(kind); ++m) {
            const quorvel::LetterMark mark = catalog.Mark(kind, m);
            Check(mark.FirstIndex > last && mark.FirstIndex < catalog.Count(kind), "marks in order");
            last = mark.FirstIndex;
        }
    }
}

// The index of the texts, as built, then damaged as the input says.
void CheckIndex(const std::vector<std::string_view>& texts, std::string_view damage,
                const quorvel::CatalogReader& reader) {
    std::map<std::pair<std::string, int>, ExactBytes> stored;
    for (std::size_t k = 0; k < texts.size(); ++k)
        stored.emplace(std::pair<std::string, int>{kResources[k].type, kResources[k].id},
                       ExactBytes(texts[k]));
    std::string index;
    const quorvel::CatalogSource source = [&](std::string_view type, int id) -> std::string_view {
        if (type == quorvel::catalog_index::kIndexType && id == quorvel::catalog_index::kIndexId)
            return index;
        const auto found = stored.find({std::string(type), id});
        if (found == stored.end())
            throw quorvel::MissingCatalogText(type, id);
        return found->second.View();
    };
    index = quorvel::catalog_index::Build(source);
    {
        const ExactBytes exact(index);
        index.clear();
        quorvel::Catalog catalog([&](std::string_view type, int id) {
            return type == quorvel::catalog_index::kIndexType ? exact.View() : source(type, id);
        });
        catalog.Open();
        // The dialects whose texts the input gives.
        Check(quorvel::fixture::IndexDifference(catalog, reader, 2).empty(), "the index reads as the passes");
    }
    std::string damaged = quorvel::catalog_index::Build(source);
    for (std::size_t at = 0; at + 3 <= damage.size() && !damaged.empty(); at += 3) {
        const std::size_t where =
            (static_cast<unsigned char>(damage[at]) |
             static_cast<std::size_t>(static_cast<unsigned char>(damage[at + 1])) << 8) %
            damaged.size();
        damaged[where] = static_cast<char>(damaged[where] + damage[at + 2]);
    }
    const ExactBytes exact(damaged);
    quorvel::Catalog catalog([&](std::string_view type, int id) {
        return type == quorvel::catalog_index::kIndexType ? exact.View() : source(type, id);
    });
    try {
        catalog.Open();
    } catch (const quorvel::CatalogTextError&) {
        // Damaged, or naming a text the program lacks.
        Check(!catalog.IsOpen() && catalog.Count(Category::Types) == 0, "a refused index leaves nothing");
        return;
    }
    ReadAll(catalog);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> texts;
    std::size_t start = 0;
    for (std::size_t cut = input.find('\xff');
         cut != std::string_view::npos && texts.size() < kResources.size(); cut = input.find('\xff', start)) {
        texts.push_back(input.substr(start, cut - start));
        start = cut + 1;
    }
    const bool complete = texts.size() == kResources.size();
    const std::int16_t otherDialect = complete && start < size ? static_cast<std::int8_t>(input[start]) : 4;

    auto bytesOf = [&](std::string_view type, int id) -> const std::string_view* {
        for (std::size_t k = 0; k < texts.size(); ++k)
            if (type == kResources[k].type && id == kResources[k].id)
                return &texts[k];
        return nullptr;
    };
    const quorvel::CatalogReader reader = [&](std::string_view type, int id) {
        const std::string_view* bytes = bytesOf(type, id);
        if (!bytes)
            throw quorvel::MissingCatalogText(type, id);
        return quorvel::WidenCatalogBytes(*bytes);
    };
    CatalogTables catalog(reader);

    try {
        catalog.Build();
    } catch (const quorvel::MissingCatalogText&) {
        Check(texts.size() < kResources.size(), "only a missing text stops the build");
        return 0;
    }
    CheckTable(catalog.DeclarationTable, catalog.DeclarationLetters, *bytesOf("DECLARATIONS", 100));
    CheckTable(catalog.ConstantTable, catalog.ConstantLetters, *bytesOf("CONSTANTS", 100));
    CheckTable(catalog.TypeTable, catalog.TypeLetters, *bytesOf("TYPES", 100));
    CheckLineTexts(catalog.DeclarationTable);
    CheckLineTexts(catalog.ConstantTable);
    CheckLineTexts(catalog.TypeTable);
    const Texts startUp(catalog);
    const std::vector<std::u16string> shape = Shape(catalog);

    try {
        catalog.SwitchDialect(1);
    } catch (const quorvel::MissingCatalogText&) {
        Check(!bytesOf("NET", 100) || !bytesOf("NET", 101), "only a missing text stops the switch");
        return 0;
    }
    CheckLineTexts(catalog.DeclarationTable);
    CheckLineTexts(catalog.TypeTable);
    Check(Texts(catalog).all[1] == startUp.all[1], "constants untouched by the switch");

    catalog.SwitchDialect(0);
    const Texts back(catalog);
    // Entries that the VB 6 texts cover get exactly their start-up texts back.
    const std::size_t declarationLines = CountLines(*bytesOf("DECLARATIONS", 101));
    const std::size_t typeLines = CountLines(*bytesOf("TYPES", 101));
    for (std::size_t i = 0; i < back.all[0].size() && i < declarationLines; ++i)
        Check(back.all[0][i] == startUp.all[0][i], "VB 6 declaration texts restored");
    for (std::size_t i = 0; i < back.all[2].size() && i < typeLines; ++i)
        Check(back.all[2][i] == startUp.all[2][i], "VB 6 structure texts restored");

    // Positions 2 (VBA 7) and 3 (VB.NET x64) read texts this input does not give.
    if (otherDialect < 0 || otherDialect > 3) {
        catalog.SwitchDialect(otherDialect);
        Check(Texts(catalog).all == back.all, "another dialect position changes nothing");
    }
    Check(Shape(catalog) == shape, "the switch leaves names, positions and marks");

    CheckIndex(texts, complete && start < size ? input.substr(start + 1) : std::string_view{}, reader);
    return 0;
}
