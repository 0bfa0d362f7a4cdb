/*
 * Binds a prepared guest thread state, or none, to the running thread, calls GetCurrentThreadId
 * and compares the answer in r3.
 */
#include "xrt/guestlib/crt/current_thread.h"

#include <gtest/gtest.h>

#include <memory>

#include "crt_test.h"
#include "xrt/guest/thread_state.h"

namespace xrt::crt {
namespace {

// GetCurrentThreadId answers the id of the guest state bound to the calling
// thread, and 0 where none is.
struct CurrentThreadCase {
  const char* name;
  bool guest_thread;
  uint32_t id;
};

class CurrentThreadTest : public CrtTest, public ::testing::WithParamInterface<CurrentThreadCase> {};

TEST_P(CurrentThreadTest, AnswersTheCallingThreadsId) {
  const CurrentThreadCase& c = GetParam();
  auto state = std::make_unique<runtime::ThreadState>();
  state->Prepare(thread().stack_base(), thread().stack_size(), thread().tls_address(), c.id);
  // Bind hands back the earlier state. It is bound again before `state` goes out of scope, so the
  // thread is not left with a pointer to a destroyed object.
  runtime::ThreadState* const previous = runtime::ThreadState::Bind(c.guest_thread ? state.get() : nullptr);
  // Neither expected answer is all ones, so the routine must write r3 itself.
  ctx().r3 = 0xFFFFFFFF;
  Call("GetCurrentThreadId");
  runtime::ThreadState::Bind(previous);
  EXPECT_EQ(ctx().r3, c.guest_thread ? c.id : 0u);
}

// Both cases prepare the same id, so the 0 of the second depends on the binding alone.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentThreadTest,
                         ::testing::Values(CurrentThreadCase{"guest_thread", true, 0xF00D},
                                           CurrentThreadCase{"host_thread", false, 0xF00D}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xrt::crt
