#pragma once
// A plug-in library opened by the process: a shared object on Linux, a DLL on
// Windows. Closed when the object goes.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace xrt::loader {

class ModuleLibrary {
 public:
  // The library's file name for a stem: "<stem>.so" or "<stem>.dll".
  static std::filesystem::path FileName(std::string_view stem);
  // Null, with the system's reason in `error`, when the library does not load.
  static std::unique_ptr<ModuleLibrary> Open(const std::filesystem::path& path,
                                             std::string* error);
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  // An exported symbol by its unmangled name, or null.
  void* Symbol(const char* name) const;

 private:
  explicit ModuleLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace xrt::loader
