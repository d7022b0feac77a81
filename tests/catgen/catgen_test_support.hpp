// What the generator's tests share: the catalogue headers as each mingw-w64 compiler
// preprocesses them and the metadata, each read once.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "c_probe.hpp"
#include "cdecl.hpp"
#include "metadata.hpp"
#include "missing.hpp"
#include "toolchain.hpp"

namespace catgen::c {

// What a test of the real headers lacks: the mingw-w64 C compiler of `arch`, and the
// metadata folder when `metadata` is asked for; "" when nothing is missing.
inline std::string MissingInputs(const std::string& arch, bool metadata) {
  int status = -1;
  catalogue_data::RunCommand(arch + "-w64-mingw32-gcc --version >/dev/null 2>&1", &status);
  if (status != 0)
    return arch + "-w64-mingw32-gcc (Debian gcc-mingw-w64-" + (arch == "i686" ? "i686" : "x86-64") +
           "-posix) is not installed";
  if (metadata && !std::filesystem::is_directory(std::string(QV_METADATA_DIR) + "/api"))
    return std::string("metadata folder ") + QV_METADATA_DIR + " is absent (set QUORVEL_METADATA_DIR)";
  return "";
}

// The catalogue headers read from the preprocessor of `arch` ("i686" or "x86_64").
inline const Declarations& CatalogueDeclarations(const std::string& arch) {
  static std::map<std::string, std::unique_ptr<Declarations>> cache;
  auto& slot = cache[arch];
  if (!slot) {
    const std::string text = Preprocess(CataloguePrelude(), ProbeTarget{arch, false},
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
