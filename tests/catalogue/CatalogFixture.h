#pragma once
// Small catalogues written inside the tests, and short views of what a build made.
// A fixture feeds both the loading passes (Reader: widened texts) and the
// catalogue the program reads (Source: the texts' bytes in place, with the
// index the builder makes of them).

#include "catalogue/Catalog.h"
#include "catalogue/CatalogIndex.h"
#include "tests/catalogue/reference/CatalogTables.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::fixture {

// Lines in the stored format: each line ends in CR LF, then `padding` NULs.
inline std::u16string Stored(const std::vector<std::u16string_view>& lines, int padding = 0) {
    std::u16string text;
    for (const std::u16string_view line : lines) {
        text.append(line);
        text.append(u"\r\n");
    }
    text.append(static_cast<std::size_t>(padding), u'\0');
    return text;
}

// A fixture's text as stored bytes: each character one byte (none may be beyond 255).
inline std::string StoredBytes(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : text) {
        if (c > 255)
            throw std::invalid_argument("a fixture's stored text holds a character beyond one byte");
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

// The resource texts a test hands to the engine. A text it was not given is
// missing, as in a broken build; every read is logged as "TYPE id".
class FixtureTexts {
  public:
    FixtureTexts& Set(std::string type, int id, std::u16string text) {
        texts_[{std::move(type), id}] = std::move(text);
        return *this;
    }
    void Remove(const std::string& type, int id) { texts_.erase({type, id}); }

    // The texts as stored bytes (each character one byte; none above 255)
    // with their index, in place: valid while the fixture lives and is not
    // changed. Every read is logged too.
    CatalogSource Source() {
        bytes_.clear();
        for (const auto& [key, text] : texts_)
            bytes_[key] = StoredBytes(text);
        const CatalogSource texts = [this](std::string_view type, int id) -> std::string_view {
            const auto found = bytes_.find({std::string(type), id});
            if (found == bytes_.end())
                throw MissingCatalogText(type, id);
            return found->second;
        };
        bytes_[{"INDEX", 100}] = catalog_index::Build(texts);
        return [this, texts](std::string_view type, int id) {
            reads.push_back(std::string(type) + " " + std::to_string(id));
            if (withheld_.count({std::string(type), id}))
                throw MissingCatalogText(type, id);
            return texts(type, id);
        };
    }
    // The source gives no longer a text its index names, as in a broken build.
    void Withhold(const std::string& type, int id) { withheld_.insert({type, id}); }

    CatalogReader Reader() {
        return [this](std::string_view type, int id) {
            reads.push_back(std::string(type) + " " + std::to_string(id));
            const auto found = texts_.find({std::string(type), id});
            if (found == texts_.end())
                throw MissingCatalogText(type, id);
            return found->second;
        };
    }

    std::vector<std::string> reads;

  private:
    std::map<std::pair<std::string, int>, std::u16string> texts_;
    std::map<std::pair<std::string, int>, std::string> bytes_;
    std::set<std::pair<std::string, int>> withheld_;
};

// A complete small catalogue in both syntaxes, with the shapes the passes meet:
// a typed constant with inner blanks, a Sub, a structure empty in VB.NET only
// and one empty in both.
inline FixtureTexts SmallCatalogue() {
    FixtureTexts f;
    f.Set("CONSTANTS", 100, Stored({u"ABE_BOTTOM", u"DT_EDITCONTROL   As Long", u"XTYPF_NODATA"}, 2));
    f.Set("CONSTANTS", 101,
          Stored({u"Const ABE_BOTTOM = 3", u"Const DT_EDITCONTROL   As Long = &H2000&",
                  u"Const XTYPF_NODATA = &H4"},
                 1));
    f.Set("DECLARATIONS", 100, Stored({u"AbortDoc", u"CopyMemory"}, 2));
    f.Set("DECLARATIONS", 101,
          Stored({u"Declare Function AbortDoc Lib \"gdi32\" (ByVal hdc As Long) As Long",
                  u"Declare Sub CopyMemory Lib \"kernel32\" (Destination As Any)"},
                 1));
    f.Set("NET", 100,
          Stored({u"Public Declare Function AbortDoc Lib \"gdi32\" (ByVal hdc As Integer) As Integer",
                  u"Public Declare Sub CopyMemory Lib \"kernel32\" (Destination As Byte())"},
                 3));
    f.Set("TYPES", 100, Stored({u"ABC", u"CONTEXT", u"OUTLINE"}));
    f.Set("TYPES", 101,
          Stored({u"Type ABC\n  abcA As Long\nEnd Type", u"", u"Type OUTLINE\n  otmSize As Long\nEnd Type"}));
    f.Set("NET", 101, Stored({u"Structure ABC\n  Dim abcA As Integer\nEnd Structure", u"", u""}));
    return f;
}

inline std::vector<std::u16string> Names(const EntryTable& table) {
    std::vector<std::u16string> names;
    for (const CatalogEntry& e : table)
        names.push_back(e.Name);
    return names;
}

inline std::vector<std::u16string> Texts(const EntryTable& table) {
    std::vector<std::u16string> texts;
    for (const CatalogEntry& e : table)
        texts.push_back(e.Text);
    return texts;
}

inline std::vector<std::pair<char16_t, int>> Marks(const LetterIndex& letters) {
    std::vector<std::pair<char16_t, int>> marks;
    for (const LetterMark& m : letters)
        marks.emplace_back(m.Letter, m.FirstIndex);
    return marks;
}

// A table whose names come from `names` (through LoadNames on type "T").
inline EntryTable NamedTable(const std::vector<std::u16string_view>& names) {
    FixtureTexts f;
    f.Set("T", 100, Stored(names));
    CatalogTables catalog(f.Reader());
    EntryTable table;
    LetterIndex letters;
    catalog.LoadNames(table, letters, "T");
    return table;
}

} // namespace quorvel::fixture
