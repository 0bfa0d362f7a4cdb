/*
 * Drives the chains of scene group 1 through guest calls to its setup, spawn, update, hit and draw
 * routines, and checks the pool, the hit cells and the recorded sounds and sprites. A test first
 * sets up the group, since that gives the elements their display entries, then spawns and updates;
 * a chain stays alive while spawn calls for it keep coming. The pool, the owners and a single
 * spawn record are shared by the calls of a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/scene_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kKind = 2;
constexpr uint32_t kOtherKind = 3;
constexpr uint32_t kSpriteSet = 1;
constexpr int32_t kOriginX = 0x400000;
constexpr int32_t kOriginY = 0x300000;
constexpr uint32_t kValue = 0x1234;
constexpr int32_t kHalfWidth = 6;
constexpr int32_t kHeight = 10;

class SceneGroup1Test : public SceneTest {
 protected:
  explicit SceneGroup1Test(const BuildDescriptor& build = kSelaRuzareraBuild) : SceneTest(build) {
    SetWord(sym::RandomSeed, 0x2468ACE1);
    // Both kinds get equal table contents, so when a test switches kind the effect comes from the
    // kind number and not from different data.
    for (uint32_t kind : {kKind, kOtherKind}) {
      SetWord(sym::SceneGroup1KindTable, kind_record_ = Alloc(4), kind);
      SetWord(sym::SceneGroup1ValueTable, Words({kValue}), kind);
      SetWord(sym::SceneGroup1ValueTableB, Words({kValue + 1}), kind);
      // The third word is the angle offset. A turn has 512 steps, so 512 + 5 is angle 5, where the
      // sine table holds 0 both ways.
      SetWord(sym::SceneGroup1PositionTable,
              Words({static_cast<uint32_t>(kOriginX), static_cast<uint32_t>(kOriginY), 512 + 5}),
              kind);
      SetWord(sym::SceneGroup1SpriteTable, Words({kSpriteSet}), kind);
      SetWord(sym::SceneGroup1SpriteTableB, Words({kSpriteSet}), kind);
      SetWord(sym::SceneGroup1BoxTable,
              Words({static_cast<uint32_t>(kHalfWidth), static_cast<uint32_t>(kHeight)}), kind);
    }
    SetKind(20, 1);
    // The bases are a thousand apart and the offsets below stay under a thousand, so the range of
    // a drawn id tells which table it came from.
    Half(sym::SceneGroup1HeadBases, kSpriteSet, 1000);
    Half(sym::SceneGroup1SegmentBases, kSpriteSet, 2000);
    Half(sym::SceneGroup1GlowBases, kSpriteSet, 3000);
    for (uint32_t f = 0; f < 8; ++f) {
      Half(sym::SceneGroup1FrameOffsets, f, 100 * f);
      Half(sym::SceneGroup1GlowOffsets, f, 10 * f);
    }
    // cos(0) pushes each point 16 pixels further down; every other angle
    // is 0 both ways.
    SetWord(sym::SineTable512, 0x1000, 128);
    // Byte 1 of an owner holds its side. It is written for side 1 alone; side 0 relies on a new
    // block reading 0 there.
    owners_[0] = Alloc(8);
    owners_[1] = Alloc(8);
    Poke<uint8_t>(owners_[1] + 1, 1);
    linked_ = Alloc(24);
    record_ = Alloc(sizeof(SceneSpawnRecord));
  }
  // Growth is the length a chain gains per update. With limit 0 a spawn starts no chain.
  void SetKind(int16_t growth, int16_t limit) {
    for (uint32_t kind : {kKind, kOtherKind}) {
      const uint32_t r = WordAt(sym::SceneGroup1KindTable, kind);
      Poke<int16_t>(r, growth);
      Poke<int16_t>(r + 2, limit);
    }
  }
  void Half(DataSymbol table, uint32_t index, uint16_t value) {
    Poke<uint16_t>(Addr(table) + 2 * index, value);
  }
  // Eight elements of 668 bytes fill the 5344-byte pool, four per side, so side 1 slot 2 is k = 1
  // * 4 + 2 = 6. The element begins 4 bytes into its 668, after a word that the tests read as
  // Element(k) - 4.
  uint32_t Element(uint32_t k) { return Addr(sym::SceneGroup1Pool) + 668 * k + 4; }
  gp<SceneGroup1Element> E(uint32_t k) { return gp<SceneGroup1Element>(Element(k)); }
  // Rewrites these fields of the one shared record on each call, so a spawn carries nothing over
  // from the one before.
  uint32_t Spawn(uint32_t side, uint32_t slot, uint32_t kind = kKind, int16_t linger = 5,
                 uint32_t flag = 0, uint16_t selector = 0) {
    const gp<SceneSpawnRecord> s(record_);
    s->owner = owners_[side];
    s->kind = static_cast<uint16_t>(kind);
    s->linger = linger;
    s->slot = static_cast<uint16_t>(slot);
    s->table_selector = selector;
    s->x = 0x10000;
    s->y = 0x20000;
    s->linked = linked_;
    return Call<uint32_t>(sym::SceneGroup1Spawn, record_, flag);
  }
  void SetUpGroup() { Call(sym::SceneGroup1Setup); }
  void Update() { Call(sym::SceneGroup1Update); }
  // Goes through the element's current entry, so it needs a finished setup and must be called
  // again after a repeated one.
  gp<HitShape> Cell(uint32_t k) { return CellOf(E(k)->head.entry); }

  // A chain of side 1 spawned once with linger 5, kept for three frames,
  // then left to linger and end.
  void RunLingerTimeline() {
    SetUpGroup();
    ASSERT_EQ(Spawn(1, 2, kKind, 5, 1), 1u);
    const gp<SceneGroup1Element> e = E(6);
    EXPECT_EQ(Peek<uint32_t>(Element(6) - 4), 1u);
    EXPECT_EQ(Cell(6)->params.tag.get(), 1u);
    EXPECT_EQ(WordAt(sym::HeldSoundFlags, 1), 1u);
    ASSERT_EQ(CallsTo(Addr(sym::PushSoundCommandD)), 1u);
    EXPECT_EQ(calls().back().r[0], 4u);
    EXPECT_EQ(calls().back().r[1], 72u);
    EXPECT_EQ(calls().back().r[2], 3u);
    EXPECT_EQ(calls().back().r[3], 74u);

    // The spawn's frame: both routines run, the chain is running.
    Update();
    EXPECT_EQ(e->head.state, 2u);
    EXPECT_EQ(e->linger.get(), 5);
    // Spawn calls that keep coming hold the countdown.
    for (int frame = 0; frame < 3; ++frame) {
      // A result of 0 does not mean the call was lost: it still holds linger at 5 through the
      // update that follows.
      EXPECT_EQ(Spawn(1, 2, kKind, 5), 0u);  // ran this frame already
      Update();
      EXPECT_EQ(e->linger.get(), 5);
    }
    // Without spawn calls the countdown runs from 5 to 0 over five updates with the chain still in
    // state 2. The sixth update finds 0 and ends it.
    for (int32_t expected : {4, 3, 2, 1, 0}) {
      Update();
      EXPECT_EQ(e->linger.get(), expected);
      EXPECT_EQ(e->head.state, 2u);
    }
    EXPECT_EQ(CallsTo(Addr(sym::PushSoundCommandE)), 0u);
    Update();
    EXPECT_EQ(e->head.state, 0u);
    EXPECT_EQ(e->head.length.get(), 0);
    EXPECT_EQ(EntryAt(e->head.entry)->enabled.get(), 0u);
    EXPECT_EQ(Peek<uint32_t>(Element(6) - 4), 0u);
    EXPECT_EQ(e->live_count.get(), 0u);
    ASSERT_EQ(CallsTo(Addr(sym::PushSoundCommandE)), 1u);
    EXPECT_EQ(calls().back().r[0], 1u);
  }

  uint32_t kind_record_ = 0;
  uint32_t owners_[2] = {};
  uint32_t linked_ = 0;
  uint32_t record_ = 0;
};

TEST_F(SceneGroup1Test, SetupGivesEachOfTheEightElementsASeededPhaseAndAnEntry) {
  // Old bytes of 0x5A make the zeros checked below the work of setup and not of fresh memory.
  std::fill_n(HostOf(Addr(sym::SceneGroup1Pool)), 5344, 0x5A);
  SetUpGroup();
  uint32_t seed = 0x2468ACE1;
  // The layers follow 6 + 5 * side + slot: side 0 takes 6 to 9, side 1 takes 11 to 14, and 10 is
  // left out.
  const std::vector<uint32_t> layers = {6, 7, 8, 9, 11, 12, 13, 14};
  EXPECT_EQ(added_layers_, layers);
  for (uint32_t k = 0; k < 8; ++k) {
    // One draw per element in pool order; bits 16 and 17 of the new seed give a phase from 0 to 3.
    // An extra draw would shift the later phases and the final seed.
    seed = NextSeed(seed);
    EXPECT_EQ(E(k)->phase.get(), (seed >> 16) & 3) << k;
    EXPECT_EQ(E(k)->points_address.get(), Element(k) + 164);
    EXPECT_EQ(E(k)->head.entry.get(), added_entries_[k]);
    EXPECT_EQ(EntryAt(added_entries_[k])->handler.get(), Addr(sym::SceneGroup1Hit));
    EXPECT_EQ(EntryAt(added_entries_[k])->context.get(), Element(k));
    EXPECT_EQ(E(k)->head.state, 0u);
    EXPECT_EQ(Peek<uint32_t>(Element(k) - 4), 0u);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_F(SceneGroup1Test, AFullDisplayListLeavesElementsWithoutAnEntryThatNeverStart) {
  // Elements 0 and 1 take the two entries, so element 2 is the first left without one.
  entries_left_ = 2;
  SetUpGroup();
  uint32_t seed = 0x2468ACE1;
  for (int i = 0; i < 8; ++i) seed = NextSeed(seed);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);  // every element still draws its phase
  EXPECT_EQ(E(2)->head.entry.get(), 0u);
  EXPECT_EQ(E(7)->head.entry.get(), 0u);

  // The spawn fails but still stores the caller's x in keep_x, so a filled field is no sign of a
  // running chain.
  EXPECT_EQ(Spawn(0, 2), 0u);
  EXPECT_EQ(E(2)->keep_x.get(), 0x10000);
  EXPECT_EQ(E(2)->head.state, 0u);
  EXPECT_EQ(E(2)->live_count.get(), 0u);
  Update();
  EXPECT_EQ(CallsTo(Addr(sym::PushSoundCommandD)), 0u);
}

struct BadSpawnRow {
  uint8_t side;
  uint16_t slot;
};
// With four slots per side, side 0 slot 4 would land on element 4, which is slot 0 of side 1. The
// slot therefore needs a check of its own beside the one on the side.
const BadSpawnRow kBadSpawnRows[] = {{2, 0}, {0, 4}, {255, 9}};

TEST_F(SceneGroup1Test, ASideAboveOneOrASlotAboveThreeWritesNothing) {
  SetUpGroup();
  const std::vector<uint8_t> before(HostOf(Addr(sym::SceneGroup1Pool)),
                                    HostOf(Addr(sym::SceneGroup1Pool)) + 5344);
  for (const BadSpawnRow& row : kBadSpawnRows) {
    Poke<uint8_t>(owners_[0] + 1, row.side);
    EXPECT_EQ(Spawn(0, row.slot), 0u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), HostOf(Addr(sym::SceneGroup1Pool))))
        << int(row.side) << " " << row.slot;
  }
}

TEST_F(SceneGroup1Test, LingerFiveKeepsTheChainForFiveUpdatesAndEndsItInTheSixth) {
  RunLingerTimeline();
}

// The same timeline where none of the group's symbols has a known address.
class SceneGroup1UnplacedTest : public SceneGroup1Test {
 protected:
  SceneGroup1UnplacedTest() : SceneGroup1Test(kSelaNormalBuild) {}
};

TEST_F(SceneGroup1UnplacedTest, LingerFiveEndsTheChainInTheSixthUpdate) { RunLingerTimeline(); }

TEST_F(SceneGroup1Test, SwitchingKindEndsTheKeepAliveAndTheOldChainLingers) {
  SetUpGroup();
  Spawn(0, 1, kKind, 2);
  Update();
  Spawn(0, 1, kKind, 2);
  Update();
  EXPECT_EQ(E(1)->linger.get(), 2);
  // The other kind's call does not refresh the old chain, so the next update takes linger from 2
  // to 1.
  EXPECT_EQ(Spawn(0, 1, kOtherKind, 2), 0u);
  Update();
  EXPECT_EQ(E(1)->linger.get(), 1);
  EXPECT_EQ(E(1)->head.kind, kKind);
  // Not free yet: a spawn of the new kind cannot start in this slot.
  EXPECT_EQ(Spawn(0, 1, kOtherKind, 2), 0u);
}

TEST_F(SceneGroup1Test, ASpawnThatMayNotStartStillCountsAndKeepsItsFlags) {
  // Limit 0 blocks the start itself. The 50 written below is a leftover the spawn must reset,
  // which shows that its bookkeeping runs although the state stays 0.
  SetKind(20, 0);
  SetUpGroup();
  E(3)->spawn_frames = 50;
  EXPECT_EQ(Spawn(0, 3, kKind, 5, 0, 1), 1u);
  EXPECT_EQ(E(3)->head.state, 0u);
  EXPECT_EQ(E(3)->counter.get(), 1u);
  EXPECT_EQ(E(3)->spawn_frames.get(), 0u);
  EXPECT_EQ(E(3)->steering_flags.get(), 1u);
  EXPECT_EQ(E(3)->live_count.get(), 0u);
  EXPECT_EQ(CallsTo(Addr(sym::PushSoundCommandD)), 0u);
}

TEST_F(SceneGroup1Test, TheStartSoundPlaysOncePerSideUntilAChainOfThatSideEnds) {
  SetUpGroup();
  // Three spawns give two sounds: side 0 plays on its first and its flag holds back the second,
  // while side 1 has a flag of its own.
  Spawn(0, 0);
  Spawn(0, 1);
  Spawn(1, 0);
  EXPECT_EQ(CallsTo(Addr(sym::PushSoundCommandD)), 2u);
  SetWord(sym::HeldSoundFlags, 0, 0);  // the end sound of side 0 clears it
  Update();
  Spawn(0, 2);
  EXPECT_EQ(CallsTo(Addr(sym::PushSoundCommandD)), 3u);
}

TEST_F(SceneGroup1Test, TheLengthGrowsByTheKindsGrowthAndIsHeldAt352) {
  SetUpGroup();
  int32_t expected = 0;
  for (int frame = 0; frame < 20; ++frame) {
    Spawn(0, 0);
    Update();
    // Growth of 20 gives 340 after 17 updates; the 18th would reach 360 and is held at 352. There
    // 352 / 16 + 1 is 23, so the point count needs its own cap of 22. The cell's chain_length is
    // the same length in 16.16 fixed point.
    expected = std::min(expected + 20, 352);
    EXPECT_EQ(E(0)->head.length.get(), expected);
    EXPECT_EQ(Cell(0)->params.chain_points.get(), std::min(expected / 16 + 1, 22));
    EXPECT_EQ(Cell(0)->params.chain_length.get(), expected << 16);
    EXPECT_EQ(Cell(0)->params.extent_down.get(), expected);
  }
  EXPECT_EQ(Cell(0)->params.extent_up.get(), kHeight);
  EXPECT_EQ(Cell(0)->params.value.get(), kValue);
  EXPECT_EQ(Cell(0)->params.position.get(), Element(0) + 164);
}

TEST_F(SceneGroup1Test, PointsHangFromTheOriginAndTheTrailDriftsWithTheSidesScroll) {
  SetKind(32, 1);
  Poke<uint32_t>(WordAt(sym::SceneGroup1PositionTable, kKind) + 8, 0);  // angle offset 0
  SetUpGroup();
  // One pixel of scroll for side 0, in 16.16 fixed point.
  Word(Guest(), sym::SceneScrollWords, 0) = 0x10000;
  // Points are laid out from the length before growth, so the first update only brings the length
  // to 32 and the second shows 32 / 16 + 1 = 3 points.
  Spawn(0, 0);
  Update();
  Spawn(0, 0);
  Update();
  // Origin: the kind's base plus the caller's position.
  const int32_t x = kOriginX + 0x10000;
  const int32_t y = kOriginY + 0x20000;
  const gp<SceneGroup1Element> e = E(0);
  EXPECT_EQ(e->head.x.get(), x);
  EXPECT_EQ(e->head.y.get(), y);
  // The old length (32) gives three points, 16 pixels apart down the
  // angle 0 (cos = 0x1000, times 256 per point), each on its trail point's
  // x; the points past them stand at the origin.
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(e->points[i].x.get(), e->trail[i].x.get()) << i;
    EXPECT_EQ(e->points[i].y.get(), y + 0x100000 * i) << i;
  }
  EXPECT_EQ(e->trail[1].x.get(), x + 0x10000);  // last frame's origin, drifted once
  EXPECT_EQ(e->points[3].x.get(), x);
  EXPECT_EQ(e->points[3].y.get(), y);
  EXPECT_EQ(e->trail[5].y.get(), y);
}

TEST_F(SceneGroup1Test, AHitCutsTheChainAtTheTopmostInsidePointAboveItsEnd) {
  SetUpGroup();
  Spawn(0, 0);
  Update();
  const gp<SceneGroup1Element> e = E(0);
  const gp<HitShape> cell = Cell(0);
  const int32_t y0 = e->head.y;
  // Length and points are set by hand, so the cut depends on these numbers and not on growth or
  // angle.
  cell->params.chain_points = 3;
  cell->params.chain_length = 0x200000;
  for (int i = 0; i < 3; ++i) e->points[i].Set(0x500000, y0 + 0x100000 * i);
  const uint32_t contact = Alloc(32);
  // The points stand at x 80 and 0, 16 and 32 pixels below the origin;
  // bottom and top are given from the origin.
  struct Row {
    uint32_t bottom, top, right, left;
    uint32_t result;
    int32_t length;
  };
  // The rows run in order on one cell. The first lowers the length from 32 to 16 pixels, and the
  // other two expect to find it there.
  const Row rows[] = {
      // Points 1 and 2 inside: the topmost (1) cuts the 32-pixel chain.
      {40, 10, 88, 72, 1, 0x100000},
      // Only point 2 inside, below the end the first cut left: no cut.
      {40, 30, 88, 72, 0, 0x100000},
      // Every point right of the rectangle.
      {40, 0, 64, 48, 0, 0x100000},
  };
  // The recorded box is in whole pixels while y0 is 16.16, so the fraction is shifted off. y grows
  // downward, hence bottom is the larger number.
  const uint32_t origin = static_cast<uint32_t>(y0) >> 16;
  for (const Row& row : rows) {
    cell->params.recorded_box[0] = origin + row.bottom;
    cell->params.recorded_box[1] = origin + row.top;
    cell->params.recorded_box[2] = row.right;
    cell->params.recorded_box[3] = row.left;
    // Clearing the calls per row lets the award count be compared with that row's result of 0 or
    // 1.
    ClearCalls();
    EXPECT_EQ(Call<uint32_t>(sym::SceneGroup1Hit, contact, cell.address() + 24, Element(0)),
              row.result);
    EXPECT_EQ(cell->params.chain_length.get(), row.length);
    EXPECT_EQ(CallsTo(Addr(sym::AwardScoreWithEffect)), row.result);
    if (row.result) {
      EXPECT_EQ(calls().back().r[0], contact);
      EXPECT_EQ(calls().back().r[1], owners_[0]);
      EXPECT_EQ(calls().back().r[2], kKind);
    }
  }
}

// One drawing case. Mode 2 drops the glow sprites. Directions above 256 are mirrored and count
// back down, so 511 gives (515 - 511) / 7 = 0, the same frame as direction 0.
struct DrawRow {
  uint32_t mode;
  uint32_t direction;
  bool glows;
  uint32_t frame;  // segment frame
  uint32_t mirror;
};
const DrawRow kDrawRows[] = {
    {0, 0, true, 0, 0},   {2, 0, false, 0, 0},
    {0, 256, true, 6, 0}, {0, 300, true, 6, 1},  // (515 - 300) / 7 = 30, held at 6
    {0, 511, true, 0, 1},
};

TEST_F(SceneGroup1Test, TheDrawPutsSegmentsGlowsUnlessPlainAndTheHeadAtTheLastPoint) {
  for (const DrawRow& row : kDrawRows) {
    SetUpGroup();
    Spawn(0, 1);
    Update();
    Poke<uint32_t>(game_block_ + 328, row.mode);
    const gp<HitShape> cell = Cell(1);
    // Of the 40 / 16 + 1 = 3 points two are shown, which leaves one segment and puts the head at
    // points[1].
    cell->params.extent_down = 40;  // three points, the last not yet shown
    cell->params.accepted = 0;
    direction_ = row.direction;
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Call(sym::SceneGroup1Draw, 0u);
    const uint32_t frame = E(1)->head.frame;
    std::vector<uint32_t> ids;
    for (const DrawnSprite& s : drawn_) ids.push_back(s.id);
    std::vector<uint32_t> expected;
    // For direction 300 the direction part is 4 * 6 = 24, so an element at frame 0 expects 2024,
    // 3024 and 1024: segment, glow, head.
    const uint32_t segment = 2000 + 100 * frame + 4 * row.frame;
    expected.push_back(segment);
    if (row.glows) expected.push_back(3000 + 4 * row.frame + 10 * (frame % 8));
    expected.push_back(1000 + 100 * frame + 4 * row.frame);
    EXPECT_EQ(ids, expected) << row.direction;
    EXPECT_EQ(drawn_.front().layer, 150u);
    EXPECT_EQ(drawn_.back().layer, 165u);
    EXPECT_EQ(drawn_.back().y, E(1)->points[1].y.get());
    // Bit 26 of the header word is the mirror bit. The shift binds tighter than the mask, so this
    // reads that single bit.
    EXPECT_EQ(Peek<uint32_t>(drawn_.front().entry) >> 26 & 1, row.mirror);
    EXPECT_EQ(Peek<uint32_t>(drawn_.back().entry) >> 26 & 1, row.mirror);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), row.glows ? 2u : 1u);
  }
}

TEST_F(SceneGroup1Test, ACutChainIsDrawnToItsCutLength) {
  SetUpGroup();
  Spawn(0, 0);
  Update();
  const gp<HitShape> cell = Cell(0);
  // With accepted set, the draw takes the length from the cell. One update has grown the chain to
  // 20, so the 80 checked below can only come from chain_length.
  cell->params.accepted = 1;
  cell->params.chain_length = 0x500000;  // 80 pixels: six points
  // Mode 2 keeps glows out of the sprite count.
  Poke<uint32_t>(game_block_ + 328, 2);
  drawn_.clear();
  Call(sym::SceneGroup1Draw, 0u);
  EXPECT_EQ(E(0)->head.length.get(), 80);
  EXPECT_EQ(cell->params.extent_down.get(), 80);
  EXPECT_EQ(drawn_.size(), 6u);  // five segments and the head
}

}  // namespace
}  // namespace orvane::module
