#pragma once
// The program's source of its catalogue texts: the executable's own custom
// resources (Windows only), read in place. Throws MissingCatalogText for a
// text it lacks.

#include "catalogue/CatalogText.h"

namespace quorvel {

// A text's bytes where the loaded executable holds them.
std::string_view ReadResourceCatalogBytes(std::string_view type, int id);
// The same bytes widened, one byte to one character of the same code.
std::u16string ReadResourceCatalogText(std::string_view type, int id);

} // namespace quorvel
