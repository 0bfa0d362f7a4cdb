/*
 * Starts one satellite entry at a time in the 128-entry table and reads back the words the start
 * wrote, once for each build. After the ring-order test, each case sets the cursor word to 0 and
 * frees entry 1, so the new entry lands in entry 1 and the checks can use that fixed index.
 * Entries are started through the fixture's StartKind, or through SpawnUnitEntry for the composite
 * units' argument order. Words that must stay untouched are filled beforehand with a marker value,
 * 77 or 0x77.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/satellite_fixture.h"

namespace orvane::module {
namespace {

using SatelliteStart = SatelliteTest;

TEST_P(SatelliteStart, TakesTheNextFreeEntryInRingOrder) {
  struct Case {
    const char* name;
    uint32_t cursor;
    std::vector<uint32_t> active;
    int32_t taken;  // -1: none
  };
  const Case cases[] = {
      {"a cleared table starts at entry 1", 0, {}, 1},
      {"skips active entries", 3, {4, 5}, 6},
      {"wraps from 127 to 0", 127, {}, 0},
      {"a full table takes nothing", 9, {}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A negative taken marks all 128 entries active, which makes the full table; otherwise the
    // whole table is cleared and only the listed entries are set active again.
    for (uint32_t i = 0; i < 128; ++i) SetEntryWord(i, 0, k.taken < 0 ? 1 : 0);
    for (uint32_t i : k.active) SetEntryWord(i, 0, 1);
    // The search begins one past the cursor: cursor 3 with entries 4 and 5 active takes 6, and
    // cursor 127 wraps to 0.
    SetWorkWord(Area(0xC5E0), k.cursor);
    StartKind(17);
    if (k.taken < 0) {
      // A start that finds no free entry must leave the cursor where it was.
      EXPECT_EQ(WorkWord(Area(0xC5E0)), k.cursor);
      continue;
    }
    const uint32_t i = static_cast<uint32_t>(k.taken);
    // The cursor ends on the entry just taken, so the next start searches on from there.
    EXPECT_EQ(WorkWord(Area(0xC5E0)), i);
    EXPECT_EQ(EntryWord(i, 0), 1);
    EXPECT_EQ(EntryWord(i, 4), 17);
    EXPECT_EQ(EntryWord(i, 12), 40 * kUnit);
    EXPECT_EQ(EntryWord(i, 52), 130);
  }
}

// The random kinds draw in the order their fields are listed.
TEST_P(SatelliteStart, RandomKindsDrawTheirFieldsInOrder) {
  struct Case {
    uint32_t kind;
    std::vector<uint32_t> randoms;
    std::vector<uint32_t> ranges;
    std::vector<std::pair<uint32_t, int32_t>> fields;  // offset, value
  };
  const Case cases[] = {
      {1, {7}, {9}, {{60, 3}, {28, 300}, {56, 1}, {64, 11}, {48, 255}, {44, 1}}},
      {4, {42, 15, 31, 15}, {42, 15, 31, 15},
       {{28, 168}, {32, 82}, {36, 31}, {56, 80}, {60, 0}, {64, 11}}},
      {7, {47, 0, 0}, {47, 31, 15}, {{28, 300}, {32, 146}, {36, 0}, {56, 20}, {60, 2}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    draws_.clear();
    randoms_.assign(k.randoms.begin(), k.randoms.end());
    SetWorkWord(Area(0xC5E0), 0);
    // The previous case left entry 1 active; without freeing it the start would pass it over and
    // the checks below would read old words.
    SetEntryWord(1, 0, 0);
    // The 9 shows that word 60 is really written: kind 4 expects 0 there.
    SetEntryWord(1, 60, 9);
    StartKind(k.kind);
    // The log holds the range of each draw, so a missing, extra or reordered draw fails here even
    // if the fields come out right.
    EXPECT_EQ(draws_, k.ranges);
    for (const auto& [offset, value] : k.fields) EXPECT_EQ(EntryWord(1, offset), value) << offset;
  }
}

TEST_P(SatelliteStart, KindsLeaveTheFieldsTheyDontWrite) {
  struct Case {
    uint32_t kind;
    std::vector<uint32_t> untouched;
  };
  // Kind 18 gets its state and kind words but keeps the old words 12 and 52, which hold the
  // position and display word in other kinds.
  for (const Case& k : {Case{10, {28, 64}}, Case{16, {28, 32, 64}}, Case{18, {8, 12, 28, 52}}}) {
    SCOPED_TRACE(k.kind);
    SetWorkWord(Area(0xC5E0), 0);
    SetEntryWord(1, 0, 0);
    for (uint32_t o = 8; o < 120; o += 4) SetEntryWord(1, o, 77);
    StartKind(k.kind);
    EXPECT_EQ(EntryWord(1, 0), 1);
    EXPECT_EQ(EntryWord(1, 4), static_cast<int32_t>(k.kind));
    // Word 60 is cleared for all three kinds, although it was filled with 77 as well.
    EXPECT_EQ(EntryWord(1, 60), 0);
    for (uint32_t o : k.untouched) EXPECT_EQ(EntryWord(1, o), 77) << o;
  }
}

// At level 2 the beam's shot interval and parameter follow the player-state
// byte in the base build only.
TEST_P(SatelliteStart, TheBeamsLevel2ShotsFollowThePlayerState) {
  struct Case {
    uint32_t level;
    uint8_t state;
    int32_t interval, parameter;  // base build
  };
  for (const Case& k : {Case{1, 0, 1, 96}, Case{2, 0, 1, 64}, Case{2, 1, 0, 32}}) {
    SetWorkWord(0x28, k.level);
    SetPlayerState(k.state);
    SetWorkWord(Area(0xC5E0), 0);
    SetEntryWord(1, 0, 0);
    StartKind(11);
    const bool level2 = k.level == 2;
    // At level 2 the other builds give 0 and 32 for either state, the values the base build gives
    // only for state 1. Level 1 is the same in all builds.
    EXPECT_EQ(EntryWord(1, 96), base_build() || !level2 ? k.interval : 0);
    EXPECT_EQ(EntryWord(1, 116), base_build() || !level2 ? k.parameter : 32);
    EXPECT_EQ(EntryWord(1, 28), 256);
    EXPECT_EQ(EntryWord(1, 104), 2);
  }
}

TEST_P(SatelliteStart, AnOrbitingSlotStartsOnlyOneOfTheTwoSlots) {
  for (const uint32_t slot : {0u, 1u, 2u}) {
    SCOPED_TRACE(slot);
    for (uint32_t o = 0x89B0; o < 0x89E0; o += 4) SetWorkWord(Area(o), 0x77);
    SetWorkWord(Area(0xC5E0), 0);
    SetEntryWord(1, 0, 0);
    StartKind(13, 300, 11, slot);
    EXPECT_EQ(EntryWord(1, 64), static_cast<int32_t>(slot));
    EXPECT_EQ(EntryWord(1, 36), 31);
    for (uint32_t o = 0x89B0; o < 0x89E0; o += 4) {
      uint32_t expected = 0x77;
      // Slot 1, for example, puts its point at 0x89B8 and 0x89BC, then 32 at 0x89C4, 0 at 0x89CC
      // and 1 at 0x89D4. Slot 2 still starts its entry but must write none of these words, since
      // its offsets would fall on neighbouring data.
      if (slot < 2) {
        if (o == 0x89B0 + 8 * slot) expected = 40 * kUnit;
        if (o == 0x89B4 + 8 * slot) expected = 50 * kUnit;
        if (o == 0x89C0 + 4 * slot) expected = 32;
        if (o == 0x89C8 + 4 * slot) expected = 0;
        if (o == 0x89D0 + 4 * slot) expected = 1;
      }
      EXPECT_EQ(WorkWord(Area(o)), expected) << std::hex << o;
    }
  }
}

// The composite units add their entries as (owner, kind, x, y, display word,
// angle, speed, bullet kind): each kind finds the angle, the speed and the
// bullet kind where its step reads them, and kind 13 starts the slot the
// bullet kind names.
TEST_P(SatelliteStart, TheUnitEntryCallPlacesAngleSpeedAndBulletKind) {
  constexpr uint32_t kAngle = 300, kSpeed = 11, kBulletKind = 1;
  struct Case {
    uint32_t kind;
    std::vector<std::pair<uint32_t, int32_t>> fields;  // offset, value
  };
  // Kinds 0 and 6 keep the speed in word 64, while kinds 9, 13 and 14 use that word for the bullet
  // kind and keep the speed in word 32.
  const Case cases[] = {
      {0, {{28, 300}, {64, 11}, {56, 1}, {48, 255}}},
      {6, {{28, 300}, {64, 11}, {32, 52}, {60, 2}}},
      {9, {{28, 300}, {32, 11}, {64, 1}, {48, 0}}},
      {12, {{28, 300}, {32, 11}, {36, 31}, {40, 2}}},
      {13, {{28, 300}, {32, 11}, {64, 1}, {44, 2}}},
      {14, {{28, 300}, {32, 11}, {64, 1}, {116, 6}}},
      {17, {{28, 300}, {32, 11}, {36, 1}, {56, 30}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    // These are the slot words 0x89B0 to 0x89DC in decimal; 50656 is the cursor word 0xC5E0.
    for (uint32_t o = 35248; o < 35296; o += 4) SetWorkWord(Area(o), 0x77);
    SetWorkWord(Area(50656), 0);
    SetEntryWord(1, 0, 0);
    Call(sym::SpawnUnitEntry, object_, k.kind, 40 * kUnit, 50 * kUnit, 130u, kAngle, kSpeed, kBulletKind);
    EXPECT_EQ(WorkWord(Area(50656)), 1u);
    EXPECT_EQ(EntryWord(1, 0), 1);
    EXPECT_EQ(EntryWord(1, 4), static_cast<int32_t>(k.kind));
    EXPECT_EQ(EntryWord(1, 12), 40 * kUnit);
    EXPECT_EQ(EntryWord(1, 16), 50 * kUnit);
    EXPECT_EQ(EntryWord(1, 52), 130);
    for (const auto& [offset, value] : k.fields) EXPECT_EQ(EntryWord(1, offset), value) << offset;
    const bool slot = k.kind == 13;
    EXPECT_EQ(WorkWord(Area(35248 + 8 * kBulletKind)), slot ? 40u * kUnit : 0x77u);
    EXPECT_EQ(WorkWord(Area(35252 + 8 * kBulletKind)), slot ? 50u * kUnit : 0x77u);
    EXPECT_EQ(WorkWord(Area(35264 + 4 * kBulletKind)), slot ? 32u : 0x77u);
    EXPECT_EQ(WorkWord(Area(35272 + 4 * kBulletKind)), slot ? 0u : 0x77u);
    EXPECT_EQ(WorkWord(Area(35280 + 4 * kBulletKind)), slot ? 1u : 0x77u);
    // The bullet kind is 1, so slot 0 keeps its filler even for kind 13.
    EXPECT_EQ(WorkWord(Area(35248)), 0x77u);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, SatelliteStart, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
