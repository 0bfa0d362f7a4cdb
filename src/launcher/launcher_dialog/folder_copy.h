#pragma once
// Copying an already extracted game folder into the game data folder. The
// copy appends its problems to the setup run's list and overwrites files.
// A link in the source is copied as the file it leads to (a link to a
// folder gives that folder, empty); links in the target are never followed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "src/launcher/launcher_dialog/game_package.h"
#include "src/launcher/launcher_dialog/setup_progress.h"

namespace orvane::launcher {

// The top-level names that make up the game in a folder, in copy order.
inline constexpr const char* kGameFolderEntries[] = {"default.xex", "media", "nxeart",
                                                     "$SystemUpdate", "AvatarAssetPack"};

// Copies the source's game folder into `game_dir`, leaving out the source's
// DLC packages; only the kGameFolderEntries when `game_dir` lies inside the
// source. Returns the number of files copied.
uint64_t CopyExtractedFolder(const GameSource& source, const std::filesystem::path& game_dir,
                             SetupProgress& progress, std::vector<std::string>& problems);

// Copies the tree under `from` into `to`, skipping the `excluded` files (in
// weakly canonical form), and removes the folders that only an excluded file
// made. Stops early when the cancel flag is set. Returns the files copied.
uint64_t CopyGameFolder(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::vector<std::filesystem::path>& excluded, SetupProgress& progress,
                        std::vector<std::string>& problems);

}  // namespace orvane::launcher
