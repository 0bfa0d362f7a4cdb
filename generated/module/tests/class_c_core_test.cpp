/*
 * Runs the core's own module routines in guest memory and checks the words they leave. The init
 * fills a work area, registers a hit entry with three boxes and starts tasks on a manager. Hits
 * then lower the hit points kept there, and a kill marks the core dying, ends its tasks and starts
 * the end task. The update turns box flags into a tint, and the control routine copies the hit
 * points to the gauge. The init has to come first in each test, because the helpers read through
 * the work area it creates.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/first_classes_fixture.h"
#include "generated/module/tests/request_words.h"

namespace orvane::module::class_c_core_test {
namespace {

// Work-area offsets of the core.
constexpr uint32_t kManager = 20, kEntry = 3728, kHitPoints = 3772, kStart = 3776, kLow = 3780, kHitFrame = 3784,
                   kOverlay = 3788, kTint = 3792, kFlashes = 3796, kBlink = 3808, kDead = 3824, kDying = 3828,
                   kInvulnerable = 3832, kHitterWord = 3836, kHitter = 3840, kEndStarted = 3844;
// Byte offsets into the gauge block. SetWord takes a word index instead, so writes divide by 4:
// kGaugeValues / 4 + 3 is word 21, the same place as Gauge(kGaugeValues + 12).
constexpr uint32_t kGaugeMaxima = 0x28, kGaugeValues = 0x48, kGaugeFlag = 0x88;

class ClassCTest : public FirstClassesTest {
 protected:
  explicit ClassCTest(const BuildDescriptor& build = kSelaRuzareraBuild) : FirstClassesTest(build) {
    UseModuleRoutine(sym::StartTask5);
    // Gives modes 0 to 3 the scores 100 to 400, so the awarded value tells which entry was read.
    for (uint32_t m = 0; m < 4; ++m) SetWord(sym::UnitCKillScores, 100 * (m + 1), m);
    player_ = PlayerRecord(0);
    // Stores 0x1000 plus its own offset in each of these player words. A copied value then names
    // its source: 0x10A4 found in the object came from offset 164.
    for (uint32_t w : {20u, 164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(player_ + w, 0x1000 + w);
    Poke<uint32_t>(object_ + 32, 0x780000);
    Poke<uint32_t>(object_ + 36, 0x400000);
  }
  // The mode has to be set before the init runs, because the init picks the hit points by it. The
  // two creation words turn up again at work offsets 720 and 724.
  void InitCore(uint32_t mode = 0) {
    SetMode(mode);
    Init(sym::UnitCInit, {0x21, 0x22});
  }
  // Passes the damage in word 1 and the hitter's record in word 2 of the argument block, 0 meaning
  // no hitter. The routine answers 0 for the hit that kills and 1 for the other hits tested here.
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    return Call<uint32_t>(sym::UnitCHit, Words({0, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0}), 0u, object_);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  uint32_t Gauge(uint32_t offset) { return Peek<uint32_t>(Addr(sym::GaugeBlock) + offset); }
  // The routines of the manager's running 5-pool tasks, in pool order.
  std::vector<uint32_t> Tasks5() {
    std::vector<uint32_t> out;
    const uint32_t manager = WorkWord(kManager);
    for (uint32_t i = 0; manager != 0 && i < 5; ++i) {
      // A slot spans 104 bytes; a non-zero halfword at offset 6 marks it as running and the word
      // at 12 is its routine. Slot 2, for example, is tested at manager + 214.
      if (Peek<uint16_t>(manager + 104 * i + 6) != 0) out.push_back(Peek<uint32_t>(manager + 104 * i + 12));
    }
    return out;
  }

  uint32_t player_ = 0;
};

TEST_F(ClassCTest, SetsUpItsBoxesGaugeTasksAndCompanion) {
  // The filler here and the 5 in the gauge word below make the later zero checks prove that the
  // init cleared these places, not that they were 0 from the start.
  for (uint32_t i = 0; i < 8; ++i) Poke<uint8_t>(Addr(sym::UnitCClearedBytes) + i, 0xEE);
  SetWord(sym::GaugeBlock, 5, kGaugeValues / 4 + 3);
  DirtyStack();
  InitCore(1);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::UnitCInit));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::UnitCClearedBytes)), 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::UnitCClearedBytes) + 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 5u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(24), 1u);
  EXPECT_EQ(Peek<uint32_t>(WorkWord(kManager) + 5824), Addr(sym::UnitCControl));
  EXPECT_EQ(Tasks5(), (std::vector<uint32_t>{Addr(sym::UnitCTaskStarterB), Addr(sym::UnitCTaskStarterA)}));
  EXPECT_EQ(Gauge(kGaugeValues + 12), 0u);
  EXPECT_EQ(Gauge(kGaugeFlag), 1u);
  const auto listed = CallsOf(sym::StartListedObject);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].r[0], 131u);
  EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(listed[0].r[3]) + 12), object_);
  EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(listed[0].r[3]) + 16), 0u);
  EXPECT_EQ(W(kBlink), 1);
  EXPECT_EQ(W(kHitPoints), 30624);
  EXPECT_EQ(W(kStart), 30624);
  EXPECT_EQ(W(kLow), 30624 / 4);
  EXPECT_EQ(WorkWord(4), 0x780000u);
  EXPECT_EQ(WorkWord(560 + 8 * 11 + 4), 0x400000u);
  EXPECT_EQ(WorkWord(720), 0x21u);
  EXPECT_EQ(WorkWord(724), 0x22u);
  EXPECT_EQ(WorkWord(876 + 288 * 6), 352u);
  EXPECT_EQ(WorkWord(876 + 288 * 9), 256u);
  EXPECT_EQ(WorkWord(272), 3u);
  EXPECT_EQ(WorkWord(76), 3u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UnitCUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::UnitCRelease));

  const uint32_t entry = WorkWord(kEntry);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(layers_, (std::vector<uint32_t>{1}));
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::UnitCHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
  const int32_t extents[3][4] = {{8, 8, 32, 16}, {136, 136, 8, 8}, {72, 72, 16, 24}};
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(BoxWord(entry, k, 0), 1);
    for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(BoxWord(entry, k, 8 + 4 * e), extents[k][e]);
    EXPECT_EQ(BoxWord(entry, k, 24), 30624);
    // Box 0 alone is shifted, by -44 pixels in 16.16 fixed point. Word 36 points at the core's x
    // word at work offset 4, so the boxes refer to the live position and not to a copy.
    EXPECT_EQ(BoxWord(entry, k, 32), k == 0 ? -44 * 0x10000 : 0);
    EXPECT_EQ(static_cast<uint32_t>(BoxWord(entry, k, 36)), work_ + 4);
  }
}

TEST_F(ClassCTest, HitPointsByMode) {
  // The low mark is a quarter of the start value: 19488 / 4 = 4872 in mode 0. The last pass leaves
  // the mode 3 core, with its 0 hit points, in place for the hit after the loop.
  const int32_t expected[] = {19488, 30624, 38048, 0};
  for (uint32_t mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    FreeHeaps();
    InitCore(mode);
    EXPECT_EQ(W(kHitPoints), expected[mode]);
    EXPECT_EQ(W(kLow), expected[mode] / 4);
    EXPECT_EQ(BoxWord(WorkWord(kEntry), 2, 24), expected[mode]);
  }
  // Mode 3's core ignores every hit.
  EXPECT_EQ(Hit(100), 1u);
  EXPECT_EQ(W(kHitPoints), 0);
  EXPECT_EQ(W(kDying), 0);
}

// The hit rows: a hit to exactly 0 kills; while invulnerable the hit points
// fall below 0 without a kill; a hit after that finds them spent.
TEST_F(ClassCTest, HitsAndTheKill) {
  InitCore(0);
  SetWorkWord(kHitPoints, 100);
  EXPECT_EQ(Hit(40), 1u);
  EXPECT_EQ(W(kHitPoints), 60);
  EXPECT_EQ(W(kHitFrame), 1);
  SetWorkWord(kInvulnerable, 1);
  EXPECT_EQ(Hit(70), 1u);
  EXPECT_EQ(W(kHitPoints), -10);
  EXPECT_EQ(W(kDying), 0);
  // Ending the invulnerability does not kill by itself, and the next hit changes nothing: the
  // points stay at -10 instead of falling to -15, and no score is awarded.
  SetWorkWord(kInvulnerable, 0);
  EXPECT_EQ(Hit(5), 1u);
  EXPECT_EQ(W(kHitPoints), -10);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());

  SetWorkWord(kHitPoints, 30);
  Call(sym::UnitCSetHitActive, object_, 1u);
  EXPECT_EQ(Hit(30, player_), 0u);
  EXPECT_EQ(W(kDying), 1);
  EXPECT_EQ(W(kDead), 1);
  EXPECT_EQ(W(kHitPoints), 0);
  EXPECT_EQ(W(kOverlay), 1);
  EXPECT_EQ(Peek<uint32_t>(WorkWord(kEntry) + 8), 0u);
  EXPECT_EQ(WorkWord(kHitterWord), 0x1014u);
  EXPECT_EQ(WorkWord(kHitter), player_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + 164);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + 176);
  const auto scores = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].r[0], object_);
  EXPECT_EQ(scores[0].r[2], 100u);
  // Every task ends and the end task is the one left.
  EXPECT_EQ(Tasks5(), (std::vector<uint32_t>{Addr(sym::UnitCEndTask)}));
  EXPECT_EQ(W(kEndStarted), 1);
  EXPECT_EQ(Hit(10, player_), 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
}

TEST_F(ClassCTest, KillWithoutAHitter) {
  InitCore(2);
  SetWorkWord(kHitPoints, 10);
  EXPECT_EQ(Hit(10), 0u);
  EXPECT_EQ(WorkWord(kHitterWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 300u);
}

// Without a task manager (all ten in use) the core starts no task and its
// death ends none.
TEST_F(ClassCTest, NoTaskCallsWithoutAManager) {
  // Marks all ten managers as taken through the halfword at 5828 of each 8848-byte record. This
  // has to precede the init, which is where the core gets its manager.
  for (uint32_t i = 0; i < 10; ++i) Poke<uint16_t>(Addr(sym::TaskManagerArray) + 8848 * i + 5828, 1);
  InitCore(0);
  EXPECT_EQ(WorkWord(kManager), 0u);
  EXPECT_TRUE(CallsOf(sym::StartTask5).empty());
  SetWorkWord(kHitPoints, 1);
  EXPECT_EQ(Hit(1), 0u);
  EXPECT_EQ(W(kDead), 1);
  EXPECT_TRUE(CallsOf(sym::StartTask5).empty());
}

TEST_F(ClassCTest, EndsAtOnceWithoutItsHitEntry) {
  // Set before the init, because the hit entry is requested there. The release below then runs
  // with an entry word of 0 and must leave the removal queue empty.
  registry_full_ = true;
  InitCore(0);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(WorkWord(kEntry), 0u);
  Call(sym::UnitCRelease, object_);  // releases nothing
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

// The tint of each update: the hit flash on every second frame with hit
// flags, the low-hit-point blink on 2 frames of 16 while the blink is on or
// there is no overlay, never in a flash frame; nothing once dead.
TEST_F(ClassCTest, TintRows) {
  // Inputs for one update, with the expected tint last. The flashes field is the count before the
  // update, and its parity decides whether a hit shows: a count of 1 flashes and becomes 2.
  struct Case {
    uint32_t flags, flashes;
    int32_t hit_points;
    uint32_t frame, blink, overlay, dead;
    uint32_t tint;
  };
  const Case cases[] = {
      {0x1, 0, 1000, 0, 1, 0, 0, 0x808080},     // even count: no flash
      {0x800, 1, 1000, 0, 1, 0, 0, 0xC0C000},   // odd count: flash
      {0x1000, 1, 1000, 0, 1, 0, 0, 0x808080},  // not a hit flag
      {0x1, 1, 10, 0, 1, 0, 0, 0xC0C000},       // a flash before the blink
      {0, 0, 10, 16, 1, 0, 0, 0xFF1010},       {0, 0, 10, 17, 1, 0, 0, 0xFF1010},
      {0, 0, 10, 2, 1, 0, 0, 0x808080},        {0, 0, 10, 0, 0, 1, 0, 0x808080},  // blink off under the overlay
      {0, 0, 10, 0, 0, 0, 0, 0xFF1010},        {0, 0, 10, 0, 1, 0, 1, 0x123456},  // dead: untouched
  };
  InitCore(0);
  const uint32_t box = Box(WorkWord(kEntry), 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags * 1000 + k.frame);
    drawn_.clear();
    SetWorkWord(kLow, 100);
    SetWorkWord(kHitPoints, static_cast<uint32_t>(k.hit_points));
    SetWorkWord(kFlashes, k.flashes);
    SetWorkWord(kHitFrame, 1);
    SetWorkWord(kBlink, k.blink);
    SetWorkWord(kOverlay, k.overlay);
    SetWorkWord(kDead, k.dead);
    SetWorkWord(kTint, 0x123456);
    SetWord(sym::StageFrameCounter, k.frame);
    Poke<uint32_t>(box + 20, k.flags);
    Call(sym::UnitCUpdate, object_);
    EXPECT_EQ(WorkWord(kTint), k.tint);
    // A live core's update clears the box flags, even 0x1000, which counts as no hit; a dead core
    // leaves them standing.
    EXPECT_EQ(Peek<uint32_t>(box + 20), k.dead ? k.flags : 0u);
    // The mask 0xC3F holds the flag bits that count as a hit: 0x1 and 0x800 lie inside it, 0x1000
    // does not. The flash count rises on such a hit even when no flash is shown.
    const bool hit = (k.flags & 0xC3F) != 0 && !k.dead;
    EXPECT_EQ(WorkWord(kHitFrame), hit ? 0u : 1u);
    EXPECT_EQ(WorkWord(kFlashes), k.flashes + (hit ? 1 : 0));
  }
}

TEST_F(ClassCTest, DrawsTheOverlayByCorners) {
  InitCore(0);
  SetWorkWord(kOverlay, 0x1A0);
  Call(sym::UnitCUpdate, object_);
  ASSERT_EQ(drawn_.size(), 80u);
  // The sprites form a grid of 8 columns and 10 rows, 32 pixels apart. Index 9 is column 1, row 1,
  // so x and y are both 32 pixels; index 79 is the last corner, at 224 and 288.
  for (uint32_t i : {0u, 9u, 79u}) {
    const DrawnSprite& s = drawn_[i];
    EXPECT_EQ(s.id, 368u);
    EXPECT_EQ(s.x, static_cast<int32_t>(i % 8) * 32 * 0x10000);
    EXPECT_EQ(s.y, static_cast<int32_t>(i / 8) * 32 * 0x10000);
    EXPECT_EQ(s.layer, 137u);
    EXPECT_EQ(Header(s), kEntryHeader | 0x2230000u | 0xA0u << 8);
    EXPECT_EQ(Colour(s), 0xFFFFFFu);
  }
  EXPECT_EQ(BlendCount(), 80u);
  // The draw double leaves the reference words at 0: the corner is taken
  // from them.
  EXPECT_EQ(Peek<uint32_t>(drawn_[9].entry + 4), 0u);
}

TEST_F(ClassCTest, ControlShowsTheGaugeAndLeavesBelowThePlayfield) {
  InitCore(0);
  SetWorkWord(kHitPoints, static_cast<uint32_t>(-5));
  Call(sym::UnitCSetHitActive, object_, 1u);
  // Takes y at 512 pixels and then one fixed-point unit further down. The gauge must be written
  // both times and show -5 as it is, not raised to 0.
  for (const int32_t y : {512 * 0x10000, 512 * 0x10000 + 1}) {
    SetWorkWord(8, static_cast<uint32_t>(y));
    Call(sym::UnitCControl, object_, WorkWord(kManager), 0u);
    EXPECT_EQ(static_cast<int32_t>(Gauge(kGaugeValues)), -5);
    EXPECT_EQ(Gauge(kGaugeMaxima), 19488u);
  }
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(WorkWord(kEntry) + 8), 0u);
}

// Per library: where the hitter's words lie, and the modes whose death
// request goes through the request word (mode 1, or every mode but 0 in
// the third character's modules).
struct CoreBuildRow {
  const BuildDescriptor* build;
  uint32_t word_b, word_c;
  bool any_mode;
};

class ClassCBuildTest : public ClassCTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ClassCBuildTest() : ClassCTest(*GetParam()) {}
};

TEST_P(ClassCBuildTest, DeathWordsAndRequests) {
  static const std::vector<CoreBuildRow> rows = {
      {&kSelaRuzareraBuild, 164, 176, false},   {&kSelaNormalBuild, 168, 184, false},
      {&kTamoRuzareraBuild, 164, 176, false},   {&kTamoNormalBuild, 164, 176, false},
      {&kAmbrelRuzareraBuild, 184, 196, true},  {&kAmbrelNormalBuild, 184, 196, true},
      {&kVostikRuzareraBuild, 164, 176, false}, {&kVostikNormalBuild, 164, 176, false},
  };
  const CoreBuildRow& row = LibraryRow(rows, GetParam());
  for (uint32_t mode = 0; mode < 4; ++mode) {
    for (const uint32_t chain : {0u, 7u}) {
      SCOPED_TRACE(mode * 10 + chain);
      FreeHeaps();
      ClearCalls();
      Poke<uint32_t>(player_ + 20, chain);
      InitCore(mode);
      // One hit point makes the next hit fatal in all four modes, including mode 3, whose core
      // starts with 0.
      SetWorkWord(kHitPoints, 1);
      EXPECT_EQ(Hit(1, player_), 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + row.word_b);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + row.word_c);
      // A chain of 0 takes the direct route in all modes. With chain 7, mode 1 uses the request
      // word in all rows, while modes 2 and 3 do so only where any_mode is set. A death takes
      // exactly one of the two routes.
      const bool by_request = chain != 0 && (row.any_mode ? mode != 0 : mode == 1);
      const auto requests = CallsOf(sym::SetRequestWord);
      const auto applied = CallsOf(sym::ApplyRequestWord);
      ASSERT_EQ(requests.size(), by_request ? 1u : 0u);
      ASSERT_EQ(applied.size(), by_request ? 0u : 1u);
      if (by_request) {
        EXPECT_EQ(requests[0].r[0], 176u);
        EXPECT_EQ(requests[0].r[1], player_);
        if (RequestWordsOf(*GetParam()) > 2) { EXPECT_EQ(requests[0].r[2], chain); }
        if (RequestWordsOf(*GetParam()) > 3) { EXPECT_EQ(requests[0].r[3], 0x1000u + row.word_c); }
      } else {
        EXPECT_EQ(applied[0].r[0], 0u);
        EXPECT_EQ(applied[0].r[1], 0u);
      }
    }
  }
}

// The release queues the hit entry; with the library's queue full the entry
// is switched off all the same.
TEST_P(ClassCBuildTest, ReleaseQueuesOrSwitchesOffItsEntry) {
  const uint32_t limit = GetParam()->sprite_list_entries;
  // An empty queue, one with a single place left, and a full one. At limit - 1 the entry takes the
  // last place and the count reaches the limit; at the limit the count must not move.
  for (const uint32_t count : {0u, limit - 1, limit}) {
    SCOPED_TRACE(count);
    FreeHeaps();
    InitCore(0);
    const uint32_t entry = WorkWord(kEntry);
    Call(sym::UnitCSetHitActive, object_, 1u);
    SetWord(sym::HitRemovalCount, count);
    Call(sym::UnitCRelease, object_);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), count == limit ? limit : count + 1);
    if (count != limit) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), entry);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ClassCBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::class_c_core_test
