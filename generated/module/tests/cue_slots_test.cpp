/*
 * Drives the sound module's cue slots against probe objects that stand in for the engine, the
 * sound bank and the cues. The fixture writes the module's memory words, runs its init and gives
 * sound 7 a cue by hand. Each test then calls module routines and checks two things: the words
 * left in the slot, request and cue tables, and the calls recorded on the probes. Those tables are
 * shared state, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Slot numbers of the engine's, the banks' and the cues' tables.
constexpr int kMixFormat = 4;
constexpr int kRegister = 14;
constexpr int kUnregister = 15;
constexpr int kCueIndex = 0;
// kMixFormat, kPlay and kSetMatrix are all 4 but index different tables, so each is only
// meaningful with its own kind of probe.
constexpr int kPlay = 4;
constexpr int kDestroy = 3;
constexpr int kSetMatrix = 4;

class CueSlotTest : public ModuleTest {
 protected:
  CueSlotTest() {
    for (CodeSymbol own : {sym::ModuleSoundTick, sym::PlayCueInSlot, sym::StopCueSlot,
                           sym::PlaySoundInSlot, sym::PlaySoundInSlotMarked, sym::StopSoundInSlot,
                           sym::GetSlotRequest}) {
      UseModuleRoutine(own);
    }
    engine_ = NewProbe(16);
    // Writes 2 into the 16-bit field at offset 2 of the caller's format buffer; the module's
    // output channel count comes from it.
    OnSlot(engine_, kMixFormat, [this](PPCContext& c, uint8_t*) {
      Poke<uint16_t>(static_cast<uint32_t>(c.r4) + 2, 2);
      c.r3 = 0;
    });
    bank_ = NewProbe(8);
    // 0xFFFF means the bank knows no such cue, so init resolves no sound by name and sound 8 stays
    // unplayable.
    OnSlot(bank_, kCueIndex, [](PPCContext& c, uint8_t*) { c.r3 = 0xFFFF; });
    // Each play makes a new probe and stores its address through r7, so a test can tell one cue's
    // calls from another's.
    OnSlot(bank_, kPlay, [this](PPCContext& c, uint8_t*) {
      const uint32_t cue = NewProbe(8);
      cues_.push_back(cue);
      Poke<uint32_t>(static_cast<uint32_t>(c.r7), cue);
      c.r3 = 0;
    });
    const uint32_t lock = Alloc(28);
    Call(sym::__imp__RtlInitializeCriticalSection, lock);
    SetWord(sym::SoundLockWord, lock);
    SetWord(sym::SoundEngineWord, engine_);
    // SetWord takes the value before the word index: word 1 of the bank record holds the bank,
    // word 7 its ready flag.
    SetWord(sym::SoundBankRecords, bank_, 1);
    SetWord(sym::SoundBankRecords, 1, 7);
    // Stored as the float's bit pattern; with this scale a volume of 100 becomes a level of 1.0.
    SetWord(sym::SoundVolumeScale, std::bit_cast<uint32_t>(0.01f));
    Call(sym::InitModuleSound);
    // Sound 7 is cue 3 of bank 0.
    SetWord(sym::CueTable, 0, 7 * 2);
    // A cue table row is two words, the bank number and then the cue index.
    SetWord(sym::CueTable, 3, 7 * 2 + 1);
    // Drops the calls made during setup, so tests count only their own.
    ClearCalls();
  }
  // A slot is six words. Word 0 is the cue, 1 the playing flag, 3 the volume, 4 the fade steps
  // left and 5 the fade's total steps.
  uint32_t SlotWord(uint32_t slot, uint32_t field) { return WordAt(sym::CueSlots, slot * 6 + field); }
  // The calls made to slot `slot` of a probe's table.
  std::vector<xrt::testkit::RecordedCall> CallsOf(uint32_t probe, int slot) {
    std::vector<xrt::testkit::RecordedCall> out;
    for (const auto& call : calls()) {
      if (call.address == Peek<uint32_t>(ProbeTable(probe) + slot * 4)) out.push_back(call);
    }
    return out;
  }
  void Tick(int times) {
    for (int i = 0; i < times; ++i) Call(sym::ModuleSoundTick);
  }

  uint32_t engine_ = 0;
  uint32_t bank_ = 0;
  std::vector<uint32_t> cues_;
};

TEST_F(CueSlotTest, PlaysACueRegistersItsStopAndSetsItsVolume) {
  EXPECT_EQ(WordAt(sym::OutputChannelCount), 2u);
  Call(sym::PlayCueInSlot, 2u, 7u, 50, 1u);
  ASSERT_EQ(cues_.size(), 1u);
  EXPECT_EQ(SlotWord(2, 0), cues_[0]);
  EXPECT_EQ(SlotWord(2, 1), 1u);
  EXPECT_EQ(SlotWord(2, 2), 1u);
  EXPECT_EQ(SlotWord(2, 3), 50u);
  const auto plays = CallsOf(bank_, kPlay);
  ASSERT_EQ(plays.size(), 1u);
  // r[0] is the first argument, here the object itself, so r[1] is the cue index.
  EXPECT_EQ(plays[0].r[1], 3u);

  EXPECT_EQ(CallsOf(engine_, kRegister).size(), 1u);
  const auto levels = CallsOf(cues_[0], kSetMatrix);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].r[1], 2u);
  EXPECT_EQ(levels[0].r[2], 2u);
  EXPECT_EQ(Call<uint32_t>(sym::IsCueSlotPlaying, 2u), 1u);
}

TEST_F(CueSlotTest, APlayStopsTheSlotsCueEvenWhenTheNewSoundIsUnknown) {
  Call(sym::PlayCueInSlot, 0u, 7u, 50, 0u);
  ASSERT_EQ(cues_.size(), 1u);
  Call(sym::PlayCueInSlot, 0u, 8u, 50, 0u);   // not resolved
  Call(sym::PlayCueInSlot, 0u, 300u, 50, 0u);  // no such id
  // Two failed plays give one stop, because the first already emptied the slot.
  EXPECT_EQ(CallsOf(engine_, kUnregister).size(), 1u);
  EXPECT_EQ(CallsOf(cues_[0], kDestroy).size(), 1u);
  EXPECT_EQ(SlotWord(0, 0), 0u);
  EXPECT_EQ(cues_.size(), 1u);

  // A bank that is not ready plays nothing.
  SetWord(sym::SoundBankRecords, 0, 7);
  Call(sym::PlayCueInSlot, 0u, 7u, 50, 0u);
  EXPECT_EQ(cues_.size(), 1u);
}

TEST_F(CueSlotTest, SlotZeroFadesOutAndStopsAtTheEnd) {
  struct Case {
    int32_t volume;
    uint32_t speed;
    uint32_t steps;
  };
  // The results fit volume * speed / 16 rounded down: 64 * 32 / 16 is 128, while 1 * 15 / 16 gives
  // 0 steps.
  for (const Case& c : {Case{64, 16, 64}, Case{64, 32, 128}, Case{1, 15, 0}}) {
    SetWord(sym::CueSlots, static_cast<uint32_t>(c.volume), 3);
    Call(sym::FadeOutSlot0, c.speed);
    EXPECT_EQ(SlotWord(0, 4), c.steps) << c.volume << " " << c.speed;
    EXPECT_EQ(SlotWord(0, 5), c.steps);
  }

  Call(sym::PlayCueInSlot, 0u, 7u, 100, 0u);
  // Four steps left of four in total. Sixteen ticks take one step, so the level goes from 1.0 to
  // 3/4, 2/4 and 1/4, and the fourth step destroys the cue.
  SetWord(sym::CueSlots, 4, 4);
  SetWord(sym::CueSlots, 4, 5);
  std::vector<float> volumes;
  for (int step = 0; step < 3; ++step) {
    ClearCalls();
    Tick(16);
    const auto levels = CallsOf(cues_[0], kSetMatrix);
    ASSERT_EQ(levels.size(), 1u) << step;
    volumes.push_back(std::bit_cast<float>(Peek<uint32_t>(static_cast<uint32_t>(levels[0].r[3]))));
  }
  EXPECT_FLOAT_EQ(volumes[0], 0.75f);
  EXPECT_FLOAT_EQ(volumes[1], 0.50f);
  EXPECT_FLOAT_EQ(volumes[2], 0.25f);
  Tick(16);
  EXPECT_EQ(CallsOf(cues_[0], kDestroy).size(), 1u);
  EXPECT_EQ(SlotWord(0, 0), 0u);
}

TEST_F(CueSlotTest, TheTickRunsItsHookAndNothingWithoutAnEngine) {
  const uint32_t hook = NewRoutine();
  SetWord(sym::SoundTickHook, hook, 0);
  // Word 1 after the hook's address is the argument it is called with.
  SetWord(sym::SoundTickHook, 0x99, 1);
  Tick(1);
  ASSERT_EQ(CallsTo(hook), 1u);
  EXPECT_EQ(calls().back().r[0], 0x99u);
  Call(sym::InstallSoundTickHook);
  EXPECT_EQ(WordAt(sym::SoundTickHook), Addr(sym::SoundRingStep));

  Call(sym::ShutdownCueSlots);
  EXPECT_EQ(WordAt(sym::SoundEngineWord), 0u);
  EXPECT_EQ(WordAt(sym::SoundLockWord), 0u);
  EXPECT_EQ(WordAt(sym::SoundBankRecords, 1), 0u);
  const uint32_t count = WordAt(sym::SoundTickCount);
  Tick(1);
  EXPECT_EQ(WordAt(sym::SoundTickCount), count);
  // The request records are kept without an engine.
  SetWord(sym::SlotRequests, 1, 3);
  // Slot 9 is masked to its low three bits, giving slot 1, whose request starts at word 3.
  Call(sym::StopSoundInSlot, 9u);
  EXPECT_EQ(WordAt(sym::SlotRequests, 3), 0u);
}

TEST_F(CueSlotTest, TheFrontEndsMaskTheirArgumentsAndKeepTheRequests) {
  SetWord(sym::CueTable, 0, 255 * 2);
  SetWord(sym::CueTable, 4, 255 * 2 + 1);
  // The slot wraps to 1, and sound and volume keep their low byte, 255. The last argument is
  // stored whole in the request.
  Call(sym::PlaySoundInSlot, 9u, 0x1FFu, 0x1FFu, 0x42u);
  EXPECT_EQ(SlotWord(1, 3), 255u);
  EXPECT_EQ(WordAt(sym::SlotRequests, 3), 1u);
  EXPECT_EQ(WordAt(sym::SlotRequests, 4), 255u);
  EXPECT_EQ(WordAt(sym::SlotRequests, 5), 0x42u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSlotRequest, 1u), Addr(sym::SlotRequests) + 12);
  EXPECT_EQ(WordAt(sym::SlotRequests, 3), 1u);
  // The engine stopped the cue: the record is cleared when asked for.
  SetWord(sym::CueSlots, 0, 1 * 6 + 1);
  Call<uint32_t>(sym::GetSlotRequest, 1u);
  EXPECT_EQ(WordAt(sym::SlotRequests, 3), 0u);

  const uint32_t record = Alloc(4);
  Poke<uint16_t>(record, 7);
  Poke<int16_t>(record + 2, -5);
  Call(sym::PlaySlot0FromRecord, record);
  // The record's signed volume is halved toward zero: -5 gives -2, where an arithmetic shift would
  // give -3.
  EXPECT_EQ(static_cast<int32_t>(SlotWord(0, 3)), -2);
  EXPECT_EQ(WordAt(sym::SlotRequests, 1), 7u);
  Call(sym::StopAllSounds);
  EXPECT_EQ(SlotWord(0, 0), 0u);
  EXPECT_EQ(WordAt(sym::SlotRequests, 0), 0u);
}

// The callback channel's records are the cue slots and their requests: the
// page sequence's hand-overs stop the cues the slots hold.
TEST_F(CueSlotTest, TheChannelHandOversStopTheSlotsCues) {
  UseModuleRoutine(sym::StopAllSounds);
  Call(sym::PlaySoundInSlot, 2u, 7u, 100u, 0u);
  Call(sym::PlaySoundInSlot, 5u, 7u, 100u, 0u);
  ASSERT_EQ(cues_.size(), 2u);
  // The channel block is the same memory as the cue slots, with the same six-word stride.
  EXPECT_EQ(WordAt(sym::CallbackChannelBlock, 2 * 6), cues_[0]);
  EXPECT_EQ(WordAt(sym::HostChannelRequests, 2 * 3 + 1), 7u);

  Call(sym::SendChannelTripleNoWait, 10u);  // the channel's low three bits
  EXPECT_EQ(CallsOf(cues_[0], kDestroy).size(), 1u);
  EXPECT_EQ(SlotWord(2, 0), 0u);
  EXPECT_EQ(WordAt(sym::HostChannelRequests, 2 * 3), 0u);
  EXPECT_EQ(SlotWord(5, 0), cues_[1]);

  Call(sym::SendChannelLoop);
  EXPECT_EQ(CallsOf(cues_[1], kDestroy).size(), 1u);
  EXPECT_EQ(SlotWord(5, 0), 0u);
  EXPECT_EQ(WordAt(sym::HostChannelRequests, 5 * 3), 0u);
}

TEST_F(CueSlotTest, ResolvingStopsAtTheFirstUnusableRow) {
  OnSlot(bank_, kCueIndex, [](PPCContext& c, uint8_t*) { c.r3 = 40; });
  for (uint32_t row = 0; row < 157; ++row) {
    // Row 10 carries id 3 instead of its own number, which makes it unusable; rows before it still
    // resolve and row 11 is not reached.
    SetWord(sym::CueNameList, row == 10 ? 3 : row, row * 3);
    SetWord(sym::CueNameList, 0, row * 3 + 1);
  }
  EXPECT_EQ(Call<uint32_t>(sym::ResolveCueTable), 0u);
  EXPECT_EQ(WordAt(sym::CueTable, 9 * 2 + 1), 40u);
  EXPECT_EQ(WordAt(sym::CueTable, 11 * 2 + 1), 0xFFFFu);
  SetWord(sym::CueNameList, 10, 10 * 3);
  EXPECT_EQ(Call<uint32_t>(sym::ResolveCueTable), 1u);
}

}  // namespace
}  // namespace orvane::module
