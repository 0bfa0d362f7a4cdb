#include <dlfcn.h>

#include <fmt/format.h>

#include "shader_recompiler/tools/compiler_library.h"
#include "xrt/base/filesystem.h"

namespace deridivevov {

const char* const kDxcLibraryName = "libdxcompiler.so";

DxcLibrary LoadDxcLibrary(const std::filesystem::path& path) {
  DxcLibrary library;
  // A name without a slash would make dlopen search the system's folders.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  void* module = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* reason = dlerror();
    library.error = fmt::format("DeridIvevov: cannot load the DirectX Shader Compiler ({}): error {}",
                                xrt::path_to_utf8(path), reason ? reason : "unknown");
    return library;
  }
  library.create_instance =
      reinterpret_cast<dxc::CreateInstanceProc>(dlsym(module, "DxcCreateInstance"));
  if (!library.create_instance) {
    library.error = "DeridIvevov: the DirectX Shader Compiler has no DxcCreateInstance";
  }
  return library;
}

}  // namespace deridivevov
