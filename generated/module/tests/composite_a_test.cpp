/*
 * Steps the phase tasks of composite enemy A one call at a time through guest memory and checks
 * their states, random draws, spawns and hand-overs, along with the debris bursts they throw. The
 * base fixture builds an owner, its work area and a working task manager, and puts recording
 * doubles in place of the spawners and neighbouring routines. StartPhase enters a starter in the
 * pool of 5; the first RunPhase runs that starter, which swaps the record's routine for the phase,
 * so the phase itself begins with the second RunPhase. HostSeed replays the random sequence from a
 * copy of the guest seed, which checks the number and order of draws as well as their results.
 * Logs and guest memory carry over between calls in a test, so loops over rows reset what they
 * compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/enemies/type_1a3.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/composite_task_fixture.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Work-area words.
constexpr uint32_t kX = 8, kY = 12, kSpeed = 16, kHeading = 20, kBurstFlag = 32, kPushSpeed = 36, kPushHeading = 40,
                   kSoundCountdown = 48, kAlpha = 56, kLevel = 64, kRequestedLevel = 68, kParticlesOff = 76,
                   kSecondX = 416, kSecondY = 420, kBodyEntry = 1180, kShieldEntry = 1324, kBodyColour = 1300,
                   kShieldColour = 1444, kNoDamage = 1480, kPhaseEnded = 1488, kFlash = 1556, kLinks = 1584;
// Fragment words.
constexpr uint32_t kVx = 36, kVy = 40, kValue = 100, kFragSpeed = 104, kFragAngle = 108, kLook = 112, kFragAlpha = 140,
                   kFragLink = 144, kMark = 148, kStep = 164;
// Poked into the owner's word +12. The burst tests look for it as the second argument of
// SetObjectTarget, so it must differ from the 0 expected when there is no work area.
constexpr uint32_t kClassWord = 0x5151;
constexpr int32_t kBase = 20;  // the owner's draw-priority base

struct Spawn {
  uint32_t kind;
  int32_t priority, x, y;
  uint32_t record;  // 0 when the pool was full
};

// An owner of composite enemy A with its work area, game block and task
// manager; doubles at the pools' spawners, the velocity and link services,
// sound, drawing and the neighbours' tasks; the task system is the module's.
class CompositeATest : public ModuleTest {
 protected:
  // Derived fixtures pass another build here because the whole set-up below runs in this
  // constructor and already needs the right image.
  explicit CompositeATest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    object_ = Addr(sym::ObjectTable);
    work_ = Alloc(sizeof(Type1a3Work));
    game_block_ = Alloc(2048);
    Poke<uint32_t>(object_, 1);
    Poke<uint32_t>(object_ + 12, kClassWord);
    // The base of 20 is split into 15 and 5 over two words, so a priority worked out from just one
    // of them misses the expected value.
    Poke<int32_t>(object_ + 168, kBase - 5);
    Poke<int32_t>(object_ + 184, 5);
    Poke<uint32_t>(object_ + 96, 7);
    Poke<uint32_t>(object_ + 2304, work_);
    // The manager has to exist before its address goes into work word 24 below, and every later
    // task call in the tests takes this address.
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    SetWork(0, static_cast<int32_t>(object_));
    SetWork(4, static_cast<int32_t>(game_block_));
    SetWork(24, static_cast<int32_t>(manager_));
    SetWork(kX, 100 * kPx);
    SetWork(kY, 80 * kPx);
    // The second position differs from the first in both coordinates, so a spawn placed at the
    // wrong one shows in its x and y.
    SetWork(kSecondX, 60 * kPx);
    SetWork(kSecondY, 40 * kPx);
    SetWork(kBurstFlag, 3);
    body_entry_ = Alloc(64);
    shield_entry_ = Alloc(64);
    SetWork(kBodyEntry, static_cast<int32_t>(body_entry_));
    SetWork(kShieldEntry, static_cast<int32_t>(shield_entry_));
    // The table is a straight ramp instead of a sine: entry a holds 5a - 900, from -900 at 0 to
    // 1655 at 511. No two angles share a value, so a wrong angle cannot pass by symmetry.
    for (uint32_t a = 0; a < 512; ++a)
      Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, 5 * static_cast<int32_t>(a) - 900);
    SetWord(sym::RandomSeed, 0x2468);

    // The position does not come in registers but in the creation words, so it is read during the
    // call, before the next spawn can overwrite it. r3 holds the kind on entry and the record on
    // return, hence the log entry comes before the assignment. A full pool is logged too, with
    // record 0.
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      const uint32_t r = fragments_full_ ? 0 : Alloc(188);
      fragments_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), SpawnX(), SpawnY(), r});
      c.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& c, uint8_t*) {
      const uint32_t r = effects_full_ ? 0 : Alloc(52);
      effects_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), SpawnX(), SpawnY(), r});
      c.r3 = r;
    });
    // Words +12 and +16 take r4 plus 1 and r5 plus 2, which keeps the two arguments apart when
    // they are equal. The explosion test then expects 0x200001 at +4 and 0x200002 at +8, words
    // that are not written here.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      ++draws_;
      if (draws_full_) {
        c.r3 = 0;
        return;
      }
      const uint32_t e = NewDrawCommand();
      Poke<uint32_t>(e, 0x11);
      Poke<uint32_t>(e + 12, static_cast<uint32_t>(c.r4) + 1);
      Poke<uint32_t>(e + 16, static_cast<uint32_t>(c.r5) + 2);
      tiles_.push_back(e);
      c.r3 = e;
    });
    // These do nothing but return 1, and CallsOf reads back their calls. As SetVelocityFromAngle
    // writes no velocity here, the velocity words the burst tests check must be written by the
    // burst routine itself.
    for (CodeSymbol s : {sym::SetVelocityFromAngle,
                         sym::SetObjectTarget,
                         sym::SpawnParticle,
                         sym::SpawnEffect,
                         sym::PushSoundCommand,
                         sym::PushSoundCommandC,
                         sym::CreateBodyAndEffectTasks,
                         sym::CreateCompanionObjects,
                         sym::ReleaseCompanionObjects,
                         sym::SuspendType1a8BaseTask,
                         sym::StartMotionHomeB,
                         sym::StartMotionApproachB,
                         sym::MotionWanderNearB,
                         sym::CompositeABreakSubTask,
                         sym::CompositeAFinalSubTask,
                         sym::CompositeAShellSubTask,
                         sym::CompositeAOpeningSubTask,
                         sym::CompositeAVolleySubTaskA,
                         sym::CompositeAVolleySubTaskB,
                         sym::CompositeAVolleySubTaskC,
                         sym::CompositeAGuardSubTask,
                         sym::StartFadeFromFull,
                         sym::CompositeAHoldTask,
                         sym::CycleAPhase1Init,
                         sym::MoveCueInit}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    }
  }

  int32_t SpawnX() { return Peek<int32_t>(Addr(sym::CreationWords)); }
  int32_t SpawnY() { return Peek<int32_t>(Addr(sym::CreationWords) + 8); }
  int32_t Work(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  void SetWork(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // Copies the seed as it stands now, so it has to be taken before the call whose draws are to be
  // replayed.
  HostSeed Host() { return HostSeed{Seed()}; }
  // The same ramp as the table poked in the constructor. The mask wraps angles outside 0 to 511:
  // -8 becomes 504 and gives 1620.
  int32_t Sine(uint32_t a) { return 5 * static_cast<int32_t>(a & 511) - 900; }

  // Fills the debris table `table` with `count` records of distinct kinds.
  void Table(DataSymbol table, uint32_t count, uint32_t kind_base, int32_t effects = 1) {
    FillDebrisTable(Addr(table), count, kind_base, effects);
  }
  uint32_t Pair(int32_t x, int32_t y) {
    const uint32_t p = Alloc(8);
    Poke<int32_t>(p, x);
    Poke<int32_t>(p + 4, y);
    return p;
  }
  // Links are 28 bytes apart, so Link(1) is work offset 1584 + 28 = 1612.
  uint32_t Link(uint32_t k) { return work_ + kLinks + 28 * k; }
  // The enabled word sits at +8 and four target words start at +12. SetLink(0, 1, 0x99) leaves
  // 0x99, 0x71, 0x72, 0x73, which are the last four arguments the burst test expects in
  // SetObjectTarget.
  void SetLink(uint32_t k, int32_t enabled, uint32_t first_word) {
    Poke<int32_t>(Link(k) + 8, enabled);
    for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(Link(k) + 12 + 4 * i, i == 0 ? first_word : 0x70 + i);
  }

  // A phase task of the pool of 5 started with `starter`, as the owner's
  // routines start them.
  uint32_t StartPhase(CodeSymbol starter) { return Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), 0u); }
  // Gives 0 once the handle's task has ended, which is how the tests tell a finished phase from a
  // waiting one.
  uint32_t PhaseRecord(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord5, manager_, handle); }
  // One frame of the phase task: its current routine; `frame` is the play
  // counter. The result, or -1 once the task is gone.
  int64_t RunPhase(uint32_t handle, uint32_t frame = 0) {
    SetWord(sym::StageFrameCounter, frame);
    const uint32_t record = PhaseRecord(handle);
    // The wider return type keeps -1 apart from any 32-bit guest result, even 0xFFFFFFFF.
    if (record == 0) return -1;
    GuestContext c = Guest();
    // The routine is read from the record on each call, so when a starter has replaced it with its
    // phase, the next call runs the phase.
    return c.Call<uint32_t>(Peek<uint32_t>(record + offsetof(TaskRecord, routine)), object_, manager_, handle,
                            record + offsetof(TaskRecord, parameters));
  }
  // Asks for memory of size 0 to get at the block the task already holds, whose first word is the
  // phase's state. It relies on the call handing back that same block.
  uint32_t Block(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u); }
  int32_t BlockWord(uint32_t handle, uint32_t offset) { return Peek<int32_t>(Block(handle) + offset); }
  int32_t State(uint32_t handle) { return BlockWord(handle, 0); }
  // Word +8 of the main record keeps the routine a motion was started with; word +4, which some
  // tests poke, is the one for the current routine.
  uint32_t MainInitial() { return Peek<uint32_t>(manager_ + offsetof(TaskManager, main) + 8); }
  uint32_t MainParameter(uint32_t i) {
    return Peek<uint32_t>(manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, parameters) + 4 * i);
  }
  // Whether a task of the pool of 5 runs `routine`.
  bool FollowUpRuns(CodeSymbol routine) {
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t r = manager_ + offsetof(TaskManager, pool5) + sizeof(TaskRecord) * i;
      // State 0 marks a free record, so a routine address left behind in one does not count as
      // running.
      if (Peek<uint16_t>(r + offsetof(TaskRecord, state)) != 0 &&
          Peek<uint32_t>(r + offsetof(TaskRecord, routine)) == Addr(routine))
        return true;
    }
    return false;
  }
  // Counts where FollowUpRuns answers yes or no, so a sub-task started twice by mistake shows up
  // as 2.
  size_t SubTasks(CodeSymbol routine) {
    size_t n = 0;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t r = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(r + offsetof(TaskRecord, state)) != 0 &&
          Peek<uint32_t>(r + offsetof(TaskRecord, routine)) == Addr(routine))
        ++n;
    }
    return n;
  }
  std::vector<uint32_t> Args(const xrt::testkit::RecordedCall& call, size_t n) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint32_t>(call.r[i]));
    return out;
  }
  // Leaves the three pool-full switches, the random seed and guest memory as they are; a test that
  // changes those has to put them back itself.
  void ClearLogs() {
    ClearCalls();
    fragments_.clear();
    effects_.clear();
    tiles_.clear();
    draws_ = 0;
  }

  uint32_t object_ = 0, work_ = 0, game_block_ = 0, manager_ = 0, body_entry_ = 0, shield_entry_ = 0;
  bool fragments_full_ = false, effects_full_ = false, draws_full_ = false;
  std::vector<Spawn> fragments_, effects_;
  std::vector<uint32_t> tiles_;
  size_t draws_ = 0;
};

// ---------------------------------------------------------------------------
// Debris bursts.

struct BurstRow {
  const char* name;
  CodeSymbol routine;
  bool with_work;
  // Just the value 1 enables a link: the last row sets 2 and expects no links, the same as for 0.
  int32_t enabled;
  bool links;
  uint32_t link_value;  // the owner's class word, 0 without a work area
  bool slowing_sparks;
};

// The parameter says whether both pools are full. Running every row both ways shows that the draws
// do not depend on there being room.
class DebrisBurstTest : public CompositeATest, public ::testing::WithParamInterface<bool> {};

// Per record: piece, spark, effects, four seed steps, whether or not the
// pools had room; the links as each burst's rule says.
TEST_P(DebrisBurstTest, ThrowsPiecesSparksAndEffectsInSeedOrder) {
  const bool full = GetParam();
  const BurstRow rows[] = {
      {"burst, work area, enabled", sym::SpawnLinkedDebrisBurst, true, 1, true, kClassWord, false},
      {"burst, no work area", sym::SpawnLinkedDebrisBurst, false, 1, false, 0, false},
      {"burst, disabled", sym::SpawnLinkedDebrisBurst, true, 0, false, 0, false},
      {"burst B, work area", sym::SpawnLinkedDebrisBurstB, true, 1, true, kClassWord, true},
      // Without a work area there is no owner to read: linked with 0.
      {"burst B, no work area", sym::SpawnLinkedDebrisBurstB, false, 1, true, 0, true},
      {"burst B, disabled", sym::SpawnLinkedDebrisBurstB, true, 2, false, 0, true},
  };
  // Two records with two effects each, so a burst makes four fragments, a piece and a spark per
  // record, and four effects.
  Table(sym::CompositeATimedBurstTable, 2, 30, 2);
  for (const BurstRow& row : rows) {
    SCOPED_TRACE(row.name);
    fragments_full_ = effects_full_ = full;
    ClearLogs();
    // Rewritten for each row, since only the enabled word changes between rows; the target words
    // stay 0x99, 0x71, 0x72, 0x73.
    SetLink(0, row.enabled, 0x99);
    HostSeed h = Host();
    Call(row.routine, row.with_work ? work_ : 0u, Link(0), Addr(sym::CompositeATimedBurstTable), 2u,
         Pair(10 * kPx, 20 * kPx), 7u, 3u);
    ASSERT_EQ(fragments_.size(), 4u);
    for (uint32_t i = 0; i < 2; ++i) {
      // The first draw turns the piece by -8 to +8 around a base of 80 for record 0 and 88 for
      // record 1, so record 0 flies at 72 to 88.
      const int32_t angle = static_cast<int32_t>((10 + i) * 8 + h.Next() % 17) - 8;
      // The declarators are evaluated from left to right, so dx takes the second draw and dy the
      // third. Merging the draws into one function call's arguments would leave that order open.
      const int32_t dx = static_cast<int32_t>(h.Next() % 9) - 4, dy = static_cast<int32_t>(h.Next() % 9) - 4;
      const uint32_t spark_angle = h.Next() & 511;
      const Spawn& piece = fragments_[2 * i];
      const Spawn& spark = fragments_[2 * i + 1];
      EXPECT_EQ(piece.kind, 30 + i);
      EXPECT_EQ(piece.priority, 7);
      EXPECT_EQ(piece.x, static_cast<int32_t>(10 + i) * kPx);
      EXPECT_EQ(piece.y, 18 * kPx);
      EXPECT_EQ(spark.kind, 11u);
      EXPECT_EQ(spark.priority, 8);
      EXPECT_EQ(spark.x, (10 + dx) * kPx);
      EXPECT_EQ(spark.y, (20 + dy) * kPx);
      // With full pools there is no record to look at, but the kinds, priorities, positions and
      // draws above still have to match.
      if (!full) {
        EXPECT_EQ(Peek<int32_t>(piece.record + kFragAngle), angle);
        EXPECT_EQ(Peek<int32_t>(piece.record + kFragSpeed), static_cast<int32_t>(20 + i));
        // The y part reads the table a quarter turn, 128 steps, ahead of the x part. For record 0
        // at angle 80, speed 20 gives 20 * -500 = -10000 for x and 20 * 140 = 2800 for y.
        EXPECT_EQ(Peek<int32_t>(piece.record + kVy), static_cast<int32_t>(20 + i) * Sine(angle + 128));
        EXPECT_EQ(Peek<int32_t>(piece.record + kVx), static_cast<int32_t>(20 + i) * Sine(angle));
        EXPECT_EQ(Peek<uint32_t>(piece.record + kValue), i);
        EXPECT_EQ(Peek<uint32_t>(piece.record + kFragLink), 3u);
        EXPECT_EQ(Peek<uint32_t>(piece.record + kFragAlpha), 112u);
        EXPECT_EQ(Peek<uint32_t>(piece.record + kLook), 5u);
        EXPECT_EQ(Peek<uint32_t>(spark.record + kValue), 4u);
        EXPECT_EQ(Peek<uint32_t>(spark.record + kFragAngle), spark_angle);
        EXPECT_EQ(Peek<int32_t>(spark.record + kVx), 32 * Sine(spark_angle));
        EXPECT_EQ(Peek<uint32_t>(spark.record + kFragAlpha), 80u);
        for (uint32_t k = 0; k < 3; ++k)
          EXPECT_EQ(Peek<uint32_t>(spark.record + kStep + 4 * k), row.slowing_sparks ? 1u : 0u);
      }
    }
    // Equal seeds mean that exactly eight draws were made, four for each of the two records.
    EXPECT_EQ(Seed(), h.seed);
    ASSERT_EQ(effects_.size(), 4u);
    EXPECT_EQ(effects_[3].kind, 41u);
    EXPECT_EQ(effects_[3].priority, 7);
    EXPECT_EQ(effects_[3].x, 11 * kPx);
    const auto links = CallsOf(sym::SetObjectTarget);
    // The links are expected with full pools as well; each call then has 0 as its first argument,
    // the record the spawner returned.
    ASSERT_EQ(links.size(), row.links ? 4u : 0u);
    for (size_t k = 0; k < links.size(); ++k) {
      EXPECT_EQ(Args(links[k], 6),
                (std::vector<uint32_t>{fragments_[k].record, row.link_value, 0x99, 0x71, 0x72, 0x73}));
    }
  }
}

TEST_P(DebrisBurstTest, FixedBurstThrowsTwelveRecordsUnlinked) {
  fragments_full_ = effects_full_ = GetParam();
  Table(sym::FixedDebrisTable, 12, 200, 0);
  const uint32_t before = Seed();
  Call(sym::SpawnDebrisBurstFixed, Pair(0, 0), 9u, 1u);
  EXPECT_EQ(fragments_.size(), 24u);
  // The last of the twelve pieces: pieces sit at even places, so record 11 is at 22 and has kind
  // 200 + 11.
  EXPECT_EQ(fragments_[22].kind, 211u);
  EXPECT_TRUE(effects_.empty());
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
  HostSeed h{before};
  // Twelve records at four draws each, the same cost per record as in the linked bursts.
  for (int i = 0; i < 48; ++i) h.Next();
  EXPECT_EQ(Seed(), h.seed);
}

INSTANTIATE_TEST_SUITE_P(Pools, DebrisBurstTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Full" : "Free");
                         });

// A count of 0 must leave the seed alone as well as spawn nothing, otherwise every later draw
// would shift.
TEST_F(CompositeATest, BurstOfNoRecordsSpawnsNothing) {
  const uint32_t before = Seed();
  Call(sym::SpawnLinkedDebrisBurstB, work_, Link(0), Addr(sym::CompositeATimedBurstTable), 0u, Pair(0, 0), 7u, 3u);
  EXPECT_TRUE(fragments_.empty());
  EXPECT_EQ(Seed(), before);
}

// ---------------------------------------------------------------------------
// Phase 4.

// The run-length of the states a phase passes through, frame by frame.
using StateRuns = std::vector<std::pair<int32_t, int>>;
// Extends the last run or opens a new one, so states 1, 1, 2 become {1, 2}, {2, 1}. Going back to
// an earlier state opens another run instead of hiding in the old one.
void Note(StateRuns& runs, int32_t state) {
  if (runs.empty() || runs.back().first != state) runs.push_back({state, 0});
  ++runs.back().second;
}

class FinalPhaseTest : public CompositeATest {
 protected:
  FinalPhaseTest() {
    // Each table gets its own range of kinds, so the kind of a fragment tells which table and
    // which record it came from: 62 is record 2 of shell table A.
    Table(sym::CompositeAFinalShellTable, 4, 50);
    Table(sym::CompositeAShellTableA, 6, 60);
    Table(sym::CompositeAShellTableB, 6, 70);
    Table(sym::CompositeATimedBurstTable, 7, 80);
    Table(sym::CompositeABreakUpTable, 8, 100, 2);
    Table(sym::FixedDebrisTable, 12, 120, 0);
    for (uint32_t i = 0; i < 8; ++i) {
      // The eight x offsets all differ, so the x of a burst reveals which offset it used.
      Poke<int32_t>(Addr(sym::CompositeABreakUpOffsets) + 8 * i, (2 * static_cast<int32_t>(i) + 1) * kPx - 7);
      Poke<int32_t>(Addr(sym::CompositeABreakUpOffsets) + 8 * i + 4, -3 * kPx);
    }
    for (uint32_t k = 0; k < 45; ++k) {
      const uint32_t r = Addr(sym::FinalDebrisTable) + 40 * k;
      // Each of the 45 records has its own kind, from 300 to 344. Word 8 gives effects to record 0
      // alone, two of them, which keeps the effect checks of the explosion short.
      const uint32_t w[10] = {300 + k, 0x10000 + k, k * kPx, 0, k % 3, k, 9, 400, k == 0 ? 2u : 0u, k & 1};
      for (uint32_t i = 0; i < 10; ++i) Poke<uint32_t>(r + 4 * i, w[i]);
    }
    // The word at index 4 of the list. The explosion test expects 4 and this value side by side in
    // the camera state.
    Poke<uint32_t>(Addr(sym::CameraTableList) + 16, 0xCAFE);
    SetWork(kSpeed, 9);
    SetLink(2, 1, 0);
  }
  // Runs frames until the state is `state`, at most `limit` frames; the
  // frames run.
  int RunUntil(uint32_t handle, int32_t state, int limit, uint32_t& frame) {
    int n = 0;
    while (State(handle) != state && n < limit) {
      RunPhase(handle, frame++);
      ++n;
    }
    return n;
  }
};

TEST_F(FinalPhaseTest, StarterPreparesTheBodyAndSwitchesToThePhase) {
  // The speed is capped at 1 and not simply set: 9 drops to 1, while 0 and -3 stay as they are.
  const struct { int32_t speed, expected; } rows[] = {{9, 1}, {1, 1}, {0, 0}, {-3, -3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.speed);
    SetWork(kSpeed, row.speed);
    // Starts from a non-zero value so that the clearing of the flag can be seen in each row.
    HoldEndFlag(Guest()) = 5;
    const uint32_t handle = StartPhase(sym::Type1a3DefeatController);
    EXPECT_EQ(RunPhase(handle), 1);
    EXPECT_EQ(Work(kSpeed), row.expected);
    EXPECT_EQ(Work(kHeading), 256);
    EXPECT_EQ(Work(kLevel), 96);
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 0u);
    EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWordB), 1u);
    EXPECT_EQ(State(handle), 0);
    EXPECT_EQ(Peek<uint32_t>(PhaseRecord(handle) + offsetof(TaskRecord, routine)), Addr(sym::CompositeAPhase4));
    Call(sym::KillTask5, manager_, handle);
  }
}

// From the entry to the white-out: each state's length in frames; the
// last state never ends and signals the end of the fight every frame
// after its countdown.
TEST_F(FinalPhaseTest, StatesLastTheirFramesAndTheLastNeverEnds) {
  const uint32_t handle = StartPhase(sym::Type1a3DefeatController);
  RunPhase(handle);
  uint32_t frame = 0;
  StateRuns runs;
  // The entry tick runs state 1's work too.
  RunPhase(handle, frame++);
  Note(runs, State(handle));
  // Read after the entry frame, which has already lowered the countdowns once. If the longest has
  // 35 left, the entry and the next 34 frames are noted as state 1 and the 35th leaves state 2,
  // which makes a run of 35.
  const int32_t longest = std::max({BlockWord(handle, 24), BlockWord(handle, 28), BlockWord(handle, 32)});
  EXPECT_EQ(MainInitial(), Addr(sym::StartMotionHomeB));
  EXPECT_EQ(SubTasks(sym::CompositeAFinalSubTask), 1u);
  // The cap keeps a phase that gets stuck from hanging the test; the run comparison below then
  // fails instead.
  for (int n = 0; n < 1000 && State(handle) != 40; ++n) {
    ASSERT_EQ(RunPhase(handle, frame++), 1);
    Note(runs, State(handle));
  }
  // Each frame is noted with the state it leaves. The break-up bursts on
  // its first frame and every 5th after it; the flash level takes 34 steps
  // from 0, is mirrored to 94 and climbs by 2 81 times.
  const StateRuns expected = {{1, longest}, {2, 1}, {10, 166}, {20, 97}, {25, 51}, {30, 1}, {34, 19}, {35, 73}};
  // The extra run is state 40, noted once by the frame that enters it. Each length counts the
  // frame that enters a state but not the one that leaves it: 166 frames of break-up run from the
  // burst on its first frame to the one on frame 165, and 97 of glow are 16 of waiting and 81 of
  // climbing.
  ASSERT_EQ(runs.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(runs[i].first, expected[i].first);
    EXPECT_EQ(runs[i].second, expected[i].second) << "state " << expected[i].first;
  }
  EXPECT_EQ(SubTasks(sym::CompositeABreakSubTask), 1u);

  // The white-out: 90 frames of countdown, then the signal on every frame.
  for (int n = 1; n <= 90; ++n) {
    ASSERT_EQ(RunPhase(handle, frame++), 1);
    if (n == 75) {
      EXPECT_EQ(GameBlock::Fixed(Guest()).top_dim_request().get(), 1u);
      EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_present().get(), 0u);
    }
  }
  // The 90th frame still sends no signal; it starts with the frame after that.
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 0u);
  for (int n = 0; n < 3; ++n) {
    // Cleared before each frame, so a signal left over from the frame before cannot pass for a new
    // one.
    Poke<uint8_t>(Addr(sym::StageSegmentRequest), 0);
    SetWord(sym::StageControlBlock, 0, 9);
    ClearLogs();
    // A result of 0 does not mean that the task has ended here: its record is still found at the
    // end of the loop, and the next frame runs it again.
    EXPECT_EQ(RunPhase(handle, frame++), 0);
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 1u);
    EXPECT_EQ(WordAt(sym::StageControlBlock, 9), 1u);
    EXPECT_EQ(draws_, 0u);  // no overlay on those frames
    EXPECT_EQ(Work(kAlpha), 255);
    EXPECT_EQ(State(handle), 40);
    EXPECT_NE(PhaseRecord(handle), 0u);
  }
}

TEST_F(FinalPhaseTest, EntryKeepsAMainRecordAlreadyHoming) {
  const uint32_t memory = Alloc(64);
  const uint32_t main = manager_ + offsetof(TaskManager, main);
  // The two marks, 0x1234 and the memory address, would be replaced if the entry started the
  // homing motion again, so finding them afterwards shows that it was left running.
  Poke<uint32_t>(main + 4, 0x1234);
  Poke<uint32_t>(main + 8, Addr(sym::StartMotionHomeB));
  Poke<uint32_t>(main + offsetof(MainTaskRecord, memory), memory);
  const uint32_t handle = StartPhase(sym::Type1a3DefeatController);
  RunPhase(handle);
  RunPhase(handle);
  EXPECT_EQ(Peek<uint32_t>(main + 4), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(main + offsetof(MainTaskRecord, memory)), memory);
}

TEST_F(FinalPhaseTest, EntryThrowsThreeBurstsAndJoltsTheBody) {
  const uint32_t handle = StartPhase(sym::Type1a3DefeatController);
  RunPhase(handle);
  ClearLogs();
  // Taken after the starter has run, so just the draws of the entry frame are replayed.
  HostSeed h = Host();
  RunPhase(handle);
  // Four steps a burst record, then the countdowns and the push heading
  // (the countdowns already lowered by the same frame's state 1).
  for (int i = 0; i < 4 * 16; ++i) h.Next();
  // The draws come in this order: the three countdowns, then the push heading. Each countdown is
  // already one lower than the value set at the entry.
  EXPECT_EQ(BlockWord(handle, 24), h.Int(4) + 33);
  EXPECT_EQ(BlockWord(handle, 28), h.Int(4) + 9);
  EXPECT_EQ(BlockWord(handle, 32), h.Int(16) + 15);
  // The mask wraps a negative turn: a draw of 0 gives -8, stored as 504.
  EXPECT_EQ(Work(kPushHeading), (h.Int(16) - 8) & 511);
  EXPECT_EQ(Seed(), h.seed);
  ASSERT_EQ(fragments_.size(), 2u * (4 + 6 + 6));
  EXPECT_EQ(fragments_[0].kind, 50u);
  EXPECT_EQ(fragments_[0].priority, kBase + 10);
  EXPECT_EQ(fragments_[0].x, 100 * kPx);
  // The first burst has 4 records and so fills places 0 to 7; the second has 6 and fills 8 to 19,
  // which puts the third at 20.
  EXPECT_EQ(fragments_[8].kind, 60u);
  EXPECT_EQ(fragments_[8].priority, kBase + 9);
  EXPECT_EQ(fragments_[20].kind, 70u);
  EXPECT_EQ(Args(CallsOf(sym::PushSoundCommandC).at(0), 4), (std::vector<uint32_t>{5, 95, 50, 35}));
  EXPECT_EQ(Work(kPushSpeed), 48);
  EXPECT_EQ(BlockWord(handle, 36), 15);
  EXPECT_EQ(State(handle), 1);
}

// The break-up: a crackle every 5 frames from the 5th, a burst every 5
// frames from the first, walking the offsets cyclically from a random start
// and the records from 0.
TEST_F(FinalPhaseTest, BreakUpWalksOffsetsAndRecords) {
  const uint32_t handle = StartPhase(sym::Type1a3DefeatController);
  RunPhase(handle);
  uint32_t frame = 0;
  RunUntil(handle, 10, 100, frame);
  // The random place in the offset table from which the walk starts; it is read before the frames
  // are run because the expected positions are worked out from it.
  const int32_t start = BlockWord(handle, 12);
  EXPECT_EQ(Work(kSoundCountdown), 4);
  ClearLogs();
  std::vector<int> crackles, bursts;
  for (int n = 0; n < 166; ++n) {
    // Both counts are taken before the frame, so growth during it dates a crackle or a burst to
    // frame n.
    const size_t sounds = CallsOf(sym::PushSoundCommandC).size(), spawned = fragments_.size();
    RunPhase(handle, frame++);
    if (CallsOf(sym::PushSoundCommandC).size() > sounds) crackles.push_back(n);
    if (fragments_.size() > spawned) bursts.push_back(n);
  }
  EXPECT_EQ(State(handle), 20);
  ASSERT_EQ(bursts.size(), 34u);
  // In 166 frames the bursts fall on 0, 5, up to 165, which is 34. The crackles start from the
  // countdown of 4 and fall on 4, 9, up to 164, which is 33.
  ASSERT_EQ(crackles.size(), 33u);
  for (size_t k = 0; k < 34; ++k) EXPECT_EQ(bursts[k], static_cast<int>(5 * k));
  for (size_t k = 0; k < 33; ++k) EXPECT_EQ(crackles[k], static_cast<int>(5 * k + 4));
  // Each burst makes three fragments: the piece from the table, then one of kind 10 and one of
  // kind 11.
  ASSERT_EQ(fragments_.size(), 34u * 3);
  for (uint32_t k = 0; k < 34; ++k) {
    const Spawn& piece = fragments_[3 * k];
    // The mask wraps the walk over the eight offsets: from a start of 6 it goes 6, 7, 0, 1. The
    // records, in contrast, begin at 0 whatever the start.
    const int32_t i = (start + static_cast<int32_t>(k)) & 7;
    EXPECT_EQ(piece.kind, 100 + k % 8);
    EXPECT_EQ(piece.priority, kBase);
    // Half the offset, toward zero.
    EXPECT_EQ(piece.x, 100 * kPx + ((2 * i + 1) * kPx - 7) / 2);
    EXPECT_EQ(piece.y, 80 * kPx - 3 * kPx / 2);
    EXPECT_EQ(fragments_[3 * k + 1].kind, 10u);
    EXPECT_EQ(fragments_[3 * k + 1].priority, kBase - 1);
    EXPECT_EQ(fragments_[3 * k + 2].kind, 11u);
    EXPECT_EQ(fragments_[3 * k + 2].priority, kBase + 1);
  }
  EXPECT_EQ(effects_.size(), 34u * 2);
  // The burst's effects take its angle, the one its pieces fly at.
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  EXPECT_EQ(Peek<uint16_t>(effects_[0].record + 26), static_cast<uint16_t>(velocities.at(0).r[2]));
  // The third velocity call of a burst is for its fragment of kind 11, which flies at the piece's
  // angle with its own speed of 28.
  EXPECT_EQ(velocities.at(2).r[2], velocities.at(0).r[2]);
  EXPECT_EQ(Args(velocities.at(2), 2), (std::vector<uint32_t>{fragments_[2].record, 28}));
  // The flash climbed to 34 (colour words from level + 128), then mirrored.
  EXPECT_EQ(Work(kFlash), 128 - 34);
  // The colour is written before the level is mirrored: 128 + 34 = 162, or 0xA2, and the product
  // copies it into three bytes as 0xA2A2A2.
  EXPECT_EQ(Peek<uint32_t>(work_ + kBodyColour), 162u * 0x010101u);
  EXPECT_EQ(Peek<uint32_t>(work_ + kShieldColour), 162u * 0x010101u);
}

// A break-up burst draws its six values (angle, two speeds, the mark and
// the spark's offsets) whether or not the fragment pool has room.
TEST_F(FinalPhaseTest, BreakUpBurstDrawsAlikeWithTheFragmentPoolFull) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    const uint32_t handle = StartPhase(sym::Type1a3DefeatController);
    RunPhase(handle);
    uint32_t frame = 0;
    RunUntil(handle, 10, 100, frame);
    ASSERT_EQ(State(handle), 10);
    // Getting to the break-up takes many draws, so the seed is set again here to let both rounds
    // throw their burst from the same one.
    SetWord(sym::RandomSeed, 0x1234);
    fragments_full_ = full;
    ClearLogs();
    RunPhase(handle, frame);
    // All three calls are made with a full pool too, where the spawner returned 0 for each
    // fragment.
    EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 3u);
    HostSeed expected{0x1234};
    for (int k = 0; k < 6; ++k) expected.Next();
    EXPECT_EQ(Seed(), expected.seed);
    fragments_full_ = false;
    Call(sym::KillTask5, manager_, handle);
  }
}

// The glow: smoke on even frames while its countdown runs, then on every
// frame while the level climbs; the colour words take the level itself.
TEST_F(FinalPhaseTest, GlowSmokesOnEvenFramesThenEveryFrame) {
  const uint32_t handle = StartPhase(sym::Type1a3DefeatController);
  RunPhase(handle);
  uint32_t frame = 0;
  RunUntil(handle, 20, 400, frame);
  // From 1, the 16 frames of waiting cover counters 1 to 16, eight of them even. The 81 frames of
  // climbing smoke on each frame, odd or even.
  frame = 1;  // odd first
  const struct {
    int frames;
    size_t puffs;
  } runs[] = {{16, 8}, {81, 81}};
  for (const auto& run : runs) {
    ClearLogs();
    for (int n = 0; n < run.frames; ++n) RunPhase(handle, frame++);
    EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), run.puffs);
  }
  EXPECT_EQ(State(handle), 25);
  // The climb starts at the mirrored level of 94: 80 steps of 2 give 254, and the 81st would give
  // 256 and is held at 255.
  EXPECT_EQ(Work(kFlash), 255);
  EXPECT_EQ(Peek<uint32_t>(work_ + kBodyColour), 0xFFFFFFu);
  EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_present().get(), 1u);
  EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_word().get(), 1u);
  // Still 0 at this point; the frame of the explosion sets it to 1.
  EXPECT_EQ(GameBlock::Fixed(Guest()).meter_reload().get(), 0u);
}

class FinalExplosionTest : public FinalPhaseTest, public ::testing::WithParamInterface<bool> {};

// The explosion: 45 pieces, a falling shard for every fourth, the effects
// with their inline seed steps and the fixed burst; then the white-out
// overlay.
TEST_P(FinalExplosionTest, ExplodesAndDrawsTheOverlay) {
  const uint32_t handle = StartPhase(sym::Type1a3DefeatController);
  RunPhase(handle);
  uint32_t frame = 0;
  RunUntil(handle, 30, 600, frame);
  // Filled only after the run up to state 30, so the parameter affects the explosion frame and
  // nothing before it.
  fragments_full_ = effects_full_ = GetParam();
  ClearLogs();
  frame |= 1;  // no smoke this frame
  HostSeed h = Host();
  RunPhase(handle, frame++);
  EXPECT_EQ(State(handle), 34);
  std::vector<uint32_t> kinds;
  for (const Spawn& s : fragments_) kinds.push_back(s.kind);
  // 45 pieces, 12 shards and the 24 fragments of the fixed burst. The shards go with records 0, 4,
  // up to 44, each straight after its piece, so record 1's piece is at place 2 and the fixed burst
  // begins at 45 + 12 = 57.
  ASSERT_EQ(fragments_.size(), 45u + 12 + 24);
  EXPECT_EQ(fragments_[0].kind, 300u);
  EXPECT_EQ(fragments_[0].priority, kBase + 9 + 4);
  EXPECT_EQ(fragments_[1].kind, 11u);
  EXPECT_EQ(fragments_[1].y, 80 * kPx - 0x320000);
  EXPECT_EQ(fragments_[2].kind, 301u);
  EXPECT_EQ(fragments_[57].kind, 120u);
  EXPECT_EQ(fragments_[57].priority, kBase + 9 + 5);
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  // Speeds ((3s)/2 + 80)/2: s = 0, 1, 2 give 40, 40, 41.
  EXPECT_EQ(Args(velocities[0], 3), (std::vector<uint32_t>{fragments_[0].record, 40, 480}));
  // Both halvings drop the remainder: s = 1 goes 3, 1, 81, 40 and s = 2 goes 6, 3, 83, 41.
  EXPECT_EQ(Args(velocities[2], 3), (std::vector<uint32_t>{fragments_[2].record, 40, 481}));
  EXPECT_EQ(Args(velocities[3], 3), (std::vector<uint32_t>{fragments_[3].record, 41, 482}));
  // Record 0's two effects step the seed inline after the shard's draw.
  h.Int(511);
  ASSERT_EQ(effects_.size(), 2u);
  for (const Spawn& e : effects_) {
    // The turn lies between 480 and 543 and is not wrapped at 512. Its draw is made even if the
    // effect pool returned no record.
    const uint32_t turn = 480 + (h.Next() & 63);
    EXPECT_EQ(e.priority, kBase + 9 + 5);
    if (e.record) {
      EXPECT_EQ(Peek<uint16_t>(e.record + 26), turn);
    }
  }
  if (!GetParam()) {
    EXPECT_EQ(Peek<uint32_t>(fragments_[0].record + kValue), 0u);
    EXPECT_EQ(Peek<uint32_t>(fragments_[2].record + kValue), 1u);
    EXPECT_EQ(Peek<uint32_t>(fragments_[2].record + kMark), 1u);
    EXPECT_EQ(Peek<uint32_t>(fragments_[2].record + kFragAlpha), 112u);
    EXPECT_EQ(Peek<uint32_t>(fragments_[1].record + kFragAlpha), 160u);
  }
  EXPECT_EQ(WordAt(sym::CameraTableState, 0), 4u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0xCAFEu);
  EXPECT_EQ(GameBlock::Fixed(Guest()).meter_reload().get(), 1u);
  EXPECT_EQ(CallsOf(sym::SuspendType1a8BaseTask).size(), 1u);
  EXPECT_EQ(CallsOf(sym::ReleaseCompanionObjects).size(), 1u);
  // The overlay from this frame on: 80 tiles by their corners.
  EXPECT_EQ(Work(kAlpha), 208);
  ASSERT_EQ(tiles_.size(), 80u);
  // Place 9 is 1 * 8 + 1, so the tiles come in ten runs of 8.
  const uint32_t tile = tiles_[9];  // column 1, row 1
  // The shift binds before the or, so the alpha of 208 lands in bits 8 to 15, and the 0x11 that
  // the double wrote has to survive beneath it.
  EXPECT_EQ(Peek<uint32_t>(tile), 0x11u | 0x02230000u | 208u << 8);
  EXPECT_EQ(Peek<uint32_t>(tile + 4), 0x200001u);
  EXPECT_EQ(Peek<uint32_t>(tile + 8), 0x200002u);
  EXPECT_EQ(Peek<uint32_t>(tile + 48), 0x00FFFFFFu);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 80u);
}

INSTANTIATE_TEST_SUITE_P(Pools, FinalExplosionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Full" : "Free");
                         });

TEST_F(FinalPhaseTest, OverlayCountsOnlyTheTilesDrawn) {
  const uint32_t handle = StartPhase(sym::Type1a3DefeatController);
  RunPhase(handle);
  RunPhase(handle);
  SetWork(kAlpha, 5);
  // Starts at 3 to show that the tally is added to, not set: 80 refused tiles must leave it at 3.
  SetWord(sym::FrameTallies, 3, 9);
  draws_full_ = true;
  ClearLogs();
  RunPhase(handle, 1);
  EXPECT_EQ(draws_, 80u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 3u);
}

// ---------------------------------------------------------------------------
// Phases 1 to 3.

TEST_F(CompositeATest, StartersWithoutTaskMemoryEndAndWriteNothing) {
  for (CodeSymbol starter : {sym::Type1a3StartController, sym::Type1a3AfterPhaseAController,
                             sym::Type1a3AfterPhaseBController, sym::Type1a3DefeatController}) {
    SCOPED_TRACE(Addr(starter));
    const uint32_t hog = StartPhase(sym::GuestReturnOne);
    // Takes so much of the task memory that the starter's own request fails.
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory5, manager_, hog, 399u * 64u), 0u);
    // The starters of phases 2 to 4 write 96 here when they get their memory, so 7 shows whether
    // one wrote before it gave up.
    SetWork(kLevel, 7);
    const uint32_t handle = StartPhase(starter);
    EXPECT_EQ(RunPhase(handle), 0);
    EXPECT_EQ(PhaseRecord(handle), 0u);
    EXPECT_EQ(Work(kLevel), 7);
    // The next round asks for the same amount again, so this task has to go first.
    Call(sym::KillTask5, manager_, hog);
  }
}

TEST_F(CompositeATest, PhaseOneBringsTheBodyInAndHandsOver) {
  // 5 differs from both results, the 1 for the body and the 0 for the shield, so each has to be
  // written for the checks to pass.
  Poke<uint32_t>(body_entry_ + 8, 5);
  Poke<uint32_t>(shield_entry_ + 8, 5);
  const uint32_t handle = StartPhase(sym::Type1a3StartController);
  EXPECT_EQ(RunPhase(handle), 1);
  EXPECT_EQ(Peek<uint32_t>(PhaseRecord(handle) + offsetof(TaskRecord, routine)), Addr(sym::CompositeAPhase1));

  // State 0 at once.
  EXPECT_EQ(RunPhase(handle), 1);
  EXPECT_EQ(State(handle), 1);
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
  EXPECT_EQ(Work(kSpeed), 4);
  EXPECT_EQ(Work(kHeading), 0);
  EXPECT_EQ(MainInitial(), Addr(sym::StartMotionApproachB));
  EXPECT_EQ(MainParameter(0), 4u);
  EXPECT_EQ(MainParameter(1), 0x780000u);
  EXPECT_EQ(MainParameter(2), 0xF00000u);
  EXPECT_EQ(MainParameter(3), 0u);
  EXPECT_EQ(Args(CallsOf(sym::CreateBodyAndEffectTasks).at(0), 2), (std::vector<uint32_t>{manager_, work_}));
  EXPECT_EQ(CallsOf(sym::CreateCompanionObjects).size(), 1u);
  // The handle is kept in the phase's block at +8. State 1 waits on it, and the test uses it to
  // end the sub-task.
  const uint32_t opening = static_cast<uint32_t>(BlockWord(handle, 8));
  EXPECT_EQ(SubTasks(sym::CompositeAOpeningSubTask), 1u);

  // State 1 waits for the opening sub-task.
  for (int n = 0; n < 3; ++n) RunPhase(handle);
  EXPECT_EQ(State(handle), 1);
  // Nothing here runs the sub-tasks, as RunPhase steps the phase alone, so the opening has to be
  // ended by hand.
  Call(sym::KillTask20, manager_, opening);
  RunPhase(handle);
  EXPECT_EQ(State(handle), 10);
  EXPECT_EQ(SubTasks(sym::CompositeAGuardSubTask), 1u);
  EXPECT_EQ(Peek<uint32_t>(body_entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(shield_entry_ + 8), 0u);

  // State 10 waits, without limit, for the approach's resting motion.
  for (int n = 0; n < 50; ++n) RunPhase(handle);
  EXPECT_EQ(State(handle), 10);
  // The main task is not run either. Putting the resting motion into its current routine word
  // stands for the end of the approach.
  Poke<uint32_t>(manager_ + offsetof(TaskManager, main) + 4, Addr(sym::MotionWanderNearB));
  RunPhase(handle);
  EXPECT_EQ(State(handle), 20);
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 2u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::FlowStatusBlock) + 8), 2u);
  EXPECT_EQ(Peek<uint32_t>(game_block_ + 104), 2u);

  // State 20 starts the follow-up and ends the phase.
  EXPECT_EQ(RunPhase(handle), 0);
  EXPECT_EQ(PhaseRecord(handle), 0u);
  EXPECT_TRUE(FollowUpRuns(sym::CompositeAHoldTask));
}

TEST_F(CompositeATest, PhaseOneGoesOnAtOnceWithoutItsSubTask) {
  // Every record of the pool of 20 taken: the sub-task's handle is 0.
  for (uint32_t i = 0; i < 20; ++i) Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::GuestReturnOne), 0u);
  const uint32_t handle = StartPhase(sym::Type1a3StartController);
  RunPhase(handle);
  RunPhase(handle);
  // A handle of 0 is treated like a sub-task that has ended, so the next frame goes on to state 10
  // instead of waiting forever.
  EXPECT_EQ(BlockWord(handle, 8), 0);
  RunPhase(handle);
  EXPECT_EQ(State(handle), 10);
}

// Where each of the break phases leaves its starter and its tasks.
struct BreakRow {
  const char* name;
  CodeSymbol starter, routine;
  // The index of the link the phase uses, 0 for phase 2 and 1 for phase 3; the tests also tell the
  // two phases apart by it.
  uint32_t link;
  int32_t bursts_end_min, bursts_end_max;      // frames of state 1
  std::vector<std::pair<int32_t, int>> later;  // the states after it and their frames
  CodeSymbol follow_up;
  uint32_t approach_y;
};

class BreakPhaseTest : public CompositeATest {
 protected:
  BreakPhaseTest() {
    Table(sym::CompositeATimedBurstTable, 7, 80);
    Table(sym::CompositeAShellTableA, 6, 60);
    Table(sym::CompositeAShellTableB, 6, 70);
  }
  // Phase 2 has to stay first: the starter test expects some words to be 0 for it that phase 3
  // sets.
  std::vector<BreakRow> Rows() {
    return {{"phase 2",
             sym::Type1a3AfterPhaseAController,
             sym::CompositeAPhase2,
             0,
             10,
             14,
             {{2, 60}, {3, 1}},
             sym::CycleAPhase1Init,
             0xC80000},
            {"phase 3",
             sym::Type1a3AfterPhaseBController,
             sym::CompositeAPhase3,
             1,
             16,
             20,
             {{2, 10}, {3, 16}, {4, 1}},
             sym::MoveCueInit,
             0xDC0000}};
  }
};

TEST_F(BreakPhaseTest, StartersDisableThePartsAndSetTheLevel) {
  for (const BreakRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(body_entry_ + 8, 1);
    Poke<uint32_t>(shield_entry_ + 8, 1);
    SetWord(sym::EnemyStartWordA, 0);
    const uint32_t handle = StartPhase(row.starter);
    EXPECT_EQ(RunPhase(handle), 1);
    EXPECT_EQ(Peek<uint32_t>(PhaseRecord(handle) + offsetof(TaskRecord, routine)), Addr(row.routine));
    EXPECT_EQ(Work(kLevel), 96);
    EXPECT_EQ(Peek<uint32_t>(body_entry_ + 8), 0u);
    EXPECT_EQ(Peek<uint32_t>(shield_entry_ + 8), 0u);
    const bool third = row.link == 1;
    EXPECT_EQ(WordAt(sym::EnemyStartWordA), third ? 1u : 0u);
    // This word and the next are not reset between the rows, so the 0 for phase 2 holds because
    // phase 3 runs after it.
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::FlowStatusBlock) + 8), third ? 3u : 0u);
    EXPECT_EQ(Peek<uint32_t>(game_block_ + 104), third ? 3u : 0u);
    Call(sym::KillTask5, manager_, handle);
  }
  // A part without a hit entry is skipped.
  SetWork(kBodyEntry, 0);
  SetWork(kShieldEntry, 0);
  EXPECT_EQ(RunPhase(StartPhase(sym::Type1a3AfterPhaseAController)), 1);
}

// Frame by frame: the opening, the timed bursts, the waits and the
// hand-over on the first frame of the last state.
TEST_F(BreakPhaseTest, PhasesRunTheirStatesAndHandOver) {
  for (const BreakRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    const bool third = row.link == 1;
    ClearLogs();
    SetWork(kPushSpeed, 0);
    // Put back for each row, since phase 2 leaves 1 here and phase 3 is expected to leave the word
    // at 0.
    Poke<uint32_t>(body_entry_ + 8, 0);
    const uint32_t handle = StartPhase(row.starter);
    RunPhase(handle);
    RunPhase(handle);  // the opening
    EXPECT_EQ(State(handle), 1);
    EXPECT_EQ(Work(kPushSpeed), third ? 64 : 48);
    const int32_t heading = Work(kPushHeading);
    if (third) {
      // Phase 3 keeps its heading unwrapped, 512 give or take 16. Phase 2 wraps the same spread,
      // so there it is at most 16 or at least 496.
      EXPECT_GE(heading, 496);
      EXPECT_LE(heading, 528);
    } else {
      EXPECT_TRUE(heading <= 16 || heading >= 496) << heading;
    }
    EXPECT_EQ(SubTasks(sym::CompositeAShellSubTask), 1u);
    ASSERT_EQ(fragments_.size(), 2u * (7 + 6 + 6));
    EXPECT_EQ(fragments_[0].priority, kBase + 6 + (third ? 1 : 3));
    // The first burst has 7 records and so 14 fragments, which makes place 14 the start of the
    // second burst.
    EXPECT_EQ(fragments_[14].priority, kBase + 6 + (third ? 0 : 2));

    // Read after the opening and before the first counted frame, so a countdown of 12 should burst
    // on frame n = 12.
    const int32_t c[3] = {BlockWord(handle, 4), BlockWord(handle, 8), BlockWord(handle, 12)};
    const int32_t longest = std::max({c[0], c[1], c[2]});
    EXPECT_GE(longest, row.bursts_end_min);
    EXPECT_LE(longest, row.bursts_end_max);
    StateRuns runs;
    uint32_t frame = 0;
    fragments_.clear();
    std::vector<int> burst_frames;
    int64_t result = 1;
    for (int n = 1; n < 200 && PhaseRecord(handle) != 0; ++n) {
      const size_t before = fragments_.size();
      // The push dies away after 5 frames, as the layout would let it.
      if (n == 5) SetWork(kPushSpeed, 0);
      // The record is looked up again afterwards because the last frame ends its own task; a state
      // can be noted only while the block is still there.
      result = RunPhase(handle, frame++);
      if (fragments_.size() > before) burst_frames.push_back(n);
      if (PhaseRecord(handle) != 0) Note(runs, State(handle));
    }
    // The hand-over frame ends the task and still reports 1.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(PhaseRecord(handle), 0u);
    // One burst per countdown, on the frame it reaches 0.
    std::vector<int> expected_bursts(c, c + 3);
    std::sort(expected_bursts.begin(), expected_bursts.end());
    // Two countdowns that reach 0 on the same frame show as one entry in burst_frames, so equal
    // values are merged here.
    expected_bursts.erase(std::unique(expected_bursts.begin(), expected_bursts.end()), expected_bursts.end());
    EXPECT_EQ(burst_frames, expected_bursts);
    // The frame on which the longest countdown reaches 0 already leaves state 2, and the opening
    // was not noted, so a countdown of 12 gives a run of 11.
    StateRuns expected = {{1, longest - 1}};
    for (const auto& later : row.later) expected.push_back(later);
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(runs[i].first, expected[i].first);
      EXPECT_EQ(runs[i].second, expected[i].second) << "state " << runs[i].first;
    }
    EXPECT_TRUE(FollowUpRuns(row.follow_up));
    EXPECT_EQ(Work(kRequestedLevel), 128);
    EXPECT_EQ(Work(kNoDamage), 0);
    EXPECT_EQ(Work(kPhaseEnded), 0);
    EXPECT_EQ(MainInitial(), Addr(sym::StartMotionApproachB));
    EXPECT_EQ(MainParameter(2), row.approach_y);
    // Phase 2 starts the fade and enables the body; phase 3 leaves them.
    EXPECT_EQ(SubTasks(sym::StartFadeFromFull), third ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(body_entry_ + 8), third ? 0u : 1u);
    EXPECT_EQ(SubTasks(sym::CompositeAVolleySubTaskA), 1u);
    EXPECT_EQ(SubTasks(sym::CompositeAVolleySubTaskB), third ? 1u : 0u);
    EXPECT_EQ(SubTasks(sym::CompositeAVolleySubTaskC), third ? 1u : 0u);
    for (CodeSymbol s : {sym::CompositeAShellSubTask, sym::CompositeAVolleySubTaskA, sym::CompositeAVolleySubTaskB,
                         sym::CompositeAVolleySubTaskC, sym::StartFadeFromFull}) {
      for (uint32_t i = 0; i < 20; ++i) {
        const uint32_t r = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
        if (Peek<uint32_t>(r + offsetof(TaskRecord, routine)) == Addr(s)) {
          if (Addr(s) != Addr(sym::CompositeAShellSubTask) && Addr(s) != Addr(sym::StartFadeFromFull)) {
            // The first parameter tells the volley sub-tasks which phase started them, 0 for phase
            // 2 and 1 for phase 3.
            EXPECT_EQ(Peek<uint32_t>(r + offsetof(TaskRecord, parameters)), third ? 1u : 0u);
          }
          // Ended through the handle at +4 of the record, so the next row's sub-task counts start
          // from 0.
          Call(sym::KillTask20, manager_, static_cast<uint32_t>(Peek<uint16_t>(r + 4)));
        }
      }
    }
  }
}

// Phase 3 sends the body on once its push has died away, once a phase.
TEST_F(BreakPhaseTest, PhaseThreeRestartsTheApproachOnce) {
  const uint32_t handle = StartPhase(sym::Type1a3AfterPhaseBController);
  RunPhase(handle);
  RunPhase(handle);
  // Cleared so that a restart shows as the routine coming back; the opening frame may already have
  // set it.
  Poke<uint32_t>(manager_ + offsetof(TaskManager, main) + 8, 0);
  RunPhase(handle);
  EXPECT_EQ(MainInitial(), 0u);  // still pushed
  SetWork(kPushSpeed, 0);
  RunPhase(handle);
  EXPECT_EQ(MainInitial(), Addr(sym::StartMotionApproachB));
  EXPECT_EQ(MainParameter(0), 2u);
  // The phase notes the restart in its block at +32. With that set, clearing the routine again
  // brings no second start, though the push speed is still 0.
  EXPECT_EQ(BlockWord(handle, 32), 1);
  Poke<uint32_t>(manager_ + offsetof(TaskManager, main) + 8, 0);
  RunPhase(handle);
  EXPECT_EQ(MainInitial(), 0u);
}

// The start-up spark of phases 2 and 3: only with the link enabled and its
// first word 0.
TEST_F(BreakPhaseTest, StartUpEffectNeedsAnEnabledLinkWithoutTarget) {
  const struct {
    int32_t enabled;
    uint32_t first;
    bool effect;
  } cases[] = {{1, 0, true}, {0, 0, false}, {1, 4, false}, {2, 0, false}};
  for (const BreakRow& row : Rows()) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(k.enabled) + "/" + std::to_string(k.first));
      ClearLogs();
      // Both links are cleared first, so only the one the phase should use can bring the effect; a
      // phase that read the other link would fail.
      SetLink(0, 0, 0);
      SetLink(1, 0, 0);
      SetLink(row.link, k.enabled, k.first);
      const uint32_t handle = StartPhase(row.starter);
      RunPhase(handle);
      RunPhase(handle);
      const auto effects = CallsOf(sym::SpawnEffect);
      ASSERT_EQ(effects.size(), k.effect ? 1u : 0u);
      if (k.effect) {
        EXPECT_EQ(Args(effects[0], 3), (std::vector<uint32_t>{0, 140, 0}));
        EXPECT_EQ(SpawnX(), 100 * kPx);
        EXPECT_EQ(WordAt(sym::CreationWords, 3), 140u);
      }
      Call(sym::KillTask5, manager_, handle);
    }
  }
}

// The third character's phase unit runs phases 1 to 3 as its sequences: in
// the unit's mode 2 (its work word +28) each starts the unit's own task in
// the place of its follow-up, in the other modes no task; the other
// libraries start the follow-ups whatever the word.
struct SequenceRow {
  const char* name;
  const BuildDescriptor* build;
  int32_t mode;
  CodeSymbol starter;
  // The last state of the phase, in which it starts its follow-up: 20 for phase 1, 3 for phase 2
  // and 4 for phase 3.
  int32_t hand_over_state;
  // Empty when no task is expected, in which case the names in not_started are all that is
  // checked.
  std::optional<CodeSymbol> started;
  std::vector<CodeSymbol> not_started;
};
const SequenceRow kSequenceRows[] = {
    {"ambrel_phase_1_mode_2", &kAmbrelNormalBuild, 2, sym::Type1a3StartController, 20, sym::AmbrelStartCrossingCycle,
     {sym::CompositeAHoldTask}},
    {"ambrel_phase_1_mode_1", &kAmbrelRuzareraBuild, 1, sym::Type1a3StartController, 20, std::nullopt,
     {sym::CompositeAHoldTask, sym::AmbrelStartCrossingCycle}},
    {"ambrel_phase_2_mode_2", &kAmbrelRuzareraBuild, 2, sym::Type1a3AfterPhaseAController, 3,
     sym::AmbrelStartVolleyPhase, {sym::CycleAPhase1Init}},
    {"ambrel_phase_2_mode_0", &kAmbrelNormalBuild, 0, sym::Type1a3AfterPhaseAController, 3, std::nullopt,
     {sym::CycleAPhase1Init, sym::AmbrelStartVolleyPhase}},
    {"ambrel_phase_3_mode_2", &kAmbrelNormalBuild, 2, sym::Type1a3AfterPhaseBController, 4, sym::AmbrelStartVolleyPhase,
     {sym::MoveCueInit}},
    {"ambrel_phase_3_mode_1", &kAmbrelRuzareraBuild, 1, sym::Type1a3AfterPhaseBController, 4, std::nullopt,
     {sym::MoveCueInit, sym::AmbrelStartVolleyPhase}},
    {"tamo_phase_1_mode_2", &kTamoNormalBuild, 2, sym::Type1a3StartController, 20, sym::CompositeAHoldTask,
     {sym::AmbrelStartCrossingCycle}},
    {"vostik_phase_3_mode_2", &kVostikRuzareraBuild, 2, sym::Type1a3AfterPhaseBController, 4, sym::MoveCueInit,
     {sym::AmbrelStartVolleyPhase}},
};

class PhaseUnitSequenceTest : public CompositeATest, public ::testing::WithParamInterface<SequenceRow> {
 protected:
  // The parameter is already set when the fixture is constructed, so the base can set up its
  // memory for that row's build.
  PhaseUnitSequenceTest() : CompositeATest(*GetParam().build) {}
};

TEST_P(PhaseUnitSequenceTest, HandOverStartsTheUnitsOwnTaskOnlyInItsModeTwo) {
  const SequenceRow& row = GetParam();
  SetWork(28, row.mode);
  const uint32_t handle = StartPhase(row.starter);
  // The starter has to run first, because it allocates the block that is written to below.
  ASSERT_EQ(RunPhase(handle), 1);
  // Straight to the hand-over, with no sub-task and no wait left.
  const uint32_t block = Block(handle);
  // Word 0 is the state, so this skips the bursts and waits, which have tests of their own.
  Poke<int32_t>(block, row.hand_over_state);
  Poke<int32_t>(block + 4, 0);
  if (row.hand_over_state != 20) Poke<uint32_t>(block + 36, 0);
  // Only phase 1's hand-over (its state 20) reports 0.
  EXPECT_EQ(RunPhase(handle), row.hand_over_state == 20 ? 0 : 1);
  EXPECT_EQ(PhaseRecord(handle), 0u);
  if (row.started) {
    EXPECT_TRUE(FollowUpRuns(*row.started));
  }
  for (CodeSymbol other : row.not_started) EXPECT_FALSE(FollowUpRuns(other));
}

// The row names use underscores because googletest accepts only letters, digits and underscores in
// these suffixes.
INSTANTIATE_TEST_SUITE_P(Sequences, PhaseUnitSequenceTest, ::testing::ValuesIn(kSequenceRows),
                         [](const ::testing::TestParamInfo<SequenceRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
