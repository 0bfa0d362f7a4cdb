#include "xrt/kernel/object_table.h"

#include "xrt/kernel/status.h"
#include "xrt/kernel/xthread.h"

namespace xrt::kernel {

ObjectTable::~ObjectTable() {
  for (auto& [handle, object] : handles_) object->Release();
}

uint32_t ObjectTable::AddHandle(system::XObject* object, uint32_t* out_handle) {
  if (!object || !out_handle) return kStatusInvalidParameter;
  std::lock_guard guard(mutex_);
  // The values count upwards and wrap; one still in use (possible only after
  // a wrap) is skipped. There are far more values than handles can be open,
  // so the search ends.
  uint32_t handle = next_handle_;
  while (handles_.contains(handle)) handle = NextValue(handle);
  next_handle_ = NextValue(handle);
  object->Retain();
  handles_.emplace(handle, object);
  *out_handle = handle;
  return kStatusSuccess;
}

uint32_t ObjectTable::DuplicateHandle(uint32_t handle, uint32_t* out_handle) {
  object_ref<system::XObject> object = LookupObject(handle);
  if (!object) return kStatusInvalidHandle;
  return AddHandle(object.get(), out_handle);
}

uint32_t ObjectTable::RemoveHandle(uint32_t handle) {
  if (handle == kCurrentThreadHandle) return kStatusSuccess;
  system::XObject* object = nullptr;
  {
    std::lock_guard guard(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return kStatusInvalidHandle;
    object = it->second;
    handles_.erase(it);
  }
  // Outside the lock: the last reference may destroy the object.
  object->Release();
  return kStatusSuccess;
}

object_ref<system::XObject> ObjectTable::LookupObject(uint32_t handle) const {
  if (handle == kCurrentThreadHandle) {
    return object_ref<system::XObject>::Retain(system::XThread::GetCurrentThread());
  }
  std::lock_guard guard(mutex_);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {};
  return object_ref<system::XObject>::Retain(it->second);
}

uint32_t ObjectTable::ReferenceObjectByHandle(uint32_t handle, const ObjectType* type,
                                              object_ref<system::XObject>* out_object) const {
  object_ref<system::XObject> object = LookupObject(handle);
  if (!object) return kStatusInvalidHandle;
  if (type && object->type() != *type) return kStatusObjectTypeMismatch;
  *out_object = std::move(object);
  return kStatusSuccess;
}

size_t ObjectTable::handle_count() const {
  std::lock_guard guard(mutex_);
  return handles_.size();
}

}  // namespace xrt::kernel
