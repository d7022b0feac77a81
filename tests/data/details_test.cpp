// DETAILS 100, 101 and 102 against the texts they sit beside: piece i of each is the
// facts of name i of its kind; the export is the VB 6 row's Alias, the size of a record
// is what each dialect's layout rules make of its text, a constant's value the 32 bits
// VB reads from its CONSTANTS row.
#include <gtest/gtest.h>

#include "test_support.hpp"
#include "vb_reading.hpp"
#include "vba_reading.hpp"

namespace catalogue_data {
namespace {

std::vector<std::string> Fields(const std::string& piece) { return SplitAt(piece, "|"); }

const CatalogueFile& Details(const char* name) {
  static std::map<std::string, CatalogueFile> files;
  auto it = files.find(name);
  if (it == files.end()) it = files.emplace(name, ReadCatalogueFile(QV_DATA_DIR, name)).first;
  return it->second;
}

TEST(CatalogueDetails, KeepTheByteFormatAndOnePiecePerName) {
  const Catalogue& c = Committed();
  for (const auto& [file, names, fields] : {std::tuple{"DETAILS_100.txt", &c.declarationNames, size_t(5)},
                                            {"DETAILS_101.txt", &c.typeNames, size_t(7)},
                                            {"DETAILS_102.txt", &c.constantNames, size_t(4)}}) {
    const CatalogueFile& d = Details(file);
    EXPECT_EQ(ByteFormatProblems(d.bytes, false), std::vector<std::string>{}) << file;
    ASSERT_EQ(d.Entries().size(), names->Entries().size()) << file;
    size_t bad = 0;
    const auto entryNames = names->Entries();
    const std::set<std::string> callbacks = CallbackNames(c);
    const auto pieces = d.Entries();
    for (size_t i = 0; i < pieces.size(); ++i) {
      const std::string& piece = pieces[i];
      // A callback type's piece says so after its sizes, which are none.
      const bool callback = fields == 7 && callbacks.count(entryNames[i]);
      if (callback && (Fields(piece).size() != 8 || Fields(piece)[7] != "callback" ||
                       piece.find("|-|-|-|-|-|callback") == std::string::npos) && bad++ < 5)
        ADD_FAILURE() << file << ": " << entryNames[i] << " is a callback type: " << piece;
      if (!callback && Fields(piece).size() != fields && bad++ < 5) ADD_FAILURE() << file << ": " << piece;
    }
    EXPECT_EQ(bad, 0u) << file;
  }
}

TEST(CatalogueDetails, DeclarationsNameTheExportOfTheirVb6Row) {
  const Catalogue& c = Committed();
  const auto details = Details("DETAILS_100.txt").Entries(), rows = c.vb6Declarations.Entries(),
             names = c.declarationNames.Entries(), net64 = c.net64Declarations.Entries();
  size_t bad = 0, withHeader = 0;
  for (size_t i = 0; i < rows.size() && i < details.size(); ++i) {
    std::string error;
    // A function 32-bit Windows lacks: the export of the VB.NET x64 row.
    const bool only64 = Lacks32BitWindows(rows[i], names[i]) && i < net64.size();
    const auto d = only64 ? ParseDeclare(net64[i], Dialect::Net64, error) : ParseDeclare(rows[i], Dialect::Vb6, error);
    ASSERT_TRUE(d) << rows[i] << ": " << error;
    const auto f = Fields(details[i]);
    if (f.size() != 5) continue;
    if ((Lowered(f[0]) != Lowered(d->lib) || f[1] != d->alias) && bad++ < 10)
      ADD_FAILURE() << names[i] << ": " << details[i] << " beside " << rows[i];
    withHeader += !f[3].empty();
  }
  EXPECT_EQ(bad, 0u);
  // The header is known for all but a few (those the overlay supplies).
  EXPECT_GT(withHeader, rows.size() * 99 / 100);
}

TEST(CatalogueDetails, ConstantsHoldTheValueVbReads) {
  const Catalogue& c = Committed();
  const auto details = Details("DETAILS_102.txt").Entries(), rows = c.constantTexts.Entries();
  size_t bad = 0, integers = 0;
  for (size_t i = 0; i < rows.size() && i < details.size(); ++i) {
    const auto f = Fields(details[i]);
    const auto k = ParseConst(rows[i]);
    ASSERT_TRUE(k) << rows[i];
    const VbValue v = ReadLiteral(k->literal, Dialect::Vb6);
    const bool integral = v.kind == VbKind::Integer || v.kind == VbKind::Long;
    std::string expected = "-";
    if (integral) expected = std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v.integer)));
    // An overlay constant carries no metadata facts, but its value as the row states it.
    integers += integral;
    if (f[0] != expected && bad++ < 10) ADD_FAILURE() << rows[i] << ": DETAILS says " << details[i];
  }
  EXPECT_EQ(bad, 0u);
  EXPECT_GT(integers, rows.size() * 9 / 10);
}

TEST(CatalogueDetails, StructureSizesAreEachDialectsLayout) {
  const Catalogue& c = Committed();
  const auto details = Details("DETAILS_101.txt").Entries(), names = c.typeNames.Entries();
  // VB 6, VB.NET and VB.NET x64 by their rules; VBA 7's branches by each architecture's.
  std::map<std::string, RecordLayout> layouts[5];
  const std::tuple<const CatalogueFile*, Dialect> files[3] = {
      {&c.vb6Types, Dialect::Vb6}, {&c.netTypes, Dialect::Net}, {&c.net64Types, Dialect::Net64}};
  std::vector<std::string> errors;
  for (int k = 0; k < 3; ++k) {
    const auto& [file, dialect] = files[k];
    std::vector<VbRecord> parsed;
    for (const std::string& text : file->Entries()) {
      std::string error;
      if (auto r = ParseRecord(text, dialect, error)) parsed.push_back(*r);
    }
    layouts[k] = Layouts(parsed, dialect, errors, CallbackNames(c));
  }
  for (Arch a : {Arch::I686, Arch::X86_64}) {
    std::vector<VbRecord> parsed;
    for (const std::string& entry : c.vbaTypes.Entries()) {
      std::string text, error;
      auto lines = ActiveLines(entry, a, error);
      if (!lines || lines->size() < 3) continue;
      for (const auto& l : *lines) text += (text.empty() ? "" : "\n") + l;
      if (auto r = ParseRecord(text, Dialect::Vb6, error)) parsed.push_back(*r);
    }
    layouts[a == Arch::I686 ? 3 : 4] = VbaLayouts(parsed, a, errors);
  }
  size_t bad = 0, sized = 0;
  for (size_t i = 0; i < names.size() && i < details.size(); ++i) {
    const auto f = Fields(details[i]);
    if (f.size() != 7) continue;
    // Fields vb6, vbnet, vba32, vba64, net64 and the layouts they are.
    const std::pair<int, int> checks[] = {{2, 0}, {3, 1}, {4, 3}, {5, 4}, {6, 2}};
    for (const auto& [field, layout] : checks) {
      if (f[field] == "-") continue;
      const std::string& name = names[i];
      auto l = layouts[layout].find(name);
      const std::string expected = l == layouts[layout].end() ? "no layout" : std::to_string(l->second.size);
      ++sized;
      if (f[field] != expected && bad++ < 10)
        ADD_FAILURE() << name << " field " << field << ": DETAILS says " << f[field] << ", the text lays out " << expected;
    }
  }
  EXPECT_EQ(bad, 0u);
  EXPECT_GT(sized, names.size() * 4);
}

}  // namespace
}  // namespace catalogue_data
