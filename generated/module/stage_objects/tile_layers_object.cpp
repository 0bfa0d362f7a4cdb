// The drifting tile layers' creation, frame step and drawing.
#include "generated/module/stage_objects/tile_layers_object.h"

#include <algorithm>
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace drifting_tile_layers {

using Work = DriftingTileLayersWorkArea;

constexpr int32_t kPixel = 0x10000;
constexpr int32_t kTile = 128 * kPixel;       // layers A and B wrap by one tile
constexpr int32_t kDriftWrap = 256 * kPixel;  // the drift layer wraps by one of its tiles
constexpr int32_t kDriftTile = 256 * kPixel;

// Start values.
constexpr int32_t kFramePeriod = 2;
constexpr int32_t kStartALevel = 96, kStartBLevel = 16;
constexpr int32_t kStartDriftLevel = 120;
constexpr int32_t kDriftPeriod = 2;
constexpr int32_t kStartDriftTerm = 40;
constexpr uint32_t kDriftSpeeds = 13;  // a base speed of 16 + 0..12
constexpr int32_t kLeastDriftSpeed = 16;
constexpr int32_t kDriftHeadingTop = 192;

// The constant drift of layers A and B per frame.
constexpr int32_t kBDriftX = kPixel / 2, kBDriftY = 21845;
constexpr int32_t kAWobble = 6, kADriftX = -16384, kADriftY = 10922;
constexpr int32_t kWobbleEnd = 640;  // the sway stops turning from this clock on

// The clock values the layers' transparencies follow.
constexpr int32_t kFadeFrom = 237, kFadeTo = 399;
constexpr int32_t kPulseReset = 400;
constexpr int32_t kPulsePeriod = 2, kPulseRest = 128;
constexpr int32_t kALow = 32, kAHigh = 96, kBLow = 48, kBHigh = 144;

// The drift layer's fades: its term grows outside (80, 191], it turns at 224
// and, until the clock reaches kDriftEnd, at 48.
constexpr int32_t kTermAbove = 191, kTermUpTo = 80;
constexpr int32_t kDriftTop = 224, kDriftBottom = 48;
constexpr int32_t kDriftEnd = 384;
constexpr int32_t kTopRest = 96, kBottomRest = 128;
constexpr uint32_t kRestDraw = 16;
constexpr uint32_t kDriftScrollLayer = 2;

// Drawing.
constexpr uint32_t kDriftSprite = 1221, kDriftPriority = 119;
constexpr uint32_t kDriftColumns = 3, kRows = 4, kColumns = 4;
constexpr uint32_t kTileSprite = 1205, kTilePriority = 56;
constexpr uint32_t kFrameMask = 15;
constexpr uint32_t kLayerBPattern = 0x02130000;
constexpr uint32_t kGreyStep = 0x010101;
constexpr int32_t kLayerBShift = 32 * kPixel;  // layer B is drawn this far left of its test point
// Layers A and B are drawn while the clock is outside these windows, and
// layer B only before kLayerBEnd.
constexpr int32_t kHideFromA = 125, kHideToA = 165, kHideFromB = 251, kHideToB = 413;
constexpr int32_t kLayerBEnd = 163;
constexpr int32_t kLeftBound = -128 * kPixel, kRightBound = 368 * kPixel;
constexpr int32_t kTopBound = -128 * kPixel, kBottomBound = 448 * kPixel;

gp<Work> WorkOf(gp<ObjectRecord> object) { return gp<Work>(object->work_address); }

uint32_t DrawSeed(GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// Into (-span, 0): 0 or more goes down by span, then -span or less up by it.
void WrapBelowZero(be<int32_t>& v, int32_t span) {
  if (v >= 0) v = SubWrap(v, span);
  if (v <= -span) v = AddWrap(v, span);
}

// Into (-span, span): -span or less goes up by span, then span or more down.
void WrapAroundZero(be<int32_t>& v, int32_t span) {
  if (v <= -span) v = AddWrap(v, span);
  if (v >= span) v = SubWrap(v, span);
}

void Scroll(GuestContext& c, Work& w) {
  const uint32_t index = static_cast<uint32_t>(w.scroll_index.get());
  if (Word(c, sym::ModulePauseWord) == 0) {
    const int32_t sx = static_cast<int32_t>(Word(c, sym::LayerStepCopy, index).get());
    w.b_x = AddWrap(w.b_x, sx);
    w.a_x = AddWrap(w.a_x, sx);
  }
  // The y words stand after each layer's x in the copy of the positions.
  const int32_t sy = static_cast<int32_t>(Word(c, sym::LayerPositionCopy, 2 * index + 1).get());
  w.b_y = SubWrap(w.b_y, sy);
  w.a_y = SubWrap(w.a_y, sy);
}

void Drift(GuestContext& c, Work& w, int32_t clock) {
  w.b_x = AddWrap(w.b_x, kBDriftX);
  WrapBelowZero(w.b_x, kTile);
  w.b_y = SubWrap(w.b_y, kBDriftY);
  WrapBelowZero(w.b_y, kTile);
  const int32_t angle = w.wobble;
  if (clock < kWobbleEnd) w.wobble = AddWrap(angle, 1) & static_cast<int32_t>(kAngleMask);
  w.a_x = AddWrap(w.a_x, AddWrap(MulWrap(kAWobble, Sine(c, static_cast<uint32_t>(angle))), kADriftX));
  WrapBelowZero(w.a_x, kTile);
  w.a_y = SubWrap(w.a_y, kADriftY);
  WrapBelowZero(w.a_y, kTile);
}

// One level stepping every third frame between its bounds, resting
// kPulseRest + 1 frames at the bottom.
void Pulse(be<int32_t>& countdown, be<int32_t>& level, be<int32_t>& step, int32_t low, int32_t high) {
  countdown = countdown - 1;
  if (countdown >= 0) return;
  countdown = kPulsePeriod;
  level = AddWrap(level, step);
  if (step > 0 && level >= high) step = -step;
  if (step <= 0 && level <= low) {
    level = low;
    countdown = kPulseRest;
    step = -step;
  }
}

void Transparencies(Work& w, int32_t clock) {
  if (clock >= kFadeFrom && clock <= kFadeTo) {
    w.a_level = std::max(w.a_level.get() - 1, 0);
    w.b_level = std::max(w.b_level.get() - 1, 0);
  }
  if (clock == kPulseReset) {
    w.a_step = 1;
    w.b_step = 1;
    w.a_level = kStartALevel;
    w.a_countdown = 0;
    w.b_countdown = 0;
    return;
  }
  if (clock > kPulseReset) return;
  Pulse(w.a_countdown, w.a_level, w.a_step, kALow, kAHigh);
  Pulse(w.b_countdown, w.b_level, w.b_step, kBLow, kBHigh);
}

void DriftLayerLevel(GuestContext& c, Work& w, int32_t clock) {
  w.drift_countdown = w.drift_countdown - 1;
  if (w.drift_countdown >= 0) return;
  w.drift_countdown = w.drift_period.get();
  const int32_t v = AddWrap(w.drift_level, w.drift_step);
  w.drift_level = v;
  if (v > kTermAbove || v <= kTermUpTo) w.drift_term = AddWrap(w.drift_term, w.drift_step);
  if (w.drift_step > 0) {
    if (v >= kDriftTop) {
      w.drift_step = -w.drift_step;
      w.drift_level = kDriftTop;
      w.drift_countdown = kTopRest + c.Call<int32_t>(sym::RandomInt, kRestDraw);
    }
  } else if (clock >= kDriftEnd) {
    // Past the end the layer only fades, and once it is out it stays out.
    w.drift_countdown = 1;
    if (v <= 0) {
      w.drift_level = 0;
      w.drift_step = 0;
    }
  } else if (v <= kDriftBottom) {
    w.drift_level = kDriftBottom;
    w.drift_step = -w.drift_step;
    w.drift_countdown = kBottomRest - c.Call<int32_t>(sym::RandomInt, kRestDraw);
  }
}

void DriftLayerMotion(GuestContext& c, Work& w) {
  const uint32_t a = static_cast<uint32_t>(w.drift_heading.get()) & kAngleMask;
  const int32_t s = AddWrap(w.drift_speed, w.drift_term);
  w.drift_x =
      AddWrap(w.drift_x, AddWrap(MulWrap(s, Sine(c, a)), c.Call<int32_t>(sym::GetLayerStep, kDriftScrollLayer)));
  w.drift_y = AddWrap(w.drift_y, MulWrap(s, Sine(c, a + 128)));
  WrapAroundZero(w.drift_x, kDriftWrap);
  WrapAroundZero(w.drift_y, kDriftWrap);
}

int32_t Step(uint32_t k, int32_t size) { return MulWrap(static_cast<int32_t>(k), size); }

uint32_t FadeBits(int32_t level) { return (static_cast<uint32_t>(level) & 0xFF) << kFadeShift; }

void DrawDriftLayer(GuestContext& c, const Work& w) {
  const int32_t x0 = SubWrap(w.drift_x, kTile), y0 = SubWrap(w.drift_y, kTile);
  for (uint32_t j = 0; j < kRows; ++j) {
    for (uint32_t i = 0; i < kDriftColumns; ++i) {
      FlagSprite(c,
                 DrawSprite(c, kDriftSprite, AddWrap(x0, Step(i, kDriftTile)), AddWrap(y0, Step(j, kDriftTile)),
                            kDriftPriority),
                 kAdditivePattern | FadeBits(w.drift_level));
    }
  }
}

// A 4 by 4 grid of tiles from (x0, y0), each drawn by its corner only where
// its point lies inside the window; layer B's colour word follows its level.
void DrawTileGrid(GuestContext& c, const Work& w, int32_t x0, int32_t y0, bool layer_b) {
  const uint32_t sprite = kTileSprite + (static_cast<uint32_t>(w.frame.get()) & kFrameMask);
  for (uint32_t j = 0; j < kRows; ++j) {
    for (uint32_t i = 0; i < kColumns; ++i) {
      const int32_t x = AddWrap(x0, Step(i, kTile)), y = AddWrap(y0, Step(j, kTile));
      if (x <= kLeftBound || x >= kRightBound || y <= kTopBound || y >= kBottomBound) continue;
      const gp<SpriteCommand> q = DrawSprite(c, sprite, layer_b ? SubWrap(x, kLayerBShift) : x, y, kTilePriority);
      PlaceByCorner(q);
      if (layer_b) {
        FlagSprite(c, q, kLayerBPattern | FadeBits(w.b_level), static_cast<uint32_t>(w.b_level.get()) * kGreyStep);
      } else {
        FlagSprite(c, q, kAdditivePattern | FadeBits(w.a_level));
      }
    }
  }
}

void DriftingTileLayersInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap nothing is written and no routine installed:
  // the object goes with the frame's removals.
  const gp<Work> work(TakeWorkOrLeave(c, object, sizeof(Work), kTileLayersTag));
  if (!work) return;
  Work& w = *work;
  const uint32_t r1 = DrawSeed(c), r2 = DrawSeed(c), r3 = DrawSeed(c);
  w.game_block = GameBlock::Current(c).address();
  w.frame_period = kFramePeriod;
  w.word_40 = 16 * kPixel;
  w.word_44 = 72 * kPixel;
  w.word_52 = 2;
  w.a_step = 1;
  w.b_step = 1;
  w.drift_level = kStartDriftLevel;
  w.drift_step = 1;
  w.drift_period = kDriftPeriod;
  w.scroll_index = 1;
  w.a_level = kStartALevel;
  w.b_level = kStartBLevel;
  w.wobble = static_cast<int32_t>(r3 & kAngleMask);
  w.drift_speed = kLeastDriftSpeed + static_cast<int32_t>(r1 % kDriftSpeeds);
  w.drift_heading = kDriftHeadingTop - 2 * static_cast<int32_t>(r2 & 15);
  w.drift_term = kStartDriftTerm;
  object->update = c.Address(sym::DriftingTileLayersUpdate);
  object->draw = c.Address(sym::DriftingTileLayersDraw);
}

void DriftingTileLayersUpdate(GuestContext& c, gp<ObjectRecord> object) {
  Work& w = *WorkOf(object);
  const int32_t clock = GameBlock::Current(c).sequence_clock();
  w.clock = clock;
  Scroll(c, w);
  Drift(c, w, clock);
  Transparencies(w, clock);
  w.frame_countdown = w.frame_countdown - 1;
  if (w.frame_countdown < 0) {
    w.frame = AddWrap(w.frame, 1);
    w.frame_countdown = w.frame_period.get();
  }
  if (w.drift_level == 0) return;
  DriftLayerLevel(c, w, clock);
  DriftLayerMotion(c, w);
}

void DriftingTileLayersDraw(GuestContext& c, gp<ObjectRecord> object) {
  const Work& w = *WorkOf(object);
  if (w.drift_level != 0) DrawDriftLayer(c, w);
  const int32_t clock = w.clock;
  if ((clock >= kHideFromA && clock < kHideToA) || (clock >= kHideFromB && clock < kHideToB) || w.a_level == 0 ||
      w.b_level == 0) {
    return;
  }
  // The view of the object's block; an object without one draws from the
  // origin.
  int32_t cx = 0, cy = 0;
  if (object->game_block != 0) {
    const GameBlock view(object->game_block);
    cx = view.view_x();
    cy = view.view_y();
  }
  DrawTileGrid(c, w, SubWrap(w.a_x, cx), SubWrap(w.a_y, cy), false);
  if (clock > kLayerBEnd) return;
  DrawTileGrid(c, w, SubWrap(w.b_x, cx), SubWrap(w.b_y, cy), true);
}

}  // namespace drifting_tile_layers
}  // namespace

XRT_GUEST_ROUTINE(sym::DriftingTileLayersInit, drifting_tile_layers::DriftingTileLayersInit);
XRT_GUEST_ROUTINE(sym::DriftingTileLayersUpdate, drifting_tile_layers::DriftingTileLayersUpdate);
XRT_GUEST_ROUTINE(sym::DriftingTileLayersDraw, drifting_tile_layers::DriftingTileLayersDraw);

}  // namespace orvane::module
