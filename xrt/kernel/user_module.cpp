/*
 * Answers questions about a module's image while another thread may unload it. The queries here
 * take mutex_, ask ImageLocked for the current image and give 0, false or empty when there is
 * none. DropImage empties both owners, after which the object lives on until Release gives up the
 * last reference.
 */
#include "xrt/kernel/user_module.h"

namespace xrt::system {

UserModule::UserModule(std::string name, uint32_t handle,
                       std::unique_ptr<loader::LoadedImage> image,
                       std::unique_ptr<loader::ModulePlugin> plugin)
    : name_(std::move(name)),
      handle_(handle),
      image_(std::move(image)),
      plugin_(std::move(plugin)) {}

UserModule::~UserModule() { DropImage(); }

void UserModule::Release() {
  // The acquire-release order makes what other holders wrote before their release visible to the
  // thread that deletes.
  if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void UserModule::DropImage() {
  // The owners are moved out under the lock but destroyed after it, so the unloading doesn't run
  // with mutex_ held. A second call, as from the destructor, finds both null and does nothing.
  std::unique_ptr<loader::LoadedImage> image;
  std::unique_ptr<loader::ModulePlugin> plugin;
  {
    std::lock_guard lock(mutex_);
    image = std::move(image_);
    plugin = std::move(plugin_);
  }
}

// mutex_ must stay held for as long as the pointer is used, since DropImage can free the image
// once it gets the lock.
const loader::LoadedImage* UserModule::ImageLocked() const {
  if (plugin_) return &plugin_->image();
  return image_.get();
}

bool UserModule::has_image() const {
  std::lock_guard lock(mutex_);
  return ImageLocked() != nullptr;
}

uint32_t UserModule::base() const {
  std::lock_guard lock(mutex_);
  const loader::LoadedImage* image = ImageLocked();
  return image ? image->base() : 0;
}

uint32_t UserModule::size() const {
  std::lock_guard lock(mutex_);
  const loader::LoadedImage* image = ImageLocked();
  return image ? image->size() : 0;
}

uint32_t UserModule::entry_point() const {
  std::lock_guard lock(mutex_);
  const loader::LoadedImage* image = ImageLocked();
  return image ? image->xex().entry_point().value_or(0) : 0;
}

uint32_t UserModule::default_stack_size() const {
  std::lock_guard lock(mutex_);
  const loader::LoadedImage* image = ImageLocked();
  return image ? image->xex().default_stack_size().value_or(0) : 0;
}

uint32_t UserModule::title_id() const {
  std::lock_guard lock(mutex_);
  const loader::LoadedImage* image = ImageLocked();
  if (!image || !image->xex().execution_info()) return 0;
  return image->xex().execution_info()->title_id;
}

std::optional<uint32_t> UserModule::ProcedureAddress(uint32_t ordinal) const {
  std::lock_guard lock(mutex_);
  const loader::LoadedImage* image = ImageLocked();
  if (!image) return std::nullopt;
  return image->ProcedureAddress(ordinal);
}

}  // namespace xrt::system
