// The landers' drawing: a shadow that grows as the lander nears its target
// point, and one body sprite by posture: the air sprite over its height,
// the landing frames, or one of 17 directions of the moving sprite,
// mirrored for the other half-turn and tinted with the lander's colour.
#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/landers.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace lander_drawing {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kShadowSprite = 388;  // + the closeness class
constexpr uint32_t kAirSprite = 17514;   // - the air frame and height class
constexpr uint32_t kFirstAirSprite = 17483;
constexpr uint32_t kLandingSprite = 17477;  // + the landing frame
constexpr uint32_t kMovingSprite = 17515;   // + 6 x the direction class + the motion frame
constexpr uint32_t kShadowMode = 0x2070000;
constexpr int32_t kShadowDx = 2 * kUnit, kShadowDy = -4 * kUnit;
constexpr int32_t kMovingFrames = 6;

struct Point {
  int32_t x, y;
};

// The point less the view offset of the object's view block, in whole
// pixels.
Point WithoutView(GuestContext& c, gp<ObjectRecord> object, Point p) {
  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> xy = frame.Alloc<be<int32_t>>(2);
  xy[0] = p.x;
  xy[1] = p.y;
  c.Call(sym::ApplyViewOffset, object, xy.address(), xy.address() + 4);
  return {xy[0].get(), xy[1].get()};
}

// The shadow: under the target point while the lander is on its way there
// (lander B shows none while it falls), under the lander otherwise.
void DrawShadow(GuestContext& c, gp<ObjectRecord> object, const LanderWork& w, bool lobbed, uint32_t p) {
  const int32_t phase = w.phase.get();
  Point at{w.x.get(), w.y.get()};
  if (phase == 0) {
    if (!lobbed) return;
    at = {w.target_x.get(), AddWrap(w.target_y, 4 * kUnit)};
  } else if (!lobbed && phase < 4) {
    at = {w.target_x.get(), w.target_y.get()};
  }
  const Point s = WithoutView(c, object, {AddWrap(at.x, kShadowDx), AddWrap(at.y, kShadowDy)});
  FlagSprite(c, DrawSprite(c, kShadowSprite + static_cast<uint32_t>(w.closeness.get()), s.x, s.y, p - 1), kShadowMode);
}

// The air sprite's class by the height: the higher, the smaller.
int32_t HeightClass(int32_t height) {
  if (height <= 0x200000) return 0;
  if (height <= 0x400000) return 8;
  if (height <= 0x600000) return 16;
  return 24;
}

void DrawBody(GuestContext& c, gp<ObjectRecord> object, const LanderWork& w, bool lobbed, uint32_t p) {
  const int32_t posture = w.posture.get();
  if (posture < 0) return;
  if (posture == kLanderInAir) {
    const int32_t height = w.height.get();
    const uint32_t id = kAirSprite - static_cast<uint32_t>(w.air_frame.get() + HeightClass(height));
    const BodyOffset o = FrameOffset(c, sym::LanderAirOffsets, id - kFirstAirSprite);
    DrawSprite(c, id, AddWrap(w.x, o.dx), AddWrap(AddWrap(w.y, o.dy), height), p);
    return;
  }
  if (posture == kLanderLanded) {
    const uint32_t frame = static_cast<uint32_t>(w.landing_frame.get());
    const BodyOffset o = FrameOffset(c, sym::LanderLandingOffsets, frame);
    Point at{AddWrap(w.x, o.dx), AddWrap(w.y, o.dy)};
    // Lander A's landing frames stand where it landed, whatever the view.
    if (!lobbed) at = WithoutView(c, object, at);
    DrawSprite(c, kLandingSprite + frame, at.x, at.y, p);
    return;
  }

  int32_t direction_class = ((w.direction.get() + 8) >> 4) & 31;
  const bool mirrored = direction_class >= 16;
  if (mirrored) direction_class = 32 - direction_class;
  const uint32_t i = static_cast<uint32_t>(kMovingFrames * direction_class + w.motion_frame.get());
  const Point at = WithoutView(c, object, {w.x.get(), w.y.get()});
  const BodyOffset o = FrameOffset(c, sym::LanderMovingOffsets, i);
  const gp<SpriteCommand> d =
      DrawSprite(c, kMovingSprite + i, AddWrap(at.x, mirrored ? -o.dx : o.dx), AddWrap(at.y, o.dy), p);
  if (!d) return;
  if (mirrored) MirrorSprite(d, 1);
  d->colour = w.tint.get();
}

void DrawLander(GuestContext& c, gp<ObjectRecord> object, bool lobbed) {
  const LanderWork& w = *gp<LanderWork>(object->work_address.get());
  const uint32_t p = static_cast<uint32_t>(BaseDrawOrder(object));
  DrawShadow(c, object, w, lobbed, p);
  DrawBody(c, object, w, lobbed, p);
}

void LanderADraw(GuestContext& c, gp<ObjectRecord> object) { DrawLander(c, object, true); }
void LanderBDraw(GuestContext& c, gp<ObjectRecord> object) { DrawLander(c, object, false); }

}  // namespace lander_drawing

XRT_GUEST_ROUTINE(sym::LanderADraw, lander_drawing::LanderADraw);
XRT_GUEST_ROUTINE(sym::LanderBDraw, lander_drawing::LanderBDraw);

}  // namespace orvane::module
