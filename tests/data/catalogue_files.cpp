/*
 * Loads the fourteen catalogue texts, cuts them into entries, and judges their byte format and
 * name order. ReadCatalogue reads each file through ReadCatalogueFile, which splits it with
 * SplitAt; the format check uses the same split. Files that describe the same entries are matched
 * by index, as CallbackNames does, so a piece lost in one file would shift the pairs after it.
 */
#include "catalogue_files.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace catalogue_data {

// Gives one piece more than there are separators: "a\r\nb\r\n" becomes "a", "b" and "", and an
// empty text gives one empty piece. The separator must not be empty, or the search would match at
// the same place for ever.
std::vector<std::string> SplitAt(const std::string& text, const std::string& separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

// Throws when the file cannot be opened. Binary mode matters, as the format check counts exact
// bytes.
CatalogueFile ReadCatalogueFile(const std::string& dir, const std::string& name) {
  std::ifstream in(dir + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + dir + "/" + name);
  std::ostringstream s;
  s << in.rdbuf();
  CatalogueFile f{name, s.str(), {}};
  f.pieces = SplitAt(f.bytes, "\r\n");
  return f;
}

Catalogue ReadCatalogue(const std::string& dir) {
  // Filled by position, so this order must follow the members of Catalogue; two swapped names
  // would still compile.
  return {ReadCatalogueFile(dir, "CONSTANTS_100.txt"),    ReadCatalogueFile(dir, "CONSTANTS_101.txt"),
          ReadCatalogueFile(dir, "DECLARATIONS_100.txt"), ReadCatalogueFile(dir, "DECLARATIONS_101.txt"),
          ReadCatalogueFile(dir, "NET_100.txt"),          ReadCatalogueFile(dir, "TYPES_100.txt"),
          ReadCatalogueFile(dir, "TYPES_101.txt"),        ReadCatalogueFile(dir, "NET_101.txt"),
          ReadCatalogueFile(dir, "VBA_100.txt"),          ReadCatalogueFile(dir, "VBA_101.txt"),
          ReadCatalogueFile(dir, "NET64_100.txt"),        ReadCatalogueFile(dir, "NET64_101.txt"),
          ReadCatalogueFile(dir, "NEEDS_100.txt"),        ReadCatalogueFile(dir, "NEEDS_101.txt")};
}

std::vector<std::string> ByteFormatProblems(const std::string& bytes, bool records) {
  std::vector<std::string> problems;
  size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == '\0') --end;
  const size_t nuls = bytes.size() - end;
  if (bytes.size() % 4 != 0) problems.push_back("length is not a multiple of 4");
  // The padding must be the shortest that reaches a multiple of 4: 10 bytes of text take 2 NULs,
  // 12 take none.
  if (nuls > 3 || (end + nuls) % 4 != 0 || (nuls > 0 && end % 4 == 0)) problems.push_back("wrong NUL padding");
  if (end < 2 || bytes.compare(end - 2, 2, "\r\n") != 0) problems.push_back("does not end with CR LF");
  for (size_t i = 0; i < end; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    bool ok = (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n';
    if (!ok) {
      problems.push_back("byte " + std::to_string(c) + " at " + std::to_string(i));
      // Stops at the first foreign byte, so a damaged file does not give one problem per byte.
      break;
    }
    if (c == '\r' && (i + 1 >= end || bytes[i + 1] != '\n')) problems.push_back("CR without LF at " + std::to_string(i));
    // In structure files a lone LF parts the lines of one record, while CR LF ends the record.
    if (c == '\n' && (i == 0 || bytes[i - 1] != '\r') && !records)
      problems.push_back("LF without CR at " + std::to_string(i));
  }
  std::vector<std::string> pieces = SplitAt(bytes.substr(0, end), "\r\n");
  pieces.pop_back();  // empty: the text ends with CR LF
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string& p = pieces[i];
    if (p.empty()) {
      problems.push_back("empty piece " + std::to_string(i));
      continue;
    }
    if (p.front() == ' ' || p.back() == ' ') problems.push_back("blank at an end of piece " + std::to_string(i));
    if (records) {
      for (const std::string& line : SplitAt(p, "\n"))
        if (line.empty() || line.back() == ' ') problems.push_back("empty line or trailing blank in record " + std::to_string(i));
    }
  }
  return problems;
}

namespace {
// The gaps keep the groups apart: digits take 10 to 19, letters 100 to 125, and other bytes come
// after them.
int Rank(char c) {
  if (c == ' ') return 0;
  if (c == '_') return 1;
  if (c >= '0' && c <= '9') return 10 + c - '0';
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return 100 + c - 'a';
  return 1000 + static_cast<unsigned char>(c);
}
}  // namespace

// "Get_A" comes before "Get1", the reverse of ASCII order. A name precedes its own extensions, and
// names differing only in case precede neither way.
bool NameBefore(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (Rank(a[i]) != Rank(b[i])) return Rank(a[i]) < Rank(b[i]);
  return a.size() < b.size();
}

std::string Lowered(std::string s) {
  // tolower is undefined for negative values, hence the cast to unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsDelegate(const std::string& netText) {
  return (netText.rfind("Delegate Function ", 0) == 0 || netText.rfind("Delegate Sub ", 0) == 0) &&
         netText.find('\n') == std::string::npos;
}

std::set<std::string> CallbackNames(const Catalogue& c) {
  std::set<std::string> out;
  const auto names = c.typeNames.Entries(), net = c.netTypes.Entries();
  for (size_t i = 0; i < names.size() && i < net.size(); ++i)
    if (IsDelegate(net[i])) out.insert(names[i]);
  return out;
}

}  // namespace catalogue_data
