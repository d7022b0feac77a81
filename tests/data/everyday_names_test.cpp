// The names VB and VBA programmers reach for every day and that the catalogue once lacked:
// each is an entry of its kind with a row in every dialect, or, where a dialect cannot
// express it, a comment line that says why.
#include <gtest/gtest.h>

#include <iostream>

#include "test_support.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {
namespace {

enum class Kind { Declaration, Structure, Constant };

struct Everyday {
  Kind kind;
  const char* name;
};

const Everyday kEveryday[] = {
    {Kind::Constant, "MAX_PATH"},
    {Kind::Constant, "S_OK"},
    {Kind::Constant, "E_FAIL"},
    {Kind::Constant, "E_NOTIMPL"},
    {Kind::Constant, "E_INVALIDARG"},
    {Kind::Constant, "E_OUTOFMEMORY"},
    {Kind::Constant, "E_ACCESSDENIED"},
    {Kind::Constant, "HWND_BROADCAST"},
    {Kind::Declaration, "GdiplusStartup"},
    {Kind::Declaration, "GdipLoadImageFromFile"},
    {Kind::Declaration, "GdipCreateBitmapFromFile"},
    {Kind::Declaration, "GdipSaveImageToFile"},
    {Kind::Declaration, "GdipDisposeImage"},
    {Kind::Structure, "GdiplusStartupInput"},
    {Kind::Declaration, "AccessibleObjectFromWindow"},
    {Kind::Declaration, "AccessibleChildren"},
    {Kind::Declaration, "ObjectFromLresult"},
    {Kind::Declaration, "lstrlenW"},
    {Kind::Declaration, "RtlMoveMemory"},
    {Kind::Declaration, "MessageBoxTimeout"},
    {Kind::Declaration, "RtlAdjustPrivilege"},
    {Kind::Declaration, "SendInput"},
    {Kind::Structure, "INPUT_"},
};

// The texts of entry `name` in a names file and the dialects' files, or nothing.
std::vector<std::string> TextsOf(const CatalogueFile& names, const std::vector<const CatalogueFile*>& texts,
                                 const std::string& name) {
  const auto all = names.Entries();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].substr(0, all[i].find(' ')) != name) continue;
    std::vector<std::string> out;
    for (const CatalogueFile* f : texts) out.push_back(f->Entries().at(i));
    return out;
  }
  return {};
}

// True when `text` states `name` as a word (`Declare Function lstrlenW Lib`, `Type INPUT_` + LF).
bool StatesName(const std::string& text, const std::string& name) {
  for (size_t at = text.find(" " + name); at != std::string::npos; at = text.find(" " + name, at + 1)) {
    const size_t end = at + 1 + name.size();
    if (end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) return true;
  }
  return false;
}

TEST(EverydayNames, EachIsAnEntryWithARowInEveryDialect) {
  const Catalogue& c = Committed();
  size_t found = 0;
  for (const Everyday& e : kEveryday) {
    std::vector<std::string> texts;
    switch (e.kind) {
      case Kind::Declaration:
        texts = TextsOf(c.declarationNames,
                        {&c.vb6Declarations, &c.netDeclarations, &c.vbaDeclarations, &c.net64Declarations}, e.name);
        break;
      case Kind::Structure:
        texts = TextsOf(c.typeNames, {&c.vb6Types, &c.netTypes, &c.vbaTypes, &c.net64Types}, e.name);
        break;
      case Kind::Constant:
        texts = TextsOf(c.constantNames, {&c.constantTexts}, e.name);
        break;
    }
    if (texts.empty()) {
      ADD_FAILURE() << e.name << " is not in the catalogue";
      continue;
    }
    ++found;
    for (const std::string& t : texts) {
      // A row states the entry; a comment says why the dialect cannot (and names it).
      const bool comment = !t.empty() && t[0] == '\'';
      EXPECT_TRUE(comment ? t.find(std::string(e.name) + ": ") != std::string::npos : StatesName(t, e.name))
          << e.name << ": " << t.substr(0, 200);
    }
  }
  std::cout << found << " of " << std::size(kEveryday) << " everyday names found\n";
}

TEST(EverydayNames, SendInputTakesTheRenamedInputStructure) {
  const Catalogue& c = Committed();
  const auto texts = TextsOf(c.declarationNames, {&c.vb6Declarations, &c.netDeclarations, &c.vbaDeclarations,
                                                  &c.net64Declarations, &c.declarationNeeds},
                             "SendInput");
  ASSERT_EQ(texts.size(), 5u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(texts[i].find("pInputs As INPUT_"), std::string::npos) << texts[i];
  EXPECT_EQ(texts[4].rfind("T INPUT_", 0), 0u) << "what SendInput needs: " << texts[4];
}

}  // namespace
}  // namespace catalogue_data
