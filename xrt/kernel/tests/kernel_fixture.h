#pragma once
// A guest space with a kernel state and the kernel's exports, and calls of
// those exports the way guest code makes them.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "xrt/kernel/exports/file_call_values.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt::kernel::testing {

// The access rights files are opened with.
using exports::kGenericRead;
using exports::kGenericWrite;

// Calls the export `name` with 32-bit arguments (the ninth and later in the
// parameter area below the context's stack pointer) and returns r3.
uint64_t CallExport(PPCContext& ctx, uint8_t* base, std::string_view name,
                    std::initializer_list<uint32_t> args);

class KernelTest : public testkit::GuestTest {
 protected:
  KernelTest();
  ~KernelTest() override;

  system::KernelState& kernel() { return *kernel_; }

  // An export called on the test's own thread.
  uint32_t Call(std::string_view name, std::initializer_list<uint32_t> args = {}) {
    return static_cast<uint32_t>(CallExport(ctx(), base(), name, args));
  }
  // An export called from guest code on a thread of its own.
  uint32_t CallOn(PPCContext& thread_ctx, std::string_view name,
                  std::initializer_list<uint32_t> args = {}) {
    return static_cast<uint32_t>(CallExport(thread_ctx, base(), name, args));
  }

  // Handles of new events (manual or auto reset), through NtCreateEvent.
  uint32_t NewEvent(bool manual_reset, bool signalled = false);
  // A 64-bit time-out value in guest memory.
  uint32_t Timeout(int64_t value);
  // A kernel thread through ExCreateThread, running `routine` with
  // `context`; the handle.
  uint32_t NewThread(uint32_t routine, uint32_t context, bool suspended);

  // Waits for one handle, not alertable, with a 100-ns time-out (null for
  // none): the status.
  uint32_t WaitFor(uint32_t handle, const int64_t* timeout = nullptr);

 private:
  std::unique_ptr<system::KernelState> kernel_;
};

inline constexpr int64_t kPoll = 0;

}  // namespace xrt::kernel::testing
