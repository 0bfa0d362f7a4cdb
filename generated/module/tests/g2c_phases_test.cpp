/*
 * Plays an attack cycle of the G2C core frame by frame and checks what its tasks write and which
 * tasks, bursts, moves and effects they start. One parameterised suite covers both attack phases
 * from a table of their differences; a second covers the entry that leads to the first attack. In
 * each, a starter runs for one frame and hands its block to a task, whose state word then steps
 * from the opening through its waits to a follow-up in pool 5. The checks read logs shared with
 * the fixture, so earlier entries are cleared before the frames of interest. Some tests write the
 * state word directly to reach a late step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tests/g2c_phase_fixture.h"

namespace orvane::module {
namespace {

// What tells the two attack phases apart.
struct PhaseCase {
  const char* name;
  CodeSymbol starter, task;
  DataSymbol started_word;
  uint32_t link;  // work-area offset of the phase's link
  CodeSymbol opening_spawner;
  int32_t origin_lift;  // the opening bursts' origin above the core
  // Added to kOrder, one for each opening burst in the order they are thrown: phase A expects
  // kOrder + 3, then kOrder + 2 twice.
  uint32_t opening_orders[3];
  std::vector<CodeSymbol> opening_tasks;
  uint32_t speed;
  int32_t direction_base;
  // Whether the stored direction is wrapped to 0..511. A draw of 4 gives -12 in phase A, stored as
  // 500; a draw of 20 gives 516 in phase B, stored as it is.
  bool masked;
  // The countdown actions in firing order: sub-task, first word, retired
  // part (0 none), burst spawner (none without `bursts`).
  struct Action {
    CodeSymbol task;
    // The part counts from 1 so that 0 can mean none: part 2 is blocks[1].
    uint32_t first_word, part;
    bool bursts;
    CodeSymbol spawner;
  };
  std::vector<Action> actions;
  // Frames spent in state 2 before the core is sent home. The task counts them in countdowns[0],
  // the same word that timed its first action.
  int32_t out_wait;
  // Expected in word_16 and motion_word once the move home starts; the opening move sets them to 4
  // and 256 in both phases.
  int32_t home_mode, home_word;
  CodeSymbol final_task;
  // Indexed by the work area's mode, 0 to 2. With another mode the phase ends and nothing follows.
  std::vector<CodeSymbol> follow_ups;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PhaseCase's namespace;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << "phase " << c.name; }

// The rows are filled by position and must follow the order of PhaseCase's fields. Neighbours such
// as out_wait, home_mode and home_word share a type, so a swap there would still compile.
const std::vector<PhaseCase>& PhaseCases() {
  static const std::vector<PhaseCase> cases = {
      {"A",
       sym::G2CPhaseTaskAStarter,
       sym::G2CPhaseTaskA,
       sym::BreakUpSignal,
       15696,
       sym::G2CSpawnBurstB,
       0,
       {3, 2, 2},
       {},
       32,
       -16,
       true,
       {{sym::TwinBurstStarterE, 0, 0, true, sym::G2CSpawnBurst},
        {sym::TwinBurstStarterD, 0, 0, true, sym::G2CSpawnBurst}},
       75,
       4,
       256,
       sym::SideBurstStarter,
       {sym::PatternTriadRoot0, sym::PatternTriadRoot1, sym::PatternTriadRoot2}},
      {"B",
       sym::G2CPhaseTaskBStarter,
       sym::G2CPhaseTaskB,
       sym::EnemyStartWordA,
       15716,
       sym::G2CSpawnBurst,
       32,
       {1, 0, 0},
       {sym::PartStepStarterH, sym::PartStepStarterG},
       48,
       496,
       false,
       {{sym::TwinBurstStarterC, 1, 2, false, {}},
        {sym::TwinBurstStarterB, 1, 3, false, {}},
        {sym::TwinBurstStarterA, 1, 0, true, sym::G2CSpawnBurstB}},
       50,
       12,
       0,
       sym::PartAnimSequenceStarter,
       {sym::PatternSwayRoot0, sym::PatternSwayRoot1, sym::PatternSwayRoot2}},
  };
  return cases;
}

// Runs each test once per phase. Expectations come from the case; where the phases differ in kind
// rather than in value, the test compares the starter's address.
class G2CAttackPhaseTest : public G2CPhaseTest, public ::testing::WithParamInterface<PhaseCase> {
 protected:
  const PhaseCase& P() { return GetParam(); }
  gp<G2CPhaseTaskBlock> Block() { return BlockOf<G2CPhaseTaskBlock>(P().task); }
  // The one frame runs the starter, which leaves the phase's task in state 0. The opening belongs
  // to the next frame, so callers can still change the work area or clear the logs before it. The
  // handle is for callers that kill the task themselves.
  uint32_t Begin() {
    const uint32_t handle = StartCycle(P().starter);
    Frame();
    return handle;
  }
  // Must agree with the sine table the task reads. The ramp gives each of the 512 angles its own
  // value, so a wrong index shows up. Negative angles wrap through the unsigned mask: -12 reads
  // entry 500, which is 500 * 16 + 1 = 8001.
  int32_t Sine(uint32_t a) { return static_cast<int32_t>((a & 511) * 0x10 + 1); }
};

TEST_P(G2CAttackPhaseTest, StarterSwitchesThePartsOffAndMarksThePhase) {
  W()->blocks[1].entry = 0;  // a part without its object is skipped
  // The block comes out of a used unit: phase B's starter clears the final
  // sub-task's handle, phase A's leaves it as the unit held it.
  SoilTaskMemoryUnits(1);
  Begin();
  ASSERT_TRUE(Block());
  EXPECT_EQ(Block()->state.get(), 0);
  const bool b = Addr(P().starter) == Addr(sym::G2CPhaseTaskBStarter);
  // Had the unit held 0 beforehand, a starter that clears the handle and one that never writes it
  // would look the same.
  EXPECT_EQ(Block()->final_task.get(), b ? 0u : kTaskMemoryLeftover);
  EXPECT_EQ(W()->phase_task_active.get(), 1u);
  EXPECT_EQ(WordAt(P().started_word), 1u);
  EXPECT_EQ(Peek<uint32_t>(W()->blocks[0].entry + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(W()->blocks[2].entry + 8), 0u);
}

TEST_P(G2CAttackPhaseTest, WithoutTaskMemoryThePhaseEndsAndWritesNothing) {
  // A null result in r3 is how the allocator reports failure. The starter has to find this out
  // before it touches the flags or the parts, since the checks below expect both unchanged.
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  Begin();
  EXPECT_TRUE(Pool5Routines().empty());
  EXPECT_EQ(W()->phase_task_active.get(), 0u);
  EXPECT_EQ(WordAt(P().started_word), 0u);
  EXPECT_EQ(Peek<uint32_t>(W()->blocks[0].entry + 8), 1u);
}

TEST_P(G2CAttackPhaseTest, OpeningFrameThrowsTheBurstsAndSendsTheCoreOut) {
  Begin();
  ClearLogs();
  // Taken before the opening frame so that its random draws can be replayed from the same seed.
  const uint32_t start = Seed();
  Frame();
  EXPECT_EQ(ArgumentsOf(sym::PushSoundCommandC, 4), (std::vector<std::vector<uint32_t>>{{5, 95, 50, 35}}));
  const DataSymbol tables[3] = {sym::G2CPhaseBurst, sym::G2CSideBurstA, sym::G2CSideBurstB};
  const uint32_t counts[3] = {7, 6, 6};
  ASSERT_EQ(bursts_.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const BurstCall& b = bursts_[i];
    EXPECT_EQ(std::vector<uint32_t>({b.spawner, b.owner, b.link, b.table, b.count, b.order, b.layer}),
              std::vector<uint32_t>({Addr(P().opening_spawner), work_, work_ + P().link, Addr(tables[i]), counts[i],
                                     kOrder + P().opening_orders[i], kLayer}));
    EXPECT_EQ(b.x, kX);
    EXPECT_EQ(b.y, kY - P().origin_lift * kPx);
  }
  std::vector<uint32_t> opening;
  for (const Started& s : tasks_) opening.push_back(s.routine);
  std::vector<uint32_t> expected_tasks;
  for (CodeSymbol t : P().opening_tasks) expected_tasks.push_back(Addr(t));
  EXPECT_EQ(opening, expected_tasks);

  uint32_t seed = start;
  // Replays one draw of 0..n: the seed advances once, then its upper half is reduced modulo n + 1.
  // An upper half of 70 gives 70 % 33 = 4 for draw(32).
  auto draw = [&](uint32_t n) { return static_cast<int32_t>(((seed = SeedAfter(seed, 1)) >> 16) % (n + 1)); };
  std::vector<int32_t> countdowns;
  // These two draws of 0..4 come before the direction's draw. Leaving them out would shift the
  // seed and give a wrong direction.
  for (size_t i = 0; i < 2; ++i) countdowns.push_back(draw(4));
  const int32_t d = draw(32) + P().direction_base;
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(Block()->state.get(), 1);
  EXPECT_EQ(W()->speed.get(), static_cast<int32_t>(P().speed));
  // The move's target below uses the unwrapped d, which makes no difference there because Sine
  // wraps its argument.
  EXPECT_EQ(W()->direction.get(), P().masked ? d & 511 : d);
  EXPECT_EQ(W()->word_16.get(), 4);
  EXPECT_EQ(W()->motion_word.get(), 256);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::StartMainTaskMoveToBodyB));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, static_cast<uint32_t>(kX + Sine(d) * 512),
                                                    static_cast<uint32_t>(kY + Sine(d + 128) * 512)}));
  EXPECT_TRUE(effects_.empty());
}

TEST_P(G2CAttackPhaseTest, APhaseBegunByDamageWithoutALinkStartsTheOpeningEffect) {
  struct Row {
    uint32_t mode, first_link;
    bool effect;
  };
  // The effect needs both conditions, kind 1 and a zero hitter word; the second and third rows
  // each break one of them.
  for (const Row& row : {Row{1, 0, true}, Row{1, 9, false}, Row{2, 0, false}}) {
    SCOPED_TRACE(row.mode * 10 + row.first_link);
    const gp<DefeatRequest> link(work_ + P().link);
    link->kind = row.mode;
    link->hitter_word_20 = row.first_link;
    const uint32_t handle = Begin();
    ClearLogs();
    Frame();
    ASSERT_EQ(effects_.size(), row.effect ? 1u : 0u);
    if (row.effect) {
      EXPECT_EQ(std::vector<uint32_t>({effects_[0].kind, effects_[0].order}), std::vector<uint32_t>({0, 140}));
      EXPECT_EQ(effects_[0].x, kX);
      EXPECT_EQ(effects_[0].y, kY);
    }
    // Ends this row's phase so that the next Begin starts with no older phase task still running.
    Call(sym::KillTask5, manager_, handle);
  }
}

TEST_P(G2CAttackPhaseTest, CountdownsStartTheSubTasksAndRetireParts) {
  // Part 3 has no object: retiring it leaves the object word alone (there
  // is none; the first page of guest memory is not mapped).
  W()->blocks[2].entry = 0;
  Begin();
  Frame();
  // Copied now because the task counts these words down in place, and countdowns[0] is later
  // reloaded with out_wait.
  const std::vector<int32_t> at_start = {Block()->countdowns[0].get(), Block()->countdowns[1].get(),
                                         Block()->countdowns[2].get()};
  ClearLogs();
  const int opened = frame_;
  RunUntil([&] { return Block()->state.get() == 2; });
  // Each countdown fires in the frame in which it reaches 0.
  ASSERT_EQ(tasks_.size(), P().actions.size());
  // Counts bursts apart from actions, since an action may have none: in phase B the third action
  // owns bursts_[0].
  size_t bursts = 0;
  for (size_t i = 0; i < P().actions.size(); ++i) {
    SCOPED_TRACE(i);
    const PhaseCase::Action& a = P().actions[i];
    EXPECT_EQ(tasks_[i].routine, Addr(a.task));
    EXPECT_EQ(tasks_[i].words[0], a.first_word);
    EXPECT_EQ(tasks_[i].frame, opened + at_start[i]);
    if (a.bursts) {
      ASSERT_LT(bursts, bursts_.size());
      const BurstCall& b = bursts_[bursts++];
      EXPECT_EQ(std::vector<uint32_t>({b.spawner, b.link, b.table, b.count, b.order}),
                std::vector<uint32_t>({Addr(a.spawner), work_ + P().link, Addr(sym::G2CPhaseBurst), 7, kOrder + 1}));
      // These bursts start from parts[1]'s position, unlike the opening ones, which start from the
      // core.
      EXPECT_EQ(b.x, W()->parts[1].pos_x.get());
      EXPECT_EQ(b.y, W()->parts[1].pos_y.get());
    }
    if (a.part != 0) {
      const G2CPartRecord& part = W()->blocks[a.part - 1];
      // Holds for part 3 too: its record is retired although it has no object.
      EXPECT_EQ(part.health.get(), 0);
      EXPECT_EQ(part.no_blink.get(), 1u);
    }
  }
  EXPECT_EQ(bursts, bursts_.size());
  // State 2 is reached in the very frame in which the longest countdown runs out, with no extra
  // frame between.
  EXPECT_EQ(frame_, opened + *std::max_element(at_start.begin(), at_start.end()));
  EXPECT_EQ(Block()->countdowns[0].get(), P().out_wait);
}

TEST_P(G2CAttackPhaseTest, ACountdownAtZeroNeverFires) {
  Begin();
  Frame();
  // Set after the opening, which would otherwise draw a new value over it. The other countdowns
  // still have to carry the phase to state 2.
  Block()->countdowns[0] = 0;
  ClearLogs();
  RunUntil([&] { return Block()->state.get() == 2; });
  for (const Started& s : tasks_) EXPECT_NE(s.routine, Addr(P().actions[0].task));
}

TEST_P(G2CAttackPhaseTest, ThePhaseGoesHomeWaitsForItsLastSubTaskAndHandsOver) {
  struct Row {
    int32_t selector;
    int follow_up;  // -1 none
  };
  for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{2, 2}, Row{3, -1}, Row{-1, -1}}) {
    SCOPED_TRACE(row.selector);
    // A selector of -1 is stored as 0xFFFFFFFF, so it tests the range check from the other side
    // than 3 does.
    W()->mode = static_cast<uint32_t>(row.selector);
    W()->stage_change = 1;
    W()->stage_ended_notice = 1;
    Begin();
    // Skips the opening and its countdowns. The wait word must be set along with the state,
    // because normally the step into state 2 loads it.
    Block()->state = 2;
    Block()->countdowns[0] = P().out_wait;
    ClearLogs();
    // One frame short of the wait: in phase A, 74 frames pass without a move and the 75th starts
    // it.
    for (int f = 0; f < P().out_wait - 1; ++f) Frame();
    EXPECT_TRUE(moves_.empty());
    Frame();
    ASSERT_EQ(moves_.size(), 1u);
    EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0x12C0000}));
    EXPECT_EQ(W()->word_16.get(), P().home_mode);
    EXPECT_EQ(W()->motion_word.get(), P().home_word);
    EXPECT_EQ(Block()->state.get(), 3);
    // Until the core is home nothing happens; then the last sub-task starts.
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_TRUE(tasks_.empty());
    Arrive(sym::MainTaskWanderBodyB);
    Frame();
    ASSERT_EQ(tasks_.size(), 1u);
    EXPECT_EQ(tasks_[0].routine, Addr(P().final_task));
    EXPECT_EQ(Block()->final_task.get(), tasks_[0].handle);
    EXPECT_EQ(Block()->state.get(), 4);
    // Marks the sub-task as still alive for the phase's check; clearing the set below lets the
    // phase finish on its next frame.
    running_.insert(tasks_[0].handle);
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(P().task)});
    running_.clear();
    // The follow-up starts while the phase's flags still stand.
    std::vector<uint32_t> flags_at_follow_up;
    // Fetched before the replacement is registered and captured by value, so the wrapper forwards
    // to the real routine and not to itself.
    const auto start5 = ThisImage().RoutineOf(sym::StartTask5);
    RegisterRoutine(ThisImage(), sym::StartTask5, [&, start5](PPCContext& ctx, uint8_t* base) {
      flags_at_follow_up = {W()->stage_change.get(), W()->stage_ended_notice.get(), W()->phase_task_active.get()};
      start5(ctx, base);
    });
    Frame();
    // The wrapper refers to locals of this loop pass, so it must be gone before the next row
    // starts its phase.
    UseModuleRoutine(sym::StartTask5);
    std::vector<uint32_t> expected;
    if (row.follow_up >= 0) expected.push_back(Addr(P().follow_ups[row.follow_up]));
    EXPECT_EQ(Pool5Routines(), expected);
    if (row.follow_up >= 0) EXPECT_EQ(flags_at_follow_up, (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_EQ(W()->stage_change.get(), 0u);
    EXPECT_EQ(W()->stage_ended_notice.get(), 0u);
    EXPECT_EQ(W()->phase_task_active.get(), 0u);
    // The rows share one manager: a follow-up left in pool 5, or the main task's routine, would
    // carry over into the next row.
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0) Call(sym::KillTask5, manager_, static_cast<uint32_t>(r.handle.get()));
    }
    Manager()->main.routine = 0;
  }
}

TEST_P(G2CAttackPhaseTest, AFullSubTaskPoolLetsThePhaseEndAtOnce) {
  // A start that fails returns handle 0. The phase stores it and takes it for a sub-task that has
  // ended, so it hands over one frame later instead of waiting forever.
  RegisterRoutine(ThisImage(), sym::StartTask20, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  Begin();
  Block()->state = 3;
  Arrive(sym::MainTaskWanderBodyB);
  Frame();
  EXPECT_EQ(Block()->final_task.get(), 0u);
  Frame();
  EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(P().follow_ups[0])});
}

// The case's name becomes the test's suffix, so it must be unique and use letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Phases, G2CAttackPhaseTest, ::testing::ValuesIn(PhaseCases()),
                         [](const ::testing::TestParamInfo<PhaseCase>& info) { return std::string(info.param.name); });

// Covers the entry, whose task steps through states 0, 1, 10 and 20 and then starts the first
// attack pattern.
class G2CEntryTaskTest : public G2CPhaseTest {
 protected:
  gp<G2CEntryTaskBlock> Block() { return BlockOf<G2CEntryTaskBlock>(sym::G2CEntryTask); }
  // The entry's block comes out of a used unit: its starter sets the
  // state, the timer and the handle itself.
  void Begin() {
    SoilTaskMemoryUnits(1);
    StartCycle(sym::G2CEntryTaskStarter);
    Frame();
  }
};

TEST_F(G2CEntryTaskTest, EntryMovesTheCoreInArmsItAndHandsOver) {
  // Sets the parts to the reverse of the expected end, 0, 0, 1 against 1, 0, 0, so that each of
  // the three words has to be written for the check to pass.
  for (G2CPartRecord& part : W()->blocks) Poke<uint32_t>(part.entry + 8, 0);
  Poke<uint32_t>(W()->blocks[2].entry + 8, 1);
  Begin();
  ASSERT_TRUE(Block());
  EXPECT_EQ(Block()->state.get(), 0);
  ClearLogs();
  Frame();
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
  EXPECT_EQ(ArgumentsOf(sym::StartAssembly4Base, 2), (std::vector<std::vector<uint32_t>>{{manager_, work_}}));
  EXPECT_EQ(W()->word_16.get(), 4);
  EXPECT_EQ(W()->motion_word.get(), 0);
  EXPECT_EQ(Manager()->main.initial.get(), Addr(sym::StartMainTaskMoveToBodyB));
  // The three words are the move's parameters: 4, then x and y, with 120 and 280 in their upper
  // halves.
  EXPECT_EQ(Peek<uint32_t>(manager_ + 5736 + 0), 4u);
  EXPECT_EQ(Peek<uint32_t>(manager_ + 5736 + 4), 0x780000u);
  EXPECT_EQ(Peek<uint32_t>(manager_ + 5736 + 8), 0x1180000u);
  EXPECT_EQ(W()->entry_state[0].get(), -2);
  EXPECT_EQ(W()->entry_state[1].get(), 16);
  ASSERT_EQ(tasks_.size(), 1u);
  EXPECT_EQ(tasks_[0].routine, Addr(sym::LevelRampStarterB));
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
  EXPECT_EQ(Block()->state.get(), 1);
  Frame();
  EXPECT_EQ(Block()->state.get(), 10);
  // State 10 holds until the core arrives, so these frames must start nothing new.
  for (int f = 0; f < 5; ++f) Frame();
  EXPECT_EQ(tasks_.size(), 1u);
  Arrive(sym::MainTaskWanderBodyB);
  Frame();
  ASSERT_EQ(tasks_.size(), 2u);
  EXPECT_EQ(tasks_[1].routine, Addr(sym::StartFadingControllerB));
  EXPECT_EQ(Block()->entry_task.get(), tasks_[1].handle);
  EXPECT_EQ(GameBlock(W()->game_block)->segment_word_104.get(), 1u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::FlowStatusBlock) + 8), 1);
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 2u);
  // Only part 1 is active, whatever the parts were before.
  EXPECT_EQ((std::vector<uint32_t>{Peek<uint32_t>(W()->blocks[0].entry + 8), Peek<uint32_t>(W()->blocks[1].entry + 8),
                                   Peek<uint32_t>(W()->blocks[2].entry + 8)}),
            (std::vector<uint32_t>{1, 0, 0}));
  EXPECT_EQ(Block()->state.get(), 20);
  Frame();
  EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::PatternQuadRoot0)});
}

TEST_F(G2CEntryTaskTest, TheSelectorPicksTheFirstAttack) {
  struct Row {
    uint32_t selector;
    std::vector<CodeSymbol> follow_up;
  };
  const std::vector<Row> rows = {
      {0, {sym::PatternQuadRoot0}}, {1, {sym::PatternQuadRoot1}}, {2, {sym::PatternQuadRoot2}}, {3, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.selector);
    W()->mode = row.selector;
    const uint32_t handle = StartCycle(sym::G2CEntryTaskStarter);
    Frame();
    // Jumps to the hand-over. The task is then called directly instead of through a frame, because
    // a frame would not expose its return value.
    Block()->state = 20;
    // The hand-over frame ends the entry's own task, and its result says so.
    EXPECT_EQ(Call<uint32_t>(sym::G2CEntryTask, owner_, manager_, handle, 0u), 0u);
    std::vector<uint32_t> expected;
    for (CodeSymbol s : row.follow_up) expected.push_back(Addr(s));
    EXPECT_EQ(Pool5Routines(), expected);
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0) Call(sym::KillTask5, manager_, static_cast<uint32_t>(r.handle.get()));
    }
  }
}

TEST_F(G2CEntryTaskTest, AMoveUnderWayAndAStartedSubTaskAreKept) {
  Manager()->main.initial = Addr(sym::StartMainTaskMoveToBodyB);
  Manager()->main.routine = Addr(sym::StartMainTaskMoveToBodyB);
  // A marker the entry would not write itself. If the move were started again, 0x780000 would
  // replace it.
  Poke<uint32_t>(manager_ + 5736 + 4, 0x123);
  // The values a first run of the entry leaves here; finding them, it does not start the ramp
  // sub-task again.
  W()->entry_state[0] = -2;
  W()->entry_state[1] = 16;
  Begin();
  ClearLogs();
  Frame();
  EXPECT_EQ(Peek<uint32_t>(manager_ + 5736 + 4), 0x123u);
  EXPECT_TRUE(tasks_.empty());
  EXPECT_EQ(Block()->state.get(), 1);
}

TEST_F(G2CEntryTaskTest, WithoutTaskMemoryTheEntryEndsAndWritesNothing) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  Begin();
  // Gives a task that wrongly outlived the failed allocation a frame in which to show itself.
  Frame();
  EXPECT_TRUE(Pool5Routines().empty());
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 0u);
  EXPECT_TRUE(CallsOf(sym::StartAssembly4Base).empty());
}

}  // namespace
}  // namespace orvane::module
