// The scrolling backdrop: its set-up (and leaving when the heap is full),
// the scroll and its wrap, the fade and pulse as a frame timeline, the
// pause, the two groups' rows and levels, and the rate words per build.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/sequence_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kScrollX = 0, kScrollY = 4, kFade = 96, kPulse = 100;

class ScrollingBackdropTest : public SequenceTest {
 protected:
  explicit ScrollingBackdropTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SequenceTest(build) {}

  void Init() {
    Call(sym::Unit29_114_Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::Unit29_114_Update, object_); }
  void Draw() { Call(sym::Unit29_114_Draw, object_); }
  // The horizontal rate (layer 1's step) and the vertical one (layer 3's y
  // shift), at the build's offsets.
  void Rates(int32_t x, int32_t y) {
    SetGameWord(Build().layer_step_words + 4, static_cast<uint32_t>(x));
    SetGameWord(Build().layer_positions + 28, static_cast<uint32_t>(y));
  }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  uint32_t Level(const DrawnSprite& s) { return Header(s) >> 8 & 0xFF; }
};

TEST_F(ScrollingBackdropTest, InitTakesAClearedWorkAreaAndItsSlots) {
  DirtyHeap();
  Poke<uint32_t>(object_ + 84, 0x5555);
  Init();
  ASSERT_EQ(work_, Addr(sym::WorkBlockHeap));
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 104u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  for (uint32_t w = 0; w < 104; w += 4) EXPECT_EQ(WorkWord(w), 0u) << w;
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 109u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29_114_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29_114_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0x5555u);
  EXPECT_EQ(Removals(), 0u);
}

TEST_F(ScrollingBackdropTest, FullHeapRemovesTheBackdropWithoutSettingItUp) {
  FillHeap();
  Poke<uint32_t>(object_ + 2304, 0);
  Init();
  EXPECT_EQ(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 0u);
  EXPECT_EQ(Removals(), 1u);
}

TEST_F(ScrollingBackdropTest, ScrollFallsByThreeQuartersOfTheRateAndWrapsBelowOne) {
  struct Row {
    int32_t rate_y, start_y, y;
  };
  const Row rows[] = {
      {0x10000, 0, 0x1400000 - 0xC000},  // wraps from 0
      {0x10000, 0x20000, 0x14000},
      {-5, 0x100, 0x103},                 // -15 / 4 truncates to -3: it grows
      {4, 4, 1},                          // 1 is not below 1
      {4, 3, 0x1400000},                  // 0 is
  };
  Init();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rate_y);
    Rates(7, r.rate_y);
    SetWorkWord(kScrollX, 0);
    SetWorkWord(kScrollY, static_cast<uint32_t>(r.start_y));
    Update();
    EXPECT_EQ(Work(kScrollY), r.y) << r.start_y;
    EXPECT_EQ(Work(kScrollX), 7);
  }
}

TEST_F(ScrollingBackdropTest, FadeRisesThenThePulseStarts) {
  Init();
  struct Row {
    uint32_t updates;  // in all, from the start
    int32_t fade, pulse;
  };
  uint32_t done = 0;
  for (const Row& r : {Row{1, 4, 0}, Row{63, 252, 0}, Row{64, 255, 4}, Row{65, 255, 8}, Row{100, 255, 148}}) {
    for (; done < r.updates; ++done) Update();
    EXPECT_EQ(Work(kFade), r.fade) << r.updates;
    EXPECT_EQ(Work(kPulse), r.pulse) << r.updates;
  }
}

TEST_F(ScrollingBackdropTest, PauseStopsTheScrollAndFadeButNotTheDraw) {
  Init();
  Rates(3, 0x10000);
  SetWord(sym::ModulePauseWord, 1);
  Update();
  EXPECT_EQ(Work(kScrollX), 0);
  EXPECT_EQ(Work(kScrollY), 0);
  EXPECT_EQ(Work(kFade), 0);
  Draw();
  EXPECT_EQ(drawn_.size(), 15u);
}

// The rows of both groups, their sprites, priority and placement.
TEST_F(ScrollingBackdropTest, GroupsDrawTheirRowsFromTheScroll) {
  Init();
  SetWorkWord(kScrollX, static_cast<uint32_t>(10 * kPixel));
  SetWorkWord(kScrollY, static_cast<uint32_t>(50 * kPixel));
  Draw();
  ASSERT_EQ(drawn_.size(), 15u);
  const int32_t x0 = -30 * kPixel;
  struct Tile {
    uint32_t sprite;
    int32_t dx, dy;
  };
  const Tile row[] = {{1335, 0, 0}, {1336, 256 * kPixel, 120 * kPixel}, {1337, 0, -64 * kPixel}};
  for (uint32_t n = 0; n < 15; ++n) {
    SCOPED_TRACE(n);
    const uint32_t r = n / 3;
    const int32_t y = r < 2 ? (50 + 32 - 320 + 320 * static_cast<int32_t>(r)) * kPixel
                            : (50 - 32 - 320 + 320 * static_cast<int32_t>(r - 2)) * kPixel;
    const DrawnSprite& s = drawn_[n];
    EXPECT_EQ(s.id, row[n % 3].sprite);
    EXPECT_EQ(s.x, x0 + row[n % 3].dx);
    EXPECT_EQ(s.y, y + row[n % 3].dy);
    EXPECT_EQ(s.layer, 109u);
    EXPECT_EQ(Header(s) & 0xFFFF00FF, 0x11000000u | 0x02210000u);
    EXPECT_EQ(Peek<uint32_t>(s.entry + 4), static_cast<uint32_t>(s.x));
    EXPECT_EQ(Peek<uint32_t>(s.entry + 8), static_cast<uint32_t>(s.y));
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 15u);
}

// The groups' levels, each drawn at half: the fade while it rises, then the
// pulse's up and down, the second group at half its rate.
TEST_F(ScrollingBackdropTest, LevelsFollowTheFadeAndThePulse) {
  struct Row {
    int32_t fade, pulse;
    uint32_t first, second;
  };
  const Row rows[] = {
      {0, 0, 0, 0},       {252, 0, 252, 0},    {255, 4, 251, 2},   {255, 259, 4, 129},
      {255, 510, 255, 255}, {255, 764, 1, 128},  {255, 1020, 255, 0},
  };
  Init();
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.fade << "/" << r.pulse);
    drawn_.clear();
    SetWorkWord(kFade, static_cast<uint32_t>(r.fade));
    SetWorkWord(kPulse, static_cast<uint32_t>(r.pulse));
    Draw();
    ASSERT_EQ(drawn_.size(), 15u);
    EXPECT_EQ(Level(drawn_[0]), r.first / 2);
    EXPECT_EQ(Level(drawn_[5]), r.first / 2);
    EXPECT_EQ(Level(drawn_[6]), r.second / 2);
    EXPECT_EQ(Level(drawn_[14]), r.second / 2);
  }
}

TEST_F(ScrollingBackdropTest, RefusedSpriteIsSkippedWithoutCounting) {
  Init();
  refused_sprite_ = 1336;
  Draw();
  EXPECT_EQ(drawn_.size(), 15u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 10u);
}

class ScrollingBackdropBuilds : public ScrollingBackdropTest,
                                public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ScrollingBackdropBuilds() : ScrollingBackdropTest(*GetParam()) {}
};

// Per build: the rate words lie 4 bytes lower from +156 on; the sprites are
// the same in every build.
TEST_P(ScrollingBackdropBuilds, RatesAndSpritesOfTheBuild) {
  Init();
  SetLateWord(212, 0x30000);
  SetLateWord(300, 0x8000);
  SetWorkWord(kScrollY, 0x100000);
  Update();
  EXPECT_EQ(Work(kScrollX), 0x30000);
  EXPECT_EQ(Work(kScrollY), 0x100000 - 0x6000);
  Draw();
  ASSERT_EQ(drawn_.size(), 15u);
  EXPECT_EQ(drawn_[0].id, 1335u);
  EXPECT_EQ(drawn_[1].id, 1336u);
  EXPECT_EQ(drawn_[2].id, 1337u);
}

INSTANTIATE_TEST_SUITE_P(Builds, ScrollingBackdropBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
