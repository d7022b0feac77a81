#include "details.hpp"

#include <cctype>
#include <cstdint>

namespace catgen {

namespace {
std::string Size(int bytes) { return bytes < 0 ? "-" : std::to_string(bytes); }
}  // namespace

std::string DetailsPiece(const DeclarationDetails& d) {
  return d.dll + "|" + d.exportName + "|" + d.platform + "|" + d.header + "|" + d.ns;
}

std::string DetailsPiece(const StructureDetails& d) {
  return d.header + "|" + d.ns + "|" + Size(d.vb6) + "|" + Size(d.vbnet) + "|" + Size(d.vba32) + "|" + Size(d.vba64) +
         "|" + Size(d.net64);
}

std::string DetailsPiece(const ConstantDetails& d) {
  return d.value + "|" + d.enumName + "|" + d.header + "|" + d.ns;
}

std::string HeaderOfPath(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0) name.resize(name.size() - 2);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string ConstantValue32(const Json& value, const std::string& valueType) {
  if (valueType == "String" || valueType == "Single" || valueType == "Double" || !value.is_number_integer())
    return "-";
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    if (v > 0xFFFFFFFFull) return "-";
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v)));
  }
  const int64_t v = value.get<int64_t>();
  if (v < INT32_MIN || v > int64_t(0xFFFFFFFF)) return "-";
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

std::string ConstantValue32OfText(const std::string& text) {
  const size_t eq = text.rfind(" = ");
  if (eq == std::string::npos) return "-";
  std::string literal = text.substr(eq + 3);
  while (!literal.empty() && (literal.back() == ' ' || literal.back() == '\r' || literal.back() == '\n'))
    literal.pop_back();
  bool negative = false;
  if (!literal.empty() && literal[0] == '-') negative = true, literal.erase(0, 1);
  int base = 10;
  if (literal.size() > 2 && literal[0] == '&' && (literal[1] == 'H' || literal[1] == 'h')) base = 16, literal.erase(0, 2);
  const bool longSuffix = base == 16 && !literal.empty() && literal.back() == '&';
  if (longSuffix) literal.pop_back();
  if (literal.empty() || literal.size() > 10) return "-";
  uint64_t v = 0;
  for (char ch : literal) {
    const int digit = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                      : base == 16 && std::isxdigit(static_cast<unsigned char>(ch))
                          ? std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10
                          : -1;
    if (digit < 0) return "-";
    v = v * base + static_cast<uint64_t>(digit);
  }
  if (v > 0xFFFFFFFFull || (negative && v > 0x80000000ull)) return "-";
  // VB 6 reads &H8000 to &HFFFF without the & suffix as an Integer: negative.
  if (base == 16 && !longSuffix && literal.size() <= 4 && v >= 0x8000) v |= 0xFFFF0000ull;
  const uint32_t bits = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
  return std::to_string(static_cast<int32_t>(bits));
}

}  // namespace catgen
