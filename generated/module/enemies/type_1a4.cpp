// Object type 1a-4: a ring of sixteen parts, a child of a multi-phase
// enemy. The ring grows, then spins; each part is turned about three axes
// and projected, so that the ring is drawn as a tilted, turning wheel whose
// near parts are bright and carry two extra sprites and whose far parts are
// dark. On its firing frames every near part fires one shot sideways to the
// ring's travel. It ends with the parent's second phase (every part bursts)
// or when its centre passes the top bound.
#include <cstddef>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kRingParts = 16;

struct Type1a4Part {
  be<int32_t> x3, y3, z3;  // on the ring, before it is turned (z3 is 0)
  be<int32_t> x, y;        // on the screen
  be<int32_t> depth;       // -8 (far) to 7 (near)
  uint8_t unused_24[4];
};
XRT_CHECK_SIZE(Type1a4Part, 28);

enum Type1a4State : uint32_t { kGrowing = 0, kFullSize = 1 };

struct Type1a4Work {
  be<uint32_t> parent;
  be<uint32_t> object;
  be<int32_t> x;
  be<int32_t> y;  // relative: 250 pixels above the record's y at set-up
  be<uint32_t> state;
  Type1a4Part parts[kRingParts];
  be<uint32_t> tilt;  // about the x axis
  be<uint32_t> turn;  // about the y axis
  be<uint32_t> spin;  // about the z axis
  be<int32_t> size;
  uint8_t unused_484[4];
  be<int32_t> spin_countdown, spin_reload;
  uint8_t unused_496[8];
  be<int32_t> speed;
  be<uint32_t> angle;
  uint8_t unused_512[12];
  be<uint32_t> drift;
  be<uint32_t> entry;
  be<int32_t> pause_countdown, pause_length;
  be<int32_t> shot_countdown, shot_interval;
  be<uint32_t> shots_left;
  be<uint32_t> burst_size;
  be<uint32_t> firing;  // this frame is a firing frame
  be<int32_t> sense;    // 1, or -1: the spin and the shots turn the other way
  be<uint32_t> shot_angle;
  be<uint32_t> shot_parameter, shot_parameter_reload;
  uint8_t unused_576[8];
};
XRT_CHECK_OFFSET(Type1a4Work, parts, 20);
XRT_CHECK_OFFSET(Type1a4Work, tilt, 468);
XRT_CHECK_OFFSET(Type1a4Work, size, 480);
XRT_CHECK_OFFSET(Type1a4Work, spin_countdown, 488);
XRT_CHECK_OFFSET(Type1a4Work, speed, 504);
XRT_CHECK_OFFSET(Type1a4Work, drift, 524);
XRT_CHECK_OFFSET(Type1a4Work, entry, 528);
XRT_CHECK_OFFSET(Type1a4Work, shots_left, 548);
XRT_CHECK_OFFSET(Type1a4Work, sense, 560);
XRT_CHECK_OFFSET(Type1a4Work, shot_parameter_reload, 572);
XRT_CHECK_SIZE(Type1a4Work, 584);

struct RingPoint {
  be<int32_t> x, y, z;
};

constexpr uint32_t kTravelAngle = 4;  // spawn parameters
constexpr uint32_t kSpinSense = 5;
constexpr HitBox kPartBox{63, 4, 0};
constexpr int32_t kCentreHeight = 0xFA0000;  // 250 pixels
constexpr int32_t kEyeDistance = 0x1F40000;  // 500 pixels
constexpr int32_t kGrowthStep = 8;
constexpr int32_t kFullRing = 704;
constexpr int32_t kTiltWhileGrowing = -112;
constexpr uint32_t kPartAngleStep = 32;

constexpr uint32_t kShotKind = 34;
constexpr uint32_t kSideways = 128;

// The sprites: a part from a strip of 32 depth frames, and near parts a
// glow and a spark from strips of 16 by depth.
constexpr uint32_t kPartStrip = 34409;
constexpr uint32_t kNearGlowStrip = 45186;
constexpr uint32_t kNearSparkStrip = 45180;
constexpr uint32_t kNearLayer = 202, kFarLayer = 113, kSparkLayer = 215;
constexpr uint32_t kNearGlowMode = 0x0221FF00, kNearGlowColour = 0x802080;
constexpr uint32_t kNearSparkMode = 0x02218000, kNearSparkColour = 0x808080;

uint32_t PartAddress(gp<Type1a4Work> w, uint32_t i) {
  return w.address() + offsetof(Type1a4Work, parts) + i * sizeof(Type1a4Part);
}

gp<HitShape> NextCell(gp<HitShape> cell) {
  return cell ? gp<HitShape>(cell->next) : cell;
}

void Type1a4Init(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a4Work> w(SetUpChildWork(c, object, sizeof(Type1a4Work), sym::Type1a4Init));
  if (!w) return;
  const gp<HitEntry> entry = SetUpChildEntry(c, object, w.address(), kRingParts, sym::GuestReturnOne);
  w->entry = entry.address();
  if (!entry) return;

  w->x = object->x.get();
  object->draw_order = kChildSpriteNumber;
  w->y = object->y.get();
  w->drift = static_cast<uint32_t>(LayerIndex(object));

  // A chain shorter than the ring leaves the last parts without a cell.
  for (uint32_t i = 0; i < kRingParts; ++i) {
    Type1a4Part& part = w->parts[i];
    SetUpHitCell(LayoutCell(entry, i), kPartBox, PartAddress(w, i) + offsetof(Type1a4Part, x));
    part.x = w->x.get();
    part.y = w->y.get();
  }

  w->sense = 1;
  w->y = SubWrap(w->y, kCentreHeight);
  w->parent = ParentWorkAtSetUp(object);
  if (SpawnParameter(object, kSpinSense).get() != 0) w->sense = -1;

  const uint32_t angle = SpawnParameter(object, kTravelAngle);
  w->speed = 16;
  w->angle = angle;
  w->shot_angle = angle;
  w->shot_parameter = static_cast<uint32_t>(-40);
  w->shot_parameter_reload = static_cast<uint32_t>(-40);
  w->pause_length = 20;
  w->shot_interval = 5;
  w->burst_size = 800;
  w->pause_countdown = 0;
  w->spin_countdown = 1;
  w->spin_reload = 1;
  w->tilt = static_cast<uint32_t>(-64);
  w->turn = angle;

  object->second_update = c.Address(sym::Type1a4Motion);
  object->update = c.Address(sym::Type1a4Update);
  object->draw = c.Address(sym::Type1a4Draw);
  object->release = c.Address(sym::Type1a4Remove);
}

void Type1a4Update(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a4Work> w(object->work_address);
  if (ParentPhaseEnd(object, w->parent, kPhaseB).kind != kPhaseRunning) {
    for (uint32_t i = 0; i < kRingParts; ++i) {
      Type1a4ReleasePart(c, gp<ChildWorkA>(w.address()), PartAddress(w, i));
    }
    EndChild(c, object, w->entry);
    return;
  }

  const uint32_t a = w->angle.get() & kAngleMask;
  w->x = AddWrap(w->x, MulWrap(Sine(c, a), w->speed));
  w->y = AddWrap(w->y, MulWrap(Sine(c, a + 128), w->speed));
  if (!ModulePaused(c)) w->x = AddWrap(w->x, GameBlock::Current(c).layer_step(w->drift));
  if (w->y <= -kCentreHeight) EndChild(c, object, w->entry);
}

void SpinStep(gp<Type1a4Work> w) {
  w->spin_countdown = SubWrap(w->spin_countdown, 1);
  if (w->spin_countdown >= 0) return;
  w->spin_countdown = w->spin_reload.get();
  w->spin = w->spin.get() + static_cast<uint32_t>(w->sense.get());
}

void StepRing(GuestContext& c, gp<Type1a4Work> w) {
  switch (w->state.get()) {
    case kGrowing: {
      int32_t r = AddWrap(w->size, kGrowthStep);
      if (r >= kFullRing) {
        r = kFullRing;
        w->state = kFullSize;
      }
      w->size = r;
      for (uint32_t i = 0; i < kRingParts; ++i) {
        const uint32_t a = kPartAngleStep * i;
        w->parts[i].x3 = MulWrap(3, MulWrap(Sine(c, a), r));
        w->parts[i].y3 = MulWrap(3, MulWrap(Sine(c, a + 128), r));
        w->parts[i].z3 = 0;
      }
      SpinStep(w);
      w->tilt = static_cast<uint32_t>(kTiltWhileGrowing);
      break;
    }
    case kFullSize:
      SpinStep(w);
      break;
    default:
      break;
  }
}

// Bursts of one shot per near part every sixth frame, with a pause between
// the bursts.
void TimeBurst(gp<Type1a4Work> w) {
  w->firing = 0;
  if (w->shots_left.get() != 0) {
    w->shot_countdown = SubWrap(w->shot_countdown, 1);
    if (w->shot_countdown < 0) {
      w->shot_countdown = w->shot_interval.get();
      w->firing = 1;
      w->shots_left = w->shots_left.get() - 1;
    }
  } else {
    w->pause_countdown = SubWrap(w->pause_countdown, 1);
    if (w->pause_countdown < 0) {
      w->pause_countdown = w->pause_length.get();
      w->shots_left = w->burst_size.get();
      w->shot_parameter = w->shot_parameter_reload.get();
    }
  }
}

// The perspective offset of a turned coordinate: v × F × s, in this order
// in double precision, with s = N / (500 - z); a divisor of 0 saturates.
int32_t Projected(double v, double scale, double s) {
  return xrt::kit::TruncateSaturate(v * scale * s);
}

// The depth level of a turned point: an eighth of its whole z, -8 to 7.
int32_t DepthLevel(int32_t z) {
  const int32_t q = z / 65536 / 8;
  return q < -8 ? -8 : (q > 7 ? 7 : q);
}

// Whether a near part fires on a firing frame. While the player-state byte
// is clear it fires one time in three, and the generator is drawn once for
// it even when the no-fire word then holds the shot.
bool PartFires(GuestContext& c) {
  if (GameBlock::Current(c)->fire_anywhere == 0 && ((AdvanceRandomSeed(c) >> 16) % 3) != 0) return false;
  return Word(c, sym::NoFireTimer).get() == 0;
}

void FirePart(GuestContext& c, gp<ObjectRecord> object, gp<Type1a4Work> w, int32_t x, int32_t y) {
  const uint32_t base = w->shot_angle;
  const uint32_t angle = (w->sense >= 0 ? base + kSideways : base - kSideways) & 0xFFFF;
  const uint32_t parameter = static_cast<uint32_t>(static_cast<int16_t>(w->shot_parameter.get() & 0xFFFF));
  TakeBullet(c, object, kShotKind, x, y, parameter, angle);
}

void Type1a4Motion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a4Work> w(object->work_address);
  StepRing(c, w);
  TimeBurst(w);

  const double near = ImageDouble(c, sym::Type1a4ProjectionNear);
  const double scale = ImageDouble(c, sym::Type1a4ProjectionScale);
  StackFrame frame(c.ctx, c.base, sizeof(RingPoint));
  const gp<RingPoint> p = frame.Alloc<RingPoint>();
  gp<HitShape> cell(gp<HitEntry>(w->entry)->first_shape);
  for (uint32_t i = 0; i < kRingParts; ++i, cell = NextCell(cell)) {
    Type1a4Part& part = w->parts[i];
    const uint32_t point = PartAddress(w, i);
    c.Call(sym::RotatePointFma, p, point, w->spin.get());
    c.Call(sym::RotatePointFmaB, p, p, w->turn.get());
    c.Call(sym::RotatePointFmaC, p, p, w->tilt.get());

    const int32_t d = SubWrap(kEyeDistance, p->z);
    const double s = near / static_cast<double>(d);
    const int32_t x = AddWrap(w->x, Projected(static_cast<double>(p->x.get()), scale, s));
    const int32_t y = AddWrap(kCentreHeight,
                              Projected(static_cast<double>(AddWrap(p->y, w->y)), scale, s));
    part.x = x;
    part.y = y;
    const int32_t q = DepthLevel(p->z);
    part.depth = q;

    // Far parts can't be hit and don't fire. A part without a cell still
    // moves and fires.
    if (q < 0) {
      if (cell) cell->enabled = 0;
      continue;
    }
    if (w->firing.get() == 1 && PartFires(c)) FirePart(c, object, w, x, y);
    if (cell) cell->enabled = 1;
  }
}

void Type1a4Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a4Work> w(object->work_address);
  for (const Type1a4Part& part : w->parts) {
    const int32_t v = part.depth;
    const uint32_t k = static_cast<uint32_t>(24 - v < 31 ? 24 - v : 31);
    const PixelOffset o = OffsetPairAt(c, sym::Type1a4PartOffsets, k);
    const int32_t x = AddWrap(part.x, o.dx), y = AddWrap(part.y, o.dy);
    // Nearer parts are brighter.
    const uint32_t g = (41 - k) * 4;
    DrawChildSprite(c, kPartStrip + k, x, y, static_cast<uint32_t>(v) + (v >= 0 ? kNearLayer : kFarLayer),
                    0, g * 0x10101);
    if (v >= 0) {
      const uint32_t frame = 2 * static_cast<uint32_t>(v);
      DrawChildSprite(c, kNearGlowStrip + frame, x, y, static_cast<uint32_t>(v) + kNearLayer,
                      kNearGlowMode, kNearGlowColour);
      DrawChildSprite(c, kNearSparkStrip + frame, x, y, kSparkLayer, kNearSparkMode, kNearSparkColour);
    }
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Type1a4Init, Type1a4Init);
XRT_GUEST_ROUTINE(sym::Type1a4Update, Type1a4Update);
XRT_GUEST_ROUTINE(sym::Type1a4Motion, Type1a4Motion);
XRT_GUEST_ROUTINE(sym::Type1a4Draw, Type1a4Draw);

}  // namespace orvane::module
