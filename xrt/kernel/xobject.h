#pragma once
// Kernel objects: counted objects that guest code reaches through handles and
// that threads can wait on. Every object is a dispatcher object with a signal
// state; what signals it depends on the kind (an event when it is set, a
// thread when it ends).

#include <atomic>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace xrt::kernel {

enum class ObjectType : uint32_t {
  kEvent = 1,
  kThread = 2,
  kFile = 3,
  kEnumerator = 4,            // a content listing that XEnumerate reads
  kNotificationListener = 5,  // a queue of system notifications
};

enum class WaitType {
  kAll,  // every object must be signalled at once
  kAny,  // the first signalled object, by index, ends the wait
};

struct Waiter;
class Dispatcher;

}  // namespace xrt::kernel

namespace xrt::system {

class XObject {
 public:
  XObject(const XObject&) = delete;
  XObject& operator=(const XObject&) = delete;

  kernel::ObjectType type() const { return type_; }

  void Retain() { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  // Gives up one reference; the last one destroys the object.
  void Release();

  // Waits until the object is signalled (and takes the signal of an
  // auto-reset object). `timeout` is in the console's 100-ns units: null
  // waits for ever, a negative value is relative, 0 only polls and a positive
  // value is an absolute system time. Returns 0, kStatusTimeout, or
  // kStatusUserApc when an alertable wait ran the thread's queued calls. The
  // wait reason and processor mode are the console's parameters; they don't
  // change how the wait works.
  uint32_t Wait(uint32_t wait_reason, uint32_t processor_mode, bool alertable,
                const int64_t* timeout);

  // Waits for any or all of up to kMaximumWaitObjects objects. A wait for any
  // returns the index of the object that ended it; a wait for all takes every
  // signal together or none. Other results as for Wait; an empty or too long
  // list gives kStatusInvalidParameter.
  static uint32_t WaitMultiple(std::span<XObject* const> objects, kernel::WaitType wait_type,
                               uint32_t wait_reason, uint32_t processor_mode, bool alertable,
                               const int64_t* timeout);

 protected:
  // `auto_reset`: satisfying a wait takes the signal away again.
  XObject(kernel::ObjectType type, bool auto_reset);
  virtual ~XObject();

  // The signal state, read and written under the dispatcher lock only.
  int32_t signal_state_ = 0;

 private:
  friend class kernel::Dispatcher;

  const kernel::ObjectType type_;
  const bool auto_reset_;
  std::atomic<int32_t> ref_count_{1};
  std::vector<kernel::Waiter*> waiters_;  // in arrival order, under the dispatcher lock
};

}  // namespace xrt::system

namespace xrt::kernel {

// A counted reference to a kernel object.
template <typename T>
class object_ref {
 public:
  object_ref() = default;
  // Takes over a reference the caller already holds.
  static object_ref Adopt(T* object) {
    object_ref ref;
    ref.object_ = object;
    return ref;
  }
  // Takes a new reference.
  static object_ref Retain(T* object) {
    if (object) object->Retain();
    return Adopt(object);
  }
  object_ref(const object_ref& other) : object_(other.object_) {
    if (object_) object_->Retain();
  }
  object_ref(object_ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <typename U>
  object_ref(object_ref<U>&& other) noexcept : object_(other.release()) {}
  object_ref& operator=(object_ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~object_ref() { reset(); }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
  }
  // Hands the reference to the caller.
  T* release() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Creates an object holding one reference.
template <typename T, typename... Args>
object_ref<T> MakeObject(Args&&... args) {
  return object_ref<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace xrt::kernel
