/*
 * Reads the id from the calling thread's ThreadState, or gives 0 without one.
 */
#include "xrt/guestlib/crt/current_thread.h"

#include "xrt/guest/thread_state.h"

namespace xrt::crt {

uint32_t GetCurrentThreadId(kit::GuestContext&) {
  const runtime::ThreadState* state = runtime::ThreadState::Get();
  return state ? state->thread_id() : 0;
}

}  // namespace xrt::crt
