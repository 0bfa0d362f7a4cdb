#include "src/launcher/launcher_dialog/dlc_install.h"

#include <map>

#include "src/launcher/launcher_dialog/format_thousands.h"
#include "src/launcher/launcher_dialog/game_package.h"
#include "src/launcher/launcher_dialog/host_file.h"
#include "src/launcher/launcher_dialog/output_files.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

namespace {

uint64_t SizeOf(const fs::path& path) {
  std::error_code ec;
  const uint64_t size = fs::file_size(path, ec);
  return ec ? host::kUnreadableSize : size;
}

// True when `dst` already holds exactly the package's bytes. A file of the
// same name and size alone is not taken for the package: its other bytes
// would stay in the DLC folder while the package is reported present.
bool AlreadyPresent(const fs::path& package, uint64_t size, const fs::path& dst) {
  return IsRegularFile(dst) && SizeOf(dst) == size && SameFileContent(package, dst);
}

}  // namespace

uint64_t InstallDlcPackages(const std::vector<fs::path>& packages, const fs::path& dlc_dir,
                            SetupProgress& progress, std::vector<std::string>& problems) {
  progress.AddLine("Installing " + std::to_string(packages.size()) + " DLC package(s) to " +
                   xrt::path_to_utf8(dlc_dir) + "/");
  std::error_code ec;
  fs::create_directories(dlc_dir, ec);
  // Name in the DLC folder -> the package placed there. Two packages of one
  // name (from two folders of the source) would otherwise both be reported
  // installed while the second overwrote the first; the second gets "_2".
  std::map<fs::path, fs::path> taken;
  uint64_t in_place = 0;
  for (const fs::path& package : packages) {
    const uint64_t size = SizeOf(package);
    fs::path name = package.filename();
    bool same_as_earlier = false;
    for (int n = 2; taken.count(name); ++n) {
      if (SameFileContent(taken[name], package)) {
        same_as_earlier = true;
        break;
      }
      name = package.filename();
      name += "_" + std::to_string(n);
    }
    const fs::path dst = dlc_dir / name;
    const std::string name_text = xrt::path_to_utf8(name);
    const std::string size_text = "  (" + FormatThousands(size) + " bytes)";
    if (same_as_earlier || AlreadyPresent(package, size, dst)) {
      progress.AddLine("  already present  " + name_text + size_text);
      taken.emplace(name, package);
      ++in_place;
      continue;
    }
    taken.emplace(name, package);
    if (CopyOutputFile(package, dst).empty() && SizeOf(dst) == size) {
      progress.AddLine("  installed  " + name_text + size_text);
      ++in_place;
    } else {
      problems.push_back("dlc/" + name_text + ": copy came out short");
      progress.AddLine("  FAILED     " + name_text);
    }
  }
  return in_place;
}

}  // namespace orvane::launcher
