// The comment rows of the declarations say why a dialect has no Declare for an entry. A
// reason that names an export's absence must hold in the import library of that
// architecture: "lacks this function" only where the export is really missing, and "use X"
// only where X is exported and declared.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "c_probe.hpp"
#include "test_support.hpp"

namespace catalogue_data {
namespace {

struct Comment {
  std::string text;  // "StackWalk: on 64-bit Windows use StackWalk64"
  bool x64;          // about 64-bit Windows (VB.NET x64, VBA 7's Win64 branch)
  const char* where;
};

// The comment lines of one entry in every dialect, VBA 7's by the branch they stand in.
std::vector<Comment> CommentsOf(const Catalogue& c, size_t i) {
  std::vector<Comment> out;
  auto take = [&](const std::string& line, bool x64, const char* where) {
    if (line.rfind("' ", 0) == 0) out.push_back({line.substr(2), x64, where});
  };
  take(c.vb6Declarations.pieces[i], false, "VB 6");
  const std::string& net = c.netDeclarations.pieces[i];
  take(net.rfind("Public ", 0) == 0 ? net.substr(7) : net, false, "VB.NET");
  take(c.net64Declarations.pieces[i], true, "VB.NET x64");
  int branch = 0;  // 0 outside a block, 1 in its Win64 branch, 2 in its #Else branch
  for (const std::string& line : SplitAt(c.vbaDeclarations.pieces[i], "\n")) {
    if (line == "#If Win64 Then") branch = 1;
    else if (line == "#Else") branch = 2;
    else if (line == "#End If") branch = 0;
    else if (branch == 0 && line.rfind("' ", 0) == 0) ADD_FAILURE() << "VBA 7 comment outside a block: " << line;
    else take(line, branch == 1, branch == 1 ? "VBA 7 Win64" : "VBA 7 32-bit");
  }
  return out;
}

class Exports {
 public:
  Exports(Arch arch, std::string folder) : arch_(arch), folder_(std::move(folder)) {}
  bool Has(const std::string& lib, const std::string& name) {
    auto it = cache_.find(lib);
    if (it == cache_.end()) {
      bool found = false;
      std::set<std::string> names;
      for (const auto& [export_, bytes] : LibraryExports(arch_, folder_, lib, found)) names.insert(export_);
      it = cache_.emplace(lib, std::move(names)).first;
    }
    return it->second.count(name) != 0;
  }

 private:
  Arch arch_;
  std::string folder_;
  std::map<std::string, std::set<std::string>> cache_;
};

TEST(CatalogueComments, ReasonsHoldInBothImportLibraries) {
  if (!CrossCompilerAvailable())
    QV_MISSING("the mingw-w64 toolchain (Debian mingw-w64-i686-dev, mingw-w64-x86-64-dev) is missing");
  const std::string x64Folder = catgen::LibraryFolder(catgen::Arch::X64);
  if (x64Folder.empty()) QV_MISSING("x86_64-w64-mingw32-gcc (Debian gcc-mingw-w64-x86-64-posix) is missing");
  const Catalogue& c = Committed();
  const CatalogueFile details = ReadCatalogueFile(QV_DATA_DIR, "DETAILS_100.txt");
  const auto names = c.declarationNames.Entries();
  ASSERT_EQ(details.pieces.size(), c.declarationNames.pieces.size());
  std::map<std::string, size_t> byName;
  for (size_t i = 0; i < names.size(); ++i) byName[names[i]] = i;
  Exports i686(Arch::I686, QV_MINGW_LIB_DIR), x86_64(Arch::X86_64, x64Folder);
  std::map<std::string, size_t> reasons;  // "where: reason" -> rows
  size_t checked = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const auto facts = SplitAt(details.pieces[i], "|");
    ASSERT_GE(facts.size(), 2u) << name;
    const std::string &lib = facts[0], &exportName = facts[1];
    // The exports a row of this entry could call: its own, and the A and W forms of its name.
    const std::set<std::string> callable = {exportName, name, name + "A", name + "W"};
    for (const Comment& comment : CommentsOf(c, i)) {
      const std::string prefix = name + ": ";
      if (comment.text.rfind(prefix, 0) != 0) {
        ADD_FAILURE() << comment.where << " comment of " << name << " names another entry: " << comment.text;
        continue;
      }
      const std::string reason = comment.text.substr(prefix.size());
      Exports& own = comment.x64 ? x86_64 : i686;
      auto exported = [&](Exports& e) {
        std::string found;
        for (const std::string& n : callable)
          if (e.Has(lib, n)) found += (found.empty() ? "" : ", ") + n;
        return found;
      };
      const bool lacks = reason == "64-bit Windows lacks this function" ||
                         reason == "32-bit Windows lacks this function" || reason == "32-bit Windows only" ||
                         reason == "not exported by the 64-bit " + lib;
      const std::string use = "on 64-bit Windows use ";
      std::string key = reason;
      if (lacks) {
        ++checked;
        if (reason.rfind("32-bit Windows lacks", 0) == 0 && comment.x64)
          ADD_FAILURE() << comment.where << ": " << comment.text << " stands for 64-bit Windows";
        if (const std::string found = exported(own); !found.empty())
          ADD_FAILURE() << comment.where << ": " << comment.text << ", but the " << (comment.x64 ? "x86-64" : "i686")
                        << " lib" << lib << ".a exports " << found;
      } else if (reason.rfind(use, 0) == 0) {
        ++checked;
        key = use + "X";
        const std::string other = reason.substr(use.size());
        EXPECT_TRUE(comment.x64) << comment.where << ": " << comment.text;
        EXPECT_FALSE(exported(x86_64).empty()) << comment.where << ": " << comment.text
                                               << ", but 64-bit Windows lacks " << name << " itself";
        EXPECT_TRUE(x86_64.Has(lib, other)) << comment.where << ": " << comment.text << ", which the x86-64 lib" << lib
                                            << ".a does not export";
        auto entry = byName.find(other);
        if (entry == byName.end()) {
          ADD_FAILURE() << comment.where << ": " << comment.text << ", which is no entry";
        } else {
          EXPECT_NE(c.net64Declarations.pieces[entry->second].rfind("Declare ", 0), std::string::npos)
              << comment.where << ": " << comment.text << ", whose VB.NET x64 row is no Declare";
        }
      } else if (reason.rfind("not exported by the 64-bit ", 0) == 0) {
        ADD_FAILURE() << comment.where << ": " << comment.text << " names another DLL than " << lib;
      }
      ++reasons[std::string(comment.where) + ": " + key.substr(0, key.find(';'))];
    }
  }
  EXPECT_GT(checked, 0u);
  std::cout << checked << " comment rows checked against the i686 and x86-64 import libraries; by reason:\n";
  for (const auto& [reason, n] : reasons) std::cout << "  " << reason << ": " << n << "\n";
}

}  // namespace
}  // namespace catalogue_data
