#include "lines.hpp"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace catgen {

namespace {

double Read(const std::string& digits) { return std::strtod(digits.c_str(), nullptr); }

bool SameValue(const std::string& digits, double value, bool single) {
  const double d = Read(digits);
  return single ? static_cast<float>(d) == static_cast<float>(value) : d == value;
}

// The decimal one unit less in its last mantissa digit (toward zero): "3.4028235E+38"
// gives "3.4028234E+38".
std::optional<std::string> TowardZero(std::string digits) {
  const size_t exponent = digits.find('E');
  size_t at = (exponent == std::string::npos ? digits.size() : exponent);
  while (at-- > 0) {
    if (digits[at] == '.') continue;
    if (digits[at] < '0' || digits[at] > '9') return std::nullopt;
    if (digits[at] > '0') {
      --digits[at];
      return digits;
    }
    digits[at] = '9';  // borrow from the digit before
  }
  return std::nullopt;
}

// Where a line of a string constant may end: after a comma or a blank near the limit,
// else at the limit, never inside a doubled quote.
size_t StringCut(std::string_view body, size_t room) {
  size_t cut = std::min(room, body.size());
  auto insideQuote = [&](size_t at) {
    size_t quotes = 0;
    while (at > quotes && body[at - 1 - quotes] == '"') ++quotes;
    return quotes % 2 == 1;
  };
  for (size_t at = cut; at > cut / 2; --at)
    if ((body[at - 1] == ',' || body[at - 1] == ' ') && !insideQuote(at)) return at;
  while (cut > 0 && insideQuote(cut)) --cut;
  return cut;
}

// `Const NAME = "..."` as `Const NAME = "..." & _` / `    "..." & _` / `    "..."`.
std::optional<std::vector<std::string>> SplitString(std::string_view line) {
  const size_t open = line.find(" = \"");
  if (open == std::string_view::npos || line.back() != '"') return std::nullopt;
  std::string head(line.substr(0, open + 3));
  std::string_view body = line.substr(open + 4, line.size() - open - 5);
  const std::string indent = "    ", tail = "\" & _";
  std::vector<std::string> out;
  while (true) {
    if (head.size() + body.size() + 2 <= kLongestLine) {
      out.push_back(head + "\"" + std::string(body) + "\"");
      return out;
    }
    const size_t room = kLongestLine - head.size() - 1 - tail.size();
    const size_t cut = StringCut(body, room);
    if (cut == 0) return std::nullopt;
    out.push_back(head + "\"" + std::string(body.substr(0, cut)) + tail);
    body.remove_prefix(cut);
    head = indent;
  }
}

// A Declare's parameter list broken after commas: `..., _` / `    ByVal x As ...`.
std::optional<std::vector<std::string>> SplitParameters(std::string_view line) {
  if (line.find(" Lib \"") == std::string_view::npos) return std::nullopt;
  const std::string indent = "    ", tail = " _";
  // The commas between parameters: inside the list's parentheses, outside an attribute's
  // <...> and a type's ().
  std::vector<size_t> commas;
  int depth = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') i = line.find('"', i + 1);
    if (i == std::string_view::npos) return std::nullopt;
    if (c == '(' || c == '<') ++depth;
    if (c == ')' || c == '>') --depth;
    if (c == ',' && depth == 1 && i + 1 < line.size() && line[i + 1] == ' ') commas.push_back(i);
  }
  std::vector<std::string> out;
  size_t from = 0;
  while ((out.empty() ? 0 : indent.size()) + line.size() - from > kLongestLine) {
    const size_t room = kLongestLine - (out.empty() ? 0 : indent.size()) - tail.size();
    size_t cut = std::string_view::npos;
    for (size_t comma : commas)
      if (comma > from && comma + 1 - from <= room) cut = comma;
    if (cut == std::string_view::npos) return std::nullopt;
    out.push_back((out.empty() ? "" : indent) + std::string(line.substr(from, cut + 1 - from)) + tail);
    from = cut + 2;
  }
  out.push_back((out.empty() ? "" : indent) + std::string(line.substr(from)));
  return out;
}

}  // namespace

std::optional<std::string> FloatDigits(double value, bool single) {
  if (single) value = static_cast<float>(value);  // the value C's float holds
  if (!std::isfinite(value)) return std::nullopt;
  const double largest = single ? FLT_MAX : DBL_MAX;
  char buffer[64];
  const std::to_chars_result r = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                                        : std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string digits(buffer, r.ptr);
  for (char& c : digits)
    if (c == 'e') c = 'E';
  // VB reads the decimal first and refuses one beyond the type's range, even where it
  // rounds into it.
  if (std::fabs(Read(digits)) > largest) {
    auto lower = TowardZero(digits);
    if (!lower || !SameValue(*lower, value, single) || std::fabs(Read(*lower)) > largest) return std::nullopt;
    digits = *lower;
  }
  return digits;
}

std::optional<std::string> FitLines(std::string_view text) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (start > 0) out += '\n';
    if (line.size() <= kLongestLine) {
      out += line;
    } else {
      auto lines = line.rfind("Const ", 0) == 0 ? SplitString(line) : SplitParameters(line);
      if (!lines || lines->size() > kMostContinuations + 1) return std::nullopt;
      for (size_t i = 0; i < lines->size(); ++i) out += (i ? "\n" : "") + (*lines)[i];
    }
    start = end + 1;
  }
  return out;
}

}  // namespace catgen
