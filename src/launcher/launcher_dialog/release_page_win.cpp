/*
 * Opens a release page in the user's browser through the shell. The address is checked first,
 * because ShellExecuteW opens files and programs just as readily.
 */
#include <windows.h>
#include <shellapi.h>

#include "src/launcher/launcher_dialog/update_check.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {

bool OpenReleasePage(const std::string& address) {
  if (!IsReleasePageAddress(address)) return false;
  const std::wstring wide = xrt::to_path(address).wstring();
  const HINSTANCE result =
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // The HINSTANCE is no real handle but a number; above 32 means success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace orvane::launcher
