#include "src/main/dlc_install.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/runtime/content_manager.h"
#include "xrt/runtime/content_package.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// True when the file starts with a content package's signature.
bool IsContentPackage(const fs::path& path) {
  std::array<uint8_t, 4> start{};
  {
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(start.data()), start.size())) return false;
  }
  return xrt::system::xam::HasContentPackageSignature(start);
}

}  // namespace

fs::path BundledDlcFolder() { return xrt::filesystem::GetExecutableFolder() / "dlc"; }

void InstallDlcPackages(const fs::path& folder, xrt::system::xam::ContentManager* content_manager) {
  std::error_code error;
  if (!fs::is_directory(folder, error) || !content_manager) return;

  spdlog::logger* log = xrt::GetLoggerRaw("core");
  // Two accounts of this listing differ. The launcher's side, which fills
  // this folder, describes the installation as a walk of the folder and all
  // its subfolders; the installation's own account lists the folder alone
  // and passes over a package inside a subfolder. The installation's own
  // account holds: only files directly in the folder are looked at. The
  // launcher puts every package it installs directly into the folder, so
  // nothing it copies is missed.
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    std::error_code type_error;
    if (!it->is_regular_file(type_error) || !IsContentPackage(it->path())) continue;

    // The status is only reported, a refusal the same way as a success.
    const uint32_t status = content_manager->InstallContent(it->path());
    XRT_LOG_INFO(log, "DLC: InstallContent('{}') -> {:#010x}", xrt::path_to_utf8(it->path()),
                 status);
  }
}

}  // namespace orvane
