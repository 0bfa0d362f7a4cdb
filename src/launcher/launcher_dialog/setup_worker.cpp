/*
 * Runs one setup in a fixed order: the source is identified, its game data is extracted or copied
 * into the game data folder, the DLC packages are installed, and then default.xex is looked for.
 * ISO images and console installs both become a Disc and share one extraction path, an extracted
 * folder is copied directly, and a DLC-only source goes straight to its packages. The steps share
 * one SetupResult whose status starts as failed, so an early exit sets a status only when the run
 * was cancelled.
 */
#include "src/launcher/launcher_dialog/setup_worker.h"

#include <memory>

#include "src/launcher/launcher_dialog/dlc_install.h"
#include "src/launcher/launcher_dialog/folder_copy.h"
#include "src/launcher/launcher_dialog/folder_walk.h"
#include "src/launcher/launcher_dialog/game_package.h"
#include "src/launcher/launcher_dialog/god_disc.h"
#include "src/launcher/launcher_dialog/output_files.h"
#include "src/launcher/launcher_dialog/xdvdfs.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCancelled = "Cancelled.";
constexpr const char* kNotADiscImage =
    "This is not an Xbox 360 disc image (no XDVDFS volume descriptor): the wrong file, or an ISO "
    "that is encrypted, split, or in an unsupported format. Try extracting it with extract-xiso "
    "(https://github.com/XboxDev/extract-xiso) first, then pick the extracted folder.";
constexpr const char* kRecopyInstall =
    "Re-copy the install from your console's storage and try again; do not play from a copy that "
    "fails these checks.";
constexpr const char* kDumpIsBad =
    "The dump is most likely truncated, split across files, or corrupt. Verify it against the "
    "checksums in docs/DUMPING.md and re-dump it; do not play from what was extracted here.";

// The heading is joined straight to the count, so callers end it with their own separator:
// "EXTRACTION FAILED - " with two problems logs "EXTRACTION FAILED - 2 problem(s):".
void LogProblems(SetupProgress& progress, const std::string& heading,
                 const std::vector<std::string>& problems) {
  progress.AddLine(heading + std::to_string(problems.size()) + " problem(s):");
  for (const std::string& problem : problems) progress.AddLine("  " + problem);
}

// The disc of a console install once its part files and hash tree passed,
// or null with the result's message (and problems) set.
std::unique_ptr<Disc> OpenDiscInstall(const fs::path& header, SetupProgress& progress,
                                      SetupResult& result) {
  progress.AddLine("Opening console disc install: " + xrt::path_to_utf8(header));
  std::string error;
  std::unique_ptr<GodDisc> disc = OpenGodDisc(header, progress, &error);
  if (!disc) {
    result.message = error;
    return nullptr;
  }
  std::vector<std::string> problems = CheckGodPartFiles(*disc);
  // The hash tree is checked only when the part files raised no problem; otherwise their problems
  // alone reject the install.
  if (problems.empty()) {
    progress.AddLine("Verifying the install against its hash tree (" +
                     std::to_string(disc->parts().size()) + " data files)...");
    problems = VerifyGodDisc(*disc, progress);
  }
  // Tested before the problem list, so a cancelled verification ends as cancelled, and problems
  // gathered up to then are dropped instead of rejecting the install.
  if (progress.Cancelled()) {
    result.status = SetupStatus::cancelled;
    result.message = kCancelled;
    return nullptr;
  }
  if (!problems.empty()) {
    LogProblems(progress, "DISC INSTALL REJECTED - ", problems);
    result.problems = std::move(problems);
    result.message = kRecopyInstall;
    return nullptr;
  }
  return disc;
}

// Finds the volume on the disc and extracts it into the game data folder;
// false when the run ends here (the result says why).
bool ExtractDisc(Disc& disc, const fs::path& game_dir, SetupProgress& progress,
                 SetupResult& result) {
  XdvdfsVolume volume;
  const XdvdfsSearch search = FindXdvdfsVolume(disc, progress, &volume);
  if (search != XdvdfsSearch::kFound) {
    // The flag is tested besides the search's own outcome, so a cancel that arrives while the
    // search ends without a volume isn't reported as a wrong file.
    if (search == XdvdfsSearch::kCancelled || progress.Cancelled()) {
      result.status = SetupStatus::cancelled;
      result.message = kCancelled;
    } else {
      result.message = kNotADiscImage;
    }
    return false;
  }
  std::error_code ec;
  fs::create_directories(game_dir, ec);  // the extraction reports files it cannot create
  progress.AddLine("  Root dir: sector " + std::to_string(volume.root_sector) + ", size " +
                   std::to_string(volume.root_size) + " bytes");
  progress.AddLine("Extracting to " + xrt::path_to_utf8(game_dir) + "/");
  XdvdfsExtraction context;
  context.disc = &disc;
  context.volume_base = volume.base;
  context.progress = &progress;
  // The extraction writes into the result's own list. This function returns true whatever lands
  // there, and RunSetupWorker fails the run later if the list isn't empty.
  context.problems = &result.problems;
  // The tree is measured through the same context, so the disc and the volume base have to be
  // filled in before this call, and the total is set before the extraction starts.
  context.bytes_expected = XdvdfsTreeBytes(context, volume.root_sector, volume.root_size);
  ExtractXdvdfsTree(context, volume.root_sector, volume.root_size, game_dir, "");
  result.files_in_place = context.files_extracted;
  return true;
}

// When the top of the game data folder lacks default.xex: the first regular
// file of that name (a link to one counts) the walk meets below it.
void PlaceTopDefaultXex(const fs::path& game_dir) {
  const fs::path top = game_dir / "default.xex";
  // A file already at the top is kept as it is, even if others of that name lie deeper.
  if (IsFileFollowingLinks(top)) return;
  fs::path found;
  WalkFolder(
      game_dir,
      [&](const fs::path& path, WalkEntry kind) {
        const bool file =
            kind == WalkEntry::kFile || (kind == WalkEntry::kLink && IsFileFollowingLinks(path));
        // Returning true keeps the walk going and false ends it at the first match. The name is
        // compared exactly, so "Default.xex" is passed over.
        if (!file || path.filename() != "default.xex") return true;
        found = path;
        return false;
      },
      [](const fs::path&, const std::error_code&) {});
  if (!found.empty()) CopyOutputFile(found, top);  // the test below decides
}

}  // namespace

SetupResult RunSetupWorker(const fs::path& source_path, const fs::path& game_dir,
                           const fs::path& dlc_dir, SetupProgress& progress, uint32_t title_id) {
  SetupResult result;
  const GameSource source = IdentifyGamePackage(source_path, title_id);
  if (!source.note.empty()) progress.AddLine(source.note);

  std::unique_ptr<Disc> disc;
  switch (source.kind) {
    case GameSourceKind::None:
    case GameSourceKind::OtherTitle:
    case GameSourceKind::UnsupportedPackage:
      // The note logged above also becomes the outcome message, and the status stays failed.
      result.message = source.note;
      return result;
    case GameSourceKind::IsoImage: {
      progress.AddLine("Opening ISO: " + xrt::path_to_utf8(source.image));
      host::File file = host::OpenForReading(source.image);
      if (!file) {
        result.message = "Cannot open " + xrt::path_to_utf8(source.image);
        return result;
      }
      disc = std::make_unique<IsoDisc>(std::move(file));
      break;
    }
    case GameSourceKind::DiscInstall:
      disc = OpenDiscInstall(source.install_header, progress, result);
      if (!disc) return result;
      break;
    case GameSourceKind::GameFolder:
      result.files_in_place = CopyExtractedFolder(source, game_dir, progress, result.problems);
      break;
    // The disc stays null here, as it does for a game folder, so the extraction below is skipped.
    case GameSourceKind::DlcOnly:
      break;
  }
  // On false, ExtractDisc has already set the message, and the status if the run was cancelled.
  if (disc && !ExtractDisc(*disc, game_dir, progress, result)) return result;
  // Nothing after this reads from the disc, so it is destroyed before the DLC step instead of
  // living until the return.
  disc.reset();

  // ExtractDisc returns true even when a cancel cut the extraction short, and the folder copy
  // returns just a count, so the flag is what tells a partial run from a complete one. The count
  // in files_in_place is kept in the cancelled result.
  if (progress.Cancelled()) {
    result.status = SetupStatus::cancelled;
    result.message = kCancelled;
    return result;
  }
  // Packages are installed even if the extraction or copy has recorded problems; the run then
  // still fails below, with dlc_installed already filled in.
  if (!source.dlc_packages.empty()) {
    result.dlc_installed =
        InstallDlcPackages(source.dlc_packages, dlc_dir, progress, result.problems);
  }

  // Extraction, folder copy and DLC install all add to this one list, so a single entry from one
  // of them is enough to end the run before default.xex is looked for.
  if (!result.problems.empty()) {
    LogProblems(progress, "EXTRACTION FAILED - ", result.problems);
    result.message = kDumpIsBad;
    return result;
  }
  const fs::path top = game_dir / "default.xex";
  if (source.kind == GameSourceKind::DlcOnly) {
    // This run copied no game data, so a default.xex found here was there before it. Subfolders
    // aren't searched in this case.
    if (IsFileFollowingLinks(top)) {
      result.status = SetupStatus::game_ready;
      result.message = "DLC installed (the game data was already in place).";
    } else {
      result.status = SetupStatus::dlc_only;
      result.message =
          "Your DLC is installed, but that path holds no game: pick your disc .iso or your game "
          "folder next.";
    }
    return result;
  }
  // If the game sits one level down, say in game_dir/disc/default.xex, this puts a copy at the top
  // for the test that follows. That copy isn't added to files_in_place.
  PlaceTopDefaultXex(game_dir);
  if (!IsFileFollowingLinks(top)) {
    result.message = "default.xex was not found in the extracted files.";
    return result;
  }
  progress.AddLine("default.xex -> " + xrt::path_to_utf8(top));
  result.status = SetupStatus::game_ready;
  result.message = "Game data in place: " + std::to_string(result.files_in_place) + " files in " +
                   xrt::path_to_utf8(game_dir) + "/";
  // With 120 files and 2 packages the message reads "Game data in place: 120 files in", the game
  // folder, then ", 2 DLC package(s) in" and the DLC folder.
  if (result.dlc_installed != 0) {
    result.message += ", " + std::to_string(result.dlc_installed) + " DLC package(s) in " +
                      xrt::path_to_utf8(dlc_dir) + "/";
  }
  return result;
}

}  // namespace orvane::launcher
