#pragma once
// What the kernel state asks of whoever keeps the title's images (the
// runtime's module manager): the module table, the main image, and the
// gameplay modules loaded by guest path. The kernel state forwards its image
// calls here.

#include <cstdint>
#include <string_view>

#include "xrt/kernel/user_module.h"
#include "xrt/kernel/xobject.h"

namespace xrt::system {

class ModuleServices {
 public:
  // Adds a row to the module table: the module image's file name, its path
  // below the game data folder and the stem of its plug-in library's file
  // name.
  virtual void RegisterRecompiledModule(const char* file_name, const char* image_path,
                                        const char* library_stem) = 0;
  // The main image, or null before it is loaded.
  virtual kernel::object_ref<UserModule> GetExecutableModule() const = 0;
  // Loads a module image of the table by its guest path; a status, and the
  // module in `out` on success.
  virtual uint32_t LoadUserModule(std::string_view guest_path,
                                  kernel::object_ref<UserModule>* out) = 0;
  // Gives up one load of a module; a status.
  virtual uint32_t UnloadUserModule(const kernel::object_ref<UserModule>& module) = 0;

 protected:
  ~ModuleServices() = default;
};

}  // namespace xrt::system
