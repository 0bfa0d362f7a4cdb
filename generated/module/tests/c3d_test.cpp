// Composite unit D: the part bursts through their entries, and the entry,
// break and defeat sequences state by state on the module's task tick.
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/c3d_fixture.h"

namespace orvane::module {
namespace {

// ---- part bursts -----------------------------------------------------------

struct BurstRow {
  const char* name;
  // The entry point under test. Its address also decides the argument list in the test body,
  // because Composite3DBurst takes neither the work area nor the link block.
  CodeSymbol routine;
  // First word of the link block. The rows expect SetObjectTarget calls for 1 and none for 0 or 2,
  // so the flag is compared with 1 and not just tested for nonzero.
  uint32_t link_flag;
  bool pools_full;
  // count is the number of descriptors thrown and must stay within the 3 entries the test fills.
  // effects is written to each descriptor's particle_count and may be negative, which must spawn
  // no effects.
  int32_t count, effects;
  // Expected results: links means both records of a descriptor get a target, slows means the
  // spark's word_164 and word_172 are set to 1.
  bool links, slows;
};

// One run per BurstRow. The test body replays the random draws itself, so it fixes the order of
// the draws as well as the values made from them.
class C3DBurstTest : public C3DTest, public ::testing::WithParamInterface<BurstRow> {};

TEST_P(C3DBurstTest, ThrowsAPieceASparkAndTheEffectsPerDescriptor) {
  const BurstRow& row = GetParam();
  FillDescriptors(sym::Composite3DPartBurstTable, 3, row.effects);
  // The flag, then four distinct words that must arrive unchanged as the last four arguments of
  // SetObjectTarget.
  const uint32_t link = Words({row.link_flag, 0xA1, 0xA2, 0xA3, 0xA4});
  const uint32_t base = Words({static_cast<uint32_t>(kX), static_cast<uint32_t>(kY)});
  CreationWords& spawn = *Guest().Data<CreationWords>(sym::CreationWords);
  // A marker in the shared spawn words. With a count of 0 it must survive, which shows that the
  // routine leaves the words alone when it has nothing to throw.
  spawn.x = 0x5A5A;
  pools_full_ = row.pools_full;
  const uint32_t table = Addr(sym::Composite3DPartBurstTable);
  if (Addr(row.routine) == Addr(sym::Composite3DBurst)) {
    Call(sym::Composite3DBurst, table, row.count, base, kOrder, kTag);
  } else {
    Call(row.routine, work_, link, table, row.count, base, kOrder, kTag);
  }

  const uint32_t n = static_cast<uint32_t>(row.count);
  // Four draws per descriptor, whether or not the pools had room.
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 4 * n));
  if (n == 0) {
    EXPECT_EQ(spawn.x.get(), 0x5A5A);
  }
  // Pieces and sparks share one pool and so one log: descriptor i has its piece at 2 * i and its
  // spark at 2 * i + 1. The double logs a request even when it returns 0, so the sizes hold for
  // full pools too.
  ASSERT_EQ(pieces_.size(), 2 * n);
  ASSERT_EQ(particles_.size(), n * static_cast<uint32_t>(std::max(row.effects, 0)));
  uint32_t seed = kSeed;
  // Advances the local seed by one draw and takes the upper half. The calls below must stay in
  // this order: piece angle, spark x, spark y, spark angle. Swapping two of them shifts every
  // later expectation.
  auto draw = [&] { return (seed = SeedAfter(seed, 1)) >> 16; };
  for (uint32_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const DebrisEntry& d = Guest().Data<DebrisEntry>(sym::Composite3DPartBurstTable)[i];
    const int32_t px = kX + d.offset_x.get(), py = kY + d.offset_y.get();
    const Spawned& p = pieces_[2 * i];
    EXPECT_EQ(p.kind, d.kind.get());
    EXPECT_EQ(p.order, static_cast<uint32_t>(kOrder));
    EXPECT_EQ(p.x, px);
    EXPECT_EQ(p.y, py);
    // Direction counts in steps of 8 from 1, with a spread of 0 to 16 on top. Descriptor 0 has
    // direction 5, so its angle lies between 5 * 8 - 8 = 32 and 48.
    const uint32_t angle = static_cast<uint32_t>(d.direction.get() * 8 - 8) + draw() % 17;
    // The spark scatters by -4 to 4 whole pixels around the base position, without the
    // descriptor's offset that the piece gets.
    const int32_t sx = kX + (static_cast<int32_t>(draw() % 9) - 4) * kPx;
    const int32_t sy = kY + (static_cast<int32_t>(draw() % 9) - 4) * kPx;
    const uint32_t spark_angle = draw() & 511;
    const Spawned& s = pieces_[2 * i + 1];
    EXPECT_EQ(s.kind, 11u);
    EXPECT_EQ(s.order, static_cast<uint32_t>(kOrder + 1));
    EXPECT_EQ(s.x, sx);
    EXPECT_EQ(s.y, sy);
    EXPECT_EQ(s.number, static_cast<uint32_t>(kOrder + 1));
    EXPECT_EQ(s.spawn_kind, 11u);
    if (!row.pools_full) {
      // The records can be read only when the pool had room; with full pools the logged address is
      // 0.
      const DebrisRecord& piece = *gp<DebrisRecord>(p.record);
      EXPECT_EQ(piece.angle.get(), angle);
      EXPECT_EQ(piece.speed.get(), d.speed.get());
      // The fixture's sine table holds a * 0x10 + 1 at index a, so each angle gives its own value.
      // Angle 40 reads 641, and speed 3 makes that 1923. The y velocity reads 128 entries further,
      // a quarter of the 512-entry turn.
      EXPECT_EQ(piece.velocity_x.get(), d.speed.get() * static_cast<int32_t>((angle & 511) * 0x10 + 1));
      EXPECT_EQ(piece.velocity_y.get(), d.speed.get() * static_cast<int32_t>(((angle + 128) & 511) * 0x10 + 1));
      EXPECT_EQ(piece.value.get(), d.value.get());  // the whole word
      EXPECT_EQ(piece.link.get(), kTag);
      EXPECT_EQ(piece.alpha.get(), 112);
      EXPECT_EQ(piece.look.get(), d.look.get());
      const DebrisRecord& spark = *gp<DebrisRecord>(s.record);
      EXPECT_EQ(spark.value.get(), 4u);
      EXPECT_EQ(spark.link.get(), kTag);
      EXPECT_EQ(spark.speed.get(), 32);
      EXPECT_EQ(spark.angle.get(), spark_angle);
      EXPECT_EQ(spark.alpha.get(), 80);
      EXPECT_EQ(spark.word_164.get(), row.slows ? 1 : 0);
      EXPECT_EQ(spark.word_172.get(), row.slows ? 1 : 0);
    }
    // The effects lie in the log grouped by descriptor, and they start from the piece's position,
    // not the spark's. For a negative count the loop body is not entered, so the cast index is not
    // formed.
    for (int32_t e = 0; e < row.effects; ++e) {
      const Spawned& fx = particles_[i * static_cast<uint32_t>(row.effects) + static_cast<uint32_t>(e)];
      EXPECT_EQ(fx.kind, d.particle_kind.get());
      EXPECT_EQ(fx.order, static_cast<uint32_t>(kOrder));
      EXPECT_EQ(fx.x, px);
      EXPECT_EQ(fx.y, py);
      EXPECT_EQ(fx.spawn_kind, d.particle_kind.get());
    }
  }
  // Linked: the piece and the spark each get the owner's word and the
  // link's four words, a missing record as 0.
  const auto targets = ArgumentsOf(sym::SetObjectTarget, 6);
  ASSERT_EQ(targets.size(), row.links ? 2 * n : 0u);
  for (uint32_t i = 0; i < targets.size(); ++i) {
    // Targets are set in the order of the spawns, so target i belongs to pieces_[i]. In the
    // PoolsFull row the record is 0 and the call is still expected.
    const uint32_t record = pieces_[i].record;
    EXPECT_EQ(targets[i], (std::vector<uint32_t>{record, kClassWord, 0xA1, 0xA2, 0xA3, 0xA4}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, C3DBurstTest,
    ::testing::Values(BurstRow{"Linked", sym::Composite3DLinkedBurst, 1, false, 3, 2, true, false},
                      BurstRow{"LinkedB", sym::Composite3DLinkedBurstB, 1, false, 3, 2, true, true},
                      BurstRow{"Unlinked", sym::Composite3DBurst, 1, false, 3, 2, false, false},
                      BurstRow{"LinkFlagTwo", sym::Composite3DLinkedBurst, 2, false, 3, 2, false, false},
                      BurstRow{"PoolsFull", sym::Composite3DLinkedBurst, 1, true, 3, 2, true, false},
                      BurstRow{"NoEffects", sym::Composite3DLinkedBurstB, 0, false, 2, 0, false, true},
                      BurstRow{"NegativeEffects", sym::Composite3DBurst, 0, false, 2, -1, false, false},
                      BurstRow{"CountZero", sym::Composite3DLinkedBurst, 1, false, 0, 2, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the sequences' starters ------------------------------------------------

// A starter without task memory ends its task and writes nothing.
TEST_F(C3DTest, WithoutTaskMemoryEveryStarterEndsAndWritesNothing) {
  for (CodeSymbol starter :
       {sym::Composite3DEntryStarter, sym::Composite3DBreakStarter, sym::Composite3DDefeatStarter}) {
    SCOPED_TRACE(Addr(starter));
    ClearLogs();
    // A value none of the starters is expected to write: the defeat starter would leave 256 here.
    W()->word_32 = 7;
    SetWord(sym::SequenceEndFlag, 0);
    SetWord(sym::PhaseBFlag, 0);
    // Every unit of the task heap in use.
    for (uint32_t u = 0; u < 400; ++u) Poke<uint8_t>(Addr(sym::TaskMemoryMap) + u, 1);
    StartCycle(starter);
    Frame();
    EXPECT_EQ(W()->word_32.get(), 7u);
    EXPECT_EQ(WordAt(sym::SequenceEndFlag), 0u);
    EXPECT_EQ(WordAt(sym::PhaseBFlag), 0u);
    EXPECT_TRUE(moves_.empty());
    EXPECT_TRUE(CallsOf(sym::UnitHelperB).empty());
    EXPECT_TRUE(CallsOf(sym::PhaseChangeBroadcast).empty());
    // An empty pool shows two things at once: the starter has ended its own task and has not
    // installed a step.
    EXPECT_TRUE(Pool5Routines().empty());
    for (uint32_t u = 0; u < 400; ++u) Poke<uint8_t>(Addr(sym::TaskMemoryMap) + u, 0);
  }
}

// ---- break ----------------------------------------------------------------

class C3DBreakTest : public C3DTest {
 protected:
  // Runs the starter and the first step (state 0); the step's block.
  gp<Composite3DBreakBlock> Open() {
    // The first frame runs the starter, which installs the step; the second runs the step's state
    // 0. The block returned is therefore already in state 1 with its timers loaded.
    StartCycle(sym::Composite3DBreakStarter);
    Frame();
    Frame();
    return BlockOf<Composite3DBreakBlock>(sym::Composite3DBreakStep);
  }
  // A hit entry whose shape chain has `shapes` shapes, all enabled.
  uint32_t EntryWithShapes(uint32_t shapes) {
    const uint32_t entry = Alloc(sizeof(HitEntry));
    uint32_t previous = 0;
    // The first shape hangs on the entry and each later one on its predecessor. shapes_ grows in
    // the same order, so an index in it is a position in the chain as long as the caller cleared
    // it beforehand.
    for (uint32_t i = 0; i < shapes; ++i) {
      const uint32_t shape = Alloc(sizeof(HitShape));
      gp<HitShape>(shape)->enabled = 1;
      if (previous == 0) {
        gp<HitEntry>(entry)->first_shape = shape;
      } else {
        gp<HitShape>(previous)->next = shape;
      }
      shapes_.push_back(shape);
      previous = shape;
    }
    return entry;
  }
  std::vector<uint32_t> shapes_;
};

// The starter's main-record parameters carry 2, 120.0 and 360.0 and zeros
// after them, whatever the stack held.
TEST_F(C3DBreakTest, StarterInstallsTheSecondEntryRoutineAndHidesTheParts) {
  std::vector<uint32_t> parameters;
  RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(static_cast<uint32_t>(ctx.r4), Addr(sym::Composite3DMainRoutineEntry2));
    // Copies the 20 words during the call, because the block is only known to hold the parameters
    // while the starter is still running.
    parameters = Block(static_cast<uint32_t>(ctx.r5), 20);
  });
  // Fills the stack with garbage first, so a parameter word the starter failed to clear would show
  // up as nonzero.
  SoilStack();
  StartCycle(sym::Composite3DBreakStarter);
  Frame();
  std::vector<uint32_t> expected(20, 0);
  // The positions are 16.16 fixed point: 0x78 is 120 and 0x168 is 360 in the upper half.
  expected[0] = 2;
  expected[1] = 0x780000;
  expected[2] = 0x1680000;
  EXPECT_EQ(parameters, expected);
  EXPECT_EQ(WordAt(sym::SequenceEndFlag), 1u);
  EXPECT_EQ(ArgumentsOf(sym::UnitHelperB, 2), (std::vector<std::vector<uint32_t>>{{owner_, 0}}));
  EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::Composite3DBreakStep)});
  // Only the starter's frame has run, so the step exists but has not yet executed state 0.
  EXPECT_EQ(BlockOf<Composite3DBreakBlock>(sym::Composite3DBreakStep)->state.get(), 0);
}

TEST_F(C3DBreakTest, FirstFrameBurstsStartsTheBreakTasksAndMaybeTheSlotOpenerAndTheEffect) {
  struct Row {
    int32_t slot_mode;
    uint32_t link_mode, link_value;
    bool opener, effect;
  };
  // The opener is expected for slot modes 0 and 2 and not for 1 and 3. The effect needs link mode
  // 1 together with a link value of 0: row three fails on the value 5, row four on the mode 2.
  for (const Row& row :
       {Row{0, 1, 0, true, true}, Row{1, 1, 0, false, true}, Row{2, 1, 5, true, false}, Row{3, 2, 0, false, false}}) {
    SCOPED_TRACE(row.slot_mode);
    ClearLogs();
    // Each row restarts from the same seed, because the spark position checked below is computed
    // from kSeed.
    SetWord(sym::RandomSeed, kSeed);
    W()->anims[0].mode = row.slot_mode;
    W()->pairs[0].mode = row.link_mode;
    W()->pairs[0].value = row.link_value;
    const gp<Composite3DBreakBlock> b = Open();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->state.get(), 1);
    EXPECT_GE(b->side_a_timer.get(), 4);
    EXPECT_LE(b->side_a_timer.get(), 8);
    EXPECT_GE(b->side_b_timer.get(), 10);
    EXPECT_LE(b->side_b_timer.get(), 14);
    EXPECT_EQ(b->core_timer.get(), 2);
    EXPECT_EQ(W()->request_a.get(), 256);
    EXPECT_EQ(W()->request_b.get(), 4);
    EXPECT_EQ(W()->param_a.get(), 48);
    // The range is 512 plus or minus 16, so values above 511 must be kept as they are and not
    // reduced to one turn.
    EXPECT_GE(W()->param_b.get(), 496);  // not masked
    EXPECT_LE(W()->param_b.get(), 528);
    // The three bursts from 80 pixels above the core: pieces and sparks.
    ASSERT_EQ(pieces_.size(), 2u * (7 + 6 + 6));
    // pieces_[1] is the first descriptor's spark. Its x comes from the second draw, since the
    // first went to the piece's angle. The 80 pixels upward do not affect x.
    EXPECT_EQ(pieces_[1].x, kCoreX + (static_cast<int32_t>((SeedAfter(kSeed, 2) >> 16) % 9) - 4) * kPx);
    // A spark is ordered one above its piece, so kOrder + 2 means the first burst runs at kOrder +
    // 1. That burst's 7 descriptors fill entries 0 to 13, which makes entry 14 the first piece of
    // the second burst, at kOrder.
    EXPECT_EQ(pieces_[1].order, static_cast<uint32_t>(kOrder + 2));
    EXPECT_EQ(pieces_[14].order, static_cast<uint32_t>(kOrder));
    std::vector<uint32_t> started;
    for (const Started& s : tasks_) started.push_back(s.routine);
    std::vector<uint32_t> expected;
    // The order of the list matters: the opener, where there is one, is started ahead of the break
    // task.
    if (row.opener) expected.push_back(Addr(sym::PartSlot0Opener));
    expected.push_back(Addr(sym::Composite3DBreakTaskA));
    EXPECT_EQ(started, expected);
    ASSERT_EQ(effects_.size(), row.effect ? 1u : 0u);
    if (row.effect) {
      EXPECT_EQ(ArgumentsOf(sym::SpawnEffect, 3), (std::vector<std::vector<uint32_t>>{{0, 140, 0}}));
      EXPECT_EQ(effects_[0].x, kX);
      EXPECT_EQ(effects_[0].y, kY);
      EXPECT_EQ(effects_[0].number, 140u);
      EXPECT_EQ(effects_[0].spawn_kind, 0u);
    }
    // The step is still waiting in state 1. Ending it lets the next row open with a step and block
    // of its own.
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// Each side's timer hides one more shape of part 0's chain (the fifth and
// the sixth); a chain too short, or a part without an entry, has nothing
// to hide.
TEST_F(C3DBreakTest, TheSideTimersHideTheFifthAndSixthShapesOfPartZerosChain) {
  struct Row {
    uint32_t shapes;
    std::vector<uint32_t> hidden;
  };
  // The rows sit on both sides of the chain's ends. Seven shapes lose indices 4 and 5 and keep 6,
  // five lose only index 4, four lose none, and the last row has no entry at all.
  for (const Row& row : {Row{7, {4, 5}}, Row{5, {4}}, Row{4, {}}, Row{0, {}}}) {
    SCOPED_TRACE(row.shapes);
    shapes_.clear();
    W()->elements[0].entry = row.shapes ? EntryWithShapes(row.shapes) : 0;
    const gp<Composite3DBreakBlock> b = Open();
    // All three timers run out in the same frame, so the task list below also fixes the order in
    // which they are handled: side A, side B, core.
    b->side_a_timer = 1;
    b->side_b_timer = 1;
    b->core_timer = 1;
    // Drops the opening bursts' records, leaving this frame's three bursts of 7 descriptors, with
    // a piece and a spark each: 42 entries.
    ClearLogs();
    Frame();
    std::vector<uint32_t> hidden;
    for (uint32_t i = 0; i < shapes_.size(); ++i) {
      if (gp<HitShape>(shapes_[i])->enabled.get() == 0) hidden.push_back(i);
    }
    EXPECT_EQ(hidden, row.hidden);
    ASSERT_EQ(tasks_.size(), 3u);
    EXPECT_EQ(tasks_[0].routine, Addr(sym::Composite3DPartBurstTaskA));
    EXPECT_EQ(tasks_[1].routine, Addr(sym::Composite3DPartBurstTaskB));
    EXPECT_EQ(tasks_[2].routine, Addr(sym::Composite3DCoreBurstTask));
    // The burst tasks get a first word of 0 here, while the same tasks started by the defeat get
    // 1.
    for (const Started& s : tasks_) EXPECT_EQ(s.words, (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(pieces_.size(), 3u * 2 * 7);
    EXPECT_EQ(b->state.get(), 2);
    // The field does double duty: once the side timers are done it is loaded with 16, and state 3
    // uses it as its countdown.
    EXPECT_EQ(b->side_a_timer.get(), 16);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

TEST_F(C3DBreakTest, ThePushComesBackToZeroFromEitherSideAndTheHoldKeepsTheBreakWaiting) {
  struct Row {
    int32_t push, hold;
    int frames_to_zero;
  };
  // The rows bracket the step. 48 pixels (0x300000) are gone in two frames and 49 need a third.
  // The 32 pixels on the negative side also take two, and each row must land on exactly 0 without
  // crossing it. The last row starts at 0 and tests the hold alone.
  for (const Row& row : {Row{0x300000, 0, 2}, Row{0x310000, 0, 3}, Row{-0x200000, 0, 2}, Row{0, 1, 0}}) {
    SCOPED_TRACE(row.push);
    const gp<Composite3DBreakBlock> b = Open();
    b->state = 2;
    W()->sway = row.push;
    W()->hold = row.hold;
    for (int i = 0; i < row.frames_to_zero; ++i) {
      EXPECT_NE(W()->sway.get(), 0);
      Frame();
    }
    EXPECT_EQ(W()->sway.get(), 0);
    // Reaching zero does not change the state in the same frame. The next frame finds the push at
    // 0 and moves on to state 3, unless the hold is set.
    EXPECT_EQ(b->state.get(), 2);
    Frame();
    EXPECT_EQ(b->state.get(), row.hold ? 2 : 3);
    W()->hold = 0;
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// After its countdown the break hands over to the second form's attack of
// the mode word (none past 2), starts the shot and resume tasks and ends.
TEST_F(C3DBreakTest, TheHandOverStartsTheModesAttackAndTheResumeTasksAndEnds) {
  const CodeSymbol attacks[] = {sym::Composite3DAttackSecond0, sym::Composite3DAttackSecond1,
                                sym::Composite3DAttackSecond2};
  for (uint32_t mode : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(mode);
    W()->mode = mode;
    // Both flags are raised beforehand so that the zeros checked below prove the hand-over cleared
    // them.
    W()->hits_ignored = 1;
    W()->transition = 1;
    const gp<Composite3DBreakBlock> b = Open();
    b->state = 3;
    // With 2 left, the first frame only counts and starts nothing; the second reaches 0 and does
    // the whole hand-over.
    b->side_a_timer = 2;
    ClearLogs();
    Frame();
    EXPECT_TRUE(tasks_.empty());
    Frame();
    EXPECT_EQ(W()->level_target.get(), 8);
    EXPECT_EQ(W()->hits_ignored.get(), 0u);
    EXPECT_EQ(W()->transition.get(), 0u);
    EXPECT_EQ(ArgumentsOf(sym::UnitHelperB, 2), (std::vector<std::vector<uint32_t>>{{owner_, 1}}));
    ASSERT_EQ(tasks_.size(), 3u);
    EXPECT_EQ(tasks_[0].routine, Addr(sym::Composite3DShotTask));
    // The shot task's words are all zero after a break; the entry sequence starts the same task
    // with 16, 120.0 and 360.0.
    EXPECT_EQ(tasks_[0].words, (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(tasks_[1].routine, Addr(sym::Composite3DResumeTaskA));
    EXPECT_EQ(tasks_[2].routine, Addr(sym::Composite3DResumeTaskB));
    std::vector<uint32_t> expected;
    if (mode < 3) expected.push_back(Addr(attacks[mode]));
    // The break step must be gone from the pool, leaving the attack alone, or nothing at all for
    // mode 3.
    EXPECT_EQ(Pool5Routines(), expected);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// ---- entry ------------------------------------------------------------------

class C3DEntryTest : public C3DTest {
 protected:
  // Runs the entry until it has started the task with `routine`; that task's
  // handle.
  uint32_t RunUntilStarted(CodeSymbol routine) {
    // Gives up after 400 frames and then returns 0. It looks at the whole task log, so a caller
    // that loops must clear the logs first, or a task from an earlier round would match at once.
    EXPECT_GE(RunUntil([&] { return !TasksOf(routine).empty(); }, 400), 0);
    return TasksOf(routine).empty() ? 0 : TasksOf(routine)[0].handle;
  }
};

TEST_F(C3DEntryTest, EntryRunsBothEntryTasksAndStartsTheModesAttack) {
  const CodeSymbol attacks[] = {sym::Composite3DAttackFirst0, sym::Composite3DAttackFirst1,
                                sym::Composite3DAttackFirst2};
  for (uint32_t mode : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(mode);
    ClearLogs();
    W()->mode = mode;
    // The previous row leaves the second entry routine here. Clearing it means the check for the
    // first entry routine can pass only if this row installs it.
    Manager()->main.initial = 0;
    SoilStack();  // the parameter words past the third are zero all the same
    StartCycle(sym::Composite3DEntryStarter);
    Frame();
    EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::Composite3DEntryStep)});

    // First step: the layer tasks, the first held, the first entry task
    // under the first entry routine.
    const uint32_t first = RunUntilStarted(sym::Composite3DEntryTaskA);
    const int opened = frame_;
    EXPECT_EQ(WordAt(sym::SequenceModeWordB), 1u);
    EXPECT_EQ(ArgumentsOf(sym::StartLayerPriorityTasksD, 2), (std::vector<std::vector<uint32_t>>{{manager_, work_}}));
    EXPECT_EQ(ArgumentsOf(sym::SetOwnTaskStateG, 2), (std::vector<std::vector<uint32_t>>{{manager_, 0}}));
    EXPECT_EQ(Manager()->main.initial.get(), Addr(sym::Composite3DMainRoutineEntry1));
    // The HasRunningTask20 double answers 1 for handles in this set. While the first entry task's
    // handle is in it the step has to wait, hence three frames without a shot task.
    running_.insert(first);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(TasksOf(sym::Composite3DShotTask).empty());
    running_.erase(first);

    // Then the second entry routine and the shot task.
    Frame();
    EXPECT_EQ(W()->word_28.get(), 16u);
    EXPECT_EQ(W()->word_32.get(), 0u);
    EXPECT_EQ(W()->level_target.get(), 8);
    EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
    EXPECT_EQ(Manager()->main.initial.get(), Addr(sym::Composite3DMainRoutineEntry2));
    // The main record gets 4 as its first parameter, whereas the shot task receives 16 with the
    // same two positions.
    EXPECT_EQ(Block(manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, parameters), 4),
              (std::vector<uint32_t>{4, 0x780000, 0x1680000, 0}));
    ASSERT_EQ(TasksOf(sym::Composite3DShotTask).size(), 1u);
    EXPECT_EQ(TasksOf(sym::Composite3DShotTask)[0].words, (std::vector<uint32_t>{16, 0x780000, 0x1680000, 0}));

    // 129 frames later the second entry task, with the parts shown.
    const int armed = frame_;
    const uint32_t second = RunUntilStarted(sym::Composite3DEntryTaskB);
    EXPECT_EQ(frame_ - armed, 129);
    EXPECT_GT(armed, opened);
    EXPECT_EQ(GameBlock(W()->game_block)->segment_word_104.get(), 1u);
    EXPECT_EQ(WordAt(sym::SequenceModeWordB), 2u);
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::FlowStatusBlock) + 8), 1u);  // the stage advance byte
    EXPECT_EQ(ArgumentsOf(sym::UnitHelperB, 2), (std::vector<std::vector<uint32_t>>{{owner_, 1}}));
    // The same wait applies to the second entry task: the step stays in the pool while the handle
    // counts as running, and one frame after its removal only the mode's attack is left.
    running_.insert(second);
    Frame();
    EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::Composite3DEntryStep)});
    running_.erase(second);
    Frame();
    std::vector<uint32_t> expected;
    if (mode < 3) expected.push_back(Addr(attacks[mode]));
    EXPECT_EQ(Pool5Routines(), expected);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// A main record that already runs the second entry routine keeps its
// parameters; the shot task still gets 16, 120.0 and 360.0.
TEST_F(C3DEntryTest, AMainRecordAlreadyOnTheSecondEntryRoutineIsKept) {
  MainTaskRecord& main = Manager()->main;
  StartCycle(sym::Composite3DEntryStarter);
  RunUntilStarted(sym::Composite3DEntryTaskA);
  // Set between the two entry tasks, so the step meets a record that is already on the routine it
  // is about to install.
  main.initial = Addr(sym::Composite3DMainRoutineEntry2);
  main.routine = Addr(sym::Composite3DMainRoutineEntry2);
  // A marker in the first parameter word, where a fresh installation would write 4.
  gp<be<uint32_t>>(manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, parameters))[0] = 0xAB;
  RunUntilStarted(sym::Composite3DShotTask);
  EXPECT_EQ(gp<be<uint32_t>>(manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, parameters))[0].get(),
            0xABu);
  EXPECT_EQ(TasksOf(sym::Composite3DShotTask)[0].words, (std::vector<uint32_t>{16, 0x780000, 0x1680000, 0}));
}

// ---- defeat -----------------------------------------------------------------

class C3DDefeatTest : public C3DTest {
 protected:
  // Runs the starter; the step's block, before its first frame.
  gp<Composite3DDefeatBlock> Start() {
    // Stops one frame earlier than the break's Open: the step's state 0 has not run, so a test can
    // set its own state and fields before the first step.
    StartCycle(sym::Composite3DDefeatStarter);
    Frame();
    return BlockOf<Composite3DDefeatBlock>(sym::Composite3DDefeatStep);
  }
};

TEST_F(C3DDefeatTest, StarterClearsTheObjectsWordAndSetsTheUnitsWords) {
  struct Row {
    int32_t word_28, expected;
  };
  // The word is capped at 1 by a signed comparison: 5 becomes 1, while 0 and -3 stay. An unsigned
  // one would turn -3 into 1 as well.
  for (const Row& row : {Row{5, 1}, Row{1, 1}, Row{0, 0}, Row{-3, -3}}) {
    SCOPED_TRACE(row.word_28);
    gp<ObjectRecord>(owner_)->script_running = 9;
    W()->word_28 = static_cast<uint32_t>(row.word_28);
    HoldEndFlag(Guest()) = 1;
    ASSERT_TRUE(Start());
    EXPECT_EQ(gp<ObjectRecord>(owner_)->script_running.get(), 0u);
    EXPECT_EQ(static_cast<int32_t>(W()->word_28.get()), row.expected);
    EXPECT_EQ(W()->word_32.get(), 256u);
    EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// A part timer already at 0 starts nothing; the others run out on their own
// frames.
TEST_F(C3DDefeatTest, APartTimerAtZeroStartsNothing) {
  const gp<Composite3DDefeatBlock> b = Start();
  // Lets the opening states load the timers first; values written before this frame would be
  // overwritten.
  Frame();
  // The core and side B are already at 0 and must not fire or hold up the sequence. Side A goes
  // from 2 to 1 in the first frame and to 0 in the second, which starts its task and moves on to
  // state 2.
  b->countdown = 0;
  b->side_a_timer = 2;
  b->side_b_timer = 0;
  ClearLogs();
  Frame();
  EXPECT_TRUE(tasks_.empty());
  EXPECT_TRUE(pieces_.empty());
  Frame();
  ASSERT_EQ(tasks_.size(), 1u);
  EXPECT_EQ(tasks_[0].routine, Addr(sym::Composite3DPartBurstTaskA));
  EXPECT_EQ(pieces_.size(), 2u * 7);
  EXPECT_EQ(pieces_[0].x, W()->anims[1].x.get());
  EXPECT_EQ(b->state.get(), 2);
}

// The volley indices wrap at 8, the brightness stops at 255.
TEST_F(C3DDefeatTest, TheVolleyIndicesWrapAndTheBrightnessStopsAt255) {
  FillDescriptors(sym::Composite3DVolleyTable, 8, 1);
  const gp<Composite3DDefeatBlock> b = Start();
  b->state = 10;
  // A countdown of 0 makes the volley fire in the very next frame, after which it is reloaded from
  // volley_period.
  b->volley_countdown = 0;
  b->volley_index = 7;
  b->offset_index = 7;
  b->volleys_left = 5;
  b->volley_period = 4;
  // Still above 0 after one volley, so no sound command may be pushed in this frame.
  W()->sound_countdown = 3;
  W()->brightness = 255;
  // Halved, this is -3.5 pixels, which fixed point holds exactly, so the first piece belongs at
  // 210 - 3.5 = 206.5 pixels.
  Guest().Data<BurstPosition>(sym::Composite3DVolleyOffsets)[7].x = -7 * kPx;
  Frame();
  EXPECT_EQ(b->volley_index.get(), 0);
  EXPECT_EQ(b->offset_index.get(), 0);
  EXPECT_EQ(b->volleys_left.get(), 4);
  EXPECT_EQ(b->volley_countdown.get(), 4);
  EXPECT_EQ(W()->brightness.get(), 255);
  // The colour is 128 plus the brightness in each channel. 383 no longer fits a byte, so the
  // product carries between channels and gives 0x180807F; the expectation includes that carry.
  for (const TargetElement& e : W()->elements) EXPECT_EQ(e.colour.get(), 383u * 0x10101u);
  // Two pieces and a spark: the first at half the offset (toward zero)
  // with entry 7, the second of kind 10; the entry's effect above the core.
  const DebrisEntry& d = Guest().Data<DebrisEntry>(sym::Composite3DVolleyTable)[7];
  ASSERT_EQ(pieces_.size(), 3u);
  EXPECT_EQ(pieces_[0].kind, d.kind.get());
  EXPECT_EQ(pieces_[0].order, static_cast<uint32_t>(kOrder + 1));
  EXPECT_EQ(pieces_[0].x, kCoreX - 3 * kPx - kPx / 2);
  EXPECT_EQ(gp<DebrisRecord>(pieces_[0].record)->value.get(), d.value.get());
  EXPECT_EQ(pieces_[1].kind, 10u);
  EXPECT_EQ(pieces_[1].order, static_cast<uint32_t>(kOrder));
  EXPECT_EQ(pieces_[2].kind, 11u);
  EXPECT_EQ(pieces_[2].order, static_cast<uint32_t>(kOrder + 2));
  ASSERT_EQ(particles_.size(), 1u);
  // Entry 7 has offsets of 28 and -14 pixels, so the effect is expected at x = 210 + 28 = 238 and
  // y = 120 - 80 - 14 = 26.
  EXPECT_EQ(particles_[0].x, kCoreX + d.offset_x.get());
  EXPECT_EQ(particles_[0].y, kCoreY - 80 * kPx + d.offset_y.get());
  // The effect takes over the angle drawn for the first piece.
  EXPECT_EQ(gp<BurstSpark>(particles_[0].record)->word_26.get(), gp<DebrisRecord>(pieces_[0].record)->angle.get());
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
}

// The overlay: 80 tiles of sprite 368 over the screen, each blended at the
// level's low byte, and the sprite counter raised by the tiles drawn.
TEST_F(C3DDefeatTest, TheOverlayDrawsEightyTilesAndCountsThem) {
  struct Row {
    int32_t level;
    bool sprites_full;
    size_t calls;
    uint32_t counted;
  };
  // Level 0x1C5 has bits above the low byte, to show they are dropped. With no sprites to be had,
  // all 80 draws are still attempted but none is counted. Level 0 draws nothing.
  for (const Row& row : {Row{0x1C5, false, 80, 80}, Row{3, true, 80, 0}, Row{0, false, 0, 0}}) {
    SCOPED_TRACE(row.level);
    const gp<Composite3DDefeatBlock> b = Start();
    b->state = 99;  // no state of the defeat: only the overlay
    W()->overlay_level = row.level;
    sprites_full_ = row.sprites_full;
    // Starts the tally at 5, so that adding to it can be told apart from overwriting it.
    SetWord(sym::FrameTallies, 5, kFlaggedSpriteTally);
    ClearLogs();
    std::vector<uint32_t> tiles;
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [&](PPCContext& ctx, uint8_t*) {
      const uint32_t tile = row.sprites_full ? 0 : NewDrawCommand();
      if (tile) {
        gp<SpriteCommand>(tile)->header = 0x11000000;
        // The reference point differs from the call's coordinates by 1 and 2, so the position
        // check below proves that x and y were copied from the reference and not from the
        // arguments.
        gp<SpriteCommand>(tile)->reference_x = static_cast<uint32_t>(ctx.r4) + 1;
        gp<SpriteCommand>(tile)->reference_y = static_cast<uint32_t>(ctx.r5) + 2;
        tiles.push_back(tile);
      }
      ctx.r3 = tile;
    });
    Frame();
    const auto calls = ArgumentsOf(sym::DrawSpriteById, 4);
    ASSERT_EQ(calls.size(), row.calls);
    for (uint32_t i = 0; i < calls.size(); ++i) {
      // Tiles are 32 pixels square and run row by row, 8 to a row and 10 rows deep, covering 256
      // by 320 pixels. Tile 9 is at (32, 32).
      EXPECT_EQ(calls[i], (std::vector<uint32_t>{368, (i % 8) * 0x200000, (i / 8) * 0x200000, 135}));
    }
    for (uint32_t tile : tiles) {
      const SpriteCommand& t = *gp<SpriteCommand>(tile);
      // The level's low byte, C5, sits in bits 8 to 15, and the bits that were set in the header
      // beforehand remain set.
      EXPECT_EQ(t.header.get(), 0x1323C500u);
      EXPECT_EQ(t.colour.get(), 0xFFFFFFu);
      EXPECT_EQ(t.x.get(), t.reference_x.get());
      EXPECT_EQ(t.y.get(), t.reference_y.get());
    }
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 5 + row.counted);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// The end frame of state 40 asks for the next segment without the overlay;
// the frames before it fade it, and the 16th from the end ends the boss.
TEST_F(C3DDefeatTest, TheEndFrameRequestsTheSegmentWithoutTheOverlay) {
  const gp<Composite3DDefeatBlock> b = Start();
  b->state = 40;
  // The dim request is tied to the countdown standing at 16, which matches the 16 frames between
  // the two events in the full run.
  b->countdown = 16;
  W()->overlay_level = 100;
  Frame();
  EXPECT_EQ(GameBlock::Fixed(Guest()).top_dim_request().get(), 1u);
  EXPECT_EQ(W()->overlay_level.get(), 97);
  EXPECT_EQ(CallsOf(sym::DrawSpriteById).size(), 80u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageAdvanceRequest)), 0u);
  b->countdown = 0;
  ClearLogs();
  Frame();
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageAdvanceRequest)), 1u);
  // The fade still takes its 3 in the end frame, from 97 to 94. It is the drawing that is skipped,
  // even though the level is above 0.
  EXPECT_EQ(W()->overlay_level.get(), 94);
  EXPECT_TRUE(CallsOf(sym::DrawSpriteById).empty());
}

}  // namespace
}  // namespace orvane::module
