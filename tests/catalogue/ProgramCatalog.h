#pragma once
// The catalogue texts as the program has them: in the Windows build the test
// program's own resources, read by the program's reader; natively the copy
// embedded at build time, which a test compares with the data files.

#include "catalogue/CatalogText.h"
#ifdef _WIN32
#include "catalogue/ResourceCatalogText.h"
#endif

namespace quorvel::testing {

inline std::u16string ReadProgramCatalogText(std::string_view type, int id) {
#ifdef _WIN32
    return ReadResourceCatalogText(type, id);
#else
    return ReadEmbeddedCatalogText(type, id);
#endif
}

// The same texts as their bytes in place, as the program's catalogue reads them.
inline std::string_view ReadProgramCatalogBytes(std::string_view type, int id) {
#ifdef _WIN32
    return ReadResourceCatalogBytes(type, id);
#else
    return ReadEmbeddedCatalogBytes(type, id);
#endif
}

} // namespace quorvel::testing
