#pragma once
// Literals and physical lines as VB 6 and VBA read them: a float literal within its
// type's range, and a statement too long for one line continued with " _".
#include <optional>
#include <string>
#include <string_view>

namespace catgen {

// VB 6 and VBA refuse a physical line over 1023 characters; the composer puts the scope
// keyword (at most "Private ", 8 characters) before a statement, so a text's line holds
// at most 1015. A logical line continues over at most 24 further lines.
constexpr size_t kLongestLine = 1023 - 8;
constexpr int kMostContinuations = 24;

// The shortest decimal (E for the exponent) that reads back as `value` in the type and
// lies within its range: the shortest for the largest Single is 3.4028235E+38, which
// VB refuses as above that largest Single (overflow), so it is 3.4028234E+38, the same
// float. Empty for a value the type cannot hold.
std::optional<std::string> FloatDigits(double value, bool single);

// `text` (lines joined by LF) with every line over kLongestLine continued on further
// lines: a string literal as `"..." & _` pieces, a parameter list after a comma with
// ` _`. Empty where a line cannot be so split within kMostContinuations.
std::optional<std::string> FitLines(std::string_view text);

}  // namespace catgen
