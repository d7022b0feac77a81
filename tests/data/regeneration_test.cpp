// Check 2: the generator, run on the metadata, reproduces the committed files byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "c_probe.hpp"
#include "test_support.hpp"

namespace catalogue_data {
namespace {

TEST(CatalogueRegeneration, ReproducesTheCommittedFiles) {
#ifndef QV_CATGEN
  QV_MISSING("the generator was not built (nlohmann-json, Debian's nlohmann-json3-dev, is missing), "
             "so regeneration is not checked");
#else
  if (!std::filesystem::is_directory(std::string(QV_METADATA_DIR) + "/api"))
    QV_MISSING("metadata folder " << QV_METADATA_DIR
                                  << " is absent (set QUORVEL_METADATA_DIR): regeneration not checked");
  if (!CrossCompilerAvailable())
    QV_MISSING("i686-w64-mingw32-gcc (Debian gcc-mingw-w64-i686-posix) is not installed");
  auto out = std::filesystem::temp_directory_path() / ("quorvel-regenerated-" + std::to_string(getpid()));
  std::filesystem::remove_all(out);
  int status = -1;
  std::string log = RunCommand(std::string("'") + QV_CATGEN + "' '" + QV_METADATA_DIR + "' '" + QV_MINGW_LIB_DIR +
                                   "' '" + QV_MINGW_INCLUDE_DIR + "' '" + out.string() + "' '" + QV_OVERLAY + "' 2>&1",
                               &status);
  ASSERT_EQ(status, 0) << log;
  const Catalogue fresh = ReadCatalogue(out.string());
  const auto committed = Committed().All(), regenerated = fresh.All();
  size_t files = 0;
  for (size_t i = 0; i < committed.size(); ++i) {
    EXPECT_TRUE(committed[i]->bytes == regenerated[i]->bytes) << committed[i]->name << " differs from a fresh run";
    files += committed[i]->bytes == regenerated[i]->bytes;
  }
  // The index beside the texts: a stale one would place names and texts wrongly.
  const auto index = [](const std::string& dir) { return ReadCatalogueFile(dir, "INDEX_100.bin").bytes; };
  EXPECT_TRUE(index(QV_DATA_DIR) == index(out.string())) << "INDEX_100.bin differs from a fresh run";
  size_t entries = 0;
  for (const auto* f : regenerated) entries += f->pieces.size() - 1;
  std::filesystem::remove_all(out);
  std::cout << files << " of " << committed.size() << " files reproduced byte for byte (" << entries << " pieces)\n";
#endif
}

// The generator's rows pass only where the compiler said so: a compiler that dies in the
// middle of a probe batch (here one killed by a signal; the shell reports exit status 137)
// must fail the run, not pass the rows it never reached.
TEST(CatalogueRegeneration, ACompilerThatDiesFailsTheGenerator) {
#ifndef QV_CATGEN
  QV_MISSING("the generator was not built (nlohmann-json, Debian's nlohmann-json3-dev, is missing)");
#else
  if (!std::filesystem::is_directory(std::string(QV_METADATA_DIR) + "/api"))
    QV_MISSING("metadata folder " << QV_METADATA_DIR << " is absent (set QUORVEL_METADATA_DIR)");
  if (!CrossCompilerAvailable())
    QV_MISSING("i686-w64-mingw32-gcc (Debian gcc-mingw-w64-i686-posix) is not installed");
  auto dir = std::filesystem::temp_directory_path() / ("quorvel-dying-gcc-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "bin");
  std::string real = RunCommand("command -v i686-w64-mingw32-gcc");
  real.erase(real.find_last_not_of("\n") + 1);
  {
    std::ofstream script(dir / "bin" / "i686-w64-mingw32-gcc");
    script << "#!/bin/sh\n"
           << "case \" $* \" in *\" -fsyntax-only \"*) kill -9 $$ ;; esac\n"
           << "exec '" << real << "' \"$@\"\n";
  }
  std::filesystem::permissions(dir / "bin" / "i686-w64-mingw32-gcc", std::filesystem::perms::owner_all);
  int status = -1;
  std::string log = RunCommand("PATH='" + (dir / "bin").string() + "':\"$PATH\" '" + QV_CATGEN + "' '" +
                                   QV_METADATA_DIR + "' '" + QV_MINGW_LIB_DIR + "' '" + QV_MINGW_INCLUDE_DIR + "' '" +
                                   (dir / "out").string() + "' '" + QV_OVERLAY + "' 2>&1",
                               &status);
  std::filesystem::remove_all(dir);
  EXPECT_NE(status, 0) << log;
  EXPECT_NE(log.find("did not finish its probe batch"), std::string::npos) << log;
#endif
}

}  // namespace
}  // namespace catalogue_data
