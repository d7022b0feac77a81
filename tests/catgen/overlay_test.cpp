// The overlay's corrections of values: a well-formed entry read line by line, and every
// malformed line refused with its file and line number.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "overlay.hpp"

namespace catgen {
namespace {

// mkstemp creates the file and writes its real name over the X's in place, so the stream then
// opens that same file by name. Binary mode keeps a "\r\n" in the text as written. The caller
// removes the file.
std::string WriteFixture(const std::string& text) {
  std::string path = (std::filesystem::temp_directory_path() / "quorvel-overlay-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// An accepted text gives an empty string, in which no expected message can be found, so a missing
// refusal fails the test. Only std::runtime_error is caught; any other exception type ends the
// test.
std::string ErrorOf(const std::string& text) {
  const std::string path = WriteFixture(text);
  std::string what;
  try {
    ReadOverlay(path);
  } catch (const std::runtime_error& e) {
    what = e.what();
  }
  std::remove(path.c_str());
  return what;
}

TEST(OverlayValues, ReadsTheDocumentedAndTheHeadersValue) {
  const std::string path = WriteFixture(
      "# comment\n= values DitherType\r\n"
      "value|DitherTypeOrdered91x91 - 5 https://learn.microsoft.com/a\n"
      "value|DitherTypeSpiral4x4 5 0x6 https://learn.microsoft.com/b\n"
      "= constant ABE_BOTTOM\ntext|Const ABE_BOTTOM = 3\n");
  const Overlay o = ReadOverlay(path);
  std::remove(path.c_str());
  // Two, not three: the constant's text line must not count as a value.
  ASSERT_EQ(o.values.size(), 2u);
  const ValueCorrection& gone = o.values.at("DitherTypeOrdered91x91");
  // A dash in the documented column means no documented value, yet the headers' value is still
  // read.
  EXPECT_FALSE(gone.documented);
  EXPECT_EQ(gone.headers, 5);
  const ValueCorrection& shifted = o.values.at("DitherTypeSpiral4x4");
  EXPECT_EQ(shifted.documented, 5);
  EXPECT_EQ(shifted.headers, 6);
  // The group line ends in "\r\n", so this also checks that the carriage return is not kept in the
  // name.
  EXPECT_EQ(shifted.group, "DitherType");
  EXPECT_EQ(shifted.source, "https://learn.microsoft.com/b");
  EXPECT_EQ(o.constants.at("ABE_BOTTOM").text, "Const ABE_BOTTOM = 3");  // the entry after it is its own
}

TEST(OverlayValues, RefusesMalformedLines) {
  const std::string head = "= values DitherType\n";
  const struct {
    std::string text, message;
  } cases[] = {
      {"value|DitherTypeSpiral4x4 5 6 https://a\n", ":1: value| outside"},
      {head + "value|DitherTypeSpiral4x4 5 6\n", ":2: value| wants NAME DOCUMENTED HEADERS SOURCE"},
      {head + "value|DitherTypeSpiral4x4 5 6 https://a extra\n", ":2: value| wants"},
      {head + "value|DitherTypeSpiral4x4 5 6 learn.microsoft.com\n", "is not a web address"},
      {head + "value|DitherTypeSpiral4x4 five 6 https://a\n", ":2: not a number: five"},
      {head + "value|DitherTypeSpiral4x4 5 6x https://a\n", "not a number: 6x"},
      {head + "value|DitherTypeSpiral4x4 6 6 https://a\n", "the documented value is the headers' own"},
      {head + "value|A 1 2 https://a\nvalue|A 1 2 https://a\n", ":3: value given twice: A"},
      {head + "text|Const A = 1\n", ":2: line outside an entry"},
      {"= constant A\ntext|Const A = 1\nvalue|A 1 2 https://a\n", ":3: value| outside"},
  };
  for (const auto& c : cases) {
    const std::string what = ErrorOf(c.text);
    // The fixture's path differs on each run, so only a part of the message is compared.
    EXPECT_NE(what.find(c.message), std::string::npos) << c.text << " gave: " << what;
  }
}

}  // namespace
}  // namespace catgen
