/*
 * Drives one enemy object's routines by symbol and checks the words they leave in its work area,
 * its object record and shared globals, together with the calls they make. The fixture's
 * constructor replaces the allocator, task manager, hit registration and task or score routines
 * with stubs, so a phase change shows as a logged call and not as a running controller. A test
 * picks mode, play mode and failure flags before set-up reads them, then overwrites health or
 * phase and sends a hit, a timer step or an update. Health falls through phases 0, 1 and 2 (A, B
 * and C), which end at T1, T2 and 0, by damage or by time-out. The closing suites repeat key
 * checks on builds whose work area or player record is laid out differently.
 */
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/enemies/type_1a10.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Health at which phase A ends, one column per mode 0 to 2. A phase ends when health reaches the
// threshold exactly, not only when it drops below.
constexpr int32_t kT1[3] = {0x105000, 0x175600, 0x199A00};
constexpr int32_t kT2[3] = {0x85380, 0xCF880, 0xF0280};
// Health span of phases A, B and C for each mode, derived from the other tables. In mode 0, A is
// 0x1B9580 - 0x105000 = 0xB4580, B is 0x105000 - 0x85380 = 0x7FC80, and C is T2 itself. A change
// to a threshold or a starting health has to be carried over here.
constexpr int32_t kBars[3][3] = {
    {0xB4580, 0x7FC80, 0x85380}, {0xEAB80, 0xA5D80, 0xCF880}, {0x12A280, 0xA9780, 0xF0280}};
// A quarter of the same mode's T2: 0x85380 / 4 = 0x214E0 in mode 0.
constexpr int32_t kLowHealth[3] = {0x214E0, 0x33E20, 0x3C0A0};
// Starting health that the fixture writes into the part tables, so set-up has to read it from the
// table of the right mode to pass.
constexpr int32_t kTableHealth[3] = {0x1B9580, 0x260180, 0x2C3C80};
// Serves both as the cell count in the part tables and as the default length of the chain the
// registration stub builds, so the two agree unless a test shortens the chain.
constexpr uint32_t kCells = 4;

// Fixture that holds the stubs, the input tables and the helpers. Its stubs read the members below
// when they are called, so a test can still change a flag or the chain length after construction,
// as long as it does so before Init().
class Type1a10Test : public EnemyTest {
 protected:
  explicit Type1a10Test(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    manager_ = Alloc(8848);
    bullets_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, bullets_);
    // On success this stub has two effects, as set-up depends on both: a non-zero result and the
    // work area's address at object +2304. On failure it leaves that word alone, so a test of the
    // failure clears it first.
    RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [this](PPCContext& c, uint8_t*) {
      c.r3 = alloc_fails_ ? 0 : 1;
      if (!alloc_fails_) Poke<uint32_t>(object_ + 2304, work_);
    });
    RegisterRoutine(ThisImage(), sym::InitTaskManager,
                    [this](PPCContext& c, uint8_t*) { c.r3 = manager_fails_ ? 0 : manager_; });
    // Builds a hit entry with a singly linked chain of cells: the head is at entry +28, and each
    // further cell hangs from the first word of the one before. With chain_cells_ at 0 the head is
    // not written.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      const uint32_t entry = Alloc(40);
      uint32_t previous = 0;
      for (uint32_t k = 0; k < chain_cells_; ++k) {
        const uint32_t cell = Alloc(100);
        // Every cell starts enabled, so a cell that reads 0 after set-up was switched off by
        // set-up and not merely left untouched.
        Poke<uint32_t>(cell + 8, 1);
        Poke<uint32_t>(previous ? previous : entry + 28, cell);
        previous = cell;
      }
      c.r3 = entry;
    });
    // These get no handler, so their calls are logged and no work is done. In particular a
    // controller passed to StartTask5 never runs, and whatever it would release, such as the hold
    // on damage after a phase end, stays set until a test clears it.
    for (CodeSymbol s :
         {sym::StartTask5, sym::KillAllTasks5, sym::KillAllTasks20, sym::KillAllTasks30,
          sym::AwardKillScore, sym::SignalOneShotEvent, sym::FlagEntriesAndNotify,
          sym::ApplyRequestWord, sym::SetRequestWord, sym::EnlistObject}) {
      RegisterRoutine(ThisImage(), s);
    }
    // Fills one part table per mode with five words: 0, the starting health, the hit routine, the
    // cell data and the cell count. The cell data has room for 32 bytes per cell.
    for (uint32_t mode = 0; mode < 3; ++mode) {
      const uint32_t table = Addr(mode == 0   ? sym::Type1a10PartTable0
                                  : mode == 1 ? sym::Type1a10PartTable1
                                              : sym::Type1a10PartTable2);
      Poke<uint32_t>(table, 0);
      Poke<int32_t>(table + 4, kTableHealth[mode]);
      Poke<uint32_t>(table + 8, Addr(sym::Type1a10HitEntry));
      Poke<uint32_t>(table + 12, Alloc(32 * kCells));
      Poke<uint32_t>(table + 16, kCells);
    }
    // A different limit for each phase (600, 601, 602) shows up any mix-up of their order.
    for (uint32_t i = 0; i < 3; ++i) SetWord(sym::Type1a10PhaseTimeLimits, 600 + i, i);
    // Rows of four words, one row per phase and one column per mode. Word 6 is 1000 * (6 / 4 + 1)
    // + 6 % 4 = 2002, which is phase B in mode 2, so a score names the row and column it came
    // from.
    for (uint32_t i = 0; i < 12; ++i)
      SetWord(sym::Type1a10KillScores, 1000 * (i / 4 + 1) + i % 4, i);
    Poke<int32_t>(object_ + 32, 0x500000);
    Poke<int32_t>(object_ + 36, 0x300000);
    // Play mode 1 lets phase C end in defeat; with 0 the defeat is held off. Tests that need the
    // hold set it themselves.
    SetPlayMode(1);
  }

  gp<Type1a10Work> W() { return gp<Type1a10Work>(work_); }
  void SetMode(uint32_t mode) { SetGameWord(84, mode); }
  // The index of this game word differs by build, so it comes from the build descriptor, unlike
  // the fixed index 84 of the mode.
  void SetPlayMode(uint32_t mode) { SetGameWord(Build().hit_mode_word, mode); }
  void Init() { Call(sym::Type1a10Init, object_); }
  // Set up and in `phase` with `health`, the calls of the set-up forgotten.
  void InPhase(uint32_t phase, int32_t health) {
    // Set-up has to come first, because it clears the work area and loads health from the table,
    // which would undo the two writes below. Clearing the log last drops the start of the first
    // controller, so Started() reports only what the test itself causes.
    Init();
    W()->phase = phase;
    W()->part.health = health;
    ClearCalls();
  }
  // Returns the first four argument registers of each logged call to the routine, in call order.
  // The symbol is resolved in this build's image, so the same test works where routines lie at
  // other addresses.
  std::vector<std::vector<uint64_t>> CallsOf(CodeSymbol s) const {
    std::vector<std::vector<uint64_t>> out;
    for (const auto& call : calls()) {
      if (call.address == ThisImage().Address(s))
        out.push_back({call.r[0], call.r[1], call.r[2], call.r[3]});
    }
    return out;
  }
  // Gives the routine address, the second argument, of the latest task start, or 0 if none was
  // logged since the last ClearCalls(). An earlier start in the same log is not seen.
  uint32_t Started() const {
    const auto starts = CallsOf(sym::StartTask5);
    return starts.empty() ? 0 : static_cast<uint32_t>(starts.back()[1]);
  }
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    // The hit routine finds the damage in word 1 and the source record in word 2. A source of 0
    // stands for a hit without a player.
    const uint32_t hit = Words({0, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0});
    Call<uint32_t>(sym::Type1a10HitEntry, hit, 0u, object_);
    return hit;
  }
  // A hit from player `number`, whose words the phase-end record takes.
  uint32_t HitByPlayer(uint32_t number, int32_t damage, uint32_t chain_hold, uint32_t word_164,
                       uint32_t word_176) {
    const uint32_t player = PlayerRecord(number);
    Poke<uint32_t>(player + 20, chain_hold);
    Poke<uint32_t>(player + 164, word_164);
    Poke<uint32_t>(player + 176, word_176);
    Hit(damage, player);
    return player;
  }
  // Walks k links from the entry's head and stops at the first null, so asking for a cell past the
  // end of a short chain gives 0 and not a stray read.
  uint32_t Cell(uint32_t k) {
    uint32_t cell = Peek<uint32_t>(W()->part.entry.get() + 28);
    for (uint32_t i = 0; i < k && cell; ++i) cell = Peek<uint32_t>(cell);
    return cell;
  }

  uint32_t manager_ = 0, bullets_ = 0;
  uint32_t chain_cells_ = kCells;
  bool alloc_fails_ = false, manager_fails_ = false;
};

// ---- Set-up ------------------------------------------------------------

TEST_F(Type1a10Test, SetUpTakesHealthAndThresholdsFromTheMode) {
  for (uint32_t mode : {0u, 1u, 2u, 3u, 5u}) {
    // Modes above 2 fall back to column 0 for thresholds and health, while work word 28 still
    // keeps the mode as given. Mode 5, for example, stores 5 but uses T1 = 0x105000.
    const uint32_t column = mode <= 2 ? mode : 0;
    SetMode(mode);
    Init();
    EXPECT_EQ(WorkWord(28), mode);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(9940)), kT1[column]) << mode;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(9944)), kT2[column]) << mode;
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(static_cast<int32_t>(WorkWord(9948 + 4 * i)), kBars[column][i]) << mode << "/" << i;
    }
    EXPECT_EQ(static_cast<int32_t>(WorkWord(9844)), kLowHealth[column]) << mode;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(9836)), kTableHealth[column]) << mode;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(9840)), kTableHealth[column]) << mode;
  }
}

TEST_F(Type1a10Test, SetUpStartsTheObject) {
  // These words, and the one at +5000, are given non-zero values so that the zeros expected below
  // can come only from set-up.
  SetWord(sym::Type1a11BaseTaskHandle, 5);
  SetWord(sym::Type1a11CompanionTaskHandle, 6);
  SetWord(sym::EnemyDefeatWordB, 1);
  SetWord(sym::EnemyStartWordA, 1);
  SetWord(sym::EnemyStartWordB, 1);
  Poke<uint32_t>(Addr(sym::GaugeBlock) + 0x48, 77);
  SetWorkWord(5000, 0xDEAD);
  Init();
  EXPECT_EQ(WorkWord(5000), 0u);  // the area was cleared
  EXPECT_EQ(WordAt(sym::Type1a10LiveObject), object_);
  EXPECT_EQ(WordAt(sym::Type1a11BaseTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::Type1a11CompanionTaskHandle), 0u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(4), game_block_);
  EXPECT_EQ(WorkWord(24), manager_);
  EXPECT_EQ(WorkWord(9872), 1u);  // the part is linked
  EXPECT_EQ(Started(), Addr(sym::Type1a10ControllerStart));
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 83u);
  EXPECT_EQ(WorkWord(9728), 0x200000u);
  EXPECT_EQ(WorkWord(9732), static_cast<uint32_t>(-0x600000));
  EXPECT_EQ(WorkWord(8), 0x500000u);
  EXPECT_EQ(WorkWord(12), 0x300000u);
  EXPECT_EQ(WorkWord(16), 16u);
  // The object's position fills 72 pairs of words from +9152. The checks take the first word of
  // the first pair and the second word of the last one, at 9152 + 568 + 4 = 9724, just before the
  // word at +9728.
  EXPECT_EQ(WorkWord(9152), 0x500000u);
  EXPECT_EQ(WorkWord(9152 + 8 * 71 + 4), 0x300000u);
  const uint32_t starts[] = {256, 148, 220, 210, 218, 294, 302, 292, 328, 256, 260,
                             268, 296, 304, 294, 302, 294, 302, 258, 266, 292, 328};
  for (uint32_t i = 0; i < 22; ++i) EXPECT_EQ(WorkWord(356 + 288 * i), starts[i]) << i;
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Type1a10Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Type1a10Remove));
  // The part's display entry: its owner, hit routine and anchors; its third
  // cell starts disabled.
  const uint32_t entry = WorkWord(9736);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::Type1a10HitEntry));
  EXPECT_EQ(Peek<uint32_t>(Cell(0) + 60), work_ + 9740);
  EXPECT_EQ(Peek<uint32_t>(Cell(1) + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(Cell(2) + 8), 0u);
  EXPECT_EQ(WorkWord(9856), 0x808080u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(WorkWord(9964 + 4 * i), 600 + i);
  for (uint32_t offset : {7440u, 8848u, 8936u, 136u}) EXPECT_EQ(WorkWord(offset), 256u) << offset;
  EXPECT_EQ(WorkWord(256), 0x400000u);
  EXPECT_EQ(WorkWord(260), 0x400000u);
  EXPECT_EQ(WorkWord(304), 0x300000u);
  EXPECT_EQ(WorkWord(10260), 64u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::GaugeBlock) + 0x48), 0u);
  EXPECT_EQ(WordAt(sym::EnemyDefeatWordB), 0u);
  EXPECT_EQ(WordAt(sym::EnemyStartWordA), 0u);
  EXPECT_EQ(WordAt(sym::EnemyStartWordB), 0u);
}

TEST_F(Type1a10Test, SetUpWithAShortCellChainSkipsTheThirdCell) {
  // With two cells the walk to the third one meets the end of the chain. Set-up has to check for
  // that before it disables the cell, and still goes on to start the controller.
  chain_cells_ = 2;
  Init();
  EXPECT_NE(WorkWord(9736), 0u);
  EXPECT_EQ(Cell(2), 0u);
  EXPECT_EQ(Started(), Addr(sym::Type1a10ControllerStart));
}

TEST_F(Type1a10Test, SetUpWithoutWorkBlocksGivesTheObjectUp) {
  alloc_fails_ = true;
  // Clears the work pointer as well, so set-up has no area to fall back on. It must enlist the
  // object and return without publishing it as live or installing its update and removal routines.
  Poke<uint32_t>(object_ + 2304, 0);
  Init();
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0][0], object_);
  EXPECT_EQ(WordAt(sym::Type1a10LiveObject), 0u);
  EXPECT_EQ(CallsOf(sym::StartTask5).size(), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
}

TEST_F(Type1a10Test, SetUpWithoutATaskManagerGoesThroughItsRemoval) {
  manager_fails_ = true;
  Init();
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::StartTask5).size(), 0u);
  // No hit entry is registered on this path, which is why the removal routine, already installed
  // at +84, must cope with an entry of 0.
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry).size(), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  ASSERT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Type1a10Remove));
  // The removal the frame step runs clears the live-object word and queues
  // no entry.
  Call(sym::Type1a10Remove, object_);
  EXPECT_EQ(WordAt(sym::Type1a10LiveObject), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

// ---- Damage and phase ends ---------------------------------------------

TEST_F(Type1a10Test, DamageEndsPhasesAtTheirThresholds) {
  struct Case {
    uint32_t phase;
    int32_t over;  // health above the phase's threshold
    int32_t damage;
    uint32_t play_mode;
    uint32_t phase_after;
    int32_t health_after;  // above T1 (A), T2 (B) or 0 (C)
    uint32_t started;      // 0 for none
    uint32_t score;        // 0 for none
  };
  const uint32_t b = Addr(sym::Type1a10ControllerPhaseB);
  const uint32_t c = Addr(sym::Type1a10ControllerPhaseC);
  const uint32_t d = Addr(sym::Type1a10ControllerDefeat);
  // Health is given relative to the threshold. In the fourth row it starts at T2 + 50 and takes
  // 60, which would leave T2 - 10, but it must read exactly T2: damage beyond a threshold is not
  // carried into the next phase. In the held row 10 - 11 = -1 becomes 512, and no task starts and
  // no score is awarded.
  const Case cases[] = {
      {0, 100, 100, 1, 1, 0, b, 1000},  // exactly to T1
      {0, 100, 99, 1, 0, 1, 0, 0},
      {0, 100, 100, 0, 1, 0, b, 1000},  // the play mode holds only the defeat
      {1, 50, 60, 1, 2, 0, c, 2000},    // B always goes on into C
      {1, 50, 60, 0, 2, 0, c, 2000},
      {2, 10, 10, 1, 2, 0, d, 3000},  // defeat at 0
      {2, 10, 11, 0, 2, 512, 0, 0},   // held at 512
      {2, 10, 9, 1, 2, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SetPlayMode(k.play_mode);
    Init();
    // Read back from the work area after Init(), as set-up is what puts the thresholds there.
    // Phase C has none of its own and ends at 0.
    const int32_t threshold = k.phase == 0 ? W()->Tail().phases.t1 : k.phase == 1 ? W()->Tail().phases.t2 : 0;
    W()->phase = k.phase;
    W()->part.health = threshold + k.over;
    ClearCalls();
    Hit(k.damage);
    EXPECT_EQ(WorkWord(9848), 1u);  // hit latch
    EXPECT_EQ(WorkWord(9896), k.phase_after) << k.phase << "/" << k.damage;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(9836)), threshold + k.health_after)
        << k.phase << "/" << k.damage;
    EXPECT_EQ(Started(), k.started) << k.phase << "/" << k.damage;
    const auto scores = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(scores.size(), k.score ? 1u : 0u) << k.phase << "/" << k.damage;
    if (k.score) {
      EXPECT_EQ(scores[0][0], object_);
      EXPECT_EQ(scores[0][2], k.score);  // mode 0's word of the row
    }
  }
}

TEST_F(Type1a10Test, PhaseEndRecordsItsSourceAndTheObjectKeepsTwoWords) {
  SetMode(0);
  // Five above mode 0's T1, so the hit of 5 lands exactly on the threshold and ends the phase.
  InPhase(0, 0x105000 + 5);
  const uint32_t player = HitByPlayer(1, 5, 0x21, 0x164, 0x176);
  // The phase-end records lie from +9988, 20 bytes for each phase. The first word tells how the
  // phase ended, 1 for a hit and 2 for a time-out, and the source's words follow.
  EXPECT_EQ(WorkWord(9988), 1u);
  EXPECT_EQ(WorkWord(9992), 0x21u);
  EXPECT_EQ(WorkWord(9996), player);
  EXPECT_EQ(WorkWord(10000), 0x164u);
  EXPECT_EQ(WorkWord(10004), 0x176u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x164u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x176u);
  EXPECT_EQ(WorkWord(9892), 1u);  // no damage until the next controller
  EXPECT_EQ(WorkWord(9900), 1u);
  EXPECT_EQ(WorkWord(9976), 1u);
  // Ended by a player outside the chain mode: the bullets are cancelled
  // with 96 and the flag 0.
  EXPECT_EQ(Peek<uint32_t>(bullets_ + 296020), 96u);
  EXPECT_EQ(Peek<uint32_t>(bullets_ + 296016), 0u);
  EXPECT_EQ(CallsOf(sym::KillAllTasks30).size(), 1u);
  EXPECT_EQ(CallsOf(sym::KillAllTasks5).size(), 1u);
  EXPECT_EQ(CallsOf(sym::KillAllTasks20).size(), 1u);
}

TEST_F(Type1a10Test, PhaseEndInTheChainModeGoesThroughTheRequestWord) {
  SetMode(1);
  InPhase(1, 0xCF880 + 5);
  const uint32_t player = HitByPlayer(0, 5, 3, 0, 0x44);
  const auto requests = CallsOf(sym::SetRequestWord);
  ASSERT_EQ(requests.size(), 1u);
  // The arguments are 96, the player's record, its word at +20 (3) and its word at +176 (0x44).
  EXPECT_EQ(requests[0], (std::vector<uint64_t>{96, player, 3, 0x44}));
}

TEST_F(Type1a10Test, DefeatDisablesThePartAndRaisesTheDefeatWord) {
  InPhase(2, 10);
  Hit(10);
  EXPECT_EQ(WorkWord(9888), 1u);
  EXPECT_EQ(WorkWord(9836), 0u);
  EXPECT_EQ(WorkWord(9852), 1u);
  EXPECT_EQ(WorkWord(9984), 1u);
  EXPECT_EQ(Peek<uint32_t>(WorkWord(9736) + 8), 0u);
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
  // Once by the damage rule and once by the phase end.
  EXPECT_EQ(CallsOf(sym::FlagEntriesAndNotify).size(), 2u);
  ClearCalls();
  // A defeated object ignores further hits, so the final score cannot be awarded twice.
  Hit(1000);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 0u);
}

TEST_F(Type1a10Test, NoDamageWhileHeldOrWithoutHealth) {
  for (bool held : {true, false}) {
    // In the held case the hit would take health from 0x200000 to 0x100000, below mode 0's T1 of
    // 0x105000, so applied damage would also end the phase. In the other case health is 0 and
    // already under T1, yet the hit must not start a phase end.
    InPhase(0, held ? 0x200000 : 0);
    W()->no_damage = held ? 1 : 0;
    Hit(0x100000);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(9836)), held ? 0x200000 : 0);
    EXPECT_EQ(WorkWord(9896), 0u);
  }
}

TEST_F(Type1a10Test, EventsFollowTheEventTable) {
  struct Case {
    uint32_t enabled, size, key7, key8;
    std::vector<uint64_t> signalled;
    uint32_t pending7, pending8;
  };
  const Case cases[] = {
      {1, 9, 0, 0, {7, 8}, 0, 0}, {1, 8, 0, 0, {7}, 0, 0},  // event 8 needs a table of 9 bytes
      {0, 9, 0, 0, {}, 0, 0},     {1, 9, 5, 0, {8}, 1, 0},  // a keyed event is left pending
      {1, 9, 0, 5, {7}, 0, 1},
  };
  for (const Case& k : cases) {
    SetWord(sym::OneShotEnabled, k.enabled);
    SetWord(sym::OneShotCount, k.size);
    // The table has two words per event: the key at 2 * n and the pending mark at 2 * n + 1, so
    // event 7 uses words 14 and 15. The marks are cleared for each case because the fourth one
    // leaves event 7 pending, while the fifth expects 0.
    SetWord(sym::OneShotKeys, k.key7, 14);
    SetWord(sym::OneShotKeys, 0, 15);
    SetWord(sym::OneShotKeys, k.key8, 16);
    SetWord(sym::OneShotKeys, 0, 17);
    InPhase(1, 0);
    // The threshold is known only after set-up, so InPhase() gets a health of 0 and the real
    // value, one above T2, is written here.
    W()->part.health = W()->Tail().phases.t2 + 1;
    Hit(1);
    W()->part.health = 1;
    // The end of phase B holds off damage until the next controller runs. That start is only
    // logged here, so the hold is lifted by hand; otherwise the second hit would do nothing and
    // event 8 would not come.
    W()->no_damage = 0;
    Hit(1);
    std::vector<uint64_t> signalled;
    for (const auto& call : CallsOf(sym::SignalOneShotEvent)) signalled.push_back(call[0]);
    EXPECT_EQ(signalled, k.signalled) << k.size << "/" << k.key7 << "/" << k.key8;
    EXPECT_EQ(WordAt(sym::OneShotKeys, 15), k.pending7);
    EXPECT_EQ(WordAt(sym::OneShotKeys, 17), k.pending8);
  }
}

// ---- Time limits -------------------------------------------------------

TEST_F(Type1a10Test, TimeLimitsEndPhasesWithoutScoreOrEvent) {
  struct Case {
    uint32_t phase;
    uint32_t play_mode;
    uint32_t phase_after;
    int32_t time_after;
    uint32_t started;
    bool defeated;
  };
  const uint32_t b = Addr(sym::Type1a10ControllerPhaseB);
  const uint32_t c = Addr(sym::Type1a10ControllerPhaseC);
  const uint32_t d = Addr(sym::Type1a10ControllerDefeat);
  const Case cases[] = {
      {0, 1, 1, -1, b, false}, {1, 1, 2, -1, c, false},  {1, 0, 2, -1, c, false},
      {2, 1, 2, -1, d, true},  {2, 0, 2, 300, 0, false},
  };
  for (const Case& k : cases) {
    // Events are enabled with a table large enough for 7 and 8, so the missing signals below come
    // from the time-out and not from a switched-off table.
    SetWord(sym::OneShotEnabled, 1);
    SetWord(sym::OneShotCount, 9);
    SetPlayMode(k.play_mode);
    // Health lies above both thresholds, so only the timer can end the phase; the checks below
    // then find it lowered to the phase's threshold.
    InPhase(k.phase, 0x300000);
    W()->Tail().phases.time_left[k.phase] = 0;
    Call(sym::Type1a10TaskMain, object_, manager_, 0u);
    EXPECT_EQ(WorkWord(9896), k.phase_after) << k.phase << "/" << k.play_mode;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(9964 + 4 * k.phase)), k.time_after) << k.phase;
    EXPECT_EQ(Started(), k.started) << k.phase << "/" << k.play_mode;
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 0u);
    EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size(), 0u);
    EXPECT_EQ(WorkWord(9888), k.defeated ? 1u : 0u);
    // The held defeat writes no record and cancels no bullets, so the remaining checks apply only
    // to phases that ended.
    if (!k.started) continue;
    const int32_t health = k.phase == 0 ? W()->Tail().phases.t1 : k.phase == 1 ? W()->Tail().phases.t2 : 0;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(9836)), health);
    EXPECT_EQ(WorkWord(9988 + 20 * k.phase), 2u);  // ended by time-out
    // A time-out cancels every bullet with the flag -1.
    EXPECT_EQ(Peek<uint32_t>(bullets_ + 296020), 96u);
    EXPECT_EQ(Peek<uint32_t>(bullets_ + 296016), 0xFFFFFFFFu);
    const auto applied = CallsOf(sym::ApplyRequestWord);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(applied[0][0]), 0xFFFFFFFFu);
  }
}

TEST_F(Type1a10Test, TimeLimitsWaitWhilePaused) {
  InPhase(0, 0x300000);
  SetWord(sym::ModulePauseWord, 1);
  Call(sym::Type1a10TaskMain, object_, manager_, 0u);
  EXPECT_EQ(WorkWord(9964), 600u);
  SetWord(sym::ModulePauseWord, 0);
  Call(sym::Type1a10TaskMain, object_, manager_, 0u);
  EXPECT_EQ(WorkWord(9964), 599u);
}

TEST_F(Type1a10Test, WithoutABulletManagerTheReportCancelsNothing) {
  SetWord(sym::BulletManagerPtr, 0);
  // A time-out record (kind 2) without a source. With a bullet manager present a time-out applies
  // the request word once, so the missing call shows that the null pointer is checked first.
  const uint32_t record = Words({2, 0, 0, 0, 0});
  Call(sym::Type1a10ReportPhaseEnd, record);
  EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), 0u);
}

// ---- Per-frame update --------------------------------------------------

TEST_F(Type1a10Test, UpdateStepsGlowPulseAndGrey) {
  struct Frame {
    uint32_t glow_switch, grey_switch;
    int32_t glow, selector, grey;
  };
  Init();
  W()->Tail().glow_level = 250;
  W()->Tail().glow_selector = 3;
  W()->Tail().grey_level = 126;
  W()->Tail().pulse_angle = 510;
  W()->Tail().sparks = 62;
  // Glow rises by 4 up to 255 and falls by 8; grey rises by 2 up to 128 and falls by 2. So glow
  // goes 250, 254, then 255 and not 258, and with the switches off 247 and 239.
  const Frame frames[] = {
      {1, 1, 254, 3, 128},
      {1, 1, 255, 3, 128},
      {0, 0, 247, 3, 126},
      {0, 0, 239, 3, 124},
  };
  // The angle steps by 2 and wraps at 512, so 510 gives 0; sparks step by 1 and wrap at 64, so 62
  // gives 63 and then 0. Both run whether or not the switches are on.
  const int32_t angles[] = {0, 2, 4, 6};
  const int32_t sparks[] = {63, 0, 1, 2};
  for (size_t i = 0; i < std::size(frames); ++i) {
    W()->Tail().glow_switch = frames[i].glow_switch;
    W()->Tail().grey_switch = frames[i].grey_switch;
    Call(sym::Type1a10Update, object_);
    EXPECT_EQ(W()->Tail().glow_level.get(), frames[i].glow) << i;
    EXPECT_EQ(W()->Tail().glow_selector.get(), static_cast<uint32_t>(frames[i].selector)) << i;
    EXPECT_EQ(W()->Tail().grey_level.get(), frames[i].grey) << i;
    EXPECT_EQ(W()->Tail().pulse_angle.get(), angles[i]) << i;
    EXPECT_EQ(W()->Tail().sparks.get(), sparks[i]) << i;
    const int32_t sine =
        static_cast<int32_t>(WordAt(sym::SineTable512, static_cast<uint32_t>(angles[i])));
    // The angle is stepped before the sine is looked up, so the new angle is the index. A table
    // word of 0 gives a pulse of 8 and one of 65536 gives 120.
    EXPECT_EQ(W()->Tail().pulse.get(), sine * 112 / 65536 + 8) << i;
  }
}

TEST_F(Type1a10Test, GlowAndGreyFallToTheirFloors) {
  Init();
  // Falling by 8 would take glow from 5 to -3, so it stops at 0, and reaching 0 also resets the
  // selector. Grey would go from 65 to 63 and stops at 64.
  W()->Tail().glow_level = 5;
  W()->Tail().glow_selector = 9;
  W()->Tail().grey_level = 65;
  Call(sym::Type1a10Update, object_);
  EXPECT_EQ(W()->Tail().glow_level.get(), 0);
  EXPECT_EQ(W()->Tail().glow_selector.get(), 0u);
  EXPECT_EQ(W()->Tail().grey_level.get(), 64);
  // A level of 0 stays and keeps the selector another routine set.
  W()->Tail().glow_selector = 4;
  // A grey level of 0 is left as it is and not lifted to the floor of 64.
  W()->Tail().grey_level = 0;
  Call(sym::Type1a10Update, object_);
  EXPECT_EQ(W()->Tail().glow_selector.get(), 4u);
  EXPECT_EQ(W()->Tail().grey_level.get(), 0);
}

TEST_F(Type1a10Test, UpdateAppliesPendingDamageAndShowsTheGauge) {
  SetMode(0);
  // Pending damage of 0x800 takes health from 0x106000 to 0x105800, still inside phase A.
  InPhase(0, 0x105000 + 0x1000);
  W()->pending_damage = 0x800;
  Call(sym::Type1a10Update, object_);
  EXPECT_EQ(W()->pending_damage.get(), 0);
  EXPECT_EQ(W()->part.health.get(), 0x105000 + 0x800);
  const uint32_t gauge = Addr(sym::GaugeBlock);
  // The gauge shows what is left of the current phase, health less T1: 0x105800 - 0x105000 =
  // 0x800. Its full length goes to +0x28, and the spans of phases B and C to +0x4C and +0x50.
  EXPECT_EQ(Peek<int32_t>(gauge + 0x48), 0x800);
  EXPECT_EQ(Peek<int32_t>(gauge + 0x4C), 0x7FC80);
  EXPECT_EQ(Peek<int32_t>(gauge + 0x50), 0x85380);
  EXPECT_EQ(Peek<int32_t>(gauge + 0x28), 0xB4580);
  // The hit flash of pending damage shows every other frame.
  EXPECT_EQ(WorkWord(9860), 1u);
  // Held from damage, the pending damage is dropped.
  W()->no_damage = 1;
  W()->pending_damage = 0x800;
  Call(sym::Type1a10Update, object_);
  EXPECT_EQ(W()->pending_damage.get(), 0);
  EXPECT_EQ(W()->part.health.get(), 0x105000 + 0x800);
}

// ---- Removal and the small routines ------------------------------------

TEST_F(Type1a10Test, RemovalQueuesThePartsEntry) {
  Init();
  const uint32_t entry = WorkWord(9736);
  // Switched on first, so the 0 read after the removal shows that the removal turned the entry
  // off.
  Call(sym::Type1a10SetPartActive, object_, 1u);
  Call(sym::Type1a10Remove, object_);
  ASSERT_EQ(WordAt(sym::HitRemovalCount), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), entry);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  EXPECT_EQ(WordAt(sym::Type1a10LiveObject), 0u);
  // A full queue does not take it: it is switched off and loses its hit
  // routine, so no contact reaches the object's reused record.
  const uint32_t full = Build().sprite_list_entries;
  SetWord(sym::HitRemovalCount, full);
  Call(sym::Type1a10SetPartActive, object_, 1u);
  // Written again so that the final check proves this second removal cleared the routine, whatever
  // the first one left.
  gp<HitEntry>(entry)->handler = Addr(sym::Type1a10HitEntry);
  Call(sym::Type1a10Remove, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), full);
  EXPECT_EQ(gp<HitEntry>(entry)->enabled.get(), 0u);
  EXPECT_EQ(gp<HitEntry>(entry)->handler.get(), 0u);
}

TEST_F(Type1a10Test, PartAndThirdCellSwitches) {
  Init();
  const uint32_t entry = WorkWord(9736);
  Call(sym::Type1a10SetPartActive, object_, 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  // The value is stored as given, not reduced to 0 or 1, which 5 makes visible.
  Call(sym::Type1a10SetThirdCell, object_, 5u);
  EXPECT_EQ(Peek<uint32_t>(Cell(2) + 8), 5u);
  Call(sym::Type1a10ClearThirdCell, object_);
  EXPECT_EQ(Peek<uint32_t>(Cell(2) + 8), 0u);
  // Without an entry nothing is written.
  SetWorkWord(9736, 0);
  Call(sym::Type1a10SetPartActive, object_, 1u);
  Call(sym::Type1a10SetThirdCell, object_, 1u);
  Call(sym::Type1a10Remove, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

TEST_F(Type1a10Test, SignalsTheFloatingBodyWhenItLives) {
  // No body has been announced yet, so this first call has to return without following the
  // pointer.
  Call(sym::Type1a10SignalType1a9);
  const uint32_t body = Alloc(2336);
  const uint32_t body_work = Alloc(7832);
  // A body whose work area is not there (yet, or any longer) gets nothing.
  SetWord(sym::Type1a9LiveObject, body);
  Call(sym::Type1a10SignalType1a9);
  Poke<uint32_t>(body + 2304, body_work);
  Call(sym::Type1a10SignalType1a9);
  EXPECT_EQ(Peek<uint32_t>(body_work + 84), 1u);
}

// ---- A build without the module image's addresses ------------------------

// A row per library: the first character's normal module keeps every word
// from the first health threshold on (the phase words, the glow anchors,
// the glow and grey levels) 4 bytes further on, and its work area is as
// much larger.
class Type1a10LayoutTest : public Type1a10Test, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Type1a10LayoutTest() : Type1a10Test(*GetParam()) {}
};

TEST_P(Type1a10LayoutTest, TheWordsFromTheFirstThresholdOnLieWhereTheLibraryKeepsThem) {
  // Added to each offset from the first threshold on. Words before it, such as health at +9836,
  // stay where they are in all builds.
  const uint32_t shift = GetParam() == &kSelaNormalBuild ? 4 : 0;
  EXPECT_EQ(Type1a10WorkSize(), kType1a10WorkSize + shift);
  SetMode(1);
  Init();
  EXPECT_EQ(static_cast<int32_t>(WorkWord(9940 + shift)), kT1[1]);
  EXPECT_EQ(WorkWord(9964 + shift), 600u);      // phase A's time limit
  EXPECT_EQ(WorkWord(10260 + shift), 64u);      // the grey level's start
  SetWorkWord(10232 + shift, 1);                // the glow switch
  // With the switch on, one update adds 4 to the level, so 104 shows that the routine reads both
  // switch and level at the shifted places.
  SetWorkWord(10240 + shift, 100);              // the glow level
  Call(sym::Type1a10Update, object_);
  EXPECT_EQ(WorkWord(10240 + shift), 104u);
  // The draw task's anchors: part 20's glow at +10172 in most libraries.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&W()->Tail().anchors.part20), HostOf(work_ + 10172 + shift));
}

// The signal sets the word the library's body watches: the showpiece, in
// the body's place in the third character's libraries, its activation word
// (+80); the floating body its trigger (+84).
TEST_P(Type1a10LayoutTest, TheSignalSetsTheWordTheLibrarysBodyWatches) {
  const bool showpiece = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const uint32_t body = Alloc(2336), body_work = Alloc(7832);
  Poke<uint32_t>(body + 2304, body_work);
  SetWord(sym::Type1a9LiveObject, body);
  Call(sym::Type1a10SignalType1a9);
  EXPECT_EQ(Peek<uint32_t>(body_work + 80), showpiece ? 1u : 0u);
  EXPECT_EQ(Peek<uint32_t>(body_work + 84), showpiece ? 0u : 1u);
}

// A phase ended by a player's hit keeps that player's two words where the
// library's player record holds them: +164 and +176, the lifetime pick-up
// total +168 and the word +184 in the first character's normal module,
// counter A +184 and the gauge +196 in the third character's modules.
TEST_P(Type1a10LayoutTest, APhaseEndKeepsTheKillersWordsWhereItsRecordHoldsThem) {
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const uint32_t b = 0x1000 + (sela_normal ? 168 : ambrel ? 184 : 164);
  const uint32_t c = 0x1000 + (sela_normal ? 184 : ambrel ? 196 : 176);
  SetMode(0);
  InPhase(0, kT1[0] + 5);
  const uint32_t player = Alloc(868);  // room for the longest record
  Poke<uint32_t>(player + 20, 0x21);
  // Each candidate word holds 0x1000 plus its offset.
  for (const uint32_t word : {164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(player + word, 0x1000 + word);
  Hit(5, player);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), c);
  // Found through the helper and named fields instead of a fixed +9988, as the records move with
  // the build's layout.
  const Type1a10PhaseEndRecord& record = *Type1a10PhaseEnd(gp<Type1a10Work>(work_), 0);
  EXPECT_EQ(record.source_word_20.get(), 0x21u);
  EXPECT_EQ(record.source.get(), player);
  EXPECT_EQ(record.source_word_b.get(), b);
  EXPECT_EQ(record.source_word_c.get(), c);
}

INSTANTIATE_TEST_SUITE_P(Libraries, Type1a10LayoutTest, ::testing::ValuesIn(AllBuilds()), BuildName);

class Type1a10UnplacedTest : public Type1a10Test {
 protected:
  Type1a10UnplacedTest() : Type1a10Test(kSelaNormalBuild) {}
};

// The tables, words and routines are reached through their symbols, so a
// build that places none of them runs the same, on its own layout (the
// phase words a word further on) and with its two-word kill score.
TEST_F(Type1a10UnplacedTest, SetsUpAndEndsAPhaseThroughItsSymbols) {
  SetMode(2);
  Init();
  EXPECT_EQ(WordAt(sym::Type1a10LiveObject), object_);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(9836)), kTableHealth[2]);
  // Phase A's time limit, at 9964 + 4 in this layout. The health at +9836 and the phase at +9896
  // lie before the shifted words and keep their usual offsets.
  EXPECT_EQ(WorkWord(9968), 600u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Type1a10Update));
  EXPECT_EQ(Started(), Addr(sym::Type1a10ControllerStart));
  W()->part.health = kT1[2] + 1;
  ClearCalls();
  Hit(1);
  EXPECT_EQ(WorkWord(9896), 1u);
  EXPECT_EQ(Started(), Addr(sym::Type1a10ControllerPhaseB));
  ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  // In this build the score is the second argument of the call, where the damage test on the
  // default build finds it in the third. The value is 1000 * (0 / 4 + 1) + 2 for row 0, column 2.
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0][1], 1002u);  // mode 2's phase-A word
}

}  // namespace
}  // namespace orvane::module
