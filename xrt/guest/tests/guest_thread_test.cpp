/*
 * Runs guest routines on real host threads and calls the register save and restore chains. The
 * thread tests start a GuestThread, join it and only then read its result and flags. The chain
 * test works on the fixture's own context: it fills the registers, saves them, clears them and
 * restores them from several entry points.
 */
#include <gtest/gtest.h>

#include <set>

#include "xrt/guest/guest_thread.h"
#include "xrt/guest/save_restore.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt {
namespace {

using GuestThreadTest = testkit::GuestTest;
using runtime::GuestThread;

TEST_F(GuestThreadTest, ThreadsRunGuestCodeOnTheirOwnState) {
  // Both threads run the same routine and may be in it at once, so the sets need a lock.
  std::mutex mutex;
  std::set<uint64_t> stacks, tls_blocks;
  const uint32_t entry = NewRoutine([&](PPCContext& ctx, uint8_t*) {
    std::lock_guard lock(mutex);
    stacks.insert(ctx.r1);
    tls_blocks.insert(ctx.r13);
    // The routine must receive the bound state's own context, not a copy, so the addresses are
    // compared.
    EXPECT_EQ(&runtime::ThreadState::Get()->context(), &ctx);
    ctx.r3 = ctx.r3 + ctx.r4;
  });
  GuestThread a(memory(), entry, {40, 2}, {.name = "a"});
  GuestThread b(memory(), entry, {1, 1}, {.name = "b"});
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  a.Join();
  b.Join();
  EXPECT_EQ(a.result(), 42u);
  EXPECT_EQ(b.result(), 2u);
  EXPECT_EQ(stacks.size(), 2u);
  EXPECT_EQ(tls_blocks.size(), 2u);
  EXPECT_NE(a.state().thread_id(), b.state().thread_id());
  // The lowest stack pointer seen must lie above the lower of the two stack bases, whichever
  // thread got it.
  const uint64_t sp = *stacks.begin();
  EXPECT_GT(sp, a.state().stack_base() < b.state().stack_base() ? a.state().stack_base()
                                                                 : b.state().stack_base());
}

TEST_F(GuestThreadTest, CallIntoNothingStopsOnlyThatThread) {
  GuestThread thread(memory(), 0x82FFFF00, {}, {.name = "lost"});
  ASSERT_TRUE(thread.Start());
  thread.Join();
  EXPECT_TRUE(thread.finished());
  EXPECT_TRUE(thread.stopped());
  EXPECT_TRUE(log().Contains("82FFFF00"));
}

TEST_F(GuestThreadTest, SaveAndRestoreChainsRoundTripTheirRegisters) {
  constexpr uint32_t kChains = 0x82100000;
  // The two chains starting at register 64 stay 0, which marks them as absent.
  runtime::SaveRestoreChains chains;
  chains.savegprlr_14 = kChains;
  chains.restgprlr_14 = kChains + 0x100;
  chains.savefpr_14 = kChains + 0x200;
  chains.restfpr_14 = kChains + 0x300;
  chains.savevmx_14 = kChains + 0x400;
  chains.restvmx_14 = kChains + 0x500;
  runtime::RegisterSaveRestoreRoutines(code_space(), chains);

  // The frame sits in the middle of the block because the chains store below it. The lowest area,
  // 18 vectors of 16 bytes under frame - 0x200, reaches down to frame - 0x320, well inside the
  // 0x800 bytes available.
  const uint32_t frame = Alloc(0x1000) + 0x800;
  auto call = [&](uint32_t address) { runtime::ResolveIndirectFunction(address)(ctx(), base()); };
  for (unsigned first : {14u, 20u, 31u}) {
    PPCContext& c = ctx();
    for (unsigned n = 14; n < 32; ++n) {
      c.gpr(n) = 0x1000 + n;
      c.fpr(n) = n + 0.5;
    }
    for (unsigned n = 14; n < 32; ++n) c.v[n].u32[0] = n;
    c.r1 = frame;
    c.r12 = 0x82001234;  // the link register, as the prologue moves it
    call(chains.savegprlr_14 + (first - 14) * 4);
    // The other chains save below the address in r12; each gets its own area.
    c.r12 = frame - 0x100;
    call(chains.savefpr_14 + (first - 14) * 4);
    c.r12 = frame - 0x200;
    // Vector entry points are 8 bytes apart, the others 4. Starting at register 20 gives an offset
    // of 6 * 8 = 0x30 here and 6 * 4 = 0x18 in the other chains.
    call(chains.savevmx_14 + (first - 14) * 8);
    // Clearing everything lets a register that was not restored show up as 0 below.
    for (unsigned n = 14; n < 32; ++n) {
      c.gpr(n) = 0;
      c.fpr(n) = 0;
      c.v[n].u32[0] = 0;
    }
    c.r12 = frame - 0x100;
    call(chains.restfpr_14 + (first - 14) * 4);
    c.r12 = frame - 0x200;
    call(chains.restvmx_14 + (first - 14) * 8);
    // By now r12 holds the vector area's address, so the link value expected in lr has to come
    // from the frame at r1.
    call(chains.restgprlr_14 + (first - 14) * 4);
    for (unsigned n = 14; n < 32; ++n) {
      // Entering at 20 must bring back 20 to 31 and leave 14 to 19 cleared.
      const bool saved = n >= first;
      EXPECT_EQ(c.gpr(n), saved ? 0x1000u + n : 0u) << "r" << n << " from " << first;
      EXPECT_EQ(c.fpr(n), saved ? n + 0.5 : 0.0) << "f" << n << " from " << first;
      EXPECT_EQ(c.v[n].u32[0], saved ? n : 0u) << "v" << n << " from " << first;
    }
    EXPECT_EQ(c.lr, 0x82001234u);
  }
}

}  // namespace
}  // namespace xrt
