/*
 * Decides what a picked path holds from its layout on disk and the package headers in it.
 * IdentifyGamePackage judges a file by its header alone; a folder is first tested for an extracted
 * game, then searched for disc installs and DLC. Both searches list a folder, test its files and
 * recurse to a fixed depth, and both rely on ReadPackageHeader for the content type and title id.
 * The path tests they share refuse links, so a search does not leave the picked folder through
 * one.
 */
#include "src/launcher/launcher_dialog/game_package.h"

#include <cstdio>
#include <cstring>

#include "src/launcher/launcher_dialog/host_file.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPackageHeaderReadBytes = 1024;
// 868 is 0x360 + 4, so a read of at least this length covers both fields taken from the header.
constexpr size_t kPackageHeaderMinBytes = 868;  // through the title id
constexpr size_t kContentTypeOffset = 0x344;
constexpr size_t kTitleIdOffset = 0x360;

// Reads a big-endian value: the bytes 00 00 70 00 give 0x7000. The upper bytes are widened before
// the shift, so that a set high bit does not land in the sign of an int.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The folder's regular files and folders, in the order the system lists
// them. A listing that fails part-way gives what came before.
void List(const fs::path& folder, std::vector<fs::path>* files, std::vector<fs::path>* folders) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // On an error, increment sets ec and makes the iterator the end one, so the loop stops without
  // throwing.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    if (IsFolder(path)) {
      folders->push_back(path);
    } else if (IsRegularFile(path)) {
      files->push_back(path);
    }
  }
}

bool IsPackageOf(const fs::path& file, uint32_t content_type, uint32_t title_id) {
  uint32_t type = 0, title = 0;
  return ReadPackageHeader(file, &type, &title) && type == content_type && title == title_id;
}

// The disc installs among `files`: a package of the game's disc-install type
// with a folder "<name>.data" among `folders` (the same spelling exactly).
void CollectInstalls(const std::vector<fs::path>& files, const std::vector<fs::path>& folders,
                     uint32_t title_id, std::vector<fs::path>* installs) {
  for (const fs::path& file : files) {
    fs::path data_name = file.filename();
    data_name += ".data";
    bool has_data_folder = false;
    for (const fs::path& folder : folders) {
      if (folder.filename().native() == data_name.native()) has_data_folder = true;
    }
    // The folder name is matched first, so that only files with a data folder beside them are
    // opened for their header.
    if (has_data_folder && IsPackageOf(file, kContentTypeDiscInstall, title_id)) {
      installs->push_back(file);
    }
  }
}

void CollectDlc(const fs::path& folder, int depth, uint32_t title_id,
                std::vector<fs::path>* packages) {
  // The picked folder is depth 0, so with a limit of 3 the folders at depth 3 are still listed and
  // those at depth 4 are not.
  if (depth > kMaxPackageSearchDepth) return;
  std::vector<fs::path> files, folders;
  List(folder, &files, &folders);
  for (const fs::path& file : files) {
    if (IsPackageOf(file, kContentTypeDlc, title_id)) packages->push_back(file);
  }
  for (const fs::path& sub : folders) CollectDlc(sub, depth + 1, title_id, packages);
}

std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", value);
  return text;
}

}  // namespace

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  // exists and is_directory follow links, so IsLink has to look at the path itself.
  return fs::exists(path, ec) && !fs::is_directory(path, ec) && !host::IsLink(path);
}

bool IsFileFollowingLinks(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec) && !host::IsLink(path);
}

bool ReadPackageHeader(const fs::path& path, uint32_t* content_type, uint32_t* title_id) {
  if (!IsRegularFile(path)) return false;
  host::File file = host::OpenForReading(path);
  if (!file) return false;
  uint8_t bytes[kPackageHeaderReadBytes];
  const size_t got = std::fread(bytes, 1, sizeof(bytes), file.get());
  if (got < kPackageHeaderMinBytes) return false;
  if (std::memcmp(bytes, "CON ", 4) != 0 && std::memcmp(bytes, "LIVE", 4) != 0 &&
      std::memcmp(bytes, "PIRS", 4) != 0) {
    return false;
  }
  *content_type = Be32(bytes + kContentTypeOffset);
  *title_id = Be32(bytes + kTitleIdOffset);
  return true;
}

bool IsExtractedGameFolder(const fs::path& folder) {
  return IsFolder(folder) && IsRegularFile(folder / "default.xex") && IsFolder(folder / "media");
}

void FindDiscInstalls(const fs::path& folder, int depth, uint32_t title_id,
                      std::vector<fs::path>* installs) {
  if (depth > kMaxPackageSearchDepth) return;
  std::vector<fs::path> files, folders;
  List(folder, &files, &folders);
  // A folder's own installs go in before those of its subfolders. IdentifyGamePackage uses the
  // first in the list, so this order decides which install is chosen.
  CollectInstalls(files, folders, title_id, installs);
  for (const fs::path& sub : folders) FindDiscInstalls(sub, depth + 1, title_id, installs);
}

std::vector<fs::path> FindDlcPackages(const fs::path& folder, uint32_t title_id) {
  std::vector<fs::path> packages;
  CollectDlc(folder, 0, title_id, &packages);
  return packages;
}

GameSource IdentifyGamePackage(const fs::path& path, uint32_t title_id) {
  GameSource source;
  if (IsRegularFile(path)) {
    const std::string name = xrt::path_to_utf8(path.filename());
    uint32_t type = 0, title = 0;
    // Whatever ReadPackageHeader refuses is passed on as a disc image, a file too short or
    // impossible to open included; its contents are not tested here.
    if (!ReadPackageHeader(path, &type, &title)) {
      source.kind = GameSourceKind::IsoImage;
      source.image = path;
    } else if (title != title_id) {
      // The title is tested before the type, so DLC of another game ends up here and not as
      // DlcOnly.
      source.kind = GameSourceKind::OtherTitle;
      source.note = name + " is an Xbox 360 package, but for title " + Hex8(title) +
                    ", not this game (" + Hex8(title_id) + ").";
    } else if (type == kContentTypeDlc) {
      source.kind = GameSourceKind::DlcOnly;
      source.dlc_packages.push_back(path);
    } else if (type == kContentTypeDiscInstall) {
      source.kind = GameSourceKind::DiscInstall;
      source.install_header = path;
    } else {
      char type_text[16];
      std::snprintf(type_text, sizeof(type_text), "0x%x", type);
      source.kind = GameSourceKind::UnsupportedPackage;
      source.note =
          name + ": unsupported package type " + type_text + " (expected a disc install or DLC).";
    }
    return source;
  }
  if (!IsFolder(path)) {
    source.note = "Not found: " + xrt::path_to_utf8(path);
    return source;
  }
  // An extracted game wins over a disc install below the same folder, which is then not searched
  // for.
  if (IsExtractedGameFolder(path)) {
    source.kind = GameSourceKind::GameFolder;
    source.game_folder = path;
    source.dlc_packages = FindDlcPackages(path, title_id);
    return source;
  }
  std::vector<fs::path> installs;
  FindDiscInstalls(path, 0, title_id, &installs);
  source.dlc_packages = FindDlcPackages(path, title_id);
  if (installs.empty()) {
    if (!source.dlc_packages.empty()) {
      source.kind = GameSourceKind::DlcOnly;
    } else {
      source.note = "No game or DLC for this game found under " + xrt::path_to_utf8(path) +
                    ". Expected a disc .iso, the console's Content layout (a 00007000 folder, the "
                    "installed disc, and/or a 00000002 folder, the DLC packages), or an "
                    "already-extracted game folder with default.xex and media at its top.";
    }
    return source;
  }
  // DLC found along with the install stays in dlc_packages, so one pick can supply both.
  source.kind = GameSourceKind::DiscInstall;
  source.install_header = installs.front();
  // This note goes with a usable source, so callers must go by kind, not by whether note is empty.
  if (installs.size() >= 2) {
    source.note = std::to_string(installs.size()) + " disc installs found; using " +
                  xrt::path_to_utf8(installs.front());
  }
  return source;
}

}  // namespace orvane::launcher
