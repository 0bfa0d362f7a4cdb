/*
 * Calls kernel exports by name on a guest context and builds small helpers for events, time-outs,
 * threads and waits on top. The creating helpers take guest memory for the out words, make the
 * call and read the handle back.
 */
#include "xrt/kernel/tests/kernel_fixture.h"

#include "xrt/kernel/exports.h"
#include "xrt/kernel/exports/service_call.h"

namespace xrt::kernel::testing {

uint64_t CallExport(PPCContext& ctx, uint8_t* base, std::string_view name,
                    std::initializer_list<uint32_t> args) {
  exports::CallService(ctx, base, name, args);
  return ctx.r3;
}

KernelTest::KernelTest() : kernel_(std::make_unique<system::KernelState>(memory())) {
  RegisterKernelExports();
}

// The kernel state goes first: it waits for the threads, which run on the
// guest space.
KernelTest::~KernelTest() { kernel_.reset(); }

uint32_t KernelTest::NewEvent(bool manual_reset, bool signalled) {
  const uint32_t out = Alloc(4);
  // The third argument is 0 for manual reset and 1 for auto reset, so the flag is inverted.
  EXPECT_EQ(Call("NtCreateEvent", {out, 0, manual_reset ? 0u : 1u, signalled ? 1u : 0u}), 0u);
  return Peek<uint32_t>(out);
}

uint32_t KernelTest::Timeout(int64_t value) {
  const uint32_t address = Alloc(8);
  Poke<int64_t>(address, value);
  return address;
}

uint32_t KernelTest::NewThread(uint32_t routine, uint32_t context, bool suspended) {
  const uint32_t out = Alloc(8);
  EXPECT_EQ(Call("ExCreateThread", {out, 0, out + 4, 0, routine, context, suspended ? 4u : 0u}),
            0u);
  return Peek<uint32_t>(out);
}

uint32_t KernelTest::WaitFor(uint32_t handle, const int64_t* timeout) {
  // Null passes guest address 0, a wait without limit; a pointer to 0 polls instead.
  return Call("NtWaitForSingleObjectEx", {handle, 0, 0, timeout ? Timeout(*timeout) : 0});
}

}  // namespace xrt::kernel::testing
