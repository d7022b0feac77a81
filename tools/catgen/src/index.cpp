/*
 * Gives the index builder a callback that loads catalogue texts from disk on demand, then compares
 * the texts it asked for with those in the folder before writing the index.
 */
#include "index.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "catalogue/CatalogIndex.h"

namespace catgen {

void WriteIndex(const std::string& outDir) {
  // Growing a std::map leaves its strings in place, so views already handed to the builder stay
  // valid.
  std::map<std::string, std::string> texts;  // "TYPE_ID" -> bytes
  const quorvel::CatalogSource read = [&](std::string_view type, int id) -> std::string_view {
    const std::string name = std::string(type) + "_" + std::to_string(id);
    if (const auto found = texts.find(name); found != texts.end()) return found->second;
    std::ifstream in(std::filesystem::path(outDir) / (name + ".txt"), std::ios::binary);
    if (!in) throw quorvel::MissingCatalogText(type, id);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return texts[name] = bytes.str();
  };
  const std::string index = quorvel::catalog_index::Build(read);
  // Every text written beside it (the twelve, NEEDS and DETAILS) must be indexed.
  size_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(outDir))
    if (entry.path().extension() == ".txt") ++written;
  // Each cached text came from a .txt file here, so equal counts mean none was skipped; a stray
  // .txt file also stops the run.
  if (texts.size() != written) throw std::runtime_error("the index lacks a catalogue text");
  const auto path = std::filesystem::path(outDir) / "INDEX_100.bin";
  std::ofstream out(path, std::ios::binary);
  out.write(index.data(), static_cast<std::streamsize>(index.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace catgen
