/*
 * Checks how sound requests reach slot 0 and how the slots are stopped. The fixture replaces the
 * slot routines: a lookup hands out one of eight 12-byte requests in test memory, a stop marks its
 * slot as no longer playing, and the play calls are recorded. Tests set a slot up with Plays, call
 * a request routine, then compare the recorded arguments with the request words left behind.
 */
#include <gtest/gtest.h>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Eight slot requests and which slots play, kept by the test: a request of a
// slot that no longer plays reads cleared.
class Slot0RequestTest : public ModuleTest {
 protected:
  Slot0RequestTest() {
    requests_ = Alloc(96);
    RegisterRoutine(ThisImage(), sym::GetSlotRequest, [this](PPCContext& c, uint8_t*) {
      const uint32_t slot = static_cast<uint32_t>(c.r3) & 7;
      // A stopped slot's words are cleared at its next lookup, not by the stop itself.
      if (!playing_[slot]) {
        for (uint32_t i = 0; i < 12; i += 4) Poke<uint32_t>(requests_ + 12 * slot + i, 0);
      }
      c.r3 = requests_ + 12 * slot;
    });
    RegisterRoutine(ThisImage(), sym::StopCueSlot,
                    [this](PPCContext& c, uint8_t*) { playing_[c.r3 & 7] = false; });
    RegisterRoutine(ThisImage(), sym::PlayCueInSlot);
    RegisterRoutine(ThisImage(), sym::StopSoundInSlot);
  }
  void Plays(uint32_t slot, uint32_t sound) {
    playing_[slot] = true;
    Poke<uint32_t>(requests_ + 12 * slot, 1);
    Poke<uint32_t>(requests_ + 12 * slot + 4, sound);
  }
  // Reads memory directly, so unlike a lookup it doesn't clear the request of a stopped slot.
  uint32_t RequestWord(uint32_t slot, uint32_t word) {
    return Peek<uint32_t>(requests_ + 12 * slot + 4 * word);
  }

  uint32_t requests_ = 0;
  bool playing_[8] = {};
};

TEST_F(Slot0RequestTest, PlaysARecordInSlotZeroAtHalfItsLevel) {
  struct Case {
    int16_t level;
    int32_t volume;
  };
  // Halving rounds toward zero: -5 gives -2, where an arithmetic shift would give -3.
  for (const Case& k : {Case{100, 50}, Case{-5, -2}}) {
    ClearCalls();
    const uint32_t record = Alloc(4);
    Poke<int16_t>(record, 7);
    Poke<int16_t>(record + 2, k.level);
    Call(sym::RequestHostSound, record);
    ASSERT_EQ(CallsTo(Addr(sym::PlayCueInSlot)), 1u);
    EXPECT_EQ(calls().back().r[0], 0u);
    EXPECT_EQ(calls().back().r[1], 7u);
    EXPECT_EQ(static_cast<int32_t>(calls().back().r[2]), k.volume);
    EXPECT_EQ(RequestWord(0, 0), 1u);
    EXPECT_EQ(RequestWord(0, 1), 7u);
    EXPECT_EQ(RequestWord(0, 2), 0u);
  }
}

TEST_F(Slot0RequestTest, QuietPlayLeavesSlotZeroAlone) {
  Plays(0, 3);
  GameBlock(Addr(sym::PlayerBlock)).sound_hold() = 1;
  Call(sym::RequestSoundTableEntry20);
  EXPECT_EQ(CallsTo(Addr(sym::PlayCueInSlot)), 0u);
  EXPECT_EQ(RequestWord(0, 1), 3u);
}

TEST_F(Slot0RequestTest, TableEntryRoutinesPlayTheirEntry) {
  Poke<int16_t>(Addr(sym::SoundRequestTable) + 12 * 9, 33);
  Call(sym::RequestSoundTableEntry9);
  EXPECT_EQ(calls().back().r[1], 33u);
  // The stage scripts' sound call plays its own fixed record.
  Poke<int16_t>(Addr(sym::HostSoundCueRequest), 41);
  Poke<int16_t>(Addr(sym::HostSoundCueRequest) + 2, 90);
  Call(sym::HostSoundCue);
  EXPECT_EQ(calls().back().r[1], 41u);
  EXPECT_EQ(calls().back().r[2], 45u);
}

TEST_F(Slot0RequestTest, StopsEverySlotButSound64s) {
  for (bool engine : {true, false}) {
    SetWord(sym::SoundEngineWord, engine ? 1 : 0);
    Plays(0, 5);
    // Slot 2 is spared for the sound it holds, not for its number.
    Plays(2, 64);
    Plays(5, 9);
    Call(sym::StopAllSoundsExcept64);
    EXPECT_EQ(RequestWord(0, 1), 0u);
    EXPECT_EQ(RequestWord(5, 0), 0u);
    EXPECT_EQ(RequestWord(2, 1), 64u);
    // Slots are stopped through StopCueSlot when the engine word is set; without it the request
    // words are still cleared, but slot 0 stays marked as playing.
    EXPECT_EQ(playing_[0], !engine);
    EXPECT_TRUE(playing_[2]);
  }
}

}  // namespace
}  // namespace orvane::module
