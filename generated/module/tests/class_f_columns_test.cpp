/*
 * Checks a generator that drops segments in two columns of twenty, from its init to its release.
 * The init draws its random parameters and takes a hit group for each segment; updates start pairs
 * of segments and move them, a hit or the bottom of the fall ends them, and the release gives the
 * groups back. The fixture replaces hit registration and effect spawning with doubles that can be
 * told to fail. Random values are checked by replaying the generator on the host from the same
 * seed, so the order of the expected draws must match the order in the module.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace class_f_tests {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSeed = 0x0BADF00D;
// Work-area offsets.
constexpr uint32_t kX = 4, kY = 8, kGap = 16, kOwner = 116, kLayer = 140, kFallStep = 164, kEmission = 168, kLeft = 176,
                   kRight = 736;
// Segment offsets.
constexpr uint32_t kSegmentSize = 28, kActive = 0, kSegOwner = 4, kVariant = 8, kSegX = 12, kSegY = 16, kGroup = 20,
                   kOrientation = 24;
// The two layers get different offsets so that a mix-up shows: the init's x uses layer 1 (100 - 11
// = 89 pixels), the segments use layer 0. The step is a quarter of a pixel.
constexpr int32_t kLayer0Offset = 7 * kPx, kLayer1Offset = 11 * kPx, kLayer0Step = 0x4000;

class UnitFTest : public EnemyTest {
 protected:
  // One recorded spawn call. The position, number and kind are copied out of the shared creation
  // words during the call, since a later spawn could overwrite them. A mover of 0 stands for a
  // full pool.
  struct Spawn {
    uint32_t kind, depth;
    int32_t x, y;
    uint32_t number, spawn_kind;
    uint32_t mover;
  };

  explicit UnitFTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    FreeHeaps();
    // Hands out groups until groups_given_ reaches groups_before_failure_, then answers 0. The
    // count stops there, so later requests fail too: with a limit of 7 the eighth request and
    // those after it get 0. The default of -1 never matches, because the count starts at 0 and
    // only rises.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      const bool fails = groups_given_ == groups_before_failure_;
      c.r3 = fails ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
      if (!fails) ++groups_given_;
    });
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      const CreationWords& w = *gp<CreationWords>(Addr(sym::CreationWords));
      Spawn s{static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), w.x, w.y, w.number, w.kind, 0};
      if (!pool_full_) s.mover = Alloc(200);
      spawns_.push_back(s);
      c.r3 = s.mover;
    });
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle);
    const GameBlock block(game_block_);
    block.layer_x_offset(0) = kLayer0Offset;
    block.layer_x_offset(1) = kLayer1Offset;
    block.layer_step(0) = kLayer0Step;
    Poke<int32_t>(object_ + 32, 100 * kPx);
    // Fills the sprite table with 1, 11, 21 and 31, so a drawn sprite's id tells which variant was
    // looked up.
    for (uint32_t v = 0; v < 4; ++v) SetWord(sym::UnitFSpriteTable, 10 * v + 1, v);
    SetWord(sym::RandomSeed, kSeed);
  }

  // Segment, SegWord and SetSeg build on work_, so it has to be read again after each init.
  void Init() {
    Call(sym::UnitFInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // The column argument is kLeft or kRight. Twenty segments of 28 bytes take 560 bytes, so the
  // right column begins at 176 + 560 = 736, directly after the left one.
  uint32_t Segment(uint32_t column, uint32_t k) { return work_ + column + kSegmentSize * k; }
  uint32_t SegWord(uint32_t column, uint32_t k, uint32_t offset) { return Peek<uint32_t>(Segment(column, k) + offset); }
  void SetSeg(uint32_t column, uint32_t k, uint32_t offset, uint32_t value) {
    Poke<uint32_t>(Segment(column, k) + offset, value);
  }
  // A segment has two switches: its own kActive word, and this one in its hit group, which says
  // whether it can be hit at the moment.
  uint32_t GroupActive(uint32_t column, uint32_t k) { return Peek<uint32_t>(SegWord(column, k, kGroup) + 8); }
  // Host copy of the module's random draw. It advances the caller's seed and returns 0 to n
  // inclusive, so a range of 16 has 17 outcomes. The unsigned product wraps at 32 bits, which the
  // replay relies on.
  static int32_t HostDraw(uint32_t& seed, uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 16) % (n + 1));
  }
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }

  int groups_given_ = 0, groups_before_failure_ = -1;
  bool pool_full_ = false;
  std::vector<Spawn> spawns_;
};

// The init takes its work area and seven draws, sets up both columns of
// twenty segments, each with a one-box hit group of its own, and installs
// the class's routines.
TEST_F(UnitFTest, TheInit) {
  Init();
  ASSERT_NE(work_, 0u);
  uint32_t seed = kSeed;
  // The draws, numbered 1 to 7 in the order they are made.
  int32_t d[8] = {};
  const uint32_t ranges[] = {16, 3, 1, 12, 14, 16, 32};
  for (uint32_t i = 0; i < 7; ++i) d[i + 1] = HostDraw(seed, ranges[i]);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::UnitFInit));
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
  EXPECT_EQ(WorkWord(kOwner), object_);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kX)), 100 * kPx - kLayer1Offset);
  EXPECT_EQ(WorkWord(kY), 0x1900000u);
  EXPECT_EQ(WorkWord(kGap), 0x500000u);
  EXPECT_EQ(WorkWord(kLayer), 0u);
  struct Word {
    uint32_t offset;
    int32_t value;
  };
  const int32_t w12 = 32 + d[5], w76 = 2 * (120 + d[1]);
  // Expected words as functions of the draws. Offset 88 is a flag that is 1 only when the fifth
  // draw is at its maximum of 14, making w12 equal to 46.
  const Word words[] = {
      {12, w12},      {24, w76 + d[6] - 8}, {48, 8},          {56, 384}, {68, 10 + d[4]}, {72, 8},    {76, w76},
      {80, 0},        {88, w12 == 46},      {92, 112 + d[7]}, {100, 2},  {104, 2},        {112, 128}, {144, 3 + d[2]},
      {148, 2 + d[3]}};
  for (const Word& w : words) EXPECT_EQ(static_cast<int32_t>(WorkWord(w.offset)), w.value) << w.offset;

  EXPECT_EQ(groups_given_, 40);
  for (const uint32_t column : {kLeft, kRight}) {
    for (uint32_t k = 0; k < 20; ++k) {
      SCOPED_TRACE(k);
      const uint32_t group = SegWord(column, k, kGroup);
      ASSERT_NE(group, 0u);
      EXPECT_EQ(SegWord(column, k, kSegOwner), object_);
      EXPECT_EQ(SegWord(column, k, kActive), 0u);
      EXPECT_EQ(Peek<uint32_t>(group + 8), 0u);
      EXPECT_EQ(Peek<uint32_t>(group + 32), Addr(sym::UnitFSegmentHit));
      EXPECT_EQ(Peek<uint32_t>(group + 36), Segment(column, k));
      const uint32_t box = Peek<uint32_t>(group + 28) + 24;
      EXPECT_EQ(Peek<uint32_t>(box), 54u);
      for (uint32_t e = 8; e <= 20; e += 4) EXPECT_EQ(Peek<uint32_t>(box + e), 32u);
      EXPECT_EQ(Peek<uint32_t>(box + 24), 0u);
      // The box points at the segment's own x word, so it refers to the position that the column
      // step changes.
      EXPECT_EQ(Peek<uint32_t>(box + 36), Segment(column, k) + kSegX);
    }
  }
  const auto requests = CallsOf(sym::RegisterHitEntry);
  ASSERT_EQ(requests.size(), 40u);
  EXPECT_EQ(requests[0].r[0], 1u);
  EXPECT_EQ(requests[0].r[1], 21u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UnitFUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::UnitFDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::UnitFRelease));
  EXPECT_FALSE(Enlisted());
}

// Without room for its work area the generator leaves at once; without hit
// groups for all forty segments it leaves too, and its release gives back
// the groups it did take.
TEST_F(UnitFTest, AnInitThatCannotSetUpLeaves) {
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  // The routine word at 64 must keep this value: an init that got no work area installs no update.
  // The unchanged seed shows that it stops before its draws as well.
  const uint32_t init = Peek<uint32_t>(object_ + 64);
  Call(sym::UnitFInit, object_);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(groups_given_, 0);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), init);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  UseModuleRoutine(sym::AllocWorkBlocks);

  // Covers no group at all, a part of the left column, exactly the left column, and 13 groups into
  // the right one. The release must skip the segments left without a group, so the queue count
  // equals the number taken.
  for (const int taken : {0, 7, 20, 33}) {
    SCOPED_TRACE(taken);
    FreeHeaps();
    groups_given_ = 0;
    groups_before_failure_ = taken;
    Init();
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(groups_given_, taken);
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::UnitFRelease));
    Call(sym::UnitFRelease, object_);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), static_cast<uint32_t>(taken));
  }
}

// A pair of segments starts every fifth update, at -gap and gap + 240
// pixels with a jitter of -8, 0 or +8 and less the layer's offset; the gap
// closes by 5 pixels at each start down to 32.
TEST_F(UnitFTest, TheColumnsStartTheirSegments) {
  Init();
  SetWord(sym::StageFrameCounter, 0);
  uint32_t seed = WordAt(sym::RandomSeed);
  const int32_t gaps[] = {80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 32, 32};
  uint32_t update = 0;
  for (uint32_t emission = 0; emission < 12; ++emission) {
    SCOPED_TRACE(emission);
    for (uint32_t frame = 0; frame < 5; ++frame) {
      Call(sym::UnitFUpdate, object_);
      ++update;
      EXPECT_EQ(WorkWord(kFallStep), 0x80000u);
      // Each update adds the fall step of 8 pixels. The fifth brings the sum to 40, which starts a
      // pair and sets the word back to 0; the four updates before it make no draws.
      EXPECT_EQ(WorkWord(kEmission), frame == 4 ? 0u : 0x80000u * (frame + 1));
      if (frame < 4) {
        EXPECT_EQ(WordAt(sym::RandomSeed), seed);
      }
    }
    // Segments live 40 frames: slot `emission` of each column when fewer
    // than eight are alive, else the first slot freed.
    const uint32_t slot = emission % 8;
    for (const uint32_t column : {kLeft, kRight}) {
      // The initialisers run from left to right, which keeps the replay in step: variant,
      // orientation, jitter, first for the left column and then for the right, six draws in a
      // pair.
      const int32_t variant = HostDraw(seed, 3), orientation = HostDraw(seed, 3), j = HostDraw(seed, 2);
      // At the first gap of 80 the bases are -80 and 320 pixels. With j = 0 the left segment ends
      // at -8 - 80 - 7 + 0.25 = -94.75 pixels.
      const int32_t base = column == kLeft ? -gaps[emission] : gaps[emission] + 240;
      EXPECT_EQ(SegWord(column, slot, kActive), 1u);
      EXPECT_EQ(SegWord(column, slot, kVariant), static_cast<uint32_t>(variant));
      EXPECT_EQ(SegWord(column, slot, kOrientation), static_cast<uint32_t>(orientation));
      // The column step has moved it once since.
      EXPECT_EQ(static_cast<int32_t>(SegWord(column, slot, kSegX)),
                (8 * j - 8 + base) * kPx - kLayer0Offset + kLayer0Step);
      EXPECT_EQ(SegWord(column, slot, kSegY), 0x80000u);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kGap)), 32 * kPx);
  EXPECT_EQ(update, 60u);
}

// A segment takes hits only inside -24.0 < x < 264.0 and only on the frames
// of its slot's parity; it goes at y 320.
TEST_F(UnitFTest, HitWindows) {
  Init();
  struct Case {
    const char* name;
    int32_t x, y;
    uint32_t slot, frame;
    uint32_t group_active, active_after;
  };
  // The step moves a segment before it tests it, so the inputs lie one step short of the limits:
  // -24 pixels less 0x4000 lands exactly on -24 and is out, one unit more is in. Likewise y 311 +
  // 8 = 319 lives on and 312 + 8 = 320 ends.
  const Case cases[] = {
      {"left edge", -24 * kPx - kLayer0Step, 0, 2, 0, 0, 1},
      {"inside the left edge", -24 * kPx - kLayer0Step + 1, 0, 2, 0, 1, 1},
      {"inside the right edge", 264 * kPx - kLayer0Step - 1, 0, 3, 1, 1, 1},
      {"right edge", 264 * kPx - kLayer0Step, 0, 3, 1, 0, 1},
      {"even slot, odd frame", 100 * kPx, 0, 4, 1, 0, 1},
      {"odd slot, even frame", 100 * kPx, 0, 5, 6, 0, 1},
      {"odd slot, odd frame", 100 * kPx, 0, 5, 7, 1, 1},
      {"still falling", 100 * kPx, 311 * kPx, 6, 0, 1, 1},
      {"at the bottom", 100 * kPx, 312 * kPx, 6, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetSeg(kLeft, k.slot, kActive, 1);
    SetSeg(kLeft, k.slot, kSegX, static_cast<uint32_t>(k.x));
    SetSeg(kLeft, k.slot, kSegY, static_cast<uint32_t>(k.y));
    // Starts from the opposite of the expected value, so the check fails unless the step writes
    // the word.
    Poke<uint32_t>(SegWord(kLeft, k.slot, kGroup) + 8, 1 - k.group_active);
    SetWord(sym::StageFrameCounter, k.frame);
    SetWorkWord(kFallStep, 8 * kPx);
    Call(sym::UnitFStepColumn, work_, work_ + kLeft);
    EXPECT_EQ(GroupActive(kLeft, k.slot), k.group_active);
    EXPECT_EQ(SegWord(kLeft, k.slot, kActive), k.active_after);
    EXPECT_EQ(static_cast<int32_t>(SegWord(kLeft, k.slot, kSegX)), k.x + kLayer0Step);
    EXPECT_EQ(static_cast<int32_t>(SegWord(kLeft, k.slot, kSegY)), k.y + 8 * kPx);
    // Retires the segment so that the next case, in another slot, steps alone.
    SetSeg(kLeft, k.slot, kActive, 0);
  }
}

// A hit ends the segment; near the left edge (-4.0 < x < 34.0) it first
// throws off a mover at a random speed and angle, whose draws happen even
// when the mover pool is full. The group keeps its active word.
TEST_F(UnitFTest, SegmentHits) {
  Init();
  Poke<int32_t>(object_ + 168, 40);
  Poke<int32_t>(object_ + 184, 2);
  struct Case {
    const char* name;
    int32_t x;
    bool full;
    bool mover;
  };
  const Case cases[] = {{"left bound", -4 * kPx, false, false},
                        {"inside left", -4 * kPx + 1, false, true},
                        {"inside right", 34 * kPx - 1, false, true},
                        {"right bound", 34 * kPx, false, false},
                        {"pool full", 10 * kPx, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t s = Segment(kRight, 9);
    SetSeg(kRight, 9, kActive, 1);
    SetSeg(kRight, 9, kSegX, static_cast<uint32_t>(k.x));
    SetSeg(kRight, 9, kSegY, static_cast<uint32_t>(55 * kPx));
    Poke<uint32_t>(SegWord(kRight, 9, kGroup) + 8, 1);
    pool_full_ = k.full;
    spawns_.clear();
    ClearCalls();
    uint32_t seed = WordAt(sym::RandomSeed);
    const uint32_t seed_before = seed;
    // The third argument is the segment itself, the same pointer that the init stores at group +
    // 36. The first two are plain allocations that the test leaves unfilled.
    EXPECT_EQ(Call<uint32_t>(sym::UnitFSegmentHit, Alloc(32), Alloc(76), s), 1u);
    EXPECT_EQ(SegWord(kRight, 9, kActive), 0u);
    EXPECT_EQ(GroupActive(kRight, 9), 1u);
    if (!k.mover) {
      EXPECT_TRUE(spawns_.empty());
      EXPECT_EQ(WordAt(sym::RandomSeed), seed_before);
      continue;
    }
    ASSERT_EQ(spawns_.size(), 1u);
    const Spawn& m = spawns_[0];
    EXPECT_EQ(m.kind, 0u);
    EXPECT_EQ(m.depth, 43u);
    EXPECT_EQ(m.x, k.x);
    EXPECT_EQ(m.y, 55 * kPx);
    EXPECT_EQ(m.number, 43u);
    EXPECT_EQ(m.spawn_kind, 0u);
    // With the pool full there is no mover whose colour could be read, but the draws and the
    // velocity call below are still expected, the latter with a mover of 0.
    if (m.mover != 0) {
      EXPECT_EQ(Peek<uint32_t>(m.mover + 160), 0x40FFC0u);
    }
    // The speed is drawn first, giving 16 to 24, and then the angle, giving even values from -16
    // to 16.
    const int32_t speed = HostDraw(seed, 8) + 16, angle = (HostDraw(seed, 16) - 8) * 2;
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    const auto velocity = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocity.size(), 1u);
    EXPECT_EQ(velocity[0].r[0], m.mover);
    EXPECT_EQ(static_cast<int32_t>(velocity[0].r[1]), speed);
    EXPECT_EQ(static_cast<int32_t>(velocity[0].r[2]), angle);
  }
}

// Each live segment is drawn with its variant's sprite at the class's
// depth, its orientation in the mirror bits of the sprite's flag word.
TEST_F(UnitFTest, DrawsLiveSegments) {
  Init();
  Poke<int32_t>(object_ + 168, 130);
  Poke<int32_t>(object_ + 184, -5);
  SetSeg(kLeft, 3, kActive, 1);
  SetSeg(kLeft, 3, kVariant, 2);
  SetSeg(kLeft, 3, kOrientation, 3);
  SetSeg(kLeft, 3, kSegX, static_cast<uint32_t>(40 * kPx));
  SetSeg(kLeft, 3, kSegY, static_cast<uint32_t>(60 * kPx));
  SetSeg(kRight, 0, kActive, 1);
  SetSeg(kRight, 0, kVariant, 1);
  SetSeg(kRight, 0, kOrientation, 1);
  Call(sym::UnitFDraw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  // Variant 2 reads table entry 21, and 951 is added to it. The left column is drawn first. The
  // layer of 125 is the 130 and the -5 set above, added together.
  EXPECT_EQ(drawn_[0].id, 21u + 951);
  EXPECT_EQ(drawn_[0].x, 40 * kPx);
  EXPECT_EQ(drawn_[0].y, 60 * kPx);
  EXPECT_EQ(drawn_[0].layer, 125u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 3u << 26);
  EXPECT_EQ(drawn_[1].id, 11u + 951);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 1u << 26);

  // A failed draw must not end the loop: both live segments are still attempted.
  draw_fails_ = true;
  drawn_.clear();
  Call(sym::UnitFDraw, object_);
  EXPECT_EQ(drawn_.size(), 2u);
}

// The release queues the forty groups while the module's queue has room
// (10,000 in the first character's normal-style module, 3,000 elsewhere);
// the groups that find it full are switched off at once.
class UnitFBuildTest : public UnitFTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  UnitFBuildTest() : UnitFTest(*GetParam()) {}
};

TEST_P(UnitFBuildTest, TheReleaseQueueOfTheModule) {
  struct Row {
    const BuildDescriptor* build;
    uint32_t limit;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 3000},   {&kSelaNormalBuild, 10000},    {&kTamoRuzareraBuild, 3000},
      {&kTamoNormalBuild, 3000},     {&kAmbrelRuzareraBuild, 3000}, {&kAmbrelNormalBuild, 3000},
      {&kVostikRuzareraBuild, 3000}, {&kVostikNormalBuild, 3000},
  };
  const Row& row = LibraryRow(rows, GetParam());
  Init();
  for (const uint32_t column : {kLeft, kRight}) {
    for (uint32_t k = 0; k < 20; ++k) Poke<uint32_t>(SegWord(column, k, kGroup) + 8, 1);
  }
  // Leaves room for three of the forty groups. The first three of the left column go into the
  // queue in order and the count stops at the limit, yet all forty must end switched off, the
  // queued ones included.
  SetWord(sym::HitRemovalCount, row.limit - 3);
  Call(sym::UnitFRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), row.limit);
  for (uint32_t k = 0; k < 3; ++k)
    EXPECT_EQ(WordAt(sym::HitRemovalQueue, row.limit - 3 + k), SegWord(kLeft, k, kGroup));
  for (const uint32_t column : {kLeft, kRight}) {
    for (uint32_t k = 0; k < 20; ++k) EXPECT_EQ(GroupActive(column, k), 0u) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, UnitFBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace class_f_tests
}  // namespace orvane::module
