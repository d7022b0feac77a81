// The committed catalogue texts, read as the program reads them: whole files,
// split at CR LF into pieces (the last piece holds the NUL padding).
#pragma once
#include <set>
#include <string>
#include <vector>

namespace catalogue_data {

struct CatalogueFile {
  std::string name;   // "CONSTANTS_100.txt"
  std::string bytes;  // exact contents
  std::vector<std::string> pieces;
  // The pieces before the final one: one per entry.
  std::vector<std::string> Entries() const { return {pieces.begin(), pieces.end() - 1}; }
};

CatalogueFile ReadCatalogueFile(const std::string& dir, const std::string& name);

struct Catalogue {
  CatalogueFile constantNames, constantTexts, declarationNames, vb6Declarations, netDeclarations, typeNames,
      vb6Types, netTypes, vbaDeclarations, vbaTypes, net64Declarations, net64Types;
  CatalogueFile declarationNeeds, typeNeeds;  // NEEDS 100 and 101
  std::vector<const CatalogueFile*> All() const {
    return {&constantNames, &constantTexts,     &declarationNames, &vb6Declarations,  &netDeclarations,
            &typeNames,     &vb6Types,          &netTypes,         &vbaDeclarations,  &vbaTypes,
            &net64Declarations, &net64Types,    &declarationNeeds, &typeNeeds};
  }
};

Catalogue ReadCatalogue(const std::string& dir);

// A callback type's VB.NET text: one `Delegate Function` / `Delegate Sub` line (the types
// entries that are no records). Its VB 6 and VBA 7 texts are comment lines.
bool IsDelegate(const std::string& netText);
// The names of the callback types, whose VB.NET texts are delegates.
std::set<std::string> CallbackNames(const Catalogue& c);

std::vector<std::string> SplitAt(const std::string& text, const std::string& separator);

// Problems with the byte format of one file; `records` for the structure files.
std::vector<std::string> ByteFormatProblems(const std::string& bytes, bool records);

// The catalogue's name order: letters ignoring case; blank < underscore < digits < letters.
bool NameBefore(const std::string& a, const std::string& b);

std::string Lowered(std::string s);

}  // namespace catalogue_data
