#pragma once
// What a path that the user picked holds: a disc image, a console disc
// install, an extracted game folder, the game's DLC packages, or nothing
// usable. Only reads; never writes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "src/launcher/launcher_dialog/game_title_id.h"

namespace orvane::launcher {

inline constexpr uint32_t kContentTypeDiscInstall = 0x7000;
inline constexpr uint32_t kContentTypeDlc = 2;
// Folder levels below a picked folder that are searched for packages.
inline constexpr int kMaxPackageSearchDepth = 3;

enum class GameSourceKind : int {
  None = 0,
  IsoImage = 1,
  DiscInstall = 2,
  GameFolder = 3,
  DlcOnly = 4,
  OtherTitle = 5,
  UnsupportedPackage = 6,
};

struct GameSource {
  GameSourceKind kind = GameSourceKind::None;
  std::filesystem::path install_header;  // DiscInstall
  std::filesystem::path image;           // IsoImage
  std::filesystem::path game_folder;     // GameFolder
  std::vector<std::filesystem::path> dlc_packages;
  std::string note;  // why, for None, OtherTitle and UnsupportedPackage
};

// A path that exists and is neither a folder nor a link (or junction).
bool IsRegularFile(const std::filesystem::path& path);

// A regular file, a link that leads to one included: where the game data
// folder is tested for the game (default.xex), and for the shader
// preparation's files (its tools, the dump's manifest, the translated
// package), which are the program's own work in its own folder. Of the two
// ways a file can be told apart, this one follows a link as any open of the
// file would; IsRegularFile, which refuses one, is kept for the user's copy
// of the game (its packages and folders) and the DLC folder.
bool IsFileFollowingLinks(const std::filesystem::path& path);
// An existing folder that is not a link (or junction).
bool IsFolder(const std::filesystem::path& path);

// True when `path` is a regular file with a package header; both outputs
// are set only then.
bool ReadPackageHeader(const std::filesystem::path& path, uint32_t* content_type,
                       uint32_t* title_id);

// A folder with default.xex and a media folder at its top.
bool IsExtractedGameFolder(const std::filesystem::path& folder);

// Appends the game's disc-install header files found in `folder` and up to
// kMaxPackageSearchDepth levels below it (depth counts from the picked
// folder).
void FindDiscInstalls(const std::filesystem::path& folder, int depth, uint32_t title_id,
                      std::vector<std::filesystem::path>* installs);

// The game's DLC packages in `folder` and up to kMaxPackageSearchDepth
// levels below it.
std::vector<std::filesystem::path> FindDlcPackages(const std::filesystem::path& folder,
                                                   uint32_t title_id);

GameSource IdentifyGamePackage(const std::filesystem::path& path, uint32_t title_id = kGameTitleId);

}  // namespace orvane::launcher
