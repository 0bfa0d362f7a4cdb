/*
 * Checks PresentFrame and FramePacer against a scripted clock and a device whose calls are written
 * down in order. The fixture's constructor lays out guest memory and replaces the imports and D3D
 * routines; a test then pokes a mode or a start time, makes a call and compares the text in
 * events_. Vertical blanks have no hardware behind them here: they come from the BlockUntilIdle
 * fake, from a second thread or from a count poked beforehand, and a present in a waiting mode
 * needs one of these to return.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/frame_pacer.h"
#include "generated/default/graphics/video_setup.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr uint32_t kFront = 0x4000F000;
constexpr int64_t kPacerFrequency = 1000;  // with a period of 0.1 s: 100 ticks

class FramePacerTest : public MainImageTest {
 protected:
  FramePacerTest() {
    device_ = Alloc(64);
    gd_ = Alloc(sizeof(GraphicsDevice));
    Poke<uint32_t>(gd_ + 8, device_);
    // A nonzero byte here keeps FramePacer from timing the frame itself; the software pacing test
    // clears it to reach the timed path.
    Poke<uint8_t>(gd_ + 552, 1);
    const uint32_t dc = Alloc(sizeof(DrawContext));
    Poke<uint32_t>(dc + 152, gd_);
    Poke<uint32_t>(Addr(sym::DrawContextPointer), dc);
    setup_ = Alloc(sizeof(VideoSetup));
    Poke<uint32_t>(Addr(sym::VideoSetupPointer), setup_);
    Poke<double>(Addr(sym::FramePeriod), 0.1);
    Poke<double>(Addr(sym::PacerStartMarker), -1.0);

    FakeImport("QueryPerformanceFrequency", [](PPCContext& ctx, uint8_t* base) {
      xrt::StoreBE<int64_t>(base, uint32_t(ctx.r3), kPacerFrequency);
      ctx.r3 = 1;
    });
    FakeImport("QueryPerformanceCounter", [this](PPCContext& ctx, uint8_t* base) {
      ++counter_reads_;
      // Each read consumes one scripted value, but the last one stays, so further reads see a
      // clock that stands still. A script that ends before the period is over would keep the pacer
      // sleeping for good.
      xrt::StoreBE<int64_t>(base, uint32_t(ctx.r3), counter_.front());
      if (counter_.size() > 1) counter_.pop_front();
      ctx.r3 = 1;
    });
    FakeImport("Sleep", [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r3, 1u);
      events_.push_back("Sleep");
    });

    for (auto [symbol, args] : std::vector<std::pair<CodeSymbol, int>>{
             {sym::D3DDevice_SetShaderGPRAllocation, 3},
             {sym::D3DDevice_MarkAllStatesDirty, 0},
             {sym::D3DDevice_SetVerticalBlankCallback, 1},
             {sym::D3DDevice_SetRenderState_PresentImmediateThreshold, 1},
             {sym::D3DDevice_SetPresentOption0, 1},
             {sym::D3DDevice_SetPresentOption2, 1},
             {sym::D3DDevice_SetRenderState_PresentInterval, 1},
             {sym::D3DDevice_Present, 0},
             {sym::D3DDevice_Swap, 2},
         }) {
      Log(symbol, args);
    }
    // In a waiting mode PresentFrame would find a count of zero with no second thread to raise it,
    // so the blank is raised from inside the idle wait.
    Log(sym::D3DDevice_BlockUntilIdle, 0, [this] {
      // The GPU finishes while a vertical blank goes by.
      if (vblank_while_idle_) Call(sym::OnVerticalBlank, uint32_t{0});
    });
    Log(sym::D3DDevice_SetRingBufferParameters, 0, [this] {
      for (uint32_t i = 0; i < 6; ++i) ring_.push_back(Peek<uint32_t>(uint32_t(ctx().r4) + 4 * i));
    });
    Log(sym::D3DDevice_GetFrontBuffer, 0, [this] { ctx().r3 = kFront; });
    // r3 to r10 and f1 take the first nine arguments. The last two lie in 8-byte stack slots at r1
    // + 0x58 and r1 + 0x60, and a 32-bit value sits in the low half of its big-endian slot, hence
    // the + 4.
    Log(sym::D3DDevice_Resolve, 7, [this] {
      EXPECT_EQ(ctx().f1, 1.0);
      EXPECT_EQ(Peek<uint32_t>(uint32_t(ctx().r1) + 0x58 + 4), 0u) << "stencil";
      EXPECT_EQ(Peek<uint32_t>(uint32_t(ctx().r1) + 0x60 + 4), 0u) << "parameters";
    });
    // Registered without Log because r3 is the front buffer here and not the device, which Log
    // would reject.
    RegisterRoutine(ThisImage(), sym::D3DResource_Release, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), kFront);
      events_.push_back("D3DResource_Release");
      ctx.r3 = release_result_;
    });
    Log(sym::D3DDevice_Reset, 1);
    Poke<float>(Addr(sym::OneFloat), 1.0f);
  }

  // Records "name(r4,r5...)" with the first `count` arguments after the device.
  void Log(CodeSymbol symbol, int count, std::function<void()> then = {}) {
    // The event is stored before then runs, so a fake that changes registers cannot alter its
    // text. The captures are by value because the routine outlives this call. r4 to r10 give seven
    // arguments, the upper limit for count.
    RegisterRoutine(ThisImage(), symbol, [this, symbol, count, then](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_) << ThisImage().NameAt(Addr(symbol));
      std::string line = ThisImage().NameAt(Addr(symbol)) + "(";
      const uint64_t args[] = {ctx.r4, ctx.r5, ctx.r6, ctx.r7, ctx.r8, ctx.r9, ctx.r10};
      for (int i = 0; i < count; ++i) line += (i ? "," : "") + std::to_string(args[i]);
      events_.push_back(line + ")");
      if (then) then();
    });
  }
  void PresentSetUp(uint32_t mode, uint32_t requested) {
    Poke<uint8_t>(Addr(sym::PresentSetUpDone), 1);
    Poke<uint32_t>(Addr(sym::PresentMode), mode);
    Poke<uint32_t>(Addr(sym::RequestedPresentMode), requested);
  }
  uint64_t VerticalBlanks() { return Peek<uint64_t>(Addr(sym::VerticalBlankCount)); }
  // The events after the two that every present starts with.
  std::vector<std::string> PresentEvents() {
    EXPECT_GE(events_.size(), 2u);
    EXPECT_EQ(events_[0], "D3DDevice_SetShaderGPRAllocation(0,0,0)");
    EXPECT_EQ(events_[1], "D3DDevice_MarkAllStatesDirty()");
    return {events_.begin() + 2, events_.end()};
  }

  uint32_t device_ = 0, gd_ = 0, setup_ = 0;
  std::deque<int64_t> counter_{0};
  int counter_reads_ = 0;
  bool vblank_while_idle_ = true;
  uint32_t release_result_ = 0;
  std::vector<uint32_t> ring_;
  std::vector<std::string> events_;
};

// Waiting for a vertical blank adds no event to this sequence, so whether a present waited has to
// be read from the blank count.
const std::vector<std::string> kManualPresent = {"D3DDevice_GetFrontBuffer()",
                                                 "D3DDevice_Resolve(0,0," + std::to_string(kFront) + ",0,0,0,0)",
                                                 "D3DDevice_Swap(" + std::to_string(kFront) + ",0)",
                                                 "D3DResource_Release"};

// The counters start with the leftovers 5 and 9, so the zeros checked below must have been written
// by the call. PresentSetUp is not used here, which lets the one-time set-up run.
TEST_F(FramePacerTest, FirstPresentSetsUpTheRingAndWaitsForIdleAndAVerticalBlank) {
  Poke<uint64_t>(Addr(sym::VerticalBlankCount), 5);
  Poke<uint64_t>(Addr(sym::VerticalBlankReference), 9);
  Call(sym::PresentFrame, gd_);
  EXPECT_THAT(ring_, ElementsAre(0u, 0x8000u, 0u, 0x200000u, 0u, 128u));
  std::vector<std::string> expected = {
      "D3DDevice_SetRingBufferParameters()",
      "D3DDevice_SetVerticalBlankCallback(" + std::to_string(Addr(sym::OnVerticalBlank)) + ")",
      "D3DDevice_SetRenderState_PresentImmediateThreshold(100)",
      "D3DDevice_SetPresentOption0(0)",
      "D3DDevice_SetPresentOption2(1)",
      "D3DDevice_SetRenderState_PresentInterval(2147483648)",
      "D3DDevice_BlockUntilIdle()"};
  expected.insert(expected.end(), kManualPresent.begin(), kManualPresent.end());
  EXPECT_THAT(PresentEvents(), ElementsAreArray(expected));
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::PresentSetUpDone)), 1);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::PresentMode)), kPresentWaitBefore);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RequestedPresentMode)), kPresentWaitBefore);
  EXPECT_EQ(Peek<uint64_t>(Addr(sym::VerticalBlankReference)), 0u);
  EXPECT_EQ(VerticalBlanks(), 0u) << "the wait starts the count again";

  events_.clear();
  ring_.clear();
  Call(sym::PresentFrame, gd_);
  EXPECT_TRUE(ring_.empty()) << "the set-up runs once";
}

struct ModeCase {
  uint32_t mode, requested;
  bool waits_for_idle;
  bool library_present;
  bool waits;
  std::vector<std::string> settings;  // after the present
};

// The old mode governs the present and the switch follows it. For 1 -> 2 the events are the idle
// wait, the manual present and then the three library settings, and PresentMode ends as 2. A
// switch to 7 is stored without settings calls, and mode 7 presents manually without a wait.
TEST_F(FramePacerTest, PresentModesAndTheirSwitches) {
  const std::vector<std::string> manual = {"D3DDevice_SetPresentOption2(1)",
                                           "D3DDevice_SetRenderState_PresentInterval(2147483648)",
                                           "D3DDevice_SetPresentOption0(0)"};
  const std::vector<std::string> library = {"D3DDevice_SetPresentOption2(0)",
                                            "D3DDevice_SetRenderState_PresentInterval(1)",
                                            "D3DDevice_SetPresentOption0(0)"};
  const std::vector<std::string> library_option = {"D3DDevice_SetPresentOption2(0)",
                                                   "D3DDevice_SetRenderState_PresentInterval(1)",
                                                   "D3DDevice_SetPresentOption0(1)"};
  const std::vector<ModeCase> cases = {
      {1, 1, true, false, true, {}},         {0, 0, false, false, true, {}},
      {4, 4, false, false, false, {}},       {2, 2, false, true, false, {}},
      {3, 3, false, true, false, {}},        {1, 2, true, false, true, library},
      {2, 3, false, true, false, library_option}, {3, 0, false, true, false, manual},
      {2, 4, false, true, false, manual},    {1, 7, true, false, true, {}},
      {7, 7, false, false, false, {}},       {7, 2, false, false, false, library},
  };
  vblank_while_idle_ = false;
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.mode) + " -> " + std::to_string(k.requested));
    PresentSetUp(k.mode, k.requested);
    // One blank is already counted, so a waiting mode returns at once and sets the count to 0,
    // while the others leave the 1 in place.
    Poke<uint64_t>(Addr(sym::VerticalBlankCount), 1);
    events_.clear();
    Call(sym::PresentFrame, gd_);
    std::vector<std::string> expected;
    if (k.waits_for_idle) expected.push_back("D3DDevice_BlockUntilIdle()");
    if (k.library_present) {
      expected.push_back("D3DDevice_Present()");
    } else {
      expected.insert(expected.end(), kManualPresent.begin(), kManualPresent.end());
    }
    expected.insert(expected.end(), k.settings.begin(), k.settings.end());
    EXPECT_THAT(PresentEvents(), ElementsAreArray(expected));
    EXPECT_EQ(VerticalBlanks(), k.waits ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::PresentMode)), k.requested);
  }
}

// The reset depends on the exact result 0xFFFFFFFF of the release; 0 and 1 pass without it. It
// comes after the release, so it is the last event.
TEST_F(FramePacerTest, ALostDeviceIsResetWithItsPresentationParameters) {
  PresentSetUp(kPresentNoWait, kPresentNoWait);
  for (uint32_t result : {0u, 1u, 0xFFFFFFFFu}) {
    release_result_ = result;
    events_.clear();
    Call(sym::PresentFrame, gd_);
    const bool reset = events_.back().rfind("D3DDevice_Reset", 0) == 0;
    EXPECT_EQ(reset, result == 0xFFFFFFFFu);
    if (reset) {
      EXPECT_EQ(events_.back(), "D3DDevice_Reset(" + std::to_string(gd_ + 12) + ")");
    }
  }
}

// The count starts at 0 and the helper thread raises it after 20 ms or more. The call returns only
// if the waiting loop notices a change made in memory by another thread.
TEST_F(FramePacerTest, TheWaitSeesAVerticalBlankFromAnotherThread) {
  PresentSetUp(kPresentWaitAfter, kPresentWaitAfter);
  Poke<uint64_t>(Addr(sym::VerticalBlankCount), 0);
  std::thread interrupt([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The interrupt needs a register context of its own, because the present is still using the
    // fixture's on the main thread.
    PPCContext other{};
    ThisImage().RoutineOf(sym::OnVerticalBlank)(other, base());
  });
  Call(sym::PresentFrame, gd_);
  interrupt.join();
  EXPECT_EQ(VerticalBlanks(), 0u);
}

TEST_F(FramePacerTest, VerticalBlankCountsInSixtyFourBits) {
  Poke<uint64_t>(Addr(sym::VerticalBlankCount), 0xFFFFFFFFull);
  Call(sym::OnVerticalBlank, uint32_t{0x1234});
  EXPECT_EQ(VerticalBlanks(), 0x100000000ull);
}

struct PaceCase {
  std::string name;
  double start;
  std::deque<int64_t> counter;
  int sleeps;
  double new_start;
};

// The start moves by whole periods and does not jump to the current reading, so lateness does not
// pile up: at 1340 with start 1000, 340 / 100 gives 3 periods and a new start of 1300. A start of
// -1 equals PacerStartMarker, so in the first case the reading 1000 becomes the start; 1000 and
// 1050 then cost a sleep each, and 1100 ends the wait.
TEST_F(FramePacerTest, SoftwarePacingKeepsWholePeriods) {
  const std::vector<PaceCase> cases = {
      {"first frame waits a full period", -1.0, {1000, 1000, 1050, 1100}, 2, 1100.0},
      {"late by 3.4 periods", 1000.0, {1340}, 0, 1300.0},
      {"exactly one period", 1000.0, {1100}, 0, 1100.0},
      {"early", 1000.0, {1020, 1099, 1130}, 2, 1100.0},
  };
  Poke<uint8_t>(gd_ + 552, 0);
  PresentSetUp(kPresentNoWait, kPresentNoWait);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<double>(Addr(sym::PacerFrameStart), k.start);
    counter_ = k.counter;
    events_.clear();
    Call(sym::FramePacer);
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "Sleep"), k.sleeps);
    EXPECT_EQ(Peek<double>(Addr(sym::PacerFrameStart)), k.new_start);
    EXPECT_EQ(events_.back(), "D3DResource_Release") << "the frame is still presented";
  }
}

// The untouched 123.0 and the zero counter reads show that the timed path is skipped. The top
// layer is found at +16 of the video set-up, and its slot 2 gets 0 in r4.
TEST_F(FramePacerTest, WithADeviceTheTopLayerRunsAndNothingIsTimed) {
  const uint32_t top = NewProbe(3);
  OnSlot(top, 2, [](PPCContext& ctx, uint8_t*) { EXPECT_EQ(ctx.r4, 0u); });
  Poke<uint32_t>(setup_ + 16, top);
  Poke<double>(Addr(sym::PacerFrameStart), 123.0);
  PresentSetUp(kPresentNoWait, kPresentNoWait);
  Call(sym::FramePacer);
  EXPECT_EQ(counter_reads_, 0);
  EXPECT_EQ(Peek<double>(Addr(sym::PacerFrameStart)), 123.0);
  EXPECT_EQ(SlotsCalledOn(top), (std::vector<int>{1, 2}));
  EXPECT_EQ(events_.back(), "D3DResource_Release");

  // Without a video set-up the frame goes by unpaced.
  Poke<uint32_t>(Addr(sym::VideoSetupPointer), 0);
  events_.clear();
  Call(sym::PaceFrameIfVideo);
  EXPECT_TRUE(events_.empty());
  Poke<uint32_t>(Addr(sym::VideoSetupPointer), setup_);
  Call(sym::PaceFrameIfVideo);
  EXPECT_FALSE(events_.empty());
}

// A zero at +152 of the draw context selects the timed path although the byte at +552 is set. The
// reading 1100 is exactly one period after 1000, so no sleep is recorded either.
TEST_F(FramePacerTest, WithoutAGraphicsDeviceTheFrameIsTimedButNotPresented) {
  Poke<uint32_t>(Peek<uint32_t>(Addr(sym::DrawContextPointer)) + 152, 0);
  Poke<double>(Addr(sym::PacerFrameStart), 1000.0);
  counter_ = {1100};
  Call(sym::FramePacer);
  EXPECT_EQ(Peek<double>(Addr(sym::PacerFrameStart)), 1100.0);
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace orvane::main_image
