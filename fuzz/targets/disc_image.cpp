// The launcher's setup run over one picked file: a disc image (its XDVDFS
// volume found and extracted into the game data folder) or the game's DLC
// package (installed into the DLC folder). Every input runs in a fresh
// folder. Promise: nothing is written outside the game data and DLC
// folders, and no link is made.

#include <filesystem>

#include "fuzz/fuzz_target.h"
#include "fuzz/temporary_file.h"
#include "src/launcher/launcher_dialog/setup_progress.h"
#include "src/launcher/launcher_dialog/setup_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static orvane::fuzz::TemporaryFolder folder("disc_image");
  const fs::path& root = folder.Fresh();
  const fs::path picked = root / "picked";
  orvane::fuzz::WriteBytes(picked, data, size);
  orvane::launcher::SetupProgress progress;
  orvane::launcher::RunSetupWorker(picked, root / "game", root / "dlc", progress);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    FUZZ_CHECK(!entry.is_symlink());
    const fs::path inside = entry.path().lexically_relative(root);
    FUZZ_CHECK(inside == "picked" || *inside.begin() == "game" || *inside.begin() == "dlc");
  }
  return 0;
}
