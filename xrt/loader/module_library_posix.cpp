#include <dlfcn.h>

#include "xrt/loader/module_library.h"

namespace xrt::loader {

std::filesystem::path ModuleLibrary::FileName(std::string_view stem) {
  return std::string(stem) + ".so";
}

std::unique_ptr<ModuleLibrary> ModuleLibrary::Open(const std::filesystem::path& path,
                                                   std::string* error) {
  // Each library keeps its own symbols, so eight plug-ins never bind to one
  // another's copies of their shared code.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    *error = reason ? reason : "unknown error";
    return nullptr;
  }
  return std::unique_ptr<ModuleLibrary>(new ModuleLibrary(handle));
}

ModuleLibrary::~ModuleLibrary() { dlclose(handle_); }

void* ModuleLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace xrt::loader
