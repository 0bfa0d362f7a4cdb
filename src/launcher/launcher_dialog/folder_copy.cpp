#include "src/launcher/launcher_dialog/folder_copy.h"

#include <algorithm>

#include "src/launcher/launcher_dialog/folder_walk.h"
#include "src/launcher/launcher_dialog/output_files.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

namespace {

fs::path WeaklyCanonical(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? path : canonical;
}

bool Contains(const fs::path& outer, const fs::path& inner) {
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

// A link in the source is taken as what it leads to: a file is copied, a
// folder is made in the target but not entered (the walk never follows
// links to folders), anything else is left out. Only the target side
// refuses links (output_files.h).
WalkEntry FollowLink(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return WalkEntry::kFolder;
  if (fs::is_regular_file(path, ec)) return WalkEntry::kFile;
  return WalkEntry::kOther;
}

}  // namespace

uint64_t CopyGameFolder(const fs::path& from, const fs::path& to,
                        const std::vector<fs::path>& excluded, SetupProgress& progress,
                        std::vector<std::string>& problems) {
  std::error_code ec;
  fs::create_directories(to, ec);
  uint64_t copied = 0;
  WalkFolder(
      from,
      [&](const fs::path& path, WalkEntry kind) {
        if (progress.Cancelled()) return false;
        const fs::path rel = path.lexically_relative(from);
        switch (kind == WalkEntry::kLink ? FollowLink(path) : kind) {
          case WalkEntry::kFolder:
            MakeOutputFolders(to, rel);  // a failure shows when its files are copied
            break;
          case WalkEntry::kFile: {
            if (std::find(excluded.begin(), excluded.end(), path) != excluded.end()) break;
            std::string failure = MakeOutputFolders(to, rel.parent_path());
            if (failure.empty()) failure = CopyOutputFile(path, to / rel);
            if (!failure.empty()) {
              problems.push_back(xrt::path_to_utf8(rel) + ": " + failure);
              break;
            }
            ++copied;
            if (copied % 10 == 0 || rel.filename() == "default.xex") {
              progress.AddLine("  copied     " + xrt::path_to_utf8(rel));
            }
            break;
          }
          case WalkEntry::kLink:
          case WalkEntry::kOther:
            break;
        }
        return true;
      },
      // A folder that cannot be listed is a problem, also when it is the
      // source itself. Copying nothing and saying nothing would let the run
      // report the game in place while, say, an unreadable media folder was
      // never copied.
      [&](const fs::path& folder, const std::error_code& error) {
        problems.push_back(xrt::path_to_utf8(folder.lexically_relative(from)) +
                           ": cannot list the folder (" + error.message() + ")");
      });
  // Folders that held nothing but a package that went to the DLC folder.
  for (const fs::path& path : excluded) {
    const fs::path rel = fs::relative(path.parent_path(), from, ec);
    if (ec || rel.empty() || rel == ".") continue;
    const fs::path folder = to / rel;
    if (folder != to && IsFolder(folder) && fs::is_empty(folder, ec)) fs::remove(folder, ec);
  }
  return copied;
}

uint64_t CopyExtractedFolder(const GameSource& source, const fs::path& game_dir,
                             SetupProgress& progress, std::vector<std::string>& problems) {
  const fs::path from = WeaklyCanonical(source.game_folder);
  const fs::path to = WeaklyCanonical(game_dir);
  const std::string from_text = xrt::path_to_utf8(from);
  if (from == to) {
    progress.AddLine(from_text + " is already the assets folder; nothing to copy.");
    return 0;
  }
  if (Contains(from, to)) {
    progress.AddLine(from_text +
                     " contains the assets folder; copying only the game files (default.xex, "
                     "media, ...)");
    std::error_code ec;
    fs::create_directories(to, ec);
    uint64_t copied = 0;
    for (const char* name : kGameFolderEntries) {
      const fs::path p = from / name;
      if (fs::is_directory(p, ec)) {  // a link to a folder is walked too
        copied += CopyGameFolder(p, to / name, {}, progress, problems);
      } else if (fs::exists(p, ec)) {
        if (std::string failure = CopyOutputFile(p, to / name); !failure.empty()) {
          problems.push_back(std::string(name) + ": " + failure);
        } else {
          ++copied;
        }
      }
    }
    return copied;
  }
  progress.AddLine("Copying your extracted game folder to " + xrt::path_to_utf8(to) + "/");
  std::vector<fs::path> excluded;
  for (const fs::path& package : source.dlc_packages) excluded.push_back(WeaklyCanonical(package));
  return CopyGameFolder(from, to, excluded, progress, problems);
}

}  // namespace orvane::launcher
