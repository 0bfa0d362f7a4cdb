#include <windows.h>

#include <fmt/format.h>

#include "shader_recompiler/tools/compiler_library.h"
#include "xrt/base/filesystem.h"

namespace deridivevov {

const char* const kDxcLibraryName = "dxcompiler.dll";

void* OpenDxcLibrary(const std::filesystem::path& path) {
  if (path.empty()) return LoadLibraryW(L"dxcompiler.dll");
  // The named file is loaded with the altered search order, so that the
  // compiler's own dependencies (dxil.dll) are looked for beside it. Given
  // as it stands, a relative path would leave that order undefined (the
  // system defines it for absolute paths only), so a relative path is made
  // absolute first.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  return LoadLibraryExW(absolute.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

DxcLibrary LoadDxcLibrary(const std::filesystem::path& path) {
  DxcLibrary library;
  auto module = static_cast<HMODULE>(OpenDxcLibrary(path));
  if (!module) {
    library.error = fmt::format("DeridIvevov: cannot load the DirectX Shader Compiler ({}): error {}",
                                path.empty() ? kDxcLibraryName : xrt::path_to_utf8(path),
                                GetLastError());
    return library;
  }
  library.create_instance =
      reinterpret_cast<dxc::CreateInstanceProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "DxcCreateInstance")));
  if (!library.create_instance) {
    library.error = "DeridIvevov: the DirectX Shader Compiler has no DxcCreateInstance";
  }
  return library;
}

}  // namespace deridivevov
