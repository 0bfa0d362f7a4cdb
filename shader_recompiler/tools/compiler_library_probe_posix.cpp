#include <dlfcn.h>

#include <cstdlib>

#include "shader_recompiler/tools/compiler_library.h"
#include "shader_recompiler/tools/compiler_library_probe.h"

namespace orvane::pavik_tool {

std::string ProbeCompilerLibrary(const std::filesystem::path& path) {
  void* module = deridivevov::OpenDxcLibrary(path);
  if (!module) {
    // dlopen gives a text, not an error number; it stands where the number
    // goes.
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
