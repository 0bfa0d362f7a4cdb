// Composite enemy G5A: the controller, the time-out task, the part debris
// and the defeat sequence on the module's task tick.
#include "generated/module/composites/g5a.h"

#include <algorithm>
#include <string>
#include <vector>

#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/defeat_sequence.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tests/defeat_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kX = 0x1980000, kY = 0x1400000;  // 408.0, 320.0
// 400.0 and 336.0 in the same 16.16 fixed point. The point differs from kX and kY on both axes, so
// an expected position tells whether something was spawned around the debris point or around the
// unit itself.
constexpr int32_t kPointX = 0x1900000, kPointY = 0x1500000;
// Passed along as a plain number; the tests look for it again in the fragment's link word and at
// byte 16 of the point effects' records.
constexpr int32_t kVariant = 3;

// Fills one work area and the owner words around it with recognisable values, and replaces the
// routines that would reach beyond the code under test. Controller, time-out, debris and defeat
// tests all start from this state and change just the words their case depends on.
class G5ATest : public DefeatTest {
 protected:
  explicit G5ATest(const BuildDescriptor& build = kSelaRuzareraBuild) : DefeatTest(build) {
    game_ = Alloc(400);
    CompositeEnemyG5AWorkArea& w = *W();
    w.owner = owner_;
    w.player_block = game_;
    w.manager = manager_;
    w.variant = kVariant;
    w.x = kX;
    w.y = kY;
    w.debris_point.x = kPointX;
    w.debris_point.y = kPointY;
    entry_ = Alloc(16);
    w.bodies[1].sprite_entry = entry_;  // the first one the full sprite list refused
    // 7 is neither the 1 that the fade-in writes nor the 0 that the time-out leaves, so an entry
    // nobody has touched yet can be recognised.
    Poke<uint32_t>(entry_ + 8, 7);
    // This word and the next come back as the last two arguments of SetObjectTarget in the part
    // debris test.
    Poke<uint32_t>(owner_ + 2328, 0xC1);
    Poke<uint32_t>(owner_ + 2332, 0xC2);
    Poke<int32_t>(owner_ + 168, 20);
    Poke<int32_t>(owner_ + 184, 3);  // the drawing layer base is 23
    // The fourth argument (r6) points to the task's parameter block. Its 20 words are copied
    // during the call, because the block need not outlive it. The returned handle 0x1234 is what
    // the assembly handle table must hold afterwards.
    RegisterRoutine(ThisImage(), sym::CreatePriorityTask, [this](PPCContext& ctx, uint8_t*) {
      draw_words_ = Block(static_cast<uint32_t>(ctx.r6), 20);
      ctx.r3 = 0x1234;
    });
    // Answers from the handles a test has put in running_. A test can thus hold the controller in
    // its wait for as many frames as it likes and release it by clearing the set.
    RegisterRoutine(ThisImage(), sym::HasRunningTask20, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = running_.count(static_cast<uint32_t>(ctx.r4)) ? 1 : 0;
    });
    // No handler is given for these: the tests check that they were called, or that their address
    // was stored, not what they would do.
    for (CodeSymbol s : {sym::StartAttackSequencerMode0, sym::StartAttackSequencerMode1,
                         sym::StartAttackSequencerMode2, sym::InstallMoverA, sym::InstallMoverB,
                         sym::StartLeaveTowardPoint, sym::KillAllTasks5})
      RegisterRoutine(ThisImage(), s);
  }
  gp<CompositeEnemyG5AWorkArea> W() { return gp<CompositeEnemyG5AWorkArea>(work_); }
  // Debris rows at `table`: kinds from `kind`, `small` trailing entries each.
  void Rows(uint32_t table, uint32_t n, uint32_t kind, int32_t small) {
    for (uint32_t i = 0; i < n; ++i) {
      DebrisEntry& e = gp<DebrisEntry>(table)[i];
      e.kind = kind + i;
      // The high half is filled on purpose. The records are expected to hold the low half alone, 0
      // for row 0 and 1 for row 1.
      e.value = 0xABCD0000u + i;
      // Row 0 gives -0x30001, row 3 gives -1, and row 4 is the first positive one with 0xFFFF.
      e.offset_x = static_cast<int32_t>(i) * 0x10000 - 0x30001;  // odd and negative for the first rows
      e.offset_y = static_cast<int32_t>(i) * 0x20000;
      e.speed = 5;
      e.direction = static_cast<int32_t>(i);
      e.look = 10;
      e.particle_kind = 40 + i;
      // With 0 a row throws no trailing entries, which keeps the small pool's log free for the
      // tables that are meant to fill it.
      e.particle_count = small;
    }
  }
  // The sum of the owner words at 168 and 184 set in the constructor, 20 + 3; change them
  // together.
  int Layer() { return 23; }

  uint32_t game_ = 0, entry_ = 0;
  std::vector<uint32_t> draw_words_;
};

// ---- controller ----------------------------------------------------------------

struct ModeRow {
  int32_t mode;
  // The row for mode 3 names the controller's starter here. It equals none of the three
  // sequencers, so the comparison by address expects zero calls of each.
  CodeSymbol sequencer;  // Start itself: none
};

class G5AControllerTest : public G5ATest, public ::testing::WithParamInterface<ModeRow> {};

// Walks the controller through its states one frame at a time: starter, set-up, three frames of
// waiting, fade-in, one more state, hand-over. The checks between the frames fix the order, so an
// added or dropped waiting frame in the controller shows up here.
TEST_P(G5AControllerTest, SetsUpWaitsForTheEntryFadesInAndHandsOverToTheModesSequencer) {
  W()->mode = GetParam().mode;
  SoilStack();
  StartCycle(sym::StartCompositeEnemyG5AController);
  Frame();  // the starter
  Frame();  // the set-up, at once
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 2u);
  ASSERT_EQ(CallsOf(sym::CreatePriorityTask).size(), 1u);
  const auto draw = CallsOf(sym::CreatePriorityTask)[0];
  EXPECT_EQ(static_cast<uint32_t>(draw.r[0]), manager_);
  EXPECT_EQ(draw.r[1], 30u);
  EXPECT_EQ(draw.r[2], Addr(sym::UnitDrawTaskC));
  std::vector<uint32_t> words(20, 0);
  // Word 0 alone carries something, an address inside the work area; the other nineteen must be
  // written as zero.
  words[0] = work_ + 6884;
  EXPECT_EQ(draw_words_, words);  // the rest of the block zeroed
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly1BaseHandle), 0x1234u);
  // The defeat sequence makes the same call with 0 by the time it reaches its fade phase.
  EXPECT_EQ(ArgumentsOf(sym::SetOwnTaskStateC, 2), (std::vector<std::vector<uint32_t>>{{manager_, 1}}));
  // Must be an ASSERT, since the handle of element 0 is read below to keep the entry running.
  ASSERT_EQ(TasksOf(sym::StartUnitEntryMove).size(), 1u);
  EXPECT_EQ(Manager()->main.manager.get(), manager_);
  // Routine and initial routine are both set because the record was still empty. The test with a
  // mover installed beforehand covers the other case.
  EXPECT_EQ(Manager()->main.routine.get(), Addr(sym::InstallMoverA));
  EXPECT_EQ(Manager()->main.initial.get(), Addr(sym::InstallMoverA));

  // The entry runs for three frames.
  running_.insert(TasksOf(sym::StartUnitEntryMove)[0].handle);
  // While the entry's handle counts as running, the controller may neither start the fade nor
  // touch the sprite entry, which still reads 7.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(TasksOf(sym::StartUnitFlashFade).empty());
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 7u);
  // The next poll of HasRunningTask20 now returns 0, and in that same frame the fade starts, the
  // entry word becomes 1 and the hold-end flag is set.
  running_.clear();
  Frame();
  ASSERT_EQ(TasksOf(sym::StartUnitFlashFade).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
  Frame();  // state 10, one frame
  // The controller is still the sole task of its pool here, so the hand-over cannot have happened
  // a frame early.
  EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::CompositeEnemyG5AController)});
  Frame();  // the hand-over ends the controller
  const CodeSymbol sequencers[] = {sym::StartAttackSequencerMode0, sym::StartAttackSequencerMode1,
                                   sym::StartAttackSequencerMode2};
  for (CodeSymbol s : sequencers)
    EXPECT_EQ(CallsOf(s).size(), Addr(s) == Addr(GetParam().sequencer) ? 1u : 0u);
  // The controller has ended; the sequencer it started runs in the same frame.
  std::vector<uint32_t> left;
  // For modes 0 to 2 the started sequencer is the one task left; for mode 3 the pool must be
  // empty.
  if (GetParam().mode <= 2) left.push_back(Addr(GetParam().sequencer));
  EXPECT_EQ(Pool5Routines(), left);
  // Still one call after the whole run: the set-up is not repeated in later states.
  EXPECT_EQ(CallsOf(sym::CreatePriorityTask).size(), 1u);
}

// In every library the body's drawing task is kept in the assembly table's
// type-1 base word, the one the run-state accessor of that type reads.
class G5ABodyTaskLibraryTest : public G5ATest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() can be used this early because it is static and googletest stores the parameter
  // before it constructs the fixture.
  G5ABodyTaskLibraryTest() : G5ATest(*GetParam()) {}
};

TEST_P(G5ABodyTaskLibraryTest, TheBodyTaskIsTheTypeOneBaseHandle) {
  StartCycle(sym::StartCompositeEnemyG5AController);
  Frame();  // the starter
  Frame();  // the set-up
  ASSERT_EQ(CallsOf(sym::CreatePriorityTask).size(), 1u);
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly1BaseHandle), 0x1234u);
  // The task draws the body as that type's assembly, which every library
  // runs.
  EXPECT_EQ(Addr(sym::UnitDrawTaskC), Addr(sym::DrawAssembly1));
  // Equal addresses alone would not show that the library has a routine there, so the image is
  // asked for it as well.
  EXPECT_NE(ThisImage().RoutineOf(sym::UnitDrawTaskC), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, G5ABodyTaskLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

INSTANTIATE_TEST_SUITE_P(Modes, G5AControllerTest,
                         ::testing::Values(ModeRow{0, sym::StartAttackSequencerMode0},
                                           ModeRow{1, sym::StartAttackSequencerMode1},
                                           ModeRow{2, sym::StartAttackSequencerMode2},
                                           ModeRow{3, sym::StartCompositeEnemyG5AController}),
                         [](const ::testing::TestParamInfo<ModeRow>& info) {
                           return "Mode" + std::to_string(info.param.mode);
                         });

// A non-zero initial routine marks the record as taken. Mover B is stored as the current routine
// because the set-up would write A, so an overwrite would be visible.
TEST_F(G5ATest, ControllerKeepsAMoverItInstalledBefore) {
  Manager()->main.initial = Addr(sym::InstallMoverA);
  Manager()->main.routine = Addr(sym::InstallMoverB);
  StartCycle(sym::StartCompositeEnemyG5AController);
  Frame();
  Frame();
  EXPECT_EQ(Manager()->main.routine.get(), Addr(sym::InstallMoverB));
  // The manager word stays 0 too: the record is left alone as a whole, not just its routine.
  EXPECT_EQ(Manager()->main.manager.get(), 0u);
}

// Every starter with task memory ends its own task when there is none.
class G5AStarterMemoryTest : public G5ATest, public ::testing::WithParamInterface<CodeSymbol> {};

// The allocator's double returns 0, so the starter has nowhere to put its block. Its task must be
// gone after one frame with the unit unchanged.
TEST_P(G5AStarterMemoryTest, EndsItsTaskWithoutTaskMemory) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  // The defeat starter lowers a running speed to 1 and sets the break-up signal to 1. Finding 5
  // and 0 afterwards shows that the memory check comes before these writes.
  W()->speed = 5;
  StartCycle(GetParam());
  Frame();
  EXPECT_TRUE(Pool5Routines().empty());
  EXPECT_EQ(W()->speed.get(), 5);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 0u);
  // A second frame is needed: a worker installed by mistake would create its drawing task or play
  // its sound no earlier than this.
  Frame();
  EXPECT_TRUE(CallsOf(sym::CreatePriorityTask).empty());
  EXPECT_TRUE(Sounds().empty());
}

INSTANTIATE_TEST_SUITE_P(Starters, G5AStarterMemoryTest,
                         ::testing::Values(sym::StartCompositeEnemyG5AController,
                                           sym::StartCompositeEnemyG5ADefeatSequence,
                                           sym::StartDefeatSequenceG4));

// ---- time-out ------------------------------------------------------------------

TEST_F(G5ATest, TimeOutEndsThePoolsAndSendsTheUnitAwayOnItsFifteenHundredthRun) {
  // Three worker runs short of the limit. The starter's frame does not count, the next two reach
  // 1499, and the third reaches 1500 and acts.
  W()->frames = 1497;
  W()->speed = 3;
  // In mode 1 new debris is linked to the recorded target. The time-out must move this to 2, the
  // mode in which the part debris test expects no links.
  W()->debris_target = 1;
  // This entry word, the veto word 2 and the hold-end flag 1 are the state the controller leaves
  // after its fade-in; the time-out has to undo all three.
  Poke<uint32_t>(entry_ + 8, 1);
  SetWord(sym::SpawnVetoWord, 2);
  HoldEndFlag(Guest()) = 1;
  SoilStack();
  StartCycle(sym::StartCompositeEnemyG5ATimeoutTask);
  Frame();  // the starter
  EXPECT_EQ(W()->frames.get(), 1497);
  Frame();
  Frame();
  EXPECT_EQ(W()->frames.get(), 1499);
  EXPECT_TRUE(moves_.empty());
  EXPECT_TRUE(CallsOf(sym::KillAllTasks30).empty());
  Frame();
  EXPECT_EQ(W()->frames.get(), 1500);
  // One call for each of the three pools, each with the enemy's own manager, so tasks of other
  // managers are not addressed.
  for (CodeSymbol s : {sym::KillAllTasks30, sym::KillAllTasks5, sym::KillAllTasks20})
    EXPECT_EQ(ArgumentsOf(s, 1), (std::vector<std::vector<uint32_t>>{{manager_}}));
  EXPECT_EQ(W()->debris_target.get(), 2);
  // The order counts as well as the number: animation B is started before A.
  ASSERT_EQ(tasks_.size(), 2u);
  EXPECT_EQ(tasks_[0].routine, Addr(sym::StartPartModeAnimB));
  EXPECT_EQ(tasks_[1].routine, Addr(sym::StartPartModeAnimA));
  EXPECT_EQ(W()->speed.get(), 16);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::StartLeaveTowardPoint));
  // The last two words are 120.0 and 520.0 in 16.16 fixed point.
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0x2080000}));
  EXPECT_EQ(W()->timed_out.get(), 1);
  // 2 sets this end apart from a defeat, whose starter writes 1.
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 2u);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
}

// The move log above shows three words of the block. Here a double for InitMainTaskRecord copies
// all 20 from its third argument, so the seventeen zeros behind them are checked too.
TEST_F(G5ATest, TimeOutHandsTheLeaveMoverAWhollyZeroedBlock) {
  // One run before the limit, so the second frame, the worker's first, already sends the unit
  // away.
  W()->frames = 1499;
  SoilStack();
  std::vector<uint32_t> block;
  RegisterRoutine(ThisImage(), sym::InitMainTaskRecord,
                  [&](PPCContext& ctx, uint8_t*) { block = Block(static_cast<uint32_t>(ctx.r5), 20); });
  StartCycle(sym::StartCompositeEnemyG5ATimeoutTask);
  Frame();
  Frame();
  std::vector<uint32_t> expected(20, 0);
  expected[0] = 4;
  expected[1] = 0x780000;
  expected[2] = 0x2080000;
  EXPECT_EQ(block, expected);
}

// ---- part debris ---------------------------------------------------------------

struct DebrisRow {
  const char* name;
  int32_t count;
  int32_t target_mode;
  // How many entities each pool accepts before it refuses: with room 2 the third entity fails,
  // with small_room 4 the fifth trailing entry.
  uint32_t room, small_room;
  size_t small_calls;  // SpawnSmallPoolEntity calls: stopped once the pool refuses
};

class G5APartDebrisTest : public G5ATest, public ::testing::WithParamInterface<DebrisRow> {};

// Calls the spawner directly, without a task, and checks what must hold whatever the pools accept:
// the number of random draws, the target links and the last creation words. The records themselves
// are compared when there was room for the first two.
TEST_P(G5APartDebrisTest, ThrowsAFragmentASparkAndTheTrailingEntriesPerPart) {
  const DebrisRow& row = GetParam();
  room_ = row.room;
  small_room_ = row.small_room;
  constexpr uint32_t kRows = 4;
  const uint32_t table = Alloc(36 * kRows);
  // Three trailing entries for each of four parts make the 12 small-pool calls of the rows in
  // which that pool never fills.
  Rows(table, kRows, 20, 3);
  W()->debris_target = row.target_mode;
  W()->target_words[0] = 0xA1;
  W()->target_words[1] = 0xA2;
  // The expected positions are kPointX and kPointY plus a row's offset, so this address must lead
  // to the debris point set by the fixture.
  const uint32_t at = work_ + 4772;
  CreationWords& spawn = *Guest().Data<CreationWords>(sym::CreationWords);
  // A marker: with a count of 0 or -3 the spawner must return before it writes the creation words,
  // and 99 survives.
  spawn.number = 99;

  Call(sym::SpawnPartDebrisG5A, work_, table, row.count, at, 26u, kVariant);

  const uint32_t n = static_cast<uint32_t>(std::max(row.count, 0));
  // The draws do not depend on the pools. Four parts step the seed twelve times even if every
  // spawn is refused, which keeps later random values the same either way.
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 3 * n));  // D, A and b per part
  EXPECT_EQ(spawn.number.get(), n == 0 ? 99u : 26u);
  EXPECT_EQ(smalls_.size(), row.small_calls);
  // Refused fragments and sparks are handed to the target routine too.
  const size_t linked = row.target_mode == 1 ? 2 * n : 0;
  // Four parts in mode 1 give eight calls, also in the row where both pools are full.
  ASSERT_EQ(CallsOf(sym::SetObjectTarget).size(), linked);
  for (const auto& call : CallsOf(sym::SetObjectTarget)) {
    EXPECT_EQ(call.r[1], kClassWord);
    EXPECT_EQ(call.r[2], 0xA1u);
    EXPECT_EQ(call.r[3], 0xA2u);
    EXPECT_EQ(call.r[4], 0xC1u);
    EXPECT_EQ(call.r[5], 0xC2u);
  }
  if (n == 0) return;
  // The last part's trailing entries set the spawn words last.
  EXPECT_EQ(spawn.x.get(), kPointX + 3 * 0x10000 - 0x30001);
  // Row 3 is the last one: y is 6.0 below the point and the kind is 40 + 3. This holds even where
  // the small pool refused earlier, so the words are still written for parts whose trailing
  // entries are no longer tried.
  EXPECT_EQ(spawn.y.get(), kPointY + 3 * 0x20000);
  EXPECT_EQ(spawn.kind.get(), 43u);
  // With less room the fragment and the spark of the first part do not both exist, and their
  // records must not be read.
  if (row.room < 2) return;
  uint32_t seed = kSeed;
  // Replays the generator from the starting seed and takes the high 16 bits of each step. The
  // calls below must stay in the order D, A, b, or every later expectation shifts.
  auto draw = [&] { return (seed = NextSeed(seed)) >> 16; };
  const gp<DebrisRecord> fragment(fragments_[0].record), spark(fragments_[1].record);
  const uint32_t d = 8 + draw() % 17;
  EXPECT_EQ(fragments_[0].x, kPointX - 0x30001);
  // The table holds 0xABCD0000 for this row; its low half is what arrives.
  EXPECT_EQ(fragment->value.get(), 0x0000u);
  EXPECT_EQ(fragment->angle.get(), d);
  EXPECT_EQ(fragment->speed.get(), 5);
  // Speed 5 times a table factor. The factors d + 1 and d + 129 lie 128 entries apart, a quarter
  // of the 512 angles that the mask below allows.
  EXPECT_EQ(fragment->velocity_x.get(), static_cast<int32_t>(d + 1) * 5);
  EXPECT_EQ(fragment->velocity_y.get(), static_cast<int32_t>(d + 129) * 5);
  EXPECT_EQ(fragment->link.get(), static_cast<uint32_t>(kVariant));
  EXPECT_EQ(fragment->alpha.get(), 112);
  EXPECT_EQ(fragment->look.get(), 10);
  EXPECT_EQ(fragments_[1].kind, 11u);
  // The spark starts at the point itself, without the row's offset that the fragment gets.
  EXPECT_EQ(fragments_[1].x, kPointX);
  const uint32_t a = draw() & 511;
  const uint32_t b = draw() & 1;
  EXPECT_EQ(spark->value.get(), 4u);
  EXPECT_EQ(spark->speed.get(), 32);
  EXPECT_EQ(spark->angle.get(), a);
  EXPECT_EQ(spark->look.get(), static_cast<int32_t>(12 + 2 * b));
}

// In the row where the small pool fills, part 0 uses three of the four places, part 1 takes the
// last and is then refused: five calls in all.
INSTANTIATE_TEST_SUITE_P(
    Pools, G5APartDebrisTest,
    ::testing::Values(DebrisRow{"NoParts", 0, 1, 1000, 1000, 0}, DebrisRow{"Negative", -3, 1, 1000, 1000, 0},
                      DebrisRow{"Linked", 4, 1, 1000, 1000, 12}, DebrisRow{"TimedOut", 4, 2, 1000, 1000, 12},
                      // The small pool refuses on the fifth entry: one refused call, then none.
                      DebrisRow{"SmallPoolFills", 4, 1, 1000, 4, 5},
                      // The entity pool is full from the third entity on, the small pool still
                      // has room: the later parts' trailing entries are all thrown.
                      DebrisRow{"EntityPoolFills", 4, 1, 2, 1000, 12},
                      // Both pools full: one refused trailing entry, then none.
                      DebrisRow{"BothFull", 4, 1, 0, 0, 1}),
    [](const ::testing::TestParamInfo<DebrisRow>& info) { return std::string(info.param.name); });

// ---- defeat sequence -----------------------------------------------------------

class G5ADefeatTest : public G5ATest {
 protected:
  // Gives each table its own range of kinds, 100 to 500, so the kind of a spawned fragment names
  // the table it came from.
  G5ADefeatTest() {
    Rows(Addr(sym::G5AOpeningDebrisA), 6, 100, 0);
    Rows(Addr(sym::G5AOpeningDebrisB), 6, 200, 0);
    Rows(Addr(sym::G5AFinalDebris), 12, 300, 0);
    Rows(Addr(sym::G5ABurstRows), 8, 400, 2);
    for (uint32_t k = 0; k < 8; ++k) {
      // Pairs of x and y. The x values are odd and start negative because the burst halves them,
      // and the rounding has to be visible.
      SetWord(sym::G5ABurstOffsets, -0x50001 + static_cast<int32_t>(k) * 0x10000, 2 * k);
      SetWord(sym::G5ABurstOffsets, static_cast<int32_t>(k) * 0x10000, 2 * k + 1);
      SetWord(sym::G5APointEffects, 0x100000 * k, 2 * k);
      SetWord(sym::G5APointEffects, 0x200000 + 0x100000 * k, 2 * k + 1);
    }
    for (uint32_t i = 0; i < 41; ++i) {
      const gp<FinalDebrisRecord> e(Addr(sym::G5AExplosionRows) + 40 * i);
      e->kind = 500 + i;
      e->value = 0x77770000u + i;
      e->offset_x = static_cast<int32_t>(i) * 0x10000;
      e->offset_y = -static_cast<int32_t>(i) * 0x10000;
      e->speed_factor = 2;
      e->direction = static_cast<int32_t>(i);
      // Odd and negative for the same reason: halving toward zero gives -3, an arithmetic shift
      // would give -4.
      e->look = -7;
      e->effect_kind = 60;
      // Row 0 alone has trailing effects, so the explosion's small-pool entries number exactly
      // two.
      e->effect_count = i == 0 ? 2 : 0;
      e->mark = 0x99;
    }
    SetWord(sym::G2CFlashSceneValue, 0x5A5A);
    W()->speed = 9;
    // Falls by 2.0 a frame: 5.0, 3.0, 1.0, and then 0 instead of -1.0.
    W()->vertical_offset = 0x50000;  // 5.0
    W()->offset_in_use = 1;
    HoldEndFlag(Guest()) = 1;
    Poke<uint32_t>(owner_ + 96, 1);
  }
  gp<DefeatSequenceBlock> B() { return BlockOf<DefeatSequenceBlock>(sym::CompositeEnemyG5ADefeatSequence); }
  // Runs until the block is in `phase`; the frame it got there.
  int Until(int32_t phase) {
    // Tests B() first, because there is no block until the starter has switched its task to the
    // sequence.
    return RunUntil([&] { return B() && B()->phase.get() == phase; }, 1000);
  }
  uint32_t Colour(uint32_t k) { return W()->bodies[k].colour.get(); }
};

TEST_F(G5ADefeatTest, StarterStopsTheUnitsWordsAndSwitchesToTheSequence) {
  StartCycle(sym::StartCompositeEnemyG5ADefeatSequence);
  Frame();
  EXPECT_EQ(W()->speed.get(), 1);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 96), 0u);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 1u);
  EXPECT_EQ(W()->offset_in_use.get(), 1);  // the offset still counts
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
  ASSERT_TRUE(B());
  EXPECT_EQ(B()->phase.get(), 0);
}

TEST_F(G5ADefeatTest, StarterClearsAnIdleOffsetAndKeepsAStoppedSpeed) {
  W()->vertical_offset = 0;
  W()->speed = -2;
  StartCycle(sym::StartCompositeEnemyG5ADefeatSequence);
  Frame();
  EXPECT_EQ(W()->offset_in_use.get(), 0);
  EXPECT_EQ(W()->speed.get(), -2);
}

// Follows one defeat through all its phases. Later expectations are distances from the frame in
// which a phase was reached, since the first countdown is random and shifts everything after it.
TEST_F(G5ADefeatTest, RunsItsPhasesFromThePartDebrisToTheRemoval) {
  StartCycle(sym::StartCompositeEnemyG5ADefeatSequence);
  Frame();
  const int l = Layer() + 5;
  // Phase 0 and the first frame of phase 1.
  Frame();
  EXPECT_EQ(W()->vertical_offset.get(), 0x30000);
  EXPECT_EQ(Sounds().at(0), (std::vector<uint32_t>{5, 95, 50, 35}));
  EXPECT_EQ(Manager()->main.routine.get(), Addr(sym::InstallMoverB));
  const auto opening = Of(fragments_, frame_);
  ASSERT_EQ(opening.size(), 24u);  // two tables of six parts, a fragment and a spark each
  EXPECT_EQ(opening[0].kind, 100u);
  EXPECT_EQ(opening[12].kind, 200u);
  EXPECT_EQ(opening[0].layer, static_cast<uint32_t>(l));
  EXPECT_EQ(opening[0].x, kPointX - 0x30001);
  EXPECT_EQ(B()->phase.get(), 1);
  {
    // The countdowns' draws follow the debris' 36 and are already lowered by one.
    uint32_t seed = SeedAfter(kSeed, 36);
    // Gives 0 to n inclusive. The first countdown is therefore 34 to 38 when drawn and 33 to 37
    // when it is read here.
    auto draw = [&](uint32_t n) { return static_cast<int32_t>(((seed = NextSeed(seed)) >> 16) % (n + 1)); };
    EXPECT_EQ(B()->countdowns[0].get(), 34 + draw(4) - 1);
    EXPECT_EQ(B()->countdowns[1].get(), 10 + draw(4) - 1);
    EXPECT_EQ(B()->countdowns[2].get(), 16 + draw(4) - 1);
  }
  Frame();
  EXPECT_EQ(W()->vertical_offset.get(), 0x10000);
  Frame();
  EXPECT_EQ(W()->vertical_offset.get(), 0);
  EXPECT_EQ(W()->offset_in_use.get(), 0);

  const int opened = 2;
  const int bursts_from = Until(kDefeatBursts);
  // These bounds are the range of the first countdown.
  EXPECT_GE(bursts_from - opened, 34);
  EXPECT_LE(bursts_from - opened, 38);
  EXPECT_EQ(B()->burst_period.get(), 4);
  EXPECT_EQ(B()->bursts_left.get(), 20);
  EXPECT_EQ(W()->sound_period.get(), 4);

  // Twenty bursts, one every fifth frame, the first in the next frame.
  const int offset_index = B()->offset_index.get();
  const size_t sounds_before = Sounds().size();
  // The sound count and the offset index must be read before this runs the bursts, as the checks
  // below start from them.
  const int whiten_from = Until(kDefeatWhiten);
  const auto burst_fragments = [&] {
    std::vector<Spawned> out;
    for (const Spawned& s : fragments_)
      if (s.frame > bursts_from && s.frame <= whiten_from) out.push_back(s);
    return out;
  }();
  // Twenty bursts of a fragment and a spark each, so even indices are fragments and odd ones
  // sparks.
  ASSERT_EQ(burst_fragments.size(), 40u);
  EXPECT_EQ(burst_fragments[0].frame, bursts_from + 1);
  EXPECT_EQ(burst_fragments[39].frame, bursts_from + 1 + 19 * 5);
  EXPECT_EQ(whiten_from, bursts_from + 1 + 19 * 5);
  EXPECT_EQ(Sounds().size() - sounds_before, 19u);  // one every fifth frame
  // The first burst: half the offset (toward zero), 40 units below the body.
  EXPECT_EQ(burst_fragments[0].kind, 400u);
  EXPECT_EQ(burst_fragments[0].layer, static_cast<uint32_t>(l));
  // Division in C++ truncates: for index 0, -0x50001 / 2 is -0x28000, where a shift would give
  // -0x28001.
  EXPECT_EQ(burst_fragments[0].x, kX + (-0x50001 + offset_index * 0x10000) / 2);
  EXPECT_EQ(burst_fragments[0].y, kY + offset_index * 0x10000 + 0x280000);
  EXPECT_EQ(gp<DebrisRecord>(burst_fragments[0].record)->value.get(), 0u);
  // Index 2 is the second burst's fragment: the rows are used in table order, wherever the offset
  // index started.
  EXPECT_EQ(gp<DebrisRecord>(burst_fragments[2].record)->value.get(), 1u);
  const gp<DebrisRecord> spark(burst_fragments[1].record);
  EXPECT_EQ(burst_fragments[1].kind, 1u);
  EXPECT_EQ(burst_fragments[1].kind_word, 1u);
  EXPECT_GE(burst_fragments[1].x, kPointX - 16 * 0x10000);
  EXPECT_LT(burst_fragments[1].x, kPointX + 16 * 0x10000);
  EXPECT_EQ(spark->look.get(), 2);
  EXPECT_EQ(spark->value.get(), 2u);
  EXPECT_EQ(spark->alpha.get(), 48);
  // The trailing entries, two a burst, at the unit's place plus the row's.
  const auto trails = Of(smalls_, bursts_from + 1);
  ASSERT_EQ(trails.size(), 2u);
  EXPECT_EQ(trails[0].kind, 40u);
  EXPECT_EQ(trails[0].layer, static_cast<uint32_t>(l + 1));
  EXPECT_EQ(trails[0].x, kX - 0x30001);
  EXPECT_EQ(trails[0].y, kY);
  // The body brightened to 148 and then turned to 128 minus that.
  EXPECT_EQ(W()->brightness.get(), 108);
  // The hold is already loaded in the frame of the last burst.
  EXPECT_EQ(B()->wait().get(), 32);

  // A 32-frame hold, then eight a frame up to white.
  for (int i = 0; i < 32; ++i) Frame();
  EXPECT_EQ(Colour(0), 108u * 0x010101u);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 0u);
  // The word was just seen to be 0, so it is set again by hand; otherwise the check for 0 at white
  // would prove nothing.
  SetWord(sym::SpawnVetoWord, 2);
  const int white_at = Until(kDefeatWhite);
  // From 108 in steps of 8, eighteen frames reach 252 and the nineteenth would reach 260, which is
  // held at 255.
  EXPECT_EQ(white_at - whiten_from, 32 + 19);
  EXPECT_EQ(W()->brightness.get(), 255);
  EXPECT_EQ(Colour(1), 0xFFFFFFu);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 0u);

  const size_t effects_before = effects_.size();
  const int explode_at = Until(kDefeatFlash);
  EXPECT_EQ(explode_at - white_at, 3);
  auto sounds = Sounds();
  EXPECT_EQ(sounds[sounds.size() - 2], (std::vector<uint32_t>{5, 97, 70, 37}));
  EXPECT_EQ(sounds.back(), (std::vector<uint32_t>{6, 133, 100, 50}));
  const auto blast = Of(fragments_, explode_at);
  // 41 fragments, a spark for every third, then twelve parts' fragment and spark.
  ASSERT_EQ(blast.size(), 41u + 14u + 24u);
  // Rows 0, 3 and so on up to 39 bring a spark, 14 in all, mixed in with the 41 fragments. The
  // twelve parts therefore start at index 55.
  EXPECT_EQ(blast[0].kind, 500u);
  EXPECT_EQ(blast[0].layer, static_cast<uint32_t>(l + 4));
  const gp<DebrisRecord> first(blast[0].record);
  EXPECT_EQ(first->look.get(), -3);  // halved toward zero
  EXPECT_EQ(first->alpha.get(), 112);
  EXPECT_EQ(first->mark.get(), 0x99u);
  EXPECT_EQ(first->value.get(), 0u);
  EXPECT_EQ(blast[1].kind, 1u);
  EXPECT_EQ(blast[1].x, kX);
  EXPECT_EQ(blast[1].y, kY);
  EXPECT_EQ(gp<DebrisRecord>(blast[1].record)->alpha.get(), 80);
  EXPECT_EQ(blast[55].kind, 300u);
  EXPECT_EQ(blast[55].layer, static_cast<uint32_t>(l + 5));
  EXPECT_EQ(blast[55].x, kX - 0x30001);  // the parts around the unit's place
  const auto seeded = Of(smalls_, explode_at);
  ASSERT_EQ(seeded.size(), 2u);
  EXPECT_EQ(seeded[0].layer, static_cast<uint32_t>(l + 5));
  const uint32_t heading = Peek<uint16_t>(seeded[0].record + 26);
  EXPECT_GE(heading, 480u);
  EXPECT_LT(heading, 544u);
  // No attacker recorded: one effect marks the unit's place.
  ASSERT_EQ(effects_.size() - effects_before, 1u);
  EXPECT_EQ(effects_.back().kind, 0u);
  EXPECT_EQ(effects_.back().layer, 140u);
  EXPECT_EQ(effects_.back().x, kX);
  EXPECT_EQ(WordAt(sym::CameraTableState, 0), 4u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 1), 0u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0x5A5Au);
  EXPECT_EQ(W()->flash_level.get(), 192);
  // The flash: 80 tiles in the frame of the explosion, placed by their corners.
  const auto tiles = [&](int frame) {
    // Counts the tiles logged in one frame, so that frames with and without the flash can be
    // compared.
    size_t n = 0;
    for (const Tile& t : tiles_) n += t.frame == frame;
    return n;
  };
  EXPECT_EQ(tiles(explode_at), 80u);
  EXPECT_EQ(tiles(explode_at - 1), 0u);
  const Tile& last = tiles_.back();
  EXPECT_EQ(Peek<uint32_t>(last.entry) & 0x02FFFF00u, 0x0223C000u);
  EXPECT_EQ(Peek<uint32_t>(last.entry + 48), 0xFFFFFFu);
  EXPECT_EQ(FlaggedTally(), 80u);

  const int fade_at = Until(kDefeatFade);
  EXPECT_EQ(fade_at - explode_at, 5);
  EXPECT_EQ(ArgumentsOf(sym::SetOwnTaskStateC, 2).back(), (std::vector<uint32_t>{manager_, 0}));
  // Five frames at 3 a frame. At that rate 192 lasts the 64 frames expected next.
  EXPECT_EQ(W()->flash_level.get(), 192 - 15);
  const int flash_out = RunUntil([&] { return W()->flash_level.get() == 0; });
  EXPECT_EQ(flash_out - explode_at, 64);
  EXPECT_EQ(tiles(flash_out), 0u);
  EXPECT_EQ(tiles(flash_out - 1), 80u);
  const int remove_from = Until(kDefeatRemove);
  EXPECT_EQ(remove_from - fade_at, 73);
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
  RunUntil([&] { return !CallsOf(sym::EnlistObject).empty(); });
  EXPECT_EQ(frame_ - remove_from, 121);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], owner_);
  // Every tile of the whole flash was tallied, not just the 80 of its first frame.
  EXPECT_EQ(FlaggedTally(), static_cast<uint32_t>(tiles_.size()));
}

// The trailing counts come from the game's tables: once the small pool
// refuses, the rest of a count is settled at once, the seed stepped as if
// every entry had been tried.
TEST_F(G5ADefeatTest, TableCountsStopOnceTheSmallPoolRefuses) {
  // Large enough that trying each entry would show up at once in the call log, while the seed must
  // still end where all those tries would have left it.
  constexpr int32_t kHuge = 200000;
  small_room_ = 0;
  for (uint32_t i = 0; i < 8; ++i) gp<DebrisEntry>(Addr(sym::G5ABurstRows))[i].particle_count = kHuge;
  gp<FinalDebrisRecord>(Addr(sym::G5AExplosionRows))->effect_count = kHuge;
  StartCycle(sym::StartCompositeEnemyG5ADefeatSequence);
  Frame();
  const int bursts_from = Until(kDefeatBursts);
  Frame();
  const auto trails = Of(smalls_, bursts_from + 1);
  ASSERT_EQ(trails.size(), 1u);  // the first refusal ends the row's trail
  const CreationWords& spawn = *Guest().Data<CreationWords>(sym::CreationWords);
  EXPECT_EQ(spawn.kind.get(), 40u);
  EXPECT_EQ(spawn.x.get(), kX - 0x30001);

  // Stops one frame before the explosion so that the seed can be noted; the next frame then holds
  // all the draws that are counted.
  Until(kDefeatExplode);
  const uint32_t seed = Seed();
  Frame();
  ASSERT_EQ(B()->phase.get(), kDefeatFlash);
  // One refused call stands for 200000 entries, yet the seed below has moved by 14 + 200000 + 36 =
  // 200050 steps.
  ASSERT_EQ(Of(smalls_, frame_).size(), 1u);
  // Fourteen spark headings, every effect's heading, three draws per part.
  EXPECT_EQ(Seed(), SeedAfterSteps(seed, 14 + kHuge + 3 * 12));
}

// The eight point effects as the body's drawing stops: y comes out about
// 16,388 units above the table's points, as the game places them.
struct PointRow {
  const char* name;
  // Written to byte 84 of the player block. Effects are withheld for the value 1 together with a
  // non-zero target; either condition alone is not enough.
  uint32_t mode_word;
  int32_t target;
  bool effects;
};

class G5APointEffectsTest : public G5ADefeatTest, public ::testing::WithParamInterface<PointRow> {};

TEST_P(G5APointEffectsTest, ThrowsThePointEffectsUnlessATargetIsRecordedInModeOne) {
  Poke<uint32_t>(game_ + 84, GetParam().mode_word);
  W()->target_words[0] = GetParam().target;
  StartCycle(sym::StartCompositeEnemyG5ADefeatSequence);
  Frame();
  Until(kDefeatFlash);
  // Taken after the explosion's own effect has been logged, so what follows up to the fade is the
  // point effects alone.
  const size_t before = effects_.size();
  const uint32_t seed = Seed();
  Until(kDefeatFade);
  const std::vector<Spawned> points(effects_.begin() + static_cast<std::ptrdiff_t>(before), effects_.end());
  if (!GetParam().effects) {
    EXPECT_TRUE(points.empty());
    // Without effects there are no draws either, so this case leaves the random sequence where it
    // was.
    EXPECT_EQ(Seed(), seed);
    return;
  }
  ASSERT_EQ(points.size(), 8u);
  uint32_t s = seed;
  auto draw = [&] { return static_cast<int32_t>(((s = NextSeed(s)) >> 16) % 9); };
  for (uint32_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // The declarators are evaluated from left to right, so x takes the first draw and y the
    // second, as the order of draws requires.
    const int32_t dx = draw(), dy = draw();
    EXPECT_EQ(points[k].kind, 3u);
    EXPECT_EQ(points[k].kind_word, 3u);
    EXPECT_EQ(points[k].layer, static_cast<uint32_t>(Layer() + 5));
    // 0x3FFF1 is 4.0 less 15/65536, so draws of 0 to 8 scatter the effect from about -4 to +4
    // units around its point.
    EXPECT_EQ(points[k].x, static_cast<int32_t>(0x100000u * k + static_cast<uint32_t>(dx) * 65536u - 0x3FFF1u));
    // Compared as unsigned, because the sum falls below zero and wraps. 16388 is 16384 + 4: the
    // same scatter of -4 to +4, on top of a shift by 16384 units.
    EXPECT_EQ(static_cast<uint32_t>(points[k].y),
              0x200000u + 0x100000u * k + static_cast<uint32_t>(dy - 16388) * 65536u);
    EXPECT_EQ(Peek<int32_t>(points[k].record + 16), kVariant);
  }
}

// All four combinations of the two conditions, one of which suppresses the effects.
INSTANTIATE_TEST_SUITE_P(Modes, G5APointEffectsTest,
                         ::testing::Values(PointRow{"ModeZeroNoTarget", 0, 0, true},
                                           PointRow{"ModeZeroTarget", 0, 0x40, true},
                                           PointRow{"ModeOneNoTarget", 1, 0, true},
                                           PointRow{"ModeOneTarget", 1, 0x40, false}),
                         [](const ::testing::TestParamInfo<PointRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
