/*
 * Drives the sound ring from a pushed command to the start or stop of a sound in one of eight cue
 * slots. The push routines write five-byte entries, and each call of the ring's step counts down
 * the guard words and handles at most one entry, choosing a slot by the entry's kind. The fixture
 * keeps the slots' requests itself, so a started sound changes what the next choice sees. Other
 * tests call the slot rules directly, without the ring.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sound/sound_ring.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Eight cue slots' requests kept by the test, served through GetSlotRequest;
// starting and stopping a slot's sound update them as the cue slots do.
class SoundTest : public ModuleTest {
 protected:
  SoundTest() {
    // Each slot has three words: requested, sound and priority, at offsets 0, 4 and 8.
    requests_ = Alloc(8 * 12);
    RegisterRoutine(ThisImage(), sym::GetSlotRequest,
                    [this](PPCContext& c, uint8_t*) { c.r3 = requests_ + 12 * (c.r3 & 7); });
    RegisterRoutine(ThisImage(), sym::StopSoundInSlot, [this](PPCContext& c, uint8_t*) {
      Busy(static_cast<uint32_t>(c.r3), 0, 0, 0);
    });
    // Both play routines share this handler, and Played tells them apart by address. The slot is
    // masked to 0 through 7 as in the lookup, and the volume in r5 is not kept because a request
    // has no word for it.
    const auto play = [this](PPCContext& c, uint8_t*) {
      Busy(static_cast<uint32_t>(c.r3) & 7, 1, static_cast<uint32_t>(c.r4),
           static_cast<uint32_t>(c.r6));
    };
    RegisterRoutine(ThisImage(), sym::PlaySoundInSlot, play);
    RegisterRoutine(ThisImage(), sym::PlaySoundInSlotMarked, play);
    Call(sym::ResetSoundRing);
  }
  void Busy(uint32_t slot, uint32_t requested, uint32_t sound, uint32_t priority) {
    Poke<uint32_t>(requests_ + 12 * slot, requested);
    Poke<uint32_t>(requests_ + 12 * slot + 4, sound);
    Poke<uint32_t>(requests_ + 12 * slot + 8, priority);
  }
  void AllBusy(uint32_t priority) {
    // Slot 0 stays free on purpose: the searches start at slot 1, so a free slot 0 must not be
    // chosen. Each slot gets its own sound, 101 to 107, so that a sound number points to a single
    // slot.
    for (uint32_t slot = 1; slot < 8; ++slot) Busy(slot, 1, 100 + slot, priority);
  }
  // The sounds started, as (slot, sound, volume, priority).
  std::vector<std::array<uint32_t, 4>> Played(CodeSymbol routine = sym::PlaySoundInSlot) {
    // Values are kept as passed, so a slot can be above 7 here although the handler masks it.
    std::vector<std::array<uint32_t, 4>> out;
    for (const auto& call : calls()) {
      if (call.address != Addr(routine)) continue;
      out.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                     static_cast<uint32_t>(call.r[2]), static_cast<uint32_t>(call.r[3])});
    }
    return out;
  }
  std::vector<uint8_t> EntryBytes(uint32_t index) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < 5; ++i)
      out.push_back(Peek<uint8_t>(Addr(sym::SoundCommandRing) + 5 * index + i));
    return out;
  }
  void Step() { Call(sym::SoundRingStep); }

  using Played4 = std::vector<std::array<uint32_t, 4>>;
  uint32_t requests_ = 0;
};

TEST_F(SoundTest, APushedCommandStartsAtTheNextStep) {
  Call(sym::PushSoundCommand, 6u, 220u, 135u, 254u);
  EXPECT_EQ(EntryBytes(0), (std::vector<uint8_t>{220, 2, 135, 254, 6}));
  EXPECT_EQ(WordAt(sym::SoundRingWriteIndex), 1u);
  Step();
  EXPECT_EQ(Played(), (Played4{{6, 220, 135, 254}}));
  EXPECT_EQ(WordAt(sym::SoundRingReadIndex), 1u);
  // The read index has caught up with the write index, so this step finds nothing to start.
  Step();
  EXPECT_EQ(Played().size(), 1u);
}

TEST_F(SoundTest, StoresLowBytesAndWrapsAtTheRingsEnd) {
  // With both indices at 127 the ring is empty and the next push uses its last entry.
  SetWord(sym::SoundRingWriteIndex, 127);
  SetWord(sym::SoundRingReadIndex, 127);
  // Each argument is cut to one byte: slot 0x109 becomes 9 and sound 0x1FF becomes 255. The step
  // passes slot 9 on without reducing it to 1.
  Call(sym::PushSoundCommandB, 0x109u, 0x1FFu, 10u, 1u);
  EXPECT_EQ(EntryBytes(127), (std::vector<uint8_t>{255, 1, 10, 1, 9}));
  EXPECT_EQ(WordAt(sym::SoundRingWriteIndex), 0u);
  Step();
  EXPECT_EQ(Played(), (Played4{{9, 255, 10, 1}}));
  EXPECT_EQ(WordAt(sym::SoundRingReadIndex), 0u);
}

TEST_F(SoundTest, ExecutesOneCommandPerStepInPushOrder) {
  Call(sym::PushSoundCommand, 1u, 1u, 1u, 1u);
  Call(sym::PushSoundCommand, 2u, 2u, 1u, 1u);
  Call(sym::PushSoundCommandD, 3u, 3u, 1u, 1u);
  Step();
  Step();
  EXPECT_EQ(Played(), (Played4{{1, 1, 1, 1}, {2, 2, 1, 1}}));
  Step();
  // The third command is started through the marked routine, which is why it is missing from the
  // list above.
  EXPECT_EQ(Played(sym::PlaySoundInSlotMarked), (Played4{{3, 3, 1, 1}}));
}

TEST_F(SoundTest, TheGuardWordHoldsCommandsButNotTheCountdowns) {
  SetWord(sym::SoundRepeatGuardA, 2);
  // An all-ones word still counts down by one, so it is not taken for a negative number and left
  // alone.
  SetWord(sym::SoundRepeatGuardD, 0xFFFFFFFF);
  Call(sym::PushSoundCommand, 1u, 1u, 1u, 1u);
  SetWord(sym::SoundRingGuardWord, 1);
  Step();
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 1u);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardD), 0xFFFFFFFEu);
  // The busy word has to be 0 again even when the guard word holds the command, since a push waits
  // for as long as it is set.
  EXPECT_EQ(WordAt(sym::SoundRingBusyWord), 0u);
}

// The item pickups set these two words and sound again only once they
// are 0: the ring's step counts them down.
TEST_F(SoundTest, TheStepCountsDownTheItemPickupsSoundWords) {
  SetWord(sym::PickupSoundGuard, 3);
  SetWord(sym::SoundCooldownWord, 2);
  Step();
  EXPECT_EQ(WordAt(sym::PickupSoundGuard), 2u);
  EXPECT_EQ(WordAt(sym::SoundCooldownWord), 1u);
}

TEST_F(SoundTest, AStopOfAHeldSoundStopsEveryCarrierOneStepAtATime) {
  SetWord(sym::HeldSoundFlags, 1, 1);
  Call(sym::PushSoundCommandE, 1u);
  const std::vector<uint8_t> bytes = EntryBytes(0);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1, bytes.end()),
            (std::vector<uint8_t>{4, 1, 74, 4}));
  // The flag falls when the stop is pushed, before a step has stopped anything.
  EXPECT_EQ(WordAt(sym::HeldSoundFlags, 1), 0u);
  Busy(0, 1, 5, 74);  // slot 0 is never looked at
  // Slots 2 and 5 carry different sounds and share priority 74, the one in the stop's entry; that
  // is what marks them as carriers.
  Busy(2, 1, 5, 74);
  Busy(5, 1, 6, 74);
  Step();
  EXPECT_EQ(Peek<uint32_t>(requests_ + 12 * 2), 0u);
  // The stop stays in the ring while it still finds carriers. Two carriers take two steps, and a
  // third step, finding none, moves the read index on.
  EXPECT_EQ(WordAt(sym::SoundRingReadIndex), 0u);
  Step();
  EXPECT_EQ(Peek<uint32_t>(requests_ + 12 * 5), 0u);
  Step();
  EXPECT_EQ(WordAt(sym::SoundRingReadIndex), 1u);
  EXPECT_EQ(Peek<uint32_t>(requests_), 1u);
}

TEST_F(SoundTest, AFullRingLooksEmpty) {
  // After 128 pushes the write index is back at 0, equal to the read index, which reads as empty.
  // At most 127 commands can therefore wait at once.
  for (int i = 0; i < 128; ++i) Call(sym::PushSoundCommand, 1u, 1u, 1u, 1u);
  Step();
  EXPECT_TRUE(Played().empty());
  // These two overwrite entries 0 and 1. The steps play them and then stop at index 2, so the 126
  // older entries beyond are not played.
  Call(sym::PushSoundCommand, 2u, 2u, 1u, 1u);
  Call(sym::PushSoundCommand, 3u, 3u, 1u, 1u);
  Step();
  Step();
  Step();
  EXPECT_EQ(Played(), (Played4{{2, 2, 1, 1}, {3, 3, 1, 1}}));
}

TEST_F(SoundTest, TheSlotRulesChooseAsTheirOrderSays) {
  struct Case {
    CodeSymbol start;
    uint32_t slot, sound, priority;
    uint32_t result;
    uint32_t played_slot;  // 0 = nothing played
  };
  // Slot 6 plays priority 50 and slot 3 sound 87 at 17; slots 1 and 2 are free.
  const auto setup = [this] {
    Busy(6, 1, 9, 50);
    Busy(3, 1, 87, 17);
    Busy(4, 1, 88, 200);
  };
  const Case cases[] = {
      {sym::StartSoundByPriority, 6, 1, 50, 1, 1},  // not strictly higher: first free
      {sym::StartSoundByPriority, 6, 1, 51, 1, 6},
      {sym::StartSoundPreferredSlot, 6, 1, 50, 1, 6},  // equal priority takes it
      {sym::StartSoundSameIdFirst, 4, 87, 17, 1, 3},   // restarts the same sound
      {sym::StartSoundPreferredSlot, 4, 87, 17, 1, 3},
      {sym::StartSoundPreferredSlot, 0, 1, 1, 0, 0},  // preferred 0 free: none
      {sym::StartSoundPreferredSlot, 8, 1, 1, 1, 0},  // preferred 8 reaches slot 0
  };
  for (const Case& k : cases) {
    // A started sound is written into the requests, so each case clears all the slots before
    // setting up its own.
    for (uint32_t slot = 0; slot < 8; ++slot) Busy(slot, 0, 0, 0);
    setup();
    ClearCalls();
    GuestContext c = Guest();
    EXPECT_EQ(c.Call<uint32_t>(k.start, k.slot, k.sound, 100u, k.priority), k.result)
        << k.slot << "/" << k.sound << "/" << k.priority;
    const Played4 played = Played();
    // The result decides whether a play is expected, not played_slot: in the last case 0 is a real
    // slot, reached as 8 & 7.
    if (k.result == 0) {
      EXPECT_TRUE(played.empty());
    } else {
      ASSERT_EQ(played.size(), 1u);
      EXPECT_EQ(played[0][0] & 7, k.played_slot);
    }
  }
}

TEST_F(SoundTest, AllBusyAtAHigherPriorityStartsNothing) {
  AllBusy(254);
  EXPECT_EQ(Call<uint32_t>(sym::StartSoundByPriority, 6u, 1u, 100u, 50u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::StartSoundSameIdFirst, 6u, 1u, 100u, 50u), 0u);
  // The ring's kind 0 falls back to the same-id rule, which finds slot 6's sound.
  Call(sym::PushSoundCommandC, 6u, 106u, 100u, 50u);
  Step();
  EXPECT_EQ(Played(), (Played4{{6, 106, 100, 50}}));
}

TEST_F(SoundTest, QuietPlayHalvesOrSilencesAllButSound64) {
  // Quiet play is the game block's sound hold, set while a recorded demo plays.
  GameBlock(Addr(sym::PlayerBlock)).sound_hold() = 1;
  // Under quiet play the start is refused while the sound byte is 0; once it is 1, volume 135 is
  // halved to 67.
  EXPECT_EQ(Call<uint32_t>(sym::StartSoundPreferredSlot, 1u, 5u, 135u, 1u), 0u);
  Poke<uint8_t>(Addr(sym::QuietPlaySoundByte), 1);
  EXPECT_EQ(Call<uint32_t>(sym::StartSoundPreferredSlot, 1u, 5u, 135u, 1u), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::StartSoundPreferredSlot, 2u, 64u, 135u, 1u), 1u);
  // Taken as signed, this volume is -16, and it is raised to 0 instead of passing through as a
  // huge number.
  EXPECT_EQ(Call<uint32_t>(sym::StartSoundPreferredSlot, 3u, 64u, 0xFFFFFFF0u, 1u), 1u);
  EXPECT_EQ(Played(), (Played4{{1, 5, 67, 1}, {2, 64, 135, 1}, {3, 64, 0, 1}}));
}

TEST_F(SoundTest, Sound64PlaysInTheSlotThePriorityRuleGives) {
  // Slot 7 already plays at 255, and an equal priority does not displace it, so the sound lands in
  // slot 1, the first free one. It starts at once, with no step of the ring.
  Busy(7, 1, 3, 255);
  Call(sym::PlaySound64Now);
  EXPECT_EQ(Played(), (Played4{{1, 64, 95, 255}}));
  AllBusy(255);
  ClearCalls();
  Call(sym::PlaySound64Now);
  EXPECT_TRUE(Played().empty());
}

}  // namespace
}  // namespace orvane::module
