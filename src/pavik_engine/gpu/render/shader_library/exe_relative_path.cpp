/*
 * Resolves a path by its form alone; it neither checks that the target exists nor creates any
 * folder.
 */
#include "src/pavik_engine/gpu/render/shader_library/exe_relative_path.h"

#include "xrt/base/filesystem.h"

namespace pavik::gpu {

std::filesystem::path ResolveExeRelativePath(std::string_view utf8) {
  const std::filesystem::path path = xrt::to_path(utf8);
  if (path.is_absolute()) return path;
  return xrt::filesystem::GetExecutableFolder() / path;
}

}  // namespace pavik::gpu
