/*
 * Turns facts about catalogue entries into `|`-joined text. The overloads only join fields, so
 * values must arrive already in catalogue form: header names from HeaderOfPath's reduction,
 * constants from one of the two 32-bit readers.
 */
#include "details.hpp"

#include <cctype>
#include <cstdint>
#include <optional>

#include "catalogue/CatalogIndex.h"

namespace catgen {

namespace {
std::string Size(int bytes) { return bytes < 0 ? "-" : std::to_string(bytes); }
}  // namespace

std::string DetailsPiece(const DeclarationDetails& d) {
  return d.dll + "|" + d.exportName + "|" + d.platform + "|" + d.header + "|" + d.ns;
}

std::string DetailsPiece(const StructureDetails& d) {
  // An ordinary record gives seven fields; the eighth appears only for a callback.
  return d.header + "|" + d.ns + "|" + Size(d.vb6) + "|" + Size(d.vbnet) + "|" + Size(d.vba32) + "|" + Size(d.vba64) +
         "|" + Size(d.net64) + (d.callback ? "|callback" : "");
}

std::string DetailsPiece(const ConstantDetails& d) {
  return d.value + "|" + d.enumName + "|" + d.header + "|" + d.ns;
}

std::string HeaderOfPath(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0) name.resize(name.size() - 2);
  // The cast to unsigned char matters: tolower is undefined for negative char values.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string ConstantValue32(const Json& value, const std::string& valueType) {
  // The type name is tested too, since a Double can be written as a JSON integer such as 1.
  if (valueType == "String" || valueType == "Single" || valueType == "Double" || !value.is_number_integer())
    return "-";
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    if (v > 0xFFFFFFFFull) return "-";
    // Going through uint32_t keeps the low 32 bits: 2147483648 becomes -2147483648.
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v)));
  }
  const int64_t v = value.get<int64_t>();
  // Accepts both signed and unsigned 32-bit ranges, so -1 and 4294967295 both give "-1".
  if (v < INT32_MIN || v > int64_t(0xFFFFFFFF)) return "-";
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

std::string ConstantValue32OfText(const std::string& text) {
  const std::optional<std::int32_t> value = quorvel::catalog_index::IntegerOfConstantLine(text);
  return value ? std::to_string(*value) : "-";
}

}  // namespace catgen
