#pragma once
// A constant found by its value: the number a user types, in the forms VB and
// C write it (1400, -1, &H80070005, 0x80070005, -2147024891), read as the 32
// bits VB reads, and the constants of that value, grouped by their family
// (ERROR_, E_, WM_ ...), the error codes first.

#include "catalogue/Catalog.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel {

// True when a search text means a value: it begins as a number does (a
// digit, a sign, "&"), as no name does.
bool LooksLikeValue(std::u16string_view text);

struct ValueReading {
    enum class Status {
        Number,     // `value` holds it
        NotANumber, // not one of the forms
        TooLarge,   // a number beyond 32 bits
    } status = Status::NotANumber;
    std::int32_t value = 0;
};
// Reads a decimal (with a sign, from -2147483648 to 4294967295: an HRESULT
// may be given either way), VB's &H with up to 32 bits of hex digits (and
// VB's "&" after it), or C's 0x (and its L, U or UL after it or a decimal).
// The 32 bits: 4294967295 and &HFFFFFFFF are -1.
ValueReading ReadValue(std::u16string_view text);

// The family a constant's name belongs to: its first part with the
// underscore after it ("WM_"), two parts for a code of a facility with its
// severity letter ("CO_E_", "RPC_S_"), "WSAE" for Winsock's errors, the
// whole name when it has no underscore.
std::string_view FamilyOf(std::string_view name);
// Whether a family holds error codes: ERROR_, E_, every facility's _E_, and
// the error families of the network, crypto, RPC, Winsock and NT APIs.
bool IsErrorFamily(std::string_view family);

// The integral constants of this value, into `found` (emptied first), grouped
// by family: ERROR_ first, then E_, the other error families, then the
// rest, each group where its first name stands in table order, and the names
// of a group in table order.
void FindConstantsOfValue(const Catalog& catalog, std::int32_t value, std::vector<std::int32_t>& found);

} // namespace quorvel
