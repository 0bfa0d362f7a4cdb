// Composite enemy B: the debris bursts on a synthetic table, and the entry,
// break and end phases frame by frame on the owner's task manager, with
// doubles at the pools, sounds, sub-task starters and motion starters.

#include "generated/module/composites/composite_b.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// One pixel in 16.16 fixed point: positions in these tests are written as pixels times kUnit, so
// 100 * kUnit is x = 100.
constexpr int32_t kUnit = 0x10000;
// A known start for the module's generator. Tests that count draws compare the stored seed with
// this value advanced by the expected number of steps.
constexpr uint32_t kSeed = 0x2468ACE1;

// Fixture that sets up one owner object, its work area and a task manager in guest memory, then
// registers doubles for the routines the phases call. The phases and debris bursts under test run
// for real; what they spawn lands in the lists below, and what they start stays visible in the
// task pools.
class CompositeBTest : public ModuleTest {
 protected:
  explicit CompositeBTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    // Fills the sine table the module reads: 512 steps to a full turn, scaled to 4096. Entry 128
    // is a quarter turn and holds 4096, entry 256 holds 0 and entry 384 holds -4096, stored as its
    // unsigned bit pattern.
    for (uint32_t i = 0; i < 512; ++i) {
      const double s = std::sin(2 * std::numbers::pi * i / 512);
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096 * s))), i);
    }
    // The seed has to be in place before the first draw; the burst test sets it again for each row
    // so that rows don't depend on one another.
    SetWord(sym::RandomSeed, kSeed);
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    owner_->active = 1;
    owner_->draw_order = 20;
    owner_->draw_order_offset = 5;
    // W() and B() resolve through area_, so the area must be allocated before the field writes
    // further down.
    area_ = Alloc(10400);
    owner_->work_address = area_;
    // The manager is built by the module's own routine for this owner. Its address is kept in the
    // fixture and in the work area, and a test that builds a new manager has to update both.
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    W().owner = owner_.address();
    B()->game_block = game_block_;
    B()->manager = manager_;
    W().x = 100 * kUnit;
    W().y = 80 * kUnit;
    W().layer = 3;

    // Pool double for debris pieces and sparks. It copies the creation words at the moment of the
    // call, because the next spawn overwrites them, and returns a fresh 192 byte record for the
    // caller to fill in, or 0 when the test declares the pool full.
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& ctx, uint8_t*) {
      const CreationWords& s = Creation(Guest());
      Spawned r{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), s.x, s.y, s.number, s.kind, 0};
      // The flag is read on each call, so a test can set it after the fixture has been
      // constructed.
      r.record = fragments_full_ ? 0 : Alloc(192);
      fragments_.push_back(r);
      ctx.r3 = r.record;
    });
    // The same scheme for small effects, with 64 byte records and a list and full flag of their
    // own.
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& ctx, uint8_t*) {
      const CreationWords& s = Creation(Guest());
      Spawned r{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), s.x, s.y, s.number, s.kind, 0};
      r.record = effects_full_ ? 0 : Alloc(64);
      effects_.push_back(r);
      ctx.r3 = r.record;
    });
    // Particles are logged but no record is handed out: the 0 in r3 tells the caller that nothing
    // was created.
    RegisterRoutine(ThisImage(), sym::SpawnParticle, [this](PPCContext& ctx, uint8_t*) {
      const CreationWords& s = Creation(Guest());
      large_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), s.x, s.y, s.number, s.kind, 0});
      ctx.r3 = 0;
    });
    // Replaces the random draw with a chosen value. Queued draws come first, then the constant
    // draw_, and the result is capped at the argument, which is itself a possible result. With
    // draw_ left at 0 each draw gives 0, and the frame counts in the phase tests rest on that.
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t n = static_cast<uint32_t>(ctx.r3);
      uint32_t v = draws_.empty() ? draw_ : draws_.front();
      if (!draws_.empty()) draws_.pop_front();
      ctx.r3 = v > n ? n : v;
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    // Registered without a body: the tests need just the fact of the call and its arguments, which
    // they look up with CallsOf.
    for (CodeSymbol s :
         {sym::SetObjectTarget, sym::SpawnEffect, sym::PushSoundCommand, sym::PushSoundCommandC,
          sym::StartOwnerPriorityTasksB, sym::CreateCompanionObjectsB1, sym::CreateCompanionObjectsB2,
          sym::ReleaseCompanionObjectsB1, sym::ReleaseCompanionObjectsB2, sym::AddUnitAttachment,
          sym::RemoveUnitAttachments, sym::RemoveObjectEmitter, sym::SetOwnTaskStateB, sym::EnlistObject})
      RegisterRoutine(ThisImage(), s);
    // A starter would normally hand its task record on to the routine it starts. These doubles
    // don't, so the record keeps the starter's address and stays running until a test kills it.
    // SubTasks, EndSubTasks and Started depend on this.
    for (CodeSymbol s : SubTaskStarters()) RegisterRoutine(ThisImage(), s);
  }

  // The starters that are replaced by doubles. The starters of the break, entry and end phases and
  // of element 4's sequences are not in the list, since those are what the tests run. Adding one
  // of them here would stop its phase from running at all.
  static std::vector<CodeSymbol> SubTaskStarters() {
    return {sym::StartCompositeBSequenceA,
            sym::StartCompositeBSequenceB,
            sym::StartCompositeBFlashTask,
            sym::StartBodyAnimationTask4B,
            sym::StartPartOpenTaskA,
            sym::StartPartOpenTaskB,
            sym::StartPartOpenTaskC,
            sym::StartPartOpenTaskD,
            sym::StartPartOpenTaskE,
            sym::StartPartBreakTaskD,
            sym::StartPartBreakTaskE,
            sym::StartPartBreakTaskF,
            sym::StartPartBreakTaskG,
            sym::StartPartBreakTaskH,
            sym::StartPartBreakTaskI,
            sym::StartSparkEmitterTaskA,
            sym::StartSparkEmitterTaskB,
            sym::StartPieceRunToState5,
            sym::StartPieceRunToState7,
            sym::StartPieceBreakG,
            sym::StartPieceBreakH,
            sym::StartPieceBreakI,
            sym::StartTimedEventListTask,
            sym::StartMotionApproachC,
            sym::StartMotionCoastBareC,
            sym::StartMotionSeekC,
            sym::StartMotionSeekReleaseC,
            sym::StartMotionSeekHoverReleaseC,
            sym::StartCompositeBAttack1Mode0,
            sym::StartCompositeBAttack1Mode1,
            sym::StartCompositeBAttack1Mode2,
            sym::StartCompositeBAttack2Mode0,
            sym::StartCompositeBAttack2Mode1,
            sym::StartCompositeBAttack2Mode2,
            sym::StartCompositeBAttack3Mode0,
            sym::StartCompositeBAttack3Mode1,
            sym::StartCompositeBAttack3Mode2};
  }

  // One logged spawn: kind and priority come from the call's registers, the position and the
  // spawn_ words from the creation words at that moment. The record is the address handed back to
  // the caller, or 0 if none was.
  struct Spawned {
    uint32_t kind;
    int32_t priority;
    int32_t x, y;
    uint32_t spawn_priority, spawn_kind;
    uint32_t record;
  };

  // W() and B() are two views of the same memory at area_, so a value written through one is seen
  // through the other.
  PartLayoutAreaC& W() { return *gp<PartLayoutAreaC>(area_); }
  gp<CompositeBWords> B() { return gp<CompositeBWords>(area_); }
  // Looks the manager up through manager_ on each use, so it follows a test that builds a new
  // manager.
  TaskManager& M() { return *gp<TaskManager>(manager_); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // The seed after a given number of draws from kSeed. Comparing it with Seed() checks how many
  // draws a routine made, whatever it did with them.
  static uint32_t SeedAfter(uint32_t steps) {
    uint32_t s = kSeed;
    for (uint32_t i = 0; i < steps; ++i) s = NextSeed(s);
    return s;
  }

  // A debris table of `n` records: kind 30 + i, value 0xABC0000 + i,
  // offsets (i, -i) pixels, speed 5, direction 2 + i, look 7, and `effects`
  // small effects of kind 40 each.
  uint32_t Table(uint32_t n, int32_t effects) {
    // 36 bytes is the size of one table record, the nine words filled in below.
    const uint32_t t = Alloc(36 * n);
    for (uint32_t i = 0; i < n; ++i) {
      DebrisEntry& d = gp<DebrisEntry>(t)[i];
      d.kind = 30 + i;
      // The upper half is filled so that a burst copying the whole word would show: the pieces are
      // expected to carry just i, the lower 16 bits.
      d.value = 0xABC0000 + i;
      d.offset_x = static_cast<int32_t>(i) * kUnit;
      // Pieces further down the table lie further right and further up, which gives each record a
      // position of its own.
      d.offset_y = -static_cast<int32_t>(i) * kUnit;
      d.speed = 5;
      d.direction = 2 + static_cast<int32_t>(i);
      d.look = 7;
      d.particle_kind = 40;
      d.particle_count = effects;
    }
    return t;
  }
  // Builds a burst point in guest memory, x first and then y; the bursts take its address, not the
  // values.
  uint32_t Point(int32_t x, int32_t y) { return Words({static_cast<uint32_t>(x), static_cast<uint32_t>(y)}); }

  // The phases run on the task manager: the starter in the first frame.
  uint32_t StartPhase(CodeSymbol starter) { return Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), 0u); }
  // One pass of the owner's tasks is one frame, the unit of all frame counts in this file.
  void Frame() { Call(sym::RunTasks, owner_.address(), manager_); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // The routine of the 5-pool's first running record (0 for none).
  uint32_t Phase() {
    // A state of 0 marks a free record. Tests that start several phases in turn kill or reset the
    // earlier one first, or this would find the wrong record.
    for (const TaskRecord& r : M().pool5)
      if (r.state.get() != 0) return r.routine;
    return 0;
  }
  // The running phase's own memory as words. Word 0 holds its state and, in the end phase, word 14
  // holds the variant flag. The address is taken anew on each call, and it is 0 when no phase
  // runs.
  gp<be<int32_t>> PhaseBlock() {
    for (const TaskRecord& r : M().pool5)
      if (r.state.get() != 0) return gp<be<int32_t>>(r.memory.address.get());
    return gp<be<int32_t>>(0);
  }
  // Running 20-pool records of `starter`, and their first parameter word.
  std::vector<int32_t> SubTasks(CodeSymbol starter) {
    // The size of the result says how many such tasks run, and the values say what they were
    // started with, so one comparison with {0} checks for exactly one task with parameter 0.
    std::vector<int32_t> out;
    for (const TaskRecord& r : M().pool20)
      if (r.state.get() != 0 && r.routine.get() == Addr(starter))
        out.push_back(static_cast<int32_t>(reinterpret_cast<const be<uint32_t>*>(r.parameters)->get()));
    return out;
  }
  // Ends sub-tasks by hand. The doubles never finish by themselves, so this is how a test lets a
  // phase that waits for one go on.
  void EndSubTasks(CodeSymbol starter) {
    for (TaskRecord& r : M().pool20)
      if (r.state.get() != 0 && r.routine.get() == Addr(starter)) Call(sym::KillTask20, manager_, r.handle.get());
  }
  // The attack routines started on the 5-pool.
  size_t Started(CodeSymbol starter) {
    // Counts by the routine address held in the record. For the attack doubles that is the
    // starter; for a real phase the tests pass the phase routine itself, and 0 then means the
    // phase has ended.
    size_t n = 0;
    for (const TaskRecord& r : M().pool5)
      if (r.state.get() != 0 && r.routine.get() == Addr(starter)) ++n;
    return n;
  }

  gp<ObjectRecord> owner_;
  uint32_t game_block_ = 0, area_ = 0, manager_ = 0;
  // While set, the matching pool double returns 0 instead of a record.
  bool fragments_full_ = false, effects_full_ = false;
  // Value of each draw when nothing is queued in draws_.
  uint32_t draw_ = 0;
  std::deque<uint32_t> draws_;
  // Logged spawns in call order: pieces and sparks share fragments_, small effects go to effects_
  // and particles to large_.
  std::vector<Spawned> fragments_, effects_, large_;
};

// ---- debris bursts ------------------------------------------------------------------

TEST_F(CompositeBTest, BurstsThrowPiecesSparksAndEffects) {
  struct Row {
    const char* name;
    CodeSymbol burst;
    uint32_t count;
    // The list burst throws a spark just for the records with an even index: of 3 records, 0 and 2
    // get one, so 2 sparks.
    size_t sparks;
    bool marked;  // B's sparks get their speed step words
  };
  const Row rows[] = {{"break", sym::SpawnBreakDebrisBurst, 3, 3, false},
                      {"break B", sym::SpawnBreakDebrisBurstB, 3, 3, true},
                      {"list, odd count", sym::SpawnDebrisBurstList, 3, 2, false},
                      {"list, one", sym::SpawnDebrisBurstList, 1, 1, false},
                      {"nothing", sym::SpawnBreakDebrisBurst, 0, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetWord(sym::RandomSeed, kSeed);
    fragments_.clear();
    effects_.clear();
    // The table has three records in every row; the count passed to the burst decides how many are
    // used, down to none.
    const uint32_t table = Table(3, 2), at = Point(50 * kUnit, 60 * kUnit);
    // The first word is the break's mode. Mode 2 asks for no target links, which have a test of
    // their own.
    const uint32_t record = Words({2, 0, 0, 0, 0});
    // The list burst takes neither a work area nor a break record, so it needs a call of its own.
    if (Addr(row.burst) == Addr(sym::SpawnDebrisBurstList))
      Call(row.burst, table, row.count, at, 7, 3);
    else
      Call(row.burst, area_, record, table, row.count, at, 7, 3);

    // Every record draws once for its piece and three times per spark.
    EXPECT_EQ(Seed(), SeedAfter(row.count + 3 * static_cast<uint32_t>(row.sparks)));
    // Stops here on a wrong size, because the loop below indexes the list without further checks.
    ASSERT_EQ(fragments_.size(), row.count + row.sparks);
    EXPECT_EQ(effects_.size(), 2 * row.count);
    // Replays the generator beside the log: seed is stepped exactly as the burst should have
    // stepped it, so each expected value comes from the right draw.
    uint32_t seed = kSeed;
    // Runs through the shared log, where a record's piece comes first and its spark, if it has
    // one, directly after.
    size_t f = 0;
    for (uint32_t i = 0; i < row.count; ++i) {
      const Spawned& piece = fragments_[f++];
      EXPECT_EQ(piece.kind, 30 + i);
      EXPECT_EQ(piece.priority, 7);
      EXPECT_EQ(piece.x, (50 + static_cast<int32_t>(i)) * kUnit);
      EXPECT_EQ(piece.y, (60 - static_cast<int32_t>(i)) * kUnit);
      // The kind and priority in the creation words are checked for the list burst alone.
      if (Addr(row.burst) == Addr(sym::SpawnDebrisBurstList)) {
        EXPECT_EQ(piece.spawn_kind, 30 + i);
        EXPECT_EQ(piece.spawn_priority, 7u);
      }
      seed = NextSeed(seed);
      // A direction unit is 8 angle steps, and the draw spreads it by -8 to +8. For direction 2
      // that is 16 + (0..16) - 8, so 8 to 24 of the table's 512 steps.
      const int32_t angle = 8 * (2 + static_cast<int32_t>(i)) + static_cast<int32_t>((seed >> 16) % 17) - 8;
      const DebrisRecord& p = *gp<DebrisRecord>(piece.record);
      EXPECT_EQ(p.angle.get(), static_cast<uint32_t>(angle));
      EXPECT_EQ(p.speed.get(), 5);
      // The velocity is the speed times the table sine, so it is scaled by 4096 like the table.
      EXPECT_EQ(p.velocity_x.get(), 5 * Sine(Guest(), angle));
      EXPECT_EQ(p.value.get(), i);
      // The last argument of the burst, 3, ends up in the piece's link word.
      EXPECT_EQ(p.link.get(), 3u);
      EXPECT_EQ(p.alpha.get(), 112);
      EXPECT_EQ(p.look.get(), 7);
      // The skip comes before the spark's draws are replayed, so a record without a spark moves
      // the seed by one step and not by four.
      if (Addr(row.burst) == Addr(sym::SpawnDebrisBurstList) && i % 2 == 1) continue;
      const Spawned& spark = fragments_[f++];
      // The first two spark draws are the offsets, read ahead without moving seed; the next line
      // then takes all three steps at once and leaves the third draw, the angle, in seed.
      const uint32_t u1 = (NextSeed(seed) >> 16) % 9, u2 = (NextSeed(NextSeed(seed)) >> 16) % 9;
      seed = NextSeed(NextSeed(NextSeed(seed)));
      EXPECT_EQ(spark.kind, 11u);
      // Sparks are spawned with the priority after that of the pieces: 7 + 1.
      EXPECT_EQ(spark.priority, 8);
      // The draw of 0 to 8 less 4 scatters the spark by up to 4 pixels to either side of the burst
      // point itself; the record's own offset isn't added.
      EXPECT_EQ(spark.x, 50 * kUnit + (static_cast<int32_t>(u1) - 4) * kUnit);
      EXPECT_EQ(spark.y, 60 * kUnit + (static_cast<int32_t>(u2) - 4) * kUnit);
      const DebrisRecord& s = *gp<DebrisRecord>(spark.record);
      // The lower 9 bits of the draw give any of the 512 directions.
      EXPECT_EQ(s.angle.get(), (seed >> 16) & 511);
      EXPECT_EQ(s.speed.get(), 32);
      EXPECT_EQ(s.value.get(), 4u);
      EXPECT_EQ(s.alpha.get(), 80);
      EXPECT_EQ(s.word_164.get(), row.marked ? 1 : 0);
    }
    // Each record throws two effects in a row at its piece's position, so e / 2 is the record
    // index: effects 2 and 3 belong to record 1, at x = 51 pixels.
    for (size_t e = 0; e < effects_.size(); ++e) {
      EXPECT_EQ(effects_[e].kind, 40u);
      EXPECT_EQ(effects_[e].priority, 7);
      EXPECT_EQ(effects_[e].x, (50 + static_cast<int32_t>(e / 2)) * kUnit);
    }
  }
}

// The burst point is read for every record: a point on the spawn words
// themselves moves with the effects of the record before.
TEST_F(CompositeBTest, TheBurstPointIsReadForEveryRecord) {
  // All three bursts have to show the same behaviour, so each gets a row.
  const struct {
    const char* name;
    CodeSymbol burst;
  } rows[] = {{"break", sym::SpawnBreakDebrisBurst}, {"break B", sym::SpawnBreakDebrisBurstB},
              {"list", sym::SpawnDebrisBurstList}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fragments_.clear();
    effects_.clear();
    const uint32_t table = Table(2, 1);
    // Moves the first record by 5 pixels, so that the point it leaves behind differs from the
    // starting 50.
    gp<DebrisEntry>(table)->offset_x = 5 * kUnit;
    // Passes the creation words as the burst point. Their first word is x, which each spawn
    // overwrites. A burst that read the point once in advance would place the second piece at 51
    // pixels instead of 56.
    const uint32_t at = Addr(sym::CreationWords);
    Poke<int32_t>(at, 50 * kUnit);
    if (Addr(row.burst) == Addr(sym::SpawnDebrisBurstList))
      Call(row.burst, table, 2u, at, 7, 3);
    else
      Call(row.burst, area_, Words({2, 0, 0, 0, 0}), table, 2u, at, 7, 3);
    // The first record's piece and spark, then the second record's piece.
    ASSERT_GE(fragments_.size(), 3u);
    // One effect per record: the first at 50 + 5 = 55 pixels, the second at 55 + 1 = 56.
    ASSERT_EQ(effects_.size(), 2u);
    EXPECT_EQ(effects_[0].x, 55 * kUnit);
    // The second record's piece lies 1 pixel right of where the first
    // record's effect left the point.
    EXPECT_EQ(fragments_[2].kind, 31u);
    EXPECT_EQ(fragments_[2].x, 56 * kUnit);
    EXPECT_EQ(effects_[1].x, 56 * kUnit);
  }
}

// A full pool must not change the random sequence, or everything drawn afterwards would differ.
// Four records with one piece draw and three spark draws each make 16 steps, and the 4 + 4 spawn
// attempts are logged although each of them got 0 back.
TEST_F(CompositeBTest, FullPoolsDrawTheSameSeed) {
  fragments_full_ = true;
  effects_full_ = true;
  Call(sym::SpawnBreakDebrisBurstB, area_, Words({1, 0, 0, 0, 0}), Table(4, 1), 4u, Point(0, 0), 7, 3);
  EXPECT_EQ(Seed(), SeedAfter(16));
  EXPECT_EQ(fragments_.size(), 8u);
  // The link is still asked for, with no piece.
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0].r[0], 0u);
}

TEST_F(CompositeBTest, BreakBurstsLinkOnlyPiecesOfAHitBreak) {
  // A separate object with a recognizable class word, made the area's owner below, shows where the
  // linked value is read from.
  const uint32_t source = Alloc(sizeof(ObjectRecord));
  gp<ObjectRecord>(source)->class_word = 0x55;
  W().owner = source;
  struct Row {
    const char* name;
    CodeSymbol burst;
    bool with_area;
    uint32_t mode;
    // Links are counted per piece. The sparks get none, so two records give at most two.
    size_t links;
    uint32_t value;  // the class word handed on
  };
  const Row rows[] = {{"hit", sym::SpawnBreakDebrisBurst, true, 1, 2, 0x55},
                      {"hit, B", sym::SpawnBreakDebrisBurstB, true, 1, 2, 0x55},
                      {"time limit", sym::SpawnBreakDebrisBurst, true, 2, 0, 0},
                      {"time limit, B", sym::SpawnBreakDebrisBurstB, true, 2, 0, 0},
                      {"no area", sym::SpawnBreakDebrisBurst, false, 1, 0, 0},
                      // B is handed a work area always; without one it still links,
                      // with no class word, rather than read it through address 0.
                      {"no area, B", sym::SpawnBreakDebrisBurstB, false, 1, 2, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share the call log and the fragment list, so both are emptied before each burst.
    ClearCalls();
    fragments_.clear();
    // Mode first, then four words with distinct values. The checks below find the first of them in
    // r[2] and the last in r[5], so a swapped order would show.
    const uint32_t record = Words({row.mode, 0x11, 0x22, 0x33, 0x44});
    Call(row.burst, row.with_area ? area_ : 0u, record, Table(2, 0), 2u, Point(0, 0), 7, 3);
    const auto links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), row.links);
    for (size_t i = 0; i < links.size(); ++i) {
      // Pieces and sparks alternate in the log, so piece i is entry 2 * i.
      EXPECT_EQ(links[i].r[0], fragments_[2 * i].record);
      EXPECT_EQ(links[i].r[1], row.value);
      EXPECT_EQ(links[i].r[2], 0x11u);
      EXPECT_EQ(links[i].r[5], 0x44u);
    }
  }
}

// ---- break phases -------------------------------------------------------------------

TEST_F(CompositeBTest, FirstBreakStarterCutsTheHitBoxInsideTheEntryTest) {
  // The three rows tell apart what depends on having a hit entry and what also needs a copy word
  // other than 0.
  struct Row {
    const char* name;
    bool entry;
    uint32_t copy_word;
  };
  for (const Row& row : {Row{"entry", true, 0x77}, Row{"entry without a value", true, 0}, Row{"no entry", false, 0}}) {
    SCOPED_TRACE(row.name);
    // Cleared per row, so that the 1 checked below was set by this row's starter.
    SetWord(sym::BreakUpSignal, 0);
    const uint32_t entry = Alloc(sizeof(HitEntry)), part = Alloc(sizeof(HitShape));
    gp<HitEntry>(entry)->enabled = 1;
    gp<HitEntry>(entry)->copy_word = row.copy_word;
    gp<HitEntry>(entry)->first_shape = part;
    gp<HitShape>(part)->params.copy_word = 0x99;
    // With no entry the field is 0. The entry allocated above then serves to show that nothing was
    // written to it.
    B()->hit_entry = row.entry ? entry : 0;
    const uint32_t handle = StartPhase(sym::StartCompositeBBreakPhase1);
    // One frame runs just the starter, which leaves the phase routine in the record. The effects
    // checked below therefore belong to the starter and not to the phase's first state.
    Frame();
    EXPECT_EQ(Phase(), Addr(sym::CompositeBBreakPhase1));
    EXPECT_EQ(WordAt(sym::BreakUpSignal), 1u);
    EXPECT_EQ(gp<HitEntry>(entry)->enabled.get(), row.entry ? 0u : 1u);
    // The entry's copy word replaces the shape's 0x99 unless it is 0, in which case the shape
    // keeps its own. The cut to 37 below needs just the entry, whatever the copy word is.
    EXPECT_EQ(gp<HitShape>(part)->params.copy_word.get(), row.entry && row.copy_word ? row.copy_word : 0x99u);
    EXPECT_EQ(gp<HitShape>(part)->params.extent_up.get(), row.entry ? 37 : 0);
    // Frees the record, so that Phase() finds the next row's phase.
    Call(sym::KillTask5, manager_, handle);
  }
}

TEST_F(CompositeBTest, FirstBreakBreaksPartsOpensAndHandsOverByMode) {
  // The mode selects the attack that follows. Mode 3 has none: the starter in its row merely fills
  // the field, and the check expects 0 of it on the 5-pool.
  struct Row {
    uint32_t mode;
    CodeSymbol next;
  };
  const Row rows[] = {{0, sym::StartCompositeBAttack2Mode0},
                      {1, sym::StartCompositeBAttack2Mode1},
                      {2, sym::StartCompositeBAttack2Mode2},
                      {3, sym::StartCompositeBSequenceA}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    // Earlier rows leave sub-task records running, as the doubles don't end. A fresh task system
    // keeps them out of this row's counts.
    Call(sym::ResetTaskSystem);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    B()->manager = manager_;
    B()->mode = row.mode;
    // Both flags are set beforehand, so that the zeros expected at the end prove that the phase
    // cleared them.
    B()->breaking_a = 1;
    B()->breaking_b = 1;
    // Mode 1 with a source of 0 is the combination for which one break effect is expected.
    CompositeBBreak(B(), 0)->mode = 1;
    CompositeBBreak(B(), 0)->source = 0;
    ClearCalls();
    StartPhase(sym::StartCompositeBBreakPhase1);
    Frames(2);  // the starter, then state 0 (all draws 0: countdowns 4, 7 and 10)
    EXPECT_EQ(W().kick_speed.get(), 48);
    EXPECT_EQ(W().kick_heading.get(), 496u);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
    EXPECT_EQ(SubTasks(sym::StartBodyAnimationTask4B).size(), 1u);
    // Each part breaks in the frame its countdown reaches 0.
    Frames(3);
    // The countdown of 4 was set in frame 2, so frame 5 is still one short and the first part
    // breaks in frame 6.
    EXPECT_TRUE(SubTasks(sym::StartPartBreakTaskD).empty());
    Frame();
    EXPECT_EQ(SubTasks(sym::StartPartBreakTaskD), std::vector<int32_t>{0});
    Frames(3);
    EXPECT_EQ(SubTasks(sym::StartPartBreakTaskH), std::vector<int32_t>{0});
    EXPECT_EQ(SubTasks(sym::StartSparkEmitterTaskB).size(), 1u);
    // The approach motion must wait for the third part, which breaks in frame 12, ten frames after
    // the countdowns were set.
    EXPECT_NE(M().main.initial.get(), Addr(sym::StartMotionApproachC));
    Frames(3);
    EXPECT_EQ(SubTasks(sym::StartPartBreakTaskG), std::vector<int32_t>{0});
    EXPECT_EQ(M().main.initial.get(), Addr(sym::StartMotionApproachC));
    EXPECT_EQ(W().speed.get(), 4);
    // 60 frames later the openings start; the phase waits for the first.
    Frames(59);
    EXPECT_TRUE(SubTasks(sym::StartPartOpenTaskE).empty());
    Frame();
    EXPECT_EQ(SubTasks(sym::StartPartOpenTaskE).size(), 1u);
    EXPECT_EQ(SubTasks(sym::StartPartOpenTaskD).size(), 1u);
    // Nothing moves on by itself here, because the opening doubles stay running.
    Frames(5);
    EXPECT_EQ(Phase(), Addr(sym::CompositeBBreakPhase1));
    // Ends E alone while D still runs, which shows that the phase waits for the first opening and
    // not for both.
    EndSubTasks(sym::StartPartOpenTaskE);
    Frame();
    EXPECT_EQ(Started(sym::CompositeBBreakPhase1), 0u);
    EXPECT_EQ(Started(row.next), row.mode < 3 ? 1u : 0u);
    EXPECT_EQ(B()->breaking_a.get(), 0u);
    EXPECT_EQ(B()->breaking_b.get(), 0u);
  }
}

TEST_F(CompositeBTest, SecondBreakSetsUpItsStationOnceAndWaitsForTheTail) {
  // Starts from no kick, so the 64 below is the phase's own.
  W().kick_speed = 0;
  StartPhase(sym::StartCompositeBBreakPhase2);
  Frames(2);
  EXPECT_EQ(W().kick_speed.get(), 64);
  EXPECT_EQ(W().kick_heading.get(), 496u);  // not reduced
  EXPECT_EQ(SubTasks(sym::StartCompositeBSequenceA).size(), 1u);
  // The layout lowers the kick; once it is 0 the station move starts, once.
  W().kick_speed = 0;
  // The test lowers the kick itself, because the layout that would do so isn't run in these
  // frames.
  Frame();
  EXPECT_EQ(M().main.initial.get(), Addr(sym::StartMotionApproachC));
  // The parameter words sit inside the manager's main task record, so their address is the sum of
  // both offsets. Word 2 is expected to be 0xDC0000, which is 220 pixels.
  const gp<be<int32_t>> params(manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, parameters));
  EXPECT_EQ(params[0].get(), 2);
  EXPECT_EQ(params[2].get(), 0xDC0000);
  // Wipes the record of the station move. If the phase started it again during the next 25 frames,
  // the field would no longer be 0.
  M().main.initial = 0;
  Frames(25);  // the three parts break (4, 10 and 16 frames), then 10 frames
  EXPECT_EQ(M().main.initial.get(), 0u);
  // The value 1 is the task's first parameter; the first break starts its part tasks with 0.
  EXPECT_EQ(SubTasks(sym::StartPartBreakTaskF), std::vector<int32_t>{1});
  EXPECT_EQ(SubTasks(sym::StartPartBreakTaskE), std::vector<int32_t>{1});
  EXPECT_EQ(SubTasks(sym::StartPartBreakTaskI), std::vector<int32_t>{1});
  // 16 frames after the sequence has ended.
  Frames(3);
  // The wait is counted from the end of the sequence: 15 frames pass without an opening, and the
  // next frame brings it.
  EndSubTasks(sym::StartCompositeBSequenceA);
  Frames(15);
  EXPECT_TRUE(SubTasks(sym::StartPartOpenTaskA).empty());
  Frame();
  EXPECT_EQ(SubTasks(sym::StartPartOpenTaskA).size(), 1u);
  EXPECT_EQ(W().elements[0].anim_state.get(), 2);
  // The end of the opening task isn't enough for the phase to finish. It also waits until element
  // 15 has reached state 2, which the test sets by hand below.
  EndSubTasks(sym::StartPartOpenTaskA);
  Frames(3);
  EXPECT_EQ(Phase(), Addr(sym::CompositeBBreakPhase2));
  W().elements[15].anim_state = 2;
  Frame();
  EXPECT_EQ(Started(sym::StartCompositeBAttack3Mode0), 1u);
  EXPECT_EQ(Started(sym::CompositeBBreakPhase2), 0u);
}

// ---- entry ---------------------------------------------------------------------------

TEST_F(CompositeBTest, EntryWaitsForTheChoreographyOfType217Only) {
  // The owner's type decides both the motion started and whether the phase waits for sequence B.
  struct Row {
    uint32_t type;
    CodeSymbol motion;
  };
  for (const Row& row : {Row{217, sym::StartMotionCoastBareC}, Row{5, sym::StartMotionApproachC}}) {
    SCOPED_TRACE(row.type);
    Call(sym::ResetTaskSystem);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    B()->manager = manager_;
    owner_->type = row.type;
    B()->mode = 1;
    // A new entry per row starts out disabled, so the enabled flag read later shows when this
    // row's phase switched it on.
    const uint32_t entry = Alloc(sizeof(HitEntry));
    B()->hit_entry = entry;
    GameBlock(game_block_)->segment_word_104 = 0;
    ClearCalls();
    StartPhase(sym::StartCompositeBEntryPhase);
    // The starter's frame and then the phase's first state, which hides the elements and starts
    // the motion.
    Frames(2);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
    EXPECT_EQ(M().main.initial.get(), Addr(row.motion));
    EXPECT_EQ(W().elements[0].hidden_flag.get(), 1u);
    EXPECT_EQ(W().own_elements[2].hidden_flag.get(), 1u);
    EXPECT_EQ(CallsOf(sym::CreateCompanionObjectsB1).size(), 1u);
    // For type 217 the hit entry stays off while sequence B runs, here for 3 more frames. Other
    // types skip this block and switch it on in the very next frame.
    if (row.type == 217) {
      Frames(3);
      EXPECT_EQ(gp<HitEntry>(entry)->enabled.get(), 0u);
      EndSubTasks(sym::StartCompositeBSequenceB);
    }
    Frame();
    EXPECT_EQ(gp<HitEntry>(entry)->enabled.get(), 1u);
    EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
    EXPECT_EQ(SubTasks(sym::StartCompositeBFlashTask).size(), 1u);
    Frame();
    // The word goes from 1 during the entry to 2 one frame after the hit entry has been enabled.
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 2u);
    EXPECT_EQ(GameBlock(game_block_)->segment_word_104.get(), 1u);
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::FlowStatusBlock) + 8), 1u);
    Frame();
    EXPECT_EQ(Started(sym::CompositeBEntryPhase), 0u);
    // The mode was set to 1 above, so the first attack is the one for mode 1.
    EXPECT_EQ(Started(sym::StartCompositeBAttack1Mode1), 1u);
  }
}

// ---- element 4's open and close sequences ---------------------------------------------

// The starter runs in frame 1 and the frame moves every second frame from
// frame 3; a sequence ends its task in the frame that brings the element to
// its end, and at once when the element's mode has been changed under it.
TEST_F(CompositeBTest, ElementSequencesStepTheFrameEverySecondFrameAndEndThere) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    // Modes as the rows show them: 0 idle, 1 opening, 2 open, 3 closing. Frames run from 0, shut,
    // to 15, fully open.
    int32_t mode_before, frame_before;
    int32_t mode_started, frame_started;  // after the starter
    // The first step falls in frame 3 and the others follow two frames apart. Opening from 0 takes
    // 15 steps, 3 + 2 * 14 = 31 frames; from 9 it takes 6 steps, 3 + 2 * 5 = 13.
    int frames;                           // until the task has ended
    int32_t mode_after, frame_after;
  };
  for (const Row& row : {
           Row{"OpenFromIdle", sym::StartOpenSequenceC, 0, 7, 1, 0, 31, 2, 15},
           // An interrupted close opens again from where it stands.
           Row{"OpenFromClosing", sym::StartOpenSequenceC, 3, 9, 1, 9, 13, 2, 15},
           Row{"CloseFromOpen", sym::StartCloseSequenceC, 2, 15, 3, 15, 31, 0, 0},
           // An idle element is shut at the first step.
           Row{"CloseFromIdle", sym::StartCloseSequenceC, 0, 6, 3, 0, 3, 0, 0},
       }) {
    SCOPED_TRACE(row.name);
    UnitPartRecord& e = W().elements[4];
    e.anim_state = row.mode_before;
    e.anim_frame = row.frame_before;
    // These starters aren't doubles, so the real sequence runs on the 20-pool and frees its record
    // at the end.
    const uint32_t handle = Call<uint32_t>(sym::StartTask20, manager_, Addr(row.starter), 0u);
    Frame();
    EXPECT_EQ(e.anim_state.get(), row.mode_started);
    EXPECT_EQ(e.anim_frame.get(), row.frame_started);
    Frame();
    EXPECT_EQ(e.anim_frame.get(), row.frame_started);
    // Two frames have been run and one is kept for the end itself, so row.frames - 3 remain. For
    // the element that is shut at once this is 0.
    Frames(row.frames - 3);
    // An index of 0 means that the handle is no longer running. Checking right before and right
    // after the last frame pins the end to that frame.
    EXPECT_NE(Call<uint32_t>(sym::FindTaskIndex20, manager_, handle), 0u);
    Frame();
    EXPECT_EQ(Call<uint32_t>(sym::FindTaskIndex20, manager_, handle), 0u);
    EXPECT_EQ(e.anim_state.get(), row.mode_after);
    EXPECT_EQ(e.anim_frame.get(), row.frame_after);
  }
  for (CodeSymbol starter : {sym::StartOpenSequenceC, sym::StartCloseSequenceC}) {
    UnitPartRecord& e = W().elements[4];
    e.anim_state = 2;
    e.anim_frame = 8;
    const uint32_t handle = Call<uint32_t>(sym::StartTask20, manager_, Addr(starter), 0u);
    Frames(2);
    // Mode 5 belongs to neither sequence. The change comes before frame 3, the first that would
    // step, so the task has to give up with the frame still at 8 and must not write its own mode
    // back.
    e.anim_state = 5;
    Frame();
    EXPECT_EQ(Call<uint32_t>(sym::FindTaskIndex20, manager_, handle), 0u);
    EXPECT_EQ(e.anim_frame.get(), 8);
    EXPECT_EQ(e.anim_state.get(), 5);
  }
}

// ---- end phases -------------------------------------------------------------------

// With every draw 0 the three elements break in frames 15, 23 and 47 (the
// starter runs in frame 1), the 34 explosions run from frame 49 every 5
// frames, and the glow starts its rise from 128 - 34.
TEST_F(CompositeBTest, EndPhaseStatesLastAsLong) {
  // The expected state after the given frame, counted from the start of the phase.
  struct Row {
    int frame;
    int32_t state;
  };
  // Most rows come in pairs, the last frame of one state and the first of the next, so a shift by
  // one frame in either direction fails. The explosions fit in: the 34th falls in frame 49 + 33 *
  // 5 = 214, where state 20 begins.
  const Row rows[] = {{2, 1},    {46, 1},   {47, 2},   {48, 10},  {213, 10}, {214, 20}, {310, 20}, {311, 25},
                      {361, 25}, {362, 30}, {363, 34}, {381, 34}, {382, 35}, {454, 35}, {455, 40}, {545, 40}};
  // Mode 0 keeps the starter on the ordinary end; the variant needs mode 2.
  B()->mode = 0;
  StartPhase(sym::StartCompositeBEndPhase);
  // Counts on across the rows, since the table gives absolute frames of a single run.
  int frame = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frame);
    while (frame < row.frame) {
      Frame();
      ++frame;
    }
    EXPECT_EQ(Phase(), Addr(sym::CompositeBEndPhase));
    EXPECT_EQ(PhaseBlock()[0].get(), row.state);
  }
  EXPECT_EQ(SubTasks(sym::StartPieceBreakG).size(), 1u);
  EXPECT_EQ(SubTasks(sym::StartPieceRunToState7).size(), 1u);
  EXPECT_EQ(SubTasks(sym::StartTimedEventListTask).size(), 1u);
  EXPECT_EQ(GameBlock::Fixed(Guest()).top_dim_request().get(), 1u);
  // Frame 545 is the last one before the request; the next frame sets it.
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 0u);
  Frame();
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 1u);
  // The phase never ends; the byte is set again every frame.
  Poke<uint8_t>(Addr(sym::StageSegmentRequest), 0);
  Frame();
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 1u);
  EXPECT_EQ(Phase(), Addr(sym::CompositeBEndPhase));
}

TEST_F(CompositeBTest, FinalExplosionThrowsItsPiecesShardsAndBursts) {
  StartPhase(sym::StartCompositeBEndPhase);
  // Stops in the frame that enters the state before the explosion, so that the next single frame
  // contains all of it.
  Frames(362);
  // The log may already hold fragments from earlier frames, so just the growth is checked: 45 + 6
  // + 18 + 27 + 18 = 114 for this frame.
  const size_t before = fragments_.size();
  ClearCalls();
  Frame();
  // 45 pieces and 6 shards, then list bursts of 12, 18 and 12 records with a
  // spark for every other record.
  EXPECT_EQ(fragments_.size() - before, 45u + 6u + 12u + 6u + 18u + 9u + 12u + 6u);
  EXPECT_EQ(CallsOf(sym::SetOwnTaskStateB).size(), 1u);
  EXPECT_EQ(W().elements[19].anim_state.get(), 8);
  EXPECT_EQ(B()->white_out.get(), 208);
  EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_present().get(), 1u);
  EXPECT_EQ(GameBlock::Fixed(Guest()).meter_reload().get(), 1u);
}

TEST_F(CompositeBTest, VariantFadesAndLetsTheOwnerGo) {
  // The other object is optional, and so is its work area. Both have to exist before the phase may
  // signal through it.
  struct Row {
    const char* name;
    bool object, work;
  };
  for (const Row& row :
       {Row{"no object", false, false}, Row{"object without work area", true, false}, Row{"object", true, true}}) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetTaskSystem);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    B()->manager = manager_;
    // Mode 2 together with a last break of mode 1 makes the starter choose the variant.
    B()->mode = 2;
    CompositeBLastBreak(B())->mode = 1;
    // The work area is shared by the rows and the run before has changed these fields, so they are
    // put back to their starting values.
    W().elements[19].anim_state = 0;
    CompositeBGlow(B()) = 0;
    const uint32_t other = Alloc(sizeof(ObjectRecord)), work = Alloc(128);
    gp<ObjectRecord>(other)->work_address = row.work ? work : 0;
    SetWord(sym::Type1a9LiveObject, row.object ? other : 0);
    ClearCalls();
    StartPhase(sym::StartCompositeBEndPhase);
    Frames(2);
    EXPECT_EQ(Phase(), Addr(sym::CompositeBEndPhaseAlt));
    EXPECT_EQ(M().main.initial.get(), Addr(sym::StartMotionSeekReleaseC));
    EXPECT_EQ(SubTasks(sym::StartPieceRunToState5).size(), 1u);
    // 250 frames in all. The steps that follow are single frames or exact spans: state 25 comes in
    // frame 251 and state 30 in frame 268.
    Frames(248);
    EXPECT_EQ(PhaseBlock()[0].get(), 20);
    Frame();
    EXPECT_EQ(PhaseBlock()[0].get(), 25);
    Frames(17);
    EXPECT_EQ(PhaseBlock()[0].get(), 30);
    const size_t before = fragments_.size();
    Frame();
    // Frame 269 throws 69 fragments: the same 45 pieces and 6 shards as the ordinary end, but just
    // one list burst, of 12 records with 6 sparks.
    EXPECT_EQ(fragments_.size() - before, 45u + 6u + 12u + 6u);
    EXPECT_EQ(B()->white_out.get(), 192);
    // The work block is allocated in every row but attached in the last one alone. In the other
    // two its word must stay 0.
    EXPECT_EQ(gp<be<uint32_t>>(work + 84)->get(), row.object && row.work ? 1u : 0u);
    Frames(19 + 73);
    EXPECT_EQ(PhaseBlock()[0].get(), 36);
    EXPECT_EQ(B()->white_out.get(), 0);
    // After 481 frames the owner has not been enlisted yet; it happens in frame 482, once. Unlike
    // the ordinary end, the variant leaves the stage request at 0.
    Frames(120);
    EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
    Frame();
    ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
    EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], owner_.address());
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 0u);
    EXPECT_TRUE(large_.empty());  // no smoke or fire
  }
}

TEST_F(CompositeBTest, VariantReplacesTheSeekMotionButKeepsItsOwn) {
  B()->mode = 2;
  CompositeBLastBreak(B())->mode = 1;
  // Runs the variant once over a foreign seek motion and once over the motion it would start
  // itself.
  for (CodeSymbol running : {sym::StartMotionSeekC, sym::StartMotionSeekReleaseC}) {
    // Makes the main task look as if this motion were already running, and then gives it a memory
    // block. The block is what tells the two cases apart, since the starter's address ends up the
    // same in both.
    Call(sym::InitMainTaskRecord, manager_, Addr(running), 0u);
    const uint32_t memory = manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, memory);
    Call(sym::AllocTaskMemoryUnits, memory, 64u);
    const uint32_t block = M().main.memory.address;
    const uint32_t handle = StartPhase(sym::StartCompositeBEndPhase);
    Frames(2);
    EXPECT_EQ(M().main.initial.get(), Addr(sym::StartMotionSeekReleaseC));
    // A replaced motion gives up its memory, so the address is 0. The variant's own motion keeps
    // its block, which shows that it was left running and not started afresh.
    EXPECT_EQ(M().main.memory.address.get(), Addr(running) == Addr(sym::StartMotionSeekC) ? 0u : block);
    Call(sym::KillTask5, manager_, handle);
  }
}

// The variant test of the end phase starter, per library.
class CompositeBEndTest : public CompositeBTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static in googletest, so it can be used here to choose the build before the base
  // fixture is constructed.
  CompositeBEndTest() : CompositeBTest(*GetParam()) {}
};

TEST_P(CompositeBEndTest, StarterPicksTheEndByItsLibrarysTest) {
  const std::string library = GetParam()->library;
  // Three tests exist among the libraries: the ambrel ones use their own, one library looks at the
  // mode alone, and the rest share the base test.
  const bool ambrel = library.find("ambrel") != std::string::npos;
  const bool mode_only = library == "orvane_sela_normal";
  // The tables below hold 0 or 1, and the flag expected in the phase is that times this value: 2
  // for the ambrel libraries, 1 for the others.
  const uint32_t variant = ambrel ? 2 : 1;
  struct Row {
    const char* name;
    uint32_t mode, last_break, player_word, ambrel_word;
    uint32_t base, mode_only, ambrel;  // the flag each test gives
  };
  // The rows change one condition at a time. A time limit end in mode 2 gives 0 in the base test
  // but 1 in the mode-only test; with the module's word set the ambrel test gives 1 as well, so
  // the flag there is 2.
  const Row rows[] = {{"quiet hit end in mode 2", 2, 1, 0, 0, 1, 1, 1},
                      {"mode 1", 1, 1, 0, 0, 0, 0, 0},
                      {"time limit end", 2, 2, 0, 0, 0, 1, 0},
                      {"a player word set", 2, 1, 1, 0, 0, 1, 0},
                      {"time limit end with the module's word", 2, 2, 0, 1, 0, 1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetTaskSystem);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    B()->manager = manager_;
    B()->mode = row.mode;
    CompositeBLastBreak(B())->mode = row.last_break;
    const GameBlock block(game_block_);
    // Clears both players' words, because the row before may have left one set.
    for (uint32_t p = 0; p < 2; ++p) {
      block.player(p).continues() = 0;
      block.player(p).end_word_a() = 0;
      block.player(p).end_word_b() = 0;
    }
    // The libraries watch different player words, so the row's value goes into the one this
    // library tests. Player 1 is used, so a test that looked at player 0 alone would fail.
    if (ambrel)
      block.player(1).end_word_b() = row.player_word;
    else
      block.player(1).continues() = row.player_word;
    if (ambrel) SetWord(sym::CompositeBEndVariantWord, row.ambrel_word);
    // Speed and script flag start with other values than those expected below, so the checks prove
    // that the starter wrote them.
    W().speed = 6;
    owner_->script_running = 1;
    StartPhase(sym::StartCompositeBEndPhase);
    Frame();
    // Picks the column for this library. A flag of 0 leads to the ordinary end phase, any other to
    // the variant.
    const uint32_t expected = (ambrel ? row.ambrel : mode_only ? row.mode_only : row.base) * variant;
    EXPECT_EQ(PhaseBlock()[14].get(), static_cast<int32_t>(expected));
    EXPECT_EQ(Phase(), Addr(expected != 0 ? sym::CompositeBEndPhaseAlt : sym::CompositeBEndPhase));
    EXPECT_EQ(W().speed.get(), 1);
    EXPECT_EQ(W().heading.get(), 256u);
    EXPECT_EQ(owner_->script_running.get(), 0u);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWordB), 1u);
  }
}

// The glow level lies a word later in one library; the explosions raise it.
TEST_P(CompositeBEndTest, ExplosionsRaiseTheLibrarysGlowWord) {
  // The byte shift of the glow word: 4 in the one library, 0 in the others.
  const uint32_t shift = GetParam()->library == std::string("orvane_sela_normal") ? 4 : 0;
  StartPhase(sym::StartCompositeBEndPhase);
  // Frame 49 is the first explosion, so the level has been raised exactly once.
  Frames(49);
  EXPECT_EQ(Peek<int32_t>(area_ + 9960 + shift), 1);
  // The other of the two words: 9964 when the shift is 0 and 9960 when it is 4. It must stay
  // untouched.
  EXPECT_EQ(Peek<int32_t>(area_ + 9960 + (4 - shift)), 0);
  // Each colour byte is 0x81, which is 128 plus the glow level of 1.
  EXPECT_EQ(B()->tint.get(), 0x818181u);
}

// The ambrel modules' flag 2 takes their own seek motion and the run to
// state 7, and signals the other object through its work word +80.
TEST_P(CompositeBEndTest, VariantPathFollowsTheLibrarysFlag) {
  const bool ambrel = std::string(GetParam()->library).find("ambrel") != std::string::npos;
  B()->mode = 2;
  CompositeBLastBreak(B())->mode = 1;
  const uint32_t other = Alloc(sizeof(ObjectRecord)), work = Alloc(128);
  gp<ObjectRecord>(other)->work_address = work;
  SetWord(sym::Type1a9LiveObject, other);
  StartPhase(sym::StartCompositeBEndPhase);
  Frames(2);
  EXPECT_EQ(M().main.initial.get(), Addr(ambrel ? sym::StartMotionSeekHoverReleaseC : sym::StartMotionSeekReleaseC));
  EXPECT_EQ(SubTasks(ambrel ? sym::StartPieceRunToState7 : sym::StartPieceRunToState5).size(), 1u);
  // Brings the count to 269, the frame in which the variant's explosion signals the other object.
  Frames(267);
  EXPECT_EQ(gp<be<uint32_t>>(work + (ambrel ? 80 : 84))->get(), 1u);
  // The word used by the other libraries has to stay 0, so a signal through both words would fail.
  EXPECT_EQ(gp<be<uint32_t>>(work + (ambrel ? 84 : 80))->get(), 0u);
}

// The second break reads the record its owner wrote when the threshold
// fell (one build keeps the owner's records a word later).
TEST_P(CompositeBEndTest, BreakSparkOnlyForAHitWithoutSource) {
  // An effect is expected just for mode 1 with a source of 0. The other rows change one of the two
  // each.
  struct Row {
    uint32_t mode, source;
    size_t sparks;
  };
  for (const Row& row : {Row{1, 0, 1}, Row{1, 5, 0}, Row{2, 0, 0}}) {
    // Gives each row a number of its own in the trace: 10, 15 and 20.
    SCOPED_TRACE(row.mode * 10 + row.source);
    ClearCalls();
    Call(sym::ResetTaskSystem);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    // Writes the record through the owner's own accessor over the same work area. If the break
    // phase looked for it a word off in some build, the effect count would be wrong there. Index 1
    // belongs to the second break.
    const gp<Type1a10PhaseEndRecord> written = Type1a10PhaseEnd(gp<Type1a10Work>(area_), 1);
    written->kind = row.mode;
    written->source_word_20 = row.source;
    StartPhase(sym::StartCompositeBBreakPhase2);
    // The effect comes with the phase's first state, in the frame after the starter.
    Frames(2);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), row.sparks);
    EXPECT_EQ(WordAt(sym::EnemyStartWordA), 1u);
  }
}

// Runs the parameterized tests once for each build and names them after it, so a failure shows
// which library differs.
INSTANTIATE_TEST_SUITE_P(Libraries, CompositeBEndTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
