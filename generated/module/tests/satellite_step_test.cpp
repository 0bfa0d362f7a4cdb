#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/satellite_fixture.h"

namespace orvane::module {
namespace {

using SatelliteStep = SatelliteTest;

// An emitter's one volley: each kind, level and player-state byte, with the
// base build's log and every other build's (which fire as for a set byte).
TEST_P(SatelliteStep, EmittersFireOneVolleyByKindLevelAndPlayerState) {
  struct Case {
    uint32_t kind, level;
    uint8_t state;
    std::vector<uint32_t> randoms;
    std::vector<std::string> base, others;
  };
  const std::string aim = "aim 60 40";
  const Case cases[] = {
      {9, 0, 0, {}, {aim, "checked 7 10 100 0"}, {aim, "checked 7 20 100 0"}},
      {9, 0, 1, {}, {aim, "checked 7 20 100 0"}, {aim, "checked 7 20 100 0"}},
      // The spread of level 1: aim + 2 * (R(40) - 20).
      {9, 1, 0, {30}, {aim, "checked 7 20 120 0"}, {aim, "checked 7 20 120 0"}},
      {9, 2, 1, {}, {aim, "bullet 7 20 40 9 24"}, {aim, "bullet 7 20 40 9 24"}},
      {9, 2, 0, {0}, {aim, "bullet 7 10 40 3 86"}, {aim, "bullet 7 20 40 9 24"}},
      {9, 2, 0, {2}, {aim}, {aim, "bullet 7 20 40 9 24"}},
      {9, 3, 1, {}, {aim}, {aim}},
      {10, 0, 0, {3}, {aim, "basic 144 -5 100 [1 3 3 255 0 1 16 2 2]"},
       {aim, "basic 144 -5 100 [1 3 3 255 0 1 16 2 2]"}},
      {14, 0, 0, {}, {aim, "bullet 18 -9 100 2 4"}, {aim, "bullet 18 -6 100 3 8"}},
      {14, 0, 1, {}, {aim, "bullet 18 -6 100 3 8"}, {aim, "bullet 18 -6 100 3 8"}},
      {14, 1, 0, {}, {"bullet 18 -16 40 5 32"}, {"bullet 18 -16 40 5 32"}},
      {14, 2, 0, {}, {"bullet 7 20 40 5 48"}, {"bullet 7 20 40 7 32"}},
      {14, 2, 1, {}, {"bullet 7 20 40 7 32"}, {"bullet 7 20 40 7 32"}},
      {14, 3, 1, {}, {}, {}},
      {15, 0, 0, {}, {"checked 18 -10 40 0"}, {"checked 18 0 40 0"}},
      {15, 0, 1, {}, {"checked 18 0 40 0"}, {"checked 18 0 40 0"}},
      // The ring starts at the nearest of 32 directions: (100 + 8) & 0x1F0.
      {15, 1, 0, {}, {aim, "checked 18 -28 96 3"}, {aim, "checked 18 -28 96 3"}},
      {15, 2, 1, {}, {aim, "checked 18 -28 96 3"}, {aim, "checked 18 -28 96 3"}},
  };
  SetWord(sym::EmitterShotSpeed, 5);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " level " << k.level << " state "
                                    << int{k.state});
    log_.clear();
    randoms_.assign(k.randoms.begin(), k.randoms.end());
    SetWorkWord(0x28, k.level);
    SetPlayerState(k.state);
    SetEntry(0, k.kind, 60, 40);
    SetEntryWord(0, 8, 0);
    SetEntryWord(0, 28, 40);   // direction, or the spread width
    SetEntryWord(0, 32, 20);   // the shots' speed
    SetEntryWord(0, 36, 24);   // one clock step from the volley
    SetEntryWord(0, 40, 0);
    SetEntryWord(0, 44, 3);
    SetEntryWord(0, 48, 0);
    SetEntryWord(0, 56, kAim);
    SetEntryWord(0, 64, 7);    // the bullet template
    Step();
    EXPECT_EQ(log_, base_build() ? k.base : k.others);
    // Fired or not, it holds its frame and fades out from here on.
    EXPECT_EQ(EntryWord(0, 8), 1);
    EXPECT_EQ(EntryWord(0, 36), 24);
    EXPECT_EQ(EntryWord(0, 48), 8);

    log_.clear();
    Step();
    EXPECT_EQ(EntryWord(0, 48), 0);
    EXPECT_EQ(EntryWord(0, 0), 0);
    EXPECT_TRUE(log_.empty());
  }
}

TEST_P(SatelliteStep, SkipsEntriesThatAreNotActiveOrOfAnUnknownKind) {
  struct Case {
    int32_t state;
    uint32_t kind;
  };
  for (const Case& k : {Case{2, 17}, Case{1, 18}, Case{0, 17}}) {
    SetEntry(5, k.kind, 100, 100);
    SetEntryWord(5, 0, k.state);
    SetEntryWord(5, 32, 4);
    Step();
    EXPECT_EQ(EntryWord(5, 0), k.state);
    EXPECT_EQ(EntryWord(5, 16), 100 * kUnit);
  }
}

TEST_P(SatelliteStep, ASlowingPieceLosesSpeedByItsBand) {
  SetEntry(0, 4, 120, 340);
  SetEntryWord(0, 28, 256);  // straight up
  SetEntryWord(0, 32, 20);
  SetEntryWord(0, 40, 0);
  SetEntryWord(0, 56, 100);
  const std::vector<int32_t> expected = {18, 18, 16, 16, 14, 14, 14, 14, 12, 12, 12, 12, 10, 10, 10};
  std::vector<int32_t> speeds;
  for (size_t f = 0; f < expected.size(); ++f) {
    Step();
    speeds.push_back(EntryWord(0, 32));
  }
  EXPECT_EQ(speeds, expected);
  EXPECT_EQ(EntryWord(0, 0), 1);
  // Frames: 1 a step below 19, 2 from 20 to 26 (speed 20 only in the first
  // step's move, already 18).
  EXPECT_EQ(EntryWord(0, 36), 15);
}

TEST_P(SatelliteStep, AThrownPieceBurstsIntoTwoRecordsAtItsBurstHeight) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    log_.clear();
    spawned_.clear();
    ring_full_ = full;
    SetEntry(0, 1, 80, 200);
    SetEntryWord(0, 8, 3);
    SetEntryWord(0, 32, 0);
    SetEntryWord(0, 52, 120);
    SetEntryWord(0, 76, 200 * kUnit);
    Step();
    const std::vector<std::string> expected = {"spawn 23 119", "spawn 23 121", "sound 6 124 60 50"};
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(EntryWord(0, 0), 0);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 16), 23u);
    ASSERT_EQ(spawned_.size(), full ? 0u : 2u);
    for (size_t k = 0; k < spawned_.size(); ++k) {
      EXPECT_EQ(Peek<uint32_t>(spawned_[k] + 100), 2u);
      EXPECT_EQ(Peek<uint32_t>(spawned_[k] + 140), k == 0 ? 208u : 128u);
    }
  }
}

TEST_P(SatelliteStep, AnOrbitingSlotFollowsItsEntryAndEndsAtTheBounds) {
  struct Case {
    int32_t slot;
    bool slot_valid;
  };
  for (const Case& k : {Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(k.slot);
    std::vector<uint32_t> slots;
    for (uint32_t o = 0x89B0; o < 0x89E0; o += 4) SetWorkWord(Area(o), 0x77);
    SetWorkWord(Area(0x89D0) + 4, 1);
    SetEntry(0, 13, 100, 121);
    SetEntryWord(0, 28, 256);  // up
    SetEntryWord(0, 32, 1);
    SetEntryWord(0, 64, k.slot);
    drift_ = 2 * kUnit;
    Step();
    EXPECT_EQ(EntryWord(0, 0), 0);
    EXPECT_EQ(EntryWord(0, 12), 102 * kUnit);
    if (k.slot_valid) {
      EXPECT_EQ(WorkWord(Area(0x89B8)), static_cast<uint32_t>(102 * kUnit));
      EXPECT_EQ(WorkWord(Area(0x89CC)), 0x78u);
      EXPECT_EQ(WorkWord(Area(0x89C4)), 0x77u + 8);
      EXPECT_EQ(WorkWord(Area(0x89D4)), 0u);
    } else {
      // A slot number past the two touches no word around the slots.
      for (uint32_t o = 0x89B0; o < 0x89E0; o += 4) {
        EXPECT_EQ(WorkWord(Area(o)), o == 0x89D4 ? 1u : 0x77u) << std::hex << o;
      }
    }
  }
}

TEST_P(SatelliteStep, TheBeamTurnsTowardTheTargetOnItsLayer) {
  // The target point is (120 - the layer's origin, 120) pixels; from the
  // owner at (120, 200) straight up.
  const uint32_t origin = base_build() || GetParam() == &kSelaNormalBuild ? 224 : 220;
  SetGameWord(origin + 4, 0);
  SetWorkWord(0x2C, 1);
  SetWorkWord(8, 120 * kUnit);
  SetWorkWord(12, 200 * kUnit);
  SetEntry(0, 11, 120, 200);
  SetEntryWord(0, 36, 46);
  SetEntryWord(0, 40, 0);
  Step();
  EXPECT_EQ(EntryWord(0, 8), 1);
  EXPECT_EQ(EntryWord(0, 36), 47);
  const int32_t up = EntryWord(0, 28);
  EXPECT_EQ(up, 256);
  // A different layer origin moves the target and the direction.
  SetEntryWord(0, 8, 0);
  SetEntryWord(0, 36, 46);
  SetGameWord(origin + 4, 40 * kUnit);
  Step();
  EXPECT_NE(EntryWord(0, 28), up);
  // Held: it grows toward 32 segments; released by the hold switch.
  SetWorkWord(Area(0x897C), 1);
  Step();
  EXPECT_EQ(EntryWord(0, 64), 1);
  EXPECT_EQ(EntryWord(0, 8), 1);
  SetWorkWord(Area(0x897C), 0);
  Step();
  EXPECT_EQ(EntryWord(0, 8), 2);
}

TEST_P(SatelliteStep, AHoveringPieceWithdrawsWheneverTheSwitchIsSet) {
  for (const int32_t phase : {0, 1, 2}) {
    SetEntry(0, 16, 100, 100);
    SetEntryWord(0, 8, phase);
    SetEntryWord(0, 36, 20);
    SetEntryWord(0, 48, 50);
    SetWorkWord(Area(0x899C), 1);
    Step();
    EXPECT_EQ(EntryWord(0, 8), 3) << phase;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, SatelliteStep, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
