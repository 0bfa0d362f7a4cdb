#include "generated/module/enemies/three_block_core.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/tests/block_core_fixture.h"

namespace orvane::module {
namespace {

// Work-area offsets of the core.
constexpr uint32_t kBlock[3] = {15152, 15296, 15440};
constexpr uint32_t kHealth = 100, kStart = 104, kThreshold = 108, kLatch = 112, kNoBlink = 116, kTint = 120,
                   kFlashes = 124, kJoined = 136;
constexpr uint32_t kDefeated = 15592, kChange = 15596, kPhase = 15600, kNotice = 15604, kPending = 15608,
                   kPendingHit = 15612, kEnd1 = 15648, kEnd2 = 15652, kSegments = 15656, kTimers = 15672,
                   kEnded = 15684, kRequests = 15696, kProjectiles = 15784;
constexpr uint32_t kGaugeMaxima = 0x28, kGaugeValues = 0x48, kGaugeHalves = 0x68;

// A three-block core over synthetic set-up tables (each mode's three rows
// name blocks 0, 1, 2 with two nodes each), the real task manager, and
// doubles of the collision list, the score, the request words, the shots'
// step, the defeat signal and the one-shot event. The hitter is player
// record 0 with its words +20, +160, +164 and +176 set apart.
class TriBlockCoreTest : public BlockCoreTest {
 protected:
  TriBlockCoreTest() {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(nodes_given_ ? nodes_given_ : static_cast<uint32_t>(c.r3));
    });
    for (CodeSymbol s : {sym::AwardKillScore, sym::SetRequestWord, sym::ApplyRequestWord, sym::StepCoreProjectiles,
                         sym::StopSlot0AndFlagEntries, sym::SignalOneShotEvent}) {
      RegisterRoutine(ThisImage(), s);
    }
    SetNode(0, 0, 3, 0x11, 0xFFF0);
    SetNode(1, 2, 11, 0x12, 4);
    for (DataSymbol t : {sym::TriBlockCoreSetUpMode0, sym::TriBlockCoreSetUpMode1, sym::TriBlockCoreSetUpMode2}) {
      for (uint32_t r = 0; r < 3; ++r) SetModeRow(t, r, r, 40000 + 1000 * r);
    }
    for (uint32_t i = 0; i < 3; ++i) SetWord(sym::TriBlockCoreStageTimes, 600 + i, i);
    const DataSymbol scores[3] = {sym::TriBlockCoreScores1, sym::TriBlockCoreScores2, sym::TriBlockCoreScores3};
    for (uint32_t n = 0; n < 3; ++n) {
      for (uint32_t m = 0; m < 4; ++m) SetWord(scores[n], 1000 * (n + 1) + m, m);
    }
    SetDefeatSwitch(1);
    bullets_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, bullets_);
    player_ = PlayerRecord(0);
    for (uint32_t w : {20u, 160u, 164u, 176u}) Poke<uint32_t>(player_ + w, w);
  }

  void SetModeRow(DataSymbol table, uint32_t row, uint32_t block, int32_t health) {
    SetRow(Addr(table) + 20 * row, block, health, sym::TriBlockCoreHitAlt);
  }
  void Init(uint32_t mode = 0) {
    Fresh();
    SetGameWord(84, mode);
    Call(sym::TriBlockCoreInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  uint32_t Entry(uint32_t block) { return WorkWord(kBlock[block]); }
  uint32_t Node(uint32_t block, uint32_t k) { return NodeOf(Entry(block), k); }
  int32_t Health() { return static_cast<int32_t>(WorkWord(kBlock[0] + kHealth)); }
  void SetHealth(int32_t h) { SetWorkWord(kBlock[0] + kHealth, static_cast<uint32_t>(h)); }
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    return Call<uint32_t>(sym::TriBlockCoreHitAlt, HitRecordOf(damage, source), 0u, object_);
  }
  std::vector<uint32_t> Tasks5() { return Tasks5Of(WorkWord(24)); }
  uint32_t Request(uint32_t stage, uint32_t word) { return WorkWord(kRequests + 20 * stage + 4 * word); }

  uint32_t player_ = 0, bullets_ = 0, nodes_given_ = 0;
  bool list_full_ = false;
};

TEST_F(TriBlockCoreTest, SetsUpItsBlocksNodesTaskAndGauge) {
  for (uint32_t i = 0; i < 6; ++i) SetWord(sym::AssemblyHandleWords, 9, kAssembly4BaseHandle + i);
  for (DataSymbol s : {sym::BreakUpSignal, sym::EnemyStartWordA, sym::EnemyDefeatWordB}) SetWord(s, 9);
  SetWord(sym::GaugeBlock, 33, kGaugeValues / 4 + 7);
  Poke<uint16_t>(Addr(sym::GaugeBlock) + kGaugeHalves + 14, 3);
  SetGameWord(208, 0x30000);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::TriBlockCoreInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TriBlockCoreUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::TriBlockCoreRelease));
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 15u);
  EXPECT_EQ(WordAt(sym::CurrentEnemyWord), object_);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly4BaseHandle + i), 0u);
  for (DataSymbol s : {sym::BreakUpSignal, sym::EnemyStartWordA, sym::EnemyDefeatWordB}) EXPECT_EQ(WordAt(s), 0u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(4), game_block_);
  EXPECT_EQ(Peek<uint32_t>(WorkWord(24) + 5824), Addr(sym::TriBlockCoreTick));
  EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(sym::G2CEntryTaskStarter)});
  // x = 208 plus layer 0's scroll step, y = -80, in every history pair.
  EXPECT_EQ(WorkWord(8), 0xD30000u);
  EXPECT_EQ(WorkWord(12), 0xFFB00000u);
  EXPECT_EQ(WorkWord(14568 + 8 * 71), 0xD30000u);
  EXPECT_EQ(WorkWord(14568 + 8 * 71 + 4), 0xFFB00000u);
  EXPECT_EQ(WorkWord(16), 16u);
  EXPECT_EQ(WorkWord(2460), 328u);
  EXPECT_EQ(WorkWord(2460 + 288 * 16), 544u);
  EXPECT_EQ(WorkWord(2460 + 288 * 27), 256u);
  EXPECT_EQ(WorkWord(12192), 2u);
  EXPECT_EQ(WorkWord(12280), 3u);
  EXPECT_EQ(WorkWord(12368), 0u);
  EXPECT_EQ(WorkWord(12456), 1u);
  // Each block its row's hit points; the joined block 0 warns below a
  // quarter of the last segment, the others below a quarter of their own.
  for (uint32_t b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(WorkWord(kBlock[b] + kHealth), 40000u + 1000 * b);
    EXPECT_EQ(WorkWord(kBlock[b] + kStart), 40000u + 1000 * b);
    EXPECT_EQ(WorkWord(kBlock[b] + kThreshold), b == 0 ? 148480u / 4 : (40000u + 1000 * b) / 4);
    EXPECT_EQ(WorkWord(kBlock[b] + kJoined), b == 0 ? 1u : 0u);
    EXPECT_EQ(WorkWord(kBlock[b] + kTint), 0x808080u);
    ASSERT_NE(Entry(b), 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry(b) + 32), Addr(sym::TriBlockCoreHitAlt));
    EXPECT_EQ(Peek<uint32_t>(Entry(b) + 36), object_);
  }
  EXPECT_EQ(Peek<uint32_t>(Entry(1) + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(Entry(2) + 8), 0u);
  // The nodes from their list: their block's slot, mode, box and offsets.
  const uint32_t node = Node(1, 0);
  EXPECT_EQ(Peek<uint32_t>(node + 24), 0x11u);
  EXPECT_EQ(Peek<int32_t>(node + 32), -16);
  EXPECT_EQ(Peek<uint32_t>(node + 48), 0x77u);
  EXPECT_EQ(Peek<uint32_t>(node + 52), 0x50000u);
  EXPECT_EQ(Peek<uint32_t>(node + 56), 0x60000u);
  EXPECT_EQ(Peek<uint32_t>(node + 60), work_ + kBlock[0] + 4 + 8 * 3);
  EXPECT_EQ(Peek<uint32_t>(Node(1, 1) + 60), work_ + kBlock[2] + 4 + 8 * 11);
  // The stage timers from the module's table; the gauge cleared, its flag untouched.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(WorkWord(kTimers + 4 * i), 600u + i);
  EXPECT_EQ(Gauge(kGaugeValues + 4 * 7), 0u);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::GaugeBlock) + kGaugeHalves + 14), 0u);
  EXPECT_TRUE(CallsOf(sym::StepCoreProjectiles).empty());
}

TEST_F(TriBlockCoreTest, EachModeTakesItsTableAndSegments) {
  struct Case {
    uint32_t mode;
    DataSymbol table;
    int32_t s1, s2, s3;
  };
  const Case cases[] = {
      {0, sym::TriBlockCoreSetUpMode0, 399040, 224576, 148480},
      {1, sym::TriBlockCoreSetUpMode1, 421312, 219008, 226432},
      {2, sym::TriBlockCoreSetUpMode2, 404608, 230144, 233856},
      {3, sym::TriBlockCoreSetUpMode0, 399040, 224576, 148480},
      {7, sym::TriBlockCoreSetUpMode0, 399040, 224576, 148480},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    SetModeRow(k.table, 1, 1, 5000 + static_cast<int32_t>(k.mode));
    Init(k.mode);
    EXPECT_EQ(WorkWord(28), k.mode);
    EXPECT_EQ(WorkWord(kBlock[1] + kHealth), 5000u + k.mode);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kEnd1)), k.s2 + k.s3);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kEnd2)), k.s3);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kSegments)), k.s1);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kSegments + 4)), k.s2);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kSegments + 8)), k.s3);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kBlock[0] + kThreshold)), k.s3 / 4);
    SetModeRow(k.table, 1, 1, 41000);
  }
}

// What the set-up does without what it needs: no work area (the object
// goes), a row naming a block the core lacks (skipped), a node naming a slot
// past the block's (no anchor), a group with fewer nodes than asked (only
// those written), no collision groups, and no task manager (nothing
// started, not even by a later stage end).
TEST_F(TriBlockCoreTest, ASetUpWithoutWhatItNeedsWritesNothingItCannot) {
  Fresh();
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Call(sym::TriBlockCoreInit, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);

  SetModeRow(sym::TriBlockCoreSetUpMode0, 1, 3, 7000);
  SetNode(1, 1, 12, 0x12, 4);
  Init();
  EXPECT_EQ(Entry(1), 0u);
  EXPECT_EQ(WorkWord(kBlock[1] + kHealth), 0u);
  EXPECT_NE(Entry(2), 0u);
  EXPECT_EQ(Peek<uint32_t>(Node(0, 0) + 60), work_ + kBlock[0] + 4 + 8 * 3);
  EXPECT_EQ(Peek<uint32_t>(Node(0, 1) + 60), 0u);
  EXPECT_EQ(Peek<uint32_t>(Node(0, 1) + 24), 0x12u);
  SetModeRow(sym::TriBlockCoreSetUpMode0, 1, 1, 41000);
  SetNode(1, 2, 11, 0x12, 4);

  nodes_given_ = 1;
  Init();
  EXPECT_EQ(Peek<uint32_t>(Node(0, 0) + 24), 0x11u);
  EXPECT_EQ(Peek<uint32_t>(Node(0, 0)), 0u);
  nodes_given_ = 0;

  list_full_ = true;
  Init();
  for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(Entry(b), 0u);
  SetHealth(800000);
  SetWorkWord(kPending, 100);
  Call(sym::TriBlockCoreUpdate, object_);
  Call(sym::TriBlockCoreSetActive, object_, 1u);
  Call(sym::TriBlockCoreClearSides, object_);
  Call(sym::SetPartNodeBoxWide, object_);
  Call(sym::TriBlockCoreRelease, object_);
  EXPECT_EQ(Health(), 800000 - 100);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  list_full_ = false;

  Fresh();
  for (uint32_t m = 0; m < 10; ++m) Poke<uint16_t>(Addr(sym::TaskManagerArray) + 8848 * m + 5828, 1);
  RegisterRoutine(ThisImage(), sym::StartTask5);
  Call(sym::TriBlockCoreInit, object_);
  work_ = Peek<uint32_t>(object_ + 2304);
  EXPECT_EQ(WorkWord(24), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TriBlockCoreUpdate));
  SetHealth(static_cast<int32_t>(WorkWord(kEnd1)) + 1);
  EXPECT_EQ(Hit(10, player_), 1u);
  EXPECT_EQ(WorkWord(kPhase), 1u);
  SetWorkWord(kChange, 0);
  SetWorkWord(kTimers + 4, 0);
  Call(sym::TriBlockCoreTimers, work_);
  EXPECT_EQ(WorkWord(kPhase), 2u);
  EXPECT_TRUE(CallsOf(sym::StartTask5).empty());
}

// The gauge's three slots from block 0's hit points: the first segment's
// remainder above the end of stage 1, then the second's, then the hit
// points themselves; every update publishes them, after the defeat too.
TEST_F(TriBlockCoreTest, TheGaugeSplitsBlock0IntoItsThreeSegments) {
  struct Case {
    uint32_t mode;
    int32_t health;
    int32_t values[3];
  };
  const Case cases[] = {
      {1, 500000, {54560, 219008, 226432}},  {1, 445441, {1, 219008, 226432}},
      {1, 445440, {0, 219008, 226432}},      {1, 226433, {0, 1, 226432}},
      {1, 226432, {0, 0, 226432}},           {0, 100000, {0, 0, 100000}},
      {2, 868608, {404608, 230144, 233856}}, {2, 0, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.health);
    Init(k.mode);
    SetHealth(k.health);
    SetWorkWord(kDefeated, k.health == 0 ? 1 : 0);
    Call(sym::TriBlockCoreUpdate, object_);
    const uint32_t maxima = kSegments;
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Gauge(kGaugeMaxima + 4 * i), WorkWord(maxima + 4 * i));
      EXPECT_EQ(static_cast<int32_t>(Gauge(kGaugeValues + 4 * i)), k.values[i]);
    }
    EXPECT_EQ(CallsOf(sym::StepCoreProjectiles).back().r[0], object_);
  }
}

// The tints on one update: a block flashes on every second contact frame,
// every block flashes on a frame with handed-in damage, and block 0's joined
// warning, which the later blocks' own steps overwrite.
TEST_F(TriBlockCoreTest, TheUpdateTintsTheBlocks) {
  struct Case {
    const char* name;
    uint32_t contact1, flashes, pending, frame;
    int32_t health;
    uint32_t tints[3];
  };
  const Case cases[] = {
      {"contact, even count", 0x1, 0, 0, 0, 400000, {0x808080, 0x808080, 0x808080}},
      {"contact, odd count", 0x800, 1, 0, 0, 400000, {0x808080, 0xC0C000, 0x808080}},
      {"contact outside the mask", 0x40, 1, 0, 0, 400000, {0x808080, 0x808080, 0x808080}},
      {"pending, odd counts", 0, 1, 5, 0, 400000, {0xC0C000, 0xC0C000, 0xC0C000}},
      {"pending, even counts", 0, 2, 5, 0, 400000, {0x808080, 0x808080, 0x808080}},
      {"low, blink frame", 0, 0, 0, 0x10, 100, {0xFF1010, 0x808080, 0x808080}},
      {"low, other frame", 0, 0, 0, 0x2, 100, {0x808080, 0x808080, 0x808080}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    SetHealth(k.health);
    for (uint32_t b = 0; b < 3; ++b) SetWorkWord(kBlock[b] + kFlashes, k.flashes);
    SetWorkWord(kBlock[1] + kLatch, 1);
    Poke<uint32_t>(Node(1, 1) + 20, k.contact1);
    SetWorkWord(kPending, k.pending);
    SetWord(sym::StageFrameCounter, k.frame);
    Call(sym::TriBlockCoreUpdate, object_);
    for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(WorkWord(kBlock[b] + kTint), k.tints[b]) << b;
    EXPECT_EQ(Peek<uint32_t>(Node(1, 1) + 20), 0u);
    const bool flashed = (k.contact1 & 0xC3F) != 0 || k.pending != 0;
    EXPECT_EQ(WorkWord(kBlock[1] + kFlashes), k.flashes + (flashed ? 1 : 0));
    EXPECT_EQ(WorkWord(kBlock[1] + kLatch), flashed ? 0u : 1u);
  }
}

// Damage handed in by the children: applied once as the frame's sum, with
// the last hit record copied in for the stage check; dropped during a stage
// change and once block 0 is used up; left alone after the defeat.
TEST_F(TriBlockCoreTest, HandedInDamageIsAppliedOnceByTheUpdate) {
  struct Case {
    const char* name;
    uint32_t change, defeated;
    int32_t health, pending, health_after;
    uint32_t pending_after;
  };
  const Case cases[] = {
      {"applied", 0, 0, 500000, 3000, 497000, 0},
      {"during a stage change", 1, 0, 500000, 3000, 500000, 0},
      {"block 0 used up", 0, 0, 0, 3000, 0, 0},
      {"after the defeat", 0, 1, 500000, 3000, 500000, 3000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    SetWorkWord(kChange, k.change);
    SetWorkWord(kDefeated, k.defeated);
    SetHealth(k.health);
    SetWorkWord(kPending, static_cast<uint32_t>(k.pending));
    Call(sym::TriBlockCoreUpdate, object_);
    EXPECT_EQ(Health(), k.health_after);
    EXPECT_EQ(WorkWord(kPending), k.pending_after);
    EXPECT_EQ(WorkWord(kPhase), 0u);
  }
  // Enough to end stage 1: scored with the copied record and its hitter.
  Init();
  SetHealth(static_cast<int32_t>(WorkWord(kEnd1)) + 10);
  SetWorkWord(kPending, 25);
  SetWorkWord(kPendingHit + 8, player_);
  Call(sym::TriBlockCoreUpdate, object_);
  EXPECT_EQ(Health(), static_cast<int32_t>(WorkWord(kEnd1)));
  EXPECT_EQ(WorkWord(kPhase), 1u);
  ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[1], work_ + kPendingHit);
  EXPECT_EQ(Request(0, 2), player_);
  EXPECT_EQ(WorkWord(kPending), 0u);
}

// The hits through the three stages: a stage ends when block 0 reaches its
// end (a single large hit ends one stage only), scores, fills its request
// and starts its next task over the ended ones; the last stage ends only
// with the defeat switch set; the defeating hit returns 0.
TEST_F(TriBlockCoreTest, HitsEndTheStagesAndTheLastDefeats) {
  struct Case {
    const char* name;
    uint32_t phase, change, defeat_switch;
    int32_t health;  // 0x7FFFFFFF: just above the stage's end
    int32_t damage;
    int32_t health_after;  // -1: the stage's end
    uint32_t result, phase_after, stage_ended;
  };
  constexpr int32_t kAbove = 0x7FFFFFFF, kAtEnd = -1;
  const Case cases[] = {
      {"stage 1, short of its end", 0, 0, 1, kAbove, 0, kAbove, 1, 0, 0},
      {"stage 1 ends", 0, 0, 1, kAbove, 1, kAtEnd, 1, 1, 1},
      {"stage 1 ends by a hit past stage 2's end", 0, 0, 1, kAbove, 500000, kAtEnd, 1, 1, 1},
      {"stage 2 ends", 1, 0, 1, kAbove, 2, kAtEnd, 1, 2, 2},
      {"during a stage change", 0, 1, 1, kAbove, 500000, kAbove, 1, 0, 0},
      {"used up", 2, 0, 1, 0, 5, 0, 1, 2, 0},
      {"last stage, switch off", 2, 0, 0, 100, 100, 512, 1, 2, 0},
      {"last stage, 1 left", 2, 0, 1, 100, 99, 1, 1, 2, 0},
      {"defeat", 2, 0, 1, 100, 150, 0, 0, 2, 3},
  };
  const CodeSymbol next[3] = {sym::G2CPhaseTaskAStarter, sym::G2CPhaseTaskBStarter, sym::G2CMainTaskStarter};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    SetWorkWord(kPhase, k.phase);
    SetWorkWord(kChange, k.change);
    SetDefeatSwitch(k.defeat_switch);
    const int32_t end = k.phase < 2 ? static_cast<int32_t>(WorkWord(kEnd1 + 4 * k.phase)) : 0;
    SetHealth(k.health == kAbove ? end + 1 : k.health);
    const size_t signals = CallsOf(sym::StopSlot0AndFlagEntries).size();
    const size_t scored = CallsOf(sym::AwardKillScore).size();
    EXPECT_EQ(Hit(k.damage, player_), k.result);
    EXPECT_EQ(WorkWord(kBlock[0] + kLatch), 1u);
    const int32_t after = k.health_after == kAbove ? end + 1 : k.health_after == kAtEnd ? end : k.health_after;
    EXPECT_EQ(Health(), after);
    EXPECT_EQ(WorkWord(kPhase), k.phase_after);
    std::vector<xrt::testkit::RecordedCall> scores = CallsOf(sym::AwardKillScore);
    scores.erase(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(scored));
    if (k.stage_ended == 0) {
      EXPECT_TRUE(scores.empty());
      EXPECT_EQ(WorkWord(kNotice), 0u);
      EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(sym::G2CEntryTaskStarter)});
      continue;
    }
    const uint32_t s = k.stage_ended - 1;
    EXPECT_EQ(WorkWord(kNotice), 1u);
    EXPECT_EQ(WorkWord(kChange), 1u);
    EXPECT_EQ(WorkWord(kEnded + 4 * s), 1u);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].r[0], object_);
    EXPECT_EQ(scores[0].r[2], 1000u * (s + 1) + 100 * 160);
    EXPECT_EQ(Request(s, 0), 1u);
    EXPECT_EQ(Request(s, 1), 20u);
    EXPECT_EQ(Request(s, 2), player_);
    EXPECT_EQ(Request(s, 3), 164u);
    EXPECT_EQ(Request(s, 4), 176u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 164u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 176u);
    EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(next[s])});
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), s == 2 ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::StopSlot0AndFlagEntries).size() - signals, s == 2 ? 2u : 0u);
    EXPECT_EQ(WorkWord(kDefeated), s == 2 ? 1u : 0u);
    if (s == 2) {
      EXPECT_EQ(WorkWord(kBlock[0] + kNoBlink), 1u);
      for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(Peek<uint32_t>(Entry(b) + 8), 0u);
      // Once defeated, a hit only marks block 0.
      SetWorkWord(kBlock[0] + kLatch, 0);
      EXPECT_EQ(Hit(5000, player_), 1u);
      EXPECT_EQ(WorkWord(kBlock[0] + kLatch), 1u);
      EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), scored + 1);
    }
  }
}

// The score of a stage end: the table's word for the core's mode (modes
// past the table as the last), plus 100 times the hitter's first or second
// bonus word by the stage word, nothing more in mode 1 or without a hitter.
TEST_F(TriBlockCoreTest, StageScoresFollowTheModeAndTheHitter) {
  struct Case {
    const char* name;
    uint32_t core_mode, game_mode, stage_word;
    bool hitter;
    uint32_t score;
  };
  const Case cases[] = {
      {"early stage", 0, 0, 3, true, 2000 + 100 * 160},
      {"late stage", 2, 0, 4, true, 2002 + 100 * 164},
      {"mode 1", 1, 1, 3, true, 2001},
      {"no hitter", 3, 2, 3, false, 2003},
      {"mode past the table", 6, 0, 0xFFFFFFFF, true, 2003 + 100 * 164},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    SetWorkWord(28, k.core_mode);
    SetGameWord(84, k.game_mode);
    SetGameWord(88, k.stage_word);
    const size_t scored = CallsOf(sym::AwardKillScore).size();
    Call(sym::TriBlockCoreStage, 2u, work_, HitRecordOf(1, k.hitter ? player_ : 0));
    ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), scored + 1);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).back().r[2], k.score);
    EXPECT_EQ(WorkWord(kPhase), 2u);
  }
  // Another stage number only raises the notice.
  Init();
  const size_t scored = CallsOf(sym::AwardKillScore).size();
  Call(sym::TriBlockCoreStage, 4u, work_, HitRecordOf(1, player_));
  EXPECT_EQ(WorkWord(kNotice), 1u);
  EXPECT_EQ(WorkWord(kChange), 0u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), scored);
}

// The defeat's one-shot event: raised when the events are on and counted
// past it, left pending when its key is set.
TEST_F(TriBlockCoreTest, TheDefeatRaisesItsOneShotEvent) {
  struct Case {
    uint32_t enabled, count, key;
    size_t signalled;
    uint32_t pending;
  };
  const Case cases[] = {{1, 4, 0, 1, 0}, {1, 4, 1, 0, 1}, {1, 3, 0, 0, 0}, {0, 9, 0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count * 10 + k.enabled + 100 * k.key);
    Init();
    SetWord(sym::OneShotEnabled, k.enabled);
    SetWord(sym::OneShotCount, k.count);
    SetWord(sym::OneShotKeys, k.key, 6);
    SetWord(sym::OneShotKeys, 0, 7);
    const size_t before = CallsOf(sym::SignalOneShotEvent).size();
    Call(sym::TriBlockCoreStage, 3u, work_, HitRecordOf(1, 0));
    ASSERT_EQ(CallsOf(sym::SignalOneShotEvent).size() - before, k.signalled);
    if (k.signalled) {
      EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).back().r[0], 3u);
    }
    EXPECT_EQ(WordAt(sym::OneShotKeys, 7), k.pending);
  }
}

// The time limits: each stage's timer counts on the task tick (not while
// paused, not once the stage ended); running out ends stages 1 and 2
// without score, and the last only with the defeat switch set (else it
// restarts at 300).
TEST_F(TriBlockCoreTest, StageTimersEndTheStagesWithoutScore) {
  struct Case {
    const char* name;
    uint32_t phase, paused, ended, defeat_switch;
    int32_t timer, timer_after;
    uint32_t phase_after;
    bool timed_out;
  };
  const Case cases[] = {
      {"stage 1 counts", 0, 0, 0, 1, 5, 4, 0, false},           {"stage 1 reaches 0", 0, 0, 0, 1, 1, 0, 0, false},
      {"stage 1 runs out", 0, 0, 0, 1, 0, -1, 1, true},         {"paused", 0, 1, 0, 1, 0, 0, 0, false},
      {"stage 1 already ended", 0, 0, 1, 1, 0, 0, 0, false},    {"stage 2 runs out", 1, 0, 0, 1, 0, -1, 2, true},
      {"last stage, switch off", 2, 0, 0, 0, 0, 300, 2, false}, {"last stage runs out", 2, 0, 0, 1, 0, -1, 2, true},
  };
  const CodeSymbol next[3] = {sym::G2CPhaseTaskAStarter, sym::G2CPhaseTaskBStarter, sym::G2CMainTaskStarter};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    SetWorkWord(kPhase, k.phase);
    SetWorkWord(kEnded + 4 * k.phase, k.ended);
    SetWorkWord(kTimers + 4 * k.phase, static_cast<uint32_t>(k.timer));
    SetWord(sym::ModulePauseWord, k.paused);
    SetDefeatSwitch(k.defeat_switch);
    const int32_t health = 800000;
    SetHealth(health);
    const size_t signals = CallsOf(sym::StopSlot0AndFlagEntries).size();
    Call(sym::TriBlockCoreTick, object_);
    SetWord(sym::ModulePauseWord, 0);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kTimers + 4 * k.phase)), k.timer_after);
    EXPECT_EQ(WorkWord(kPhase), k.phase_after);
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
    if (!k.timed_out) {
      EXPECT_EQ(Health(), health);
      EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(sym::G2CEntryTaskStarter)});
      continue;
    }
    EXPECT_EQ(WorkWord(kNotice), 1u);
    EXPECT_EQ(WorkWord(kChange), 1u);
    EXPECT_EQ(WorkWord(kEnded + 4 * k.phase), 1u);
    EXPECT_EQ(Request(k.phase, 0), 2u);
    EXPECT_EQ(Request(k.phase, 2), 0u);
    EXPECT_EQ(Health(), k.phase < 2 ? static_cast<int32_t>(WorkWord(kEnd1 + 4 * k.phase)) : 0);
    EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(next[k.phase])});
    EXPECT_EQ(WorkWord(kDefeated), k.phase == 2 ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::StopSlot0AndFlagEntries).size() - signals, k.phase == 2 ? 1u : 0u);
    // A time-out cancels the bullets with the flag -1.
    EXPECT_EQ(Peek<uint32_t>(bullets_ + 296020), 176u);
    EXPECT_EQ(Peek<uint32_t>(bullets_ + 296016), 0xFFFFFFFFu);
  }
}

// The request: the enemy's active shots end; a time-out cancels the bullets
// with -1, an end by a hitter with its chain word in mode 1 goes through the
// request word, any other with 0.
TEST_F(TriBlockCoreTest, TheRequestEndsTheShotsAndTheBullets) {
  struct Case {
    const char* name;
    uint32_t kind, chain_word, mode;
    bool by_request;
    uint32_t flag;
  };
  const Case cases[] = {
      {"time-out", 2, 5, 1, false, 0xFFFFFFFF},
      {"hitter in mode 1", 1, 5, 1, true, 0},
      {"hitter in mode 2", 1, 5, 2, false, 0},
      {"no chain word", 1, 0, 1, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    SetGameWord(84, k.mode);
    for (uint32_t j : {0u, 1u, 127u}) SetWorkWord(kProjectiles + 80 * j, j == 1 ? 2 : 1);
    const uint32_t request = Words({k.kind, k.chain_word, player_, 164, 176});
    Poke<uint32_t>(bullets_ + 296016, 7);
    const size_t requested = CallsOf(sym::SetRequestWord).size(), applied = CallsOf(sym::ApplyRequestWord).size();
    Call(sym::TriBlockCoreRequest, object_, request);
    EXPECT_EQ(WorkWord(kProjectiles), 0u);
    EXPECT_EQ(WorkWord(kProjectiles + 80), 2u);
    EXPECT_EQ(WorkWord(kProjectiles + 80 * 127), 0u);
    const auto requests = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(requests.size() - requested, k.by_request ? 1u : 0u);
    if (k.by_request) {
      EXPECT_EQ(requests.back().r[0], 176u);
      EXPECT_EQ(requests.back().r[1], player_);
      EXPECT_EQ(requests.back().r[2], 5u);
      EXPECT_EQ(requests.back().r[3], 176u);
      EXPECT_EQ(Peek<uint32_t>(bullets_ + 296016), 7u);
      continue;
    }
    EXPECT_EQ(Peek<uint32_t>(bullets_ + 296020), 176u);
    EXPECT_EQ(Peek<uint32_t>(bullets_ + 296016), k.flag);
    ASSERT_EQ(CallsOf(sym::ApplyRequestWord).size(), applied + 1);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).back().r[0], k.flag);
  }
}

// One fight in mode 1 from the set-up on: hits and a child's damage take
// block 0 through the three segments, each stage end waits for the task
// that clears the stage change, and the defeating hit returns 0.
TEST_F(TriBlockCoreTest, AFightRunsThroughTheThreeStages) {
  SetModeRow(sym::TriBlockCoreSetUpMode1, 0, 0, 866752);
  Init(1);
  auto gauge = [&] {
    Call(sym::TriBlockCoreUpdate, object_);
    return std::vector<uint32_t>{Gauge(kGaugeValues), Gauge(kGaugeValues + 4), Gauge(kGaugeValues + 8)};
  };
  EXPECT_EQ(gauge(), (std::vector<uint32_t>{421312, 219008, 226432}));
  EXPECT_EQ(Hit(421302, player_), 1u);
  EXPECT_EQ(gauge(), (std::vector<uint32_t>{10, 219008, 226432}));

  SetWorkWord(kPending, 30);
  SetWorkWord(kPendingHit + 8, player_);
  EXPECT_EQ(gauge(), (std::vector<uint32_t>{0, 219008, 226432}));
  EXPECT_EQ(WorkWord(kPhase), 1u);
  EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(sym::G2CPhaseTaskAStarter)});
  EXPECT_EQ(Hit(5000, player_), 1u);  // during the stage change
  EXPECT_EQ(Health(), 445440);
  SetWorkWord(kChange, 0);

  EXPECT_EQ(Hit(219008, player_), 1u);
  EXPECT_EQ(gauge(), (std::vector<uint32_t>{0, 0, 226432}));
  EXPECT_EQ(WorkWord(kPhase), 2u);
  EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(sym::G2CPhaseTaskBStarter)});
  SetWorkWord(kChange, 0);

  Call(sym::TriBlockCoreTick, object_);
  EXPECT_EQ(WorkWord(kTimers + 8), 601u);
  EXPECT_EQ(Hit(226431, player_), 1u);
  EXPECT_EQ(Hit(1, player_), 0u);
  EXPECT_EQ(gauge(), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(WorkWord(kDefeated), 1u);
  EXPECT_EQ(Request(2, 0), 1u);
  EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(sym::G2CMainTaskStarter)});
  std::vector<uint32_t> scores;
  for (const auto& call : CallsOf(sym::AwardKillScore)) scores.push_back(static_cast<uint32_t>(call.r[2]));
  EXPECT_EQ(scores, (std::vector<uint32_t>{1001, 2001, 3001}));
}

// The release hands the three groups back (one the full list can't take is
// switched off all the same) and clears the current-enemy word; the
// accessors switch the groups, and the wide box goes on block 0's second
// node.
TEST_F(TriBlockCoreTest, ReleaseAndAccessorsWorkOnTheGroups) {
  Init();
  Call(sym::TriBlockCoreSetActive, object_, 1u);
  for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(Peek<uint32_t>(Entry(b) + 8), 1u);
  Call(sym::TriBlockCoreClearSides, object_);
  EXPECT_EQ(Peek<uint32_t>(Entry(0) + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry(1) + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(Entry(2) + 8), 0u);

  Poke<uint32_t>(Entry(0) + 24, 0x55);
  Call(sym::SetPartNodeBoxWide, object_);
  const uint32_t node = Node(0, 1);
  EXPECT_EQ(Peek<uint32_t>(node + 64), 0x55u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Peek<int32_t>(node + 32 + 4 * i), i < 2 ? 96 : 32);
  EXPECT_EQ(Peek<uint32_t>(node + 52), 0u);
  EXPECT_EQ(Peek<uint32_t>(node + 56), 0x200000u);
  EXPECT_EQ(Peek<int32_t>(Node(0, 0) + 32), -16);

  SetWord(sym::HitRemovalCount, Build().sprite_list_entries - 2);
  Call(sym::TriBlockCoreSetActive, object_, 1u);
  Call(sym::TriBlockCoreRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), Build().sprite_list_entries);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, Build().sprite_list_entries - 1), Entry(1));
  for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(Peek<uint32_t>(Entry(b) + 8), 0u);
  EXPECT_EQ(WordAt(sym::CurrentEnemyWord), 0u);
}

}  // namespace
}  // namespace orvane::module
