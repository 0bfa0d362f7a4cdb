#pragma once
// The handles that guest code holds. Each handle keeps one reference to its
// object. Handle values are non-zero multiples of 4; a closed value is not
// handed out again until the whole range (about 470 million values) has
// been used, so a stale handle finds nothing instead of somebody else's
// object.

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "xrt/kernel/xobject.h"

namespace xrt::kernel {

// The console's pseudo-handle for "the calling thread"; it is never closed.
inline constexpr uint32_t kCurrentThreadHandle = 0xFFFFFFFE;

class ObjectTable {
 public:
  ObjectTable() = default;
  ~ObjectTable();  // drops the references of the handles still open
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;

  // Opens a handle to `object` (taking a reference of its own).
  uint32_t AddHandle(system::XObject* object, uint32_t* out_handle);
  // Opens a second handle to the object of `handle`.
  uint32_t DuplicateHandle(uint32_t handle, uint32_t* out_handle);
  // Closes a handle. kStatusInvalidHandle when it isn't open.
  uint32_t RemoveHandle(uint32_t handle);

  // A new reference to the object of a handle (the calling thread for
  // kCurrentThreadHandle), or null.
  object_ref<system::XObject> LookupObject(uint32_t handle) const;
  // The same, refused (null) when the object is not a T.
  template <typename T>
  object_ref<T> LookupObject(uint32_t handle) const {
    object_ref<system::XObject> object = LookupObject(handle);
    if (!object || object->type() != T::kObjectType) return {};
    return object_ref<T>::Adopt(static_cast<T*>(object.release()));
  }
  // The object of a handle with a status: kStatusInvalidHandle when it isn't
  // open, kStatusObjectTypeMismatch when `type` is given and differs.
  uint32_t ReferenceObjectByHandle(uint32_t handle, const ObjectType* type,
                                   object_ref<system::XObject>* out_object) const;

  size_t handle_count() const;

 private:
  // Handle values stay below 0x80000000, so no guest test of a handle's sign
  // ever sees a negative one.
  static constexpr uint32_t kFirstHandle = 0x10000004;
  static constexpr uint32_t kHandleLimit = 0x80000000;
  static uint32_t NextValue(uint32_t handle) {
    return handle + 4 >= kHandleLimit ? kFirstHandle : handle + 4;
  }

  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, system::XObject*> handles_;
  uint32_t next_handle_ = kFirstHandle;
};

}  // namespace xrt::kernel
