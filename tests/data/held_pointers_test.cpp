// Pointers held as values, over the whole catalogue: a pointer that one entry gives the
// caller (its result, or what it writes through an out parameter) is taken by every
// entry that takes it as the caller holds it, in every dialect. Which C pointer types are
// handed out is read here from the metadata itself, apart from the generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "missing.hpp"
#include "test_support.hpp"
#include "vb_reading.hpp"
#include "vba_reading.hpp"

namespace catalogue_data {
namespace {

using Json = nlohmann::json;

bool Has(const Json& attrs, const char* name) {
  for (const auto& a : attrs)
    if ((a.is_string() && a == name) || (a.is_object() && a.value("Kind", "") == name)) return true;
  return false;
}

// The metadata's functions by name (the first definition of a name), and the kind of each type.
struct Functions {
  std::map<std::string, const Json*> byName;
  std::map<std::string, std::string> kinds;  // "Api/Name" -> "Struct", ...
  std::vector<Json> files;
};

const Functions& Metadata() {
  static const Functions f = [] {
    Functions out;
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QV_METADATA_DIR) / "api"))
      if (e.path().extension() == ".json") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    out.files.reserve(paths.size());
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      out.files.push_back(Json::parse(in, nullptr, true, true));
    }
    for (size_t i = 0; i < paths.size(); ++i) {
      const std::string api = paths[i].stem().string();
      for (const auto& t : out.files[i]["Types"]) out.kinds[api + "/" + t["Name"].get<std::string>()] = t["Kind"];
      for (const auto& fn : out.files[i]["Functions"]) out.byName.emplace(fn["Name"].get<std::string>(), &fn);
    }
    return out;
  }();
  return f;
}

// What a pointer type points to, as the rule tells pointers apart: "void", "Api/Name" of a
// struct, else empty.
std::string Pointee(const Json& type) {
  if (type.value("Kind", "") != "PointerTo") return "";
  const Json& to = type["Child"];
  if (to.value("Kind", "") == "Native" && to.value("Name", "") == "Void") return "void";
  if (to.value("Kind", "") != "ApiRef" || to.value("TargetKind", "") != "Default") return "";
  const std::string key = to["Api"].get<std::string>() + "/" + to["Name"].get<std::string>();
  auto kind = Metadata().kinds.find(key);
  return kind != Metadata().kinds.end() && kind->second == "Struct" ? key : "";
}

// Pointer types some function hands out, and those some function takes as a buffer that
// another parameter sizes (the caller's own bytes).
struct Uses {
  std::set<std::string> handedOut, sized;
};

const Uses& PointerUses() {
  static const Uses u = [] {
    Uses out;
    for (const auto& [name, fn] : Metadata().byName) {
      if (auto k = Pointee((*fn)["ReturnType"]); !k.empty()) out.handedOut.insert(k);
      for (const auto& p : (*fn)["Params"]) {
        if (Has(p["Attrs"], "MemorySize"))
          if (auto k = Pointee(p["Type"]); !k.empty()) out.sized.insert(k);
        if (Has(p["Attrs"], "Out") && p["Type"].value("Kind", "") == "PointerTo")
          if (auto k = Pointee(p["Type"]["Child"]); !k.empty()) out.handedOut.insert(k);
      }
    }
    return out;
  }();
  return u;
}

// Whether a parameter takes a pointer the caller holds as a value: one handed out, not
// the caller's own buffer (a void pointer the callee frees is marked neither in nor out;
// a record sized anywhere is the caller's bytes, but ACL, the head of a variable-length block).
bool TakesHeld(const Json& param, const std::string& k) {
  if (k.empty() || Has(param["Attrs"], "MemorySize")) return false;
  if (k == "void") return !Has(param["Attrs"], "In") && !Has(param["Attrs"], "Out");
  return k == "Security/ACL" || (PointerUses().handedOut.count(k) && !PointerUses().sized.count(k));
}

// Whether the catalogue lays out the metadata's record `name`: under its own name, or the
// shared name of an A/W pair, or either with the underscore a name VB cannot take carries.
bool Catalogued(const std::string& name, const std::set<std::string>& typeNames) {
  std::vector<std::string> names = {name};
  if (name.size() > 3 && (name.back() == 'A' || name.back() == 'W')) names.push_back(name.substr(0, name.size() - 1));
  for (size_t i = 0, n = names.size(); i < n; ++i) names.push_back(names[i] + "_");
  for (const std::string& n : names)
    if (typeNames.count(n)) return true;
  return false;
}

struct Dialect {
  const char* name;
  std::string word;  // the pointer-sized type a result gives
  std::vector<VbDeclaration> declarations;
};

std::vector<Dialect> Dialects() {
  const Catalogue& c = Committed();
  std::vector<Dialect> out = {{"VB 6", "Long", {}}, {"VB.NET", "Integer", {}}, {"VBA 7 32-bit", "LongPtr", {}},
                              {"VBA 7 64-bit", "LongPtr", {}}, {"VB.NET x64", "IntPtr", {}}};
  std::string error;
  for (const std::string& row : c.vb6Declarations.Entries())
    if (auto d = ParseDeclare(row, catalogue_data::Dialect::Vb6, error)) out[0].declarations.push_back(*d);
  for (const std::string& row : c.netDeclarations.Entries())
    if (auto d = ParseDeclare(row, catalogue_data::Dialect::Net, error)) out[1].declarations.push_back(*d);
  for (const std::string& row : c.vbaDeclarations.Entries())
    for (Arch arch : {Arch::I686, Arch::X86_64})
      if (auto lines = ActiveLines(row, arch, error))
        for (const std::string& line : *lines)
          if (auto d = ParseVbaDeclare(line, error)) out[arch == Arch::I686 ? 2 : 3].declarations.push_back(*d);
  for (const std::string& row : c.net64Declarations.Entries())
    if (auto d = ParseDeclare(row, catalogue_data::Dialect::Net64, error)) out[4].declarations.push_back(*d);
  return out;
}

TEST(HeldPointers, EveryDialectPassesBackWhatAnEntryGave) {
  if (!std::filesystem::exists(std::filesystem::path(QV_METADATA_DIR) / "api"))
    QV_MISSING("metadata folder " << QV_METADATA_DIR << " is absent (set QUORVEL_METADATA_DIR)");
  std::set<std::string> typeNames;
  for (const std::string& n : Committed().typeNames.Entries()) typeNames.insert(n);
  std::set<std::string> types;  // pointer types with a giver and a taker checked
  for (const Dialect& dialect : Dialects()) {
    size_t given = 0, taken = 0, skipped = 0, faults = 0;
    auto fault = [&](const VbDeclaration& d, const std::string& what) {
      if (faults++ < 15) ADD_FAILURE() << dialect.name << ": " << d.name << ": " << what;
    };
    for (const VbDeclaration& d : dialect.declarations) {
      auto fn = Metadata().byName.find(d.alias);
      if (fn == Metadata().byName.end()) fn = Metadata().byName.find(d.name);
      if (fn == Metadata().byName.end()) continue;  // the overlay's, or bound by ordinal
      const Json& params = (*fn->second)["Params"];
      if (params.size() != d.params.size()) {  // a POINT split into two values
        ++skipped;
        continue;
      }
      // What it gives: a pointer result is the pointer-sized word; an out pointer to one
      // is that word by reference (in VB.NET perhaps a one-element array of it).
      const std::string result = Pointee((*fn->second)["ReturnType"]);
      if (!result.empty() && PointerUses().handedOut.count(result)) {
        ++given;
        if (d.result != dialect.word) fault(d, "returns " + d.result + ", not " + dialect.word);
      }
      for (size_t i = 0; i < params.size(); ++i) {
        const Json& p = params[i];
        const VbParam& vb = d.params[i];
        if (Has(p["Attrs"], "Out") && p["Type"].value("Kind", "") == "PointerTo") {
          const std::string k = Pointee(p["Type"]["Child"]);
          // VB 6 and VBA 7 pass an optional one `As Any`: the address of the caller's variable.
          const bool byRef = !vb.byVal && (vb.type == dialect.word || vb.type == "Any");
          if (!k.empty() && (byRef || (vb.array && vb.type == dialect.word))) ++given;
          else if (!k.empty()) fault(d, vb.name + " gives " + vb.type + ", not " + dialect.word + " by reference");
        }
        const std::string k = Pointee(p["Type"]);
        if (!TakesHeld(p, k)) continue;
        ++taken;
        types.insert(k);
        const bool held = vb.byVal && !vb.array && vb.type == dialect.word;
        // A record the catalogue lays out stays by reference (CERT_CONTEXT); one that may be
        // null is `As Any` in VB 6 and VBA 7, as every optional pointer there.
        const bool optionalRecord = !vb.byVal && vb.type == "Any" && Has(p["Attrs"], "Optional") && k != "void" &&
                                    Catalogued(k.substr(k.find('/') + 1), typeNames);
        const bool laidOut = optionalRecord || (k != "void" && typeNames.count(vb.type) && (!vb.byVal || vb.array));
        if (!held && !laidOut)
          fault(d, vb.name + " takes " + (vb.byVal ? "ByVal " : "ByRef ") + vb.type + (vb.array ? "()" : "") +
                       ", not what an entry gave (ByVal " + dialect.word + ")");
      }
    }
    EXPECT_EQ(faults, 0u) << dialect.name;
    EXPECT_GT(taken, 300u) << dialect.name;
    std::cout << dialect.name << ": " << given << " results and out parameters give a pointer, " << taken
              << " parameters take one held as a value; " << skipped << " declarations with a split value unread\n";
  }
  std::cout << types.size() << " pointer types handed out and taken\n";
}

}  // namespace
}  // namespace catalogue_data
