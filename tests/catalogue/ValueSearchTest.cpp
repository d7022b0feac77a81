// A constant by its value: the forms a number is typed in, read as the 32
// bits VB reads, a clear answer for a number beyond them, and the constants of
// that value grouped by family, the error codes first.
#include "catalogue/ValueSearch.h"
#include "tests/catalogue/CatalogFixture.h"
#include "tests/catalogue/ProgramCatalog.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

using fixture::FixtureTexts;
using fixture::Stored;
using Status = ValueReading::Status;

// Narrows each UTF-16 unit to a char, for failure messages only. Units beyond ASCII do not
// survive: U+0661 keeps its low byte 0x61 and prints as the letter a.
std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// Numbers from -2147483648 to 4294967295 are accepted, and those above 2147483647 wrap by 2^32:
// &H80070005 is 2147942405, less 4294967296 gives -2147024891. The value must be 0 whenever the
// status is not Number. The number of 32 nines exceeds 64 bits too, so a 64-bit total compared
// only at the end would not do.
TEST(ValueSearch, ReadsTheFormsOfANumberAsThe32BitsVBReads) {
    const struct {
        const char16_t* text;
        Status status;
        std::int32_t value;
    } cases[] = {
        {u"1400", Status::Number, 1400},
        {u"0", Status::Number, 0},
        {u"-1", Status::Number, -1},
        {u"+5", Status::Number, 5},
        {u"&H80070005", Status::Number, -2147024891},
        {u"&h80070005&", Status::Number, -2147024891},
        {u"0x80070005", Status::Number, -2147024891},
        {u"0X80070005L", Status::Number, -2147024891},
        {u"0x80070005UL", Status::Number, -2147024891},
        {u"-2147024891", Status::Number, -2147024891},
        {u"2147942405", Status::Number, -2147024891}, // the same HRESULT unsigned
        {u"4294967295", Status::Number, -1},
        {u"&HFFFFFFFF", Status::Number, -1},
        {u"&H0000000000578", Status::Number, 1400}, // leading zeros are no overflow
        {u"-2147483648", Status::Number, INT32_MIN},
        {u"1400&", Status::Number, 1400},
        {u"4294967296", Status::TooLarge, 0},
        {u"-2147483649", Status::TooLarge, 0},
        {u"&H100000000", Status::TooLarge, 0},
        {u"0x1FFFFFFFF", Status::TooLarge, 0},
        {u"99999999999999999999999999999999", Status::TooLarge, 0},
        {u"", Status::NotANumber, 0},
        {u"-", Status::NotANumber, 0},
        {u"&H", Status::NotANumber, 0},
        {u"0x", Status::NotANumber, 0},
        {u"&HG1", Status::NotANumber, 0},
        {u"12x", Status::NotANumber, 0},
        {u"1 400", Status::NotANumber, 0},
        {u"1,400", Status::NotANumber, 0},
        {u"-&H1", Status::NotANumber, 0},
        {u"1.5", Status::NotANumber, 0},
        {u"\u0661", Status::NotANumber, 0}, // an Arabic-Indic digit
    };
    for (const auto& c : cases) {
        const ValueReading reading = ReadValue(c.text);
        EXPECT_EQ(reading.status, c.status) << Narrow(c.text);
        EXPECT_EQ(reading.value, c.value) << Narrow(c.text);
    }
    // LooksLikeValue is the looser test: it accepts &H, which ReadValue above calls NotANumber, so
    // a true answer does not promise a value.
    EXPECT_TRUE(LooksLikeValue(u"-1"));
    EXPECT_TRUE(LooksLikeValue(u"&H"));
    EXPECT_FALSE(LooksLikeValue(u"WM_"));
}

// A family is a beginning of the name, mostly up to an underscore; WSAE has none, and MAXDWORD is
// its own family. Whether it is an error family depends on that beginning alone: SEC_E_OK counts
// as one through SEC_E_, while S_OK does not.
TEST(ValueSearch, NamesBelongToFamiliesAndTheErrorFamiliesAreKnown) {
    const struct {
        const char* name;
        const char* family;
        bool error;
    } cases[] = {
        {"ERROR_ACCESS_DENIED", "ERROR_", true},
        {"E_ACCESSDENIED", "E_", true},
        {"CO_E_NOTINITIALIZED", "CO_E_", true},
        {"RPC_S_SERVER_UNAVAILABLE", "RPC_S_", true},
        {"WSAEACCES", "WSAE", true},
        {"WM_SETTEXT", "WM_", false},
        {"CO_S_NOTALLINTERFACES", "CO_S_", false},
        {"S_OK", "S_", false},
        {"MAXDWORD", "MAXDWORD", false},
        {"SEC_E_OK", "SEC_E_", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FamilyOf(c.name), c.family) << c.name;
        EXPECT_EQ(IsErrorFamily(FamilyOf(c.name)), c.error) << c.name;
    }
}

TEST(ValueSearch, ListsTheConstantsOfTheValueGroupedByFamilyTheErrorsFirst) {
    const std::vector<std::u16string_view> names = {
        u"BM_SETSTATE", u"CO_E_FIRST", u"DT_X", u"E_ACCESSDENIED", u"ERROR_A", u"ERROR_B",
        u"MAXDWORD",    u"MK_E_X",     u"WM_A", u"WM_B",           u"X_STR"};
    // Lines pair with the names above by position, so both lists must keep the same length and
    // order. X_STR is the string "5", which a search for the number 5 must not find.
    std::vector<std::u16string_view> lines = {u"Const BM_SETSTATE = 5", u"Const CO_E_FIRST = &H80070005",
                                              u"Const DT_X = 6",        u"Const E_ACCESSDENIED = &H80070005",
                                              u"Const ERROR_A = 5",     u"Const ERROR_B = 5",
                                              u"Const MAXDWORD = 5",    u"Const MK_E_X = 5",
                                              u"Const WM_A = 5",        u"Const WM_B = 5",
                                              u"Const X_STR = \"5\""};
    FixtureTexts f;
    f.Set("CONSTANTS", 100, Stored(names));
    f.Set("CONSTANTS", 101, Stored(lines));
    Catalog catalog(f.Source());
    catalog.Open();
    const auto namesOf = [&](std::int32_t value) {
        std::vector<std::int32_t> found;
        FindConstantsOfValue(catalog, value, found);
        std::string out;
        for (const std::int32_t p : found)
            out += std::string(catalog.Name(Category::Constants, p)) + " ";
        return out;
    };
    // The error families ERROR_ and MK_E_ come first although BM_SETSTATE is entry 0; after them
    // the other families follow in table order.
    EXPECT_EQ(namesOf(5), "ERROR_A ERROR_B MK_E_X BM_SETSTATE MAXDWORD WM_A WM_B ");
    // E_ACCESSDENIED is entry 3 and CO_E_FIRST entry 1, yet E_ comes first: the error families
    // have an order of their own, not the table's.
    EXPECT_EQ(namesOf(-2147024891), "E_ACCESSDENIED CO_E_FIRST ");
    EXPECT_EQ(namesOf(7), "");
}

// On our catalogue: error 1400 is ERROR_INVALID_WINDOW_HANDLE; -1 has many
// constants, each of that value, the error families first.
TEST(ValueSearch, OurCatalogueFindsErrorsByTheirCode) {
    Catalog catalog(testing::ReadProgramCatalogBytes);
    catalog.Open();
    std::vector<std::int32_t> found;
    FindConstantsOfValue(catalog, 1400, found);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(catalog.Name(Category::Constants, found[0]), "ERROR_INVALID_WINDOW_HANDLE");
    // The vector still holds the constants of 1400. The search must replace them, or the value
    // check in the loop fails on the first one left over.
    FindConstantsOfValue(catalog, ReadValue(u"&HFFFFFFFF").value, found);
    ASSERT_GT(found.size(), 100u);
    // Turns true at the first constant outside the error families and stays so. In a run of error,
    // other, error the third would be reported, which proves the errors stand together at the
    // front.
    bool pastErrors = false;
    for (const std::int32_t p : found) {
        EXPECT_EQ(catalog.ConstantValue(p), (Catalog::Value{Catalog::Value::Form::Integer, -1}));
        const bool error = IsErrorFamily(FamilyOf(catalog.Name(Category::Constants, p)));
        EXPECT_FALSE(error && pastErrors) << catalog.Name(Category::Constants, p) << " after the errors";
        pastErrors = pastErrors || !error;
    }
}

} // namespace
} // namespace quorvel
