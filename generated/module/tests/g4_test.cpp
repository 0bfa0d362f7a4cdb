// Composite enemy G4: the entry and time-limit tasks on the module's task
// tick, and the debris burst through its entry.
#include "generated/module/composites/g4.h"

#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

// Fixture that runs the G4 routines on the phase-cycle task tick with doubles around them. The
// constructor links the work area to its owner and manager, fills the sine table and seed with
// known values, and replaces the routines that would start tasks, sounds or pool entities. A test
// then sets up the work area, starts a task or calls an entry, and reads back the work area, the
// recorded calls and the records in spawned_. Start a task only after its inputs are set, since it
// reads them on the frames that follow.
class G4Test : public PhaseCycleTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE;
  static constexpr uint32_t kClassWord = 0x55;

  G4Test() {
    W()->head().owner = owner_;
    W()->head().manager = manager_;
    Poke<uint32_t>(owner_ + 12, kClassWord);
    // Entry a holds a + 1, so a velocity shows which entry it came from: angle 10 at speed 3 must
    // give 33. No entry is 0, so a skipped lookup shows too.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, a + 1, a);
    SetWord(sym::RandomSeed, kSeed);
    // The two words behind r6 are copied while the call runs, so the later check doesn't depend on
    // that memory keeping its contents.
    RegisterRoutine(ThisImage(), sym::CreatePriorityTask, [this](PPCContext& ctx, uint8_t*) {
      draw_words_ = Block(static_cast<uint32_t>(ctx.r6), 2);
      ctx.r3 = 0x77;
    });
    for (CodeSymbol s :
         {sym::SetOwnTaskStateA, sym::StartAttackPlanG4A, sym::StartAttackPlanG4B, sym::StartAttackPlanG4C,
          sym::StartEntranceMoveG4, sym::HoldLayoutG4, sym::StartAttackLayoutG4, sym::StartEscapeG4,
          sym::PushSoundCommandC, sym::SetObjectTarget, sym::KillAllTasks30, sym::KillAllTasks20})
      RegisterRoutine(ThisImage(), s);
    // Both pools share one double but have separate room. An empty pool returns 0, the refusal the
    // burst has to cope with.
    for (CodeSymbol s : {sym::SpawnPoolEntity, sym::SpawnSmallPoolEntity}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& ctx, uint8_t*) {
        const bool small = Addr(s) == Addr(sym::SpawnSmallPoolEntity);
        uint32_t& room = small ? small_room_ : room_;
        ctx.r3 = room == 0 ? 0 : Alloc(176);
        if (room != 0) --room;
        // The creation words are shared and the next spawn overwrites them, so x has to be read
        // here. Refused spawns are listed too, with record 0, so an index in spawned_ counts
        // attempts and not successes.
        if (!small)
          spawned_.push_back({static_cast<uint32_t>(ctx.r3), Guest().Data<CreationWords>(sym::CreationWords)->x.get()});
      });
    }
  }
  gp<CompositeEnemyG4WorkArea> W() { return gp<CompositeEnemyG4WorkArea>(work_); }

  uint32_t room_ = 1000, small_room_ = 1000;
  std::vector<uint32_t> draw_words_;
  struct Entity {
    uint32_t record;
    int32_t spawn_x;
  };
  std::vector<Entity> spawned_;
};

// ---- entry -------------------------------------------------------------------

struct EntryRow {
  int32_t mode;
  CodeSymbol plan;  // started at the hand-over; Start itself for none
};

class G4EntryTest : public G4Test, public ::testing::WithParamInterface<EntryRow> {};

TEST_P(G4EntryTest, DrawsMovesInSettlesAndHandsOverToTheModesPlan) {
  // The mode is read at the hand-over, frames later, but it has to be in place before the task
  // runs.
  W()->head().mode = GetParam().mode;
  StartCycle(sym::StartEntryG4);
  Frame();  // the starter
  Frame();  // state 0 acts at once
  // Stops the test here if the call is missing, because the next line indexes the first call.
  ASSERT_EQ(CallsOf(sym::CreatePriorityTask).size(), 1u);
  const auto& draw = CallsOf(sym::CreatePriorityTask)[0];
  EXPECT_EQ(draw.r[1], 30u);
  EXPECT_EQ(draw.r[2], Addr(sym::DrawCompositeEnemyG4));
  // The draw task gets a pointer 14848 bytes into the work area and a 0 as its two words.
  EXPECT_EQ(draw_words_, (std::vector<uint32_t>{work_ + 14848, 0}));
  EXPECT_EQ(WordAt(sym::Type1a1BaseTaskHandle), 0x77u);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 2u);
  EXPECT_EQ(ArgumentsOf(sym::SetOwnTaskStateA, 2), (std::vector<std::vector<uint32_t>>{{manager_, 1}}));
  EXPECT_EQ(ArgumentsOf(sym::PushSoundCommandC, 4), (std::vector<std::vector<uint32_t>>{{6, 99, 100, 50}}));
  EXPECT_EQ(W()->head().spread.get(), 16);
  EXPECT_EQ(W()->head().heading.get(), 256u);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::StartEntranceMoveG4));
  // The last two words are 16.16 positions: 0x780000 is 120.0 and 0x17C0000 is 380.0.
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0x17C0000}));

  // It waits for the entrance move to settle, however long.
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
  // The entry reacts to the hold routine on its next frame and not within this call, hence the
  // Frame() before the checks.
  Arrive(sym::HoldLayoutG4);
  Frame();
  EXPECT_EQ(Manager()->main.initial.get(), Addr(sym::StartAttackLayoutG4));
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
  Frame();  // state 10
  Frame();  // state 20: the hand-over
  const std::vector<uint32_t> running = Pool5Routines();
  // StartEntryG4 as the plan means none: the entry has ended itself and the pool is empty. For
  // modes 0 to 2 the entry's place is taken by exactly one plan.
  EXPECT_EQ(running.size(), Addr(GetParam().plan) == Addr(sym::StartEntryG4) ? 0u : 1u);
  if (!running.empty()) {
    EXPECT_EQ(running[0], Addr(GetParam().plan));
  }
}

// Modes 3 and -1 lie just outside 0 to 2 on either side and must start no plan.
INSTANTIATE_TEST_SUITE_P(Modes, G4EntryTest,
                         ::testing::Values(EntryRow{0, sym::StartAttackPlanG4A}, EntryRow{1, sym::StartAttackPlanG4B},
                                           EntryRow{2, sym::StartAttackPlanG4C}, EntryRow{3, sym::StartEntryG4},
                                           EntryRow{-1, sym::StartEntryG4}));

// A plain TEST_F on the parameterized fixture has no row, so it must not call GetParam().
TEST_F(G4EntryTest, LeavesAMoveAlreadyRunningInPlace) {
  Manager()->main.initial = Addr(sym::StartEntranceMoveG4);
  StartCycle(sym::StartEntryG4);
  Frame();
  Frame();
  EXPECT_TRUE(moves_.empty());
}

// ---- time limit ----------------------------------------------------------------

TEST_F(G4Test, TimeLimitSendsTheUnitAwayOnItsFrame1680) {
  // Stands in for a part's sprite entry. Its word +8 starts at 1 so that the clearing at the limit
  // can be seen.
  const uint32_t entry = Alloc(16);
  Poke<uint32_t>(entry + 8, 1);
  W()->parts[0].sprite_entry = entry;  // the others are 0: refused by a full list
  // The veto word and the hold flag start nonzero for the same reason: the limit has to bring both
  // to 0.
  SetWord(sym::SpawnVetoWord, 2);
  HoldEndFlag(Guest()) = 1;
  StartCycle(sym::StartTimeLimitG4);
  Frame();  // the starter
  // Stops one frame short of the limit, so a count that is off by one fails either here or after
  // the next frame.
  for (int i = 0; i < 1679; ++i) Frame();
  EXPECT_EQ(W()->frames.get(), 1679);
  EXPECT_TRUE(moves_.empty());
  Frame();
  EXPECT_EQ(W()->frames.get(), 1680);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::StartEscapeG4));
  EXPECT_EQ(W()->timed_out.get(), 1);
  EXPECT_EQ(W()->link.kind.get(), 2);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 1u);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 0u);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  EXPECT_EQ(CallsOf(sym::KillAllTasks30).size(), 1u);
  EXPECT_EQ(CallsOf(sym::KillAllTasks20).size(), 1u);
  EXPECT_TRUE(Pool5Routines().empty());  // the time limit ended itself
}

// The unit word goes to word +8 of every part's entry there is.
TEST_F(G4Test, TheUnitWordReachesEveryPartsEntry) {
  uint32_t entries[CompositeEnemyG4WorkArea::kParts] = {};
  for (uint32_t i = 0; i < CompositeEnemyG4WorkArea::kParts; ++i) {
    if (i == 3) continue;  // refused by a full list
    entries[i] = Alloc(16);
    // Words +4 and +12 hold other patterns, so a write that is too wide or misplaced fails the
    // checks below.
    Poke<uint32_t>(entries[i] + 4, 0x44);
    Poke<uint32_t>(entries[i] + 8, 0x99);
    Poke<uint32_t>(entries[i] + 12, 0x55);
    W()->parts[i].sprite_entry = entries[i];
  }
  Call(sym::GetUnitWord, owner_, 7u);
  for (uint32_t i = 0; i < CompositeEnemyG4WorkArea::kParts; ++i) {
    if (entries[i] == 0) continue;
    EXPECT_EQ(Peek<uint32_t>(entries[i] + 8), 7u) << i;
    EXPECT_EQ(Peek<uint32_t>(entries[i] + 4), 0x44u) << i;
    EXPECT_EQ(Peek<uint32_t>(entries[i] + 12), 0x55u) << i;
  }
}

// ---- debris --------------------------------------------------------------------

struct DebrisRow {
  const char* name;
  int32_t count;
  uint32_t room, small_room;
  size_t targets;  // SetObjectTarget calls, refused entities included
};

class G4DebrisTest : public G4Test, public ::testing::WithParamInterface<DebrisRow> {};

TEST_P(G4DebrisTest, ThrowsAPieceASparkAndTheSmallEffectsPerRow) {
  const DebrisRow& row = GetParam();
  // The rooms are set before the burst, since the doubles count them down with each spawn.
  room_ = row.room;
  small_room_ = row.small_room;
  constexpr int32_t kRows = 4;
  // Each row takes 36 bytes, the step with which the burst walks the table.
  const uint32_t table = Alloc(36 * kRows);
  for (int32_t i = 0; i < kRows; ++i) {
    DebrisEntry& e = gp<DebrisEntry>(table)[i];
    e.kind = 20 + i;
    // Only the low half reaches the piece: 0x12345678 arrives as 0x5678.
    e.value = 0x12345678u + i;
    e.offset_x = i * 0x10000;
    e.offset_y = -i * 0x10000;
    e.speed = 3 + i;
    e.direction = i;
    e.look = 10;
    e.particle_kind = 7;
    e.particle_count = 2;
  }
  for (int k = 0; k < 4; ++k) W()->link.words[k] = 0xA0 + k;
  W()->head().player = 1;
  const uint32_t at = Alloc(8);
  Poke<int32_t>(at, 0x500000);
  Poke<int32_t>(at + 4, 0x600000);
  CreationWords& spawn = *Guest().Data<CreationWords>(sym::CreationWords);
  // A marker that must survive a burst without rows; otherwise the burst replaces it with its
  // argument 6.
  spawn.number = 99;

  Call(sym::BurstDebrisG4, work_, work_ + 15632, table, row.count, at, 6u, 1u);

  // A negative count acts as 0: no draws, no spawns, and the marker stays.
  const uint32_t n = static_cast<uint32_t>(std::max(row.count, 0));
  // Three steps a row, whatever the pools returned.
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 3 * n));
  EXPECT_EQ(spawn.number.get(), n == 0 ? 99u : 6u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), row.targets);
  for (const auto& call : CallsOf(sym::SetObjectTarget)) {
    EXPECT_EQ(call.r[1], kClassWord);
    EXPECT_EQ(call.r[2], 0xA0u);
    EXPECT_EQ(call.r[5], 0xA3u);
  }
  if (n == 0) return;
  // The last row's small effects set the spawn words last.
  EXPECT_EQ(spawn.x.get(), 0x500000 + (row.count - 1) * 0x10000);
  EXPECT_EQ(spawn.kind.get(), 7u);
  // With room 0 both records of the first row are 0, so there is nothing to read.
  if (row.room < 2) return;
  // The first row's piece and spark, with the draws in their order.
  uint32_t seed = kSeed;
  // Repeats the generator's steps outside the burst, taking the high half of each new seed. The
  // draws below must keep the burst's order: piece angle, spark angle, spark bit.
  auto draw = [&] { return (seed = NextSeed(seed)) >> 16; };
  const gp<DebrisRecord> piece(spawned_[0].record), spark(spawned_[1].record);
  // The remainder of 17 gives 0 to 16, so the piece's angle lies between 8 and 24.
  const uint32_t angle = 8 + draw() % 17;
  EXPECT_EQ(spawned_[0].spawn_x, 0x500000);
  EXPECT_EQ(piece->value.get(), 0x5678u);
  EXPECT_EQ(piece->angle.get(), angle);
  EXPECT_EQ(piece->speed.get(), 3);
  EXPECT_EQ(piece->velocity_x.get(), static_cast<int32_t>(angle + 1) * 3);
  // The vertical part reads the table 128 entries on, a quarter of its 512: entry angle + 128
  // holds angle + 129.
  EXPECT_EQ(piece->velocity_y.get(), static_cast<int32_t>(angle + 129) * 3);
  EXPECT_EQ(piece->link.get(), 1u);
  EXPECT_EQ(piece->alpha.get(), 112);
  EXPECT_EQ(piece->look.get(), 10);
  const uint32_t spark_angle = draw() & 511;
  const uint32_t bit = draw() & 1;
  EXPECT_EQ(spark->value.get(), 4u);
  EXPECT_EQ(spark->angle.get(), spark_angle);
  EXPECT_EQ(spark->velocity_x.get(), static_cast<int32_t>(spark_angle + 1) * 32);
  // The drawn bit picks look 12 or 14.
  EXPECT_EQ(spark->look.get(), static_cast<int32_t>(12 + 2 * bit));
  EXPECT_EQ(spark->speed.get(), 32);
  EXPECT_EQ(spark->velocity_y.get(), static_cast<int32_t>(spark_angle + 129) * 32);
  EXPECT_EQ(spark->link.get(), 1u);
  EXPECT_EQ(spark->alpha.get(), 112);
  // With room 3 the second row's piece gets the last place and its spark is refused, so that row
  // is not checked.
  if (row.room < 4) return;
  // The second row's piece stands at its offset, its spark at the point.
  EXPECT_EQ(spawned_[2].spawn_x, 0x510000);
  EXPECT_EQ(spawned_[3].spawn_x, 0x500000);
  EXPECT_EQ(gp<DebrisRecord>(spawned_[2].record)->speed.get(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Pools, G4DebrisTest,
    ::testing::Values(DebrisRow{"NoRows", 0, 1000, 1000, 0}, DebrisRow{"Negative", -2, 1000, 1000, 0},
                      DebrisRow{"Room", 4, 1000, 1000, 8}, DebrisRow{"SmallPoolFull", 4, 1000, 1, 8},
                      DebrisRow{"PoolFillsOnRowTwo", 4, 3, 1000, 8}, DebrisRow{"PoolFull", 4, 0, 1000, 8}),
    [](const ::testing::TestParamInfo<DebrisRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
