// What the data tests share: the committed catalogue, read once.
#pragma once
#include "catalogue_files.hpp"
#include "missing.hpp"

namespace catalogue_data {

inline const Catalogue& Committed() {
  static const Catalogue catalogue = ReadCatalogue(QV_DATA_DIR);
  return catalogue;
}

}  // namespace catalogue_data
