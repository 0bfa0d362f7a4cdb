#pragma once
// One object of a type for each thread that asks for it: made on the
// thread's first call and destroyed when the thread ends.
//
// Use it instead of a thread_local variable whose type has a destructor.
// In the Windows build thread-local variables are emulated by the
// compiler's runtime, which frees a thread's variables before it runs their
// destructors when the thread ends: such a destructor runs on freed memory,
// and frees stale pointers or closes stale handles. There the objects hang
// off fiber-local storage instead, whose end-of-thread callback destroys
// them while they are whole. Elsewhere a thread_local variable does the job.
//
// `Tag` tells apart two objects of the same type (two scratch vectors of
// one element type, say): each distinct (T, Tag) pair is its own object.

#if defined(_WIN32)
#include <windows.h>
#endif

namespace xrt::base {

template <typename T, typename Tag = T>
T& PerThread() {
#if defined(_WIN32)
  static const DWORD index = FlsAlloc([](void* object) { delete static_cast<T*>(object); });
  if (index == FLS_OUT_OF_INDEXES) [[unlikely]] {
    // Without a slot the thread's object outlives the thread.
    thread_local T* object = new T();
    return *object;
  }
  T* object = static_cast<T*>(FlsGetValue(index));
  if (!object) {
    object = new T();
    FlsSetValue(index, object);
  }
  return *object;
#else
  thread_local T object;
  return object;
#endif
}

}  // namespace xrt::base
