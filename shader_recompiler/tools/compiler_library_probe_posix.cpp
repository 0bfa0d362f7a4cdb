#include <dlfcn.h>

#include <cstdlib>

#include "shader_recompiler/tools/compiler_library_probe.h"

namespace orvane::pavik_tool {

std::string ProbeCompilerLibrary(const std::filesystem::path& path) {
  // A name without a slash would make dlopen search the system's folders.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  void* module = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* reason = dlerror();
    return reason ? reason : "error unknown";
  }
  if (!dlsym(module, "DxcCreateInstance")) return "no DxcCreateInstance";
  return {};
}

void SetCompilerLibraryVariable(const std::filesystem::path& path) {
  setenv("ORVANE_PAVIK_DXCOMPILER", path.c_str(), 1);
}

}  // namespace orvane::pavik_tool
