// What each entry is: the DETAILS texts read through the index, every
// declaration's export and every constant's value (from the details where the
// catalogue has them, else from the entry's own line), the details line and
// the address of the entry's documentation page.
#include "catalogue/EntryDetails.h"
#include "catalogue/Catalog.h"
#include "catalogue/NameSearch.h"
#include "catalogue/ValueSearch.h"
#include "tests/catalogue/CatalogFixture.h"
#include "tests/catalogue/ProgramCatalog.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

using fixture::FixtureTexts;
using fixture::Stored;
using Form = Catalog::Value::Form;

// Keeps the low byte of each character, so it is exact only for text whose characters fit one
// byte, as the expected lines in this file do. Two different wider characters could compare equal
// after it.
std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// Declarations, constants and types in VB 6, with the DETAILS texts when asked.
FixtureTexts Catalogue(bool details) {
    // Entries are matched by position: piece p of a names text (100), of its lines text (101) and
    // of its DETAILS text describe the same entry. The tests address entries by these positions,
    // so inserting one in the middle shifts their expected numbers.
    FixtureTexts f;
    f.Set("DECLARATIONS", 100, Stored({u"CopyMemory", u"GetTickCount", u"SendMessage", u"NoAlias"}));
    // SendMessage's alias differs from its name by the final A, so a test can tell export from
    // name. NoAlias has no Alias clause and stands for a declaration without an export.
    f.Set("DECLARATIONS", 101,
          Stored({u"Declare Sub CopyMemory Lib \"kernel32\" Alias \"RtlMoveMemory\" (Destination As Any)",
                  u"Declare Function GetTickCount Lib \"kernel32\" Alias \"GetTickCount\" () As Long",
                  u"Declare Function SendMessage Lib \"user32\" Alias \"SendMessageA\" () As Long",
                  u"Declare Function NoAlias Lib \"x\" () As Long"}));
    f.Set("CONSTANTS", 100,
          Stored({u"A_DEC", u"A_HEX", u"A_LONG", u"A_NEG", u"A_ONES", u"A_STR", u"A_FLOAT", u"A_WIDE",
                  u"A_HUGE", u"A_TYPED"}));
    // Each line tries one form of literal. &H80070005 is 2147942405 unsigned, and less 2^32 it is
    // the signed -2147024891; &HFFFFFFFF becomes -1 the same way. A_STR holds " = " inside its
    // quotes, so the value must start after the first one. A_WIDE is 2^32 in decimal and A_HUGE
    // the same number in hexadecimal, both one past what 32 bits hold.
    f.Set("CONSTANTS", 101,
          Stored({u"Const A_DEC = 1400", u"Const A_HEX = &H80070005", u"Const A_LONG = &H2000&",
                  u"Const A_NEG = -2147483648", u"Const A_ONES = &HFFFFFFFF", u"Const A_STR = \"a = 1\"",
                  u"Const A_FLOAT = 0.001!", u"Const A_WIDE = 4294967296", u"Const A_HUGE = &H100000000",
                  u"Const A_TYPED   As Long = 32768"}));
    f.Set("TYPES", 100, Stored({u"INPUT_", u"LOGFONT", u"LOGFONTA", u"LOGFONTW", u"RECT", u"WNDENUMPROC", u"ABC"}));
    // WNDENUMPROC's line is a comment, as a callback type has no layout to declare, and ABC is the
    // type whose DETAILS row is left blank.
    f.Set("TYPES", 101, Stored({u"Type INPUT_", u"Type LOGFONT", u"Type LOGFONTA", u"Type LOGFONTW", u"Type RECT",
                                u"' WNDENUMPROC: a callback", u"Type ABC"}));
    if (details) {
        // CopyMemory's details name an export its line does not, to tell the sources apart.
        f.Set("DETAILS", 100,
              Stored({u"kernel32|RtlCopyMemory|windows5.0|winbase|System.Memory",
                      u"kernel32|GetTickCount|windows10.0.17763|sysinfoapi|System.SystemInformation",
                      u"user32|SendMessageA|weird9|winuser|UI.WindowsAndMessaging", u"x|||a/b|"}));
        // Text 102 belongs to the constants, and its first field is the value, with "-" where
        // there is no integer to give. The 7 for A_LONG and the 12 for A_WIDE contradict their
        // lines on purpose, so a value read from the wrong source shows up.
        f.Set("DETAILS", 102,
              Stored({u"1400|WIN32_ERROR|winerror|Foundation", u"-2147024891||winerror|Foundation",
                      u"7|FLAGS|winuser|UI", u"-2147483648|||", u"-1|||", u"-|||", u"-|||", u"12|||", u"-|||",
                      u"32768|||"}));
        // Text 101 belongs to the types: the header comes first, then, from the third field, five
        // sizes for the different dialects. LOGFONT's last size, 92, is the VB.NET x64 one, and
        // RECT's "-" in the middle is the 32-bit Office size that is lacking. A trailing
        // "callback" marks a type that has no size at all.
        f.Set("DETAILS", 101,
              Stored({u"winuser|UI|28|28|28|40|40", u"wingdi|Graphics|60|60|60|60|92",
                      u"wingdi|G|60|60|60|60|60", u"wingdi|G|92|92|92|92|92",
                      u"windef|Foundation|16|16|-|16|16", u"winuser|UI|-|-|-|-|-|callback",
                      u"||-|-|-|-|-"}));
    }
    return f;
}

// A catalogue opened on the fixture together with the texts it was opened from, for tests that
// compare the two cases, with and without DETAILS.
struct Opened {
    explicit Opened(bool details) : texts(Catalogue(details)), catalog(texts.Source()) { catalog.Open(); }
    // Must stay declared before catalog: members are built in this order, and catalog's
    // initialiser calls texts.Source(). The source also reports its reads back to the fixture, so
    // the texts have to outlive the catalogue.
    FixtureTexts texts;
    Catalog catalog;
};

// Runs the same ten constants twice. Without details the value is parsed from the line; with them
// the stored field decides, even where the line says otherwise.
TEST(EntryDetails, ConstantsReadTheirValueFromTheirDetailsOrElseFromTheirLine) {
    // Rows are in the order of the CONSTANTS names, since the loop below uses the catalogue
    // position as the index into this table. A constant added to the fixture needs its row here at
    // the same place.
    const struct {
        const char* name;
        Catalog::Value fromLine, fromDetails;
    } cases[] = {
        {"A_DEC", {Form::Integer, 1400}, {Form::Integer, 1400}},
        {"A_HEX", {Form::Integer, -2147024891}, {Form::Integer, -2147024891}},
        {"A_LONG", {Form::Integer, 0x2000}, {Form::Integer, 7}}, // the details win
        {"A_NEG", {Form::Integer, INT32_MIN}, {Form::Integer, INT32_MIN}},
        {"A_ONES", {Form::Integer, -1}, {Form::Integer, -1}},
        {"A_STR", {Form::String, 0}, {Form::String, 0}},
        {"A_FLOAT", {Form::Float, 0}, {Form::Float, 0}},
        {"A_WIDE", {}, {Form::Integer, 12}}, // beyond 32 bits: no value of its own
        {"A_HUGE", {}, {}},
        {"A_TYPED", {Form::Integer, 32768}, {Form::Integer, 32768}},
    };
    for (const bool details : {false, true}) {
        Opened o(details);
        EXPECT_EQ(o.catalog.HasDetails(Category::Constants), details);
        for (std::int32_t p = 0; p < o.catalog.Count(Category::Constants); ++p) {
            const auto& c = cases[p];
            // Stops the test when table and fixture fall out of step, before values of different
            // constants are compared.
            ASSERT_EQ(o.catalog.Name(Category::Constants, p), c.name);
            EXPECT_EQ(o.catalog.ConstantValue(p), details ? c.fromDetails : c.fromLine)
                << c.name << (details ? " with details" : " without");
        }
        // Positions just outside the ten entries, on either side, give the default value instead
        // of an error.
        EXPECT_EQ(o.catalog.ConstantValue(-1), Catalog::Value{});
        EXPECT_EQ(o.catalog.ConstantValue(10), Catalog::Value{});
    }
}

// The export comes from the details or, without them, from the Alias clause; the sorted order and
// the search by export must follow whichever source was used.
TEST(EntryDetails, DeclarationsAreFoundByTheirExportFromTheirDetailsOrElseTheirAlias) {
    for (const bool details : {false, true}) {
        Opened o(details);
        const Catalog& c = o.catalog;
        const auto kind = Category::Declarations;
        EXPECT_EQ(c.Export(kind, 0), details ? "RtlCopyMemory" : "RtlMoveMemory");
        EXPECT_EQ(c.Export(kind, 2), "SendMessageA");
        // Empty in both runs: the line has no Alias clause, and the export field of its DETAILS
        // row is empty too.
        EXPECT_EQ(c.Export(kind, 3), "");
        ASSERT_EQ(c.ExportCount(kind), 3) << "an entry without an export is not in the order";
        std::vector<std::string_view> order;
        // ExportOrder maps a rank among the sorted exports to a catalogue position. Here ranks 0,
        // 1, 2 give positions 1, 0, 2, in both runs, because RtlCopyMemory and RtlMoveMemory sort
        // to the same place.
        for (std::int32_t i = 0; i < c.ExportCount(kind); ++i)
            order.push_back(c.Export(kind, c.ExportOrder(kind, i)));
        EXPECT_EQ(order, (std::vector<std::string_view>{
                             "GetTickCount", details ? "RtlCopyMemory" : "RtlMoveMemory", "SendMessageA"}));
        // Case is ignored, and the result is a catalogue position, not a rank.
        EXPECT_EQ(FindExportBeginningWith(c, kind, u"sendmessagea"), 2);
        // A prefix is enough. The match has rank 1 in the export order, but CopyMemory's position
        // 0 is what comes back.
        EXPECT_EQ(FindExportBeginningWith(c, kind, u"Rtl"), 0);
        // No export begins with this text, and its neighbour SendMessageA must not be offered
        // instead.
        EXPECT_EQ(FindExportBeginningWith(c, kind, u"SendMessageW"), -1);
        // An empty text would be a prefix of every export, yet it finds nothing.
        EXPECT_EQ(FindExportBeginningWith(c, kind, u""), -1);
        EXPECT_EQ(c.ExportCount(Category::Types), 0);
    }
}

// Each case is described twice. Without details, constants still show the value read from their
// line, while declarations and types show nothing. An unknown platform such as weird9 is shown as
// stored, a header that is no plain name ("a/b") is left out, and position 9, past the seven
// types, gives an empty line.
TEST(EntryDetails, TheDetailsLineSaysWhatTheEntryIsInTheDialect) {
    Opened with(true), without(false);
    const struct {
        Category kind;
        std::int32_t position;
        Dialect dialect;
        const char16_t* with;
        const char16_t* without;
    } cases[] = {
        {Category::Declarations, 1, Dialect::VB6,
         u"kernel32.dll, export GetTickCount, Windows 10, version 1809 and later, declared in sysinfoapi.h  "
         u"|  F1: "
         u"its documentation",
         u""},
        {Category::Declarations, 2, Dialect::VBNet,
         u"user32.dll, export SendMessageA, weird9 and later, declared in winuser.h  |  F1: its "
         u"documentation",
         u""},
        {Category::Declarations, 3, Dialect::VB6, u"x.dll, export NoAlias  |  F1: its documentation", u""},
        {Category::Constants, 0, Dialect::VB6,
         u"Value 1400 = &H578, in the enumeration WIN32_ERROR, declared in winerror.h  |  F1: its "
         u"documentation",
         u"Value 1400 = &H578"},
        {Category::Constants, 1, Dialect::VB6,
         u"Value -2147024891 = &H80070005, declared in winerror.h  |  F1: its documentation",
         u"Value -2147024891 = &H80070005"},
        {Category::Constants, 5, Dialect::VB6, u"A string  |  F1: its documentation", u"A string"},
        {Category::Constants, 8, Dialect::VB6, u"", u""},
        {Category::Types, 1, Dialect::VB6,
         u"Size in VB 6: 60 bytes, declared in wingdi.h  |  F1: its documentation", u""},
        {Category::Types, 1, Dialect::VBNet64,
         u"Size in VB.NET x64: 92 bytes, declared in wingdi.h  |  F1: its documentation", u""},
        {Category::Types, 4, Dialect::VBA7,
         u"Size in VBA 7: none (a comment) in 32-bit Office, 16 bytes in 64-bit Office, declared in windef.h "
         u" |  "
         u"F1: its documentation",
         u""},
        // A callback type lays nothing out: the line says what it is in the dialect.
        {Category::Types, 5, Dialect::VBA7,
         u"A callback type: the procedure to write, passed with AddressOf, declared in winuser.h  |  F1: its "
         u"documentation",
         u""},
        {Category::Types, 5, Dialect::VBNet,
         u"A callback type: a delegate, passed with AddressOf, declared in winuser.h  |  F1: its documentation", u""},
        // A hand-written row (the overlay's ABC) has no details: the line says nothing of it,
        // and not that it is a comment.
        {Category::Types, 6, Dialect::VB6, u"", u""},
        {Category::Types, 9, Dialect::VB6, u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(DescribeEntry(with.catalog, c.kind, c.position, c.dialect)), Narrow(c.with));
        EXPECT_EQ(Narrow(DescribeEntry(without.catalog, c.kind, c.position, c.dialect)), Narrow(c.without));
    }
}

// A page address is built as header/prefix-header-name in lower case, where the prefix tells the
// kind: nf for a function, ns for a structure, nc for a callback, ne for an enumeration.
// SendMessage in winuser thus gives winuser/nf-winuser-sendmessagea, and INPUT_ loses its trailing
// underscore. When a part is lacking, the address is a search for the entry's catalogue name, not
// its export.
TEST(EntryDetails, F1FindsThePageAsTheDocumentationNamesItOrElseSearchesForTheName) {
    Opened with(true), without(false);
    const std::string page = "https://learn.microsoft.com/windows/win32/api/";
    const std::string search = "https://learn.microsoft.com/search/?terms=";
    const struct {
        Category kind;
        std::int32_t position;
        Dialect dialect;
        std::string with, without;
    } cases[] = {
        {Category::Declarations, 2, Dialect::VB6, page + "winuser/nf-winuser-sendmessagea",
         search + "SendMessage"},
        {Category::Declarations, 3, Dialect::VB6, search + "NoAlias",
         search + "NoAlias"}, // no export, a bad header
        {Category::Types, 4, Dialect::VB6, page + "windef/ns-windef-rect", search + "RECT"},
        // A plain name stands for its ANSI form, in VB.NET x64 for its wide one.
        {Category::Types, 1, Dialect::VBA7, page + "wingdi/ns-wingdi-logfonta", search + "LOGFONT"},
        {Category::Types, 1, Dialect::VBNet64, page + "wingdi/ns-wingdi-logfontw", search + "LOGFONT"},
        {Category::Types, 0, Dialect::VB6, page + "winuser/ns-winuser-input", search + "INPUT_"},
        {Category::Types, 5, Dialect::VBNet, page + "winuser/nc-winuser-wndenumproc", search + "WNDENUMPROC"},
        {Category::Constants, 0, Dialect::VB6, page + "winerror/ne-winerror-win32_error", search + "A_DEC"},
        {Category::Constants, 1, Dialect::VB6, search + "A_HEX", search + "A_HEX"}, // in no enumeration
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DocumentationAddress(with.catalog, c.kind, c.position, c.dialect), c.with);
        EXPECT_EQ(DocumentationAddress(without.catalog, c.kind, c.position, c.dialect), c.without);
    }
}

TEST(EntryDetails, PlatformsAreNamedAsUsersKnowThem) {
    EXPECT_EQ(WindowsNamed("windows5.0"), u"Windows 2000");
    // The build number after the version does not keep the platform from being recognised.
    EXPECT_EQ(WindowsNamed("windows5.1.2600"), u"Windows XP");
    EXPECT_EQ(WindowsNamed("windows6.1"), u"Windows 7");
    EXPECT_EQ(WindowsNamed("windowsServer2008"), u"Windows Server 2008");
    // A platform without a known name comes back unchanged, so the details line can still show it.
    EXPECT_EQ(WindowsNamed("windows12"), u"windows12");
    // Fields count from 0 and an empty one keeps its place, so "c" remains field 2. A field past
    // the end also reads as empty, which lets short rows omit trailing fields.
    EXPECT_EQ(DetailsField("a||c", 1), "");
    EXPECT_EQ(DetailsField("a||c", 2), "c");
    EXPECT_EQ(DetailsField("a||c", 3), "");
}

// On our catalogue the details line and F1 follow the dialect: the export
// the line in that dialect calls (VB.NET x64's W function, both branches of a
// VBA 7 block), its DLL, and that export's page.
TEST(EntryDetails, OurDetailsLineAndPageNameTheExportOfTheLineShown) {
    Catalog catalog(testing::ReadProgramCatalogBytes);
    catalog.Open();
    const std::string page = "https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-";
    const struct {
        const char16_t* name;
        Dialect dialect;
        // Only the beginning of the expected line; what follows, such as the header, is not
        // compared.
        const char* exports;
        const char* address;
    } cases[] = {
        {u"SendMessage", Dialect::VB6, "user32.dll, export SendMessageA, Windows 2000", "sendmessagea"},
        {u"SendMessage", Dialect::VBA7, "user32.dll, export SendMessageA, Windows 2000", "sendmessagea"},
        {u"SendMessage", Dialect::VBNet64, "user32.dll, export SendMessageW, Windows 2000", "sendmessagew"},
        {u"GetWindowLongPtr", Dialect::VBNet, "user32.dll, export GetWindowLongA, Windows", "getwindowlonga"},
        {u"GetWindowLongPtr", Dialect::VBA7,
         "user32.dll, export GetWindowLongA in 32-bit Office, GetWindowLongPtrA in 64-bit Office, Windows",
         "getwindowlongptra"},
        {u"GetWindowLongPtr", Dialect::VBNet64, "user32.dll, export GetWindowLongPtrW, Windows",
         "getwindowlongptrw"},
    };
    for (const auto& c : cases) {
        // The search takes a prefix, so the result is the first name that begins with the text;
        // the export check below confirms it is the intended entry.
        const std::int32_t at = FindNameBeginningWith(catalog, Category::Declarations, c.name);
        ASSERT_GE(at, 0);
        const std::string line = Narrow(DescribeEntry(catalog, Category::Declarations, at, c.dialect));
        EXPECT_EQ(line.substr(0, std::string(c.exports).size()), c.exports) << line;
        // Where a VBA 7 block calls two exports, the page is that of the 64-bit one:
        // GetWindowLongPtr leads to getwindowlongptra although the line names GetWindowLongA
        // first.
        EXPECT_EQ(DocumentationAddress(catalog, Category::Declarations, at, c.dialect), page + c.address);
    }
    // A branch only one architecture has says so.
    std::int32_t only64 = -1;
    // Looks for an example in the catalogue rather than naming one, and stops at the first
    // declaration whose VBA 7 text calls a single export, in 64-bit Office alone.
    for (std::int32_t p = 0; p < catalog.Count(Category::Declarations) && only64 < 0; ++p) {
        const auto shown = ShownExports(catalog, p, Dialect::VBA7);
        if (shown.size() == 1 && shown[0].office == ShownExport::Office::Only64)
            only64 = p;
    }
    // Must hold before the calls below, which would otherwise be made with position -1.
    ASSERT_GE(only64, 0) << "a function only 64-bit Windows has";
    EXPECT_NE(Narrow(DescribeEntry(catalog, Category::Declarations, only64, Dialect::VBA7))
                  .find(", in 64-bit Office only"),
              std::string::npos);
    EXPECT_TRUE(ShownExports(catalog, only64, Dialect::VB6).empty()) << "a comment in VB 6";
}

// On our catalogue: every constant's value is what its literal says, read
// here by the search's own reader of typed numbers; every declaration's
// export is its line's Alias.
TEST(EntryDetails, OurCatalogueHoldsEveryConstantsValueAndEveryDeclarationsExport) {
    Catalog catalog(testing::ReadProgramCatalogBytes);
    catalog.Open();
    std::int32_t integers = 0;
    for (std::int32_t p = 0; p < catalog.Count(Category::Constants); ++p) {
        const std::string_view line = catalog.TextPiece(Category::Constants, p, Dialect::VB6);
        // Takes what follows the first " = ", so "Const A_TYPED   As Long = 32768" gives "32768".
        // This relies on each constant's VB 6 line having that separator with a literal after it.
        const std::string_view literal = line.substr(line.find(" = ") + 3);
        const Catalog::Value value = catalog.ConstantValue(p);
        if (literal.front() == '"') {
            EXPECT_EQ(value.form, Form::String) << line;
            continue;
        }
        const ValueReading reading = ReadValue(WidenCatalogBytes(literal));
        // A literal the reader does not accept as a number may be stored as a float or without a
        // value, but must not claim to be an integer.
        if (reading.status != ValueReading::Status::Number) {
            EXPECT_NE(value.form, Form::Integer) << line;
            continue;
        }
        ++integers;
        EXPECT_EQ(value, (Catalog::Value{Form::Integer, reading.value})) << line;
    }
    // Keeps the loop from passing without checking much: if the reader refused most literals, the
    // branch above would accept them quietly. With 1000 constants at least 901 must have been
    // compared as integers.
    EXPECT_GT(integers, catalog.Count(Category::Constants) * 9 / 10);
    for (std::int32_t p = 0; p < catalog.Count(Category::Declarations); ++p) {
        std::string_view line = catalog.TextPiece(Category::Declarations, p, Dialect::VB6);
        const std::string_view exported = catalog.Export(Category::Declarations, p);
        // A function 32-bit Windows lacks is a comment there; VB.NET x64 declares the export.
        if (line.front() == '\'')
            line = catalog.TextPiece(Category::Declarations, p, Dialect::VBNet64);
        // The closing quote is part of the searched text, so the export must be the whole alias
        // and not just its beginning. An empty export fails here too, unless the line really has
        // an empty alias.
        EXPECT_NE(line.find(" Alias \"" + std::string(exported) + "\""), std::string_view::npos) << line;
    }
    // Goes from export back to entry: the position found for RtlMoveMemory must belong to the
    // declaration catalogued under the different name CopyMemory.
    EXPECT_EQ(Narrow(WidenCatalogBytes(
                  catalog.Name(Category::Declarations,
                               FindExportBeginningWith(catalog, Category::Declarations, u"RtlMoveMemory")))),
              "CopyMemory");
}

} // namespace
} // namespace quorvel
