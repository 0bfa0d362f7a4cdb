#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/first_classes_fixture.h"

namespace orvane::module::class_d_blast_test {
namespace {

// Work-area offsets of the blast.
constexpr uint32_t kX = 0, kY = 4, kAngle = 8, kSpeed = 56, kState = 128, kHold = 132, kSize = 136, kTint = 172,
                   kFlashes = 176, kSeen = 180, kEntry = 204;

class ClassDTest : public FirstClassesTest {
 protected:
  explicit ClassDTest(const BuildDescriptor& build = kSelaRuzareraBuild) : FirstClassesTest(build) {}
  // A blast at (x, y) with speed and direction.
  void InitBlast(int32_t x, int32_t y, int32_t speed, uint32_t direction) {
    Poke<int32_t>(object_ + 32, x);
    Poke<int32_t>(object_ + 36, y);
    Init(sym::UnitDInit, {0x31, static_cast<uint32_t>(speed), direction, 0x34});
  }
  void Update() { Call(sym::UnitDUpdate, object_); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  uint32_t Active() { return Peek<uint32_t>(WorkWord(kEntry) + 8); }
};

TEST_F(ClassDTest, SetsUpItsBoxAndRandomAngle) {
  InitBlast(0x100000, 0x200000, 3, 128);
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(1));
  EXPECT_EQ(WorkWord(kAngle), (SeedAfter(1) >> 16) & 511);
  EXPECT_EQ(WorkWord(160), object_);
  EXPECT_EQ(WorkWord(164), 0x31u);
  EXPECT_EQ(W(kSpeed), 3);
  EXPECT_EQ(WorkWord(64), 128u);
  EXPECT_EQ(WorkWord(12), 128u);
  EXPECT_EQ(WorkWord(140), 0x34u);
  EXPECT_EQ(WorkWord(44), 384u);
  EXPECT_EQ(WorkWord(80), 1u);
  const uint32_t entry = WorkWord(kEntry);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(layers_, (std::vector<uint32_t>{21}));
  EXPECT_EQ(Active(), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::GuestReturnOne));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
  EXPECT_EQ(BoxWord(entry, 0, 0), 0x2E);
  for (uint32_t side = 8; side <= 20; side += 4) EXPECT_EQ(BoxWord(entry, 0, side), 4);
  EXPECT_EQ(BoxWord(entry, 0, 24), 32767);
  EXPECT_EQ(BoxWord(entry, 0, 40), 1);
  EXPECT_EQ(static_cast<uint32_t>(BoxWord(entry, 0, 36)), work_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UnitDUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::UnitDDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Type1a7Remove));
}

TEST_F(ClassDTest, EndsAtOnceWithoutItsHitEntry) {
  registry_full_ = true;
  InitBlast(0, 0, 1, 0);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
}

// The timing rows: a spawn speed of 4 stops after 4 updates; size 47 on the
// 6th update, hittable for that frame's collision pass only, a hold of 8
// updates, 6 updates of shrinking and the removal on the 20th.
TEST_F(ClassDTest, GrowsHoldsAndShrinks) {
  InitBlast(0x780000, 0xA00000, 4, 128);
  const int32_t sizes[] = {8, 16, 24, 32, 40, 47, 47, 47, 47, 47, 47, 47, 47, 47, 39, 31, 23, 15, 7, 0};
  const int32_t speeds[] = {3, 2, 1, 0, 0};
  int32_t x = 0x780000;
  for (int update = 1; update <= 20; ++update) {
    SCOPED_TRACE(update);
    Update();
    EXPECT_EQ(W(kSize), sizes[update - 1]);
    EXPECT_EQ(Active(), update == 6 ? 1u : 0u);
    if (update <= 5) {
      EXPECT_EQ(W(kSpeed), speeds[update - 1]);
      x += speeds[update - 1] * 0x10000;
      EXPECT_EQ(W(kX), x);
      EXPECT_EQ(BoxWord(WorkWord(kEntry), 0, 8), sizes[update - 1] / 2 + 12);
    }
    if (update == 6) {
      EXPECT_EQ(W(kHold), 8);
    }
    if (update == 14) {
      EXPECT_EQ(W(kHold), 0);
    }
    EXPECT_EQ(Enlisted(), update == 20);
  }
  EXPECT_EQ(W(kState), 1);
  EXPECT_EQ(W(kX), x);  // the last frame moves no more
}

// Spawned off the screen it stays until it has been on the screen once;
// leaving it then ends it.
TEST_F(ClassDTest, LeavesOnlyAfterItWasSeen) {
  InitBlast(0x780000, -40 * 0x10000, 8, 0);  // down the screen from above it
  Update();
  EXPECT_EQ(W(kSeen), 0);
  EXPECT_FALSE(Enlisted());
  Update();  // 7 + 6 pixels on: y -27 is on the screen
  EXPECT_EQ(W(kSeen), 1);
  SetWorkWord(kY, static_cast<uint32_t>(352 * 0x10000));
  SetWorkWord(kSpeed, 0);
  Call(sym::UnitDUpdate, object_);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Active(), 0u);
}

TEST_F(ClassDTest, HitFlashAndDrawing) {
  InitBlast(0x780000, 0xA00000, 0, 0);
  const uint32_t box = Box(WorkWord(kEntry), 0);
  Poke<uint32_t>(box + 20, 0x4);
  Update();
  EXPECT_EQ(WorkWord(kFlashes), 1u);
  EXPECT_EQ(WorkWord(kTint), 0xC0C000u);
  EXPECT_EQ(Peek<uint32_t>(box + 20), 0u);
  Call(sym::UnitDDraw, object_);
  Poke<uint32_t>(box + 20, 0x4);
  Update();
  EXPECT_EQ(WorkWord(kTint), 0x808080u);
  Call(sym::UnitDDraw, object_);
  ASSERT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(drawn_[0].id, 372u + 8);
  EXPECT_EQ(drawn_[0].layer, 214u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x221C000u);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x2218000u);
  EXPECT_EQ(Colour(drawn_[0]), kEntryColour);
  EXPECT_EQ(Colour(drawn_[1]), 0xC0C000u);
  EXPECT_EQ(drawn_[2].id, 372u + 16);
  EXPECT_EQ(Colour(drawn_[3]), 0x7030u);
  EXPECT_EQ(BlendCount(), 4u);
}

// Per library: the scroll step and the layer offset of the on-screen test
// lie where the library's game block keeps them.
class ClassDBuildTest : public ClassDTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ClassDBuildTest() : ClassDTest(*GetParam()) {}
};

TEST_P(ClassDBuildTest, ScrollsAndTestsTheScreenOnItsLayer) {
  const BuildDescriptor& b = *GetParam();
  const uint32_t steps = b.layer_step_words, offsets = b.layer_x_offsets;
  EXPECT_EQ(steps, &b == &kSelaRuzareraBuild || &b == &kSelaNormalBuild ? 208u : 204u);
  EXPECT_EQ(offsets, steps + 16);
  SetGameWord(steps, 0x20000);        // layer 0's step
  SetGameWord(offsets + 4, 0x50000);  // the offset of index 1 (motion mode 2)
  Poke<uint32_t>(object_ + 100, 2);
  InitBlast(305 * 0x10000, 0xA00000, 0, 0);
  Update();
  // x 307 is on the screen, but 312 in its layer is not.
  EXPECT_EQ(W(kX), 307 * 0x10000);
  EXPECT_EQ(W(kSeen), 0);
  SetWorkWord(kX, static_cast<uint32_t>(304 * 0x10000));
  Update();
  EXPECT_EQ(W(kSeen), 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ClassDBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::class_d_blast_test
