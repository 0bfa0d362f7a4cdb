/*
 * Opens the DirectX Shader Compiler with dlopen and looks up its factory function. LoadDxcLibrary
 * calls OpenDxcLibrary and turns the outcome into a DxcLibrary that carries either the entry point
 * or an error text. The module handle is not closed, so the function pointer stays valid after the
 * return.
 */
#include <dlfcn.h>

#include <fmt/format.h>

#include "shader_recompiler/tools/compiler_library.h"
#include "xrt/base/filesystem.h"

namespace deridivevov {

const char* const kDxcLibraryName = "libdxcompiler.so";

void* OpenDxcLibrary(const std::filesystem::path& path) {
  if (path.empty()) return dlopen(kDxcLibraryName, RTLD_NOW | RTLD_LOCAL);
  // A named file is opened as that file: a name without a slash would make
  // dlopen search the system's folders.
  std::error_code error;
  // With /work as the current folder, libdxcompiler.so becomes /work/libdxcompiler.so, which
  // dlopen takes as a file.
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  return dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
}

DxcLibrary LoadDxcLibrary(const std::filesystem::path& path) {
  DxcLibrary library;
  void* module = OpenDxcLibrary(path);
  if (!module) {
    // Reading dlerror clears it, so it is called once and the result kept.
    const char* reason = dlerror();
    library.error = fmt::format("DeridIvevov: cannot load the DirectX Shader Compiler ({}): error {}",
                                path.empty() ? kDxcLibraryName : xrt::path_to_utf8(path),
                                reason ? reason : "unknown");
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
