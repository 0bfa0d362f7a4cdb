#pragma once
// The result screen between stages: one of five layouts of moving, fading
// panels, then a darkening shade and two banners that slide in, stop and
// flash. Its work block, read by the drawing (result_screen_drawing.cpp)
// and by the stage-clear tally, which writes the players' banners C and D.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

enum ResultPhase : uint32_t {
  kResultPhaseSetUp = 0,
  kResultPhasePanels = 1,
  kResultPhaseBanners = 2,
};

// A group of sprites drawn at its base point plus its offset, with its own
// alpha. The first panel's alpha is also the fade of the whole screen.
struct ResultPanel {
  be<int32_t> delay;       // frames before the fade starts (layout 1's third panel)
  be<int32_t> speed;       // multiplier of the sine table per frame
  be<int32_t> angle;       // 0 to 511
  be<int32_t> alpha;       // 0 to 255
  be<int32_t> state;       // 0 animating, 1 done (layout 1's first panel also 2)
  be<int32_t> offset_x;    // 16.16, accumulated motion
  be<int32_t> offset_y;
  be<int32_t> base_x;      // 16.16
  be<int32_t> base_y;
  be<int32_t> first_id;    // 0: no sprites of its own
  be<uint32_t> table;      // its sprite layout table: pairs of s16 pixel offsets
  be<int32_t> count;       // sprites, one per table entry
};
XRT_CHECK_OFFSET(ResultPanel, alpha, 12);
XRT_CHECK_OFFSET(ResultPanel, offset_x, 20);
XRT_CHECK_OFFSET(ResultPanel, base_x, 28);
XRT_CHECK_OFFSET(ResultPanel, first_id, 36);
XRT_CHECK_OFFSET(ResultPanel, count, 44);
XRT_CHECK_SIZE(ResultPanel, 48);

// A banner's displacement from its fixed screen positions.
struct ResultBanner {
  be<int32_t> delay;         // frames before it starts to move
  be<int32_t> amplitude;     // current speed multiplier
  be<int32_t> deceleration;  // taken from the amplitude every moving frame
  be<int32_t> angle;
  uint8_t unused_16[4];
  be<int32_t> flash;         // 0 to 255
  be<int32_t> state;         // 0 moving, 1 flashing
  be<int32_t> x;             // 16.16
  be<int32_t> y;
};
XRT_CHECK_OFFSET(ResultBanner, angle, 12);
XRT_CHECK_OFFSET(ResultBanner, flash, 20);
XRT_CHECK_OFFSET(ResultBanner, x, 28);
XRT_CHECK_SIZE(ResultBanner, 36);

inline constexpr uint32_t kResultPanelCount = 5;

struct StageResultWork {
  be<uint32_t> phase;     // ResultPhase; other values: nothing moves
  be<uint32_t> selector;  // 0 no screen, 1 to 4 layouts 1 to 4, any other the default layout
  be<uint32_t> variant;   // 0, 1 or 2: two sprites of the banner picture
  uint8_t unused_12[4];
  be<uint32_t> running;   // 1 until the banners' flash is over
  be<int32_t> shade;      // grey level of the shade strips, 128 down to 64
  ResultPanel panels[kResultPanelCount];
  ResultBanner banner_a;
  ResultBanner banner_b;
  ResultBanner player_banners[2];  // C and D, the tally's banners of players 0 and 1
  be<int32_t> frame;      // the timeline of layouts 2, 3, 4 and the default layout
};
XRT_CHECK_OFFSET(StageResultWork, running, 16);
XRT_CHECK_OFFSET(StageResultWork, shade, 20);
XRT_CHECK_OFFSET(StageResultWork, panels, 24);
XRT_CHECK_OFFSET(StageResultWork, banner_a, 264);
XRT_CHECK_OFFSET(StageResultWork, banner_b, 300);
XRT_CHECK_OFFSET(StageResultWork, player_banners, 336);
XRT_CHECK_OFFSET(StageResultWork, frame, 408);
XRT_CHECK_SIZE(StageResultWork, 412);

inline gp<StageResultWork> ResultWork(const GuestContext& c) { return c.Data<StageResultWork>(sym::StageResultWork); }

// Layout 1's start values: its first two panels slide and fade in, the
// third waits and then fades the screen out. The stage-clear tally makes
// the same stores.
void SetUpResultLayout1(GuestContext& c);

// The screen's start with the stage's selector and the layout variant, its
// frame step (0 once it has run its course) and its drawing at `layer`.
void StartResultScreen(GuestContext& c, uint32_t selector, uint32_t variant);
uint32_t StepResultScreen(GuestContext& c);
void DrawResultScreen(GuestContext& c, uint32_t layer);

}  // namespace orvane::module
