// The effect manager's frame: the count word, the release of finished
// records, the visible area and the 180-frame timeout, the drift, the collect
// guard and pop-up count, the item tables, event 25, and a row per library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {

// Index in FrameTallies of the word that the frame overwrites with the number of live records.
// Tests seed it with 99 to tell a written count from a word left alone.
constexpr uint32_t kEffectTally = 3;
// One pixel in 16.16, so 120 * kU is x 120 and a bare + 1 or - 1 is the smallest step a position
// can take.
constexpr int32_t kU = 0x10000;

// The records spawned well inside the visible area, unless placed.
class EffectUpdateTest : public EffectManagerTest {
 protected:
  // Tests that don't name a build run under the default descriptor. The per-library tests pass
  // their own through here.
  explicit EffectUpdateTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EffectManagerTest(build) {}
  uint32_t Tally() { return WordAt(sym::FrameTallies, kEffectTally); }
};

TEST_F(EffectUpdateTest, TheCountWordTakesTheLiveCountEveryFrame) {
  SetWord(sym::FrameTallies, 99, kEffectTally);
  Frame();
  EXPECT_EQ(Tally(), 0u);
  Spawn();
  Spawn();
  Frame();
  EXPECT_EQ(Tally(), 2u);
  EXPECT_EQ(ran.size(), 2u);

  // Without a manager the frame does nothing at all.
  SetWord(sym::FrameTallies, 99, kEffectTally);
  SetWord(sym::EffectManagerPtr, 0);
  Frame();
  EXPECT_EQ(Tally(), 99u);
  // The ran list is not cleared between frames, so a size still at 2 means that no record's
  // routine ran in this frame.
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(EffectUpdateTest, AFinishedRecordIsReleasedAtOnceAndItsSuccessorRunsNext) {
  const uint32_t a = Spawn(), b = Spawn(), c3 = Spawn();
  // A result of 0 tells the manager that the record has finished. The other two get no entry and
  // stay in the list.
  results[b] = 0;
  // Outside the area: a finished record is released before any test of it.
  EffectRecord(b)->y = -100 * kU;
  UseModuleRoutine(sym::UnlinkEffectRecord);
  Frame();
  // c3 runs although the record before it was unlinked during the walk, so the walk must not lose
  // its way to the successor when it releases a record.
  EXPECT_EQ(ran, (std::vector<uint32_t>{a, b, c3}));
  EXPECT_EQ(List(), (std::vector<uint32_t>{a, c3}));
  EXPECT_EQ(EffectRecord(b).outside_frames(), 0);
  EXPECT_EQ(CallsOf(sym::UnlinkEffectRecord).size(), 1u);
}

TEST_F(EffectUpdateTest, RecordsSpawnedDuringTheWalkRunInTheSameFrame) {
  const uint32_t a = Spawn();
  uint32_t spawned = 0;
  on_run = [&](uint32_t record) {
    // Only the run of a spawns. Without this test the spawned record would spawn another in the
    // same walk, and so on, because the walk also reaches records added behind it.
    if (record == a) spawned = Spawn();
  };
  Frame();
  ASSERT_NE(spawned, 0u);
  EXPECT_EQ(ran, (std::vector<uint32_t>{a, spawned}));
}

// ---- The visible area
// ---------------------------------------------------------------

struct AreaCase {
  const char* name;
  // Position in 16.16. The view value goes into layer 2's x offset and is added to x before the
  // band test.
  int32_t x, y, view;
  bool inside;
};

class EffectAreaTest : public EffectUpdateTest, public ::testing::WithParamInterface<AreaCase> {};

// Both ends of each range are exclusive: a record is inside when y lies between -32 and 352 and x
// plus the view offset lies between -72 and 312.
TEST_P(EffectAreaTest, ARecordInsideIsSeenAndOneOutsideCountsItsFrames) {
  const AreaCase& row = GetParam();
  Stage().layer_x_offset(2) = row.view;
  const EffectRecord r(Spawn());
  // The position is written after the spawn, because spawning may itself move x and the edge cases
  // depend on the exact value.
  r->x = row.x;
  r->y = row.y;
  Frame();
  EXPECT_EQ(r->seen, row.inside ? 1 : 0);
  EXPECT_EQ(r.outside_frames(), row.inside ? 0 : 1);
  // One frame outside only raises the count of a record that has not been seen yet; it stays in
  // the list.
  EXPECT_EQ(List().size(), 1u);
}

// Each edge is tried at the limit and one unit within it. For the view rows, 400 - 100 = 300 is
// below 312 and so inside, while 250 + 100 = 350 is outside.
INSTANTIATE_TEST_SUITE_P(Edges, EffectAreaTest,
                         ::testing::Values(AreaCase{"Middle", 120 * kU, 160 * kU, 0, true},
                                           AreaCase{"AboveTheTop", 0, -32 * kU, 0, false},
                                           AreaCase{"JustInAtTheTop", 0, -32 * kU + 1, 0, true},
                                           AreaCase{"BelowTheBottom", 0, 352 * kU, 0, false},
                                           AreaCase{"JustInAtTheBottom", 0, 352 * kU - 1, 0, true},
                                           AreaCase{"LeftOfTheBand", -72 * kU, 0, 0, false},
                                           AreaCase{"JustInAtTheLeft", -72 * kU + 1, 0, 0, true},
                                           AreaCase{"RightOfTheBand", 312 * kU, 0, 0, false},
                                           AreaCase{"JustInAtTheRight", 312 * kU - 1, 0, 0, true},
                                           // The view offset moves the band.
                                           AreaCase{"MovedInByTheView", 400 * kU, 0, -100 * kU, true},
                                           AreaCase{"MovedOutByTheView", 250 * kU, 0, 100 * kU, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// At y -100 the record is above the top limit of -32. Frames 1 to 179 only count; the 180th
// releases it.
TEST_F(EffectUpdateTest, ARecordThatNeverEntersIsReleasedAfterItsHundredAndEightiethFrameOutside) {
  const EffectRecord r(Spawn(0, -100 * kU));
  for (int frame = 1; frame < 180; ++frame) {
    Frame();
    ASSERT_EQ(r.outside_frames(), frame);
    ASSERT_EQ(Manager().count(), 1) << frame;
  }
  Frame();
  EXPECT_EQ(Manager().count(), 0);
  EXPECT_EQ(r->in_use, 0);
  // The routine also ran in the releasing frame, since the area test comes after a record's step.
  EXPECT_EQ(ran.size(), 180u);
}

// The record enters in what would have been its 180th frame outside. Being inside marks it as seen
// and leaves the count at 179 instead of clearing it.
TEST_F(EffectUpdateTest, ARecordThatEntersLateIsSeenAndKeepsItsCount) {
  const EffectRecord r(Spawn(0, -100 * kU));
  for (int frame = 0; frame < 179; ++frame) Frame();
  r->y = 100 * kU;
  Frame();
  EXPECT_EQ(r->seen, 1);
  EXPECT_EQ(r.outside_frames(), 179);
  EXPECT_EQ(Manager().count(), 1);
}

// Once seen, a record gets no 180-frame grace: y 400 is past the bottom limit of 352, so it goes
// at once and its outside count is not raised.
TEST_F(EffectUpdateTest, ASeenRecordIsReleasedInItsFirstFrameOutside) {
  const EffectRecord r(Spawn());
  Frame();
  ASSERT_EQ(r->seen, 1);
  r->y = 400 * kU;
  Frame();
  EXPECT_EQ(Manager().count(), 0);
  EXPECT_EQ(r.outside_frames(), 0);
}

// ---- The drift
// ----------------------------------------------------------------------

struct DriftCase {
  const char* name;
  // Written to the stage word: 0 selects layer 2's step, and the nonzero value tried here selects
  // layer 1's.
  int32_t selector;
  // Nonzero exempts the record from the frame's drift.
  int32_t fly_off;
  int32_t moved;
};

class EffectDriftTest : public EffectUpdateTest, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(EffectDriftTest, TheRecordFollowsTheSelectedDriftWord) {
  const DriftCase& row = GetParam();
  Stage()->stage = row.selector;
  // The two steps differ, so the distance moved shows which word was read.
  Stage().layer_step(1) = 2 * kU;
  Stage().layer_step(2) = 5 * kU;
  const EffectRecord r(Spawn(100 * kU, 100 * kU));
  // Spawning adds a drift of its own to x, so x is put back to 100 to leave only the frame's drift
  // to measure.
  r->x = 100 * kU;
  r.fly_off() = row.fly_off;
  int32_t seen_x = 0;
  // Captured inside the routine, because x after the frame could not show whether the drift came
  // before or after the step.
  on_run = [&](uint32_t) { seen_x = r->x; };
  Frame();
  // The routine sees the moved position.
  EXPECT_EQ(seen_x, 100 * kU + row.moved);
  EXPECT_EQ(r->x, 100 * kU + row.moved);
}

INSTANTIATE_TEST_SUITE_P(Selectors, EffectDriftTest,
                         ::testing::Values(DriftCase{"SelectorZeroTakesTheThirdWord", 0, 0, 5 * 0x10000},
                                           DriftCase{"SelectorSetTakesTheSecondWord", 3, 0, 2 * 0x10000},
                                           DriftCase{"FlyingOffStays", 3, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The collect guard, the pop-up count and the item tables
// ------------------------

struct GuardCase {
  const char* name;
  uint32_t live;
  int32_t guard, after;
};

class EffectGuardTest : public EffectUpdateTest, public ::testing::WithParamInterface<GuardCase> {};

// With ten or more live records the guard drops by one, 3 to 2. With one to nine it goes straight
// to 0. With none the frame leaves both the guard and the pop-up count as they were.
TEST_P(EffectGuardTest, TheGuardCountsDownAndEndsWithFewRecords) {
  const GuardCase& row = GetParam();
  for (uint32_t k = 0; k < row.live; ++k) Spawn();
  Manager().collect_guard() = row.guard;
  // Any nonzero start would do; it makes the reset to 0 visible.
  Manager().popup_draw_count() = 6;
  Frame();
  EXPECT_EQ(Manager().collect_guard(), row.after);
  EXPECT_EQ(Manager().popup_draw_count(), row.live == 0 ? 6 : 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, EffectGuardTest,
                         ::testing::Values(GuardCase{"NineLive", 9, 3, 0}, GuardCase{"TenLive", 10, 3, 2},
                                           GuardCase{"AlreadyZero", 9, 0, 0}, GuardCase{"NoRecordsKeepsIt", 0, 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectUpdateTest, TheItemTablesAreRefreshedFromTheStageAndPlayers) {
  for (uint32_t layer = 0; layer < 4; ++layer) {
    // Every source gets a different value, so a swapped layer, axis or player shows up as a wrong
    // number.
    Stage().layer_x(layer) = static_cast<int32_t>(10 + layer);
    Stage().layer_y(layer) = static_cast<int32_t>(20 + layer);
  }
  for (uint32_t k = 0; k < 2; ++k) {
    Player(k).x() = static_cast<int32_t>(100 + k);
    Player(k).y() = static_cast<int32_t>(200 + k);
    Player(k)->chain_hold = 7 + k;
  }
  Spawn();
  Frame();
  const EffectManager m = Manager();
  for (uint32_t layer = 0; layer < 4; ++layer) {
    // The shifts are stored as x, y pairs per layer: layer 3 fills entries 6 and 7 with 13 and 23.
    EXPECT_EQ(m.item_shift(2 * layer), static_cast<int32_t>(10 + layer));
    EXPECT_EQ(m.item_shift(2 * layer + 1), static_cast<int32_t>(20 + layer));
  }
  for (uint32_t k = 0; k < 2; ++k) {
    const ItemTarget& target = m.item_target(k);
    EXPECT_EQ(target.player, Player(k).address());
    EXPECT_EQ(target.x, static_cast<int32_t>(100 + k));
    EXPECT_EQ(target.y, static_cast<int32_t>(200 + k));
    // The forced distance is a copy of the player's chain_hold, 7 for the first player and 8 for
    // the second.
    EXPECT_EQ(target.forced_distance, static_cast<int32_t>(7 + k));
    EXPECT_EQ(target.number, static_cast<int32_t>(k));
  }
}

// ---- Event 25
// -----------------------------------------------------------------------

struct SourcedCase {
  const char* name;
  // Number of records spawned with a player's address as their source.
  uint32_t sourced;
  uint32_t key;  // of event record 25
  // Whether the event is signalled in this frame, or its pending word is set instead.
  bool signals, pending;
};

class EffectSourcedTest : public EffectUpdateTest, public ::testing::WithParamInterface<SourcedCase> {};

TEST_P(EffectSourcedTest, RecordsSpawnedForAPlayerRaiseEvent25AtTwoHundredAndFifty) {
  const SourcedCase& row = GetParam();
  SetWord(sym::OneShotEnabled, 1);
  // Event 25 needs a count of at least 26, since the events are numbered from 0.
  SetWord(sym::OneShotCount, 26);
  // Each event has two words, the key and then the pending flag, so event 25 uses words 50 and 51.
  SetWord(sym::OneShotKeys, row.key, 50);
  for (uint32_t k = 0; k < row.sourced; ++k) Spawn(0, 100 * kU, 0, Player(0).address());
  // In the 249 row this brings the live records to 250, so a frame that counted all records
  // instead of the sourced ones would signal wrongly.
  Spawn();  // one not spawned for a player
  Frame();
  EXPECT_EQ(signalled, row.signals ? std::vector<uint32_t>{25} : std::vector<uint32_t>{});
  EXPECT_EQ(WordAt(sym::OneShotKeys, 51), row.pending ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, EffectSourcedTest,
                         ::testing::Values(SourcedCase{"TwoHundredFortyNine", 249, 0, false, false},
                                           SourcedCase{"TwoHundredFifty", 250, 0, true, false},
                                           SourcedCase{"KeyedWaitsPending", 250, 4, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each frame fails exactly one condition: the first has the event count but is disabled, the
// second is enabled but its 25 events end at number 24. The 250 sourced records are there for
// both.
TEST_F(EffectUpdateTest, TheEventWaitsForItsEnableWordAndRecord) {
  for (uint32_t k = 0; k < 250; ++k) Spawn(0, 100 * kU, 0, Player(1).address());
  SetWord(sym::OneShotEnabled, 0);
  SetWord(sym::OneShotCount, 26);
  Frame();
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::OneShotCount, 25);
  Frame();
  EXPECT_TRUE(signalled.empty());
}

// ---- Every library
// ------------------------------------------------------------------

enum class FrameKind { kNotBuilt, kCountedEvent, kUncounted, kGuardHeld, kCommon };

// What one library is expected to do, with its field positions given as byte offsets.
struct UpdateLibraryRow {
  const BuildDescriptor* build;
  // Selects the expected outcome: whether 250 sourced records raise the event, what the guard
  // becomes, and whether the manager has a pop-up count.
  FrameKind frame;
  // Game block words: the two drift words, the view offset, the first
  // layer's x; the record's drift switch and frames outside.
  uint32_t drift_set, drift_clear, view, layer0_x;
  uint32_t fly_off, outside_frames;
};

// The offsets are plain numbers, so the words the module reads are checked independently of the
// accessors that the other tests use.
const std::vector<UpdateLibraryRow>& UpdateLibraryRows() {
  static const std::vector<UpdateLibraryRow> rows = {
      {&kSelaRuzareraBuild, FrameKind::kCountedEvent, 212, 216, 232, 272, 112, 104},
      {&kSelaNormalBuild, FrameKind::kCommon, 212, 216, 232, 272, 112, 104},
      {&kTamoRuzareraBuild, FrameKind::kCountedEvent, 208, 212, 228, 268, 112, 104},
      {&kTamoNormalBuild, FrameKind::kCountedEvent, 208, 212, 228, 268, 112, 104},
      {&kAmbrelRuzareraBuild, FrameKind::kUncounted, 208, 212, 228, 268, 112, 104},
      {&kAmbrelNormalBuild, FrameKind::kUncounted, 208, 212, 228, 268, 112, 104},
      {&kVostikRuzareraBuild, FrameKind::kGuardHeld, 208, 212, 228, 268, 108, 100},
      {&kVostikNormalBuild, FrameKind::kGuardHeld, 208, 212, 228, 268, 108, 100},
  };
  return rows;
}

class EffectUpdateBuildTest : public EffectUpdateTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already be
  // used here to choose the build.
  EffectUpdateBuildTest() : EffectUpdateTest(*GetParam()) {}
  const UpdateLibraryRow& Row() { return LibraryRow(UpdateLibraryRows(), GetParam()); }
  void SetStageWord(uint32_t offset, int32_t value) { Poke<int32_t>(stage_ + offset, value); }
};

TEST_P(EffectUpdateBuildTest, ReadsTheLibrarysWordsAndRunsItsVersion) {
  const UpdateLibraryRow& row = Row();
  EXPECT_EQ(ThisImage().RoutineOf(sym::UpdateEffects) == nullptr, row.frame == FrameKind::kNotBuilt);
  if (row.frame == FrameKind::kNotBuilt) return;

  // A nonzero selector, so the drift must come from drift_set (3 pixels) and not from drift_clear
  // (7).
  SetStageWord(88, 1);
  SetStageWord(row.drift_set, 3 * kU);
  SetStageWord(row.drift_clear, 7 * kU);
  SetStageWord(row.layer0_x, 55);
  // The view moves the band left by 200: x 300 is inside.
  SetStageWord(row.view, -200 * kU);
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::OneShotCount, 26);
  const uint32_t first = Spawn(300 * kU, 100 * kU, 0, Player(0).address());
  for (uint32_t k = 1; k < 250; ++k) Spawn(300 * kU, 100 * kU, 0, Player(0).address());
  // Has no source player and lies above the area, so it adds nothing to the 250 and tests the
  // outside count.
  const uint32_t fixed = Spawn(300 * kU, -100 * kU);
  // Set only after the spawn, which has by then already added its own drift of 3 pixels to x.
  Poke<int32_t>(fixed + row.fly_off, 1);
  Manager().collect_guard() = 5;
  // Read after spawning, so it includes the spawn drift: 303 here and 306 after the frame.
  const int32_t x0 = EffectRecord(first)->x;
  Frame();

  EXPECT_EQ(EffectRecord(first)->x, x0 + 3 * kU);
  EXPECT_EQ(EffectRecord(first)->seen, 1);
  EXPECT_EQ(EffectRecord(fixed)->x, 300 * kU + 3 * kU);  // its spawn drift only
  // Read at the library's own offset. The record is outside because of its y, so its first frame
  // counts 1.
  EXPECT_EQ(Peek<int32_t>(fixed + row.outside_frames), 1);
  EXPECT_EQ(Manager().item_shift(0), 55);
  EXPECT_EQ(signalled.size(), row.frame == FrameKind::kCountedEvent ? 1u : 0u);
  // With 251 live records the guard normally steps from 5 to 4; the kGuardHeld libraries end the
  // frame at 1.
  EXPECT_EQ(Manager().collect_guard(), row.frame == FrameKind::kGuardHeld ? 1 : 4);
  EXPECT_EQ(EffectManager::has_popup_draw_count(), row.frame != FrameKind::kGuardHeld);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, EffectUpdateBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
