// The catalogue's index (catalogue/CatalogIndex.h): built from the texts in the output
// folder once they are all written, by the program's own builder, and written beside them.
#pragma once
#include <string>

namespace catgen {

// Writes OUTPUT_DIR/INDEX_100.bin from the texts there.
void WriteIndex(const std::string& outDir);

}  // namespace catgen
