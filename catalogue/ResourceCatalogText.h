#pragma once
// The program's reader of its catalogue texts: the executable's own custom
// resources (Windows only). Throws MissingCatalogText for a text it lacks.

#include "catalogue/CatalogText.h"

namespace quorvel {

std::u16string ReadResourceCatalogText(std::string_view type, int id);

} // namespace quorvel
