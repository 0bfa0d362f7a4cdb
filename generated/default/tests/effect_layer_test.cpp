/*
 * Checks the effect layer's construction, its per-frame step and its release. A test writes
 * targets into the settings block, builds the layer over logged Direct3D doubles, then calls the
 * step and reads how far each value has eased and whether the quad counts as moving or settled.
 * Settings written before construction become starting values, while those written afterwards
 * become targets to ease towards, so the order of the two decides what a test measures. The last
 * tests release the layer on its own and through the task that owns it, and check which textures
 * and heap blocks go.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/screen_effect_task.h"
#include "generated/default/tests/drawing_layer_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Surface handles the doubles merely pass along. They differ so that the log shows which surface
// was bound and which one was given back.
constexpr uint32_t kFull = 0x7000;
constexpr uint32_t kHalf = 0x7200;
constexpr uint32_t kSaved = 0x7400;

class EffectLayerTest : public DrawingLayerTest {
 protected:
  // Rates, bounds and epsilon are sums of powers of two, so the eased results are exact floats and
  // can be compared with EXPECT_EQ. The routines read these constants at each call, so a test may
  // replace one after construction, as several do with the easing rate.
  EffectLayerTest() {
    settings_ = SeedScreenEffectSettings();
    const std::pair<DataSymbol, float> constants[] = {
        {sym::EffectPhaseStep, 0.25f},   {sym::EffectFadeInStep, 0.5f},  {sym::EffectEasingRate, 0.5f},
        {sym::EffectAngleEasingRate, 0.5f}, {sym::EffectFullTurn, 8.0f}, {sym::AngleWrapHighBound, 4.0f},
        {sym::AngleWrapLowBound, -4.0f}, {sym::MarginRatio, 0.75f},      {sym::SwingAngleOffset, 0.5f},
        {sym::FoldHighBound, 1.0f},      {sym::FoldLowBound, -1.0f},     {sym::FoldThreshold, 0.5f},
        {sym::SwingFactorWide, 2.0f},    {sym::SwingFactor, 1.0f},       {sym::ScreenQuadHeight, 100.0f},
        {sym::SnapEpsilon, 0.125f},      {sym::InitialWindowU, 0.125f},  {sym::InitialWindowV, 0.25f}};
    for (const auto& [symbol, value] : constants) SetFloat(symbol, value);
    // The fold period is stored as a double, unlike the constants above, so it needs its own poke.
    Poke<double>(Addr(sym::FoldPeriod), 2.0);
    SetWord(sym::FullSurface, kFull);
    SetWord(sym::HalfSurface, kHalf);
    SetWord(sym::DefaultTint, 0);

    // Reads saved_ when called, not when registered, so a test can change the held target before
    // Construct.
    Log(sym::D3DDevice_GetRenderTarget, 2, [this](PPCContext& ctx) { ctx.r3 = saved_; });
    Log(sym::D3DDevice_SetRenderTarget, 3);
    // The depth value arrives in the floating-point register f1, which the logged integer
    // arguments do not show.
    Log(sym::D3DDevice_Clear, 8, [this](PPCContext& ctx) { EXPECT_EQ(ctx.f1, 0.0); });
    Log(sym::D3DDevice_Resolve, 4);
    // The flag is passed by address: setting fail_texture_ before Construct makes the texture
    // creations fail.
    LogMaker(sym::D3DDevice_CreateTexture, 2, &fail_texture_);
  }

  // The field is counted from settings_, which points at the effect part of the settings record.
  // Callers therefore convert a ScreenSettings offset with EffectField first.
  float Settings(size_t field) { return Peek<float>(settings_ + static_cast<uint32_t>(field)); }
  void SetSettings(size_t field, float value) { Poke<float>(settings_ + static_cast<uint32_t>(field), value); }
  void SetSettingsWord(size_t field, uint32_t value) { Poke<uint32_t>(settings_ + static_cast<uint32_t>(field), value); }
  float LayerFloat(size_t field) { return Peek<float>(layer_ + static_cast<uint32_t>(field)); }
  void SetLayerFloat(size_t field, float value) { Poke<float>(layer_ + static_cast<uint32_t>(field), value); }
  uint32_t Kind() { return Peek<uint32_t>(layer_ + offsetof(EffectLayer, primitive_kind)); }
  // History records are 60 bytes apart; the tests read the width at +4, the height at +8 and the
  // texture at +56.
  uint32_t History(uint32_t i) { return layer_ + offsetof(EffectLayer, history) + 60 * i; }

  // Builds the layer in a heap block, which the release tests need in order to see it freed. The
  // step takes no argument, so the layer must also be published in EffectLayerPtr before Update
  // can find it.
  void Construct(uint32_t half = 0) {
    layer_ = HeapAlloc(sizeof(EffectLayer));
    EXPECT_EQ(Call<uint32_t>(sym::EffectLayer_EffectLayer, layer_, half), layer_);
    SetWord(sym::EffectLayerPtr, layer_);
  }
  void Update() { Call(sym::UpdateEffectLayer); }

  uint32_t settings_ = 0;
  uint32_t layer_ = 0;
  uint32_t saved_ = kSaved;
  bool fail_texture_ = false;
};

// The settings are filled before Construct, so each eased value has to start at its target instead
// of moving there from 0.
TEST_F(EffectLayerTest, ConstructionStartsEveryValueAtItsTarget) {
  SetSettings(EffectField(offsetof(ScreenSettings, offset_x)), 3.0f);
  SetSettings(EffectField(offsetof(ScreenSettings, offset_y)), -2.0f);
  SetSettings(EffectField(offsetof(ScreenSettings, origin_x)), 10.0f);
  SetSettings(EffectField(offsetof(ScreenSettings, origin_y)), 20.0f);
  SetSettings(EffectField(offsetof(ScreenSettings, angle_a)), 1.5f);
  // A nonzero word, so that the clearing done by construction can be seen.
  SetSettingsWord(EffectField(offsetof(ScreenSettings, module_status)), 0x1234);
  // Each window gets its own numbers, so a wrong stride or index shows up: window 2 must read 3, 4
  // and 1.
  for (uint32_t i = 0; i < 4; ++i) {
    SetSettings(EffectField(offsetof(ScreenSettings, items)) + 32 * i, 1.0f + i);
    SetSettings(EffectField(offsetof(ScreenSettings, items)) + 32 * i + 4, 2.0f + i);
    SetSettings(EffectField(offsetof(ScreenSettings, items)) + 32 * i + 8, 0.5f * i);
  }
  Construct();

  EXPECT_EQ(Word(sym::ScreenEffectSettingsPtr), settings_);
  EXPECT_EQ(Peek<uint32_t>(settings_ + EffectField(offsetof(ScreenSettings, module_status))), 0u);
  EXPECT_EQ(Settings(EffectField(offsetof(ScreenSettings, angle_a_now))), 1.5f);
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, phase)), 0.0f);
  EXPECT_EQ(Peek<uint32_t>(layer_ + offsetof(EffectLayer, half_size)), 0u);
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, fade_in)), 0.0f);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(LayerFloat(offsetof(EffectLayer, tint) + 4 * i), i < 3 ? 1.0f : 0.0f);
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, offset_x)), 3.0f);
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, offset_y)), -2.0f);
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, margin_x)), 10.0f);
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, margin_y)), 20.0f);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t w = offsetof(EffectLayer, windows) + 32 * i;
    EXPECT_THAT((std::vector<float>{LayerFloat(w), LayerFloat(w + 4), LayerFloat(w + 8)}),
                ElementsAre(1.0f + i, 2.0f + i, 0.5f * i));
    const uint32_t source = offsetof(EffectLayer, window_source) + 16 * i;
    EXPECT_THAT((std::vector<float>{LayerFloat(source), LayerFloat(source + 4), LayerFloat(source + 8),
                                    LayerFloat(source + 12)}),
                ElementsAre(0.125f, 0.25f, 0.0f, 0.0f));
    EXPECT_EQ(LayerFloat(offsetof(EffectLayer, window_fade) + 4 * i), 0.0f);
    EXPECT_EQ(Peek<uint32_t>(layer_ + offsetof(EffectLayer, window_follow) + 4 * i), 0u);
  }
  EXPECT_EQ(Peek<uint32_t>(layer_ + offsetof(EffectLayer, history_index)), 0u);
  EXPECT_EQ(Peek<uint32_t>(layer_ + offsetof(EffectLayer, current_history)), 0u);
}

// The capture surface is bound and cleared once, and each new texture is then filled by a resolve
// from it. This way no frame of the ring holds undefined pixels when a window shows it before it
// was captured.
TEST_F(EffectLayerTest, TheHistoryIsNinetyOneClearedFramesMadeOnTheCaptureSurface) {
  Construct();
  std::vector<std::string> expected = {"GetRenderTarget(dev,0)", "SetRenderTarget(dev,0," + std::to_string(kFull) + ")",
                                       "Clear(dev,0,0,1,0,0,0,0)"};
  for (uint32_t i = 0; i < kHistoryFrames; ++i) {
    expected.push_back("CreateTexture(640,480)");
    expected.push_back("Resolve(dev,0,0," + std::to_string(made_[i]) + ")");
  }
  // The old target is bound again before its reference is released; the saved word ends at 0 so
  // that the handle is not kept after that.
  expected.push_back("SetRenderTarget(dev,0," + std::to_string(kSaved) + ")");
  expected.push_back("Release(" + std::to_string(kSaved) + ")");
  for (uint32_t i = 0; i < 6; ++i) expected.push_back("CreateTexture(0,0)");  // the glow records, made last
  EXPECT_EQ(events_, expected);
  for (uint32_t i = 0; i < kHistoryFrames; ++i) {
    EXPECT_EQ(Peek<uint32_t>(History(i) + 56), made_[i]) << i;
    EXPECT_EQ(Peek<uint32_t>(History(i) + 4), 640u);
  }
  EXPECT_EQ(Word(sym::SavedRenderTarget), 0u);
}

// With no target held beforehand, 0 is still bound at the end but there is no reference to give
// back. Events 1 and 3 are the bind and the first creation, after the query and the clear.
TEST_F(EffectLayerTest, HalfSizeUsesTheHalfSurfaceAndNoHeldTargetIsReleased) {
  saved_ = 0;
  Construct(1);
  EXPECT_EQ(events_[1], "SetRenderTarget(dev,0," + std::to_string(kHalf) + ")");
  EXPECT_EQ(events_[3], "CreateTexture(320,240)");
  EXPECT_EQ(Peek<uint32_t>(History(90) + 8), 240u);
  EXPECT_EQ(EventsOf("SetRenderTarget").back(), "SetRenderTarget(dev,0,0)");
  EXPECT_TRUE(released_.empty());
}

// A failed creation leaves nothing to resolve into, yet the loop goes on and the record's first
// word is still filled in.
TEST_F(EffectLayerTest, AHistoryRecordWithoutATextureIsNotResolved) {
  fail_texture_ = true;
  Construct();
  EXPECT_TRUE(EventsOf("Resolve").empty());
  EXPECT_EQ(Peek<uint32_t>(History(0)), 5u);
}

TEST_F(EffectLayerTest, TheFadeInStartsOnceThePhaseIsPastOneAndStopsAtOne) {
  Construct();
  std::vector<std::pair<float, float>> frames;  // phase, fade-in
  for (int i = 0; i < 7; ++i) {
    Update();
    frames.emplace_back(LayerFloat(offsetof(EffectLayer, phase)), LayerFloat(offsetof(EffectLayer, fade_in)));
    EXPECT_EQ(LayerFloat(offsetof(EffectLayer, tint) + 12), frames.back().second);
  }
  EXPECT_THAT(frames, ElementsAre(std::pair{0.25f, 0.0f}, std::pair{0.5f, 0.0f}, std::pair{0.75f, 0.0f},
                                  std::pair{1.0f, 0.0f}, std::pair{1.25f, 0.5f}, std::pair{1.5f, 1.0f},
                                  std::pair{1.75f, 1.0f}));
}

// The distance is what is left after the frame's easing step, and it is that remainder which is
// compared with the epsilon of 0.125.
struct SnapCase {
  float distance;
  bool moving;
};

class SnapDistances : public EffectLayerTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(SnapDistances, OnlyACloserValueSettles) {
  Construct();
  // With an easing rate of one half, the value is 2 x distance away before
  // the frame and `distance` after it.
  SetSettings(EffectField(offsetof(ScreenSettings, offset_x)), 2.0f * GetParam().distance);
  Update();
  // A settled value is set to its target: for 0.0625 the target is 0.125, the step reaches 0.0625
  // and the snap finishes at 0.125. For 0.125 the target is 0.25 and the value stays at 0.125,
  // still moving.
  EXPECT_EQ(Kind(), GetParam().moving ? kQuadMoving : kQuadSettled);
  const float offset = LayerFloat(offsetof(EffectLayer, offset_x));
  if (GetParam().moving) {
    EXPECT_EQ(offset, GetParam().distance);
  } else {
    EXPECT_EQ(offset, 2.0f * GetParam().distance);
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, SnapDistances,
                         ::testing::Values(SnapCase{0.0f, false}, SnapCase{0.0625f, false},
                                           SnapCase{0.125f, true},  // exactly the epsilon keeps moving
                                           SnapCase{0.5f, true}));

TEST_F(EffectLayerTest, AnySingleMovingValueMakesTheQuadMove) {
  Construct();
  Update();
  EXPECT_EQ(Kind(), kQuadSettled);
  const size_t fields[] = {EffectField(offsetof(ScreenSettings, offset_y)), EffectField(offsetof(ScreenSettings, angle_a)),
                           EffectField(offsetof(ScreenSettings, origin_x)),
                           EffectField(offsetof(ScreenSettings, items)) + 32 * 3 + 8,
                           EffectField(offsetof(ScreenSettings, items)) + 32 * 2};
  // Earlier fields keep their value of 1 and have settled, so just the new field can make the quad
  // move. Its distance runs 0.5, 0.25, 0.125, 0.0625 and snaps on the fourth frame, well within
  // the eight extra updates.
  for (size_t field : fields) {
    SetSettings(field, 1.0f);
    Update();
    EXPECT_EQ(Kind(), kQuadMoving) << field;
    for (int i = 0; i < 8; ++i) Update();
    EXPECT_EQ(Kind(), kQuadSettled) << field;
    EXPECT_EQ(Settings(EffectField(offsetof(ScreenSettings, angle_a_now))),
              Settings(EffectField(offsetof(ScreenSettings, angle_a))));
  }
}

// The step is distance x rate + old value, worked out in double and rounded to float once: from 0
// towards 1 at rate 0.1f it gives 0.1f.
TEST_F(EffectLayerTest, WindowScalesEaseWithOneFusedStep) {
  Construct();
  SetSettings(EffectField(offsetof(ScreenSettings, items)) + 8, 1.0f);
  SetFloat(sym::EffectEasingRate, 0.1f);
  Update();
  const float fused = static_cast<float>(std::fma(1.0, static_cast<double>(0.1f), 0.0));
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, windows) + 8), fused);
}

// Expected margins for bases of 8 and 2. Mode 0 takes y from the first base, 8 x 0.75 = 6; mode 2
// swaps the bases; 3 and above, up to the largest word, use them as they are. Mode 1 has its own
// test below.
struct MarginCase {
  uint32_t mode;
  float x;
  float y;
};

class MarginModes : public EffectLayerTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(MarginModes, PickTheTargetsFromTheBases) {
  SetSettings(EffectField(offsetof(ScreenSettings, origin_x)), 8.0f);
  SetSettings(EffectField(offsetof(ScreenSettings, origin_y)), 2.0f);
  Construct();
  SetSettingsWord(EffectField(offsetof(ScreenSettings, origin_mode)), GetParam().mode);
  // At a rate of 1 a single frame lands on the target, so the margins show the chosen target
  // itself.
  SetFloat(sym::EffectEasingRate, 1.0f);
  Update();
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, margin_x)), GetParam().x);
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, margin_y)), GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(Modes, MarginModes,
                         ::testing::Values(MarginCase{0, 8.0f, 6.0f}, MarginCase{2, 2.0f, 8.0f}, MarginCase{3, 8.0f, 2.0f},
                                           MarginCase{7, 8.0f, 2.0f}, MarginCase{0xFFFFFFFF, 8.0f, 2.0f}));

struct SwingCase {
  float target_angle;
  uint32_t wide;
};

class SwingMargins : public EffectLayerTest, public ::testing::WithParamInterface<SwingCase> {};

// The swing as the game computes it, in host arithmetic.
std::pair<float, float> ReferenceSwing(float angle, bool wide) {
  // The literals repeat the constants the fixture sets. The angle is folded into the range -1 to 1
  // with period 2; fmod keeps the sign of its dividend, hence one branch for each side. For 2.75,
  // g is 2.25 and folds to fmod(3.25, 2) - 1 = 0.25.
  float g = angle - 0.5f;
  if (g > 1.0f) {
    g = static_cast<float>(std::fmod(static_cast<double>(g + 1.0f), 2.0)) - 1.0f;
  } else if (g < -1.0f) {
    g = 1.0f + static_cast<float>(std::fmod(static_cast<double>(g - 1.0f), 2.0));
  }
  // A triangle wave that stays between -0.5 and 0: it falls to -0.5 at |g| = 0.5 and comes back to
  // 0 at |g| = 1. Both formulas give -0.5 at the threshold, so the swing does not jump there.
  float t = -std::fabs(g);
  if (std::fabs(g) > 0.5f) t = -1.0f + std::fabs(g);
  const float len = 100.0f * (wide ? 2.0f : 1.0f);
  // Sine and cosine are taken in double and rounded to float before the products, because the test
  // compares for equality. At angle 0.5 the swing is 0, and the result is x = 8, y = 6 + 100 =
  // 106.
  const float c = static_cast<float>(std::cos(static_cast<double>(t)));
  const float n = static_cast<float>(std::sin(static_cast<double>(t)));
  const float dx = -(len * n);
  const float dy = len * c;
  return {8.0f + dx, 8.0f * 0.75f + dy};
}

// The angle is set before Construct, so the current angle already equals its target and does not
// ease during the one measured frame.
TEST_P(SwingMargins, TurnTheFirstBaseWithTheFoldedAngle) {
  SetSettings(EffectField(offsetof(ScreenSettings, origin_x)), 8.0f);
  SetSettings(EffectField(offsetof(ScreenSettings, angle_a)), GetParam().target_angle);
  SetWord(sym::WideScreenFlag, GetParam().wide);
  Construct();
  SetSettingsWord(EffectField(offsetof(ScreenSettings, origin_mode)), 1);
  SetFloat(sym::EffectEasingRate, 1.0f);
  Update();
  const auto [x, y] = ReferenceSwing(GetParam().target_angle, GetParam().wide != 0);
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, margin_x)), x);
  EXPECT_EQ(LayerFloat(offsetof(EffectLayer, margin_y)), y);
}

INSTANTIATE_TEST_SUITE_P(Angles, SwingMargins,
                         ::testing::Values(SwingCase{0.5f, 0}, SwingCase{0.75f, 1}, SwingCase{1.25f, 0},
                                           SwingCase{2.75f, 0}, SwingCase{-1.5f, 1}, SwingCase{-3.25f, 0}));

struct AngleCase {
  float current;
  float target;
  float eased;
};

class AngleWraps : public EffectLayerTest, public ::testing::WithParamInterface<AngleCase> {};

// The current angle is written after Construct, which would otherwise overwrite it with the
// target. The wrap moves the current angle by whole turns and leaves the target alone.
TEST_P(AngleWraps, BringTheAngleWithinATurnThenEase) {
  Construct();
  SetSettings(EffectField(offsetof(ScreenSettings, angle_a_now)), GetParam().current);
  SetSettings(EffectField(offsetof(ScreenSettings, angle_a)), GetParam().target);
  Update();
  EXPECT_EQ(Settings(EffectField(offsetof(ScreenSettings, angle_a_now))), GetParam().eased);
}

// A turn of 8 and wrap bounds of +-4, half the distance per frame.
INSTANTIATE_TEST_SUITE_P(Angles, AngleWraps,
                         ::testing::Values(AngleCase{20.0f, 0.0f, 2.0f},    // 20 -> 12 -> 4, not past the bound
                                           AngleCase{-13.0f, 0.0f, 1.5f},   // -13 -> -5 -> 3
                                           AngleCase{3.0f, 0.0f, 1.5f},     // within the bounds: eased only
                                           AngleCase{1.0f, 19.0f, 18.0f}));  // 1 -> 9 -> 17, within 4 of 19

// Comparisons with NaN are false, so a NaN distance never counts as close enough to snap, and a
// wrap loop has to end without relying on its bound being met.
TEST_F(EffectLayerTest, NaNTargetsKeepTheQuadMovingAndNoLoopHangs) {
  Construct();
  SetSettings(EffectField(offsetof(ScreenSettings, offset_x)), kNaN);
  Update();
  EXPECT_TRUE(std::isnan(LayerFloat(offsetof(EffectLayer, offset_x))));
  EXPECT_EQ(Kind(), kQuadMoving);

  SetSettings(EffectField(offsetof(ScreenSettings, offset_x)), 0.0f);
  // The layer's own copy is NaN by now and easing would keep it so; both sides need resetting
  // before the angle can be tested alone.
  SetLayerFloat(offsetof(EffectLayer, offset_x), 0.0f);
  SetSettings(EffectField(offsetof(ScreenSettings, angle_a)), kNaN);
  Update();
  EXPECT_TRUE(std::isnan(Settings(EffectField(offsetof(ScreenSettings, angle_a_now)))));
  EXPECT_EQ(Kind(), kQuadMoving);

  // An infinite or huge angle no longer changes by a turn; the wrap gives
  // up instead of turning forever.
  for (float angle : {kInfinity, -kInfinity, 1e30f}) {
    // First the current angle is out of reach, then the target. At 1e30 a turn of 8 is smaller
    // than the spacing of floats, so subtracting it changes nothing.
    SetSettings(EffectField(offsetof(ScreenSettings, angle_a)), 0.0f);
    SetSettings(EffectField(offsetof(ScreenSettings, angle_a_now)), angle);
    Update();
    EXPECT_EQ(Kind(), kQuadMoving) << angle;
    SetSettings(EffectField(offsetof(ScreenSettings, angle_a)), angle);
    SetSettings(EffectField(offsetof(ScreenSettings, angle_a_now)), 0.0f);
    Update();
    EXPECT_EQ(Kind(), kQuadMoving) << angle;
  }

  // A NaN fade-in step: the comparisons are false, the fade-in stays NaN.
  SetFloat(sym::EffectFadeInStep, kNaN);
  // Puts the phase past one, so that this frame adds the NaN step to the fade-in.
  SetLayerFloat(offsetof(EffectLayer, phase), 2.0f);
  Update();
  EXPECT_TRUE(std::isnan(LayerFloat(offsetof(EffectLayer, tint) + 12)));
}

// No constructor has run, so the settings word is published by hand. If the step ran, the current
// angle would move from 0 towards 2.
TEST_F(EffectLayerTest, WithoutALayerTheStepDoesNothing) {
  SetWord(sym::ScreenEffectSettingsPtr, settings_);
  SetSettings(EffectField(offsetof(ScreenSettings, angle_a)), 2.0f);
  Update();
  EXPECT_EQ(Settings(EffectField(offsetof(ScreenSettings, angle_a_now))), 0.0f);
  EXPECT_TRUE(events_.empty());
}

// Construction made the history textures first and the glow textures after them, so
// made_[kHistoryFrames] is the first glow texture. Release goes through the six glow records and
// then the history from record 0, and each history texture word is cleared.
TEST_F(EffectLayerTest, ReleaseGoesGlowFirstThenEveryHistoryTexture) {
  Construct();
  const uint32_t history_texture_0 = made_[0];
  released_.clear();
  Call(sym::EffectLayer_Destructor, layer_);
  ASSERT_EQ(released_.size(), 6 + kHistoryFrames);
  EXPECT_EQ(released_[0], made_[kHistoryFrames]);  // glow record A0
  EXPECT_EQ(released_[6], history_texture_0);
  for (uint32_t i = 0; i < kHistoryFrames; ++i) EXPECT_EQ(Peek<uint32_t>(History(i) + 56), 0u);
}

// Supplies a task that was never constructed, with just enough state for its release: a views
// vector with a 4-byte proxy at +0 and one 32-byte entry between the pointers at +12, +16 and +20.
// The child lists' deletion is a logged double.
class ScreenEffectTaskReleaseTest : public EffectLayerTest {
 protected:
  ScreenEffectTaskReleaseTest() {
    task_ = HeapAlloc(sizeof(ScreenEffectTask));
    const uint32_t views = task_ + offsetof(ScreenEffectTask, views);
    proxy_ = HeapAlloc(4);
    storage_ = HeapAlloc(32);
    Poke<uint32_t>(views, proxy_);
    Poke<uint32_t>(views + 12, storage_);
    Poke<uint32_t>(views + 16, storage_ + 32);
    Poke<uint32_t>(views + 20, storage_ + 32);
    Log(sym::TaskList_DeleteAll, 1);
  }

  uint32_t task_ = 0;
  uint32_t proxy_ = 0;
  uint32_t storage_ = 0;
};

// Flag 1 makes the deleting destructor free the task's own block too. Clearing EffectLayerPtr is
// what keeps the later step and the second task from touching the freed layer.
TEST_F(ScreenEffectTaskReleaseTest, TheLayerGoesWithItsTaskAndItsWordIsCleared) {
  Construct();
  released_.clear();
  events_.clear();
  Call(sym::ScreenEffectTask_DeletingDestructor, task_, uint32_t{1});
  EXPECT_EQ(released_.size(), 6 + kHistoryFrames);
  EXPECT_FALSE(IsLiveBlock(layer_));
  EXPECT_EQ(Word(sym::EffectLayerPtr), 0u);
  EXPECT_FALSE(IsLiveBlock(storage_));
  EXPECT_FALSE(IsLiveBlock(proxy_));
  EXPECT_FALSE(IsLiveBlock(task_));
  EXPECT_THAT(EventsOf("TaskList::DeleteAll"), ElementsAre("TaskList::DeleteAll(" + std::to_string(task_ + 44) + ")",
                                                          "TaskList::DeleteAll(" + std::to_string(task_ + 16) + ")"));

  // A later step and a second task's release find no layer.
  Update();
  released_.clear();
  Call(sym::ScreenEffectTask_Destructor, HeapAlloc(sizeof(ScreenEffectTask)));
  EXPECT_TRUE(released_.empty());
}

// Flag 0 tears the task down but leaves its block allocated, which is why the vector's pointers
// can still be read afterwards and must be 0.
TEST_F(ScreenEffectTaskReleaseTest, WithoutALayerTheViewsAndChildrenStillGo) {
  Call(sym::ScreenEffectTask_DeletingDestructor, task_, uint32_t{0});
  EXPECT_TRUE(released_.empty());
  EXPECT_FALSE(IsLiveBlock(storage_));
  EXPECT_FALSE(IsLiveBlock(proxy_));
  EXPECT_TRUE(IsLiveBlock(task_));
  for (uint32_t at : {12u, 16u, 20u}) EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(ScreenEffectTask, views) + at), 0u);
  EXPECT_EQ(EventsOf("TaskList::DeleteAll").size(), 2u);
}

}  // namespace
}  // namespace orvane::main_image
