#include <gtest/gtest.h>

#include <memory>

#include "src/pavik_engine/orvane_pavik_vblank/orvane_pavik_vblank.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/testkit/log_recorder.h"

namespace orvane::pavik_vblank {
namespace {

class VblankThreadTest : public xrt::testkit::GuestTest {
 protected:
  std::unique_ptr<xrt::system::KernelState> kernel_;
};

TEST_F(VblankThreadTest, WithoutAKernelStateNothingStarts) {
  ASSERT_EQ(xrt::system::kernel_state(), nullptr);
  Start();
  Stop();  // nothing to stop
}

TEST_F(VblankThreadTest, StartsOnceAndStopsCleanly) {
  kernel_ = std::make_unique<xrt::system::KernelState>(memory());
  Stop();  // before a start: nothing
  Start();
  Start();  // already running: the same thread
  Stop();
  Stop();
  // A new start after a stop makes a new thread.
  Start();
  Stop();
}

TEST_F(VblankThreadTest, AThreadThatCannotBeCreatedIsNotWaitedFor) {
  kernel_ = std::make_unique<xrt::system::KernelState>(memory());
  kernel_->TerminateTitle();  // no thread can be created from now on
  xrt::testkit::LogRecorder log;
  Start();
  EXPECT_TRUE(log.Contains("[pavik] vblank: the thread could not be created"));
  Stop();  // returns at once
  Start();
  Stop();
}

}  // namespace
}  // namespace orvane::pavik_vblank
