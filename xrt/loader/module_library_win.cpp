#include <windows.h>

#include <system_error>

#include "xrt/loader/module_library.h"

namespace xrt::loader {

std::filesystem::path ModuleLibrary::FileName(std::string_view stem) {
  return std::string(stem) + ".dll";
}

std::unique_ptr<ModuleLibrary> ModuleLibrary::Open(const std::filesystem::path& path,
                                                   std::string* error) {
  HMODULE handle = LoadLibraryW(path.c_str());
  if (!handle) {
    *error = std::system_category().message(static_cast<int>(GetLastError()));
    return nullptr;
  }
  return std::unique_ptr<ModuleLibrary>(new ModuleLibrary(handle));
}

ModuleLibrary::~ModuleLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* ModuleLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace xrt::loader
