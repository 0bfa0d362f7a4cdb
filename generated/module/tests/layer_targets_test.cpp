// The shootable layer targets: their inits against a fixture record, the
// update's hit flags, tints and removal bounds per type, and the release
// routines with a full release stack and per build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

// Where a type keeps its words, and its update and removal.
struct TargetType {
  const char* name;
  CodeSymbol init, update, release;
  uint32_t size;
  // Byte offsets into the work area. hit_entry is the slot of the entry the init takes first and
  // hit_entry_b that of the second, so H, which stores them the other way round, has 144 before
  // 140.
  uint32_t layer, hit_points, max_hit_points, tint, hit_frames, hit_entry, hit_entry_b;
  uint32_t low_blink;  // 0: the blink is always tested
  bool flash_after;    // the flash shows on the frames counted after the hit
  int32_t start_hit_points;
  uint32_t draw_layer;  // object +168
  bool start_words;     // work +20 and +24 start at 1
};

// The order of the rows matters: tests pick them by index (0 is D, 2 G, 3 H, 4 J, 5 K), the
// removal cases name their type the same way, and the init test checks K's draw routine after its
// loop, which holds only while K is last.
const TargetType kTypes[] = {
    {"D", sym::Unit29XD_Init, sym::Unit29XD_Update, sym::Unit29XD_Release, 72, 20, 24, 32, 36, 40, 48, 52, 0, false, 4096, 110, false},
    {"F", sym::Unit29XF_Init, sym::Unit29XF_Update, sym::Unit29XF_Release, 164, 140, 116, 124, 128, 132, 144, 148, 0, true, 6144, 115, true},
    {"G", sym::Unit29XG_Init, sym::Unit29XG_Update, sym::Unit29XG_Release, 172, 136, 112, 120, 124, 128, 140, 144, 0, true, 12288, 110, true},
    {"H", sym::Unit29XH_Init, sym::Unit29XH_Update, sym::Unit29XH_Release, 172, 136, 112, 120, 124, 128, 144, 140, 0, false, 6144, 110, true},
    {"J", sym::Unit29XJ_Init, sym::Unit29XJ_Update, sym::Unit29XJ_Release, 168, 136, 112, 120, 124, 128, 140, 144, 108, false, 14336, 82, true},
    {"K", sym::Unit29XK_Init, sym::Unit29XK_Update, sym::Unit29XK_Release, 172, 140, 116, 124, 128, 132, 144, 148, 112, false, 8192, 82, true},
};

class LayerTargetTest : public LayerTargetsTest {
 protected:
  LayerTargetTest() {
    Poke<int32_t>(object_ + 32, 0x400000);
    Poke<int32_t>(object_ + 36, 0x500000);
    // The inits turn this 3 into layer word 2, so the motion test gives its drift and shifts to
    // layer 2.
    Poke<int32_t>(object_ + 100, 3);
  }
  void Init(const TargetType& t) {
    // Cleared first so that an init that gets no work area leaves work_ at 0 instead of at the
    // block of the previous type.
    Poke<uint32_t>(object_ + 2304, 0);
    Poke<int32_t>(object_ + 168, 130);  // the start routine's draw layer
    Call(t.init, object_);
    work_ = TakenWork();
  }
  // Reads through the entry, so it needs a nonzero one and is no use once the collision list is
  // full. In the box, +20 holds the hit flags and +60 the address of the position pair it follows.
  uint32_t FirstBox(uint32_t entry) { return Peek<uint32_t>(entry + 28); }
};

TEST_F(LayerTargetTest, InitsTakeTheirWorkAreaEntriesAndSlots) {
  for (const TargetType& t : kTypes) {
    entries_.clear();
    const uint32_t seed = WordAt(sym::RandomSeed);
    Init(t);
    ASSERT_NE(work_, 0u) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), t.size) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(t.init)) << t.name;
    EXPECT_EQ(WorkWord(0), object_) << t.name;
    EXPECT_EQ(WorkWord(4), 0x400000u) << t.name;
    EXPECT_EQ(WorkWord(8), 0x500000u) << t.name;
    EXPECT_EQ(WorkWord(t.layer), 2u) << t.name;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(t.hit_points)), t.start_hit_points) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), t.draw_layer) << t.name;
    if (t.start_words) {
      EXPECT_EQ(WorkWord(20), 1u) << t.name;
      EXPECT_EQ(WorkWord(24), 1u) << t.name;
    }
    // Starts at 0, not at the start hit points, so the low-health test compares against 0 and
    // cannot blink on positive hit points until this word gets a value.
    EXPECT_EQ(WorkWord(t.max_hit_points), 0u) << t.name;
    ASSERT_EQ(entries_.size(), 2u) << t.name;
    const uint32_t hit = WorkWord(t.hit_entry);
    EXPECT_EQ(hit, entries_[0]) << t.name;
    EXPECT_EQ(WorkWord(t.hit_entry_b), entries_[1]) << t.name;
    EXPECT_EQ(Peek<uint32_t>(hit + 8), 1u) << t.name;
    EXPECT_EQ(Peek<uint32_t>(hit + 36), object_) << t.name;
    EXPECT_NE(Peek<uint32_t>(hit + 32), 0u) << t.name;
    EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[1], 0u);
    EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[1].r[1], 21u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(t.update)) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(t.release)) << t.name;
    EXPECT_EQ(WordAt(sym::RandomSeed), seed) << t.name;
    // Every box but G's follows the position pair.
    if (std::string(t.name) != "G") {
      EXPECT_EQ(Peek<uint32_t>(FirstBox(hit) + 60), work_ + 4) << t.name;
    }
  }
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29XK_Draw));
}

TEST_F(LayerTargetTest, TypeGPutsItsBoxAtTheFarEndEarlyAndLate) {
  for (const int32_t clock : {390, 391, 1344, 1345}) {
    SetClock(clock);
    entries_.clear();
    Init(kTypes[2]);
    // 390 and 1345 lie just inside the two outer ranges, 391 and 1344 just inside the middle one.
    // At 390 the box x is 0x400000 + 0x1340000 = 0x1740000, at 391 it is 0x400000.
    const int32_t offset = (clock <= 390 || clock >= 1345) ? 0x1340000 : 0;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(160)), offset) << clock;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(152)), 0x400000 + offset) << clock;
    EXPECT_EQ(WorkWord(156), 0x500000u) << clock;
    EXPECT_EQ(Peek<uint32_t>(FirstBox(entries_[0]) + 60), work_ + 152) << clock;
    EXPECT_EQ(Peek<uint32_t>(entries_[1] + 8), 1u) << clock;  // G's second entry blocks too
    EXPECT_EQ(Peek<uint32_t>(FirstBox(entries_[1]) + 60), work_ + 152) << clock;
  }
}

TEST_F(LayerTargetTest, TypeHTakesItsClockWindowFromTheSpawnWord) {
  struct Case {
    int32_t clock;
    uint32_t spawn_word;
    uint32_t on;
    // The clock value at which the type leaves while its switch is on, as the removal cases show:
    // with 700 it stays at 699 and goes at 700.
    int32_t limit;
    uint32_t last;
  };
  // Clock 591 leaves the switch off even with spawn word 592, and 592 turns it on. The spawn word
  // then picks the limit: 592 gives 632, 719 gives 800, and 977 gives 1032 and also sets the last
  // word. 123 matches none of these and keeps the switch on with limit 0.
  for (const Case& k : {Case{591, 592, 0, 0, 0}, Case{592, 592, 1, 632, 0}, Case{700, 719, 1, 800, 0},
                        Case{900, 977, 1, 1032, 1}, Case{900, 123, 1, 0, 0}}) {
    SetClock(k.clock);
    Poke<uint32_t>(object_ + 116, k.spawn_word);
    Init(kTypes[3]);
    EXPECT_EQ(WorkWord(152), k.on) << k.spawn_word;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(156)), k.limit) << k.spawn_word;
    EXPECT_EQ(WorkWord(168), k.last) << k.spawn_word;
    EXPECT_EQ(WorkWord(20), 1u);
  }
}

TEST_F(LayerTargetTest, FullHeapListsTheTargetBeforeAnyWrite) {
  for (const TargetType& t : kTypes) {
    FillHeap();
    const size_t before = Enlisted();
    entries_.clear();
    Init(t);
    EXPECT_EQ(work_, 0u) << t.name;
    EXPECT_EQ(Enlisted(), before + 1) << t.name;
    EXPECT_TRUE(entries_.empty()) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u) << t.name;
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
  }
}

TEST_F(LayerTargetTest, FullCollisionListLeavesTheEntriesAtZero) {
  for (const TargetType& t : kTypes) {
    entries_left_ = 0;
    Init(t);
    ASSERT_NE(work_, 0u) << t.name;
    EXPECT_EQ(WorkWord(t.hit_entry), 0u) << t.name;
    EXPECT_EQ(WorkWord(t.hit_entry_b), 0u) << t.name;
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(t.update)) << t.name;
    // The update and the release run without the entries.
    Call(t.update, object_);
    Call(t.release, object_);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u) << t.name;
  }
}

TEST_F(LayerTargetTest, InitsMarkTheLateClockAfter655) {
  for (const int32_t clock : {655, 656}) {
    SetClock(clock);
    Init(kTypes[0]);
    // D's mark. J's and K's, at +152 and +156, also choose how they leave: with 1 the clock bound
    // counts in place of the y bound.
    EXPECT_EQ(WorkWord(56), clock > 655 ? 1u : 0u);
    Init(kTypes[4]);
    EXPECT_EQ(WorkWord(152), clock > 655 ? 1u : 0u);
    Init(kTypes[5]);
    EXPECT_EQ(WorkWord(156), clock > 655 ? 1u : 0u);
  }
}

// A frame timeline of hits: the flag mask, the count and the flash parity.
TEST_F(LayerTargetTest, HitFramesFlashOnTheTypesParity) {
  for (const TargetType& t : kTypes) {
    Init(t);
    const uint32_t box = FirstBox(WorkWord(t.hit_entry));
    struct Frame {
      uint32_t flags;
      int32_t hit_frames;
    };
    // Bits 0x001, 0x800 and 0x020 count as hits, 0x040 and 0x400 do not, so the count runs 1, 2,
    // 2, 2, 3.
    const Frame frames[] = {{0x001, 1}, {0x800, 2}, {0x040, 2}, {0x400, 2}, {0x020, 3}};
    for (const Frame& f : frames) {
      Poke<uint32_t>(box, 0);
      Poke<uint32_t>(box + 20, f.flags);
      const int32_t before = static_cast<int32_t>(WorkWord(t.hit_frames));
      Call(t.update, object_);
      EXPECT_EQ(Peek<uint32_t>(box + 20), 0u) << t.name;
      EXPECT_EQ(static_cast<int32_t>(WorkWord(t.hit_frames)), f.hit_frames) << t.name << " " << f.flags;
      const bool hit = f.hit_frames != before;
      // F and G test the parity after counting, the others before it. On the first hit, 0 to 1, F
      // and G flash and the rest do not; on the second, 1 to 2, it is the other way round.
      const int32_t counted = t.flash_after ? f.hit_frames : before;
      const uint32_t tint = hit && (counted & 1) ? 0xC0C000u : 0x808080u;
      EXPECT_EQ(WorkWord(t.tint), tint) << t.name << " " << f.flags;
    }
  }
}

TEST_F(LayerTargetTest, LowHealthBlinkBelowAQuarter) {
  struct Case {
    int32_t hit_points, max_hit_points;
    uint32_t frame, blink_word;
    bool blinks_dfgh, blinks_jk;
  };
  const Case cases[] = {
      {24, 100, 0x10, 0, true, false},   // J and K only with their switch
      {24, 100, 0x10, 1, true, true},
      {25, 100, 0x10, 1, false, false},  // a quarter is not below it
      {24, 100, 0x02, 1, false, false},  // only on the blink frames
      {24, 100, 0x01, 1, true, true},
      {1, 0, 0x00, 1, false, false},     // without a reference: hit points < 0
  };
  for (const TargetType& t : kTypes) {
    Init(t);
    for (const Case& k : cases) {
      SetWorkWord(t.hit_points, static_cast<uint32_t>(k.hit_points));
      SetWorkWord(t.max_hit_points, static_cast<uint32_t>(k.max_hit_points));
      if (t.low_blink) SetWorkWord(t.low_blink, k.blink_word);
      SetWord(sym::StageFrameCounter, k.frame);
      Call(t.update, object_);
      const bool blinks = t.low_blink ? k.blinks_jk : k.blinks_dfgh;
      // 24 of 100 is under the quarter mark of 25 and gives the red tint on frames 0x10 and 0x01,
      // while frame 0x02 keeps the plain one. This test sets no hit flags, so that the hit flash
      // does not mix with the blink.
      EXPECT_EQ(WorkWord(t.tint), blinks ? 0xFF1010u : 0x808080u) << t.name << " " << k.hit_points;
    }
  }
}

TEST_F(LayerTargetTest, MovesWithItsLayerAndDriftsOnlyWhileRunning) {
  for (const TargetType& t : kTypes) {
    Init(t);
    SetLayer(2, 0x30000, 0x10000, 0x20000);
    SetWord(sym::ModulePauseWord, 0);
    Call(t.update, object_);
    // Running: x is 0x400000 + 0x30000 drift - 0x10000 shift = 0x420000, and y is 0x500000 -
    // 0x20000 = 0x4E0000.
    EXPECT_EQ(WorkWord(4), 0x420000u) << t.name;
    EXPECT_EQ(WorkWord(8), 0x4E0000u) << t.name;
    SetWord(sym::ModulePauseWord, 1);
    Call(t.update, object_);
    // Paused: the drift drops out but the shifts still apply, so x falls by 0x10000 to 0x410000
    // and y by 0x20000 to 0x4C0000.
    EXPECT_EQ(WorkWord(4), 0x410000u) << t.name;
    EXPECT_EQ(WorkWord(8), 0x4C0000u) << t.name;
    SetLayer(2, 0, 0, 0);
    SetWord(sym::ModulePauseWord, 0);
  }
  // G's box follows the position.
  Init(kTypes[2]);
  SetLayer(2, 0x30000, 0, 0);
  Call(kTypes[2].update, object_);
  // G's box points at +152 rather than +4, so the update has to rebuild this pair, with the offset
  // from +160 on x alone, or the box would stay behind.
  EXPECT_EQ(WorkWord(152), WorkWord(4) + WorkWord(160));
  EXPECT_EQ(WorkWord(156), WorkWord(8));
}

TEST_F(LayerTargetTest, RemovalBoundsOfEachType) {
  struct Case {
    size_t type;
    int32_t x, y;
    int32_t clock;
    uint32_t clock_word, clock_on;  // the type's clock switch and its value
    int32_t limit;
    bool leaves;
  };
  // D leaves from x 0x01300000 or clock 1424 on, F and G below a y bound, F staying even at clock
  // 5000. H, J and K use their y bound while the switch is 0 and the clock while it is 1, so H
  // stays at y -0x7FFFFFFF until its limit of 700.
  const Case cases[] = {
      {0, 0x012FFFFF, 0, 1423, 0, 0, 0, false}, {0, 0x01300000, 0, 0, 0, 0, 0, true},
      {0, 0, 0, 1424, 0, 0, 0, true},
      {1, 0, -0xF00000, 5000, 0, 0, 0, false},  {1, 0, -0xF00001, 0, 0, 0, 0, true},
      {2, 0, -0xC80000, 0, 0, 0, 0, false},     {2, 0, -0xC80001, 0, 0, 0, 0, true},
      {3, 0, -0xA00000, 0, 152, 0, 0, false},   {3, 0, -0xA00001, 0, 152, 0, 0, true},
      {3, 0, -0x7FFFFFFF, 699, 152, 1, 700, false}, {3, 0, 0, 700, 152, 1, 700, true},
      {4, 0, -0x380001, 0, 152, 0, 0, true},    {4, 0, -0x380001, 1423, 152, 1, 0, false},
      {4, 0, 0, 1424, 152, 1, 0, true},
      {5, 0, -0x800000, 0, 156, 0, 0, false},   {5, 0, -0x800001, 0, 156, 0, 0, true},
      {5, 0, -0x800001, 0, 156, 1, 0, false},   {5, 0, 0, 1424, 156, 1, 0, true},
  };
  for (const Case& k : cases) {
    const TargetType& t = kTypes[k.type];
    Init(t);
    SetWorkWord(4, static_cast<uint32_t>(k.x));
    SetWorkWord(8, static_cast<uint32_t>(k.y));
    // The init has just set this switch from the clock the previous case left behind, so the
    // case's own value must be written after it.
    if (k.clock_word) SetWorkWord(k.clock_word, k.clock_on);
    // Limited to H because +156 is K's switch: writing K's limit of 0 there would turn the switch
    // off again.
    if (k.type == 3) SetWorkWord(156, static_cast<uint32_t>(k.limit));
    SetClock(k.clock);
    const size_t before = Enlisted();
    Call(t.update, object_);
    EXPECT_EQ(Enlisted() - before, k.leaves ? 1u : 0u) << t.name << " " << k.x << " " << k.y << " " << k.clock;
  }
}

// The release routines push both entries, in their order, while the stack
// has room; with the stack full the entries are still switched off.
class LayerTargetReleaseTest : public LayerTargetsTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static, so it can already be read here, before the WithParamInterface base is
  // constructed.
  LayerTargetReleaseTest() : LayerTargetsTest(*GetParam()) {}
};

TEST_P(LayerTargetReleaseTest, EntriesGoBackInOrderUpToTheBuildsBound) {
  struct Release {
    CodeSymbol routine;
    uint32_t first, second;
  };
  const Release releases[] = {
      {sym::Unit29XD_Release, 52, 48},   {sym::Unit29XF_Release, 148, 144}, {sym::Unit29XK_Release, 148, 144},
      {sym::Unit29XG_Release, 144, 140}, {sym::Unit29XJ_Release, 144, 140}, {sym::Unit29XH_Release, 140, 144},
      {sym::Unit29XI_Release, 120, 0},   {sym::Unit29XI_ReleaseTwinA, 120, 0},
      {sym::Unit29XI_ReleaseTwinB, 120, 0},
  };
  const uint32_t bound = GetParam()->sprite_list_entries;
  EXPECT_EQ(bound, GetParam() == &kSelaNormalBuild ? 10000u : 3000u);
  for (const Release& r : releases) {
    // Room for both entries, for one and for none. With bound 3000 and count 2999 only the first
    // entry of a pair lands, in slot 2999.
    for (const uint32_t count : {0u, bound - 1, bound}) {
      const uint32_t a = NewHitArea(1), b = NewHitArea(1);
      Poke<uint32_t>(a + 8, 1);
      Poke<uint32_t>(b + 8, 1);
      SetWorkWord(r.first, a);
      if (r.second) SetWorkWord(r.second, b);
      SetWord(sym::HitRemovalCount, count);
      Call(r.routine, object_);
      EXPECT_EQ(Peek<uint32_t>(a + 8), 0u);
      if (r.second) {
        EXPECT_EQ(Peek<uint32_t>(b + 8), 0u);
      }
      const uint32_t pushed = std::min(bound - count, r.second ? 2u : 1u);
      EXPECT_EQ(WordAt(sym::HitRemovalCount), count + pushed);
      if (pushed > 0) {
        EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), a);
      }
      if (pushed > 1) {
        EXPECT_EQ(WordAt(sym::HitRemovalQueue, count + 1), b);
      }
    }
    // Words of 0 are skipped.
    SetWorkWord(r.first, 0);
    if (r.second) SetWorkWord(r.second, 0);
    SetWord(sym::HitRemovalCount, 0);
    Call(r.routine, object_);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, LayerTargetReleaseTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The sequence clock lies four bytes lower in the later characters' builds.
class LayerTargetClockTest : public LayerTargetsTest,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  LayerTargetClockTest() : LayerTargetsTest(*GetParam()) {}
};

TEST_P(LayerTargetClockTest, TypeDLeavesByTheBuildsClockWord) {
  Poke<int32_t>(object_ + 100, 1);
  Call(sym::Unit29XD_Init, object_);
  work_ = TakenWork();
  // Both possible clock words are cleared and SetClock then fills just the build's own, so an
  // update reading the other one would see 0 and the object would stay.
  SetGameWord(180, 0);
  SetGameWord(176, 0);
  SetClock(1424);
  Call(sym::Unit29XD_Update, object_);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(game_block_ + (GetParam()->late_words_shift ? 176 : 180)), 1424u);
}

INSTANTIATE_TEST_SUITE_P(Builds, LayerTargetClockTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
