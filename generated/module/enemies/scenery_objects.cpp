// Three scenery objects that only move and draw (no hit target, nothing to
// shoot; their release routines are the module's empty routine):
//   [panel]      a large picture of eight sprites sliding down from a fixed
//                start point, drifting sideways with a layer of the game
//                block, gone once below -896;
//   [decoration] a small 16-frame sprite riding its layer's scroll, gone
//                once below -76;
//   [haze]       a screen-fixed 3 x 3 grid of translucent tiles swaying on
//                an ellipse, its scroll speed and alpha changing in stages
//                as the stage's sequence clock passes 206, 313 and 420.
// In the game block's special mode the panel leaves at its first update and
// the haze starts in its last stage.
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace scenery_objects {

// ---- [panel] ---------------------------------------------------------------

struct SlidingPanelWork {
  be<int32_t> pos_x, pos_y;
  be<int32_t> speed;
  be<int32_t> direction;
  be<uint32_t> drift_layer;  // the game block's layer step it drifts by
};
XRT_CHECK_SIZE(SlidingPanelWork, 20);

// One piece's offset from the panel's point, in whole pixels.
struct PanelPiece {
  be<int16_t> dx, dy;
};
XRT_CHECK_SIZE(PanelPiece, 4);

constexpr int32_t kPanelStartX = -40 * kUnit;
constexpr int32_t kPanelSpeed = 44, kPanelDirection = 256;
constexpr uint32_t kPanelDriftLayer = 2;
constexpr int32_t kPanelGoneY = -896 * kUnit;
constexpr uint32_t kPanelPieces = 8, kPanelSprite = 1382;
constexpr uint32_t kPanelDepth = 110;

// ---- [decoration] ----------------------------------------------------------

struct LayerDecorationWork {
  be<int32_t> pos_x, pos_y;
  be<int32_t> frame_timer;
  be<int32_t> frame_reload;
  be<int32_t> frame;  // grows without bound; its low 4 bits pick the sprite
  be<uint32_t> layer;
};
XRT_CHECK_SIZE(LayerDecorationWork, 24);

constexpr int32_t kDecorationFramePeriod = 2;
constexpr int32_t kDecorationGoneY = -76 * kUnit;
constexpr uint32_t kDecorationSprite = 1390, kDecorationFrames = 15;
constexpr int32_t kDecorationShiftX = 8 * kUnit, kDecorationShiftY = 12 * kUnit;
constexpr uint32_t kDecorationDepth = 50;

// ---- [haze] ----------------------------------------------------------------

struct HazeLayerWork {
  be<int32_t> drift_x;
  uint8_t unused_4[12];
  be<int32_t> grid_x;  // the drift before this frame's step
  be<int32_t> grid_y;
  be<int32_t> tile_scroll;
  uint8_t unused_28[60];
  be<int32_t> alpha;
  uint8_t unused_92[12];
  be<int32_t> stage;
  be<int32_t> speed;  // the grid's climb per frame, 16.16
  uint8_t unused_112[24];
  be<int32_t> sway;
  uint8_t unused_140[4];
};
XRT_CHECK_OFFSET(HazeLayerWork, grid_x, 16);
XRT_CHECK_OFFSET(HazeLayerWork, alpha, 88);
XRT_CHECK_OFFSET(HazeLayerWork, stage, 104);
XRT_CHECK_OFFSET(HazeLayerWork, sway, 136);
XRT_CHECK_SIZE(HazeLayerWork, 144);

enum HazeStage : int32_t { kHazeWaiting = 0, kHazeFading = 10, kHazeSettling = 20, kHazeSettled = 30 };

constexpr int32_t kHazeStartX = -180 * kUnit;
constexpr int32_t kHazeAlpha = 128, kHazeSpeed = 0x18000;
constexpr int32_t kHazeSpecialAlpha = 160, kHazeSpecialSpeed = 2 * kUnit;
constexpr int32_t kHazeTile = 256 * kUnit;
constexpr int32_t kHazeGridRestartY = -0x1008000;  // -256.5
constexpr int32_t kHazeSwayStep = 2;
constexpr int32_t kHazeSwayX = 381, kHazeSwayY = 127;
constexpr uint32_t kHazeSprite = 1221, kHazeDepth = 111;
constexpr uint32_t kHazeColumns = 3, kHazeRows = 3;

// The clock at which each stage begins to act.
constexpr int32_t kWaitingClock = 206, kFadingClock = 313, kSettlingClock = 420;
constexpr int32_t kMaxAlpha = 255, kFadedAlpha = 64, kSettledAlpha = 160;
constexpr int32_t kFastSpeed = 4 * kUnit, kSlowSpeed = kUnit, kSettledSpeed = 2 * kUnit;
constexpr int32_t kSpeedStepFine = kUnit / 16, kSpeedStepCoarse = kUnit / 8;

// Below the settled speed, 1/8 more every fourth frame.
void SettleHazeSpeed(gp<HazeLayerWork> w, int32_t v, uint32_t f) {
  if ((f & 3) == 0 && v < kSettledSpeed) w->speed = AddWrap(v, kSpeedStepCoarse);
}

// The stage machine, with the speed as this frame's climb left it (`v`).
void StepHazeStage(gp<HazeLayerWork> w, int32_t v, int32_t clock, uint32_t f) {
  switch (w->stage.get()) {
    case kHazeWaiting:
      if (clock < kWaitingClock) return;
      if (w->alpha.get() < kMaxAlpha && (f & 7) == 0) w->alpha = w->alpha.get() + 1;
      if ((f & 31) != 0) return;
      if (v >= kFastSpeed) {
        w->stage = kHazeFading;
      } else {
        w->speed = AddWrap(v, kSpeedStepFine);
      }
      return;
    case kHazeFading:
      if (clock < kFadingClock) return;
      if (w->alpha.get() > kFadedAlpha) w->alpha = w->alpha.get() - 1;
      if ((f & 3) != 0) return;
      if (v <= kSlowSpeed) {
        w->stage = kHazeSettling;
      } else {
        w->speed = SubWrap(v, kSpeedStepFine);
      }
      return;
    case kHazeSettling:
      if (clock < kSettlingClock) return;
      SettleHazeSpeed(w, v, f);
      if (w->alpha.get() < kSettledAlpha && (f & 3) == 0) {
        w->alpha = w->alpha.get() + 1;
        if (w->alpha.get() == kSettledAlpha) w->stage = kHazeSettled;
      }
      return;
    case kHazeSettled:
      SettleHazeSpeed(w, v, f);
      return;
    default:
      return;
  }
}

}  // namespace scenery_objects

// ---- [panel] ---------------------------------------------------------------

void SlidingPanelInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace scenery_objects;
  const auto w = TakeLayerWork<SlidingPanelWork>(c, object, kUnitWorkTag);
  if (!w) return;
  // The spawn position is not used: every panel starts at the same point.
  w->pos_x = kPanelStartX;
  w->pos_y = 0;
  w->speed = kPanelSpeed;
  w->direction = kPanelDirection;
  w->drift_layer = kPanelDriftLayer;
  SetClassRoutines(c, object, sym::SlidingPanelUpdate, sym::SlidingPanelDraw, sym::EmptyRoutineSlidingPanel);
  if (GameBlock::Current(c).special_mode()) w->pos_y = kPanelGoneY;
}

void SlidingPanelUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace scenery_objects;
  const auto w = LayerWork<SlidingPanelWork>(object);
  const CourseStep step = StepAlong(c, w->direction, w->speed);
  w->pos_x = AddWrap(w->pos_x.get(), step.x);
  w->pos_y = AddWrap(w->pos_y.get(), step.y);
  if (!ModulePaused(c)) w->pos_x = AddWrap(w->pos_x.get(), GameBlock::Current(c).layer_step(w->drift_layer).get());
  if (w->pos_y.get() < kPanelGoneY) c.Call(sym::EnlistObject, object);
}

void SlidingPanelDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace scenery_objects;
  const auto w = LayerWork<SlidingPanelWork>(object);
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  const gp<PanelPiece> pieces(c.Address(sym::SlidingPanelPieces));
  for (uint32_t i = 0; i < kPanelPieces; ++i) {
    const PanelPiece& p = pieces[i];
    // Each piece is placed by its corner rather than centred on its point.
    PlaceByCorner(DrawSprite(c, kPanelSprite + i, AddWrap(at.x, p.dx.get() * kUnit), AddWrap(at.y, p.dy.get() * kUnit),
                             kPanelDepth));
  }
}

// ---- [decoration] ----------------------------------------------------------

void LayerDecorationInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace scenery_objects;
  const auto w = TakeLayerWork<LayerDecorationWork>(c, object, kUnitWorkTag);
  if (!w) return;
  // Each decoration starts on a frame of its own.
  w->frame = static_cast<int32_t>(StepUnitSeed(c) & kDecorationFrames);
  w->pos_x = object->x.get();
  w->pos_y = object->y.get();
  w->frame_timer = kDecorationFramePeriod;
  w->frame_reload = kDecorationFramePeriod;
  w->layer = StartLayer(object);
  SetClassRoutines(c, object, sym::LayerDecorationUpdate, sym::LayerDecorationDraw, sym::EmptyRoutineLayerDecoration);
}

void LayerDecorationUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace scenery_objects;
  const auto w = LayerWork<LayerDecorationWork>(object);
  RideLayer(c, w);
  if (w->pos_y.get() < kDecorationGoneY) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  StepFrame(w);
}

void LayerDecorationDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace scenery_objects;
  const auto w = LayerWork<LayerDecorationWork>(object);
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  const uint32_t frame = static_cast<uint32_t>(w->frame.get()) & kDecorationFrames;
  DrawSprite(c, kDecorationSprite + frame, SubWrap(at.x, kDecorationShiftX), SubWrap(at.y, kDecorationShiftY),
             kDecorationDepth);
}

// ---- [haze] ----------------------------------------------------------------

void HazeLayerInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace scenery_objects;
  const auto w = TakeLayerWork<HazeLayerWork>(c, object, kUnitWorkTag);
  if (!w) return;
  w->drift_x = kHazeStartX;
  w->sway = static_cast<int32_t>(StepUnitSeed(c) & kAngleMask);
  // Three more seed steps whose values the haze doesn't use.
  for (int k = 0; k < 3; ++k) StepUnitSeed(c);
  w->tile_scroll = 0;
  w->alpha = kHazeAlpha;
  w->speed = kHazeSpeed;
  SetClassRoutines(c, object, sym::HazeLayerUpdate, sym::HazeLayerDraw, sym::EmptyRoutineHazeLayer);
  if (GameBlock::Current(c).special_mode()) {
    w->alpha = kHazeSpecialAlpha;
    w->speed = kHazeSpecialSpeed;
    w->stage = kHazeSettled;
  }
}

void HazeLayerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace scenery_objects;
  const auto w = LayerWork<HazeLayerWork>(object);
  const GameBlock game = GameBlock::Current(c);
  w->grid_x = w->drift_x.get();
  if (!ModulePaused(c)) w->drift_x = AddWrap(w->drift_x.get(), game.layer_step(0).get());

  // The tile scroll runs forward or, in some libraries, backward, and wraps
  // within one tile.
  const int32_t scroll = Build().haze_tile_scroll;
  w->tile_scroll = AddWrap(w->tile_scroll.get(), scroll);
  if (w->grid_y.get() <= kHazeGridRestartY) w->grid_y = 0;
  if (scroll > 0 && w->tile_scroll.get() > kHazeTile) w->tile_scroll = w->tile_scroll.get() - kHazeTile;
  if (scroll < 0 && w->tile_scroll.get() <= 0) w->tile_scroll = w->tile_scroll.get() + kHazeTile;

  const int32_t v = w->speed;
  w->grid_y = SubWrap(w->grid_y.get(), v);
  StepHazeStage(w, v, game.sequence_clock(), Word(c, sym::StageFrameCounter));
  w->sway = (w->sway.get() - kHazeSwayStep) & static_cast<int32_t>(kAngleMask);
}

void HazeLayerDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace scenery_objects;
  const auto w = LayerWork<HazeLayerWork>(object);
  const uint32_t a = static_cast<uint32_t>(w->sway.get()) & kAngleMask;
  const int32_t bx = AddWrap(w->grid_x.get(), MulWrap(kHazeSwayX, Sine(c, a)));
  const int32_t by = AddWrap(w->grid_y.get(), MulWrap(kHazeSwayY, Sine(c, a + 128)));
  const uint32_t blend = kAdditivePattern | (static_cast<uint32_t>(w->alpha.get()) & 255) << kFadeShift;
  // The grid stands on the screen: the view is not taken off.
  for (uint32_t j = 0; j < kHazeRows; ++j) {
    for (uint32_t i = 0; i < kHazeColumns; ++i) {
      const int32_t x = AddWrap(AddWrap(w->tile_scroll.get(), MulWrap(kHazeTile, static_cast<int32_t>(i))), bx);
      const int32_t y = AddWrap(by, MulWrap(kHazeTile, static_cast<int32_t>(j)));
      FlagSprite(c, DrawSprite(c, kHazeSprite, x, y, kHazeDepth), blend);
    }
  }
}

XRT_GUEST_ROUTINE(sym::SlidingPanelInit, SlidingPanelInit);
XRT_GUEST_ROUTINE(sym::SlidingPanelUpdate, SlidingPanelUpdate);
XRT_GUEST_ROUTINE(sym::SlidingPanelDraw, SlidingPanelDraw);
XRT_GUEST_ROUTINE(sym::LayerDecorationInit, LayerDecorationInit);
XRT_GUEST_ROUTINE(sym::LayerDecorationUpdate, LayerDecorationUpdate);
XRT_GUEST_ROUTINE(sym::LayerDecorationDraw, LayerDecorationDraw);
XRT_GUEST_ROUTINE(sym::HazeLayerInit, HazeLayerInit);
XRT_GUEST_ROUTINE(sym::HazeLayerUpdate, HazeLayerUpdate);
XRT_GUEST_ROUTINE(sym::HazeLayerDraw, HazeLayerDraw);

}  // namespace orvane::module
