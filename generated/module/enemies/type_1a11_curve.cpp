// Draw task 1a-11's curved appendage: a chain of segment sprites along the
// cubic curve through the owner's four control points, and a head that
// turns slowly toward the target of the owner's object.

#include <algorithm>

#include "generated/module/enemies/type_1a11_draw.h"
#include "generated/module/math/bezier_point.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// The head looks down within a quarter turn either side.
constexpr int32_t kType1a11AimLow = 192, kType1a11AimHigh = 320;
constexpr int32_t kType1a11TurnStep = 2;
constexpr int32_t kType1a11TurnDeadZone = 5;
constexpr uint32_t kType1a11HeadSprite = 39183;
constexpr uint32_t kType1a11HeadPoses = 16;
constexpr uint32_t kType1a11HeadGlow = 1;
constexpr uint32_t kType1a11SegmentSprite = 39200;
constexpr int32_t kType1a11SegmentKinds = 3;  // the last kind repeats from segment 3 on
constexpr uint32_t kType1a11SegmentShift = 0x20000;

// The head turns two units a frame along the shorter way toward the aim,
// the negative way at exactly half a turn, and rests within 5 units.
int32_t Type1a11TurnHead(int32_t heading, int32_t aim) {
  const int32_t current = heading & 511;
  const int32_t d = (aim - current) & 511;
  const int32_t distance = d < 256 ? d : 512 - d;
  if (d == 0 || distance < kType1a11TurnDeadZone) return heading;
  return (d < 256 ? current + kType1a11TurnStep : current - kType1a11TurnStep) & 511;
}

}  // namespace

void Type1a11DrawCurve(GuestContext& c, gp<Type1a10Work> w, uint32_t layer) {
  // The owner keeps at most six segments; a larger count is held there so
  // the points stay inside their buffer.
  const int32_t n = std::min(w->segments.get(), kType1a11MaxSegments);
  BezierPoint points[kType1a11MaxSegments];
  BezierControls controls;
  for (int k = 0; k < 4; ++k) {
    controls.x[k] = w->controls[k].x;
    controls.y[k] = w->controls[k].y;
  }
  for (int32_t i = 0; i < n; ++i) {
    points[i] = BezierCurvePoint(static_cast<uint32_t>(static_cast<int32_t>(kBezierSteps) * i / n),
                                 controls);
  }

  int32_t aim = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleToTarget, w->object.get(),
                                                      w->head_base.x.get(), w->head_base.y.get()));
  aim = std::clamp(aim, kType1a11AimLow, kType1a11AimHigh);
  const int32_t heading = Type1a11TurnHead(w->head_angle, aim);
  w->head_angle = heading;

  const int32_t pose = heading > kType1a11AimHigh ? 132 : std::max(heading, kType1a11AimLow) - 188;
  const uint32_t k = kType1a11HeadPoses - static_cast<uint32_t>(pose / 8);
  const gp<int8_t> offset(c.Address(sym::Type1a11HeadOffsets) + 2 * k);
  const uint32_t px = Px(offset[0] - 14) + w->head_base.x.get();
  const uint32_t py = Px(offset[1] - 8) + Part(w->motion[7].dy, 10) + w->head_base.y.get();
  const int32_t x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
  w->parts[1].x = x;
  w->parts[1].y = y;
  w->Tail().anchors.head.x = x;
  w->Tail().anchors.head.y = y;
  w->part.anchors[1][0] = x;
  w->part.anchors[1][1] = y;

  // A grey of the head's level: its low byte in all three channels, and a
  // level above 255 spilling into the next channel up.
  const uint32_t g = static_cast<uint32_t>(w->Tail().grey_level.get());
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> colour = frame.Alloc<be<uint32_t>>();
  *colour = g | g << 8 | g << 16;
  DrawPartSprite(c, kType1a11HeadSprite + k, px, py, layer, colour.address(), 0, 0);
  if (w->Tail().glow_selector == kType1a11HeadGlow) {
    Type1a11DrawGlow(c, w.address(), px, py, layer,
                     w.address() + Type1a10TailOffset(offsetof(Type1a10Tail, glow_level)));
  }

  // From the tip back to the first control point, paler toward the tip.
  for (int32_t i = n - 1; i >= 0; --i) {
    const int32_t kind = std::min(i, kType1a11SegmentKinds);
    const uint32_t e = static_cast<uint32_t>(112 - 48 * i / n);
    const uint32_t x_at = static_cast<uint32_t>(points[i].x) + kType1a11SegmentShift;
    const uint32_t y_at =
        static_cast<uint32_t>(points[i].y) + (kind & 1 ? kType1a11SegmentShift : 0);
    const gp<SpriteCommand> entry =
        DrawSprite(c, kType1a11SegmentSprite + static_cast<uint32_t>(kind), x_at, y_at, layer);
    if (entry) entry->colour = e | e << 8 | e << 16;
  }
}

XRT_GUEST_ROUTINE(sym::Type1a11DrawCurve, Type1a11DrawCurve);

}  // namespace orvane::module
