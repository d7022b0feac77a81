// Reading the stored texts: the exact bytes in place, NULs kept, widened one
// byte to one character of the same code by every reader; and a text the
// program lacks is an error that names it. In the Windows build the program's
// reader reads the executable's resources, which must hold what the embedded
// copy holds, the index included.
#include "catalogue/CatalogText.h"
#include "tests/catalogue/ProgramCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace quorvel {
namespace {

const std::pair<const char*, int> kResources[] = {
    {"CONSTANTS", 100}, {"CONSTANTS", 101}, {"DECLARATIONS", 100}, {"DECLARATIONS", 101}, {"DETAILS", 100},
    {"DETAILS", 101},   {"DETAILS", 102},   {"NEEDS", 100},
    {"NEEDS", 101},     {"NET", 100},       {"NET", 101},          {"NET64", 100},        {"NET64", 101},
    {"TYPES", 100},     {"TYPES", 101},     {"VBA", 100},          {"VBA", 101},          {"INDEX", 100}};

std::string FileBytes(const std::string& type, int id) {
    const char* extension = type == "INDEX" ? ".bin" : ".txt";
    std::ifstream in(std::string(QUORVEL_TEST_DATA_DIR) + "/" + type + "_" + std::to_string(id) + extension,
                     std::ios::binary);
    EXPECT_TRUE(in) << "cannot open the data file of " << type << " " << id;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where two texts part, without printing texts of a megabyte.
template <typename Text> std::string Difference(const Text& got, const Text& expected) {
    if (got == expected)
        return "";
    const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    return std::to_string(got.size()) + " characters where " + std::to_string(expected.size()) +
           " were stored, first difference at " + std::to_string(at.first - got.begin());
}

TEST(CatalogReaders, GivesTheStoredBytesWidenedWithTheirNuls) {
    for (const auto& [type, id] : kResources) {
        const std::string bytes = FileBytes(type, id);
        std::u16string expected;
        for (const char c : bytes)
            expected.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        EXPECT_EQ(Difference(testing::ReadProgramCatalogText(type, id), expected), "") << type << " " << id;
        EXPECT_EQ(Difference(ReadEmbeddedCatalogText(type, id), expected), "") << type << " " << id;
        EXPECT_EQ(Difference(std::string(ReadEmbeddedCatalogBytes(type, id)), bytes), "")
            << type << " " << id;
        EXPECT_EQ(Difference(std::string(testing::ReadProgramCatalogBytes(type, id)), bytes), "")
            << type << " " << id;
    }
}

// One rule for every byte, whatever the system's code page would make of it.
TEST(CatalogReaders, WidenEveryByteToTheCharacterOfTheSameCode) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::u16string wide = WidenCatalogBytes(all);
    ASSERT_EQ(wide.size(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(wide[static_cast<std::size_t>(b)], static_cast<char16_t>(b)) << b;
}

TEST(CatalogReaders, NamesATextTheProgramLacks) {
    const std::pair<const char*, int> missing[] = {
        {"CONSTANTS", 102}, {"NET", 1}, {"TYPE", 100}, {"ICONS", 100}};
    for (const auto& [type, id] : missing) {
        const std::string name = std::string(type) + " " + std::to_string(id);
        for (const auto read : {testing::ReadProgramCatalogText, ReadEmbeddedCatalogText}) {
            try {
                read(type, id);
                ADD_FAILURE() << "read " << name;
            } catch (const MissingCatalogText& e) {
                EXPECT_EQ(e.ResourceName(), name);
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            }
        }
    }
}

} // namespace
} // namespace quorvel
