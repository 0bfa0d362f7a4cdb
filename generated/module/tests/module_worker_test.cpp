#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "generated/module/system/system_library.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// What command 2 does in each library, written out.
struct StartRow {
  const BuildDescriptor* build;
  const char* second_file_name;  // what the second file-name buffer holds
  bool frame_count_query;
  uint32_t one_shot_count;       // 0: the library has no one-shot events
};
const StartRow kStartRows[] = {
    {&kSelaRuzareraBuild, "", true, 60},         {&kSelaNormalBuild, "", false, 60},
    {&kTamoRuzareraBuild, "", true, 60},         {&kTamoNormalBuild, "", true, 60},
    {&kAmbrelRuzareraBuild, "voice.arc", true, 60}, {&kAmbrelNormalBuild, "voice.arc", true, 60},
    {&kVostikRuzareraBuild, "", true, 0},        {&kVostikNormalBuild, "", true, 0},
};

class ModuleStartTest : public ModuleTest, public ::testing::WithParamInterface<StartRow> {
 protected:
  ModuleStartTest() : ModuleTest(*GetParam().build) {
    InstallCountingWorker();
    SetText(sym::DefaultRootPathText, "game:\\module");
    SetText(sym::ModuleFileNameText, "stage.arc");
    SetText(sym::SecondFileNameText, "voice.arc");
    SetText(sym::ModuleSecondFileName, "left over");
    std::memset(HostOf(Addr(sym::OneShotDoneBits)), 0xFF, 8);
    std::memset(HostOf(Addr(sym::OneShotRunBits)), 0xFF, 8);
    SetWord(sym::OneShotKeys, 1, 2 * 7 + 1);  // event 7 armed
    installer_ = NewRoutine();
    sound_system_ = Alloc(16);
    EXPECT_EQ(Command(1, Words({0, 0x1000, 0, 0, 0, 0, installer_, sound_system_})), 0u);
  }

  uint32_t installer_ = 0;
  uint32_t sound_system_ = 0;
};

TEST_P(ModuleStartTest, StartsAsTheBuildSaysAndStopsTheWorker) {
  const StartRow& row = GetParam();
  const bool one_shot_events = row.one_shot_count != 0;
  EXPECT_EQ(Command(2, 0), 0u);
  EXPECT_EQ(TextAt(sym::ModuleRootPath), "game:\\module");
  EXPECT_EQ(TextAt(sym::ModuleFileName), "stage.arc");
  EXPECT_EQ(TextAt(sym::ModuleSecondFileName), row.second_file_name);
  EXPECT_EQ(WordAt(sym::FrameCountQuery), row.frame_count_query ? Addr(sym::FrameCountRoutine) : 0u);
  EXPECT_EQ(WordAt(sym::OneShotCount), row.one_shot_count);
  EXPECT_EQ(WordAt(sym::OneShotEnabled), one_shot_events ? 1u : 0u);
  EXPECT_EQ(WordAt(sym::OneShotFiredCount), 0u);
  EXPECT_EQ(WordAt(sym::HostCallbackB), 0u);
  // The done bits are cleared, and the state with them, only where the
  // events exist.
  const uint32_t kept = one_shot_events ? 0u : 0xFFFFFFFFu;
  EXPECT_EQ(WordAt(sym::OneShotDoneBits), kept);
  EXPECT_EQ(WordAt(sym::OneShotRunBits), kept);
  EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 7 + 1), one_shot_events ? 0u : 1u);

  // The worker's start, in order.
  EXPECT_NE(WordAt(sym::WorkerThreadHandle), 0u);
  EXPECT_EQ(WordAt(sym::TickPace), 1u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes)), 1u);
  EXPECT_EQ(WordAt(sym::FrameHookA), Addr(sym::EmptyRoutine));
  std::vector<uint32_t> order;
  for (const auto& call : calls()) {
    if (call.address == installer_) {
      EXPECT_EQ(call.r[0], sound_system_);
      EXPECT_EQ(call.r[1], Addr(sym::ModuleSoundTick));
    }
    if (call.address != Addr(sym::ModuleWorkerMain) && call.address != Addr(sym::BuildDrawList) &&
        call.address != Addr(sym::FrameCountRoutine)) {
      order.push_back(call.address);
    }
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{Addr(sym::PlaySetUp), Addr(sym::InitModuleSound),
                                          installer_, Addr(sym::SetUpModuleRender)}));
  for (uint32_t i = 0; i < kWorkerEventCount; ++i) EXPECT_NE(WordAt(sym::WorkerEvents, i), 0u);

  ClearCalls();
  EXPECT_EQ(Command(3), 0u);
  EXPECT_EQ(WordAt(sym::WorkerThreadHandle), 0u);
  for (uint32_t i = 0; i < kWorkerEventCount; ++i) EXPECT_EQ(WordAt(sym::WorkerEvents, i), 0u);
  EXPECT_EQ(worker_frames(), 0u);
  // The worker's own calls may come at any time before it ends.
  std::vector<uint32_t> stop;
  for (uint32_t address : CalledAddresses()) {
    if (address != Addr(sym::ModuleWorkerMain) && address != Addr(sym::BuildDrawList) &&
        address != Addr(sym::FrameCountRoutine)) {
      stop.push_back(address);
    }
  }
  ASSERT_GE(stop.size(), 5u);
  EXPECT_EQ(stop[0], installer_);
  EXPECT_EQ(calls()[0].r[1], 0u);
  EXPECT_EQ(stop[1], Addr(sym::ShutdownCueSlots));
  EXPECT_EQ(stop[2], Addr(sym::CloseArchive));
  EXPECT_EQ(CallsTo(Addr(sym::ReleaseSlotTexture)), 512u);
  EXPECT_EQ(stop.back(), Addr(sym::ShutdownModuleRender));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, ModuleStartTest, ::testing::ValuesIn(kStartRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

using ModuleWorkerTest = ModuleTest;

TEST_F(ModuleWorkerTest, RunsSixHundredFramesInLockStepOnItsOwnThreadAndEnds) {
  InstallCountingWorker();
  uint32_t rendered_at = 0;
  RegisterRoutine(ThisImage(), sym::RenderModuleFrame,
                  [&](PPCContext&, uint8_t*) { rendered_at = worker_frames(); });
  ASSERT_EQ(Command(2, 0), 0u);
  ASSERT_TRUE(WaitForFirstHandOver());
  for (uint32_t frame = 1; frame <= 600; ++frame) {
    ASSERT_EQ(Command(5), 0u);
    // The worker has run exactly this frame, and the picture is drawn after it.
    ASSERT_EQ(worker_frames(), frame);
    ASSERT_EQ(rendered_at, frame);
  }
  EXPECT_EQ(CallsTo(Addr(sym::RenderModuleFrame)), 600u);
  // Each frame's input step follows its go; the worker now waits in the
  // hand-over after frame 600.
  EXPECT_EQ(CallsTo(Addr(sym::RunInputStep)), 600u);
  ASSERT_EQ(Command(3), 0u);
  // The worker ended inside its hand-over: no frame after the stop.
  EXPECT_EQ(worker_frames(), 600u);
  EXPECT_EQ(WordAt(sym::WorkerThreadHandle), 0u);
}

// HandOverFrame on the test's thread, with its waits and its frame-done
// signals recorded.
class HandOverFrameTest : public ModuleTest {
 protected:
  HandOverFrameTest() {
    for (uint32_t i = 0; i < kWorkerEventCount; ++i) SetWord(sym::WorkerEvents, 0x100 + i, i);
    SetWord(sym::TickPace, 1);
    SetWord(sym::FrameHookA, Addr(sym::EmptyRoutine));
    RegisterRoutine(ThisImage(), sym::SetEvent, [this](PPCContext& c, uint8_t*) {
      if (c.r3 == 0x100 + kFrameDoneEvent) ++handshakes_;
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::WaitForMultipleObjects, [this](PPCContext& c, uint8_t*) {
      if (++waits_ == release_after_) SetWord(sym::FrameHoldRelease, 1);
      c.r3 = kWaitObject0;
    });
    pads_ = NewRoutine();
    SetWord(sym::HostCallbackC, pads_);
  }

  uint32_t handshakes_ = 0;
  uint32_t waits_ = 0;
  uint32_t release_after_ = 0;
  uint32_t pads_ = 0;
};

TEST_F(HandOverFrameTest, TicksAndHandshakesByPaceAndFrameCount) {
  struct Case {
    const char* what;
    int32_t pace;
    std::vector<int32_t> frames;  // one hand-over each
    int32_t query;                // the frame-count query's answer, 0 = no query
    uint32_t record_mode;
    uint32_t ticks;
    uint32_t handshakes;
    uint32_t added_frames;
  };
  const Case cases[] = {
      {"pace 1", 1, {1}, 0, 0, 1, 1, 0},
      {"pace 2: the second hand-over shakes", 2, {1, 1}, 0, 0, 2, 1, 0},
      {"pace -3, two frames", -3, {2}, 0, 0, 6, 6, 0},
      {"the query asks for 3 while recording", 1, {1}, 3, 2, 3, 3, 2},
      {"the query asks for 3, not recording", 1, {1}, 3, 0, 3, 3, 0},
      {"a query answer of -1 changes nothing", 1, {1}, -1, 2, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWord(sym::TickPace, static_cast<uint32_t>(c.pace));
    SetWord(sym::TickCounter, 0);
    SetWord(sym::RecordMode, c.record_mode);
    SetWord(sym::PlayRecord, 0, 0x44 / 4);
    uint32_t query = 0;
    if (c.query != 0) {
      query = NewRoutine([answer = c.query](PPCContext& ctx, uint8_t*) {
        ctx.r3 = static_cast<uint32_t>(answer);
      });
    }
    SetWord(sym::FrameCountQuery, query);
    handshakes_ = 0;
    ClearCalls();
    for (int32_t frames : c.frames) Call(sym::HandOverFrame, frames);
    EXPECT_EQ(CallsTo(pads_), c.ticks);
    EXPECT_EQ(handshakes_, c.handshakes);
    EXPECT_EQ(WordAt(sym::PlayRecord, 0x44 / 4), c.added_frames);
    EXPECT_EQ(CallsTo(Addr(sym::RunInputStep)), c.frames.size());
  }
}

TEST_F(HandOverFrameTest, AHeldFrameLoopKeepsShakingUntilReleased) {
  SetWord(sym::FrameHoldMode, 1);
  release_after_ = 5;
  Call(sym::HandOverFrame, 1);
  EXPECT_EQ(handshakes_, 5u);
  EXPECT_EQ(WordAt(sym::FrameHoldRelease), 0u);
  EXPECT_EQ(CallsTo(Addr(sym::RunInputStep)), 1u);
}

TEST_F(HandOverFrameTest, WithoutAPadRoutineThePadWordsAreZeroed) {
  SetWord(sym::HostCallbackC, 0);
  SetWord(sym::PadWords, 0xFFFF, 0);
  SetWord(sym::PadWords, 0xFFFF, 1);
  Call(sym::HandOverFrame, 1);
  EXPECT_EQ(WordAt(sym::PadWords, 0), 0u);
  EXPECT_EQ(WordAt(sym::PadWords, 1), 0u);
}

TEST_F(HandOverFrameTest, ResetsTheDisplayListAndCountsTheStatusHoldDown) {
  const uint32_t list = Alloc(64);
  SetWord(sym::DisplayListStart, list);
  SetWord(sym::DisplayListWrite, list + 40);
  SetWord(sym::StatusHoldCountdown, 2);
  Poke<uint8_t>(Addr(sym::ModuleStatusBytes) + 3, 1);
  Call(sym::HandOverFrame, 1);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), list);
  EXPECT_EQ(Peek<uint32_t>(list), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes) + 3), 1u);
  Call(sym::HandOverFrame, 1);
  EXPECT_EQ(WordAt(sym::StatusHoldCountdown), 0u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes) + 3), 0u);
}

TEST_F(ModuleWorkerTest, NamesThreadsThroughTheExceptionThatContinues) {
  const uint32_t record = Words({0x406D1388, 0, 0, 0});
  const uint32_t other = Words({0xC0000005, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::ThreadNameFilter, Words({record, 0})), kExceptionContinueExecution);
  EXPECT_EQ(Call<uint32_t>(sym::ThreadNameFilter, Words({other, 0})), kExceptionExecuteHandler);
  // The runtime continues the naming exception: the call returns.
  Call(sym::SetThreadName, 0xFFFFFFFFu, String("module worker"));
}

}  // namespace
}  // namespace orvane::module
