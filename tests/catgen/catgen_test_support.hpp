// What the generator's tests share: the catalogue headers as each mingw-w64 compiler
// preprocesses them and the metadata, each read once.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "cdecl.hpp"
#include "metadata.hpp"
#include "toolchain.hpp"

// A check whose tool or input is missing skips, except in a build configured with
// QUORVEL_REQUIRE_CHECKS=ON (scripts/test), where it fails and says what is missing.
#ifdef QV_REQUIRE_CHECKS
#define QV_MISSING(what) FAIL() << what << " (missing tools and inputs fail this build: QUORVEL_REQUIRE_CHECKS)"
#else
#define QV_MISSING(what) GTEST_SKIP() << what
#endif

namespace catgen::c {

// The catalogue headers read from the preprocessor of `arch` ("i686" or "x86_64").
inline const Declarations& CatalogueDeclarations(const std::string& arch) {
  static std::map<std::string, std::unique_ptr<Declarations>> cache;
  auto& slot = cache[arch];
  if (!slot) {
    const std::string text = Preprocess(std::string(kCatalogueDefines) + CatalogueIncludes(), ProbeTarget{arch, false},
                                        arch == "i686" ? QV_MINGW_INCLUDE_DIR : "");
    slot = std::make_unique<Declarations>(text);
  }
  return *slot;
}

// The Windows API metadata, read once.
inline const Metadata& CatalogueMetadata() {
  static const Metadata metadata(QV_METADATA_DIR);
  return metadata;
}

}  // namespace catgen::c
