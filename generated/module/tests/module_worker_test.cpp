#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "generated/module/input/play_words.h"
#include "generated/module/render/slot_textures.h"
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
    // Words the worker's start steps clear: the sound set-up the tick
    // hook, the render set-up the slot textures.
    SetWord(sym::SoundTickHook, 0xBAD);
    SetWord(sym::SlotTextureTable, 0xBAD);
    // What the start's steps have done when the sound tick is installed
    // (and when it is taken away at the stop).
    installer_ = NewRoutine([this](PPCContext& c, uint8_t*) {
      if (c.r4 == 0) {
        engine_at_stop_ = WordAt(sym::SoundEngineWord);
        return;
      }
      play_set_up_ = WordAt(sym::SideMode) == 1;
      sound_set_up_ = WordAt(sym::SoundTickHook) == Addr(sym::EmptyRoutine);
      render_set_up_ = WordAt(sym::SlotTextureTable) != 0xBAD;
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetTexture);
    RegisterRoutine(ThisImage(), sym::D3DResource_Release);
    sound_system_ = Alloc(16);
    EXPECT_EQ(Command(1, Words({0, 0x1000, 0, 0, 0, 0, installer_, sound_system_})), 0u);
  }

  uint32_t installer_ = 0;
  uint32_t sound_system_ = 0;
  bool play_set_up_ = false, sound_set_up_ = false, render_set_up_ = true;
  uint32_t engine_at_stop_ = 0;
};

TEST_P(ModuleStartTest, StartsAsTheBuildSaysAndStopsTheWorker) {
  const StartRow& row = GetParam();
  const bool one_shot_events = row.one_shot_count != 0;
  EXPECT_EQ(Command(2, 0), 0u);
  EXPECT_EQ(TextAt(sym::ModuleRootPath), "game:\\module");
  EXPECT_EQ(TextAt(sym::ModuleFileName), "stage.arc");
  EXPECT_EQ(TextAt(sym::ModuleSecondFileName), row.second_file_name);
  // The query is the flow status block's word +28.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::FlowStatusBlock) + 28), row.frame_count_query ? Addr(sym::FrameCountRoutine) : 0u);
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
  // The play and sound set-ups come before the sound tick's installer, the
  // render set-up after it.
  ASSERT_EQ(CallsTo(installer_), 1u);
  for (const auto& call : calls()) {
    if (call.address != installer_) continue;
    EXPECT_EQ(call.r[0], sound_system_);
    EXPECT_EQ(call.r[1], Addr(sym::ModuleSoundTick));
  }
  EXPECT_TRUE(play_set_up_);
  EXPECT_TRUE(sound_set_up_);
  EXPECT_FALSE(render_set_up_);
  EXPECT_EQ(WordAt(sym::SlotTextureTable), 0u);
  for (uint32_t i = 0; i < kWorkerEventCount; ++i) EXPECT_NE(WordAt(sym::WorkerEvents, i), 0u);

  // Every slot with a texture, as after a run of frames.
  GuestContext c = Guest();
  SetWord(sym::SoundEngineWord, 0x5E);
  for (uint32_t slot = 0; slot < kSlotTextureCount; ++slot) SlotEntry(c, slot).texture = 0x7000 + slot;
  ClearCalls();
  EXPECT_EQ(Command(3), 0u);
  EXPECT_EQ(WordAt(sym::WorkerThreadHandle), 0u);
  for (uint32_t i = 0; i < kWorkerEventCount; ++i) EXPECT_EQ(WordAt(sym::WorkerEvents, i), 0u);
  EXPECT_EQ(worker_frames(), 0u);
  // The sound tick is taken away first, while the cue slots still hold the
  // engine. (The worker may record the calls of its last frame before it
  // stops, so the stop's own calls need not come first in the record.)
  const auto removal = std::find_if(calls().begin(), calls().end(),
                                    [&](const auto& call) { return call.address == installer_; });
  ASSERT_NE(removal, calls().end());
  EXPECT_EQ(removal->r[1], 0u);
  EXPECT_EQ(engine_at_stop_, 0x5Eu);
  EXPECT_EQ(WordAt(sym::SoundEngineWord), 0u);
  // Every slot texture was marked for release; the render shutdown comes
  // last: it unbinds the texture and releases them all.
  for (uint32_t slot = 0; slot < kSlotTextureCount; ++slot) {
    EXPECT_EQ(SlotEntry(c, slot).release_request.get(), 1u);
    EXPECT_EQ(SlotEntry(c, slot).texture.get(), 0u);
  }
  std::vector<uint32_t> device_calls;
  for (uint32_t address : CalledAddresses()) {
    if (address == Addr(sym::D3DDevice_SetTexture) || address == Addr(sym::D3DResource_Release)) {
      device_calls.push_back(address);
    }
  }
  ASSERT_EQ(device_calls.size(), 1u + kSlotTextureCount);
  EXPECT_EQ(device_calls[0], Addr(sym::D3DDevice_SetTexture));
  EXPECT_EQ(CalledAddresses().back(), Addr(sym::D3DResource_Release));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, ModuleStartTest, ::testing::ValuesIn(kStartRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

using ModuleWorkerTest = ModuleTest;

TEST_F(ModuleWorkerTest, RunsSixHundredFramesInLockStepOnItsOwnThreadAndEnds) {
  InstallCountingWorker();
  // The frame's drawing starts with the tick stamp, which reads the tick
  // count while the tick is armed.
  uint32_t rendered_at = 0;
  RegisterRoutine(ThisImage(), sym::GetTickCount, [&](PPCContext& c, uint8_t*) {
    rendered_at = worker_frames();
    c.r3 = 0;
  });
  ASSERT_EQ(Command(2, 0), 0u);
  Call(sym::StartPlayRecording, 0u, 0u);
  SetWord(sym::FrameTickArmed, 1);
  ASSERT_TRUE(WaitForFirstHandOver());
  for (uint32_t frame = 1; frame <= 600; ++frame) {
    ASSERT_EQ(Command(5), 0u);
    // The worker has run exactly this frame, and the picture is drawn after it.
    ASSERT_EQ(worker_frames(), frame);
    ASSERT_EQ(rendered_at, frame);
  }
  EXPECT_EQ(CallsTo(Addr(sym::GetTickCount)), 600u);
  // Each frame's input step follows its go, and records it; the worker now
  // waits in the hand-over after frame 600.
  EXPECT_EQ(WordAt(sym::PlayRecord, 0x40 / 4), 600u);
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
    if (c.record_mode == kRecording) {
      Call(sym::StartPlayRecording, 0u, 0u);
    } else {
      FlowStatus().record_mode = c.record_mode;
    }
    SetWord(sym::PlayRecord, 0, 0x44 / 4);
    uint32_t query = 0;
    if (c.query != 0) {
      query = NewRoutine([answer = c.query](PPCContext& ctx, uint8_t*) {
        ctx.r3 = static_cast<uint32_t>(answer);
      });
    }
    FlowStatus().frame_count_query = query;
    SetWord(sym::PlayRecord, 0, 0x40 / 4);
    handshakes_ = 0;
    ClearCalls();
    for (int32_t frames : c.frames) {
      FlowStatus().play_input_mask = 0xFFFF;
      Call(sym::HandOverFrame, frames);
      // Each hand-over ends with the next frame's input step.
      EXPECT_EQ(FlowStatus().play_input_mask.get(), 0u);
    }
    EXPECT_EQ(CallsTo(pads_), c.ticks);
    EXPECT_EQ(handshakes_, c.handshakes);
    EXPECT_EQ(WordAt(sym::PlayRecord, 0x44 / 4), c.added_frames);
    // While recording, the input steps count the recorded frames.
    if (c.record_mode == kRecording) {
      EXPECT_EQ(WordAt(sym::PlayRecord, 0x40 / 4), c.frames.size());
    }
  }
}

TEST_F(HandOverFrameTest, AHeldFrameLoopKeepsShakingUntilReleased) {
  SetWord(sym::FrameHoldMode, 1);
  Call(sym::StartPlayRecording, 0u, 0u);
  release_after_ = 5;
  Call(sym::HandOverFrame, 1);
  EXPECT_EQ(handshakes_, 5u);
  EXPECT_EQ(WordAt(sym::FrameHoldRelease), 0u);
  // One input step, one recorded frame.
  EXPECT_EQ(WordAt(sym::PlayRecord, 0x40 / 4), 1u);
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
  Call(sym::HandOverFrame, 1);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), list);
  EXPECT_EQ(Peek<uint32_t>(list), 0xFFFFFFFFu);

  // A segment transition's end holds the status for 90 frames: the hold
  // byte stays, and command 14 waits, until the 90th hand-over clears it.
  const uint32_t status = Addr(sym::FlowStatusBlock);
  Poke<uint8_t>(status + 3, 1);
  Call(sym::EndSegmentTransition, 0u, Addr(sym::TransitionRecord));
  for (int frame = 1; frame < 90; ++frame) Call(sym::HandOverFrame, 1);
  EXPECT_EQ(Peek<uint32_t>(status + 32), 1u);
  EXPECT_EQ(Peek<uint8_t>(status + 3), 1u);
  EXPECT_EQ(Command(14), 0u);
  EXPECT_EQ(WordAt(sym::ModuleRunState), 0u);
  Call(sym::HandOverFrame, 1);
  EXPECT_EQ(Peek<uint32_t>(status + 32), 0u);
  EXPECT_EQ(Peek<uint8_t>(status + 3), 0u);
  EXPECT_EQ(Command(14), 0u);
  EXPECT_EQ(WordAt(sym::ModuleRunState), 2u);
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
