/*
 * Checks how the result screen's work block changes from frame to frame: what starting it stores,
 * what the first step sets up, how panels fade and move, and how the banners roll in. Starting
 * puts the screen in phase 0, the first step sets up the chosen layout and enters phase 1, the
 * layout's timeline leads to phase 2, and there the banners run until the step returns 0. Most
 * tests reach a frame by stepping from a fresh start; the banner tests poke the phase instead.
 * Angles come from the fixture's double, whose answers depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "generated/module/tests/result_screen_fixture.h"

namespace orvane::module {
namespace {

using namespace result;

// The speeds 768, 720, ... 48 add up to 48 * 136 = 6528; times the sine's peak of 4096 that is
// 26738688, or 408 * 65536.
constexpr int32_t kRolledOut = 26738688;  // 408 pixels: sixteen decelerating frames


class ResultStateTest : public ResultScreenTest {
 protected:
  // Angles wrap at 512 to a turn, so adding 128 to an angle gives its cosine.
  int32_t S(uint32_t angle) { return static_cast<int32_t>(WordAt(sym::SineTable512, angle & 511)); }
  // Copies all 412 bytes of the work block, so that a comparison also catches a change in a word
  // no test names.
  std::vector<uint8_t> Snapshot() {
    std::vector<uint8_t> bytes(412);
    for (uint32_t i = 0; i < 412; ++i) bytes[i] = Peek<uint8_t>(W() + i);
    return bytes;
  }
};

TEST_F(ResultStateTest, StartClearsTheBlockAndRollsTheBannersOut) {
  // The block is filled with a nonzero pattern first, so a word that Start fails to store cannot
  // pass for a cleared one.
  for (uint32_t i = 0; i < 412; ++i) Poke<uint8_t>(W() + i, 0xA5);
  Start(5, 2);

  struct Word {
    uint32_t offset;
    int32_t value;
  };
  // Banner A starts displaced by 408 pixels in y and moves at once; banner B is displaced in x and
  // held back for 12 frames.
  for (const Word& w : {Word{kPhase, 0}, Word{kSelector, 5}, Word{kVariant, 2}, Word{12, 0}, Word{kRunning, 1},
                        Word{kShade, 128}, Word{kFrame, 0},
                        Word{kBannerA + kDelay, 0}, Word{kBannerA + kAmplitude, 768},
                        Word{kBannerA + kDeceleration, 48}, Word{kBannerA + kBannerAngle, 256},
                        Word{kBannerA + 16, 0}, Word{kBannerA + kFlash, 0}, Word{kBannerA + kBannerState, 0},
                        Word{kBannerA + kX, 0}, Word{kBannerA + kY, -kRolledOut},
                        Word{kBannerB + kDelay, 12}, Word{kBannerB + kAmplitude, 768},
                        Word{kBannerB + kDeceleration, 48}, Word{kBannerB + kBannerAngle, 128},
                        Word{kBannerB + kX, kRolledOut}, Word{kBannerB + kY, 0}}) {
    EXPECT_EQ(Field(w.offset), w.value) << w.offset;
  }
  for (uint32_t offset = kPanels; offset < kBannerA; offset += 4) EXPECT_EQ(Field(offset), 0) << offset;
  for (uint32_t offset = kBannerC; offset < kFrame; offset += 4) EXPECT_EQ(Field(offset), 0) << offset;
}

TEST_F(ResultStateTest, SelectorZeroShowsNoScreen) {
  Start(0);
  for (uint32_t phase : {0u, 1u, 2u}) {
    SCOPED_TRACE(phase);
    SetField(kPhase, static_cast<int32_t>(phase));
    const std::vector<uint8_t> before = Snapshot();
    EXPECT_EQ(Step(), 0u);
    // The step returns 0 and must leave every byte as it was, even in phases where another
    // selector would set up panels or move them.
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_TRUE(aims_.empty());
}

TEST_F(ResultStateTest, TheSelectorPicksTheLayoutAndTheFirstStepOnlySetsItUp) {
  struct Case {
    uint32_t selector;
    int32_t second_speed, second_first_id;
  };
  // Values from 5 up share the default layout, and 0x80000000 and 0xFFFFFFFF belong there too: a
  // selector with the top bit set must not be taken for a small or negative one.
  for (const Case& k : {Case{1, 16, 0}, Case{2, 24, 8307}, Case{3, 16, 8609}, Case{4, 22, 8887},
                        Case{5, 12, 9195}, Case{6, 12, 9195}, Case{0x80000000u, 12, 9195},
                        Case{0xFFFFFFFFu, 12, 9195}}) {
    SCOPED_TRACE(k.selector);
    Start(k.selector);
    EXPECT_EQ(Step(), 1u);
    EXPECT_EQ(Field(kPhase), 1);
    EXPECT_EQ(Panel(1, kSpeed), k.second_speed);
    EXPECT_EQ(Panel(1, kFirstId), k.second_first_id);
    // Nothing has run yet: layout 1's first panel keeps its start alpha,
    // the other layouts' timeline is at frame 0.
    EXPECT_EQ(Panel(0, kAlpha), k.selector == 1 ? 160 : 0);
    EXPECT_EQ(Field(kFrame), 0);
    EXPECT_EQ(Step(), 1u);
    // Layout 1 shows its first run frame in the first panel's alpha, 160 + 4 = 164, while the
    // others count it in the frame word.
    EXPECT_EQ(k.selector == 1 ? Panel(0, kAlpha) : Field(kFrame), k.selector == 1 ? 164 : 1);
  }
}

TEST_F(ResultStateTest, LayoutOneStartsItsThreePanels) {
  Start(1);
  // The left-overs go in after Start, which would clear them, and before the step, so they show
  // which words the set-up stores and which it leaves alone.
  for (uint32_t p = 0; p < 3; ++p) {
    SetPanel(p, kOffsetX, 99);
    SetPanel(p, kAlpha, 99);
    SetPanel(p, kState, 9);
  }
  Step();
  struct Case {
    uint32_t panel;
    int32_t delay, speed, angle, alpha;
  };
  for (const Case& k : {Case{0, 0, 16, 128, 160}, Case{1, 0, 16, 384, 0}, Case{2, 80, 0, 0, 0}}) {
    SCOPED_TRACE(k.panel);
    EXPECT_EQ(Panel(k.panel, kDelay), k.delay);
    EXPECT_EQ(Panel(k.panel, kSpeed), k.speed);
    EXPECT_EQ(Panel(k.panel, kAngle), k.angle);
    EXPECT_EQ(Panel(k.panel, kAlpha), k.alpha);
    EXPECT_EQ(Panel(k.panel, kState), 0);
    // The third panel's offset is not among the stores.
    EXPECT_EQ(Panel(k.panel, kOffsetX), k.panel == 2 ? 99 : 0);
  }
  // Layout 1 uses fixed angles, so its set-up must not call the angle routine.
  EXPECT_TRUE(aims_.empty());
}

TEST_F(ResultStateTest, TheOtherLayoutsSetUpTheirPanels) {
  struct Aimed {
    int32_t px, py, qx, qy;
  };
  struct Case {
    uint32_t selector, panel;
    int32_t speed;
    int32_t angle;  // -1: the angle routine's answer to the next aim
    Aimed aim;
    int32_t alpha, base_x, base_y, first_id;
    DataSymbol table;
    int32_t count;
  };
  // Within a layout the rows that ask for an angle stand in the order of the calls, because the
  // check walks through the logged aims alongside them. In these rows the second point aimed at is
  // also the panel's base, except for the default layout's first, which aims at (220, 232) but
  // rests at (152, 216).
  const Case cases[] = {
      {2, 1, 24, -1, {128, 136, 192, 104}, 0, 192, 104, 8307, sym::ResultLayout2Panel1Layout, 182},
      {2, 2, 36, -1, {59, 132, 134, 156}, 0, 134, 156, 8556, sym::ResultLayout2Panel2Layout, 39},
      {2, 3, 80, -1, {120, 144, 240, 168}, 255, 240, 168, 8595, sym::ResultLayout2Panel3Layout, 4},
      {2, 4, 28, -1, {168, -16, 240, 16}, 239, 240, 16, 8489, sym::ResultLayout2Panel4Layout, 67},
      {3, 1, 16, 128, {}, 0, 48, 0, 8609, sym::ResultLayout3Panel1Layout, 135},
      {3, 2, 16, -1, {120, 176, 88, 208}, 0, 88, 208, 8828, sym::ResultLayout3Panel2Layout, 49},
      {3, 3, 24, -1, {176, 54, 240, 32}, 255, 240, 32, 8744, sym::ResultLayout3Panel3Layout, 84},
      {4, 1, 22, 128, {}, 255, 43, 72, 8887, sym::ResultLayout4Panel1Layout, 153},
      {4, 2, 28, 384, {}, 0, 104, 160, 9133, sym::ResultLayout4Panel2Layout, 52},
      {4, 3, 22, -1, {192, 176, 152, 96}, 255, 152, 96, 9040, sym::ResultLayout4Panel3Layout, 93},
      {5, 1, 12, -1, {256, 288, 220, 232}, 255, 152, 216, 9195, sym::ResultDefaultPanel1Layout, 143},
      {5, 2, 24, -1, {184, 176, 220, 232}, 0, 220, 232, 9338, sym::ResultDefaultPanel2Layout, 231},
      {5, 3, 32, -1, {64, 24, 0, 88}, 0, 0, 88, 9338, sym::ResultDefaultPanel2Layout, 231},
  };
  for (uint32_t selector : {2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(selector);
    // The double's answer depends on how many aims are logged, so clearing the log makes each
    // layout's answers begin at 107 again.
    aims_.clear();
    Start(selector);
    // Left-overs the set-up must clear.
    SetPanel(0, kAlpha, 40);
    SetPanel(0, kFirstId, 40);
    SetPanel(1, kOffsetX, 40);
    SetPanel(1, kOffsetY, 40);
    SetField(kFrame, 40);
    Step();
    EXPECT_EQ(Panel(0, kAlpha), 0);
    EXPECT_EQ(Panel(0, kFirstId), 0);
    EXPECT_EQ(Field(kFrame), 0);
    size_t aim = 0;
    for (const Case& k : cases) {
      if (k.selector != selector) continue;
      SCOPED_TRACE(k.panel);
      int32_t angle = k.angle;
      if (angle < 0) {
        ASSERT_LT(aim, aims_.size());
        const Aim& a = aims_[aim];
        EXPECT_EQ(a.px, Px(k.aim.px));
        EXPECT_EQ(a.py, Px(k.aim.py));
        EXPECT_EQ(a.qx, Px(k.aim.qx));
        EXPECT_EQ(a.qy, Px(k.aim.qy));
        // The double answers its n-th call with 100 + 7n; the increment comes first because n
        // counts from 1.
        angle = 100 + 7 * static_cast<int32_t>(++aim);
      }
      EXPECT_EQ(Panel(k.panel, kSpeed), k.speed);
      EXPECT_EQ(Panel(k.panel, kAngle), angle);
      EXPECT_EQ(Panel(k.panel, kAlpha), k.alpha);
      EXPECT_EQ(Panel(k.panel, kState), 0);
      EXPECT_EQ(Panel(k.panel, kOffsetX), 0);
      EXPECT_EQ(Panel(k.panel, kOffsetY), 0);
      EXPECT_EQ(Panel(k.panel, kBaseX), Px(k.base_x));
      EXPECT_EQ(Panel(k.panel, kBaseY), Px(k.base_y));
      EXPECT_EQ(Panel(k.panel, kFirstId), k.first_id);
      EXPECT_EQ(static_cast<uint32_t>(Panel(k.panel, kTable)), Addr(k.table));
      EXPECT_EQ(Panel(k.panel, kCount), k.count);
    }
    // Every logged aim must have been matched by a row, so an extra call to the angle routine
    // fails here.
    EXPECT_EQ(aim, aims_.size());
  }
}

TEST_F(ResultStateTest, LayoutOneTimelineFrameByFrame) {
  Start(1);
  Step();
  for (int32_t n = 1; n <= 131; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Step(), 1u);
    // The first panel fades in by 4, turns at full to fade out, and is done.
    const int32_t first = n <= 23 ? 160 + 4 * n : n < 87 ? 251 - 4 * (n - 24) : 0;
    EXPECT_EQ(Panel(0, kAlpha), first);
    EXPECT_EQ(Panel(0, kState), n < 24 ? 0 : n < 87 ? 1 : 2);
    // Speed 16 times a sine of 4096 is 65536, one pixel a frame, and the movement goes on after
    // the fade has ended. The second panel's angle of 384 has a sine of -4096, so it moves the
    // other way.
    EXPECT_EQ(Panel(0, kOffsetX), n * 16 * 4096);
    EXPECT_EQ(Panel(1, kAlpha), std::min(3 * n, 192));
    EXPECT_EQ(Panel(1, kOffsetX), -n * 16 * 4096);
    // The third waits 80 frames, then fades the screen to full by 5.
    EXPECT_EQ(Panel(2, kDelay), std::max(80 - n, 0));
    // At frame 80 the delay has run out but the alpha is still 0; frame 81 gives 5 and frame 131
    // gives 5 * 51 = 255, which is also what ends the phase.
    EXPECT_EQ(Panel(2, kAlpha), std::min(std::max(5 * (n - 80), 0), 255));
    EXPECT_EQ(Field(kPhase), n < 131 ? 1 : 2);
  }
}

TEST_F(ResultStateTest, PanelTimelinesOfTheOtherLayouts) {
  struct Case {
    uint32_t selector;
    int32_t frames;  // run frames; the last ran with t = frames - 1
    uint32_t panel;
    int32_t alpha, state;
  };
  // The rows sit on the edges of each fade. Layout 2's fourth panel holds 239 through frame 44,
  // then loses 10 a frame: 239 - 23 * 10 = 9 at frame 67, and at 68 it is held at 0 and done. Its
  // second panel reaches 255 at frame 41 but is done only at 42. Halfway through a fade the alpha
  // is a whole number, 127 on the way up or 128 on the way down.
  const Case cases[] = {
      {2, 21, 1, 127, 0}, {2, 41, 1, 255, 0}, {2, 42, 1, 255, 1},
      {2, 44, 4, 239, 0}, {2, 45, 4, 229, 0}, {2, 67, 4, 9, 0}, {2, 68, 4, 0, 1},
      {2, 45, 3, 255, 0}, {2, 46, 3, 248, 0}, {2, 81, 3, 3, 0}, {2, 82, 3, 0, 1},
      {2, 42, 2, 0, 0}, {2, 53, 2, 127, 0}, {2, 63, 2, 255, 0}, {2, 64, 2, 249, 0}, {2, 105, 2, 3, 0},
      {2, 106, 2, 0, 1},
      {2, 90, 0, 0, 0}, {2, 110, 0, 127, 0}, {2, 129, 0, 255, 0}, {2, 130, 0, 255, 1},
      {3, 65, 1, 128, 0}, {3, 129, 1, 0, 0}, {3, 130, 1, 0, 1},
      {3, 31, 3, 128, 0}, {3, 61, 3, 0, 0}, {3, 62, 3, 0, 1},
      {3, 32, 2, 0, 0}, {3, 49, 2, 119, 0}, {3, 65, 2, 239, 0}, {3, 66, 2, 233, 0},
      {3, 97, 0, 127, 0}, {3, 130, 0, 255, 1},
      {4, 25, 1, 255, 0}, {4, 65, 1, 128, 0}, {4, 104, 1, 0, 0}, {4, 105, 1, 0, 1},
      {4, 61, 3, 0, 0}, {4, 62, 3, 0, 1},
      {4, 49, 2, 0, 0}, {4, 65, 2, 239, 0}, {4, 66, 2, 239, 0}, {4, 104, 2, 0, 0}, {4, 105, 2, 0, 1},
      {4, 129, 2, 0, 1},
      {5, 16, 1, 255, 0}, {5, 41, 1, 128, 0}, {5, 65, 1, 0, 0}, {5, 66, 1, 0, 1},
      {5, 8, 2, 127, 0}, {5, 15, 2, 255, 0}, {5, 39, 2, 128, 0}, {5, 63, 2, 0, 0}, {5, 64, 2, 0, 1},
      {5, 43, 3, 0, 0}, {5, 65, 3, 255, 0}, {5, 66, 3, 255, 0}, {5, 101, 3, 0, 0}, {5, 102, 3, 0, 1},
      {5, 97, 0, 127, 0}, {5, 130, 0, 255, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << k.selector << " frames " << k.frames << " panel " << k.panel);
    // Each row starts the screen afresh, so rows do not depend on each other. Run adds the set-up
    // step itself, which is why the frame word equals the row's frames.
    Start(k.selector);
    Run(static_cast<uint32_t>(k.frames));
    EXPECT_EQ(Panel(k.panel, kAlpha), k.alpha);
    EXPECT_EQ(Panel(k.panel, kState), k.state);
    EXPECT_EQ(Field(kFrame), k.frames);
  }
}

TEST_F(ResultStateTest, TheLayoutsReachTheBannersOnFrame130) {
  for (uint32_t selector : {2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(selector);
    Start(selector);
    // After 129 run frames the panel phase must still be on; the next step completes the fade and
    // switches to the banners.
    Run(129);
    EXPECT_EQ(Field(kPhase), 1);
    EXPECT_EQ(Step(), 1u);
    EXPECT_EQ(Field(kPhase), 2);
    EXPECT_EQ(Panel(0, kAlpha), 255);
    // The panels keep what the last run frame left them.
    const int32_t offset = Panel(1, kOffsetX), frame = Field(kFrame);
    Step();
    EXPECT_EQ(Panel(1, kOffsetX), offset);
    EXPECT_EQ(Field(kFrame), frame);
  }
}

TEST_F(ResultStateTest, PanelsMoveByTheirRules) {
  // Layout 2: the second panel moves every frame, also once it is done;
  // the fourth moves from the start until it has faded; the third waits
  // for frame 32. The double gives them the angles 107, 128 and 121.
  Start(2);
  Run(32);
  EXPECT_EQ(Panel(3, kOffsetX), 0);
  EXPECT_EQ(Panel(3, kOffsetY), 0);
  Step();
  // One frame moves a panel by its speed times the sine in x, and by its speed times the sine a
  // quarter turn on in y.
  EXPECT_EQ(Panel(3, kOffsetX), 80 * S(121));
  EXPECT_EQ(Panel(3, kOffsetY), 80 * S(121 + 128));
  // Brings the total to 80 run frames: 32, then one, then these 47.
  for (int32_t n = 34; n <= 80; ++n) Step();
  EXPECT_EQ(Panel(1, kState), 1);
  // All 80 frames count here although this panel was done at frame 42, so being done stops its
  // fade but not its movement.
  EXPECT_EQ(Panel(1, kOffsetX), 80 * 24 * S(107));
  EXPECT_EQ(Panel(1, kOffsetY), 80 * 24 * S(107 + 128));
  // This panel is done at frame 68, and that frame still moves it, hence 68 steps. Angle 128 is a
  // quarter turn, so all of the movement is in x and S(256) is 0.
  EXPECT_EQ(Panel(4, kOffsetX), 68 * 28 * S(128));
  EXPECT_EQ(Panel(4, kOffsetY), 68 * 28 * S(256));

  // Layout 4: the second panel first moves at frame 49, straight left.
  Start(4);
  Run(49);
  EXPECT_EQ(Panel(2, kOffsetX), 0);
  Step();
  // Angle 384 has a sine of -4096, so speed 28 gives 28 / 16 = 1.75 pixels to the left.
  EXPECT_EQ(Panel(2, kOffsetX), -28 * 4096);
}

TEST_F(ResultStateTest, BannerPhaseFrameByFrame) {
  Start(2);
  SetField(kPhase, 2);
  int32_t a_y = -kRolledOut, b_x = kRolledOut;
  for (int32_t f = 1; f <= 50; ++f) {
    SCOPED_TRACE(f);
    const uint32_t running = Step();
    // Banner A rises on frames 1 to 16 and flashes from frame 16.
    if (f <= 16) a_y += (768 - 48 * (f - 1)) * 4096;
    EXPECT_EQ(Field(kBannerA + kY), a_y);
    EXPECT_EQ(Field(kBannerA + kAmplitude), std::max(768 - 48 * f, 0));
    EXPECT_EQ(Field(kBannerA + kBannerState), f < 16 ? 0 : 1);
    EXPECT_EQ(Field(kBannerA + kFlash), f < 16 ? 0 : std::max(239 - 16 * (f - 16), 0));
    // Banner B waits 12 frames, slides in on frames 13 to 28, flashes from 28.
    EXPECT_EQ(Field(kBannerB + kDelay), std::max(12 - f, 0));
    if (f >= 13 && f <= 28) b_x -= (768 - 48 * (f - 13)) * 4096;
    EXPECT_EQ(Field(kBannerB + kX), b_x);
    EXPECT_EQ(Field(kBannerB + kBannerState), f < 28 ? 0 : 1);
    EXPECT_EQ(Field(kBannerB + kFlash), f < 28 ? 0 : std::max(239 - 16 * (f - 28), 0));
    EXPECT_EQ(Field(kShade), std::max(128 - 2 * f, 64));
    // The step returns 0 once banner B's flash has died out: 239 - 16 * 14 = 15 on frame 42, and
    // below 0, so held at 0, on frame 43. The phase stays at 2.
    EXPECT_EQ(running, f < 43 ? 1u : 0u);
    EXPECT_EQ(Field(kPhase), 2);
  }
  // The sixteen moves must add up to exactly the distance Start rolled the banners out, or they
  // would come to rest beside their places.
  EXPECT_EQ(a_y, 0);
  EXPECT_EQ(b_x, 0);
}

TEST_F(ResultStateTest, PhasesAboveTheBannersMoveNothing) {
  Start(2);
  SetField(kPhase, 3);
  const std::vector<uint8_t> before = Snapshot();
  // The step still reports a running screen here, although it changes nothing.
  EXPECT_EQ(Step(), 1u);
  EXPECT_EQ(Snapshot(), before);
}

// The first sprite ids the set-up stores: 16 higher in the third
// character's modules, 2 lower in the fourth's.
class ResultBuildTest : public ResultScreenTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ResultBuildTest() : ResultScreenTest(*GetParam()) {}
  // The descriptors are told apart by address, so the test parameters have to point at the very
  // objects named here. Other builds use the ids unshifted.
  int32_t Shift() const {
    const BuildDescriptor* b = GetParam();
    if (b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild) return 16;
    if (b == &kVostikRuzareraBuild || b == &kVostikNormalBuild) return -2;
    return 0;
  }
};

TEST_P(ResultBuildTest, ResultScreenIds) {
  Start(5);
  Step();
  // With the shifts of 16, -2 and 0 the expected id is 9211, 9193 or 9195.
  EXPECT_EQ(Panel(1, kFirstId), 9195 + Shift());
  EXPECT_EQ(Panel(2, kFirstId), 9338 + Shift());

  Start(2);
  Step();
  EXPECT_EQ(Panel(4, kFirstId), 8489 + Shift());
  // A nonzero alpha in the first panel brings out the strips, and phase 2 the banners, so a single
  // drawing shows ids from both.
  SetPanel(0, kAlpha, 10);
  SetField(kPhase, 2);
  Draw();
  // The sum is taken as signed because the shift can be negative.
  const auto shifted = [this](uint32_t id) { return static_cast<uint32_t>(static_cast<int32_t>(id) + Shift()); };
  EXPECT_EQ(Of(368).size(), 80u);  // the background tile is the same everywhere
  EXPECT_EQ(Of(shifted(8297)).size(), 1u);
  // Together with 8297 this covers both ends of layout 2's ten strips, 8297 + 9 = 8306.
  EXPECT_EQ(Of(shifted(8306)).size(), 1u);
  EXPECT_EQ(Of(shifted(7980)).size(), 1u);
  EXPECT_EQ(Of(shifted(8012)).size(), 0u);  // banner C shows nothing yet
  EXPECT_EQ(Of(shifted(8017)).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, ResultBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
