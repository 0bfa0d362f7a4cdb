#pragma once
// One setup run: turns the user's copy of the game (a disc image, a console
// disc install or an extracted folder) into the game data folder, installs
// the DLC packages that came with it, and checks for default.xex. Runs
// synchronously on the calling thread (the launcher's extraction job) and
// reports line by line through the shared SetupProgress, whose cancel flag
// ends it early.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "src/launcher/launcher_dialog/game_title_id.h"
#include "src/launcher/launcher_dialog/setup_progress.h"

namespace orvane::launcher {

enum class SetupStatus : int32_t {
  game_ready = 0,  // the game data folder holds default.xex
  failed = 1,
  dlc_only = 2,  // DLC installed, but no game in the game data folder
  cancelled = 3,
};

struct SetupResult {
  SetupStatus status = SetupStatus::failed;
  std::string message;                // the one-line outcome
  std::vector<std::string> problems;  // one per problem found
  uint64_t files_in_place = 0;
  uint64_t dlc_installed = 0;
};

SetupResult RunSetupWorker(const std::filesystem::path& source,
                           const std::filesystem::path& game_dir,
                           const std::filesystem::path& dlc_dir, SetupProgress& progress,
                           uint32_t title_id = kGameTitleId);

}  // namespace orvane::launcher
