#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/vertical_blank_hooks.h"
#include "src/pavik_engine/orvane_pavik_vblank/orvane_pavik_vblank.h"
#include "src/pavik_engine/orvane_pavik_vblank/tests/scoped_settings.h"
#include "src/pavik_engine/orvane_pavik_vblank/tests/virtual_environment.h"
#include "src/pavik_engine/orvane_pavik_vblank/vblank_settings.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xthread.h"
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

// --- the game's interrupt -------------------------------------------------------

using testing::ScopedSettings;
using testing::VirtualEnvironment;

constexpr uint64_t kStart = 1'000'000'000;  // the simulated clock's start
constexpr uint64_t kOneSecond = 1'000'000'000;
constexpr uint32_t kHandlerPage = 0x820A0000;
constexpr const char* kHandlerLine = "[pavik] vblank: Direct3D's vblank handler";

// The game as the interrupt finds it: its image's code at the handler's
// address, the handler's host code there, a current device, and the
// game's frame-pacing count with a callback that adds 1 to it for every
// call, as the game's own does. The thread runs on the timer.
class VblankInterruptTest : public xrt::testkit::GuestTest {
 protected:
  VblankInterruptTest() {
    kernel_ = std::make_unique<xrt::system::KernelState>(memory());
    constexpr uint32_t kType = xrt::memory::kAllocReserve | xrt::memory::kAllocCommit;
    constexpr uint32_t kProtect = xrt::memory::kProtectRead | xrt::memory::kProtectWrite;
    EXPECT_TRUE(memory().LookupHeap(kHandlerPage)->AllocFixed(kHandlerPage, 0x10000, kType, kProtect));
    for (uint32_t i = 0; i < kVblankHandlerSize; ++i) Poke<uint8_t>(kVblankHandlerAddress + i, uint8_t(7 * i + 1));
    RegisterRoutine(kVblankHandlerAddress, pavik::gpu::D3DDevice_VerticalBlankHandler_hook);

    device_ = Alloc(pavik::gpu::kDeviceRecordSize);
    const uint32_t holder = Alloc(4);
    Poke<uint32_t>(holder, device_);
    pavik::gpu::GuestLibrary().device_pointer = Alloc(4);
    Poke<uint32_t>(pavik::gpu::GuestLibrary().device_pointer, holder);

    count_ = Alloc(8);
    callback_ = NewRoutine([this](PPCContext&, uint8_t*) { Poke<uint64_t>(count_, Peek<uint64_t>(count_) + 1); });
  }
  ~VblankInterruptTest() override { pavik::gpu::GuestLibrary() = {}; }

  // The game's call at its first present.
  void StoreCallback() {
    ctx().r3 = device_;
    ctx().r4 = callback_;
    pavik::gpu::D3DDevice_SetVerticalBlankCallback_hook(ctx(), base());
  }
  // Runs the thread's body on a kernel thread for a second of the injected
  // clock, each vertical blank it raises raising the game's interrupt for
  // the digest setting as Start reads it, with the handler decided by
  // `check` (a fresh one: a fresh process); the vertical blanks it raised.
  size_t RunThread(HandlerCheck& check) {
    std::atomic<bool> running{false};
    VirtualEnvironment env(running);
    env.stop_at_ns = kStart + kOneSecond;
    VblankInterrupt interrupt(check, HandlerDigestValue());
    env.on_raise = [&] { interrupt.Raise(); };
    auto thread = xrt::kernel::MakeObject<xrt::system::XHostThread>(kernel_.get(), kVblankThreadStackSize, 0, [&] {
      env.Run();
      return 0u;
    });
    EXPECT_EQ(thread->Create(), 0u);
    thread->Wait(0, 0, false, nullptr);
    return env.raises.size();
  }
  // The calls that reached a guest address.
  std::vector<xrt::testkit::RecordedCall> CallsOf(uint32_t address) const {
    std::vector<xrt::testkit::RecordedCall> found;
    for (const auto& call : calls()) {
      if (call.address == address) found.push_back(call);
    }
    return found;
  }
  std::vector<std::string> HandlerLines() {
    std::vector<std::string> found;
    for (const auto& line : log().lines()) {
      if (line.text.find(kHandlerLine) != std::string::npos) found.push_back(line.text);
    }
    return found;
  }
  uint64_t Count() { return Peek<uint64_t>(count_); }

  ScopedSettings timer_{{"orvane_vblank_display_sync", "false"}};
  std::unique_ptr<xrt::system::KernelState> kernel_;
  uint32_t device_ = 0, count_ = 0, callback_ = 0;
};

TEST_F(VblankInterruptTest, EachVblankRunsTheHandlerWhichCountsOneFrameThroughTheCallback) {
  StoreCallback();
  HandlerCheck check;
  const size_t vblanks = RunThread(check);
  ASSERT_GE(vblanks, 59u);
  const auto handled = CallsOf(kVblankHandlerAddress);
  const auto called = CallsOf(callback_);
  EXPECT_EQ(handled.size(), vblanks);
  EXPECT_EQ(called.size(), vblanks);
  EXPECT_EQ(Count(), vblanks);
  // The handler gets the device, and hands it on to the callback.
  EXPECT_TRUE(std::all_of(handled.begin(), handled.end(), [&](const auto& call) { return call.r[0] == device_; }));
  EXPECT_TRUE(std::all_of(called.begin(), called.end(), [&](const auto& call) { return call.r[0] == device_; }));
}

TEST_F(VblankInterruptTest, WithoutAStoredCallbackTheHandlerRunsAndCountsNothing) {
  HandlerCheck check;
  const size_t vblanks = RunThread(check);
  ASSERT_GE(vblanks, 59u);
  EXPECT_EQ(CallsOf(kVblankHandlerAddress).size(), vblanks);
  EXPECT_TRUE(CallsOf(callback_).empty());
  EXPECT_EQ(Count(), 0u);
}

TEST_F(VblankInterruptTest, TheHandlerDigestSettingDecidesWhetherTheInterruptIsRaised) {
  StoreCallback();
  const uint64_t hash = HandlerCodeHash(*kernel_);
  struct Row {
    const char* what;
    std::string digest;
    bool raised;
    std::string line;  // the one line about the handler, "" for none
  };
  const Row rows[] = {
      {"none set", "0", true,
       fmt::format("{} at 820A4C08 has the hash {:016X}; orvane_vblank_handler_digest = \"{:016X}\" pins it",
                   kHandlerLine, hash, hash)},
      {"the handler's", fmt::format("{:016X}", hash), true, ""},
      {"the handler's, in lower case", fmt::format("{:016x}", hash), true, ""},
      {"another", fmt::format("{:X}", hash ^ 0x10), false,
       fmt::format("{} at 820A4C08 differs (hash {:016X}, written for {:016X}): no guest vblank",
                   kHandlerLine, hash, hash ^ 0x10)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScopedSettings digest{{"orvane_vblank_handler_digest", row.digest.c_str()}};
    Poke<uint64_t>(count_, 0);
    ClearCalls();
    log().Clear();
    HandlerCheck check;
    const size_t vblanks = RunThread(check);
    ASSERT_GE(vblanks, 59u);
    EXPECT_EQ(CallsOf(kVblankHandlerAddress).size(), row.raised ? vblanks : 0u);
    EXPECT_EQ(Count(), row.raised ? vblanks : 0u);
    EXPECT_EQ(HandlerLines(), row.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.line});
  }
}

// A thread of a later Start keeps the first thread's decision: another
// digest set meanwhile neither stops the interrupt nor logs again.
TEST_F(VblankInterruptTest, TheHandlerIsComparedOncePerProcess) {
  StoreCallback();
  const uint64_t hash = HandlerCodeHash(*kernel_);
  HandlerCheck process;
  size_t vblanks = RunThread(process);
  ASSERT_GE(vblanks, 59u);
  EXPECT_EQ(HandlerLines().size(), 1u);

  const std::string other = fmt::format("{:X}", hash ^ 0x10);
  ScopedSettings digest{{"orvane_vblank_handler_digest", other.c_str()}};
  ClearCalls();
  log().Clear();
  vblanks = RunThread(process);
  ASSERT_GE(vblanks, 59u);
  EXPECT_EQ(CallsOf(kVblankHandlerAddress).size(), vblanks);
  EXPECT_TRUE(HandlerLines().empty());
}

TEST(VblankHandlerDigestSetting, TakesOnlyHexadecimalDigestsOfSixtyFourBits) {
  struct Row {
    const char* text;
    bool taken;
  };
  const Row rows[] = {
      {"0", true},      {"FFFFFFFFFFFFFFFF", true}, {"00000000DeadBeef", true},
      {"", false},      {"0x1234", false},          {"-1", false},
      {" 1234", false}, {"12345678G", false},       {"10000000000000000", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ScopedSettings previous{{"orvane_vblank_handler_digest", "ABC"}};
    EXPECT_EQ(xrt::cvar::SetFlagByName("orvane_vblank_handler_digest", row.text), row.taken);
    EXPECT_EQ(*xrt::cvar::Query("orvane_vblank_handler_digest"), row.taken ? row.text : "ABC");
  }
}

}  // namespace
}  // namespace orvane::pavik_vblank
