// Composite unit B's part bursts, destruction, phase ends and entry, run
// through their entries on a synthetic unit: its work area, its own task
// manager driven by the task runner, and doubles of the spawners, the
// sound ring and the unit's neighbours.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/three_phase_core.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// The main record is laid out unlike the pool records read further down: its current routine is at
// +4 and the routine it was started on at +8, while a pool record has its handle at +4, a running
// halfword at +6 and its routine at +12. Both keep the pointer to their task memory at +96.
constexpr uint32_t kMain = offsetof(TaskManager, main);
constexpr uint32_t kMainRoutine = kMain + 4, kMainInitial = kMain + 8, kMainMemory = kMain + 96;
// Positions are 16.16 fixed point, so the unit stands at pixel (160, 192) and 0x10000 is one
// pixel.
constexpr int32_t kX = 0x00A00000, kY = 0x00C00000;
constexpr int32_t kLayer = 30;  // draw order 20 and offset 5, plus 5

// Work words.
constexpr uint32_t kTaskManagerWord = 36, kModeWord = 40, kDriftSpeed = 48, kDriftHeading = 52, kOverlay = 68;
constexpr uint32_t kBlocks = 34308, kFlash = 35108, kLinks = 35136, kSignal = 35244;
// The two outer parts lie 88 bytes apart, each with x, then y at +4, and its held word 64 bytes
// after x.
constexpr uint32_t kOuterX = 33560, kOuterHeld = 33624, kOuterStride = 88;

// Builds a unit by hand and runs the routines on it. A test starts a task with Start5, advances it
// with Frame, and reads its progress from its block through BlockWord. What the task did outside
// the work area shows in the call log and in the spawns recorded by the doubles.
class C3BTest : public EnemyTest {
 protected:
  // The object and its work area point at each other: object word +2304 names the work area and
  // work word 0 names the object. The task manager has to exist before its address can go into the
  // work area.
  C3BTest() {
    work_ = Alloc(ThreePhaseCoreWork::kSize);
    Poke<uint32_t>(object_ + 2304, work_);
    // These two words make up the draw order behind kLayer: 20 + 5, and the code under test adds 5
    // more. The 0x77 at +12 is a marker that must turn up as the second argument of
    // SetObjectTarget.
    Poke<int32_t>(object_ + 168, 20);
    Poke<int32_t>(object_ + 184, 5);
    Poke<uint32_t>(object_ + 12, 0x77);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    SetWorkWord(0, object_);
    SetWorkWord(4, game_block_);
    SetW(8, kX);
    SetW(12, kY);
    SetWorkWord(kTaskManagerWord, manager_);
    // Random draws decide angles, offsets and countdowns, so a fixed seed makes the runs
    // repeatable. Tests that compute expected draws set their own seed first.
    SetWord(sym::RandomSeed, 0x2468ACE0);
    UseSpawnerDoubles({sym::SpawnDelayedEffect}, 188);
    UseSpawnerDoubles({sym::SpawnPooledEffect}, 56);
    // The number is how many argument words are logged for a call. Expected vectors have to be
    // exactly that long, for example six words for SetObjectTarget and eight for SpawnUnitEntry.
    Log(sym::SetVelocityFromAngle, 3, [] { return 1u; });
    Log(sym::SetObjectTarget, 6);
    Log(sym::SpawnUnitEntry, 8);
    Log(sym::PushSoundCommandC, 4, [] { return 1u; });
    Log(sym::RemoveObjectEmitter, 2);
    Log(sym::StopSlot0AndFlagEntries, 0, [] { return 1u; });
    Log(sym::StopLayerPriorityTask, 1);
    Log(sym::StartLayerPriorityTasks, 2);
    Log(sym::UnitAccessorC, 2);
    Log(sym::AttachPairA, 1);
    Log(sym::AttachPairE, 1);
    Log(sym::SpawnEffect, 3);
    // The follow-up, main and side tasks are replaced too, so a test sees which task was started
    // without running it. Of the four logged words the last is read later as the address of the
    // task's parameter block.
    for (CodeSymbol task : {sym::DestructionMainRoutineB, sym::DestructionSideTask, sym::PhaseMainRoutine,
                            sym::PhaseFightRoutine, sym::PhaseBSideTask, sym::PartFallTaskA, sym::PartFallTaskB,
                            sym::EntrySideTask, sym::FollowUpA0, sym::FollowUpA1, sym::FollowUpA2, sym::FollowUpB0,
                            sym::FollowUpB1, sym::FollowUpB2, sym::FollowUpE0, sym::FollowUpE1, sym::FollowUpE2}) {
      Log(task, 4, [] { return 1u; });
    }
  }

  // The heaps free again and the unit on a task manager of its own.
  void FreshUnit() {
    // A new manager also needs its address written to the work area again, or the unit would go on
    // using the old one while Frame runs the new one. The rest of the work area is not reset here,
    // so a loop over rows must set the words its rows depend on. The logs are cleared last, which
    // keeps the setup out of the counts.
    FreeHeaps();
    Poke<uint32_t>(object_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    SetWorkWord(kTaskManagerWord, manager_);
    log_.clear();
    effect_spawns_.clear();
  }
  // Returns the task's handle. The tests run at least one Frame before they look for what the
  // starter did.
  uint32_t Start5(CodeSymbol starter) { return Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), 0u); }
  void Frame() { Call(sym::RunTasks, object_, manager_); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // The routine of the 5-pool task of `handle`, 0 once it ended.
  uint32_t Task5(uint32_t handle) {
    // The handle alone is not enough, because the record of an ended task may still carry it; the
    // halfword at +6 must also be 1. The 5-record pool starts at offset 0 of the manager.
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t r = manager_ + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(r + 4) == handle && Peek<uint16_t>(r + 6) == 1) return Peek<uint32_t>(r + 12);
    }
    return 0;
  }
  // Finds the task memory by handle without asking whether the task still runs. The result is 0 if
  // no record carries the handle.
  uint32_t Block5(uint32_t handle) {
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t r = manager_ + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(r + 4) == handle) return Peek<uint32_t>(r + 96);
    }
    return 0;
  }
  // Needs a task that has its memory already, since the offset is added to whatever Block5
  // returns, 0 included.
  int32_t BlockWord(uint32_t handle, uint32_t offset) { return Peek<int32_t>(Block5(handle) + offset); }
  // Takes every unit of task memory.
  void FillTaskMemory() {
    // Works down from large requests to small ones. A failed request lowers the size by one unit,
    // for example from 399 * 64 to 398 * 64 bytes; a successful one is repeated at the same size
    // with a new task as owner. The loop ends once even the request for 0 bytes fails.
    for (uint32_t units = 400; units > 0;) {
      const uint32_t hog = Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::GuestReturnOne), 0u);
      // This check fails if the 20-record pool runs out before the memory does. It leaves just
      // this helper, and the calling test goes on.
      ASSERT_NE(hog, 0u);
      while (units > 0 && Call<uint32_t>(sym::AllocTaskMemory20, manager_, hog, (units - 1) * 64) == 0) --units;
    }
  }
  // A part table of `n` descriptors.
  uint32_t Descriptors(DataSymbol table, uint32_t n, int32_t effects = 1) {
    // Writes into the module's own table in guest memory, so routines that take no table argument,
    // such as the ring bursts, read these rows as well. Expected values in the tests follow from
    // the row number k.
    const uint32_t t = Addr(table);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t d = t + 36 * k;
      Poke<uint32_t>(d, 40 + k);
      // The upper half 0x1234 is there to be dropped: the piece's word +100 is expected to hold k
      // alone.
      Poke<uint32_t>(d + 4, 0x12340000 + k);
      Poke<int32_t>(d + 8, static_cast<int32_t>(k) * 0x10000);
      Poke<int32_t>(d + 12, -0x20000);
      Poke<int32_t>(d + 16, 3);
      // The bursts multiply this angle by 8, so row 0 gives -8 and row 1 gives 63 * 8 = 504. A
      // negative first row shows whether the result gets wrapped.
      Poke<int32_t>(d + 20, -1 + 64 * static_cast<int32_t>(k));
      Poke<int32_t>(d + 24, 50);
      Poke<uint32_t>(d + 28, 9);
      // How many effects the row throws in addition to its piece and spark. Passing 0 keeps the
      // particles and unit entries out of a test's counts.
      Poke<int32_t>(d + 32, effects);
    }
    return t;
  }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // Holds more than the pieces: a burst spawns its sparks through the same spawner, so row k has
  // its piece at index 2k and its spark at 2k + 1. Debris and smoke land here too, in call order.
  std::vector<EffectSpawn> Pieces() { return SpawnsOf(sym::SpawnDelayedEffect); }
  std::vector<EffectSpawn> Particles() { return SpawnsOf(sym::SpawnPooledEffect); }
  // Routines of the running 5-pool tasks in pool order. Read after a phase task has ended, this
  // leaves the follow-up it started, or nothing.
  std::vector<uint32_t> Started5() {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t r = manager_ + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(r + 6) == 1) out.push_back(Peek<uint32_t>(r + 12));
    }
    return out;
  }
  // Counts by the routine a task is on now. A task that has switched from its starter to its
  // worker is found under the worker.
  size_t Running20(CodeSymbol routine) {
    size_t n = 0;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t r = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(r + 6) == 1 && Peek<uint32_t>(r + 12) == Addr(routine)) ++n;
    }
    return n;
  }

  // Guest address of the unit's task manager, replaced by FreshUnit.
  uint32_t manager_ = 0;
};

// ---- part bursts ------------------------------------------------------------

struct BurstRow {
  const char* name;
  CodeSymbol routine;
  // Whether the routine sets the spark's words +164 and +172 to 1; otherwise both are expected to
  // be 0.
  bool slowing;
  bool linked;
};

// Follows the random sequence step by step. A descriptor takes four draws: one for the piece's
// angle, then the spark's x offset, y offset and angle. Since a draw's place in the sequence
// decides its value, a changed order of draws in the routine fails here even if the ranges stay
// the same.
TEST_F(C3BTest, OrdinaryBurstsThrowAPieceASparkAndEffectsPerDescriptor) {
  for (const BurstRow& row : {BurstRow{"linked", sym::Composite3BPartBurstLinked, true, true},
                              BurstRow{"plain", sym::Composite3BPartBurst, false, true}}) {
    SCOPED_TRACE(row.name);
    effect_spawns_.clear();
    log_.clear();
    const uint32_t table = Descriptors(sym::Composite3BBreakTable4, 2);
    const uint32_t link = Words({1, 0xA1, 0xA2, 0xA3, 0xA4});
    const uint32_t base = Words({static_cast<uint32_t>(kX), static_cast<uint32_t>(kY)});
    SetWord(sym::RandomSeed, 0x1000);
    Call(row.routine, work_, link, table, 2u, base, 7u);

    uint32_t seed = 0x1000;
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 4u);
    for (uint32_t k = 0; k < 2; ++k) {
      const EffectSpawn& piece = pieces[2 * k];
      const EffectSpawn& spark = pieces[2 * k + 1];
      EXPECT_EQ(piece.kind, 40 + k);
      EXPECT_EQ(piece.depth, 7);
      EXPECT_EQ(piece.x, kX + static_cast<int32_t>(k) * 0x10000);
      EXPECT_EQ(piece.y, kY - 0x20000);
      // The table angle times 8 plus a spread of -8 to 8. For k = 1 that is 504 plus the spread,
      // so 496 to 512.
      const int32_t angle = -8 + 512 * static_cast<int32_t>(k) + static_cast<int32_t>(Steps(seed, 1) >> 16) % 17 - 8;
      seed = Steps(seed, 1);
      // The angle is kept as computed, below 0 for the first.
      EXPECT_EQ(Peek<int32_t>(piece.record + 108), angle);
      EXPECT_EQ(Peek<int32_t>(piece.record + 104), 3);
      EXPECT_EQ(Peek<uint32_t>(piece.record + 100), k);
      EXPECT_EQ(Peek<int32_t>(piece.record + 140), 112);
      EXPECT_EQ(Peek<int32_t>(piece.record + 112), 50);
      EXPECT_EQ(Peek<int32_t>(piece.record + 144), 0);  // the spawner's word stands
      // Whole pixels from -4 to 4, added to the base and not to the piece's position.
      const int32_t dx = static_cast<int32_t>(Steps(seed, 1) >> 16) % 9 - 4;
      const int32_t dy = static_cast<int32_t>(Steps(seed, 2) >> 16) % 9 - 4;
      // Steps over three draws at once, so the seed itself is now the third one, which the spark's
      // angle below is taken from.
      seed = Steps(seed, 3);
      EXPECT_EQ(spark.kind, 11u);
      EXPECT_EQ(spark.depth, 8);
      EXPECT_EQ(spark.x, kX + dx * 0x10000);
      EXPECT_EQ(spark.y, kY + dy * 0x10000);
      EXPECT_EQ(spark.number_word, 8u);
      EXPECT_EQ(spark.kind_word, 11u);
      EXPECT_EQ(Peek<int32_t>(spark.record + 104), 32);
      EXPECT_EQ(Peek<uint32_t>(spark.record + 108), (seed >> 16) & 511);
      EXPECT_EQ(Peek<int32_t>(spark.record + 140), 80);
      EXPECT_EQ(Peek<int32_t>(spark.record + 164), row.slowing ? 1 : 0);
      EXPECT_EQ(Peek<int32_t>(spark.record + 172), row.slowing ? 1 : 0);
    }
    // Equal seeds show that nothing else was drawn: the pooled effects take no random numbers.
    EXPECT_EQ(Seed(), seed);
    // Only the pieces follow the link, with the owner's word +12.
    const auto targets = Logged(sym::SetObjectTarget);
    ASSERT_EQ(targets.size(), 2u);
    // The arguments are the piece's record, the owner's marker 0x77, and the four link words after
    // the leading 1.
    EXPECT_EQ(targets[0], (std::vector<uint32_t>{pieces[0].record, 0x77, 0xA1, 0xA2, 0xA3, 0xA4}));
    const auto particles = Particles();
    ASSERT_EQ(particles.size(), 2u);
    EXPECT_EQ(particles[1].kind, 9u);
    EXPECT_EQ(particles[1].depth, 7);
    EXPECT_EQ(particles[1].x, kX + 0x10000);
  }
}

// The base pair is read for every descriptor: a base on the spawn words
// themselves moves with the effects of the descriptor before.
TEST_F(C3BTest, TheBaseIsReadForEveryDescriptor) {
  // CreationWords is where a spawn's position is written, so using it as the base lets the burst
  // change its own input. That tells a base read per descriptor from one read once before the
  // loop.
  const struct {
    const char* name;
    CodeSymbol routine;
    DataSymbol table;
    uint32_t descriptors;
  } rows[] = {{"linked", sym::Composite3BPartBurstLinked, sym::Composite3BBreakTable4, 2},
              {"plain", sym::Composite3BPartBurst, sym::Composite3BBreakTable4, 2},
              {"ring", sym::Composite3BRingBurst, sym::Composite3BRingTable, 12}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    effect_spawns_.clear();
    const uint32_t table = Descriptors(row.table, row.descriptors);
    // With an offset of 0 the first descriptor would leave the base where it was, and both ways of
    // reading would agree. With 5 pixels the second piece lands at kX + 0x50000 + 0x10000 if the
    // base is read again, and at kX + 0x10000 if it is not.
    Poke<int32_t>(table + 8, 0x50000);  // the first descriptor's dx
    const uint32_t base = Addr(sym::CreationWords);
    Poke<int32_t>(base, kX);
    // The ring burst takes a base and a layer; its table and its count of twelve are fixed.
    if (Addr(row.routine) == Addr(sym::Composite3BRingBurst))
      Call(row.routine, base, 7u);
    else
      Call(row.routine, work_, Words({0, 0, 0, 0, 0}), table, 2u, base, 7u);
    const auto pieces = Pieces();
    const auto particles = Particles();
    ASSERT_GE(pieces.size(), 3u);
    ASSERT_GE(particles.size(), 2u);
    EXPECT_EQ(pieces[0].x, kX + 0x50000);
    EXPECT_EQ(particles[0].x, kX + 0x50000);
    // The second descriptor's piece lies 1 pixel right of where the first
    // descriptor's effect left the base.
    EXPECT_EQ(pieces[2].x, kX + 0x60000);
    EXPECT_EQ(particles[1].x, kX + 0x60000);
  }
}

TEST_F(C3BTest, OnlyALinkWordOfOneLinksThePieces) {
  // 2 and 0xFFFFFFFF show that the word is compared with 1 and not merely tested for being
  // nonzero.
  for (uint32_t word : {0u, 1u, 2u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(word);
    log_.clear();
    const uint32_t link = Words({word, 1, 2, 3, 4});
    const uint32_t base = Words({0, 0});
    Call(sym::Composite3BPartBurstLinked, work_, link, Descriptors(sym::Composite3BBreakTable4, 3), 3u, base, 1u);
    EXPECT_EQ(Count(sym::SetObjectTarget), word == 1 ? 3u : 0u);
  }
}

TEST_F(C3BTest, EffectCountsAndEmptyCalls) {
  struct Row {
    int32_t effects;
    uint32_t count;
    size_t particles;
  };
  // Two descriptors of three effects give six particles, while zero and negative counts give none.
  // In the last row the descriptor count is 0, so nothing may be spawned or drawn even though the
  // rows ask for effects.
  for (const Row& row : {Row{3, 2, 6}, Row{0, 2, 0}, Row{-2, 2, 0}, Row{3, 0, 0}}) {
    SCOPED_TRACE(row.effects);
    effect_spawns_.clear();
    SetWord(sym::RandomSeed, 0x55);
    const uint32_t base = Words({0, 0});
    Call(sym::Composite3BPartBurst, work_, Words({0, 0, 0, 0, 0}),
         Descriptors(sym::Composite3BBreakTable4, 2, row.effects), row.count, base, 1u);
    EXPECT_EQ(Particles().size(), row.particles);
    // Four draws per descriptor whatever the number of effects; with no descriptors the seed must
    // still be 0x55.
    EXPECT_EQ(Seed(), Steps(0x55, 4 * static_cast<int>(row.count)));
  }
}

TEST_F(C3BTest, DrivenBurstMakesItsEffectsUnitEntriesOfTheContext) {
  const uint32_t base = Words({static_cast<uint32_t>(kX), static_cast<uint32_t>(kY)});
  SetWord(sym::RandomSeed, 0x99);
  Call(sym::Composite3BPartBurstDriven, work_, Words({0, 0, 0, 0, 0}), 0x4444u,
       Descriptors(sym::Composite3BBreakTable4, 1, 2), 1u, base, 5u);
  // The piece and its spark take the first four draws. The two unit entries follow with two draws
  // each.
  uint32_t seed = Steps(0x99, 4);
  const auto entries = Logged(sym::SpawnUnitEntry);
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& e : entries) {
    // The kind is 6, 7 or 8 and the angle lies between 224 and 288. The entry sits at the
    // descriptor's offset from the base, on the layer after the one passed in, here 5 + 1 = 6.
    const uint32_t kind = (Steps(seed, 1) >> 16) % 3 + 6;
    const uint32_t angle = (Steps(seed, 2) >> 16) % 65 + 224;
    seed = Steps(seed, 2);
    EXPECT_EQ(e, (std::vector<uint32_t>{0x4444, kind, static_cast<uint32_t>(kX), static_cast<uint32_t>(kY - 0x20000), 6,
                                        angle, 0, 0}));
  }
  EXPECT_EQ(Seed(), seed);
  EXPECT_TRUE(Particles().empty());
  EXPECT_EQ(Peek<int32_t>(Pieces()[1].record + 168), 1);
}

// Both routines make twelve pieces and twelve sparks, hence 24 spawns and 4 * 12 = 48 draws. They
// differ in what the draws are used for, so the second one is followed draw by draw.
TEST_F(C3BTest, RingBurstsThrowTheirTwelveFixedDescriptors) {
  Descriptors(sym::Composite3BRingTable, 12, 0);
  Descriptors(sym::Composite3BRingTableB, 12, 0);
  const uint32_t base = Words({static_cast<uint32_t>(kX), static_cast<uint32_t>(kY)});

  SetWord(sym::RandomSeed, 0x31);
  Call(sym::Composite3BRingBurst, base, 4u);
  EXPECT_EQ(Pieces().size(), 24u);
  EXPECT_EQ(Pieces()[1].depth, 5);
  EXPECT_EQ(Seed(), Steps(0x31, 48));

  effect_spawns_.clear();
  log_.clear();
  SetWord(sym::RandomSeed, 0x31);
  Call(sym::Composite3BRingBurstB, work_, Words({1, 5, 6, 7, 8}), base, 4u);
  const auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 24u);
  uint32_t seed = 0x31;
  for (uint32_t k = 0; k < 12; ++k) {
    const EffectSpawn& piece = pieces[2 * k];
    const EffectSpawn& spark = pieces[2 * k + 1];
    // The ordinary bursts would give 512k - 16 to 512k for the same table; this one gives 512k to
    // 512k + 16, a turn of 16 further.
    const int32_t angle = 512 * static_cast<int32_t>(k) + static_cast<int32_t>(Steps(seed, 1) >> 16) % 17;
    // The lowest bit of the draw, doubled, so 0 or 2 is added. The draws go in the order piece
    // angle, piece extra, spark angle, spark extra.
    const int32_t piece_extra = static_cast<int32_t>(2 * ((Steps(seed, 2) >> 16) & 1));
    const uint32_t spark_angle = (Steps(seed, 3) >> 16) & 511;
    const int32_t spark_extra = static_cast<int32_t>(2 * ((Steps(seed, 4) >> 16) & 1));
    seed = Steps(seed, 4);
    EXPECT_EQ(Peek<int32_t>(piece.record + 108), angle);
    EXPECT_EQ(Peek<int32_t>(piece.record + 112), 50 + piece_extra);
    // The spark starts at the base itself, on the pieces' layer.
    EXPECT_EQ(spark.x, kX);
    EXPECT_EQ(spark.y, kY);
    EXPECT_EQ(spark.depth, 4);
    EXPECT_EQ(Peek<uint32_t>(spark.record + 108), spark_angle);
    EXPECT_EQ(Peek<int32_t>(spark.record + 112), 52 + spark_extra);
    EXPECT_EQ(Peek<int32_t>(spark.record + 140), 112);
    EXPECT_EQ(Peek<int32_t>(spark.record + 164), 1);
    EXPECT_EQ(Peek<int32_t>(spark.record + 172), 1);
  }
  EXPECT_EQ(Seed(), seed);
  // One link for each piece and none for the sparks.
  EXPECT_EQ(Count(sym::SetObjectTarget), 12u);
}

// ---- starters without task memory --------------------------------------------

TEST_F(C3BTest, AStarterWithoutTaskMemoryEndsAndWritesNothing) {
  // The 5-record pool still has room, so the starter itself runs; what it cannot get is its block.
  // It has to find that out before touching the unit or calling a neighbour.
  for (CodeSymbol starter : {sym::Composite3BDestructionStarter, sym::Composite3BPhaseAStarter,
                             sym::Composite3BPhaseBStarter, sym::Composite3BEntryStarter}) {
    SCOPED_TRACE(Addr(starter));
    FreshUnit();
    // A value the destruction and phase starters do not write, since they set this word to 1. It
    // is set after FreshUnit and before the starter runs.
    SetWorkWord(kSignal, 7);
    FillTaskMemory();
    const uint32_t handle = Start5(starter);
    Frame();
    EXPECT_EQ(Task5(handle), 0u);
    EXPECT_EQ(WorkWord(kSignal), 7u);
    EXPECT_TRUE(log_.empty());
  }
}

// ---- destruction --------------------------------------------------------------

class C3BDestructionTest : public C3BTest {
 protected:
  // Most tables get no effects, so the spawn counts in these tests come from pieces and sparks
  // alone: a table of n rows adds 2n.
  C3BDestructionTest() {
    // The side task the destruction starts is not described.
    ExpectKnownUnreached(sym::DestructionSideTask);
    Descriptors(sym::Composite3BBreakTable4, 4, 0);
    Descriptors(sym::Composite3BBreakTable6A, 6, 0);
    Descriptors(sym::Composite3BBreakTable6B, 6, 0);
    Descriptors(sym::Composite3BBreakTable7, 7, 0);
    Descriptors(sym::Composite3BPieceTable, 8, 1);
    Descriptors(sym::Composite3BRingTable, 12, 0);
    // Eight x and y pairs for the shots of state 10. The step walks through them with an index
    // that wraps at 8.
    for (uint32_t i = 0; i < 8; ++i) {
      SetWord(sym::Composite3BBurstOffsets, static_cast<uint32_t>(-0x30001), 2 * i);
      SetWord(sym::Composite3BBurstOffsets, 0x10000 * i, 2 * i + 1);
    }
    // Start values that differ from what the starter writes, here and for object word +96 below;
    // otherwise the test could not see the writes.
    SetW(28, 9);
    SetW(kOuterX, 0x300000);
    SetW(kOuterX + 4, 0x400000);
    SetW(kOuterX + kOuterStride, 0x500000);
    SetW(kOuterX + kOuterStride + 4, 0x600000);
    SetWord(sym::CameraTableList, 0xDA, 4);  // the flash's camera table
    Poke<uint32_t>(object_ + 96, 5);
  }
  // The first word of the block is the step's state. It can be read once handle_ is set and the
  // starter has run.
  int32_t State() { return BlockWord(handle_, 0); }
  // Frames until the block's state becomes `state`; how many.
  int RunUntil(int32_t state, int limit = 400) {
    // Runs a frame before looking, so the count includes the frame that makes the change. A state
    // that lasts n more frames gives n.
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (State() == state) return n;
    }
    ADD_FAILURE() << "state " << state << " not reached";
    return -1;
  }
  uint32_t handle_ = 0;
};

// The starter gets its block, marks the unit as ending and then replaces its own routine with the
// step. The task and its handle stay the same.
TEST_F(C3BDestructionTest, StarterArmsTheUnitsEndAndSwitchesToTheStep) {
  handle_ = Start5(sym::Composite3BDestructionStarter);
  Frame();
  EXPECT_EQ(Task5(handle_), Addr(sym::Composite3BDestructionStep));
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 0u);
  EXPECT_EQ(W(28), 1);
  EXPECT_EQ(W(32), 256);
  EXPECT_EQ(WorkWord(kSignal), 1u);
  EXPECT_EQ(WordAt(sym::SequenceModeWordB), 1u);
  EXPECT_EQ(WordAt(sym::DestructionFlagB), 1u);
  EXPECT_EQ(Count(sym::StopSlot0AndFlagEntries), 1u);
  EXPECT_EQ(Running20(sym::DestructionSideTask), 1u);
}

// Goes through the states 0, 1, 2, 10, 20, 25, 30, 34, 35 and 40 in a single run. The parts depend
// on each other: a frame added or removed anywhere shifts the counts that follow.
TEST_F(C3BDestructionTest, TheWholeBreakUpFrameByFrame) {
  // A colour one block past the last that the flash may grey. It must still be 0x808080 after the
  // flash has written its words.
  SetWorkWord(kBlocks + 144 * 4 + 120, 0x808080);
  handle_ = Start5(sym::Composite3BDestructionStarter);
  Frame();
  Frame();  // state 0 and the first frame of state 1
  EXPECT_EQ(Peek<uint32_t>(manager_ + kMainInitial), Addr(sym::DestructionMainRoutineB));
  EXPECT_EQ(Pieces().size(), 2u * 16u);  // three opening bursts of 4, 6 and 6
  EXPECT_EQ(W(kDriftSpeed), 32);
  EXPECT_EQ(State(), 1);
  // The three countdowns drawn on entering state 1. Their ranges do not overlap, 13 to 17, 21 to
  // 25 and 33 to 37, so whatever the draws, the part at +28 breaks first, the part at +32 second,
  // and the state ends last.
  const int32_t c24 = BlockWord(handle_, 24), c28 = BlockWord(handle_, 28), c32 = BlockWord(handle_, 32);
  EXPECT_TRUE(c24 >= 33 && c24 <= 37);
  EXPECT_TRUE(c28 >= 13 && c28 <= 17);
  EXPECT_TRUE(c32 >= 21 && c32 <= 25);

  // Each outer part breaks off once, on the frame its countdown reaches 0.
  std::vector<size_t> pieces_at;
  int frames = 0;
  // The limit of 60 lies above the longest countdown of 37 and stops the loop if the state hangs.
  while (State() == 1 && frames < 60) {
    const size_t before = Pieces().size();
    Frame();
    ++frames;
    if (Pieces().size() != before) pieces_at.push_back(frames);
  }
  ASSERT_EQ(pieces_at.size(), 2u);
  EXPECT_EQ(pieces_at[0], static_cast<size_t>(c28));
  EXPECT_EQ(pieces_at[1], static_cast<size_t>(c32));
  EXPECT_EQ(frames, c24);
  EXPECT_EQ(W(kOuterHeld), 1);
  EXPECT_EQ(W(kOuterHeld + kOuterStride), 1);
  EXPECT_EQ(W(19508), 32);
  EXPECT_EQ(W(19512), 32);
  // The countdown rests at 0 after the break and does not run on below it, so the part is not
  // broken off again.
  EXPECT_EQ(BlockWord(handle_, 28), 0);

  // State 2 lasts one frame; the first shot comes on state 10's first frame.
  Frame();
  EXPECT_EQ(State(), 10);
  // Index of the next burst offset, read before the first shot so that the later check can count
  // shots from it.
  const int32_t first_offset = BlockWord(handle_, 12);
  size_t before = Pieces().size();
  Frame();
  EXPECT_EQ(Pieces().size(), before + 4);
  EXPECT_EQ(W(kFlash), 1);
  // The grey is the level plus 128; the words start an entry below the
  // layer entries' own colours.
  EXPECT_EQ(WorkWord(kBlocks + 120 - 144), 0x818181u);
  EXPECT_EQ(WorkWord(kBlocks + 144 * 3 + 120), 0x818181u);
  EXPECT_EQ(WorkWord(kBlocks + 144 * 4 + 120), 0x808080u);
  before = Pieces().size();
  // Shots come five frames apart: four frames without one, then the next.
  Frames(4);
  EXPECT_EQ(Pieces().size(), before);
  Frame();
  EXPECT_EQ(Pieces().size(), before + 4);

  const int to_white = RunUntil(20);
  // Two shots have been fired by now. Another 160 frames at one shot per five frames add 32, which
  // makes 34 in all.
  EXPECT_EQ(to_white, 5 * 32);
  // Thirty-four shots move the index by 34, which is 2 after wrapping at 8. Starting from 5, for
  // example, it ends at (5 + 34) & 7 = 7.
  EXPECT_EQ(BlockWord(handle_, 12), (first_offset + 34) & 7);
  EXPECT_EQ(BlockWord(handle_, 16), 2);
  // On leaving the state the level is turned round, 128 - 34 = 94, and the white-out rises from
  // there. The colour words still show the last grey, 34 + 128 = 162 or 0xA2.
  EXPECT_EQ(W(kFlash), 128 - 34);
  EXPECT_EQ(WorkWord(kBlocks + 120), 0x00A2A2A2u);  // 34 + 128, unclamped

  // The white-out: 17 frames, then 8 a frame up to 255.
  const int to_hold = RunUntil(25);
  // From 94 it takes 21 steps of 8 to reach 255: twenty steps give 254 and the last is cut off at
  // 255. With the 16 frames before them that is 37.
  EXPECT_EQ(to_hold, 16 + (255 - 94 + 7) / 8);
  EXPECT_EQ(WorkWord(kBlocks + 120), 0x00FFFFFFu);
  EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_present().get(), 1u);
  EXPECT_EQ(GameBlock::Fixed(Guest()).meter_reload().get(), 0u);
  EXPECT_EQ(RunUntil(30), 17);
  EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_present().get(), 0u);

  // The explosion: 45 pieces, the three rings, the requests.
  const uint32_t datum_table = Addr(sym::Composite3BDebrisTable);
  // The debris rows are 40 bytes long. They must be in place before the next frame, because the
  // explosion is thrown on the first frame of state 30.
  for (uint32_t k = 0; k < 45; ++k) {
    Poke<uint32_t>(datum_table + 40 * k, 100 + k);
    Poke<int32_t>(datum_table + 40 * k + 8, static_cast<int32_t>(k) * 0x10000);  // offset x
    Poke<int32_t>(datum_table + 40 * k + 12, -static_cast<int32_t>(k) * 0x20000);  // offset y
  }
  before = Pieces().size();
  drawn_.clear();
  Frame();
  EXPECT_EQ(State(), 34);
  // The debris pieces come without sparks, so they count 45. Each of the three rings adds twelve
  // pieces and twelve sparks.
  EXPECT_EQ(Pieces().size(), before + 45 + 3 * 24);
  EXPECT_EQ(Pieces()[before].depth, kLayer + 4);
  EXPECT_EQ(Pieces()[before].kind, 100u);
  // Each piece stands at the body's x and its row's offsets.
  EXPECT_EQ(Pieces()[before].x, W(8));
  EXPECT_EQ(Pieces()[before + 1].x - Pieces()[before].x, 0x10000);
  EXPECT_EQ(Pieces()[before + 1].y - Pieces()[before].y, -0x20000);
  EXPECT_EQ(W(kDriftSpeed), 48);
  EXPECT_EQ(WordAt(sym::ModuleRequestWords, 0), 4u);
  EXPECT_EQ(WordAt(sym::ModuleRequestWords, 4), 0xDAu);
  EXPECT_EQ(GameBlock::Fixed(Guest()).meter_reload().get(), 1u);
  EXPECT_EQ(Count(sym::StopLayerPriorityTask), 1u);
  EXPECT_EQ(Count(sym::RemoveObjectEmitter), 0u);  // both keys 0
  EXPECT_EQ(W(kOverlay), 192);
  // The overlay: 80 tiles on the screen's grid, counted.
  ASSERT_EQ(drawn_.size(), 80u);
  // Tile 9 is a useful sample because neither of its coordinates is 0, so steps in both directions
  // are checked.
  EXPECT_EQ(drawn_[9].id, 368u);
  EXPECT_EQ(drawn_[9].x, 32 << 16);
  EXPECT_EQ(drawn_[9].y, 32 << 16);
  // The overlay level sits in bits 8 to 15. At 192, which is 0xC0, the word is 0x1323C000.
  EXPECT_EQ(Peek<uint32_t>(drawn_[9].entry), 0x11000000u | 0x02230000u | 192u << 8);
  EXPECT_EQ(Peek<uint32_t>(drawn_[9].entry + 48), 0x00FFFFFFu);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 80u);

  EXPECT_EQ(RunUntil(35), 19);
  EXPECT_EQ(RunUntil(40), 73);
  EXPECT_EQ(W(kOverlay), 0);
  drawn_.clear();
  // The waits of state 40 are checked on both sides of their edge. The dim request comes on frame
  // 105 and not on 104, the segment request 16 frames later on frame 121. The task stays on its
  // step afterwards.
  Frames(104);
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(GameBlock::Fixed(Guest()).top_dim_request().get(), 0u);
  Frame();
  EXPECT_EQ(GameBlock::Fixed(Guest()).top_dim_request().get(), 1u);
  Frames(15);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 0u);
  Frame();
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 1u);
  EXPECT_EQ(Task5(handle_), Addr(sym::Composite3BDestructionStep));
}

TEST_F(C3BDestructionTest, TheMainRoutineIsInstalledOnlyWhenItIsNotThereAndKeysAreRemoved) {
  // Prepares a main record that already has this routine and gives it memory. The memory pointer
  // serves as the witness: it must be unchanged after the destruction has started, so the record
  // was left alone.
  const uint32_t held = Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::DestructionMainRoutineB), 0u);
  ASSERT_EQ(held, manager_ + kMain);
  ASSERT_EQ(Call<uint32_t>(sym::AllocTaskMemoryUnits, manager_ + kMainMemory, 48u), 1u);
  const uint32_t memory = Peek<uint32_t>(manager_ + kMainMemory);
  handle_ = Start5(sym::Composite3BDestructionStarter);
  Frames(2);
  EXPECT_EQ(Peek<uint32_t>(manager_ + kMainMemory), memory);

  SetWorkWord(19428, 0x31);
  SetWorkWord(19432, 0x32);
  // Puts the step straight into state 30 with its countdown used up, so the next frame is the
  // explosion. The emitter keys have to be set before it, as that frame removes them.
  Poke<int32_t>(Block5(handle_), 30);
  Poke<int32_t>(Block5(handle_) + 24, 0);
  Frame();
  const auto removed = Logged(sym::RemoveObjectEmitter);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0], (std::vector<uint32_t>{object_, 0x31}));
  EXPECT_EQ(removed[1], (std::vector<uint32_t>{object_, 0x32}));
}

// ---- phase ends ---------------------------------------------------------------

class C3BPhaseTest : public C3BTest {
 protected:
  // Only the seven-row table has an effect per row. The driven bursts turn those into exactly
  // seven unit entries.
  C3BPhaseTest() {
    Descriptors(sym::Composite3BBreakTable6A, 6, 0);
    Descriptors(sym::Composite3BBreakTable6B, 6, 0);
    Descriptors(sym::Composite3BBreakTable7, 7, 1);
    Descriptors(sym::Composite3BRingTableB, 12, 0);
  }
  // The main record as a move on PhaseMainRoutine toward (120, goal_y)
  // leaves it: started on that routine, now running the fight.
  void EnteredMainRecord(uint32_t goal_y = 264) {
    // The parameter block holds a leading word, the goal's x and the goal's y. The main record
    // keeps its parameters from +16 on, which is why the tests read the goal's y at kMain + 16 +
    // 8.
    const uint32_t parameters = Alloc(kTaskParameterSize);
    Poke<uint32_t>(parameters, 4);
    Poke<uint32_t>(parameters + 4, 120u << 16);
    Poke<uint32_t>(parameters + 8, goal_y << 16);
    Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::PhaseMainRoutine), parameters);
    // Changes the current routine and leaves the one it was started on. A check of the starting
    // routine alone would take the move for already installed and keep the old goal.
    Poke<uint32_t>(manager_ + kMainRoutine, Addr(sym::PhaseFightRoutine));
  }
  // Runs the task until it ends; the frames it took.
  int RunToEnd(uint32_t handle, int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (Task5(handle) == 0) return n;
    }
    ADD_FAILURE() << "the task did not end";
    return -1;
  }
};

// The phase ends send the unit on to their own goal, also when the main
// record still holds the entry's move (started with the same routine).
TEST_F(C3BPhaseTest, FirstPhaseEndStartsTheModesFollowUpAndItsSideTask) {
  struct Row {
    uint32_t mode;
    std::vector<CodeSymbol> follow_up;
    bool after_entry;  // the main record was started on the same routine and has moved on
  };
  // Modes 0 to 2 each have a follow-up and mode 3 has none. The last row repeats mode 0 with a
  // used main record.
  for (const Row& row : {Row{0, {sym::FollowUpA0}, false}, Row{1, {sym::FollowUpA1}, false},
                         Row{2, {sym::FollowUpA2}, false}, Row{3, {}, false}, Row{0, {sym::FollowUpA0}, true}}) {
    SCOPED_TRACE(row.mode);
    SCOPED_TRACE(row.after_entry);
    FreshUnit();
    if (row.after_entry) EnteredMainRecord();
    SetWorkWord(kModeWord, row.mode);
    // A key of 0 stands for no emitter, so mode 0 expects two removals and the other modes one.
    SetWorkWord(19420, row.mode == 0 ? 0x21 : 0);
    SetWorkWord(19424, 0x22);
    SetWorkWord(35048, 1);
    const uint32_t handle = Start5(sym::Composite3BPhaseAStarter);
    Frame();
    EXPECT_EQ(WorkWord(kSignal), 1u);
    EXPECT_EQ(WordAt(sym::BreakUpSignal), 1u);  // the sequence-end flag
    EXPECT_EQ(Logged(sym::UnitAccessorC)[0], (std::vector<uint32_t>{object_, 0}));
    Frame();
    EXPECT_EQ(Peek<uint32_t>(manager_ + kMainInitial), Addr(sym::PhaseMainRoutine));
    EXPECT_EQ(Peek<uint32_t>(manager_ + kMainRoutine), Addr(sym::PhaseMainRoutine));
    // The first phase end aims at 248, while EnteredMainRecord left 264. The value shows that the
    // record was really started again.
    EXPECT_EQ(Peek<uint32_t>(manager_ + kMain + 16 + 8), 248u << 16);
    // The driven bursts' effects are unit entries: one per piece of the
    // seven-piece table.
    EXPECT_EQ(Count(sym::SpawnUnitEntry), 7u);
    EXPECT_EQ(W(kDriftSpeed), 64);

    const int frames = RunToEnd(handle);
    EXPECT_GT(frames, 75);
    std::vector<uint32_t> expected;
    for (CodeSymbol s : row.follow_up) expected.push_back(Addr(s));
    EXPECT_EQ(Started5(), expected);
    // The side task is the part launch: started in the same frame, its
    // starter has readied both parts' hand-off words and goes on as the
    // launch's worker.
    EXPECT_EQ(Running20(sym::PartLaunchTask), 1u);
    EXPECT_EQ(W(33092), 1);
    EXPECT_EQ(W(33180), 1);
    EXPECT_EQ(WorkWord(kSignal), 0u);
    EXPECT_EQ(WorkWord(35048), 0u);
    EXPECT_EQ(W(30272), 1);
    EXPECT_EQ(W(31768), 1);
    EXPECT_EQ(Count(sym::AttachPairA), 1u);
    EXPECT_EQ(Count(sym::RemoveObjectEmitter), row.mode == 0 ? 2u : 1u);
    // 45 wrecks with their smaller ones, then 17 fan pairs.
    EXPECT_GE(Count(sym::SpawnUnitEntry), 7u + 45u + 34u);
  }
}

TEST_F(C3BPhaseTest, ABreakByAHitWithoutASourceSparksAtTheUnit) {
  struct Row {
    uint32_t kind, source;
    bool spark;
  };
  struct Phase {
    CodeSymbol starter;
    uint32_t link;
  };
  // Each phase end looks at its own link record, and the second one lies 20 bytes after the first.
  for (const Phase& phase :
       {Phase{sym::Composite3BPhaseAStarter, kLinks}, Phase{sym::Composite3BPhaseBStarter, kLinks + 20}}) {
    const CodeSymbol starter = phase.starter;
    const uint32_t link = phase.link;
    // The spark needs kind 1 and source 0 together. The other rows break one of the two conditions
    // at a time, or have no hit at all.
    for (const Row& row : {Row{1, 0, true}, Row{1, 5, false}, Row{2, 0, false}, Row{0, 0, false}}) {
      SCOPED_TRACE(row.kind * 10 + row.source);
      FreshUnit();
      SetWorkWord(link, row.kind);
      SetWorkWord(link + 4, row.source);
      Start5(starter);
      Frames(2);
      const auto sparks = Logged(sym::SpawnEffect);
      ASSERT_EQ(sparks.size(), row.spark ? 1u : 0u);
      if (!row.spark) continue;
      EXPECT_EQ(sparks[0], (std::vector<uint32_t>{0, 140, 0}));
      EXPECT_EQ(WordAt(sym::CreationWords, 0), static_cast<uint32_t>(kX));
      EXPECT_EQ(WordAt(sym::CreationWords, 2), static_cast<uint32_t>(kY));
      EXPECT_EQ(WordAt(sym::CreationWords, 3), 140u);
    }
  }
}

TEST_F(C3BPhaseTest, FirstPhaseEndFansSeventeenPairsOfWrecksOnceItsCountdownIsThirty) {
  const uint32_t fan = Addr(sym::Composite3BFanTable);
  // Rows of 24 bytes: the kind comes first, the angle is at +12, and the last two words of the
  // entry are based on +16 and +20.
  for (uint32_t k = 0; k < 17; ++k) {
    Poke<uint32_t>(fan + 24 * k, 9);
    Poke<int32_t>(fan + 24 * k + 12, 100);
    Poke<int32_t>(fan + 24 * k + 16, 6);
    Poke<int32_t>(fan + 24 * k + 20, 2);
  }
  const uint32_t handle = Start5(sym::Composite3BPhaseAStarter);
  Frames(2);
  for (int n = 0; n < 40 && BlockWord(handle, 0) != 3; ++n) Frame();
  ASSERT_EQ(BlockWord(handle, 0), 3);
  ASSERT_EQ(BlockWord(handle, 4), 75);
  // The countdown starts at 75, so 45 frames bring it to 30 and the next frame throws the fan. Log
  // and seed are set right before that frame, so nothing drawn or spawned earlier matters.
  Frames(45);
  log_.clear();
  SetWord(sym::RandomSeed, 0x77);
  Frame();
  const auto entries = Logged(sym::SpawnUnitEntry);
  ASSERT_EQ(entries.size(), 34u);
  uint32_t seed = 0x77;
  // Each row takes seven draws: the first wreck's angle, then the second's x, y, kind, angle and
  // last two words. Draw moves the seed on, so these checks must stay in this order.
  for (uint32_t k = 0; k < 17; ++k) {
    const auto& first = entries[2 * k];
    const auto& second = entries[2 * k + 1];
    EXPECT_EQ(first[1], 9u);
    EXPECT_EQ(first[4], static_cast<uint32_t>(kLayer));
    EXPECT_EQ(first[5], (100 + Draw(seed, 8) - 4) & 511);
    const int32_t dx = static_cast<int32_t>(Draw(seed, 4)) - 2;
    const int32_t dy = static_cast<int32_t>(Draw(seed, 4)) - 2;
    EXPECT_EQ(second[2], static_cast<uint32_t>(kX + dx * 0x10000));
    EXPECT_EQ(second[3], static_cast<uint32_t>(kY + dy * 0x10000));
    EXPECT_EQ(second[1], Draw(seed, 1) + 1);
    EXPECT_EQ(second[5], (100 + Draw(seed, 8) - 4) & 511);
    EXPECT_EQ(second[6], 6 + Draw(seed, 2));
    EXPECT_EQ(second[7], 2 + Draw(seed, 2));
  }
}

TEST_F(C3BPhaseTest, SecondPhaseEndDarkensShapesOneAndTwoOfTheFirstEntry) {
  struct Row {
    uint32_t shapes;
    std::vector<uint32_t> enabled;
  };
  // The row without shapes has a null entry, which the starter must accept. With two shapes the
  // list ends before shape two, and just shape one is switched off; with four, shapes one and two
  // go dark and the outer ones stay on.
  for (const Row& row : {Row{0, {}}, Row{2, {1, 0}}, Row{4, {1, 0, 0, 1}}}) {
    SCOPED_TRACE(row.shapes);
    uint32_t entry = 0;
    std::vector<uint32_t> shapes;
    if (row.shapes != 0) {
      entry = Alloc(40);
      uint32_t previous = 0;
      for (uint32_t k = 0; k < row.shapes; ++k) {
        const uint32_t s = Alloc(100);
        Poke<uint32_t>(s + 8, 1);
        // Builds a linked list: the entry's word +28 points to the first shape, and the first word
        // of a shape to the next.
        Poke<uint32_t>(previous == 0 ? entry + 28 : previous, s);
        previous = s;
        shapes.push_back(s);
      }
    }
    SetWorkWord(kBlocks, entry);
    const uint32_t handle = Start5(sym::Composite3BPhaseBStarter);
    Frame();
    EXPECT_EQ(Task5(handle), Addr(sym::Composite3BPhaseBEnd));
    for (uint32_t k = 0; k < shapes.size(); ++k) EXPECT_EQ(Peek<uint32_t>(shapes[k] + 8), row.enabled[k]);
    EXPECT_EQ(WordAt(sym::EnemyStartWordA), 1u);  // the phase-B flag
    // This loop does not call FreshUnit, so the task is ended by hand; otherwise it would run on
    // during the next row.
    Call<uint32_t>(sym::KillTask5, manager_, handle);
  }
}

TEST_F(C3BPhaseTest, SecondPhaseEndThrowsItsPartsWaitsForItsSideTaskAndHandsOver) {
  // The side task that the second phase's end starts is not described.
  ExpectKnownUnreached(sym::PhaseBSideTask);
  const struct {
    uint32_t mode;
    bool after_entry;  // the main record was started on the same routine and has moved on
  } rows[] = {{0, false}, {1, false}, {2, false}, {5, false}, {1, true}};
  for (const auto& row : rows) {
    const uint32_t mode = row.mode;
    SCOPED_TRACE(mode);
    SCOPED_TRACE(row.after_entry);
    FreshUnit();
    // The second phase end aims at 264, so the old move is given 248 to tell the two apart.
    if (row.after_entry) EnteredMainRecord(248);
    SetWorkWord(kModeWord, mode);
    SetWorkWord(35040, 1);
    const uint32_t handle = Start5(sym::Composite3BPhaseBStarter);
    Frames(2);
    EXPECT_EQ(W(33084), 1);
    EXPECT_EQ(W(33172), 1);
    EXPECT_EQ(W(168), 1);
    EXPECT_EQ(W(1000), 1);
    // Both parts thrown, each with its fall task and a parameter word of 1.
    for (int n = 0; n < 20 && BlockWord(handle, 0) == 1; ++n) Frame();
    for (CodeSymbol fall : {sym::PartFallTaskA, sym::PartFallTaskB}) {
      const auto runs = Logged(fall);
      ASSERT_FALSE(runs.empty());
      EXPECT_EQ(Peek<uint32_t>(runs[0][3]), 1u);
      EXPECT_EQ(Peek<uint32_t>(runs[0][3] + 4), 0u);
    }
    EXPECT_EQ(BlockWord(handle, 0), 2);
    // The smoke: ten pairs on layers 50 and 52.
    for (int n = 0; n < 20 && BlockWord(handle, 0) == 2; ++n) Frame();
    size_t smoke = 0;
    for (const EffectSpawn& s : Pieces()) smoke += s.kind == 23 ? 1 : 0;
    EXPECT_EQ(smoke, 20u);
    EXPECT_EQ(Peek<uint32_t>(manager_ + kMainRoutine), Addr(sym::PhaseMainRoutine));
    EXPECT_EQ(Peek<uint32_t>(manager_ + kMain + 16 + 8), 264u << 16);
    Frame();
    ASSERT_EQ(BlockWord(handle, 0), 4);
    // While its side task runs the phase end waits.
    Frames(40);
    EXPECT_NE(Task5(handle), 0u);
    // Word +32 of the block holds the side task's handle. Ending that task is what lets the phase
    // end go on, and it finishes 22 frames later.
    Call<uint32_t>(sym::KillTask20, manager_, static_cast<uint32_t>(BlockWord(handle, 32)));
    EXPECT_EQ(RunToEnd(handle), 22);
    const std::vector<uint32_t> follow_ups{Addr(sym::FollowUpB0), Addr(sym::FollowUpB1), Addr(sym::FollowUpB2)};
    // The list is indexed only for modes below 3, so mode 5 does not read past its end.
    EXPECT_EQ(Started5(), mode < 3 ? std::vector<uint32_t>{follow_ups[mode]} : std::vector<uint32_t>{});
    EXPECT_EQ(WorkWord(35040), 0u);
    EXPECT_EQ(WorkWord(kSignal), 0u);
  }
}

// ---- entry --------------------------------------------------------------------

TEST_F(C3BTest, EntrySetsTheUnitUpWaitsAndHandsOverByMode) {
  // The side task the entry starts is not described.
  ExpectKnownUnreached(sym::EntrySideTask);
  // 0x80000000 would count as less than 3 in a signed comparison. No follow-up is expected for it,
  // so the mode has to be compared as unsigned.
  for (uint32_t mode : {0u, 1u, 2u, 3u, 0x80000000u}) {
    SCOPED_TRACE(mode);
    FreshUnit();
    SetWorkWord(kModeWord, mode);
    // The entry sets this word to 1, so it must be cleared again for each mode.
    SetGameWord(104, 0);
    const uint32_t handle = Start5(sym::Composite3BEntryStarter);
    Frame();
    Frame();
    EXPECT_EQ(WordAt(sym::SequenceModeWordB), 1u);
    EXPECT_EQ(Logged(sym::StartLayerPriorityTasks)[0], (std::vector<uint32_t>{manager_, work_}));
    EXPECT_EQ(Peek<uint32_t>(manager_ + kMainInitial), Addr(sym::PhaseMainRoutine));
    EXPECT_EQ(Peek<uint32_t>(manager_ + kMain + 16 + 8), 264u << 16);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::GaugeBlock) + 0x88), 1u);
    EXPECT_EQ(Logged(sym::UnitAccessorC)[0], (std::vector<uint32_t>{object_, 1}));
    EXPECT_EQ(Count(sym::AttachPairE), 1u);
    EXPECT_EQ(W(28), 4);
    const uint32_t side = static_cast<uint32_t>(BlockWord(handle, 8));
    ASSERT_NE(side, 0u);
    // The entry waits twice. State 1 lasts as long as the side task lives, and state 10 until the
    // main record has moved on to the fight routine. The test releases the two waits one after the
    // other.
    Frames(3);
    EXPECT_EQ(BlockWord(handle, 0), 1);
    Call<uint32_t>(sym::KillTask20, manager_, side);
    Frame();
    EXPECT_EQ(BlockWord(handle, 0), 10);
    // The main record runs another routine: the entry keeps waiting.
    Frames(5);
    EXPECT_EQ(BlockWord(handle, 0), 10);
    // Stands in for the move reaching its goal, since the logged PhaseMainRoutine does not switch
    // routines itself.
    Poke<uint32_t>(manager_ + kMainRoutine, Addr(sym::PhaseFightRoutine));
    Frame();
    EXPECT_EQ(BlockWord(handle, 0), 20);
    EXPECT_EQ(Peek<uint32_t>(game_block_ + 104), 1u);
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::FlowStatusBlock) + 8), 1u);  // the stage advance byte
    EXPECT_EQ(WordAt(sym::SequenceModeWordB), 2u);
    Frame();
    EXPECT_EQ(Task5(handle), 0u);
    const std::vector<uint32_t> follow_ups{Addr(sym::FollowUpE0), Addr(sym::FollowUpE1), Addr(sym::FollowUpE2)};
    EXPECT_EQ(Started5(), mode < 3 ? std::vector<uint32_t>{follow_ups[mode]} : std::vector<uint32_t>{});
  }
}

TEST_F(C3BTest, EntryKeepsAMainRecordThatHoldsItsRoutineAndGoesOnWithoutASideTask) {
  // The opposite of the phase ends: the entry finds its routine in place and leaves the record
  // with its memory.
  Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::PhaseMainRoutine), 0u);
  ASSERT_EQ(Call<uint32_t>(sym::AllocTaskMemoryUnits, manager_ + kMainMemory, 48u), 1u);
  const uint32_t memory = Peek<uint32_t>(manager_ + kMainMemory);
  // No room in the 20-record pool: the side task handle stays 0.
  for (uint32_t i = 0; i < 20; ++i) Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::GuestReturnOne), 0u);
  const uint32_t handle = Start5(sym::Composite3BEntryStarter);
  Frames(2);
  EXPECT_EQ(Peek<uint32_t>(manager_ + kMainMemory), memory);
  EXPECT_EQ(BlockWord(handle, 8), 0);
  // A handle of 0 counts as a side task that is over, so state 10 follows without any task being
  // ended.
  Frame();
  EXPECT_EQ(BlockWord(handle, 0), 10);
}

TEST_F(C3BTest, EntryWithoutAWatchedObjectStillArmsTheUnit) {
  // The side task the entry starts is not described.
  ExpectKnownUnreached(sym::EntrySideTask);
  // Without this pointer there is no block whose word +104 could be set. The rest of the hand-over
  // must still happen.
  SetWorkWord(4, 0);
  const uint32_t handle = Start5(sym::Composite3BEntryStarter);
  Frames(3);
  // Both waits are released in advance, so two frames are enough: one to state 10 and one to state
  // 20.
  Poke<uint32_t>(manager_ + kMainRoutine, Addr(sym::PhaseFightRoutine));
  Call<uint32_t>(sym::KillTask20, manager_, static_cast<uint32_t>(BlockWord(handle, 8)));
  Frames(2);
  EXPECT_EQ(BlockWord(handle, 0), 20);
  EXPECT_EQ(WordAt(sym::SequenceModeWordB), 2u);
}

}  // namespace
}  // namespace orvane::module
