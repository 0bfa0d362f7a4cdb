/*
 * Drives the three-phase core directly, without the segment ring, and compares the words it leaves
 * in its work area, its object record and the globals, along with the calls the fixture has
 * recorded. The path under test runs from set-up to a loss of hit points by a hit, by handed-in
 * damage or by a timer, and on to the end of a phase, which files a request, blocks further damage
 * and starts the next task. Tests set the core up first and then overwrite words, since a new
 * set-up would replace them. They forget recorded calls just before the step they measure, so that
 * set-up's own calls are not counted. The parameterised suites at the end repeat the
 * layout-dependent reads for the builds in AllBuilds().
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/three_phase_core.h"
#include "generated/module/tests/killer_words.h"
#include "generated/module/tests/three_phase_fixture.h"

namespace orvane::module {
namespace {

using namespace core_words;

// Adds a shortcut into a chosen phase to the shared fixture. The build is a constructor argument
// so that the per-library suite below can derive from this class and pass its own, while the plain
// tests run on the default.
class ThreePhaseCoreTest : public ThreePhaseTest {
 protected:
  explicit ThreePhaseCoreTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ThreePhaseTest(build) {}
  // The core in phase p with hit points h, its tasks' calls forgotten.
  void CoreInPhase(uint32_t p, int32_t h) {
    // Set-up must come first because it writes the phase, timers and hit points that the next
    // lines replace. Earlier phases are marked over because a later phase's timer runs only once
    // the one before it has ended. ClearCalls comes last so that the opening task started by
    // set-up does not show up in Started().
    InitCore();
    SetCoreWord(kPhase, p);
    for (uint32_t q = 0; q < p; ++q) SetCoreWord(kPhaseOver + 4 * q, 1);
    SetHealth(h);
    ClearCalls();
  }
  uint32_t Task(CodeSymbol s) { return Addr(s); }
};

TEST_F(ThreePhaseCoreTest, SetsUpItsWorkAreaBlocksNodesAndFirstTask) {
  // These words are filled with 9 beforehand, so the zeros expected after set-up prove that it
  // wrote them. The gauge word, the gauge halfword, the record's words at +132 and +136 and
  // entry_word_ get distinct values for the same reason.
  for (DataSymbol s : {sym::FigureDrawTaskHandle, sym::FigureTintedTaskHandle, sym::FigureSatelliteTaskHandle,
                       sym::BreakUpSignal, sym::EnemyStartWordA, sym::EnemyDefeatWordB, sym::BulletBurstSignal}) {
    SetWord(s, 9);
  }
  // SetWord counts in words while kGaugeValues is a byte offset, hence the division by 4. Index
  // kGaugeValues / 4 + 7 is the word read back below as kGaugeValues + 28.
  SetWord(sym::GaugeBlock, 77, kGaugeValues / 4 + 7);
  Poke<uint16_t>(Addr(sym::GaugeBlock) + kGaugeHalves + 14, 3);
  Poke<uint32_t>(object_ + 132, 0xAAAA);
  Poke<uint32_t>(object_ + 136, 0xBBBB);
  entry_word_ = 0x5E;
  const uint32_t seed = Seed();
  InitCore();

  // Set-up has to publish the core, install its update and release entries in the record, and link
  // record and work area both ways. The tick is not installed in the record: it hangs on the task
  // manager whose address the core keeps at +36, which is also the manager the opening task is
  // started on.
  EXPECT_EQ(WordAt(sym::ThreePhaseCoreLive), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::ThreePhaseCoreInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::ThreePhaseCoreUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ThreePhaseCoreRelease));
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 120u);
  EXPECT_EQ(CoreWord(0), object_);
  EXPECT_EQ(CoreWord(4), game_block_);
  EXPECT_EQ(CoreWord(8), 0x500000u);
  EXPECT_EQ(CoreWord(12), 0x300000u);
  EXPECT_EQ(CoreWord(28), 16u);
  EXPECT_EQ(CoreWord(40), 0u);
  ASSERT_NE(CoreWord(36), 0u);
  EXPECT_EQ(Peek<uint32_t>(CoreWord(36) + 5824), Addr(sym::ThreePhaseCoreTick));
  EXPECT_EQ(Started(), (std::vector<uint32_t>{Task(sym::ThreePhaseCoreOpeningTask)}));
  EXPECT_EQ(CallsOf(sym::StartTask5)[0].r[0], CoreWord(36));
  EXPECT_EQ(CoreWord(34300), 0xAAAAu);
  EXPECT_EQ(CoreWord(34304), 0xBBBBu);
  // Pair 71 is the last one of the position table: 33724 + 8 * 72 = 34300, exactly where the words
  // copied from the record's +132 begin. Checking the last pair catches a fill that stops early,
  // and the two copied words catch one that runs over.
  EXPECT_EQ(CoreWord(33724 + 8 * 71), 0x500000u);
  EXPECT_EQ(CoreWord(33724 + 8 * 71 + 4), 0x300000u);
  for (DataSymbol s : {sym::FigureDrawTaskHandle, sym::FigureTintedTaskHandle, sym::FigureSatelliteTaskHandle,
                       sym::BreakUpSignal, sym::EnemyStartWordA, sym::EnemyDefeatWordB, sym::BulletBurstSignal}) {
    EXPECT_EQ(WordAt(s), 0u);
  }

  // The task tables.
  struct Word {
    uint32_t offset, value;
  };
  // Rows with a multiplied stride look at a late entry of a table as well as its start, so a wrong
  // stride or a wrong step shows up as a wrong value. For example, 472 + 48 * 8 = 856 must hold
  // 608, which is 352 more than entry 0.
  const Word words[] = {
      {472, 256},
      {472 + 48 * 8, 608},
      {472 + 804, 300},
      {472 + 804 + 48 * 8, 652},
      {1856, 256},
      {1860 + 2216 * 7, 389},
      {3100, 256},
      {3100 + 2216 * 7 + 48 * 15, 428},
      {19576, 256},
      {19576 + 288 * 23, 652},
      {19576 + 288 * 29, 0},
      {19576 + 288 * 32, 0},
      {19576 + 288 * 34, 316},
      {30468, 7},
      {31612, 2},
      {164, 256},
      {168, 1},
      {968, 256},
      {972, 1},
      {1684, 256},
      {33068, 304},
      {33072, 304},
      {33156, 208},
      {33160, 208},
  };
  // CoreWord takes a byte offset into the work area; the trace prints that offset, since the rows
  // carry no names.
  for (const Word& w : words) {
    SCOPED_TRACE(w.offset);
    EXPECT_EQ(CoreWord(w.offset), w.value);
  }
  // Four picks of 0 to 5, then the random bit, from the one generator.
  uint32_t s = seed;
  // Draw advances s, so the order of these expectations is the order in which set-up must consume
  // the generator: four picks stored 88 bytes apart, then the bit. The seed comparison after them
  // fails if set-up draws once more or once less.
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(CoreWord(32668 + 88 * k), Draw(s, 5));
  EXPECT_EQ(CoreWord(kRandomBit), Draw(s, 1));
  EXPECT_EQ(Seed(), s);

  // Hit points in three shares; block 0 is joined and warns below share 2 / 4.
  EXPECT_EQ(CoreWord(kT1), static_cast<uint32_t>(kTotal0 - kShare0));
  EXPECT_EQ(CoreWord(kT2), static_cast<uint32_t>(kShare2));
  EXPECT_EQ(CoreWord(kShares), static_cast<uint32_t>(kShare0));
  EXPECT_EQ(CoreWord(kShares + 8), static_cast<uint32_t>(kShare2));
  EXPECT_EQ(Health(), kTotal0);
  EXPECT_EQ(BlockWord(0, kStart), static_cast<uint32_t>(kTotal0));
  EXPECT_EQ(BlockWord(0, kThreshold), 31088u);
  EXPECT_EQ(BlockWord(0, kJoined), 1u);
  for (uint32_t b = 0; b < 5; ++b) EXPECT_EQ(BlockWord(b, kTint), 0x808080u);
  // Gives 600, 500 and 400 for phases 0, 1 and 2.
  for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(CoreWord(kTimers + 4 * p), 600 - 100 * p);
  EXPECT_EQ(Gauge(kGaugeValues + 28), 0u);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::GaugeBlock) + kGaugeHalves + 14), 0u);
  EXPECT_EQ(Gauge(kGaugeFlag), 0u);

  // Block 0's group of kind 1 with the table's nodes; nodes 1 to 4 start hidden.
  ASSERT_EQ(groups_.size(), 1u);
  EXPECT_EQ(groups_[0].nodes, 6u);
  EXPECT_EQ(groups_[0].kind, 1u);
  const uint32_t e = Entry();
  ASSERT_NE(e, 0u);
  EXPECT_EQ(Peek<uint32_t>(e + 36), object_);
  EXPECT_EQ(Peek<uint32_t>(e + 32), Addr(sym::ThreePhaseCoreHitAlt));
  // The expected values grow with k, so a node filled from another row of the table is noticed.
  // The word at +60 is a pointer into the work area, to anchor slot k of block 0: blocks start at
  // kBlocks, and slots of 8 bytes follow the block's first word.
  for (uint32_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const uint32_t node = Node(e, k);
    EXPECT_EQ(Peek<uint32_t>(node + 8), (k >= 1 && k <= 4) ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(node + 24), 0x10 + k);
    EXPECT_EQ(Peek<int32_t>(node + 32), static_cast<int32_t>(4 + k));
    EXPECT_EQ(Peek<int32_t>(node + 44), static_cast<int32_t>(7 + k));
    EXPECT_EQ(Peek<uint32_t>(node + 48), 0x70 + k);
    EXPECT_EQ(Peek<uint32_t>(node + 52), 0x50000 + k);
    EXPECT_EQ(Peek<uint32_t>(node + 56), 0x60000 + k);
    EXPECT_EQ(Peek<uint32_t>(node + 60), core_work_ + kBlocks + 4 + 8 * k);
    EXPECT_EQ(Peek<uint32_t>(node + 64), 0x5Eu);
  }
}

TEST_F(ThreePhaseCoreTest, EachModeTakesItsSharesAndTable) {
  struct Case {
    uint32_t mode;
    int32_t share0, share1, share2, total;
  };
  // Modes 3 and 9 expect the numbers of mode 0, so a mode without shares of its own falls back to
  // those. For mode 1, T1 = 619904 - 211584 = 408320, T2 = 144768 and the threshold is 144768 / 4
  // = 36192.
  const Case cases[] = {
      {0, 179104, 163328, 124352, 466784}, {1, 211584, 263552, 144768, 619904}, {2, 224576, 259840, 146624, 631040},
      {3, 179104, 163328, 124352, 466784}, {9, 179104, 163328, 124352, 466784},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    InitCore(k.mode);
    EXPECT_EQ(CoreWord(40), k.mode);
    EXPECT_EQ(static_cast<int32_t>(CoreWord(kT1)), k.total - k.share0);
    EXPECT_EQ(static_cast<int32_t>(CoreWord(kT2)), k.share2);
    for (uint32_t p = 0; p < 3; ++p) {
      EXPECT_EQ(static_cast<int32_t>(CoreWord(kShares + 4 * p)), (&k.share0)[p]);
    }
    EXPECT_EQ(Health(), k.total);  // the mode's own table
    EXPECT_EQ(static_cast<int32_t>(BlockWord(0, kThreshold)), k.share2 / 4);
  }
}

TEST_F(ThreePhaseCoreTest, AnotherBlockOfTheTableWarnsBelowAQuarterOfItsOwn) {
  // The hit points are put on block 3 and the nodes are attached to it too. Its threshold is 1000
  // / 4 = 250, whereas block 0 keeps the one derived from share 2, even though this table gives it
  // no group.
  SetTable(sym::ThreePhaseCoreSetUpMode0, 3, 1000);
  for (uint32_t k = 0; k < kSetUpNodes; ++k) SetNode(k, 3, k, 1, 1);
  InitCore();
  EXPECT_EQ(BlockWord(3, kHealth), 1000u);
  EXPECT_EQ(BlockWord(3, kThreshold), 250u);
  EXPECT_EQ(BlockWord(0, kThreshold), 31088u);
  EXPECT_NE(Entry(3), 0u);
  // Node 2 points at slot 2 of block 3. The full address is kBlocks + 144 * block + 4 + 8 * slot,
  // so the block stride enters here, which block 0 alone could not show.
  EXPECT_EQ(Peek<uint32_t>(Node(Entry(3), 2) + 60), core_work_ + kBlocks + 144 * 3 + 4 + 8 * 2);
  // Without a group on block 0 nothing is hidden.
  EXPECT_EQ(Peek<uint32_t>(Node(Entry(3), 2) + 8), 1u);
}

// What the set-up does without what it needs: no work area (the record is
// enlisted, nothing written), a table naming a block the core lacks or node
// rows naming anchors it lacks, a full collision list, a group with fewer
// nodes than the hide and reshape routines reach, no task manager.
TEST_F(ThreePhaseCoreTest, ASetUpWithoutWhatItNeedsWritesNothingItCannot) {
  Fresh();
  // Marking the whole map as taken leaves no work area to hand out. The record must then be
  // flagged at +112, with no release entry and no live core, because both would lead later calls
  // to a work area that does not exist.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Call(sym::ThreePhaseCoreInit, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_EQ(WordAt(sym::ThreePhaseCoreLive), 0u);
  EXPECT_TRUE(Started().empty());

  // Blocks run from 0 to 4, so 5 is the first number out of range. No block gets hit points or a
  // group, and the reshape call after it has to return without a group to work on.
  SetTable(sym::ThreePhaseCoreSetUpMode0, 5, 1000);
  InitCore();
  EXPECT_EQ(Health(), 0);
  EXPECT_TRUE(groups_.empty());
  for (uint32_t b = 0; b < 5; ++b) EXPECT_EQ(Entry(b), 0u);
  Call(sym::ThreePhaseCoreReshape, object_);

  SetTable(sym::ThreePhaseCoreSetUpMode0, 0, kTotal0);
  // Nodes 1 and 2 name an anchor that does not exist, so their pointer must stay 0. Node 3 is
  // checked as well, to show that a refused row does not stop or shift the rows after it.
  SetNode(1, 7, 0, 1, 1);   // no block 7
  SetNode(2, 0, 12, 1, 1);  // no slot 12
  InitCore();
  EXPECT_EQ(Peek<uint32_t>(Node(Entry(), 1) + 60), 0u);
  EXPECT_EQ(Peek<uint32_t>(Node(Entry(), 2) + 60), 0u);
  EXPECT_EQ(Peek<uint32_t>(Node(Entry(), 3) + 60), core_work_ + kBlocks + 4 + 8 * 3);

  // With three nodes, 0 to 2, hiding reaches nodes 1 and 2 and must stop there. Reshaping sets
  // node 0, whose upper extent becomes 69, and has to pass over node 5, which this group lacks.
  // The cap is put back to 64 so that the next cases get full groups.
  node_cap_ = 3;
  InitCore();
  EXPECT_EQ(Peek<uint32_t>(Node(Entry(), 1) + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(Node(Entry(), 2) + 8), 0u);
  Call(sym::ThreePhaseCoreReshape, object_);
  EXPECT_EQ(Peek<int32_t>(Node(Entry(), 0) + 44), 69);
  node_cap_ = 64;

  // Without a collision entry block 0 holds 0. Reshape, the accessor and release must each cope
  // with that, and release must not queue anything, which the removal count of 0 shows.
  list_full_ = true;
  InitCore();
  EXPECT_EQ(Entry(), 0u);
  Call(sym::ThreePhaseCoreReshape, object_);
  Call(sym::UnitAccessorC, object_, 1u);
  Call(sym::ThreePhaseCoreRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  list_full_ = false;

  Fresh();
  // Marks ten task managers, 8848 bytes apart, as taken. The marks follow Fresh() because it would
  // reset them. The core then keeps 0 at +36, and ending a phase must still advance the phase word
  // while skipping both the killing and the starting of tasks.
  for (uint32_t m = 0; m < 10; ++m) Poke<uint16_t>(Addr(sym::TaskManagerArray) + 8848 * m + 5828, 1);
  ClearCalls();
  InitCore(0, false);
  EXPECT_EQ(CoreWord(36), 0u);
  EXPECT_TRUE(Started().empty());
  SetHealth(static_cast<int32_t>(CoreWord(kT1)) + 1);
  EXPECT_EQ(HitCore(1, player_), 1u);  // the phase ends, but no task is ended or started
  EXPECT_EQ(CoreWord(kPhase), 1u);
  EXPECT_TRUE(Started().empty());
  EXPECT_TRUE(CallsOf(sym::KillAllTasks5).empty());
}

TEST_F(ThreePhaseCoreTest, SwitchesReshapesAndReleasesBlockZerosNodes) {
  entry_word_ = 0x99;
  InitCore();
  const uint32_t e = Entry();
  Call(sym::ThreePhaseCoreReshape, object_);
  struct Shape {
    uint32_t node;
    int32_t offset_y, right, left, down, up;
  };
  // Only nodes 0 and 5 are reshaped. Node 5 is moved by -0x300000, which is -48 in 16.16 fixed
  // point. The word at +64 must survive the new shape, and node 1 still has the 4 + 1 = 5 that the
  // table gave it.
  for (const Shape& s : {Shape{0, 0, 48, 48, 21, 69}, Shape{5, -0x300000, 72, 72, 21, 32}}) {
    SCOPED_TRACE(s.node);
    const uint32_t n = Node(e, s.node);
    EXPECT_EQ(Peek<int32_t>(n + 52), 0);
    EXPECT_EQ(Peek<int32_t>(n + 56), s.offset_y);
    EXPECT_EQ(Peek<int32_t>(n + 32), s.right);
    EXPECT_EQ(Peek<int32_t>(n + 36), s.left);
    EXPECT_EQ(Peek<int32_t>(n + 40), s.down);
    EXPECT_EQ(Peek<int32_t>(n + 44), s.up);
    EXPECT_EQ(Peek<uint32_t>(n + 64), 0x99u);
  }
  EXPECT_EQ(Peek<int32_t>(Node(e, 1) + 32), 5);  // the other nodes keep their shape

  // Four more blocks with groups: the accessor switches all five.
  std::vector<uint32_t> entries{e};
  for (uint32_t b = 1; b < 5; ++b) {
    entries.push_back(NewHitArea(1));
    SetCoreWord(kBlocks + kBlockSize * b, entries.back());
  }
  SetCoreWord(kBlocks + kBlockSize * 2, 0);  // block 2 has none
  // The order 0, then 1 tests both directions and leaves the groups switched on, so that the zeros
  // expected after release can come only from release.
  for (uint32_t v : {0u, 1u}) {
    Call(sym::UnitAccessorC, object_, v);
    for (uint32_t b : {0u, 1u, 3u, 4u}) EXPECT_EQ(Peek<uint32_t>(entries[b] + 8), v);
  }
  // The release list has room for two: the others are switched off all the same.
  SetWord(sym::HitRemovalCount, Build().sprite_list_entries - 2);
  Call(sym::ThreePhaseCoreRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), Build().sprite_list_entries);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, Build().sprite_list_entries - 2), entries[0]);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, Build().sprite_list_entries - 1), entries[1]);
  for (uint32_t b : {0u, 1u, 3u, 4u}) EXPECT_EQ(Peek<uint32_t>(entries[b] + 8), 0u);
  EXPECT_EQ(WordAt(sym::ThreePhaseCoreLive), 0u);
}

TEST_F(ThreePhaseCoreTest, TheQueryGivesTheLiveCoresSignal) {
  EXPECT_EQ(Call<uint32_t>(sym::ThreePhaseCoreQuery), 0u);
  InitCore();
  // A nonzero signal separates a real read from the 0 that the query gives without a live core.
  // After release the result is 0 again because the live pointer has been cleared.
  SetCoreWord(kSignal, 0x2A);
  EXPECT_EQ(Call<uint32_t>(sym::ThreePhaseCoreQuery), 0x2Au);
  Call(sym::ThreePhaseCoreRelease, object_);
  EXPECT_EQ(Call<uint32_t>(sym::ThreePhaseCoreQuery), 0u);
}

TEST_F(ThreePhaseCoreTest, HitsEndOnePhaseAtATimeAndTheLastOnlyWithTheDefeatSwitch) {
  const int32_t t1 = kTotal0 - kShare0, t2 = kShare2;
  struct Case {
    const char* name;
    uint32_t phase;
    int32_t health, damage;
    uint32_t phase_change, defeat_switch;
    uint32_t result;
    int32_t health_after;
    uint32_t phase_after, ended;  // ended: the phase k that ended, 0 none
  };
  // A phase never gives up more than its own hit points. In the row past T2, 287690 - 287680
  // leaves 10, far below T2, but health is held at T1 and only phase 0 ends. With the defeat
  // switch off, 10 - 20 does not defeat the core: health is set to 512 and phase 2 goes on. During
  // a phase change, or with no hit points left, the damage has no effect.
  const Case cases[] = {
      {"above T1", 0, t1 + 10, 5, 0, 1, 1, t1 + 5, 0, 0},
      {"reaches T1", 0, t1 + 10, 10, 0, 1, 1, t1, 1, 1},
      {"past T2 in one hit", 0, t1 + 10, t1, 0, 1, 1, t1, 1, 1},
      {"phase 1 reaches T2", 1, t2 + 1, 1, 0, 1, 1, t2, 2, 2},
      {"phase 1 above T2", 1, t2 + 2, 1, 0, 1, 1, t2 + 1, 1, 0},
      {"last phase, switch 0", 2, 10, 20, 0, 0, 1, 512, 2, 0},
      {"last phase ends", 2, 10, 10, 0, 1, 0, 0, 2, 3},
      {"during a phase change", 0, t1 + 10, 100, 1, 1, 1, t1 + 10, 0, 0},
      {"no hit points left", 2, 0, 100, 0, 1, 1, 0, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // EnemyDefeatWord is global and stays 1 after a defeat, so it is cleared for each row. The
    // phase-change word is written after CoreInPhase because set-up runs inside it.
    SetDefeatSwitch(k.defeat_switch);
    SetWord(sym::EnemyDefeatWord, 0);
    CoreInPhase(k.phase, k.health);
    SetCoreWord(kPhaseChange, k.phase_change);
    // The result is 0 only for the hit that defeats the core; a dropped hit still returns 1. The
    // latch is set in all rows, including those where the damage is ignored.
    EXPECT_EQ(HitCore(k.damage, player_), k.result);
    EXPECT_EQ(BlockWord(0, kLatch), 1u);
    EXPECT_EQ(Health(), k.health_after);
    EXPECT_EQ(CoreWord(kPhase), k.phase_after);
    EXPECT_EQ(CoreWord(kPhaseEnded), k.ended ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::StopSlot0AndFlagEntries).size(), k.ended == 3 ? 2u : 0u);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), k.ended == 3 ? 1u : 0u);
    if (k.ended == 0) {
      EXPECT_TRUE(Started().empty());
      continue;
    }
    // Indexed by ended - 1: the end of phase 0 starts the second task, the end of phase 1 the
    // third and the end of phase 2 the defeat task. The running tasks of all three pools are
    // killed once each.
    const CodeSymbol next[] = {sym::ThreePhaseCoreSecondTask, sym::ThreePhaseCoreThirdTask,
                               sym::ThreePhaseCoreDefeatTask};
    EXPECT_EQ(Started(), (std::vector<uint32_t>{Addr(next[k.ended - 1])}));
    for (CodeSymbol s : {sym::KillAllTasks30, sym::KillAllTasks5, sym::KillAllTasks20}) {
      EXPECT_EQ(CallsOf(s).size(), 1u);
    }
    EXPECT_EQ(CoreWord(kPhaseChange), 1u);
    EXPECT_EQ(CoreWord(kPhaseOver + 4 * (k.ended - 1)), 1u);
    // The request of the phase names the hitter; so do the record's words.
    const uint32_t r = k.ended - 1;
    // Word 0 tells how the phase ended: 1 for a hit, 2 for a timer. The others are the hitter's
    // word at +20, the hitter itself and its words at +164 and +176. The player's words hold
    // 0x1000 plus their offset, so 0x10A4 is recognisable as the word at +164.
    EXPECT_EQ(Request(r, 0), 1u);
    EXPECT_EQ(Request(r, 1), 0x1014u);
    EXPECT_EQ(Request(r, 2), player_);
    EXPECT_EQ(Request(r, 3), 0x10A4u);
    EXPECT_EQ(Request(r, 4), 0x10B0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x10A4u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x10B0u);
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].r[0], object_);
    // The points are 1000 per phase number plus 100 times the bonus word, and mode 0 adds nothing.
    // For the first phase this is 1000 + 4256 * 100 = 426600.
    EXPECT_EQ(score[0].r[2], 1000u * k.ended + 0x10A0 * 100);  // stage 0: the hitter's +160 bonus
    if (k.ended == 3) {
      EXPECT_EQ(CoreWord(kDefeated), 1u);
      EXPECT_EQ(BlockWord(0, kNoBlink), 1u);
      EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    }
  }
}

// The phase's request and the record keep the hitter's words where each
// library's player record keeps them.
class ThreePhaseCoreLibraryTest : public ThreePhaseCoreTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ThreePhaseCoreLibraryTest() : ThreePhaseCoreTest(*GetParam()) {}
};

TEST_P(ThreePhaseCoreLibraryTest, APhaseEndedByAHitKeepsTheHittersWordsOfItsLibrary) {
  const KillerWordsRow& row = KillerWordsOf(GetParam());
  // Plants 0x1000 plus the offset at each place where some library keeps one of these words, so a
  // read from another library's place gives a different number rather than a chance match.
  for (uint32_t w : kKillerWordOffsets) Poke<uint32_t>(player_ + w, 0x1000 + w);
  CoreInPhase(0, kTotal0 - kShare0 + 10);
  HitCore(10, player_);
  ASSERT_EQ(CoreWord(kPhase), 1u);
  // The word at +20 is expected at the same place in all libraries; only the last two words come
  // from the row.
  EXPECT_EQ(Request(0, 1), 0x1014u);
  EXPECT_EQ(Request(0, 2), player_);
  EXPECT_EQ(Request(0, 3), 0x1000u + row.word_b);
  EXPECT_EQ(Request(0, 4), 0x1000u + row.word_c);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + row.word_b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + row.word_c);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ThreePhaseCoreLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(ThreePhaseCoreTest, ThePhaseScoreTakesTheModeAndTheHittersBonus) {
  struct Case {
    const char* name;
    uint32_t mode;
    int32_t stage;
    bool hitter;
    uint32_t points;
  };
  // The mode is added to the 1000 of phase 0, and the bonus word depends on the stage: +160 below
  // stage 4, +164 at stage 4. The second row gives 1000 + 2 + 4260 * 100 = 427002. Mode 1 or a
  // missing hitter leaves the bonus out.
  const Case cases[] = {
      {"stage below 4", 0, 3, true, 1000 + 0x10A0 * 100},
      {"stage 4", 2, 4, true, 1002 + 0x10A4 * 100},
      {"mode 1: no bonus", 1, 5, true, 1001},
      {"no hitter", 3, 0, false, 1003},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    InitCore(k.mode);
    SetGameWord(88, static_cast<uint32_t>(k.stage));
    // T1 is read from the core because it differs by mode; one point above it, a hit of 1 ends the
    // phase.
    SetHealth(static_cast<int32_t>(CoreWord(kT1)) + 1);
    ClearCalls();
    HitCore(1, k.hitter ? player_ : 0);
    ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], k.points);
    if (!k.hitter) {
      for (uint32_t w = 1; w < 5; ++w) EXPECT_EQ(Request(0, w), 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
    }
  }
}

TEST_F(ThreePhaseCoreTest, TheRequestStopsActiveAttacksAndCancelsBulletsByHowThePhaseEnded) {
  struct Case {
    const char* name;
    uint32_t kind, word_20, mode;
    bool manager;
    bool by_request;  // SetRequestWord(176, hitter, word 20, word 176)
    int32_t cancel;   // ApplyRequestWord's flag, or 1 for none
  };
  // The chain call needs a hit, a nonzero word 20 and mode 1 together; it then replaces the
  // general cancel. Otherwise bullets are cancelled with flag -1 after a time-out and 0 after a
  // hit. In the cancel column 1 stands for no call, since it is not one of the flags used.
  const Case cases[] = {
      {"timed out", 2, 5, 1, true, false, -1},         {"hit in mode 1", 1, 5, 1, true, true, 1},
      {"hit in mode 0", 1, 5, 0, true, false, 0},      {"no chain word", 1, 0, 1, true, false, 0},
      {"no bullet manager", 2, 0, 0, false, false, 1},
  };
  const uint32_t manager = WordAt(sym::BulletManagerPtr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    InitCore();
    // The request reads the mode from the game block. The core was set up in mode 0 for all rows,
    // so the differing results of the second and third rows come from this word alone.
    SetGameWord(84, k.mode);
    SetWord(sym::BulletManagerPtr, k.manager ? manager : 0);
    // The 9s make the writes of 176 and of the flag visible; a flag of 0 could otherwise be
    // mistaken for an untouched word.
    Poke<uint32_t>(manager + 296016, 9);
    Poke<uint32_t>(manager + 296020, 9);
    // Attack records are 120 bytes apart, and entries 0 and 127 bound the 128 records the request
    // walks. State 1 must become 0, while state 2 in entry 5 and the second word of entry 0 must
    // be left alone.
    SetCoreWord(kAttacks, 1);
    SetCoreWord(kAttacks + 4, 7);
    SetCoreWord(kAttacks + 120 * 127, 1);
    SetCoreWord(kAttacks + 120 * 5, 2);
    const uint32_t r = Words({k.kind, k.word_20, player_, 0x64, 0xB0});
    ClearCalls();
    Call(sym::ThreePhaseCoreRequest, object_, r);
    EXPECT_EQ(CoreWord(kAttacks), 0u);
    EXPECT_EQ(CoreWord(kAttacks + 4), 7u);
    EXPECT_EQ(CoreWord(kAttacks + 120 * 127), 0u);
    EXPECT_EQ(CoreWord(kAttacks + 120 * 5), 2u);
    const auto set = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(set.size(), k.by_request ? 1u : 0u);
    if (k.by_request) {
      EXPECT_EQ(set[0].r[0], 176u);
      EXPECT_EQ(set[0].r[1], player_);
      EXPECT_EQ(set[0].r[2], k.word_20);
      EXPECT_EQ(set[0].r[3], 0xB0u);
    }
    const auto apply = CallsOf(sym::ApplyRequestWord);
    ASSERT_EQ(apply.size(), k.cancel == 1 ? 0u : 1u);
    if (k.cancel != 1) {
      EXPECT_EQ(static_cast<int32_t>(apply[0].r[0]), k.cancel);
      EXPECT_EQ(Peek<uint32_t>(manager + 296020), 176u);
      EXPECT_EQ(Peek<int32_t>(manager + 296016), k.cancel);
    }
  }
}

TEST_F(ThreePhaseCoreTest, TimersEndAPhaseWithoutScoreAndTheLastOnlyWithTheDefeatSwitch) {
  const int32_t t1 = kTotal0 - kShare0, t2 = kShare2;
  struct Case {
    const char* name;
    uint32_t phase, over, paused, defeat_switch;
    int32_t timer;
    int32_t timer_after;
    uint32_t ended;
    int32_t health_after;
  };
  // The timer is lowered first and the phase ends when it falls below 0, so a timer of 1 survives
  // the tick at 0 and ends on the next one. Health then drops straight to the threshold, from
  // 400000 to T1, T2 or 0. With the defeat switch off the last phase gets 300 more ticks instead.
  // A phase that is over or a paused module leaves the timer as it is.
  const Case cases[] = {
      {"phase 0 runs", 0, 0, 0, 1, 5, 4, 0, 400000},
      {"phase 0 at 0 still runs", 0, 0, 0, 1, 1, 0, 0, 400000},
      {"phase 0 runs out", 0, 0, 0, 1, 0, -1, 1, t1},
      {"phase 1 runs out", 1, 0, 0, 1, 0, -1, 2, t2},
      {"last phase, switch 0", 2, 0, 0, 0, 0, 300, 0, 400000},
      {"last phase runs out", 2, 0, 0, 1, 0, -1, 3, 0},
      {"phase over", 0, 1, 0, 1, 0, 0, 0, 400000},
      {"paused", 1, 0, 1, 1, 0, 0, 0, 400000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetDefeatSwitch(k.defeat_switch);
    CoreInPhase(k.phase, 400000);
    // These follow CoreInPhase because its set-up writes the flags and timers anew. The pause word
    // is global, so it is cleared right after the tick.
    SetCoreWord(kPhaseOver + 4 * k.phase, k.over);
    SetCoreWord(kTimers + 4 * k.phase, static_cast<uint32_t>(k.timer));
    SetWord(sym::ModulePauseWord, k.paused);
    // A request is five words, 20 bytes, per phase. The 5 planted in word 1 must still be there
    // afterwards: a time-out has no hitter and writes word 0 without clearing the rest.
    SetCoreWord(kRequests + 20 * k.phase + 4, 0x5);  // hitter words of a request stay
    Call(sym::ThreePhaseCoreTick, object_);
    SetWord(sym::ModulePauseWord, 0);
    EXPECT_EQ(static_cast<int32_t>(CoreWord(kTimers + 4 * k.phase)), k.timer_after);
    EXPECT_EQ(Health(), k.health_after);
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
    if (k.ended == 0) {
      EXPECT_TRUE(Started().empty());
      EXPECT_EQ(Request(k.phase, 0), 0u);
      continue;
    }
    EXPECT_EQ(Request(k.ended - 1, 0), 2u);
    EXPECT_EQ(Request(k.ended - 1, 1), 5u);
    EXPECT_EQ(CoreWord(kPhaseEnded), 1u);
    EXPECT_EQ(CoreWord(kPhaseChange), 1u);
    EXPECT_EQ(CoreWord(kPhaseOver + 4 * (k.ended - 1)), 1u);
    // The phase word stops at 2: after the last phase the defeat word, not a phase 3, tells that
    // the core is finished.
    EXPECT_EQ(CoreWord(kPhase), k.ended == 3 ? 2u : k.ended);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), 1u);  // a time-out cancels every bullet
    // A time-out stops slot 0 once, where a defeating hit does it twice.
    EXPECT_EQ(CallsOf(sym::StopSlot0AndFlagEntries).size(), k.ended == 3 ? 1u : 0u);
    EXPECT_EQ(CoreWord(kDefeated), k.ended == 3 ? 1u : 0u);
    EXPECT_TRUE(CallsOf(sym::SignalOneShotEvent).empty());
    ASSERT_EQ(Started().size(), 1u);
  }
}

TEST_F(ThreePhaseCoreTest, TheLastPhaseByDamageRaisesTheOneShotEventOrItsKey) {
  struct Case {
    uint32_t enabled, count, key;
    bool signalled;
    uint32_t key_word;
  };
  // The event needs the enabled word, a count of 3 and a zero in key word 4. If that key is
  // already set, key word 5 is raised instead of the event. With the event disabled or a count of
  // 2 neither happens.
  const Case cases[] = {{1, 3, 0, true, 0}, {1, 3, 1, false, 1}, {0, 3, 0, false, 0}, {1, 2, 0, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.enabled * 100 + k.count * 10 + k.key);
    SetWord(sym::OneShotEnabled, k.enabled);
    SetWord(sym::OneShotCount, k.count);
    SetWord(sym::OneShotKeys, k.key, 4);
    SetWord(sym::OneShotKeys, 0, 5);
    // One hit point in the last phase, so the hit of 1 must return 0, the result that marks a
    // defeat.
    CoreInPhase(2, 1);
    EXPECT_EQ(HitCore(1), 0u);
    const auto signalled = CallsOf(sym::SignalOneShotEvent);
    ASSERT_EQ(signalled.size(), k.signalled ? 1u : 0u);
    if (k.signalled) {
      EXPECT_EQ(signalled[0].r[0], 2u);
    }
    EXPECT_EQ(WordAt(sym::OneShotKeys, 5), k.key_word);
  }
}

TEST_F(ThreePhaseCoreTest, TheUpdateTintsTakesHandedInDamageAndPublishesTheGauge) {
  const int32_t t1 = kTotal0 - kShare0;
  InitCore();
  // Set-up gave block 0 a group; the other four get one here so that the update has five blocks to
  // flash and tint.
  for (uint32_t b = 1; b < 5; ++b) SetCoreWord(kBlocks + kBlockSize * b, NewHitArea(1));
  // Damage handed in flashes all five blocks (on odd counts) and is taken
  // with the copied hit record.
  SetCoreWord(kBlocks + kBlockSize * 3 + kFlashes, 1);
  // The pending damage equals share 0, 179104, which brings health exactly to T1 and ends phase 0.
  // The hitter is placed in the core's copy of the hit record at +8, and the score call must
  // receive the address of that copy.
  SetCoreWord(kPending, static_cast<uint32_t>(kTotal0 - t1));
  const uint32_t copy = core_work_ + kPendingHit;
  Poke<uint32_t>(copy + 8, player_);
  ClearCalls();
  Call(sym::ThreePhaseCoreUpdate, object_);
  EXPECT_EQ(CallsOf(sym::CoreAttackStep).size(), 1u);
  EXPECT_EQ(BlockWord(0, kTint), 0x808080u);
  EXPECT_EQ(BlockWord(3, kTint), 0xC0C000u);
  for (uint32_t b = 0; b < 5; ++b) EXPECT_EQ(BlockWord(b, kFlashes), b == 3 ? 2u : 1u);
  EXPECT_EQ(CoreWord(kPending), 0u);
  EXPECT_EQ(Health(), t1);
  EXPECT_EQ(CoreWord(kPhase), 1u);
  EXPECT_EQ(Request(0, 2), player_);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[1], copy);
  EXPECT_EQ(GaugeValues(), (std::vector<uint32_t>{0, static_cast<uint32_t>(kShare1), static_cast<uint32_t>(kShare2)}));
  EXPECT_EQ(Gauge(kGaugeMaxima), static_cast<uint32_t>(kShare0));
  EXPECT_EQ(Gauge(kGaugeMaxima + 8), static_cast<uint32_t>(kShare2));

  // During the phase change handed-in damage is dropped.
  SetCoreWord(kPending, 100);
  Call(sym::ThreePhaseCoreUpdate, object_);
  EXPECT_EQ(Health(), t1);
  EXPECT_EQ(CoreWord(kPending), 0u);

  // Below its threshold on a blink frame block 0's warning colours all five
  // tints, and blocks 1 to 4 put their own back.
  SetCoreWord(kPhaseChange, 0);
  // 100 lies well below the threshold of 31088, and a counter of 16 falls on a blink frame. The
  // phase-change word is cleared first to leave that state behind.
  SetHealth(100);
  SetWord(sym::StageFrameCounter, 16);
  Call(sym::ThreePhaseCoreUpdate, object_);
  EXPECT_EQ(BlockWord(0, kTint), 0xFF1010u);
  for (uint32_t b = 1; b < 5; ++b) EXPECT_EQ(BlockWord(b, kTint), 0x808080u);

  // The gauge by the hit points.
  struct Gauge {
    uint32_t phase;
    int32_t health;
    std::vector<uint32_t> values;
  };
  // The gauge shows how much of each share is left, emptied from the first share on. At T1 + 5 the
  // first has 5 left and the others are full; at share 2 + 7 the first is empty and the second has
  // 7.
  const Gauge gauges[] = {
      {0, t1 + 5, {5, static_cast<uint32_t>(kShare1), static_cast<uint32_t>(kShare2)}},
      {1, kShare2 + 7, {0, 7, static_cast<uint32_t>(kShare2)}},
      {2, 0, {0, 0, 0}},
  };
  for (const Gauge& g : gauges) {
    SCOPED_TRACE(g.phase);
    SetCoreWord(kPhase, g.phase);
    SetHealth(g.health);
    Call(sym::ThreePhaseCoreUpdate, object_);
    EXPECT_EQ(GaugeValues(), g.values);
  }

  // Defeated: only the gauge.
  SetCoreWord(kDefeated, 1);
  SetCoreWord(kPending, 50);
  SetHealth(kShare2 + 1);
  Call(sym::ThreePhaseCoreUpdate, object_);
  EXPECT_EQ(CoreWord(kPending), 50u);
  EXPECT_EQ(Health(), kShare2 + 1);
  EXPECT_EQ(GaugeValues(), (std::vector<uint32_t>{0, 1, static_cast<uint32_t>(kShare2)}));
}

TEST_F(ThreePhaseCoreTest, EscortPointsFollowTheFormation) {
  const uint32_t x = Alloc(8), y = x + 4;
  // Both outputs are refilled before each call, so 111 and 222 show where the routine wrote
  // nothing.
  auto point = [&](int32_t i, int32_t t) {
    Poke<int32_t>(x, 111);
    Poke<int32_t>(y, 222);
    return Call<uint32_t>(sym::ThreePhaseCoreEscortPoint, static_cast<uint32_t>(i), static_cast<uint32_t>(t), x, y);
  };
  EXPECT_EQ(point(0, 0), 0u);  // no live core
  EXPECT_EQ(Peek<int32_t>(x), 111);
  InitCore();
  const int32_t cx = 0x500000, cy = 0x300000;
  // The table covers a full turn in 512 steps, and adding 128, a quarter turn, gives the cosine.
  // Masking also handles negative angles: -3 as an unsigned word becomes 509.
  auto sine = [this](uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); };
  // Ring 0 at (0x100000, 0x200000), radius 40, turn 3; ring 1 at (0x400000,
  // 0x800000), radius 24, turn -5.
  const uint32_t rings[] = {0x100000, 0x200000, 0x400000, 0x800000, 40, 24, 3, static_cast<uint32_t>(-5), 1, 1};
  for (uint32_t k = 0; k < 10; ++k) SetCoreWord(35248 + 4 * k, rings[k]);
  struct Case {
    const char* name;
    uint32_t mode;
    int32_t i, t;
    uint32_t result;
    int32_t x, y;
  };
  const uint32_t a1 = 32 * 1 + static_cast<uint32_t>(7 * -5);
  // Sixteen points make a ring, 32 steps apart, and t times the turn is added. Point 3 at t = 2
  // has 96 + 2 * 3 = 102. For i = 17, point 1 of ring 1 at t = 7 has 32 - 35 = -3. A negative i
  // wraps within ring 0: -3 becomes point 13. In the fan t shifts the point sideways by 0x530000
  // per step around the core's own position.
  const Case cases[] = {
      {"ring 0", 0, 3, 2, 1, 0x100000 + 40 * sine(96 + 6), 0x200000 + 40 * sine(96 + 6 + 128)},
      {"i = 17 is point 1 of ring 1", 0, 17, 7, 1, 0x400000 + 24 * sine(a1), 0x800000 + 24 * sine(a1 + 128)},
      {"negative i counts as ring 0", 0, -3, 0, 1, 0x100000 + 40 * sine(32 * 13), 0x200000 + 40 * sine(32 * 13 + 128)},
      {"fan", 1, 10, 1, 1, cx + 0x530000 + 256 * sine(192), cy + 256 * sine(320) - 0x1C0000},
      {"fan with i = -3", 1, -3, 2, 1, cx + 2 * 0x530000 - 384 * sine(128), cy - 384 * sine(256) - 0x1C0000},
      {"other mode", 2, 0, 0, 0, 111, 222},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetCoreWord(35240, k.mode);
    EXPECT_EQ(point(k.i, k.t), k.result);
    EXPECT_EQ(Peek<int32_t>(x), k.x);
    EXPECT_EQ(Peek<int32_t>(y), k.y);
  }
  // An absent ring gives only y = -32.
  SetCoreWord(35240, 0);
  SetCoreWord(35284, 0);
  EXPECT_EQ(point(20, 1), 1u);
  EXPECT_EQ(Peek<int32_t>(x), 111);
  EXPECT_EQ(Peek<int32_t>(y), -0x200000);
}

// One row per library: the normal-style library of the first character
// keeps the core's words from +35,232 on 4 bytes later, where its tasks
// raise the signal and its satellite starter fills the attack records.
class ThreePhaseCoreLayoutTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ThreePhaseCoreLayoutTest() : ModuleTest(*GetParam()) {}
};

TEST_P(ThreePhaseCoreLayoutTest, TheQueryAndTheRequestReadTheLibrarysLateWords) {
  // Two descriptor fields give the shift, one for the signal and one for the attack records. They
  // must agree, as one value is used for both below.
  const uint32_t shift = GetParam()->composite_late_shift;
  ASSERT_EQ(shift, GetParam()->satellite_area_shift);
  const uint32_t object = Addr(sym::ObjectTable);
  // The core is built by hand from a work area, its pointer in the record and the live word,
  // because the test needs no set-up. The extra 64 bytes leave room for the shifted words.
  const uint32_t work = Alloc(ThreePhaseCoreWork::kSize + 64);
  Poke<uint32_t>(object + 2304, work);
  SetWord(sym::ThreePhaseCoreLive, object);
  // The unshifted words hold what a wrong reading would see.
  Poke<uint32_t>(work + kSignal, 0x11);
  Poke<uint32_t>(work + kSignal + shift, 0x2A);
  EXPECT_EQ(Call<uint32_t>(sym::ThreePhaseCoreQuery), 0x2Au);

  // The first and last of the 128 records are active. The last word of record 127 also holds 1 and
  // must keep it, which shows that the walk clears the state word at the start of a record and
  // nothing at its end.
  const uint32_t table = work + 0x89E0 + GetParam()->satellite_area_shift;
  Poke<uint32_t>(table, 1);
  Poke<uint32_t>(table + 120 * 127, 1);
  Poke<uint32_t>(table + 120 * 127 + 116, 1);  // the last word of entry 127
  Call(sym::ThreePhaseCoreRequest, object, Words({0, 0, 0, 0, 0}));
  EXPECT_EQ(Peek<uint32_t>(table), 0u);
  EXPECT_EQ(Peek<uint32_t>(table + 120 * 127), 0u);
  EXPECT_EQ(Peek<uint32_t>(table + 120 * 127 + 116), 1u);
}

// The controller tasks the core starts (its opening, each phase end and its
// defeat) are composite unit B's entry, phase ends and destruction, which
// every library runs.
TEST_P(ThreePhaseCoreLayoutTest, EveryControllerTaskTheCoreStartsHasItsRoutine) {
  // Looked up in the image of the build under test, since a task without a routine there could be
  // started by the core but would have nothing to run.
  for (CodeSymbol task : {sym::ThreePhaseCoreOpeningTask, sym::ThreePhaseCoreSecondTask, sym::ThreePhaseCoreThirdTask,
                          sym::ThreePhaseCoreDefeatTask}) {
    EXPECT_NE(ThisImage().RoutineOf(task), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, ThreePhaseCoreLayoutTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
