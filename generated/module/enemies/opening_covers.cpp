// The opening covers: layer-bound structures that open in a timed animation
// and then go. Cover B opens on request, cover C when the stage's clock
// reaches its end, and the structure E from clock 432; B and C count an
// opening step that their draws turn into sine-shaped offsets, E grows three
// offsets a pixel a frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/effect_pattern.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kCoverFullStep = 128;
constexpr uint32_t kClockCoverPatternKind = 4;
constexpr int32_t kStructureOpens = 432, kStructureLeaves = 464;
constexpr uint32_t kStructurePatternKind = 7;
// The opening step's sine, scaled to 16.16 units of the table's 4096.
constexpr int32_t kOpeningScale = 2048;


// The cover's own motion and the move with its layer.
void MoveCover(GuestContext& c, gp<CoverWork> w) {
  const uint32_t angle = w->angle;
  w->pos_x = AddWrap(w->pos_x.get(), MulWrap(Sine(c, angle), w->speed.get()));
  w->pos_y = AddWrap(w->pos_y.get(), MulWrap(Sine(c, angle + 128), w->speed.get()));
  RideLayer(c, w);
}

// One frame of the opening: true on the frame the cover is fully open.
bool StepOpening(gp<CoverWork> w) {
  w->step_timer = SubWrap(w->step_timer.get(), 1);
  if (w->step_timer.get() >= 0) return false;
  w->open_step = AddWrap(w->open_step.get(), 1);
  w->step_timer = w->step_reload;
  if (w->open_step.get() < kCoverFullStep) return false;
  w->open_step = kCoverFullStep;
  w->state = kCoverOpen;
  return true;
}

int32_t OpeningSine(const GuestContext& c, int32_t step) {
  return MulWrap(Sine(c, static_cast<uint32_t>(step)), kOpeningScale);
}

// Offset pair i of a table of signed 16-bit whole-pixel pairs, in 16.16.
struct PieceOffset {
  int32_t dx, dy;
};
PieceOffset PixelPairAt(const GuestContext& c, DataSymbol table, uint32_t i) {
  const gp<be<int16_t>> pairs = c.Data<be<int16_t>>(table);
  return {pairs[2 * i].get() * kUnit, pairs[2 * i + 1].get() * kUnit};
}

void DrawFlaggedPiece(GuestContext& c, uint32_t sprite, int32_t x, int32_t y, uint32_t priority, uint32_t flags) {
  const gp<SpriteCommand> piece = DrawSprite(c, sprite, x, y, priority);
  FlagSprite(c, piece, flags);
  PlaceByCorner(piece);
}

}  // namespace

void RequestCoverOpen(GuestContext& c) { Word(c, sym::CoverOpenRequest) = 1; }

void Unit29XBInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<CoverWork> w = TakeLayerWork<CoverWork>(c, object, kLayerWorkTag);
  if (!w) return;
  Word(c, sym::CoverOpenRequest) = 0;
  const GameBlock block(object->game_block);
  w->pos_x = SubWrap(-0x280000, block.layer_x_offset(1).get());
  w->pos_y = 0x1900000;
  w->layer = 1;
  w->step_timer = 1;
  w->step_reload = 1;
  SetClassRoutines(c, object, sym::Unit29XB_Update, sym::Unit29XB_Draw, sym::EmptyRoutineUnit29XB);
}

void Unit29XCInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<CoverWork> w = TakeLayerWork<CoverWork>(c, object, kLayerWorkTag);
  if (!w) return;
  w->pos_x = object->x;
  w->pos_y = object->y;
  w->layer = static_cast<uint32_t>(LayerIndex(object));
  SetClassRoutines(c, object, sym::Unit29XC_Update, sym::Unit29XC_Draw, sym::EmptyRoutineUnit29XC);
}

void Unit29XEInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XEWork> w = TakeLayerWork<Unit29XEWork>(c, object, c.Address(sym::Unit29XE_Init));
  if (!w) return;
  object->draw_order = 108;
  w->owner = object.address();
  w->pos_x = object->x;
  w->pos_y = object->y;
  w->layer = static_cast<uint32_t>(LayerIndex(object));
  w->spawn_word = object->spawn_word_b;
  w->start_words[0] = 1;
  w->start_words[1] = 1;
  object->update = c.Address(sym::Unit29XE_Update);
  object->draw = c.Address(sym::Unit29XE_Draw);
}

void Unit29XBUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<CoverWork> w = LayerWork<CoverWork>(object);
  MoveCover(c, w);
  switch (w->state.get()) {
    case kCoverClosed:
      if (Word(c, sym::CoverOpenRequest).get() != 0) w->state = kCoverOpening;
      break;
    case kCoverOpening:
      if (StepOpening(w)) {
        c.Call(sym::EnlistObject, object);
        return;
      }
      break;
    default:
      break;
  }
  if (w->pos_y.get() < -0x1000000) c.Call(sym::EnlistObject, object);
}

void Unit29XCUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<CoverWork> w = LayerWork<CoverWork>(object);
  MoveCover(c, w);
  switch (w->state.get()) {
    case kCoverClosed:
      // Only the frame the clock stands at the bound opens the cover.
      if (SequenceClock(object) == kStageEndClock) {
        StartEffectPattern(c, kClockCoverPatternKind);
        w->state = kCoverOpening;
      }
      break;
    case kCoverOpening:
      if (StepOpening(w)) {
        StartEffectPattern(c, kClockCoverPatternKind);
        c.Call(sym::EnlistObject, object);
      }
      break;
    default:
      break;
  }
}

void Unit29XEUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XEWork> w = LayerWork<Unit29XEWork>(object);
  RideLayer(c, w);
  const int32_t clock = SequenceClock(object);
  if (clock >= kStructureOpens) w->opening = 1;
  if (w->opening.get() != 0) {
    w->lower_offset = std::min(AddWrap(w->lower_offset.get(), kUnit), 104 * kUnit);
    const int32_t side = AddWrap(w->side_offset.get(), kUnit);
    if (side < 80 * kUnit) {
      w->side_offset = side;
      // While the sides spread the structure rumbles every fourth frame.
      if ((Word(c, sym::StageFrameCounter).get() & 3) == 0) {
        StartEffectPattern(c, kStructurePatternKind);
        c.Call<uint32_t>(sym::PushSoundCommandB, 6u, 127u, 80u, 50u);
      }
    } else {
      w->side_offset = 80 * kUnit;
    }
    w->upper_offset = std::min(AddWrap(w->upper_offset.get(), kUnit), 49 * kUnit);
  }
  if (clock >= kStructureLeaves) c.Call(sym::EnlistObject, object);
}

void Unit29XBDraw(GuestContext& c, gp<ObjectRecord> object) {
  constexpr uint32_t kLidFlags = 0x0223C000;
  const gp<CoverWork> w = LayerWork<CoverWork>(object);
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  // The lids rise by A, which between two steps takes the midpoint of the
  // two sines; the frame and its shadows by B, from the step's own sine.
  int32_t lid = 0, frame = 0;
  if (const int32_t step = w->open_step; step != 0) {
    const int32_t a0 = OpeningSine(c, step);
    int32_t a = a0;
    if (w->step_timer.get() != w->step_reload.get()) a = AddWrap(a0, SubWrap(OpeningSine(c, step + 1), a0) / 2);
    lid = MulWrap(a / kUnit * 272 / 128, kUnit);
    frame = MulWrap(a0, -160) / 128;
  }
  for (uint32_t i = 0; i < 4; ++i) {
    const PieceOffset o = PixelPairAt(c, sym::Unit29XBOffsets, i);
    const int32_t x = AddWrap(at.x, o.dx), y = AddWrap(at.y, o.dy);
    if (i < 2) {
      DrawFlaggedPiece(c, 1599 + i, x, AddWrap(y, lid), 108, kLidFlags);
    } else {
      DrawFlaggedPiece(c, 1599 + i, x, AddWrap(y, frame), 100, kShadowPattern);
    }
  }
  for (int32_t j = 0; j < 20; ++j) {
    DrawFlaggedPiece(c, 1603, AddWrap(at.x, 16 * j * kUnit), AddWrap(SubWrap(at.y, 120 * kUnit), frame), 100,
                     kShadowPattern);
  }
}

void Unit29XCDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<CoverWork> w = LayerWork<CoverWork>(object);
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  const int32_t step = w->open_step;
  const int32_t a = step != 0 ? OpeningSine(c, step) : 0;
  // The two upper pieces rise, the left four slide left, the right four
  // slide right.
  for (uint32_t i = 0; i < 10; ++i) {
    const PieceOffset o = PixelPairAt(c, sym::Unit29XCOffsets, i);
    int32_t x = AddWrap(at.x, o.dx), y = AddWrap(at.y, o.dy);
    if (i < 2) {
      y = AddWrap(y, MulWrap(a, -208) / 128);
    } else if (i < 6) {
      x = AddWrap(x, MulWrap(a, -104) / 128);
    } else {
      x = AddWrap(x, MulWrap(a, 104) / 128);
    }
    PlaceByCorner(DrawSprite(c, 1589 + i, x, y, 110));
  }
}

XRT_GUEST_ROUTINE(sym::RequestCoverOpen, RequestCoverOpen);
XRT_GUEST_ROUTINE(sym::Unit29XB_Init, Unit29XBInit);
XRT_GUEST_ROUTINE(sym::Unit29XC_Init, Unit29XCInit);
XRT_GUEST_ROUTINE(sym::Unit29XE_Init, Unit29XEInit);
XRT_GUEST_ROUTINE(sym::Unit29XB_Update, Unit29XBUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XC_Update, Unit29XCUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XE_Update, Unit29XEUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XB_Draw, Unit29XBDraw);
XRT_GUEST_ROUTINE(sym::Unit29XC_Draw, Unit29XCDraw);

}  // namespace orvane::module
