#pragma once
// The DETAILS texts: the generator's facts about each entry, one piece per
// entry (piece i pairs with name i of its kind), its fields joined by '|':
//   DETAILS 100, declarations:  dll|export|platform|header|namespace
//       user32|SendMessageA|windows5.0|winuser|UI.WindowsAndMessaging
//   DETAILS 101, structures:    header|namespace|vb6|vbnet|vba32|vba64|net64
//       sizes in bytes as each dialect's record lays out, "-" where its text is a comment
//   DETAILS 102, constants:     value|enum|header|namespace
//       a signed decimal for an integral constant (the 32 bits VB reads), "-" otherwise
// platform is the metadata's Platform attribute, empty when it has none; header
// the mingw-w64 header that declares the entry, lower case without ".h", empty
// when unknown.
//
// The index (CatalogIndex.h) reads a declaration's export and a constant's
// value from these fields; the details line (EntryDetails.h) reads the rest.
// Both stand on this reader, which knows nothing of either.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel {

// Field `index` (0 first) of a DETAILS piece; empty past the last.
inline std::string_view DetailsField(std::string_view piece, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t bar = piece.find('|', start);
        if (bar == std::string_view::npos)
            return {};
        start = bar + 1;
    }
    const std::size_t end = piece.find('|', start);
    return piece.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// A signed decimal of 32 bits ("-2147024891"), and nothing else.
inline std::optional<std::int32_t> ReadSignedDecimal(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace quorvel
