// The names VB and VBA programmers reach for every day and that the catalogue once lacked:
// each is an entry of its kind with a row in every dialect, or, where a dialect cannot
// express it, a comment line that says why.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <map>

#include "test_support.hpp"
#include "vba_reading.hpp"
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

// INPUT_ holds its union as an array that covers it; what the union holds comes along, so
// that SendInput with its structures brings the records a caller fills into it.
TEST(EverydayNames, InputBringsTheRecordsItsUnionHolds) {
  const Catalogue& c = Committed();
  const auto texts = TextsOf(c.typeNames, {&c.vb6Types, &c.typeNeeds}, "INPUT_");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("Anonymous(0 To 5) As Long"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1].rfind("T MOUSEINPUT KEYBDINPUT HARDWAREINPUT;", 0), 0u) << "what INPUT_ needs: " << texts[1];
}

// Every structure's T group names catalogued structures, each once and never itself, and
// holds every catalogued structure that a line of its four texts names (`As NAME`); what it
// holds beyond those are the records its unions hold, which no line names.
TEST(EverydayNames, EveryStructureNeedsWhatItsLinesName) {
  const Catalogue& c = Committed();
  const auto names = c.typeNames.Entries(), needs = c.typeNeeds.Entries();
  const std::set<std::string> structures(names.begin(), names.end());
  const std::vector<std::vector<std::string>> texts = {c.vb6Types.Entries(), c.netTypes.Entries(),
                                                       c.vbaTypes.Entries(), c.net64Types.Entries()};
  size_t beyond = 0, problems = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    std::vector<std::string> group;
    if (needs[i].rfind("T ", 0) == 0) group = SplitAt(needs[i].substr(2, needs[i].find(';') - 2), " ");
    const std::set<std::string> listed(group.begin(), group.end());
    auto fault = [&](const std::string& what) {
      if (problems++ < 20) ADD_FAILURE() << names[i] << ": " << what << " (" << needs[i].substr(0, 200) << ")";
    };
    if (listed.size() != group.size()) fault("a structure twice");
    for (const auto& s : group)
      if (!structures.count(s) || s == names[i]) fault(s + " is not another catalogued structure");
    std::set<std::string> named;
    for (const auto& dialect : texts)
      for (const auto& line : SplitAt(dialect[i], "\n")) {
        if (!line.empty() && line[0] == '\'') continue;
        for (size_t at = line.find(" As "); at != std::string::npos; at = line.find(" As ", at + 1)) {
          size_t end = at + 4;
          while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
          const std::string type = line.substr(at + 4, end - at - 4);
          if (structures.count(type) && type != names[i]) named.insert(type);
        }
      }
    for (const auto& s : named)
      if (!listed.count(s)) fault("its lines name " + s);
    beyond += listed.size() > named.size();
  }
  EXPECT_EQ(problems, 0u);
  std::cout << beyond << " structures need records their unions hold beyond what their lines name\n";
}

// Each dialect's declarations of entry `name`, as read: VB 6, VB.NET, VBA 7 for 32-bit and
// for 64-bit Office, VB.NET x64; a row may hold more than one Declare (lines joined by LF: a
// VB.NET Declare and its overloads).
std::vector<std::pair<std::string, std::vector<VbDeclaration>>> DeclarationsOf(const std::string& name) {
  const Catalogue& c = Committed();
  const auto texts = TextsOf(c.declarationNames,
                             {&c.vb6Declarations, &c.netDeclarations, &c.vbaDeclarations, &c.net64Declarations}, name);
  std::vector<std::pair<std::string, std::vector<VbDeclaration>>> out;
  if (texts.size() != 4) return out;
  auto parse = [](const std::vector<std::string>& lines, Dialect dialect, bool vba) {
    std::vector<VbDeclaration> ds;
    std::string error, statement;
    for (const std::string& line : lines) {
      statement += (statement.empty() ? "" : "\n") + line;
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0) continue;  // continued
      // A VB.NET Declare's overloads follow it without the scope keyword.
      const Dialect form = dialect == Dialect::Net && !ds.empty() ? Dialect::Net64 : dialect;
      auto d = vba ? ParseVbaDeclare(statement, error) : ParseDeclare(statement, form, error);
      if (d) ds.push_back(*d);
      statement.clear();
    }
    return ds;
  };
  out.emplace_back("VB 6", parse(SplitAt(texts[0], "\n"), Dialect::Vb6, false));
  out.emplace_back("VB.NET", parse(SplitAt(texts[1], "\n"), Dialect::Net, false));
  for (const Arch arch : {Arch::I686, Arch::X86_64}) {
    std::string error;
    const auto lines = ActiveLines(texts[2], arch, error);
    out.emplace_back(std::string("VBA 7 ") + ArchName(arch), parse(lines ? *lines : std::vector<std::string>{},
                                                                   Dialect::Vb6, true));
  }
  out.emplace_back("VB.NET x64", parse(SplitAt(texts[3], "\n"), Dialect::Net64, false));
  return out;
}

// GDI+ rows with the names GDI+ gives (mingw-w64's gdiplusinit.h names none of them), where
// the type rule once gave `ulong_ptr` and `gdiplusStartupInput_`.
TEST(EverydayNames, GdiPlusStartupTakesItsOwnParameterNames) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"GdiplusStartup", {"token", "input_", "output_"}},
      {"GdiplusShutdown", {"token"}},
      {"GdiplusNotificationHook", {"token"}},
      {"GdiplusNotificationUnhook", {"token"}},
  };
  for (const auto& [name, params] : expected) {
    const auto dialects = DeclarationsOf(name);
    ASSERT_EQ(dialects.size(), 5u) << name;
    for (const auto& [dialect, declarations] : dialects) {
      ASSERT_FALSE(declarations.empty()) << name << " in " << dialect;
      for (const VbDeclaration& d : declarations) {
        std::vector<std::string> names;
        for (const VbParam& p : d.params) names.push_back(p.name);
        EXPECT_EQ(names, params) << name << " in " << dialect;
      }
    }
  }
}

// A pointer the caller may give as null, or must give as a buffer of its own, takes one in
// every dialect: `As Any` in VB 6 and VBA 7 (`ByVal 0&` / `ByVal CLngPtr(0)` for none), an
// array or a pointer-sized value in VB.NET (`Nothing` for none). Not a record or a number
// by reference: GdipSaveImageToFile's encoder parameters are null for PNG, and
// ConvertColorNameToIndex writes 32-byte names where a 4-byte Long stood.
TEST(EverydayNames, NullablePointersAndBuffersTakeWhatTheCallerPasses) {
  struct Case {
    const char* function;
    const char* param;
  };
  const Case cases[] = {{"GdipSaveImageToFile", "encoderParams"},
                        {"GdipSaveImageToStream", "encoderParams"},
                        {"GdipMeasureString", "linesFitted"},
                        {"ConvertColorNameToIndex", "paColorName"},
                        {"ConvertIndexToColorName", "paColorName"}};
  for (const Case& k : cases) {
    const auto dialects = DeclarationsOf(k.function);
    ASSERT_EQ(dialects.size(), 5u) << k.function;
    for (const auto& [dialect, declarations] : dialects) {
      bool takes = false;
      for (const VbDeclaration& d : declarations)
        for (const VbParam& p : d.params)
          if (p.name == k.param)
            takes |= dialect.rfind("VB.NET", 0) == 0 ? p.array || (p.byVal && (p.type == "IntPtr" || p.type == "Integer"))
                                                     : !p.byVal && p.type == "Any";
      EXPECT_TRUE(takes) << k.function << "'s " << k.param << " in " << dialect << " takes neither null nor a buffer";
    }
  }
}

}  // namespace
}  // namespace catalogue_data
