/*
 * Drives the two effect arrays in an owner's work area through their add, update, draw and clear
 * routines, then reads the raw record words back. Array A holds drifts (kind 0) and orbits (kind
 * 1), which fire bullets; array B holds ring bursts. Adding takes a free slot after the stored
 * last index and raises the count, an update that ends a record zeroes its state word and lowers
 * the count, and drawing shows what those steps left. Doubles replace the two fire routines, so
 * shots are seen through shots_ and last_template_. With the last index at 0, the first record
 * added is number 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Byte offsets into the owner's work area. Each array takes 12296 bytes, so B begins where A ends:
// 1884 + 12296 = 14180.
constexpr uint32_t kArrayA = 1884, kArrayB = 14180;
// Offsets from an array's start: 128 records of 96 bytes fill 12288 bytes, then come the last
// index taken and the live count.
constexpr uint32_t kLast = 12288, kCount = 12292;
constexpr uint32_t kFireHold = 26496;

// The owner's two effect arrays and the doubles of the bullet routines.
class EffectArrayTest : public EnemyTest {
 protected:
  EffectArrayTest() {
    for (const bool basic : {true, false}) {
      const CodeSymbol s = basic ? sym::FireEnemyBulletBasic : sym::FireEnemyBulletChecked;
      RegisterRoutine(ThisImage(), s, [this, basic](PPCContext& c, uint8_t*) {
        shots_.push_back({static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r7),
                          static_cast<uint32_t>(c.r8), frame_});
        // Only the basic routine's r9 is read as a template. Its 18 words are copied during the
        // call, because the caller may build them on its stack, and each basic shot overwrites the
        // copy before it.
        if (basic) {
          for (uint32_t i = 0; i < 18; ++i)
            last_template_[i] = Peek<uint32_t>(static_cast<uint32_t>(c.r9) + 4 * i);
        }
      });
    }
  }
  uint32_t Record(uint32_t array, uint32_t index, uint32_t offset) {
    return WorkWord(array + 96 * index + offset);
  }
  void SetRecord(uint32_t array, uint32_t index, uint32_t offset, uint32_t value) {
    SetWorkWord(array + 96 * index + offset, value);
  }
  // The fixed 77 is the layer: it lands in the record's word 52 and comes back as the layer of a
  // drawn drift.
  void AddA(uint32_t kind, int32_t x, int32_t y, uint32_t angle, int32_t speed, int32_t extra) {
    Call(sym::AddWorkArrayARecord, object_, kind, x, y, 77u, angle, speed, extra);
  }
  // The table has 512 entries to a full turn, so the mask wraps any angle, negative ones included
  // once unsigned. Adding 128, a quarter turn, gives the cosine.
  int32_t Sin(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }

  struct Shot {
    uint32_t kind, parameter, angle;
    int frame;
  };
  std::vector<Shot> shots_;
  uint32_t last_template_[18] = {};
  // Doubles as the loop counter in the firing test, so that each logged shot carries the index of
  // the update that fired it.
  int frame_ = 0;
};

TEST_F(EffectArrayTest, AddingProbesFromTheSlotAfterTheLastOneAndWraps) {
  struct Case {
    const char* name;
    int32_t count;
    uint32_t last;
    std::vector<uint32_t> live;  // records already live
    int32_t taken;               // the index taken, -1 for none
    uint32_t last_after;
  };
  const Case cases[] = {
      {"next slot", 0, 5, {}, 6, 6},
      {"wraps from 127 to 0", 1, 127, {}, 0, 0},
      {"skips live records", 2, 3, {4, 5}, 6, 6},
      {"full count changes nothing", 128, 9, {}, -1, 9},
  };
  for (const Case& k : cases) {
    for (uint32_t array : {kArrayA, kArrayB}) {
      // Clears the records together with the last index and the count, so no case inherits the
      // slot position of the one before.
      std::memset(HostOf(work_ + array), 0, 12296);
      SetWorkWord(array + kCount, static_cast<uint32_t>(k.count));
      SetWorkWord(array + kLast, k.last);
      for (uint32_t i : k.live) SetRecord(array, i, 0, 1);
      if (array == kArrayA) {
        AddA(0, 0, 0, 0, 1, 0);
      } else {
        Call(sym::AddWorkArrayBRecord, object_, 0, 0, 64);
      }
      EXPECT_EQ(WorkWord(array + kLast), k.last_after) << k.name;
      const bool taken = k.taken >= 0;
      EXPECT_EQ(WorkWord(array + kCount), static_cast<uint32_t>(k.count + (taken ? 1 : 0)))
          << k.name;
      // A refused add has index -1, which must not reach the unsigned cast below.
      if (taken) {
        EXPECT_EQ(Record(array, static_cast<uint32_t>(k.taken), 0), 1u) << k.name;
      }
    }
  }
}

TEST_F(EffectArrayTest, AFailedSearchLeavesTheLastIndexAtTheLastSlotExamined) {
  // All 128 records are live while the count says 100, so the add passes the count check and has
  // to search. From 40 it examines 41 to 127, then 0 to 40, and stops where it began with the
  // count unchanged.
  for (uint32_t i = 0; i < 128; ++i) SetRecord(kArrayA, i, 0, 1);
  SetWorkWord(kArrayA + kCount, 100);
  SetWorkWord(kArrayA + kLast, 40);
  AddA(0, 0, 0, 0, 1, 0);
  EXPECT_EQ(WorkWord(kArrayA + kLast), 40u);
  EXPECT_EQ(WorkWord(kArrayA + kCount), 100u);
}

TEST_F(EffectArrayTest, AnOrbitStartsWithItsTimersAndARandomPhase) {
  SetWord(sym::RandomSeed, 1);
  AddA(1, 0x100000, 0x200000, 300, 2000, 45);
  // One step of the random generator, worked out here on its own; the phase is the low six bits of
  // the seed's upper half, 0 to 63.
  const uint32_t seed = 1u * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  const uint32_t r = 1;  // the slot after last index 0
  EXPECT_EQ(Record(kArrayA, r, 36), (seed >> 16) & 63);
  EXPECT_EQ(Record(kArrayA, r, 32), 2000u);
  EXPECT_EQ(Record(kArrayA, r, 68), 45u);
  EXPECT_EQ(Record(kArrayA, r, 40), 32u);
  EXPECT_EQ(Record(kArrayA, r, 80), 144u);
  EXPECT_EQ(Record(kArrayA, r, 92), 300u);
  EXPECT_EQ(Record(kArrayA, r, 28), 300u);
  EXPECT_EQ(Record(kArrayA, r, 52), 77u);
  // An unknown kind is live with only its state and kind.
  AddA(5, 1, 2, 3, 4, 5);
  EXPECT_EQ(Record(kArrayA, 2, 0), 1u);
  EXPECT_EQ(Record(kArrayA, 2, 4), 5u);
  EXPECT_EQ(Record(kArrayA, 2, 12), 0u);
}

TEST_F(EffectArrayTest, ADriftLivesThirtyTwoUpdatesAndDriftsWithTheScrollUnlessPaused) {
  struct Case {
    uint32_t paused;
    int32_t drift;  // x moved per update beyond the heading
  };
  // The heading moves the drift even while paused; only the scroll's 0x8000 per update drops out.
  for (const Case& k : {Case{0, 0x8000}, Case{1, 0}}) {
    std::memset(HostOf(work_ + kArrayA), 0, 12296);
    SetWord(sym::ModulePauseWord, k.paused);
    SetGameWord(208 + 4, 0x8000);  // the word GetLayerStep(1) reads
    AddA(0, 0, 0, 128, 2, 3);      // heading +x, 2 units of the table a frame
    int updates = 0;
    // The limit of 100 keeps a record that fails to end from hanging the test.
    while (Record(kArrayA, 1, 0) == 1 && updates < 100) {
      Call(sym::UpdateWorkArrayA, object_);
      ++updates;
    }
    EXPECT_EQ(updates, 32) << k.paused;
    EXPECT_EQ(static_cast<int32_t>(Record(kArrayA, 1, 12)), 32 * (2 * Sin(128) + k.drift))
        << k.paused;
    EXPECT_EQ(WorkWord(kArrayA + kCount), 0u);
  }
}

TEST_F(EffectArrayTest, AnOrbitFiresItsElevenFramePatternOnceItsDelayHasRunOut) {
  SetWord(sym::EmitterShotSpeed, 10);
  SetWorkWord(8, 0x500000);
  SetWorkWord(12, 0x900000);
  AddA(1, 0, 0, 0, 4000, 30);  // d = 2 units a frame
  std::vector<int> fired;
  // The delay of 144 uses up updates 0 to 143, so the pattern's first frame is frame_ 144, the
  // 145th update. Eleven more updates cover the whole pattern once.
  for (frame_ = 0; frame_ < 144 + 11; ++frame_) Call(sym::UpdateWorkArrayA, object_);
  for (const Shot& s : shots_) fired.push_back(s.frame - 144);
  EXPECT_EQ(fired, (std::vector<int>{0, 2, 4, 8}));
  ASSERT_EQ(shots_.size(), 4u);
  EXPECT_EQ(shots_[0].kind, 134u);
  EXPECT_EQ(shots_[0].parameter, static_cast<uint32_t>(32 - 10));
  // The turn rate is the extra argument over 15, here 30 / 15 = 2, so after 145 updates the angle
  // is 290. The shot adds 128 times the rate: 290 + 256 = 546, which is passed on without wrapping
  // to 512.
  const uint32_t a0 = (2 * 145) & 511;  // the orbit angle on the 145th update
  EXPECT_EQ(shots_[0].angle, a0 + 128 * 2);
  EXPECT_EQ(shots_[1].kind, 132u);
  EXPECT_EQ(shots_[1].angle, ((2 * 147) & 511) + 256 * 2);
  // The spread shots' template: the pattern's words, the rest zero.
  EXPECT_EQ(last_template_[2], 1u);
  EXPECT_EQ(last_template_[3], 16u);
  EXPECT_EQ(last_template_[5], static_cast<uint32_t>(10 - 40));
  EXPECT_EQ(last_template_[8], 72u);
  EXPECT_EQ(static_cast<int32_t>(last_template_[17]), 30 / -3);
  // Placed on its old radius around the point above the owner's.
  const uint32_t a = Record(kArrayA, 1, 28);
  // An update places the orbit first and then takes 4 off the radius, so the 4 is added back to
  // get the radius that was used. The angle is the one already turned. After 155 updates the
  // stored radius is 4000 - 620 = 3380, and the placing used 3384.
  const int32_t radius = static_cast<int32_t>(Record(kArrayA, 1, 32)) + 4;
  EXPECT_EQ(static_cast<int32_t>(Record(kArrayA, 1, 12)),
            0x500000 + static_cast<int32_t>(static_cast<uint32_t>(radius * Sin(a)) << 2));
}

TEST_F(EffectArrayTest, TheFireHoldAndASlowTurnRate) {
  AddA(1, 0, 0, 100, 4000, 14);  // below 15: no turn
  // Zeroing the delay word makes the record ready to fire on its next update.
  SetRecord(kArrayA, 1, 80, 0);
  SetWorkWord(kFireHold, 1);
  Call(sym::UpdateWorkArrayA, object_);
  EXPECT_TRUE(shots_.empty());
  // The pattern's position must stay at 0 under the hold, so that the first shot is postponed and
  // not lost: it comes on the first update after the hold is lifted.
  EXPECT_EQ(Record(kArrayA, 1, 84), 0u);
  SetWorkWord(kFireHold, 0);
  Call(sym::UpdateWorkArrayA, object_);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].angle, 100u);
  EXPECT_EQ(Record(kArrayA, 1, 28), 100u);
}

TEST_F(EffectArrayTest, TheSpreadShotTemplateCarriesNoStackContents) {
  AddA(1, 0, 0, 0, 4000, 30);
  SetRecord(kArrayA, 1, 80, 0);
  // Fills the stack with junk first, so a template word the routine forgot to set would show up as
  // nonzero.
  DirtyStack();
  Call(sym::UpdateWorkArrayA, object_);
  ASSERT_EQ(shots_.size(), 1u);
  for (uint32_t i : {0u, 1u, 7u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u})
    EXPECT_EQ(last_template_[i], 0u) << i;
}

TEST_F(EffectArrayTest, AnOrbitEndsBelowRadiusFourAfterItsLastShot) {
  // Radius 7 drops to 3 in a single update, which ends the record, yet the shot due in that update
  // is still fired.
  AddA(1, 0, 0, 0, 7, 0);
  SetRecord(kArrayA, 1, 80, 0);
  Call(sym::UpdateWorkArrayA, object_);
  EXPECT_EQ(Record(kArrayA, 1, 0), 0u);
  EXPECT_EQ(shots_.size(), 1u);
  EXPECT_EQ(WorkWord(kArrayA + kCount), 0u);
}

TEST_F(EffectArrayTest, AnOrbitFadesWithItsRadiusAndRampsItsColour) {
  AddA(1, 0, 0, 0, 520, 0);
  // A long delay keeps firing out of the way while the radius shrinks.
  SetRecord(kArrayA, 1, 80, 1000);
  Call(sym::UpdateWorkArrayA, object_);  // radius 516: full level
  EXPECT_EQ(Record(kArrayA, 1, 48), 255u);
  EXPECT_EQ(Record(kArrayA, 1, 88), 1u);
  Call(sym::UpdateWorkArrayA, object_);  // radius 512
  Call(sym::UpdateWorkArrayA, object_);  // radius 508
  // The level is half the radius, held at 255: 516 and 512 give the full 255, and 508 gives 254.
  EXPECT_EQ(Record(kArrayA, 1, 48), 254u);
  EXPECT_EQ(Record(kArrayA, 1, 40), 31u);
}

TEST_F(EffectArrayTest, ClearingFreesOnlyLiveRecordsAndZeroesTheCount) {
  SetRecord(kArrayA, 3, 0, 1);
  // State 2 is neither free nor live; clearing has to leave it alone, while the count goes to 0
  // whatever it held.
  SetRecord(kArrayA, 4, 0, 2);
  SetWorkWord(kArrayA + kCount, 7);
  Call(sym::ClearWorkArrayA, object_);
  EXPECT_EQ(Record(kArrayA, 3, 0), 0u);
  EXPECT_EQ(Record(kArrayA, 4, 0), 2u);
  EXPECT_EQ(WorkWord(kArrayA + kCount), 0u);
}

TEST_F(EffectArrayTest, ADriftIsDrawnAsTheBaseSpriteAtItsFrameOffset) {
  const uint32_t offsets = Addr(sym::BodyFrameOffsets);
  // Each frame has a pair of signed bytes, x then y, in whole pixels of 0x10000. Frame 3 reads
  // bytes 6 and 7: x moves by -2 pixels to 0x100000 - 0x20000, y by 5 to 0x250000.
  Poke<uint8_t>(offsets + 2 * 3, 0xFE);  // -2
  Poke<uint8_t>(offsets + 2 * 3 + 1, 5);
  AddA(0, 0x100000, 0x200000, 0, 0, 3);
  Call(sym::DrawWorkArrayA, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 39094u + 3);
  EXPECT_EQ(drawn_[0].x, 0x100000 - 0x20000);
  EXPECT_EQ(drawn_[0].y, 0x250000);
  EXPECT_EQ(drawn_[0].layer, 77u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02210000u | (63u << 8));
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 1u);
}

TEST_F(EffectArrayTest, AnOrbitIsDrawnOnlyInsideItsBand) {
  struct Case {
    int32_t x, y, scroll;
    bool drawn;
  };
  // X and Y in the notes are the record's position plus 0x180000. For y = 0x1300000, Y is
  // 0x1480000, and less 0x300000 that leaves 0x1180000, inside the band. The pairs one unit apart
  // pin the lower edges as exclusive.
  const Case cases[] = {
      {0, 0, 0, true},          {0, -0x180000, 0, false},         // Y = 0 is outside
      {0, -0x17FFFF, 0, true},  {0, 0x1300000, 0, true},          // Y - 0x300000 = 0x1180000
      {0, 0x1580000, 0, false},                                   // Y - 0x300000 = 0x1400000
      {-0x400000, 0, 0, false},                                   // X = -0x280000
      {-0x3FFFFF, 0, 0, true},  {0x1000000, 0, 0x480000, false},  // the scroll word moves the band
      {0x1000000, 0, 0, true},
  };
  Poke<uint32_t>(object_ + 100, 0);  // layer 0 - 1 counts as 0
  for (const Case& k : cases) {
    std::memset(HostOf(work_ + kArrayA), 0, 12296);
    drawn_.clear();
    SetGameWord(224, static_cast<uint32_t>(k.scroll));
    AddA(1, k.x, k.y, 0, 2000, 0);
    SetRecord(kArrayA, 1, 88, 0x40);
    Call(sym::DrawWorkArrayA, object_);
    EXPECT_EQ(drawn_.size(), k.drawn ? 2u : 0u) << k.x << " " << k.y;
    // The size is tested again because a failed EXPECT does not stop the test, and indexing a
    // short list would crash it.
    if (k.drawn && drawn_.size() == 2) {
      EXPECT_EQ(drawn_[0].id, 372u + 40);
      // The orbit is two sprites sharing one level of 255, a third (85) on the first and two
      // thirds (170) on the second. Only the first takes the ramp: with 0x40 in word 88 its red is
      // 0x40 and its green and blue are 255 - 64 = 0xBF.
      EXPECT_EQ(Header(drawn_[0]) & 0xFF00, (255u / 3) << 8);
      EXPECT_EQ(Colour(drawn_[0]), 0x0040BFBFu);
      EXPECT_EQ(Header(drawn_[1]) & 0xFF00, (2u * 255 / 3) << 8);
      EXPECT_EQ(Colour(drawn_[1]), kEntryColour);
    }
  }
}

TEST_F(EffectArrayTest, ARingBurstLivesFortyUpdatesAndHoldsItsLastFrame) {
  SetWord(sym::StageFrameCounter, 5);
  Call(sym::AddWorkArrayBRecord, object_, 0x100000, 0x200000, 1000);
  // The rotation starts at twice the stage frame counter, 5 giving 10.
  EXPECT_EQ(Record(kArrayB, 1, 64), 10u);
  EXPECT_EQ(Record(kArrayB, 1, 48), 79u);
  int updates = 0;
  while (Record(kArrayB, 1, 0) == 1 && updates < 100) {
    Call(sym::UpdateWorkArrayB, object_);
    ++updates;
  }
  EXPECT_EQ(updates, 40);
  EXPECT_EQ(Record(kArrayB, 1, 56), 10u);  // a frame every 4 updates
  EXPECT_EQ(WorkWord(kArrayB + kCount), 0u);
  // A small burst ends when its size goes negative; the frame stops at 16.
  Call(sym::AddWorkArrayBRecord, object_, 0, 0, 6);
  Call(sym::UpdateWorkArrayB, object_);
  EXPECT_EQ(Record(kArrayB, 2, 0), 1u);
  Call(sym::UpdateWorkArrayB, object_);
  EXPECT_EQ(Record(kArrayB, 2, 0), 0u);
  EXPECT_EQ(Record(kArrayB, 2, 36), 0u);
  SetRecord(kArrayB, 3, 0, 1);
  SetRecord(kArrayB, 3, 48, 200);
  SetRecord(kArrayB, 3, 36, 2000);
  SetRecord(kArrayB, 3, 56, 16);
  SetWorkWord(kArrayB + kCount, 1);
  Call(sym::UpdateWorkArrayB, object_);
  EXPECT_EQ(Record(kArrayB, 3, 56), 16u);
}

TEST_F(EffectArrayTest, ARingBurstDrawsTwoCounterRotatingRings) {
  SetWord(sym::StageFrameCounter, 8);  // rotation 16
  Call(sym::AddWorkArrayBRecord, object_, 0x100000, 0x200000, 100);
  SetRecord(kArrayB, 1, 56, 3);
  Call(sym::DrawWorkArrayB, object_);
  ASSERT_EQ(drawn_.size(), 32u);
  // The two lists are split by sprite, not by ring: each point is drawn once with either sprite. A
  // list holds 16 entries, eight points 64 table steps apart on the ring of radius 90, then eight
  // on the ring of radius 60. Index 1 and index 9 are therefore the same point on the two rings,
  // turned by +16 and -16.
  const auto outer = DrawnWithIds(419 - 3, 1);
  const auto inner = DrawnWithIds(404 - 3, 1);
  ASSERT_EQ(outer.size(), 16u);
  ASSERT_EQ(inner.size(), 16u);
  // Point 1 of the outer ring, then point 1 of the inner ring.
  EXPECT_EQ(outer[1].x, 0x100000 + Sin(64 + 16) * 90);
  EXPECT_EQ(outer[1].y, 0x200000 + Sin(64 + 16 + 128) * 90);
  EXPECT_EQ(outer[9].x, 0x100000 + Sin(64 - 16) * 60);
  EXPECT_EQ(outer[1].layer, 214u);
  EXPECT_EQ(Colour(outer[1]), 0x0000FF00u);
  EXPECT_EQ(inner[1].layer, 215u);
  EXPECT_EQ(Colour(inner[1]), 0x00FFFFFFu);
  EXPECT_EQ(Header(inner[1]), kEntryHeader | 0x02210000u | (79u << 8));
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 32u);
}

TEST_F(EffectArrayTest, ASpriteThatIsNotDrawnIsNeitherMarkedNorCounted) {
  draw_fails_ = true;
  Call(sym::AddWorkArrayBRecord, object_, 0, 0, 100);
  Call(sym::DrawWorkArrayB, object_);
  // The drawing double logs the call even when it reports failure, so all 32 attempts appear while
  // the tally stays at 0.
  EXPECT_EQ(drawn_.size(), 32u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 0u);
}

}  // namespace
}  // namespace orvane::module
