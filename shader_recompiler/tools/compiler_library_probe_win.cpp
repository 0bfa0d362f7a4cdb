#include <windows.h>

#include <fmt/format.h>

#include "shader_recompiler/tools/compiler_library_probe.h"

namespace orvane::pavik_tool {

std::string ProbeCompilerLibrary(const std::filesystem::path& path) {
  // An absolute path, so that the system's search order is never used; the
  // altered search finds the compiler's own dependencies beside it.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  HMODULE module = LoadLibraryExW(absolute.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return fmt::format("Windows error {}", GetLastError());
  if (!GetProcAddress(module, "DxcCreateInstance")) return "Windows error 0";
  return {};
}

void SetCompilerLibraryVariable(const std::filesystem::path& path) {
  SetEnvironmentVariableW(L"ORVANE_PAVIK_DXCOMPILER", path.c_str());
}

}  // namespace orvane::pavik_tool
