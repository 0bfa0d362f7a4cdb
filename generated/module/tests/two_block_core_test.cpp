/*
 * Drives the core of a two-block enemy through its set-up, update, hit, request, watch and release
 * routines, and checks the words they leave in emulated memory. Init runs the set-up, which stores
 * a work area's address in the object; the other routines find the two block records, the flags
 * and the request record through that area. Tests overwrite single work or game words after Init
 * to reach a state, call one routine, then compare memory and the recorded calls. Table-driven
 * tests that need a new core for each row call Fresh before Init, while call logs run on across
 * rows and are compared by difference. The last part checks a burst of pieces thrown from one of
 * the core's elements, with its own doubles for the spawners.
 */
#include "generated/module/enemies/two_block_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/tests/block_core_fixture.h"

namespace orvane::module {
namespace twin_block_core_tests {

// Work-area offsets of the core.
constexpr uint32_t kBlock0 = 8740, kBlock1 = 8884;
// Offsets inside one block record, to be added to kBlock0 or kBlock1. The records lie 144 bytes
// apart (8884 - 8740), so kJoined at 136 still falls inside its own record. Word 0 of a record is
// the block's collision entry.
constexpr uint32_t kHealth = 100, kStart = 104, kThreshold = 108, kLatch = 112, kNoBlink = 116, kTint = 120,
                   kFlashes = 124, kJoined = 136;
// Offsets from the start of the work area, not from a block. kRequest begins a record of five
// words: the kind, then four words about the hitter, which are 0 when there is none.
constexpr uint32_t kDefeated = 9036, kStarted = 9040, kBlocked = 9044, kByDamage = 9048, kGaugeMax = 9052,
                   kLocked = 9060, kRequest = 9068;
// First of the element records, which are 84 bytes each: element 2 begins at 7484 + 168 = 7652.
constexpr uint32_t kElements = 7484;
// Byte offsets into the gauge block. SetWord takes a word index instead, so a use there divides by
// 4: slot 7 of the values is word 0x48 / 4 + 7 = 25.
constexpr uint32_t kGaugeMaxima = 0x28, kGaugeValues = 0x48, kGaugeHalves = 0x68, kGaugeFlag = 0x88;
// Byte offsets from the bullet manager's address, read through Bullets().
constexpr uint32_t kRequestValue = 296020, kRequestFlag = 296016;

// A two-block core over the fixture's set-up tables.
constexpr BlockCoreTables kTwinBlockCoreTables{{sym::TwinBlockCoreSetUpMode0, sym::TwinBlockCoreSetUpMode1,
                                                sym::TwinBlockCoreSetUpMode2, sym::TwinBlockCoreSetUpMode2Low},
                                               sym::TwinBlockCoreScores,
                                               sym::TwinBlockCoreHitAlt,
                                               24};
// Shorthands over block 0, which holds the hit points in most of these tests. They go through
// work_, so they are valid once Init has run.
class TwinBlockCoreTest : public BlockCoreTest {
 protected:
  TwinBlockCoreTest() : BlockCoreTest(kSelaRuzareraBuild, kTwinBlockCoreTables) {}

  // The set-up takes a work area and leaves its address in object word 2304. work_ has to be
  // loaded again after each set-up, or the helpers would read the area of an earlier core.
  void Init() {
    Call(sym::TwinBlockCoreInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  int32_t Health() { return static_cast<int32_t>(WorkWord(kBlock0 + kHealth)); }
  void SetHealth(int32_t h) { SetWorkWord(kBlock0 + kHealth, static_cast<uint32_t>(h)); }
  // Sends one hit straight to the callback. The result is 0 for the hit that begins the defeat and
  // 1 for other hits, including those that take nothing; a source of 0 stands for a hit without a
  // hitter.
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    return Call<uint32_t>(sym::TwinBlockCoreHitAlt, HitRecordOf(damage, source), 0u, object_);
  }
  uint32_t Bullets(uint32_t offset) { return Peek<uint32_t>(WordAt(sym::BulletManagerPtr) + offset); }
};

TEST_F(TwinBlockCoreTest, SetsUpItsBlocksNodesTasksElementsAndGauge) {
  // These globals get non-zero values first, so that the zeros expected after Init show that the
  // set-up cleared them.
  SetWord(sym::FourArmFigureDrawHandle, 5);
  SetWord(sym::AssemblyHandleWords, 6, kAssembly5OverlayHandle);
  SetWord(sym::BreakUpSignal, 9);
  SetWord(sym::GaugeBlock, 33, kGaugeValues / 4 + 7);
  Poke<uint16_t>(Addr(sym::GaugeBlock) + kGaugeHalves + 14, 3);
  // Positions are 16.16 fixed point, so this offset is 8 pixels and the expected x is 120 - 8 =
  // 112, or 0x700000.
  SetGameWord(kSelaRuzareraBuild.layer_x_offsets, 0x80000);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::TwinBlockCoreInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TwinBlockCoreUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::TwinBlockCoreRelease));
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 40u);
  EXPECT_EQ(WordAt(sym::FourArmFigureDrawHandle), 0u);
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly5OverlayHandle), 0u);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 0u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(4), game_block_);
  // Work word 24 points at the task manager taken by the set-up, and the manager's word 5824
  // receives the watch routine. Work word 24 stays 0 when no manager is free.
  EXPECT_EQ(Peek<uint32_t>(WorkWord(24) + 5824), Addr(sym::TwinBlockCoreWatch));
  EXPECT_EQ(Tasks5(),
            (std::vector<uint32_t>{Addr(sym::TwinBlockCoreControllerStart), Addr(sym::TwinBlockCoreBehaviourStart)}));
  // x = 120 less the first layer's offset, y = -128, in every history pair.
  EXPECT_EQ(WorkWord(8), 0x700000u);
  // -128 pixels is -128 * 65536, which an unsigned word shows as 0xFF800000.
  EXPECT_EQ(WorkWord(12), 0xFF800000u);
  // Pair 71 sits at 8156 + 568 = 8724, shortly before the first block record at 8740, so this
  // looks at the far end of the history.
  EXPECT_EQ(WorkWord(8156 + 8 * 71), 0x700000u);
  EXPECT_EQ(WorkWord(8156 + 8 * 71 + 4), 0xFF800000u);
  EXPECT_EQ(WorkWord(16), 16u);
  EXPECT_EQ(WorkWord(32), 0u);
  // The task records' first words.
  EXPECT_EQ(WorkWord(120), 256u);
  // Task records are 288 bytes apart: 120, 408, 696, 984 and so on.
  EXPECT_EQ(WorkWord(408), 256u);
  EXPECT_EQ(WorkWord(696), 300u);
  EXPECT_EQ(WorkWord(984), 344u);
  EXPECT_EQ(WorkWord(984 + 288 * 9), 344u);
  // One record past the run of 344s, at 984 + 2880 = 3864. A set-up loop that ran one step too far
  // would leave a value here.
  EXPECT_EQ(WorkWord(984 + 288 * 10), 0u);
  // The element records, the course.
  const uint32_t values[] = {512, 0, 0, 512};
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(WorkWord(kElements + 84 * k), values[k]) << k;
  for (uint32_t k = 4; k < 7; ++k) EXPECT_EQ(WorkWord(kElements + 84 * k + 48), 256u) << k;
  EXPECT_EQ(WorkWord(kElements + 84 * 6 + 72), 1u);
  EXPECT_EQ(WorkWord(kElements + 84 * 5 + 72), 0u);
  // Words 56 and 60 are the same pair that TwinBlockCoreSetCourse writes; the starting angle of
  // 256 is the middle of its range.
  EXPECT_EQ(WorkWord(56), 256u);
  EXPECT_EQ(WorkWord(60), 4u);
  // Mode 0's hit points on block 0, whose joined warning keeps the gauge's quarter.
  EXPECT_EQ(Health(), 40000);
  EXPECT_EQ(WorkWord(kBlock0 + kStart), 40000u);
  EXPECT_EQ(WorkWord(kBlock0 + kJoined), 1u);
  // A joined block takes its warning level from the gauge: 63104 / 4 = 15776, not 40000 / 4 =
  // 10000 from its own hit points.
  EXPECT_EQ(WorkWord(kBlock0 + kThreshold), 63104u / 4);
  EXPECT_EQ(WorkWord(kGaugeMax), 63104u);
  EXPECT_EQ(WorkWord(kBlock0 + kTint), 0x808080u);
  EXPECT_EQ(WorkWord(kBlock1 + kTint), 0x808080u);
  // The group of kind 1: owner, hit routine, nodes from their entries.
  EXPECT_EQ(kinds_, std::vector<uint32_t>{1});
  ExpectMode0Group(kBlock0, kBlock1);
  // The gauge cleared, its flag left alone.
  EXPECT_EQ(Gauge(kGaugeValues + 4 * 7), 0u);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::GaugeBlock) + kGaugeHalves + 14), 0u);
  EXPECT_EQ(Gauge(kGaugeFlag), 0u);
}

TEST_F(TwinBlockCoreTest, EachModeTakesItsTableAndGauge) {
  struct Case {
    uint32_t mode;
    uint8_t state_byte;
    uint32_t block;
    int32_t health, gauge;
  };
  // Mode 2 has two tables, chosen by the byte at game offset 144: 1 gives 20000 hit points and 0
  // gives 10000, each with its own gauge maximum. In the second row the hit points go to block 1
  // instead of block 0.
  const Case cases[] = {
      {0, 1, kBlock0, 40000, 63104}, {1, 1, kBlock1, 30000, 70528}, {2, 1, kBlock0, 20000, 89088},
      {2, 0, kBlock0, 10000, 70528}, {5, 1, kBlock0, 40000, 63104},  // as mode 0
  };
  for (const Case& k : cases) {
    // The byte is part of the trace number, which tells the two mode 2 rows apart as 21 and 20.
    SCOPED_TRACE(k.mode * 10 + k.state_byte);
    Fresh();
    SetGameWord(84, k.mode);
    Poke<uint8_t>(game_block_ + 144, k.state_byte);
    Init();
    // The mode is stored as read, even without a table of its own: mode 5 plays with mode 0's
    // numbers, yet this word holds 5.
    EXPECT_EQ(WorkWord(28), k.mode);
    EXPECT_EQ(WorkWord(k.block + kHealth), static_cast<uint32_t>(k.health));
    EXPECT_EQ(WorkWord(kGaugeMax), static_cast<uint32_t>(k.gauge));
    EXPECT_EQ(WorkWord(kBlock0 + kThreshold), static_cast<uint32_t>(k.gauge / 4));
    // A block that is not joined warns below its own quarter.
    if (k.block == kBlock1) {
      // In mode 1 that is 30000 / 4 = 7500 for block 1, while block 0 still gets the gauge's
      // quarter, 70528 / 4 = 17632.
      EXPECT_EQ(WorkWord(kBlock1 + kThreshold), static_cast<uint32_t>(k.health / 4));
    }
    EXPECT_NE(Entry(k.block), 0u);
    // The gauge maximum reaches the gauge block through the update, so one update has to run
    // before it is compared.
    Call(sym::TwinBlockCoreUpdate, object_);
    EXPECT_EQ(Gauge(kGaugeMaxima), static_cast<uint32_t>(k.gauge));
  }
}

// What the set-up does without what it needs: no work area (the object
// goes, nothing installed), a table row naming a block the core lacks
// (skipped), nodes naming blocks or slots it lacks, no collision group (played without one), no task manager (no
// task started, none ended).
TEST_F(TwinBlockCoreTest, ASetUpWithoutWhatItNeedsWritesNothingItCannot) {
  Fresh();
  // Marks the whole block map as taken, so the set-up's request for a work area fails.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  // Called directly, since Init would load work_ from object word 2304, which stays 0 here.
  Call(sym::TwinBlockCoreInit, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);

  Fresh();
  SetTable(sym::TwinBlockCoreSetUpMode0, 7, 40000);
  Init();
  EXPECT_EQ(Health(), 0);
  EXPECT_EQ(WorkWord(kBlock1 + kHealth), 0u);
  EXPECT_EQ(Entry(kBlock0), 0u);
  EXPECT_EQ(Entry(kBlock1), 0u);
  EXPECT_TRUE(kinds_.empty());
  // The gauge maximum goes by the mode and does not depend on a usable table row.
  EXPECT_EQ(WorkWord(kGaugeMax), 63104u);

  // Nodes naming a block or a slot the core lacks are laid out but follow
  // no position.
  Fresh();
  SetTable(sym::TwinBlockCoreSetUpMode0, 0, 40000);
  // Each node breaks one bound: node 0 names block 2 where only 0 and 1 exist, and node 1 names
  // block 0 but slot 12. Node word 60, the link to a position, must then stay 0.
  SetNode(0, 2, 3, 0x11, 4);
  SetNode(1, 0, 12, 0x12, 4);
  Init();
  EXPECT_EQ(Peek<uint32_t>(Node(kBlock0, 0) + 60), 0u);
  EXPECT_EQ(Peek<uint32_t>(Node(kBlock0, 1) + 60), 0u);
  EXPECT_EQ(Peek<uint32_t>(Node(kBlock0, 1) + 24), 0x12u);

  Fresh();
  SetTable(sym::TwinBlockCoreSetUpMode0, 0, 40000);
  list_full_ = true;
  Init();
  EXPECT_EQ(Entry(kBlock0), 0u);
  // Update, switch-on and release all meet a block whose entry is 0. Each must pass over it, and
  // the release must not queue the 0 for removal.
  Call(sym::TwinBlockCoreUpdate, object_);
  Call(sym::UnitAccessorB, object_, 1u);
  Call(sym::TwinBlockCoreRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  // Hit points live in the work area, not in the collision group, so a hit still counts: 40000 -
  // 100 = 39900.
  EXPECT_EQ(Hit(100), 1u);
  EXPECT_EQ(Health(), 40000 - 100);

  list_full_ = false;
  Fresh();
  // Sets the in-use mark of all ten task managers, 8848 bytes apart, so that the set-up finds none
  // free.
  for (uint32_t m = 0; m < 10; ++m) Poke<uint16_t>(Addr(sym::TaskManagerArray) + 8848 * m + 5828, 1);
  for (CodeSymbol s : {sym::StartTask5, sym::KillAllTasks5, sym::KillAllTasks20, sym::KillAllTasks30}) {
    RegisterRoutine(ThisImage(), s);
  }
  Init();
  EXPECT_EQ(WorkWord(24), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TwinBlockCoreUpdate));
  SetHealth(10);
  EXPECT_EQ(Hit(10, player_), 0u);  // the defeat starts and ends nothing either
  EXPECT_EQ(WorkWord(kDefeated), 1u);
  for (CodeSymbol s : {sym::StartTask5, sym::KillAllTasks5, sym::KillAllTasks20, sym::KillAllTasks30}) {
    EXPECT_TRUE(CallsOf(s).empty());
  }
}

TEST_F(TwinBlockCoreTest, HitsFollowTheDefeatRules) {
  struct Case {
    const char* name;
    uint32_t defeat_switch, locked, blocked, started;
    int32_t health, damage;
    int32_t health_after;
    bool defeated;
    uint32_t mode = 0, score = 1000;  // the score word of the mode at work +28
  };
  // The same 1000 points end differently by state. Damage of 1000 gives 0 and the defeat with the
  // switch on, but 512 and no defeat with it off. Damage of 1500 is cut to 0 when the defeat
  // begins, but leaves -500 while the core is blocked. A locked core, one already at 0 and one
  // whose defeat has started lose nothing.
  const Case cases[] = {
      {"a hit", 1, 0, 0, 0, 1000, 100, 900, false},
      {"a hit to exactly 0 in mode 3", 1, 0, 0, 0, 1000, 1000, 0, true, 3, 4000},
      {"a hit to exactly 0, switch off", 0, 0, 0, 0, 1000, 1000, 512, false},
      {"a hit to exactly 0", 1, 0, 0, 0, 1000, 1000, 0, true},
      {"a hit past 0", 1, 0, 0, 0, 1000, 1500, 0, true},
      {"locked takes nothing", 1, 1, 0, 0, 1000, 1500, 1000, false},
      {"blocked keeps the hit points", 1, 0, 1, 0, 1000, 1500, -500, false},
      {"no hit points left", 1, 0, 0, 0, 0, 100, 0, false},
      {"after the defeat began", 1, 0, 0, 1, 1000, 1500, 1000, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    Init();
    // The overrides come after Init because the set-up fills the work area itself and would undo
    // them.
    SetDefeatSwitch(k.defeat_switch);
    SetWorkWord(kLocked, k.locked);
    SetWorkWord(kBlocked, k.blocked);
    SetWorkWord(kStarted, k.started);
    // The score is looked up by the mode kept in work word 28, so changing that word alone selects
    // entry 3 of the score table, set to 4000 below.
    SetWorkWord(28, k.mode);
    SetWord(sym::TwinBlockCoreScores, 4000, 3);
    SetHealth(k.health);
    // The call log is not emptied between rows, so awards are counted from here.
    const size_t before = CallsOf(sym::AwardKillScore).size();
    const uint32_t hit = HitRecordOf(k.damage, player_);
    EXPECT_EQ(Call<uint32_t>(sym::TwinBlockCoreHitAlt, hit, 0u, object_), k.defeated ? 0u : 1u);
    // The latch is set in each row, also where the hit takes no points, so it marks contact and
    // not damage.
    EXPECT_EQ(WorkWord(kBlock0 + kLatch), 1u);
    EXPECT_EQ(Health(), k.health_after);
    EXPECT_EQ(WorkWord(kDefeated), k.defeated ? 1u : 0u);
    EXPECT_EQ(WorkWord(kByDamage), k.defeated ? 1u : 0u);
    const auto awards = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(awards.size() - before, k.defeated ? 1u : 0u);
    if (!k.defeated) continue;
    EXPECT_EQ(awards.back().r[0], object_);
    EXPECT_EQ(awards.back().r[1], hit);
    EXPECT_EQ(awards.back().r[2], k.score);
    // The request record and the object's hitter words.
    EXPECT_EQ(WorkWord(kRequest), 1u);
    // The hitter's words used here read as 0x1000 plus their own offset, so a value shows which
    // word was copied: 20, 164 or 176. The hitter's address stands between the first two.
    EXPECT_EQ(WorkWord(kRequest + 4), 0x1000u + 20);
    EXPECT_EQ(WorkWord(kRequest + 8), player_);
    EXPECT_EQ(WorkWord(kRequest + 12), 0x1000u + 164);
    EXPECT_EQ(WorkWord(kRequest + 16), 0x1000u + 176);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + 164);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + 176);
    EXPECT_EQ(WorkWord(kStarted), 1u);
    EXPECT_EQ(WorkWord(kBlock0 + kNoBlink), 1u);
    // Entry word 8 is the collision switch; 0 takes the block out of play.
    EXPECT_EQ(Peek<uint32_t>(Entry(kBlock0) + 8), 0u);
    // The controller and behaviour tasks started by Init are gone. They have to be ended before
    // the defeat task starts, or it would be ended with them.
    EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(sym::TwinBlockCoreDefeatStart)});
    // A later hit only marks the block.
    SetWorkWord(kBlock0 + kLatch, 0);
    EXPECT_EQ(Hit(5000, player_), 1u);
    EXPECT_EQ(WorkWord(kBlock0 + kLatch), 1u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), before + 1);
  }
}

// While blocked, 100 - 150 leaves -50 without a defeat. Once unblocked, the next hit finds no
// points left and returns early, so the value stays -50 instead of reaching -60 and no defeat
// follows.
TEST_F(TwinBlockCoreTest, HitPointsRunOutWhileBlockedStayOutOfPlay) {
  Init();
  SetHealth(100);
  SetWorkWord(kBlocked, 1);
  EXPECT_EQ(Hit(150), 1u);
  SetWorkWord(kBlocked, 0);
  EXPECT_EQ(Hit(10), 1u);
  EXPECT_EQ(Health(), -50);
  EXPECT_EQ(WorkWord(kDefeated), 0u);
  // Without a hitter the request carries no hitter words.
  SetHealth(10);
  EXPECT_EQ(Hit(10), 0u);
  // The loop begins at 4 because the request's first word holds its kind, which is set even
  // without a hitter.
  for (uint32_t w = 4; w < 20; w += 4) EXPECT_EQ(WorkWord(kRequest + w), 0u) << w;
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
}

// The tint of both blocks on one update: a flash on every second contact
// frame, and the warning that a joined block 0 writes on both, which block
// 1's own step then overwrites with its own tint; a block 1 without a
// collision group is passed over and keeps the warning.
TEST_F(TwinBlockCoreTest, TheUpdateTintsBothBlocksAndPublishesTheGauge) {
  struct Case {
    const char* name;
    uint32_t contact0, flashes0, frame;
    int32_t health0, health1;
    uint32_t tint0, tint1;
    bool group1 = true;
  };
  // The flash depends on the count before this contact is added: 0 keeps the plain tint, 1 gives
  // 0xC0C000. Contact bits count only inside the mask 0xC3F, which holds 0x1 and 0x400 but not
  // 0x40. The low-health warning shows on frame 0x10 and not on frame 0x2.
  const Case cases[] = {
      {"contact, even count", 0x1, 0, 0, 40000, 1000, 0x808080, 0x808080},
      {"contact, odd count", 0x400, 1, 0, 40000, 1000, 0xC0C000, 0x808080},
      {"contact outside the mask", 0x40, 1, 0, 40000, 1000, 0x808080, 0x808080},
      {"block 0 low, blink frame", 0, 0, 0x10, 100, 1000, 0xFF1010, 0x808080},
      {"block 0 low, other frame", 0, 0, 0x2, 100, 1000, 0x808080, 0x808080},
      {"block 1 low, blink frame", 0, 0, 0x10, 40000, 10, 0x808080, 0xFF1010},
      {"block 0 low, block 1 without a group", 0, 0, 0x10, 100, 1000, 0xFF1010, 0xFF1010, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    // Points mode 1's row at block 0, so block 0 holds the hit points under a gauge of 70528. Its
    // warning level is then 17632: 100 counts as low and 40000 does not.
    SetTable(sym::TwinBlockCoreSetUpMode1, 0, 40000);
    SetGameWord(84, 1);
    Init();
    // Block 1 gets a group of its own and a warning below 500.
    if (k.group1) SetWorkWord(kBlock1, NewHitArea(1));
    SetWorkWord(kBlock1 + kThreshold, 500);
    SetWorkWord(kBlock1 + kHealth, static_cast<uint32_t>(k.health1));
    SetHealth(k.health0);
    SetWorkWord(kBlock0 + kFlashes, k.flashes0);
    Poke<uint32_t>(Node(kBlock0, 1) + 20, k.contact0);
    SetWord(sym::StageFrameCounter, k.frame);
    Call(sym::TwinBlockCoreUpdate, object_);
    EXPECT_EQ(WorkWord(kBlock0 + kTint), k.tint0);
    EXPECT_EQ(WorkWord(kBlock1 + kTint), k.tint1);
    // The update uses up the contact word, also when its bits lie outside the mask.
    EXPECT_EQ(Peek<uint32_t>(Node(kBlock0, 1) + 20), 0u);
    EXPECT_EQ(WorkWord(kBlock0 + kFlashes), k.flashes0 + ((k.contact0 & 0xC3F) ? 1 : 0));
    EXPECT_EQ(Gauge(kGaugeMaxima), 70528u);
    EXPECT_EQ(Gauge(kGaugeValues), static_cast<uint32_t>(k.health0));
  }
  // A negative value shows as 0; after the defeat only the gauge is published.
  SetHealth(-7);
  SetWorkWord(kDefeated, 1);
  // A value that is none of the tints, so any write by the tint step would show.
  SetWorkWord(kBlock0 + kTint, 0x123);
  Call(sym::TwinBlockCoreUpdate, object_);
  EXPECT_EQ(Gauge(kGaugeValues), 0u);
  EXPECT_EQ(WorkWord(kBlock0 + kTint), 0x123u);
}

TEST_F(TwinBlockCoreTest, TheRequestCancelsBulletsByHowTheCoreEnded) {
  struct Case {
    const char* name;
    uint32_t kind, chain_word, mode;
    bool by_request;
    uint32_t value, flag;
  };
  // Kind 2 writes value 96 with a flag of all ones. A hitter's request goes through SetRequestWord
  // only with both a non-zero chain word and mode 1; if either is lacking, or the kind is 0, value
  // 304 is written directly with flag 0.
  const Case cases[] = {
      {"asked for", 2, 5, 1, false, 96, 0xFFFFFFFF},
      {"by a hitter in mode 1", 1, 5, 1, true, 0, 0},
      {"by a hitter without its chain word", 1, 0, 1, false, 304, 0},
      {"by a hitter in mode 2", 1, 5, 2, false, 304, 0},
      {"never filed", 0, 0, 1, false, 304, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    Init();
    // Set after Init, because the request reads the mode from the game block at the time of the
    // call and not the copy kept in work word 28.
    SetGameWord(84, k.mode);
    const uint32_t request = Words({k.kind, k.chain_word, player_, 0x1000u + 164, 0x1000u + 176});
    // Cleared for each row, so that a value left by the row before cannot pass for this one's.
    Poke<uint32_t>(WordAt(sym::BulletManagerPtr) + kRequestValue, 0);
    const auto before_requests = CallsOf(sym::SetRequestWord).size();
    const auto before_applied = CallsOf(sym::ApplyRequestWord).size();
    Call(sym::TwinBlockCoreRequest, request);
    const auto requests = CallsOf(sym::SetRequestWord);
    const auto applied = CallsOf(sym::ApplyRequestWord);
    ASSERT_EQ(requests.size() - before_requests, k.by_request ? 1u : 0u);
    ASSERT_EQ(applied.size() - before_applied, k.by_request ? 0u : 1u);
    if (k.by_request) {
      // The same 304 as in the direct case, here passed as an argument with the hitter, its chain
      // word and the record's last word; the record's fourth word is not passed.
      EXPECT_EQ(requests.back().r[0], 304u);
      EXPECT_EQ(requests.back().r[1], player_);
      EXPECT_EQ(requests.back().r[2], 5u);
      EXPECT_EQ(requests.back().r[3], 0x1000u + 176);
      continue;
    }
    EXPECT_EQ(Bullets(kRequestValue), k.value);
    EXPECT_EQ(Bullets(kRequestFlag), k.flag);
    EXPECT_EQ(applied.back().r[0], k.flag);
    EXPECT_EQ(applied.back().r[1], 0u);
  }
  // Without the bullet manager nothing is filed.
  SetWord(sym::BulletManagerPtr, 0);
  const auto before = CallsOf(sym::ApplyRequestWord).size();
  Call(sym::TwinBlockCoreRequest, Words({2, 0, 0, 0, 0}));
  EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), before);
}

TEST_F(TwinBlockCoreTest, TheWatchLetsALockedCoreLeaveAtItsCue) {
  struct Case {
    uint32_t locked;
    int32_t cue;
    bool leaves;
  };
  // A locked core stays at cue 173 and leaves at 174; an unlocked one stays even at 500. The cue
  // of -1 guards the signed reading: as an unsigned word it would be far above 174.
  const Case cases[] = {{0, 500, false}, {1, 173, false}, {1, 174, true}, {1, -1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cue);
    Fresh();
    Init();
    // Switches the block's entry on, so that the 0 expected after leaving is the watch's doing.
    Call(sym::UnitAccessorB, object_, 1u);
    SetWorkWord(kLocked, k.locked);
    SetGameWord(172, static_cast<uint32_t>(k.cue));
    Call(sym::TwinBlockCoreWatch, object_, WorkWord(24), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 112), k.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry(kBlock0) + 8), k.leaves ? 0u : 1u);
  }
}

TEST_F(TwinBlockCoreTest, TheReleaseHandsBackTheGroupsAndSwitchesOffWhatTheListCannotTake) {
  Init();
  const uint32_t entry0 = Entry(kBlock0);
  const uint32_t entry1 = NewHitArea(1);
  SetWorkWord(kBlock1, entry1);
  Call(sym::UnitAccessorB, object_, 1u);
  EXPECT_EQ(Peek<uint32_t>(entry1 + 8), 1u);
  // Leaves a single free place in the removal queue. Block 0's entry takes it, at the last index,
  // and block 1's finds the queue full; the count must stop at the capacity, and both entries must
  // end switched off.
  SetWord(sym::HitRemovalCount, Build().sprite_list_entries - 1);
  Call(sym::TwinBlockCoreRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), Build().sprite_list_entries);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, Build().sprite_list_entries - 1), entry0);
  EXPECT_EQ(Peek<uint32_t>(entry0 + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry1 + 8), 0u);  // not queued, but off
}

TEST_F(TwinBlockCoreTest, TheCourseKeepsItsAngleBetween192And320) {
  struct Case {
    uint32_t angle, stored;
  };
  // The angle is first wrapped to a circle of 512 and then held to the range. 600 becomes 88 and
  // so 192, where holding alone would give 320. 0xFFFFFF40 is -192, which wraps to 320 and is
  // kept.
  const Case cases[] = {{500, 320}, {100, 192}, {600, 192}, {256, 256}, {192, 192}, {320, 320}, {0xFFFFFF40, 320}};
  Init();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    Call(sym::TwinBlockCoreSetCourse, object_, k.angle, 9u);
    EXPECT_EQ(WorkWord(56), k.stored);
    EXPECT_EQ(WorkWord(60), 9u);
  }
}

// ---- piece burst --------------------------------------------------------------

// The burst over a synthetic piece table (entry i: kind 20 + i, value
// 0x12340000 + i, offsets (i, -i) pixels, speed 30 i, direction base i,
// look 5 i), with doubles of the pool-object ring and the debris pool.
class PieceBurstTest : public TwinBlockCoreTest {
 protected:
  PieceBurstTest() {
    UseGameSineTable();
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t e = Addr(sym::ElementPieceTable) + 36 * i;
      const int32_t px = static_cast<int32_t>(i) * 0x10000;
      for (const auto& [offset, value] :
           std::vector<std::pair<uint32_t, int32_t>>{{0, static_cast<int32_t>(20 + i)},
                                                     {4, static_cast<int32_t>(0x12340000 + i)},
                                                     {8, px},
                                                     {12, -px},
                                                     {16, static_cast<int32_t>(30 * i)},
                                                     {20, static_cast<int32_t>(i)},
                                                     {24, static_cast<int32_t>(5 * i)}}) {
        Poke<int32_t>(e + offset, value);
      }
    }
    // Four marks, one for each value of a draw masked with 3; the values differ so that a piece
    // shows which one it got.
    for (uint32_t i = 0; i < 4; ++i) SetWord(sym::ElementPieceMarks, 0x900 + i, i);
    RegisterRoutine(ThisImage(), sym::SpawnPoolObject, [this](PPCContext& c, uint8_t*) {
      // The creation words are shared by all spawns and overwritten by the next one, so they are
      // copied during the call.
      spawns_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), WordAt(sym::CreationWords, 0),
                         WordAt(sym::CreationWords, 2)});
      // The request has already been added, so its index is size - 1. The default of 99 refuses
      // nothing, as a burst asks for five pieces.
      const bool refuse = spawns_.size() == refused_piece_ + 1;
      // A refusal is stored as 0, which keeps pieces_[i] in step with spawns_[i].
      pieces_.push_back(refuse ? 0 : Alloc(176));
      c.r3 = pieces_.back();
    });
    RegisterRoutine(ThisImage(), sym::SpawnDebrisEntry, [this](PPCContext& c, uint8_t*) {
      debris_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), WordAt(sym::CreationWords, 0),
                         WordAt(sym::CreationWords, 2)});
      c.r3 = debris_full_ ? 0 : Alloc(40);
      // Starts the byte at 1, so that the 0 expected later must have been written by the burst.
      if (c.r3 != 0) Poke<uint8_t>(static_cast<uint32_t>(c.r3) + 24, 1);
      debris_entry_ = static_cast<uint32_t>(c.r3);
    });
  }
  struct Spawn {
    uint32_t kind, parameter, x, y;
  };
  std::vector<Spawn> spawns_, debris_;
  std::vector<uint32_t> pieces_;
  size_t refused_piece_ = 99;
  bool debris_full_ = false;
  uint32_t debris_entry_ = 0;
};

TEST_F(PieceBurstTest, ThrowsFivePiecesAndADebrisEntryBelowTheElement) {
  // The second pass refuses piece 1 and the debris entry. The other pieces and the number of
  // random draws must not change.
  for (size_t refused : {size_t{99}, size_t{1}}) {
    SCOPED_TRACE(refused);
    Fresh();
    Init();
    spawns_.clear();
    pieces_.clear();
    debris_.clear();
    refused_piece_ = refused;
    debris_full_ = refused != 99;
    const uint32_t element = work_ + kElements + 84 * 2;
    Poke<int32_t>(element + 12, 0x500000);
    // The element is at y = 48 pixels and the burst is expected at 52 (0x340000), four pixels
    // below it.
    Poke<int32_t>(element + 16, 0x300000);
    // The pieces' layers are expected around 40 + 3 = 43, with piece 0 one lower at 42.
    Poke<int32_t>(object_ + 168, 40);
    Poke<int32_t>(object_ + 184, 3);
    SetWorkWord(32, 0x66);
    SetWord(sym::RandomSeed, 0x2468ACE1);
    uint32_t seed = 0x2468ACE1;
    // Steps a copy of the seed alongside the burst. The expected values hold only if the burst
    // draws in the same order: direction, look bit, mark.
    auto draw = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 16;
    };
    Call(sym::PieceBurstAtElement, object_, 2u);

    ASSERT_EQ(spawns_.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const int32_t px = static_cast<int32_t>(i) * 0x10000;
      EXPECT_EQ(spawns_[i].kind, 20 + i);
      EXPECT_EQ(spawns_[i].parameter, i == 0 ? 42u : 43u);
      EXPECT_EQ(spawns_[i].x, static_cast<uint32_t>(0x500000 + px));
      EXPECT_EQ(spawns_[i].y, static_cast<uint32_t>(0x340000 - px));
      // Piece i turns by 8 * (i + 1) plus 0 to 16, so piece 2 flies at 24 to 40.
      const uint32_t direction = 8 * (i + 1) + draw() % 17;
      // Piece 0 makes no draw for its look. Drawing here regardless would shift all later values
      // by one.
      const uint32_t look_bit = i != 0 ? draw() & 1 : 0;
      const uint32_t mark = draw() & 3;
      const uint32_t p = pieces_[i];
      // Placed after the three draws, because a refused piece still uses up its share of the
      // random sequence.
      if (p == 0) continue;
      // The table speed of 30 * i is doubled and divided by 3, so piece 3 has 90 * 2 / 3 = 60.
      const int32_t speed = static_cast<int32_t>(60 * i) / 3;
      EXPECT_EQ(Peek<uint32_t>(p + 108), direction);
      EXPECT_EQ(Peek<int32_t>(p + 104), speed);
      EXPECT_EQ(Peek<int32_t>(p + 36), speed * GameSine(direction));
      // On a circle of 512 steps, 128 is a quarter turn, so this is the cosine part of the
      // velocity.
      EXPECT_EQ(Peek<int32_t>(p + 40), speed * GameSine(direction + 128));
      EXPECT_EQ(Peek<uint32_t>(p + 112), i != 0 ? 5 * i + 2 * look_bit : 0u);
      EXPECT_EQ(Peek<uint32_t>(p + 144), 0x66u);
      EXPECT_EQ(Peek<uint32_t>(p + 140), 112u);
      EXPECT_EQ(Peek<uint32_t>(p + 148), 0x900 + mark);
      EXPECT_EQ(Peek<uint32_t>(p + 100), i);  // the low half of the value word
    }
    // Fourteen draws in all, whatever the pool handed out.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    ASSERT_EQ(debris_.size(), 1u);
    EXPECT_EQ(debris_[0].kind, 16u);
    EXPECT_EQ(debris_[0].parameter, 11u);
    EXPECT_EQ(debris_[0].x, 0x500000u);
    EXPECT_EQ(debris_[0].y, 0x340000u);
    // The creation words still hold the last spawn's kind and layer, which shows that the debris
    // entry is asked for after the pieces.
    EXPECT_EQ(WordAt(sym::CreationWords, 4), 16u);
    EXPECT_EQ(WordAt(sym::CreationWords, 3), 11u);
    if (debris_entry_ != 0) {
      EXPECT_EQ(Peek<uint8_t>(debris_entry_ + 24), 0u);
    }
  }
}

}  // namespace twin_block_core_tests
}  // namespace orvane::module
