#pragma once
// The images of the running title: the main image and the gameplay modules.
//
// The program registers, once at set-up, which plug-in library holds the
// recompiled code of which module image (the module table). When guest code
// later loads one of those images, the manager reads the image file through
// the guest file system and has the loader open the library (from the
// library folder, "<stem>.so" or "<stem>.dll"), map the image as the library
// describes it and bind the routines the library registers. All modules map at one base, so one module is loaded at a time;
// loading the same module again only counts the load.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "xrt/guest/code_space.h"
#include "xrt/guest/memory.h"
#include "xrt/kernel/module_services.h"
#include "xrt/kernel/user_module.h"
#include "xrt/kernel/xobject.h"
#include "xrt/vfs/file_system.h"

namespace xrt::system {

// One row of the module table.
struct RecompiledModule {
  std::string file_name;     // "sela_normal.xex"
  std::string image_path;    // below the game data folder: "media/module/sela_normal.xex"
  std::string library_stem;  // "orvane_sela_normal"
};

class ModuleManager final : public ModuleServices {
 public:
  // Becomes the process's module manager (module_manager()) until destroyed.
  ModuleManager(memory::Memory& memory, runtime::CodeSpace& code_space,
                vfs::VirtualFileSystem& file_system, std::filesystem::path library_folder);
  // Unloads every image still loaded.
  ~ModuleManager();
  ModuleManager(const ModuleManager&) = delete;
  ModuleManager& operator=(const ModuleManager&) = delete;

  // Adds a row to the module table. A later row for the same image path
  // replaces the earlier one.
  void RegisterRecompiledModule(const char* file_name, const char* image_path,
                                const char* library_stem) override;
  std::vector<RecompiledModule> registered_modules() const;

  // Maps the main image from the guest path for the program's own recompiled
  // code and makes it the executable module. Only once.
  uint32_t LoadExecutable(std::string_view guest_path, const PPCImageInfo& info);
  // The main image, or null before it is loaded.
  kernel::object_ref<UserModule> GetExecutableModule() const override;

  // Loads a module image of the table by its guest path on the game data
  // devices ("game:\media\Module\sela_normal.xex" or the same below "d:";
  // names compare without regard to case). Refused while another module is
  // loaded.
  uint32_t LoadUserModule(std::string_view guest_path,
                          kernel::object_ref<UserModule>* out) override;
  // Gives up one load; the last one unloads the image and its library.
  uint32_t UnloadUserModule(const kernel::object_ref<UserModule>& module) override;

  // The same by handle, as the guest's image calls have them.
  uint32_t XexLoadImage(std::string_view guest_path, uint32_t* out_handle);
  uint32_t XexGetProcedureAddress(uint32_t handle, uint32_t ordinal, uint32_t* out_address) const;
  uint32_t XexUnloadImage(uint32_t handle);

 private:
  const RecompiledModule* FindRowLocked(std::string_view guest_path) const;
  uint32_t ReadImageFile(std::string_view guest_path, std::vector<uint8_t>* out) const;
  uint32_t LoadModuleLocked(const RecompiledModule& row, std::string_view guest_path,
                            kernel::object_ref<UserModule>* out);
  kernel::object_ref<UserModule> FindByHandleLocked(uint32_t handle) const;
  uint32_t NextHandleLocked();

  memory::Memory& memory_;
  runtime::CodeSpace& code_space_;
  vfs::VirtualFileSystem& file_system_;

  mutable std::mutex mutex_;
  std::filesystem::path library_folder_;
  std::vector<RecompiledModule> table_;
  kernel::object_ref<UserModule> executable_;
  kernel::object_ref<UserModule> loaded_module_;  // the gameplay module, when one is loaded
  uint32_t next_handle_;
};

// The process's module manager, or null when there is none.
ModuleManager* module_manager();

}  // namespace xrt::system
