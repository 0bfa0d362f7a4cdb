// The delayed effect pool's frame: the start delay, the kind rows, the start
// burst with its seeded spread, the three velocity sets with their timed
// changes, the stage's drift and anchors, the per-frame and draw routines,
// and a row per library.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "generated/module/tests/delayed_effect_fixture.h"
#include "xrt/guest/code_space.h"

namespace orvane::module {
namespace {

using namespace delayed_record;

// Counts what the frame does to a record. Kind 0 gets counting start and per-frame routines and
// all four draw rows share one logging routine, so a plain Spawn() followed by Frame() touches
// every counter here.
class DelayedUpdateTest : public DelayedEffectTest {
 protected:
  explicit DelayedUpdateTest(const BuildDescriptor& build = kSelaRuzareraBuild) : DelayedEffectTest(build) {
    start_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      ++starts_;
      // The hook runs inside the start routine with the record's address, so a test can change the
      // record between its start and whatever the same frame does next.
      if (on_start_) on_start_(static_cast<uint32_t>(ctx.r3));
      ctx.r3 = 1;
    });
    step_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      ++steps_;
      // A result of 0 asks the frame to free the record; the default of 1 keeps it.
      ctx.r3 = keep_ ? 1 : 0;
    });
    draw_ = NewRoutine([this](PPCContext& ctx, uint8_t*) { drawn_.push_back(static_cast<uint32_t>(ctx.r3)); });
    // Tests that spawn another kind must fill that kind's row themselves.
    SetKind(0, start_, step_);
    for (uint32_t index = 0; index < 4; ++index) SetDraw(index, draw_);
  }

  uint32_t start_ = 0, step_ = 0, draw_ = 0;
  int starts_ = 0, steps_ = 0;
  bool keep_ = true;
  std::function<void(uint32_t)> on_start_;
  std::vector<uint32_t> drawn_;
};

TEST_F(DelayedUpdateTest, AnEmptyPoolOnlyCopiesTheCount) {
  // The stale 99 proves that the word is written even when the pool is empty; with 0 there
  // beforehand the check would pass without a write.
  SetWord(sym::FrameTallies, 99, 2);
  Frame();
  EXPECT_EQ(WordAt(sym::FrameTallies, 2), 0u);
  EXPECT_EQ(starts_, 0);
  Spawn();
  Spawn();
  Frame();
  EXPECT_EQ(WordAt(sym::FrameTallies, 2), 2u);
}

// ---- The start delay -----------------------------------------------------------------

struct DelayCase {
  const char* name;
  int32_t delay;
  // Frames that must pass without a start; it equals the delay in every row.
  int waiting_frames;
};

class DelayedStartDelayTest : public DelayedUpdateTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedStartDelayTest, WaitsTheDelayThenStartsMovesStepsAndDraws) {
  const DelayCase& row = GetParam();
  const uint32_t r = Spawn();
  Call(sym::SetDelayedEffectDelay, r, row.delay);
  for (int frame = 0; frame < row.waiting_frames; ++frame) {
    Frame();
    EXPECT_EQ(starts_, 0);
    EXPECT_EQ(Field(r, kStarted), 0);
    // The delay drops by one per waiting frame: from 5, the first frame (index 0) leaves 4 and the
    // fifth leaves 0, still without a start.
    EXPECT_EQ(Field(r, kDelay), row.delay - 1 - frame);
  }
  // The delay is 0 by now, so this one frame has to start, step and draw the record.
  Frame();
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(steps_, 1);
  EXPECT_EQ(drawn_, std::vector<uint32_t>{r});
  EXPECT_EQ(Field(r, kStarted), 1);
  // The started flag is set, so a second frame steps the record again but must not run its start
  // routine again.
  Frame();
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(steps_, 2);
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayedStartDelayTest,
                         ::testing::Values(DelayCase{"None", 0, 0}, DelayCase{"One", 1, 1},
                                           DelayCase{"Five", 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KindCase {
  const char* name;
  uint32_t kind;
  // The table row the kind is expected to use, which differs from the kind once that is past 24.
  uint32_t row;
};

class DelayedKindRowTest : public DelayedUpdateTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(DelayedKindRowTest, KindsPastTheTableUseItsLastRow) {
  const KindCase& row = GetParam();
  int other = 0;
  // All 25 rows get decoys that report through other, and then one row gets the counted routines.
  // A lookup that lands on a wrong row shows up both as a missing start and as a nonzero other.
  for (uint32_t k = 0; k < 25; ++k) SetKind(k, Returning(1, &other), Returning(1, &other));
  SetKind(row.row, start_, step_);
  Spawn(row.kind);
  Frame();
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(steps_, 1);
  EXPECT_EQ(other, 0);
}

// 0x80000000 is negative as a signed number. A signed comparison would find it below the table's
// end and index in front of the table, so the limit has to be applied unsigned.
INSTANTIATE_TEST_SUITE_P(Kinds, DelayedKindRowTest,
                         ::testing::Values(KindCase{"First", 0, 0}, KindCase{"Last", 24, 24},
                                           KindCase{"PastTheTable", 30, 24},
                                           KindCase{"FarPastTheTable", 0x80000000u, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DelayedUpdateTest, AKindWithoutStartRoutineIsFreedAtTheEndOfItsDelay) {
  // Only the start routine is missing. The per-frame routine is there, so steps_ staying 0 shows
  // that the record is freed before it could be stepped.
  SetKind(3, 0, step_);
  const uint32_t r = Spawn(3);
  Call(sym::SetDelayedEffectDelay, r, 1);
  // This frame only counts the delay from 1 to 0; the missing start routine matters on the next
  // one.
  Frame();
  EXPECT_EQ(Live(), 1u);
  Frame();
  EXPECT_EQ(Live(), 0u);
  EXPECT_EQ(Field(r, kInUse), 0);
  EXPECT_EQ(steps_, 0);
  EXPECT_TRUE(drawn_.empty());
  // The freed slot is not handed out again at once: the next spawn takes the second record, while
  // the freed address sits in word 0 of the ring.
  EXPECT_EQ(Spawn(), Record(1));
  EXPECT_EQ(WordAt(sym::DelayedEffectRing, 0), r);
}

TEST_F(DelayedUpdateTest, APerFrameResultOfZeroFreesTheRecordUndrawn) {
  // The per-frame routine still runs; its 0 result must free the record before the draw step of
  // the same frame.
  keep_ = false;
  const uint32_t r = Spawn();
  Frame();
  EXPECT_EQ(Field(r, kInUse), 0);
  EXPECT_EQ(Live(), 0u);
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(DelayedUpdateTest, TheDrawRoutineIsTheDrawIndexRow) {
  std::vector<uint32_t> by_index;
  for (uint32_t index = 0; index < 4; ++index) {
    // The index is captured by value because the loop variable is gone by the time the routine
    // runs.
    SetDraw(index, NewRoutine([&by_index, index](PPCContext&, uint8_t*) { by_index.push_back(index); }));
  }
  const uint32_t r = Spawn();
  SetField(r, kDrawIndex, 2);
  Frame();
  // Changing the index between two frames shows that it is read for every draw and not fixed at
  // the start.
  SetField(r, kDrawIndex, 3);
  Frame();
  EXPECT_EQ(by_index, (std::vector<uint32_t>{2, 3}));
}

// ---- The start burst ---------------------------------------------------------------------

// The effects land around the record's place as the start routine leaves
// it; each takes two draws of the seed, which the burst keeps itself even
// when the spawner changes the seed word, and the number word is written
// once before the first.
TEST_F(DelayedUpdateTest, TheBurstSpreadsItsEffectsFromTheSeed) {
  const uint32_t r = Spawn();
  SetField(r, kBurstParameter, 6);
  SetField(r, kBurstObject, 0x4444);
  // Place and count are set only here, so the expected positions come out only if the burst reads
  // the record after its start routine has returned.
  on_start_ = [this](uint32_t record) {
    SetField(record, kX, 0x500000);
    SetField(record, kY, 0x600000);
    SetField(record, kBurstCount, 3);
  };
  RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t spawn = Addr(sym::CreationWords);
    effects.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                       static_cast<uint32_t>(ctx.r5), Peek<int32_t>(spawn), Peek<int32_t>(spawn + 8),
                       Peek<uint32_t>(spawn + 12), Peek<uint32_t>(spawn + 16)});
    // Both words are cleared after each spawn to tell their writes apart: the kind must be 6 for
    // all three effects, so it is written again each time, while the number is 140 for the first
    // and 0 afterwards.
    Poke<uint32_t>(spawn + 12, 0);
    Poke<uint32_t>(spawn + 16, 0);
    // Overwrites the seed in the middle of the burst. The positions must still follow the sequence
    // from kSeed, and the final 0x5EED shows that nothing is stored back after the last spawn.
    SetWord(sym::RandomSeed, 0x5EED);
    ctx.r3 = 0;
  });
  Frame();

  ASSERT_EQ(effects.size(), 3u);
  // The multiplication has to wrap at 32 bits, hence the unsigned type.
  const auto next = [](uint32_t seed) { return seed * 1103515245u + 12345u; };
  uint32_t seed = kSeed;
  for (size_t i = 0; i < effects.size(); ++i) {
    seed = next(seed);
    // The remainder is 0 to 16, so the offset is -8 to 8 whole units of 65536. An upper half of 20
    // gives 3, then -5, and x becomes 0x500000 - 0x50000 = 0x4B0000.
    const int32_t dx = static_cast<int32_t>((seed >> 16) % 17) - 8;
    seed = next(seed);
    const int32_t dy = static_cast<int32_t>((seed >> 16) % 17) - 8;
    EXPECT_EQ(effects[i].x, 0x500000 + dx * 65536) << i;
    EXPECT_EQ(effects[i].y, 0x600000 + dy * 65536) << i;
    EXPECT_EQ(effects[i].r3, 6u);
    EXPECT_EQ(effects[i].r4, 140u);
    EXPECT_EQ(effects[i].r5, 0x4444u);
    EXPECT_EQ(effects[i].kind, 6u);
    EXPECT_EQ(effects[i].number, i == 0 ? 140u : 0u);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), 0x5EEDu);
  EXPECT_EQ(Field(r, kStarted), 1);
  EXPECT_EQ(steps_, 1);
}

TEST_F(DelayedUpdateTest, NoBurstWithoutACount) {
  const uint32_t r = Spawn();
  // This count is -1 when read as signed and must mean no burst; read as unsigned it would ask for
  // over four billion effects.
  SetField(r, kBurstCount, 0xFFFFFFFF);
  Frame();
  EXPECT_TRUE(effects.empty());
  // An unchanged seed shows that no random draw was spent either.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

// ---- Motion ------------------------------------------------------------------------------

TEST_F(DelayedUpdateTest, TheFirstSetSlowsDownAndStopsBelowZero) {
  const uint32_t r = Spawn();
  // Starts the first set at speed 3 along angle 64, before a change is given to it.
  Call(sym::SetVelocityFromAngle, r, 3, 64);
  SetField(r, kChange1, 2);
  std::vector<int32_t> speeds, vx;
  for (int frame = 0; frame < 4; ++frame) {
    Frame();
    speeds.push_back(Field(r, kSpeed1));
    vx.push_back(Field(r, kVx1));
  }
  // The change is taken off once a frame until the speed is below zero: 3 - 2 = 1, then 1 - 2 =
  // -1, and there it stays.
  EXPECT_EQ(speeds, (std::vector<int32_t>{1, -1, -1, -1}));
  EXPECT_EQ(vx, (std::vector<int32_t>{SineAt(64), -SineAt(64), -SineAt(64), -SineAt(64)}));
  // The vertical part is the sine a quarter turn further on, at 64 + 128 = 192 in the 512-entry
  // circle, times the final speed of -1.
  EXPECT_EQ(Field(r, kVy1), -SineAt(192));
  EXPECT_EQ(Field(r, kTimer1), 0);
}

TEST_F(DelayedUpdateTest, TheSecondSetSpeedsUpEachTimeItsTimerRunsOut) {
  const uint32_t r = Spawn();
  SetField(r, kChange2, 5);
  SetField(r, kReload2, 1);
  // A timer that is already 0 fires on the first frame and is reloaded with 1, so one idle frame
  // lies between two changes: 5, 5, 10, 10, 15.
  SetField(r, kTimer2, 0);
  // One full turn too many; the expected velocities use 128, so the angle must be wrapped before
  // the table lookup.
  SetField(r, kAngle2, 128 + 512);
  std::vector<int32_t> speeds;
  for (int frame = 0; frame < 5; ++frame) {
    Frame();
    speeds.push_back(Field(r, kSpeed2));
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{5, 5, 10, 10, 15}));
  EXPECT_EQ(Field(r, kVx2), 15 * SineAt(128));
  EXPECT_EQ(Field(r, kVy2), 15 * SineAt(256));
}

// The third set runs like the second; a set whose change is 0 keeps the
// velocity it was given.
TEST_F(DelayedUpdateTest, TheThreeSetsAndTheDriftMoveTheRecord) {
  SetStage(216, 0x300);  // the drift of a started record while +88 is 0
  const uint32_t r = Spawn();
  SetField(r, kX, 0x100000);
  SetField(r, kY, 0x200000);
  SetField(r, kVx1, 0x10);
  SetField(r, kVy1, 0x20);
  SetField(r, kVx2, 0x100);
  SetField(r, kVy2, 0x200);
  // Offsets 52 and 56 hold the third set's velocity. The contributions differ in size, so a wrong
  // sum points to the part that is missing.
  SetField(r, 52, 0x1000);
  SetField(r, 56, 0x2000);
  SetField(r, 96, 1);    // change 3
  // With 5 frames left the third set's change must not act yet; the timer only falls to 4.
  SetField(r, 84, 5);    // timer 3
  Frame();
  EXPECT_EQ(Field(r, kX), 0x100000 + 0x10 + 0x100 + 0x1000 + 0x300);
  // The drift is absent here: the stage moves records sideways only.
  EXPECT_EQ(Field(r, kY), 0x200000 + 0x20 + 0x200 + 0x2000);
  EXPECT_EQ(Field(r, 84), 4);
  EXPECT_EQ(Field(r, kVx2), 0x100);
}

TEST_F(DelayedUpdateTest, PositionsWrapAround) {
  const uint32_t r = Spawn();
  SetField(r, kX, 0x7FFFFFFF);
  SetField(r, kVx1, 1);
  Frame();
  // The addition has to wrap as the guest's does. Signed overflow is undefined in C++, so the sum
  // must be formed unsigned.
  EXPECT_EQ(static_cast<uint32_t>(Field(r, kX)), 0x80000000u);
}

struct DriftCase {
  const char* name;
  uint32_t selector;
  int32_t waiting_drift, started_drift;
};

class DelayedDriftTest : public DelayedUpdateTest, public ::testing::WithParamInterface<DriftCase> {};

// A waiting record always moves with the second drift word (+212); a
// started one with the third (+216) unless the drift selector (+88) is set.
TEST_P(DelayedDriftTest, WaitingAndStartedRecordsDriftWithTheStage) {
  const DriftCase& row = GetParam();
  SetStage(88, row.selector);
  // Four neighbouring words with one separate bit each, so the resulting x tells exactly which of
  // them were added. The first and the last must not appear.
  SetStage(208, 0x1);
  SetStage(212, 0x20);
  SetStage(216, 0x400);
  SetStage(220, 0x8000);
  const uint32_t waiting = Spawn(), started = Spawn();
  // Keeps this record waiting through the frame while the other starts at once.
  Call(sym::SetDelayedEffectDelay, waiting, 10);
  Frame();
  EXPECT_EQ(Field(waiting, kX), row.waiting_drift);
  EXPECT_EQ(Field(started, kX), row.started_drift);
  EXPECT_EQ(Field(waiting, kY), 0);
  EXPECT_EQ(Field(started, kY), 0);
}

// With the selector set, a started record takes the waiting record's word, so both move by 0x20.
INSTANTIATE_TEST_SUITE_P(Selectors, DelayedDriftTest,
                         ::testing::Values(DriftCase{"SelectorClear", 0, 0x20, 0x400},
                                           DriftCase{"SelectorSet", 3, 0x20, 0x20}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AnchorCase {
  const char* name;
  int32_t anchor;
  int32_t dx, dy;
};

class DelayedAnchorTest : public DelayedUpdateTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(DelayedAnchorTest, AnAnchorTakesItsOffsetOffEveryFrame) {
  const AnchorCase& row = GetParam();
  for (int32_t n = 0; n < 4; ++n) {
    // Anchor n has its pair at 272 + 8n and 276 + 8n. Anchor 3 reads 296 and 300, which gives
    // 0x40000 and 0x4000.
    SetStage(272 + 8 * n, 0x10000 * (n + 1));
    SetStage(276 + 8 * n, 0x1000 * (n + 1));
  }
  const uint32_t waiting = Spawn(), started = Spawn();
  Call(sym::SetDelayedEffectDelay, waiting, 10);
  for (uint32_t r : {waiting, started}) Call(sym::SetDelayedEffectAnchor, r, row.anchor);
  Frame();
  Frame();
  for (uint32_t r : {waiting, started}) {
    // Two frames take the offset off twice, so anchor 3 ends at x -0x80000. An offset applied once
    // at the start would give half of that.
    EXPECT_EQ(Field(r, kX), -2 * row.dx);
    EXPECT_EQ(Field(r, kY), -2 * row.dy);
  }
}

// Both -1 and 4 lie outside the four pairs and must leave the record where it is; reading a fifth
// pair would move it.
INSTANTIATE_TEST_SUITE_P(Anchors, DelayedAnchorTest,
                         ::testing::Values(AnchorCase{"None", -1, 0, 0}, AnchorCase{"First", 0, 0x10000, 0x1000},
                                           AnchorCase{"Last", 3, 0x40000, 0x4000},
                                           AnchorCase{"PastTheLast", 4, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A row per library ----------------------------------------------------------------------

struct DelayedLibraryRow {
  const char* library;
  bool built;               // the library's own frame is not built yet where false
  uint32_t burst_effect;
  uint32_t drift_words;     // the stage block's first copied word
  // Where anchor 0's pair begins.
  uint32_t anchor_offsets;
};

const std::vector<DelayedLibraryRow>& DelayedLibraryRows() {
  static const std::vector<DelayedLibraryRow> rows = {
      {"orvane_sela_ruzarera", true, 140, 208, 272},  {"orvane_sela_normal", true, 125, 208, 272},
      {"orvane_tamo_ruzarera", true, 140, 204, 268},  {"orvane_tamo_normal", true, 140, 204, 268},
      {"orvane_ambrel_ruzarera", true, 140, 204, 268}, {"orvane_ambrel_normal", true, 140, 204, 268},
      {"orvane_vostik_ruzarera", false, 0, 0, 0},      {"orvane_vostik_normal", false, 0, 0, 0}};
  return rows;
}

class DelayedUpdateBuildTest : public DelayedUpdateTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The parameter is already set when googletest constructs the test, so it can choose the build
  // for the base fixture.
  DelayedUpdateBuildTest() : DelayedUpdateTest(*GetParam()) {}
  const DelayedLibraryRow& Row() {
    for (const DelayedLibraryRow& row : DelayedLibraryRows()) {
      if (std::string(row.library) == GetParam()->library) return row;
    }
    // A build without a row fails here loudly instead of being checked against another library's
    // values.
    throw std::logic_error("no row for the library");
  }
};

TEST_P(DelayedUpdateBuildTest, ReadsTheLibrarysStageWordsAndBurstEffect) {
  const DelayedLibraryRow& row = Row();
  // This holds the flag to the module in both directions: once a library gains its frame routine,
  // a row still marked false fails.
  EXPECT_EQ(ThisImage().RoutineOf(sym::UpdateDelayedEffects) != nullptr, row.built);
  if (!row.built) {
    Spawn();
    // Calling a routine that the library does not have must stop the guest thread rather than
    // quietly do nothing.
    EXPECT_THROW(Frame(), xrt::runtime::GuestThreadStop);
    return;
  }
  SetStage(row.drift_words + 4, 0x20);   // the waiting drift
  SetStage(row.drift_words + 8, 0x400);  // the started drift while +88 is 0
  // Anchor 1 is used because its pair lies 8 bytes past the first, so both the block's start and
  // the step between pairs are checked.
  SetStage(row.anchor_offsets + 8, 0x30000);
  SetStage(row.anchor_offsets + 12, 0x5000);
  const uint32_t waiting = Spawn(), started = Spawn();
  Call(sym::SetDelayedEffectDelay, waiting, 3);
  Call(sym::SetDelayedEffectAnchor, waiting, 1);
  Call(sym::SetDelayedEffectAnchor, started, 1);
  SetField(started, kBurstCount, 1);
  Frame();

  // Drift and anchor act in the same frame, on the waiting record as well as on the started one.
  EXPECT_EQ(Field(waiting, kX), 0x20 - 0x30000);
  EXPECT_EQ(Field(waiting, kY), -0x5000);
  EXPECT_EQ(Field(started, kX), 0x400 - 0x30000);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].r4, row.burst_effect);
  EXPECT_EQ(effects[0].number, row.burst_effect);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, DelayedUpdateBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
