// The drifting tile layers: the set-up's values and draws, the set-up
// without room, the layers' scrolling, drift and wrap, their transparency
// pulses and fades by the sequence clock, the drift layer's fades, and what
// the drawing shows in each window of the clock.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "generated/module/stage_objects/tile_layers_object.h"
#include "generated/module/tests/object_units_fixture.h"

namespace orvane::module {
namespace tile_layer_object_tests {
namespace {

using Work = DriftingTileLayersWorkArea;
constexpr int32_t kPx = 0x10000;

class TileLayerObjectTest : public ObjectUnitTest {
 protected:
  TileLayerObjectTest() {
    Poke<uint32_t>(object_ + 2300, game_block_);
    SetUp(sym::DriftingTileLayersInit);
    seed_ = WordAt(sym::RandomSeed);
  }
  Work& W() { return *reinterpret_cast<Work*>(HostOf(work_)); }
  void SetClock(int32_t t) { SetGameWord(180 - Build().late_words_shift, static_cast<uint32_t>(t)); }
  void SetView(int32_t x, int32_t y) {
    SetGameWord(Build().view_offsets, static_cast<uint32_t>(x));
    SetGameWord(Build().view_offsets + 4, static_cast<uint32_t>(y));
  }
  void Update() { Call(sym::DriftingTileLayersUpdate, object_); }
  void DrawLayers() {
    drawn_.clear();
    Call(sym::DriftingTileLayersDraw, object_);
  }
  // Layers that neither scroll, sway nor move on their own, so that only
  // the constant drift remains.
  void Still() {
    SetWord(sym::ModulePauseWord, 1);
    W().wobble = 0;
    W().drift_heading = 0;
    W().drift_speed = 0;
    W().drift_term = 0;
  }
  size_t DrawnWithId(uint32_t id) { return DrawnWithIds(id, 1).size(); }
  // The drawing double, with each entry's centre at the point drawn at.
  void UseCentredEntries() {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const DrawnSprite s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                          static_cast<uint32_t>(c.r6), Alloc(52)};
      Poke<uint32_t>(s.entry, kEntryHeader);
      Poke<int32_t>(s.entry + 12, s.x);
      Poke<int32_t>(s.entry + 16, s.y);
      Poke<uint32_t>(s.entry + 48, kEntryColour);
      drawn_.push_back(s);
      c.r3 = s.entry;
    });
  }
  uint32_t seed_ = 0;
};

TEST_F(TileLayerObjectTest, SetUpFillsItsAreaFromThreeDraws) {
  SeedDraws d{kSeed};
  const uint32_t r1 = d(), r2 = d(), r3 = d();
  EXPECT_EQ(seed_, d.seed);
  const Work& w = W();
  EXPECT_EQ(w.wobble.get(), static_cast<int32_t>(r3 & 511));
  EXPECT_EQ(w.drift_speed.get(), 16 + static_cast<int32_t>(r1 % 13));
  EXPECT_EQ(w.drift_heading.get(), 192 - 2 * static_cast<int32_t>(r2 & 15));
  struct Field {
    const be<int32_t>& word;
    int32_t value;
  };
  const Field fields[] = {{w.b_x, 0},
                          {w.b_y, 0},
                          {w.a_x, 0},
                          {w.a_y, 0},
                          {w.frame_countdown, 0},
                          {w.frame_period, 2},
                          {w.frame, 0},
                          {w.word_40, 16 * kPx},
                          {w.word_44, 72 * kPx},
                          {w.word_48, 0},
                          {w.word_52, 2},
                          {w.word_56, 0},
                          {w.a_step, 1},
                          {w.b_step, 1},
                          {w.a_countdown, 0},
                          {w.b_countdown, 0},
                          {w.drift_level, 120},
                          {w.drift_step, 1},
                          {w.drift_countdown, 0},
                          {w.drift_period, 2},
                          {w.scroll_index, 1},
                          {w.a_level, 96},
                          {w.b_level, 16},
                          {w.drift_x, 0},
                          {w.drift_y, 0},
                          {w.drift_term, 40}};
  for (const Field& f : fields) {
    EXPECT_EQ(f.word.get(), f.value) << (reinterpret_cast<const uint8_t*>(&f.word) -
                                         reinterpret_cast<const uint8_t*>(&w));
  }
  EXPECT_EQ(w.game_block.get(), game_block_);
  EXPECT_EQ(Slot(64), Addr(sym::DriftingTileLayersUpdate));
  EXPECT_EQ(Slot(68), Addr(sym::DriftingTileLayersDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), kTileLayersTag);  // the work area's tag
  EXPECT_FALSE(Enlisted());
}

TEST_F(TileLayerObjectTest, WithoutRoomTheSetUpInstallsNothingAndLeaves) {
  FreeHeaps();
  Poke<uint32_t>(object_ + 64, 0x1111);
  Poke<uint32_t>(object_ + 68, 0x2222);
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  Call(sym::DriftingTileLayersInit, object_);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Slot(64), 0x1111u);
  EXPECT_EQ(Slot(68), 0x2222u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed_);
}

// Layers A and B drift by constant steps and wrap into (-128, 0) pixels;
// the drift layer moves along its heading and wraps into (-256, 256).
TEST_F(TileLayerObjectTest, PositionsDriftAndWrap) {
  struct Case {
    be<int32_t> Work::*word;
    int32_t from, to;
  };
  const Case cases[] = {
      {&Work::b_x, -10 * kPx, -10 * kPx + kPx / 2},
      {&Work::b_x, -kPx / 2, 0},  // reaches 0: down to -128, which goes back up
      {&Work::b_x, -kPx / 4, -128 * kPx + kPx / 4},
      {&Work::b_y, -10 * kPx, -10 * kPx - 21845},
      {&Work::b_y, -128 * kPx + 21845, 0},  // reaches -128 exactly: up by 128 to 0, then down
      {&Work::a_x, -10 * kPx, -10 * kPx - 16384},
      {&Work::a_x, -128 * kPx + 100, -16284},
      {&Work::a_y, -128 * kPx + 10922, 0},
      {&Work::a_y, -kPx, -kPx - 10922},
  };
  for (const Case& k : cases) {
    Still();
    W().*k.word = k.from;
    Update();
    EXPECT_EQ((W().*k.word).get(), k.to) << k.from;
  }
}

TEST_F(TileLayerObjectTest, TheDriftLayerMovesAlongItsHeadingAndWraps) {
  struct Case {
    int32_t x, y, to_x, to_y;
  };
  // One pixel a frame toward +x (heading 128); the scroll step of layer 2
  // goes into x as well.
  const Case cases[] = {{10 * kPx, 20 * kPx, 11 * kPx + 5, 20 * kPx},
                        {255 * kPx - 5, 0, 0, 0},
                        {-257 * kPx - 5, -256 * kPx, 0, 0},
                        {-300 * kPx, 300 * kPx, -43 * kPx + 5, 44 * kPx}};
  for (const Case& k : cases) {
    Still();
    SetWord(sym::ModulePauseWord, 0);
    SetLayerStep(2, 5);
    W().drift_heading = 128 + 512;  // taken modulo 512
    W().drift_speed = 1;
    W().drift_countdown = 100;
    W().drift_x = k.x;
    W().drift_y = k.y;
    Update();
    EXPECT_EQ(W().drift_x.get(), k.to_x) << k.x;
    EXPECT_EQ(W().drift_y.get(), k.to_y) << k.y;
  }
}

// The scroll speeds of the scroll index move layers A and B: x only while
// the game runs, y also while it is paused.
TEST_F(TileLayerObjectTest, LayersScrollWithTheBackgroundXOnlyWhileRunning) {
  for (uint32_t paused : {0u, 1u}) {
    Still();
    SetWord(sym::ModulePauseWord, paused);
    SetWord(sym::LayerStepCopy, 3 * kPx, 1);
    SetWord(sym::LayerStepCopy, 50 * kPx, 0);
    SetWord(sym::LayerPositionCopy, 2 * kPx, 3);  // layer 1's y
    SetWord(sym::LayerPositionCopy, 50 * kPx, 2);
    W().a_x = W().b_x = -60 * kPx;
    W().a_y = W().b_y = -60 * kPx;
    Update();
    const int32_t sx = paused ? 0 : 3 * kPx;
    EXPECT_EQ(W().b_x.get(), -60 * kPx + sx + kPx / 2) << paused;
    EXPECT_EQ(W().a_x.get(), -60 * kPx + sx - 16384) << paused;
    EXPECT_EQ(W().b_y.get(), -62 * kPx - 21845) << paused;
    EXPECT_EQ(W().a_y.get(), -62 * kPx - 10922) << paused;
  }
}

// Layer A sways by six times the sine of its wobble angle; the angle turns
// one unit a frame until the clock reaches 640.
TEST_F(TileLayerObjectTest, LayerASwaysByTheOldAngleUntilTheClockEnds) {
  for (int32_t clock : {639, 640}) {
    Still();
    SetClock(clock);
    W().wobble = 511;
    W().a_x = -60 * kPx;
    Update();
    EXPECT_EQ(W().wobble.get(), clock < 640 ? 0 : 511) << clock;
    const int32_t sine = static_cast<int32_t>(WordAt(sym::SineTable512, 511));
    EXPECT_EQ(W().a_x.get(), -60 * kPx + 6 * sine - 16384) << clock;
  }
}

// Each layer's level, step and countdown before one frame and after it.
TEST_F(TileLayerObjectTest, TransparenciesPulseFadeAndResetByTheClock) {
  struct Case {
    bool layer_b;
    int32_t clock;
    int32_t level, step, countdown;
    int32_t to_level, to_step, to_countdown;
  };
  const Case cases[] = {
      {false, 100, 50, 1, 0, 51, 1, 2},     // a step every third frame
      {false, 100, 50, 1, 1, 50, 1, 0},     // waits
      {false, 100, 95, 1, 0, 96, -1, 2},    // turns at 96
      {false, 100, 33, -1, 0, 32, 1, 128},  // rests at 32
      {false, 100, 20, -1, 0, 32, 1, 128},  // and never below it
      {false, 236, 50, 1, 1, 50, 1, 0},     // before the fade window
      {false, 237, 50, 1, 1, 49, 1, 0},     // the fade drops it by one a frame
      {false, 399, 0, 1, 1, 0, 1, 0},       // to no less than 0
      {false, 399, 34, -1, 0, 32, 1, 128},  // fading and pulsing in one frame
      {false, 400, 10, -1, 50, 96, 1, 0},   // reset
      {false, 401, 10, -1, 0, 10, -1, 0},   // no pulse after
      {true, 100, 143, 1, 0, 144, -1, 2},   // layer B turns at 144
      {true, 100, 49, -1, 0, 48, 1, 128},   // and rests at 48
      {true, 237, 100, 1, 1, 99, 1, 0},
      {true, 400, 70, -1, 9, 70, 1, 0},  // the reset gives layer B its step and countdown only
  };
  for (const Case& k : cases) {
    Still();
    SetClock(k.clock);
    be<int32_t>& level = k.layer_b ? W().b_level : W().a_level;
    be<int32_t>& step = k.layer_b ? W().b_step : W().a_step;
    be<int32_t>& countdown = k.layer_b ? W().b_countdown : W().a_countdown;
    level = k.level;
    step = k.step;
    countdown = k.countdown;
    Update();
    EXPECT_EQ(level.get(), k.to_level) << k.layer_b << " " << k.clock << " " << k.level;
    EXPECT_EQ(step.get(), k.to_step) << k.layer_b << " " << k.clock << " " << k.level;
    EXPECT_EQ(countdown.get(), k.to_countdown) << k.layer_b << " " << k.clock << " " << k.level;
  }
}

TEST_F(TileLayerObjectTest, TheTileFrameAdvancesEveryThirdFrame) {
  Still();
  int32_t frames[7];
  for (int32_t& f : frames) {
    Update();
    f = W().frame;
  }
  const int32_t expected[7] = {1, 1, 1, 2, 2, 2, 3};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(frames[i], expected[i]) << i;
}

// The drift layer's level and the term its speed gains; the turns draw
// their rests from the module's generator.
TEST_F(TileLayerObjectTest, TheDriftLayerFadesTurnsAndGoesOffForGood) {
  struct Case {
    int32_t clock, level, step;
    int32_t to_level, to_step, to_term;
    int32_t rest_base, rest_sign;  // countdown = base + sign x RandomInt(16); sign 0: no draw
  };
  const Case cases[] = {
      {100, 150, 1, 151, 1, 40, 2, 0},    // inside (80, 191]: the term stands
      {100, 191, 1, 192, 1, 41, 2, 0},    // above 191 it follows the step
      {100, 223, 1, 224, -1, 41, 96, 1},  // the top
      {100, 81, -1, 80, -1, 39, 2, 0},    // 80 and below
      {100, 49, -1, 48, 1, 39, 128, -1},  // the bottom while the clock is early
      {384, 49, -1, 48, -1, 39, 1, 0},    // later it fades on, a step every other frame
      {384, 1, -1, 0, 0, 39, 1, 0},       // and goes off
  };
  for (const Case& k : cases) {
    Still();
    SetClock(k.clock);
    W().drift_level = k.level;
    W().drift_step = k.step;
    W().drift_countdown = 0;
    W().drift_term = 40;
    uint32_t seed = WordAt(sym::RandomSeed);
    const uint32_t before = seed;
    Update();
    EXPECT_EQ(W().drift_level.get(), k.to_level) << k.level;
    EXPECT_EQ(W().drift_step.get(), k.to_step) << k.level;
    EXPECT_EQ(W().drift_term.get(), k.to_term) << k.level;
    if (k.rest_sign == 0) {
      EXPECT_EQ(W().drift_countdown.get(), k.rest_base) << k.level;
      EXPECT_EQ(WordAt(sym::RandomSeed), before) << k.level;
    } else {
      const int32_t rest = static_cast<int32_t>(Draw(seed, 16));
      EXPECT_EQ(W().drift_countdown.get(), k.rest_base + k.rest_sign * rest) << k.level;
      EXPECT_EQ(WordAt(sym::RandomSeed), seed) << k.level;
    }
  }
  // Off, the layer neither fades nor moves any more.
  Still();
  W().drift_speed = 7;
  W().drift_x = 3 * kPx;
  for (int i = 0; i < 5; ++i) Update();
  EXPECT_EQ(W().drift_level.get(), 0);
  EXPECT_EQ(W().drift_countdown.get(), 1);
  EXPECT_EQ(W().drift_x.get(), 3 * kPx);
  DrawLayers();
  EXPECT_EQ(DrawnWithId(1221), 0u);
}

// Which layers the drawing shows by the clock copied in the last frame step
// and the levels: the drift layer's 12 tiles, layer A's 16, layer B's 16.
TEST_F(TileLayerObjectTest, EachWindowOfTheClockDrawsItsLayers) {
  struct Case {
    int32_t clock, drift_level, a_level, b_level;
    size_t drift, a, b;
  };
  const Case cases[] = {
      {100, 120, 96, 16, 12, 16, 16}, {124, 120, 96, 16, 12, 16, 16}, {125, 120, 96, 16, 12, 0, 0},
      {164, 120, 96, 16, 12, 0, 0},   {165, 120, 96, 16, 12, 16, 0},  {250, 120, 96, 16, 12, 16, 0},
      {251, 120, 96, 16, 12, 0, 0},   {412, 120, 96, 16, 12, 0, 0},   {413, 120, 96, 16, 12, 16, 0},
      {100, 0, 96, 16, 0, 16, 16},    {100, 120, 0, 16, 12, 0, 0},    {100, 120, 96, 0, 12, 0, 0},
  };
  for (const Case& k : cases) {
    W().clock = k.clock;
    W().drift_level = k.drift_level;
    W().a_level = k.a_level;
    W().b_level = k.b_level;
    W().a_x = W().a_y = W().b_x = W().b_y = -64 * kPx;
    W().frame = 0;
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    DrawLayers();
    size_t drift = 0, tiles = 0;
    for (const DrawnSprite& s : drawn_) (s.id == 1221 ? drift : tiles) += 1;
    EXPECT_EQ(drift, k.drift) << k.clock;
    EXPECT_EQ(tiles, k.a + k.b) << k.clock;
    EXPECT_EQ(BlendCount(), k.drift + k.a + k.b) << k.clock;
  }
}

TEST_F(TileLayerObjectTest, TilesAreDrawnFlaggedByTheirLevelsInsideTheWindow) {
  W().clock = 100;
  W().drift_level = 0x1A5;  // the low byte goes into the header
  W().drift_x = 10 * kPx;
  W().drift_y = 20 * kPx;
  W().a_level = 90;
  W().b_level = 60;
  W().a_x = -30 * kPx;
  W().a_y = -40 * kPx;
  W().b_x = -5 * kPx;
  W().b_y = -6 * kPx;
  W().frame = 0x23;  // tile 1205 + 3
  SetView(100 * kPx, -200 * kPx);
  SetWord(sym::FrameTallies, 7, kFlaggedSpriteTally);
  UseCentredEntries();
  DrawLayers();
  uint32_t drift = 0, a = 0, b = 0;
  for (const DrawnSprite& s : drawn_) {
    ASSERT_NE(s.entry, 0u);
    if (s.id == 1221) {
      const int32_t i = static_cast<int32_t>(drift % 3), j = static_cast<int32_t>(drift / 3);
      EXPECT_EQ(s.x, 10 * kPx - 128 * kPx + i * 256 * kPx);
      EXPECT_EQ(s.y, 20 * kPx - 128 * kPx + j * 256 * kPx);
      EXPECT_EQ(s.layer, 119u);
      EXPECT_EQ(Header(s), kEntryHeader | 0x02210000u | 0xA5u << 8);
      ++drift;
      continue;
    }
    EXPECT_EQ(s.id, 1208u);
    EXPECT_EQ(s.layer, 56u);
    // Placed by its corner at the point it was drawn at.
    EXPECT_EQ(Peek<int32_t>(s.entry + 4), s.x);
    EXPECT_EQ(Peek<int32_t>(s.entry + 8), s.y);
    const bool layer_b = Header(s) == (kEntryHeader | 0x02130000u | 60u << 8);
    if (layer_b) {
      EXPECT_EQ(Colour(s), 60u * 0x010101u);
      // Tested at x + 32, inside the window.
      EXPECT_GT(s.x + 32 * kPx, -128 * kPx);
      EXPECT_LT(s.x + 32 * kPx, 368 * kPx);
      ++b;
    } else {
      EXPECT_EQ(Header(s), kEntryHeader | 0x02210000u | 90u << 8);
      EXPECT_EQ(Colour(s), kEntryColour);
      EXPECT_GT(s.x, -128 * kPx);
      EXPECT_LT(s.x, 368 * kPx);
      ++a;
    }
    EXPECT_GT(s.y, -128 * kPx);
    EXPECT_LT(s.y, 448 * kPx);
  }
  // A's x from -130 + 128 k: three columns inside, the first out;
  // y from 160, 194 + 128 k: three rows of A (160, 288, 416), of B two
  // (194, 322) inside. B's x from -105: all four columns.
  EXPECT_EQ(drift, 12u);
  EXPECT_EQ(a, 3u * 3u);
  EXPECT_EQ(b, 4u * 2u);
  EXPECT_EQ(BlendCount(), 7u + 12u + a + b);
}

// An object without a view block draws its layers from the origin; tiles
// that got no entry are not counted.
TEST_F(TileLayerObjectTest, WithoutAViewBlockTheLayersDrawFromTheOrigin) {
  W().clock = 100;
  W().drift_level = 0;
  W().a_x = W().b_x = -64 * kPx;
  W().a_y = W().b_y = -64 * kPx;
  Poke<uint32_t>(object_ + 2300, 0);
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  DrawLayers();
  ASSERT_EQ(drawn_.size(), 32u);
  EXPECT_EQ(drawn_[0].x, -64 * kPx);
  EXPECT_EQ(drawn_[0].y, -64 * kPx);
  EXPECT_EQ(drawn_[16].x, -96 * kPx);
  EXPECT_EQ(BlendCount(), 32u);
  draw_fails_ = true;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  DrawLayers();
  EXPECT_EQ(drawn_.size(), 32u);
  EXPECT_EQ(BlendCount(), 0u);
}

}  // namespace
}  // namespace tile_layer_object_tests
}  // namespace orvane::module
