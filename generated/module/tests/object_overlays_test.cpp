/*
 * Exercises the overlay slots of an object record. An add copies a parameter block into the first
 * free slot and returns a serial, by which a removal finds the slot again. A draw goes through the
 * slots in use, lets a waiting one check its watched word, advances the frames of the others and
 * places each sprite at anchor plus offset minus the view of the owner's game block. The fixture's
 * Draw empties drawn_ first, so results must be read before the next draw.
 */
#include "generated/module/objects/object_overlays.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kU = 0x10000;
constexpr uint32_t kSeed = 0x12345678;

// Unsigned arithmetic wraps modulo 2^32, and the start frame comes from the high half of the
// result.
uint32_t NextSeed32(uint32_t seed) { return seed * 1103515245u + 12345u; }

// An object in scratch memory that owns itself, on a game block whose view
// the test sets, with overlay tables of sprite sets 1000, 2000, ... and
// frame offsets 0, 10, ..., 150, and a drawing double that records every
// sprite and hands out draw commands (or refuses them).
class ObjectOverlayTest : public ModuleTest {
 protected:
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, command;
  };

  explicit ObjectOverlayTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    object_ = NewObject();
    // In units of kU the anchor is (16, 32). With Add's default offset of (0, 12) an overlay sits
    // at (16, 44) before the view is taken off.
    anchor_ = Words({static_cast<uint32_t>(16 * kU), static_cast<uint32_t>(32 * kU)});
    watched_ = Words({0});
    for (uint32_t k = 0; k < 16; ++k) SetWord(sym::OverlayFrameOffsetTable, 10 * k, k);
    for (uint32_t s = 0; s < 4; ++s) SetWord(sym::OverlaySpriteBaseTable, 1000 * (s + 1), s);
    SetWord(sym::RandomSeed, kSeed);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t command = refuse_ ? 0 : NewDrawCommand();
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6), command});
      // Preset bits show whether drawing keeps what the command word already held when it puts in
      // its own.
      if (command) Poke<uint32_t>(command, 0x11000000);
      // Overwrites the tally in the middle of a draw, which reveals when the routine reads and
      // stores it.
      if (bump_tally_) Poke<uint32_t>(Addr(sym::FrameTallies) + 4 * kFlaggedSpriteTally, 1000);
      ctx.r3 = command;
    });
  }

  gp<ObjectRecord> NewObject() {
    const gp<ObjectRecord> o(Alloc(sizeof(ObjectRecord)));
    // Drawing finds the owner through the handle, so a new object is its own owner until a test
    // points it elsewhere.
    o->handle = o.address();
    o->game_block = Alloc(4096);
    return o;
  }
  // A wait of 0 shows the overlay at once. The last word, 101, is the draw parameter and arrives
  // as the sprite's layer.
  uint32_t Add(gp<ObjectRecord> o, uint32_t set = 0, uint32_t wait = 0, int32_t dx = 0, int32_t dy = 12 * kU) {
    const uint32_t params =
        Words({set, wait, watched_, anchor_, static_cast<uint32_t>(dx), static_cast<uint32_t>(dy), 101});
    return Call<uint32_t>(sym::AddObjectOverlay, o.address(), params);
  }
  uint32_t Add() { return Add(object_); }
  void Draw() {
    drawn_.clear();
    Call(sym::DrawObjectOverlays, object_.address());
  }
  gp<ObjectOverlay> Slot(uint32_t i) { return OverlayOf(object_, i); }
  uint32_t Tally() { return Peek<uint32_t>(Addr(sym::FrameTallies) + 4 * kFlaggedSpriteTally); }
  GameBlock View(gp<ObjectRecord> o) { return GameBlock(o->game_block.get()); }

  gp<ObjectRecord> object_;
  uint32_t anchor_ = 0, watched_ = 0;
  bool refuse_ = false, bump_tally_ = false;
  std::vector<Drawn> drawn_;
};

TEST_F(ObjectOverlayTest, AnAddFillsTheFirstFreeSlotAndDrawsOnceFromTheSeed) {
  const uint32_t serial = Add(object_, 2, 0, 3 * kU, 20 * kU);
  EXPECT_EQ(serial, 1u);
  const gp<ObjectOverlay> o = Slot(0);
  EXPECT_EQ(o->in_use.get(), 1u);
  EXPECT_EQ(o->frame_countdown.get(), 1);
  EXPECT_EQ(o->frame_hold.get(), 1);
  EXPECT_EQ(o->frame.get(), (NextSeed32(kSeed) >> 16) & 15);
  EXPECT_EQ(o->serial.get(), serial);
  EXPECT_EQ(o->p.sprite_set.get(), 2u);
  EXPECT_EQ(o->p.wait_watch.get(), watched_);
  EXPECT_EQ(o->p.anchor.get(), anchor_);
  EXPECT_EQ(o->p.offset_x.get(), 3 * kU);
  EXPECT_EQ(o->p.offset_y.get(), 20 * kU);
  EXPECT_EQ(o->p.draw_param.get(), 101u);
  EXPECT_EQ(object_->overlay_count.get(), 1u);
  EXPECT_EQ(object_->overlay_serial.get(), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed32(kSeed));
}

TEST_F(ObjectOverlayTest, NineAddsAtMostAndTheTenthSlotStaysUnused) {
  for (uint32_t i = 1; i <= 9; ++i) EXPECT_EQ(Add(), i);
  const uint32_t seed = WordAt(sym::RandomSeed);
  // The tenth and every later add are refused before the serial or the
  // seed moves.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Add(), 0u);
  EXPECT_EQ(object_->overlay_count.get(), 9u);
  EXPECT_EQ(object_->overlay_serial.get(), 9u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Slot(9)->in_use.get(), 0u);

  // Free slots don't help once the count has reached nine.
  Call(sym::RemoveObjectOverlay, object_.address(), 4u);
  EXPECT_EQ(Add(), 0u);
  EXPECT_EQ(object_->overlay_count.get(), 9u);
}

TEST_F(ObjectOverlayTest, AFreedSlotBelowTheCountIsReusedWithoutRaisingIt) {
  for (int i = 0; i < 3; ++i) Add();
  Call(sym::RemoveObjectOverlay, object_.address(), 2u);
  EXPECT_EQ(Slot(1)->in_use.get(), 0u);
  EXPECT_EQ(object_->overlay_count.get(), 3u);
  // Serial 4 goes into slot 1, below the count, so the count stays 3. Serial 5 finds no gap, takes
  // slot 3 and raises the count to 4.
  EXPECT_EQ(Add(), 4u);
  EXPECT_EQ(Slot(1)->serial.get(), 4u);
  EXPECT_EQ(object_->overlay_count.get(), 3u);
  EXPECT_EQ(Add(), 5u);
  EXPECT_EQ(Slot(3)->serial.get(), 5u);
  EXPECT_EQ(object_->overlay_count.get(), 4u);
}

TEST_F(ObjectOverlayTest, SerialsWrapPastZeroAndBelongToTheirObject) {
  // The next value would be 0, which is what a refused add returns, so the serial goes on at 1.
  object_->overlay_serial = 0xFFFFFFFF;
  EXPECT_EQ(Add(), 1u);
  const gp<ObjectRecord> other = NewObject();
  EXPECT_EQ(Add(other), 1u);
  EXPECT_EQ(Add(other), 2u);
  EXPECT_EQ(Add(), 2u);
  // A record reused by a new object keeps the serial of its last user.
  object_->overlay_count = 0;
  EXPECT_EQ(Add(), 3u);
}

TEST_F(ObjectOverlayTest, RemovalFreesEverySlotOfTheSerialAndNothingElse) {
  for (int i = 0; i < 4; ++i) Add();
  // Two slots now share serial 2, so a search that stopped at its first match would leave slot 3
  // in use.
  Slot(3)->serial = 2;
  Call(sym::RemoveObjectOverlay, object_.address(), 9u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Slot(i)->in_use.get(), 1u) << i;
  Call(sym::RemoveObjectOverlay, object_.address(), 2u);
  std::vector<uint32_t> in_use;
  for (uint32_t i = 0; i < 4; ++i) in_use.push_back(Slot(i)->in_use.get());
  EXPECT_EQ(in_use, (std::vector<uint32_t>{1, 0, 1, 0}));
  EXPECT_EQ(object_->overlay_count.get(), 4u);
}

TEST_F(ObjectOverlayTest, TheFrameAdvancesEverySecondDrawAndWraps) {
  Add(object_, 1);
  Slot(0)->frame = 14;
  std::vector<uint32_t> ids;
  for (int i = 0; i < 6; ++i) {
    Draw();
    ASSERT_EQ(drawn_.size(), 1u);
    ids.push_back(drawn_[0].id);
  }
  // Set 1 starts at 2000 and each frame adds 10, so frame 14 gives 2140. The second draw already
  // shows 2150: the frame advances before the sprite is drawn.
  EXPECT_EQ(ids, (std::vector<uint32_t>{2140, 2150, 2150, 2000, 2000, 2010}));
  EXPECT_EQ(drawn_[0].layer, 101u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), 0x11000000u | 0x2132000u);
}

TEST_F(ObjectOverlayTest, ThePositionTakesTheOwnersViewInWholeUnitsTowardZero) {
  struct Case {
    // The whole part of the view is taken off 16 and 44. Rounding -1.5 down to -2.0 would give x
    // 18 instead of 17. In the last row 0x00100000 - 0x80000000 wraps to 0x80100000.
    int32_t view_x, view_y;
    int32_t x, y;  // drawn
  } cases[] = {
      {0, 0, 16 * kU, 44 * kU},
      {-3 * kU / 2, 11 * kU / 4, 17 * kU, 42 * kU},  // -1.5 takes off -1.0, 2.75 takes off 2.0
      {kU / 2, -kU / 2, 16 * kU, 44 * kU},
      {INT32_MIN, 0, static_cast<int32_t>(0x80100000u), 44 * kU},  // the sums wrap
  };
  Add();
  // The view is the one of the owner's game block, not the object's own.
  const gp<ObjectRecord> owner = NewObject();
  object_->handle = owner.address();
  // If this view were used by mistake, x would come out 50 units too low.
  View(object_).view_x() = 50 * kU;
  for (const Case& k : cases) {
    View(owner).view_x() = k.view_x;
    View(owner).view_y() = k.view_y;
    Draw();
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].x, k.x) << k.view_x;
    EXPECT_EQ(drawn_[0].y, k.y) << k.view_y;
  }
}

TEST_F(ObjectOverlayTest, AWaitingOverlayShowsFromTheFrameAfterItsWordDrops) {
  Add(object_, 0, 5);
  const uint32_t frame = Slot(0)->frame.get();
  struct Step {
    uint32_t watched;
    // Reaching 5 ends the wait but draws nothing yet. The wait value is 0 from then on, so the
    // word's return to 9 doesn't hide the overlay again.
    size_t drawn;
  } steps[] = {{9, 0}, {6, 0}, {5, 0}, {9, 1}, {9, 1}};
  for (const Step& s : steps) {
    Poke<uint32_t>(watched_, s.watched);
    Draw();
    EXPECT_EQ(drawn_.size(), s.drawn) << s.watched;
  }
  EXPECT_EQ(Slot(0)->p.wait_value.get(), 0u);
  // Not animated while it waited: the two draws advanced it once.
  EXPECT_EQ(Slot(0)->frame.get(), (frame + 1) & 15);
}

TEST_F(ObjectOverlayTest, OnlyDrawnSpritesAreCountedAndTheTallyIsStoredOnce) {
  Add();
  Add();
  Add();
  Call(sym::RemoveObjectOverlay, object_.address(), 2u);
  Poke<uint32_t>(Addr(sym::FrameTallies) + 4 * kFlaggedSpriteTally, 7);
  Draw();
  EXPECT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Tally(), 9u);

  // A refused sprite still moved the animation on.
  refuse_ = true;
  // The first draw used up the countdown, so this second one is due to advance the frame.
  const uint32_t frame = Slot(0)->frame.get();
  Draw();
  EXPECT_EQ(Tally(), 9u);
  EXPECT_EQ(Slot(0)->frame.get(), (frame + 1) & 15);

  // The tally read before the slots is what the count is added to.
  refuse_ = false;
  bump_tally_ = true;
  Draw();
  // 9 + 2 = 11: the 1000 written during the draw is lost when the routine stores its sum.
  EXPECT_EQ(Tally(), 11u);
}

// One row per library: the view is the game block's, wherever the build
// keeps it.
class ObjectOverlayBuildTest : public ObjectOverlayTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ObjectOverlayBuildTest() : ObjectOverlayTest(*GetParam()) {}
};

TEST_P(ObjectOverlayBuildTest, DrawsAgainstTheGameBlocksView) {
  Add(object_, 3);
  // The odd 1 tests the rounding: the views count as 5 and -7, so x is 16 - 5 = 11 and y is 44 + 7
  // = 51. Rounding down would make y 52.
  View(object_).view_x() = 5 * kU + 1;
  View(object_).view_y() = -7 * kU - 1;
  Draw();
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].x, 11 * kU);
  EXPECT_EQ(drawn_[0].y, 51 * kU);
  EXPECT_EQ(drawn_[0].id, 4000 + 10 * Slot(0)->frame.get());
}

INSTANTIATE_TEST_SUITE_P(Builds, ObjectOverlayBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
