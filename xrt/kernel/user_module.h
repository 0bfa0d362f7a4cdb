#pragma once
// A loaded image as the kernel hands it out: the main image, or a gameplay
// module with the plug-in library that holds its recompiled code. Counted
// like the kernel's objects (kernel::object_ref); the module manager decides
// when the image itself goes. A module whose image was unloaded stays a
// valid object without an image.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "xrt/loader/loader.h"
#include "xrt/loader/module_plugin.h"

namespace xrt::system {

class UserModule {
 public:
  UserModule(const UserModule&) = delete;
  UserModule& operator=(const UserModule&) = delete;

  // The image's file name ("default.xex", "sela_normal.xex").
  const std::string& name() const { return name_; }
  // The handle the guest's image calls use for it; never 0.
  uint32_t handle() const { return handle_; }

  // False once the image has been unloaded.
  bool has_image() const;
  // The image's guest base and size; 0 without an image.
  uint32_t base() const;
  uint32_t size() const;
  // 0 when the image names none (or has gone).
  uint32_t entry_point() const;
  uint32_t default_stack_size() const;
  uint32_t title_id() const;
  // The guest address of an exported procedure; empty when the image exports
  // nothing under that ordinal or has gone.
  std::optional<uint32_t> ProcedureAddress(uint32_t ordinal) const;

  void Retain() { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  void Release();

 private:
  friend class ModuleManager;

  UserModule(std::string name, uint32_t handle, std::unique_ptr<loader::LoadedImage> image,
             std::unique_ptr<loader::ModulePlugin> plugin);
  ~UserModule();
  // The image (with the library of a module) or null; under mutex_.
  const loader::LoadedImage* ImageLocked() const;
  // Unbinds and unmaps the image and closes the library.
  void DropImage();

  const std::string name_;
  const uint32_t handle_;
  mutable std::mutex mutex_;
  std::unique_ptr<loader::LoadedImage> image_;    // the main image
  std::unique_ptr<loader::ModulePlugin> plugin_;  // a gameplay module
  std::atomic<int> ref_count_{1};
  int load_count_ = 1;  // under the manager's lock
};

}  // namespace xrt::system
