/*
 * Loads the compiler library through OpenDxcLibrary, reports a failed load or a missing export as
 * text, and sets the process variable that names the file.
 */
#include <windows.h>

#include <fmt/format.h>

#include "shader_recompiler/tools/compiler_library.h"
#include "shader_recompiler/tools/compiler_library_probe.h"

namespace orvane::pavik_tool {

std::string ProbeCompilerLibrary(const std::filesystem::path& path) {
  auto module = static_cast<HMODULE>(deridivevov::OpenDxcLibrary(path));
  // GetLastError is evaluated before format runs, so formatting cannot overwrite the load's error
  // code.
  if (!module) return fmt::format("Windows error {}", GetLastError());
  if (!GetProcAddress(module, "DxcCreateInstance")) return "Windows error 0";
  return {};
}

void SetCompilerLibraryVariable(const std::filesystem::path& path) {
  SetEnvironmentVariableW(L"ORVANE_PAVIK_DXCOMPILER", path.c_str());
}

}  // namespace orvane::pavik_tool
