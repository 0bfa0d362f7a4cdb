/*
 * Walks a folder tree by recursion, showing the caller's visit a folder before its contents; a
 * stop from visit unwinds every level, while a listing error ends only the folder it occurred in.
 */
#include "src/launcher/launcher_dialog/folder_walk.h"

#include "src/launcher/launcher_dialog/host_file.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

bool WalkFolder(const fs::path& root, const std::function<bool(const fs::path&, WalkEntry)>& visit,
                const std::function<void(const fs::path&, const std::error_code&)>& failed) {
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    std::error_code type_ec;
    WalkEntry kind = WalkEntry::kOther;
    // Links are tested first, because is_directory and is_regular_file follow them and would lead
    // the walk out of the tree.
    if (host::IsLink(path)) {
      kind = WalkEntry::kLink;
    } else if (fs::is_directory(path, type_ec)) {
      kind = WalkEntry::kFolder;
    } else if (fs::is_regular_file(path, type_ec)) {
      kind = WalkEntry::kFile;
    }
    if (!visit(path, kind)) return false;
    if (kind == WalkEntry::kFolder && !WalkFolder(path, visit, failed)) return false;
  }
  if (ec) failed(root, ec);
  return true;
}

}  // namespace orvane::launcher
