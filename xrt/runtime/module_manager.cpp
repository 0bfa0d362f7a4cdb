#include "xrt/runtime/module_manager.h"

#include <atomic>

#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/loader/module_library.h"
#include "xrt/loader/retail_key.h"
#include "xrt/runtime/status.h"
#include "xrt/vfs/guest_path.h"
#include "xrt/vfs/status.h"

namespace xrt::system {
namespace {

using runtime::kStatusSuccess;

std::atomic<ModuleManager*> g_module_manager{nullptr};

// Module handles stay clear of the kernel's object handles.
constexpr uint32_t kFirstModuleHandle = 0x00100004;
constexpr uint32_t kLastModuleHandle = 0x0FFFFFFC;

// The largest image file read whole; the console's images are far smaller.
constexpr uint64_t kMaxImageFileSize = 256ull << 20;

std::vector<std::string> SplitImagePath(std::string_view path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

bool SameNames(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!vfs::EqualsIgnoreCase(a[i], b[i])) return false;
  }
  return true;
}

std::string FileNameOf(std::string_view guest_path) {
  const size_t slash = guest_path.find_last_of("/\\:");
  return std::string(slash == std::string_view::npos ? guest_path : guest_path.substr(slash + 1));
}

}  // namespace

ModuleManager* module_manager() { return g_module_manager.load(std::memory_order_acquire); }

ModuleManager::ModuleManager(memory::Memory& memory, runtime::CodeSpace& code_space,
                             vfs::VirtualFileSystem& file_system,
                             std::filesystem::path library_folder)
    : memory_(memory),
      code_space_(code_space),
      file_system_(file_system),
      library_folder_(std::move(library_folder)),
      next_handle_(kFirstModuleHandle) {
  g_module_manager.store(this, std::memory_order_release);
}

ModuleManager::~ModuleManager() {
  ModuleManager* self = this;
  g_module_manager.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
  std::lock_guard lock(mutex_);
  if (loaded_module_) loaded_module_->DropImage();
  if (executable_) executable_->DropImage();
}

void ModuleManager::RegisterRecompiledModule(const char* file_name, const char* image_path,
                                             const char* library_stem) {
  RecompiledModule row{file_name ? file_name : "", image_path ? image_path : "",
                       library_stem ? library_stem : ""};
  std::lock_guard lock(mutex_);
  const std::vector<std::string> names = SplitImagePath(row.image_path);
  for (RecompiledModule& existing : table_) {
    if (SameNames(SplitImagePath(existing.image_path), names)) {
      existing = std::move(row);
      return;
    }
  }
  table_.push_back(std::move(row));
}

std::vector<RecompiledModule> ModuleManager::registered_modules() const {
  std::lock_guard lock(mutex_);
  return table_;
}

const RecompiledModule* ModuleManager::FindRowLocked(std::string_view guest_path) const {
  // The table's paths are below the game data folder, which the disc's
  // devices name.
  vfs::GuestPath parsed;
  if (vfs::ParseGuestPath(guest_path, &parsed) != vfs::kStatusSuccess ||
      (parsed.device != "game:" && parsed.device != "d:")) {
    return nullptr;
  }
  for (const RecompiledModule& row : table_) {
    if (SameNames(SplitImagePath(row.image_path), parsed.names)) return &row;
  }
  return nullptr;
}

uint32_t ModuleManager::ReadImageFile(std::string_view guest_path,
                                      std::vector<uint8_t>* out) const {
  vfs::OpenResult opened = file_system_.Open(guest_path, vfs::Disposition::kOpen,
                                             vfs::Access{.read = true}, vfs::OpenKind::kFile);
  if (!vfs::IsSuccess(opened.status)) {
    XRT_LOG_ERROR(CoreLog(), "Image file {} cannot be opened: {:08X}", guest_path, opened.status);
    return opened.status;
  }
  vfs::FileInfo info;
  if (const uint32_t status = opened.file->QueryInfo(&info); !vfs::IsSuccess(status)) {
    XRT_LOG_ERROR(CoreLog(), "Image file {} cannot be read: {:08X}", guest_path, status);
    return status;
  }
  if (info.size > kMaxImageFileSize) {
    XRT_LOG_ERROR(CoreLog(), "Image file {} is too large to be an image ({} bytes)", guest_path,
                  info.size);
    return runtime::kStatusInvalidImageFormat;
  }
  out->resize(static_cast<size_t>(info.size));
  const vfs::IoResult read = opened.file->Read(*out, uint64_t{0});
  if (!vfs::IsSuccess(read.status) || read.bytes != out->size()) {
    XRT_LOG_ERROR(CoreLog(), "Image file {} cannot be read: {:08X}", guest_path, read.status);
    return vfs::IsSuccess(read.status) ? runtime::kStatusUnsuccessful : read.status;
  }
  return kStatusSuccess;
}

uint32_t ModuleManager::NextHandleLocked() {
  const uint32_t handle = next_handle_;
  next_handle_ = handle >= kLastModuleHandle ? kFirstModuleHandle : handle + 4;
  return handle;
}

uint32_t ModuleManager::LoadExecutable(std::string_view guest_path, const PPCImageInfo& info) {
  std::lock_guard lock(mutex_);
  if (executable_) {
    XRT_LOG_ERROR(CoreLog(), "Cannot load {}: the title's main image is already loaded",
                  guest_path);
    return runtime::kStatusConflictingAddresses;
  }
  std::vector<uint8_t> file;
  if (const uint32_t status = ReadImageFile(guest_path, &file); runtime::Failed(status)) {
    return status;
  }
  const std::string name = FileNameOf(guest_path);
  std::unique_ptr<loader::LoadedImage> image;
  if (const uint32_t status = loader::LoadedImage::Load(memory_, code_space_, name,
                                                        std::move(file), info,
                                                        loader::RetailKey(), &image);
      runtime::Failed(status)) {
    return status;
  }
  executable_ = kernel::object_ref<UserModule>::Adopt(
      new UserModule(name, NextHandleLocked(), std::move(image), nullptr));
  return kStatusSuccess;
}

kernel::object_ref<UserModule> ModuleManager::GetExecutableModule() const {
  std::lock_guard lock(mutex_);
  return executable_;
}

uint32_t ModuleManager::LoadModuleLocked(const RecompiledModule& row, std::string_view guest_path,
                                         kernel::object_ref<UserModule>* out) {
  std::vector<uint8_t> file;
  if (const uint32_t status = ReadImageFile(guest_path, &file); runtime::Failed(status)) {
    return status;
  }
  const std::filesystem::path library =
      library_folder_ / loader::ModuleLibrary::FileName(row.library_stem);
  std::unique_ptr<loader::ModulePlugin> plugin;
  if (const uint32_t status = loader::ModulePlugin::Load(memory_, code_space_, library,
                                                         row.file_name, std::move(file),
                                                         loader::RetailKey(), &plugin);
      runtime::Failed(status)) {
    return status;
  }
  XRT_LOG_INFO(CoreLog(), "Loaded module {} with the routines of {}", row.file_name,
               path_to_utf8(library));
  *out = kernel::object_ref<UserModule>::Adopt(
      new UserModule(row.file_name, NextHandleLocked(), nullptr, std::move(plugin)));
  return kStatusSuccess;
}

uint32_t ModuleManager::LoadUserModule(std::string_view guest_path,
                                       kernel::object_ref<UserModule>* out) {
  std::lock_guard lock(mutex_);
  const RecompiledModule* row = FindRowLocked(guest_path);
  if (!row) {
    XRT_LOG_ERROR(CoreLog(), "Cannot load {}: no recompiled module is registered for it",
                  guest_path);
    return runtime::kStatusObjectNameNotFound;
  }
  if (loaded_module_) {
    if (loaded_module_->name() == row->file_name) {
      ++loaded_module_->load_count_;
      *out = loaded_module_;
      return kStatusSuccess;
    }
    XRT_LOG_ERROR(CoreLog(), "Cannot load {} while module {} is loaded", row->file_name,
                  loaded_module_->name());
    return runtime::kStatusConflictingAddresses;
  }
  kernel::object_ref<UserModule> module;
  if (const uint32_t status = LoadModuleLocked(*row, guest_path, &module);
      runtime::Failed(status)) {
    return status;
  }
  loaded_module_ = module;
  *out = std::move(module);
  return kStatusSuccess;
}

uint32_t ModuleManager::UnloadUserModule(const kernel::object_ref<UserModule>& module) {
  kernel::object_ref<UserModule> unloaded;
  {
    std::lock_guard lock(mutex_);
    if (!module || module.get() != loaded_module_.get()) {
      XRT_LOG_WARN(CoreLog(), "Unload of module {}, which is not loaded",
                   module ? module->name() : std::string("(none)"));
      return runtime::kStatusInvalidHandle;
    }
    if (--loaded_module_->load_count_ > 0) return kStatusSuccess;
    unloaded = std::move(loaded_module_);
    loaded_module_.reset();
    unloaded->DropImage();
  }
  XRT_LOG_INFO(CoreLog(), "Unloaded module {}", unloaded->name());
  return kStatusSuccess;
}

kernel::object_ref<UserModule> ModuleManager::FindByHandleLocked(uint32_t handle) const {
  if (handle == 0) return {};
  if (loaded_module_ && loaded_module_->handle() == handle) return loaded_module_;
  if (executable_ && executable_->handle() == handle) return executable_;
  return {};
}

uint32_t ModuleManager::XexLoadImage(std::string_view guest_path, uint32_t* out_handle) {
  kernel::object_ref<UserModule> module;
  const uint32_t status = LoadUserModule(guest_path, &module);
  *out_handle = runtime::Failed(status) ? 0 : module->handle();
  return status;
}

uint32_t ModuleManager::XexGetProcedureAddress(uint32_t handle, uint32_t ordinal,
                                               uint32_t* out_address) const {
  *out_address = 0;
  kernel::object_ref<UserModule> module;
  {
    std::lock_guard lock(mutex_);
    module = FindByHandleLocked(handle);
  }
  if (!module) return runtime::kStatusInvalidHandle;
  const std::optional<uint32_t> address = module->ProcedureAddress(ordinal);
  if (!address) return runtime::kStatusProcedureNotFound;
  *out_address = *address;
  return kStatusSuccess;
}

uint32_t ModuleManager::XexUnloadImage(uint32_t handle) {
  kernel::object_ref<UserModule> module;
  {
    std::lock_guard lock(mutex_);
    module = FindByHandleLocked(handle);
    // The main image stays for the life of the title.
    if (module.get() == executable_.get()) module.reset();
  }
  if (!module) return runtime::kStatusInvalidHandle;
  return UnloadUserModule(module);
}

}  // namespace xrt::system
