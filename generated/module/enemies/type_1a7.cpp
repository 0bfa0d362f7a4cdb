// Object type 1a-7: a child that opens out onto an elliptical orbit around
// its parent and streams shots at the player, their spread closing in; when
// the parent signals, it keeps orbiting for 96 frames, then leaves the orbit
// and dives at the player, firing pairs to both sides. It ends with the
// parent's second phase or once it has left the screen.
//
// It keeps two positions: the anchor (the parent's position while it
// orbits), where it is hit, tested and released, and the body, the point on
// the orbit, from which the streams leave and where its body is drawn.
#include <cstddef>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

enum Type1a7State : uint32_t { kOpening = 0, kOrbiting = 1, kHolding = 2, kDiving = 3 };

struct Type1a7Work {
  be<uint32_t> parent;
  be<uint32_t> object;
  be<int32_t> x, y;  // the anchor
  be<uint32_t> state;
  be<int32_t> hold;
  be<int32_t> orbit_size;
  be<int32_t> body_x, body_y;
  be<uint32_t> orbit_angle;
  be<uint32_t> orbit_step;
  be<int32_t> speed_countdown, speed_reload;
  be<uint32_t> left_orbit;
  be<int32_t> pair_countdown, pair_reload;
  be<int32_t> second_kind_parameter;
  be<uint32_t> pair_spread;
  be<uint32_t> pair_parameter;
  be<uint32_t> streams;
  be<int32_t> closing;
  be<int32_t> stream_countdown, stream_reload;
  be<uint32_t> volleys;
  be<uint32_t> second_kind_volleys;
  be<uint32_t> pattern;
  uint8_t unused_104[24];
  be<int32_t> speed;
  be<uint32_t> angle;
  uint8_t unused_136[16];
  be<int32_t> frame_countdown, frame_reload;
  be<uint32_t> frame;
  uint8_t unused_164[32];
  be<uint32_t> seen;
  be<uint32_t> drift;
  be<uint32_t> entry;
  uint8_t unused_208[68];
};
XRT_CHECK_OFFSET(Type1a7Work, state, 16);
XRT_CHECK_OFFSET(Type1a7Work, body_x, 28);
XRT_CHECK_OFFSET(Type1a7Work, left_orbit, 52);
XRT_CHECK_OFFSET(Type1a7Work, second_kind_parameter, 64);
XRT_CHECK_OFFSET(Type1a7Work, closing, 80);
XRT_CHECK_OFFSET(Type1a7Work, pattern, 100);
XRT_CHECK_OFFSET(Type1a7Work, speed, 128);
XRT_CHECK_OFFSET(Type1a7Work, frame_countdown, 152);
XRT_CHECK_OFFSET(Type1a7Work, seen, 196);
XRT_CHECK_OFFSET(Type1a7Work, entry, 204);
XRT_CHECK_SIZE(Type1a7Work, 276);
static_assert(kChildMotionB.speed == offsetof(Type1a7Work, speed) &&
              kChildMotionB.frame == offsetof(Type1a7Work, frame) &&
              kChildMotionB.seen == offsetof(Type1a7Work, seen) &&
              kChildMotionB.entry == offsetof(Type1a7Work, entry));

constexpr uint32_t kOrbitSense = 5;   // spawn parameter: 0 turns one way, else the other
constexpr uint32_t kPatternWord = 4;  // spawn parameter: mixes in the second kind
constexpr HitBox kAnchorBox{61, 8, 0};
constexpr int32_t kFullOrbit = 320;
constexpr int32_t kOpeningStep = 4;
constexpr int32_t kHoldFrames = 96;

constexpr uint32_t kStreamShotKind = 55;
constexpr uint32_t kSecondKind = 73;

void Type1a7Init(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a7Work> w(SetUpChildWork(c, object, sizeof(Type1a7Work), sym::Type1a7Init));
  if (!w) return;
  const gp<HitEntry> entry = SetUpChildEntry(c, object, w.address(), 1, sym::GuestReturnOneType1a7);
  w->entry = entry.address();
  if (!entry) return;
  SetUpHitCell(LayoutCell(entry, 0), kAnchorBox, w.address() + offsetof(Type1a7Work, x));

  object->draw_order = kChildSpriteNumber;
  w->x = object->x.get();
  w->y = object->y.get();
  w->drift = static_cast<uint32_t>(LayerIndex(object));
  w->parent = ParentWorkAtSetUp(object);
  w->pattern = SpawnParameter(object, kPatternWord).get();
  w->orbit_step = SpawnParameter(object, kOrbitSense).get() != 0 ? static_cast<uint32_t>(-3) : 3;

  w->state = kOpening;
  w->speed_countdown = 1;
  w->speed_reload = 1;
  w->pair_countdown = 16;
  w->pair_reload = 6;
  w->second_kind_parameter = 12;
  w->closing = 128;
  w->stream_countdown = 0;
  w->stream_reload = 1;
  w->frame_countdown = 0;
  w->frame_reload = 1;
  // The first draw only advances the generator.
  AdvanceRandomSeed(c);
  w->frame = (AdvanceRandomSeed(c) >> 16) & 7;

  object->second_update = c.Address(sym::Type1a7Motion);
  object->update = c.Address(sym::Type1a7Update);
  object->draw = c.Address(sym::Type1a7Draw);
  object->release = c.Address(sym::Type1a7Remove);
}

// A pair of shots of kind 55 to both sides of the dive.
void FirePair(GuestContext& c, gp<ObjectRecord> object, gp<Type1a7Work> w) {
  const int32_t x = w->x, y = w->y;
  c.Call(sym::FireEnemyBullet, object, kStreamShotKind, x, y, w->pair_parameter.get(),
         w->angle.get() - w->pair_spread.get(), 7u, 32u, 0u);
  w->pair_countdown = w->pair_reload.get();
  c.Call(sym::FireEnemyBullet, object, kStreamShotKind, x, y, w->pair_parameter.get(),
         w->angle.get() + w->pair_spread.get(), 7u, 32u, 0u);
  w->pair_parameter = w->pair_parameter.get() - 2;
}

// The parent's step signal, where the library's parent keeps it.
uint32_t ParentStepSignal(uint32_t parent) { return gp<Type1a3Work>(parent)->Late().step_signal.get(); }

void StepState(GuestContext& c, gp<ObjectRecord> object, gp<Type1a7Work> w, uint32_t parent) {
  switch (w->state.get()) {
    case kOpening:
      w->orbit_size = AddWrap(w->orbit_size, kOpeningStep);
      if (w->orbit_size >= kFullOrbit) {
        w->orbit_size = kFullOrbit;
        w->state = kOrbiting;
        w->streams = 1;
      }
      break;
    case kOrbiting:
      // The streams stop in the frame the parent's signal is seen.
      if (parent && ParentStepSignal(parent) != 0) {
        w->streams = 0;
        w->hold = kHoldFrames;
        w->state = kHolding;
      }
      break;
    case kHolding:
      if (w->hold != 0) {
        w->hold = SubWrap(w->hold, 1);
      } else {
        // It leaves the orbit where its body is, aimed at its target.
        const int32_t x = w->body_x, y = w->body_y;
        const uint32_t a = c.Call<uint32_t>(sym::AngleToTarget, object, x, y);
        w->x = x;
        w->y = y;
        w->angle = a;
        w->speed = 0;
        w->pair_spread = 144;
        w->left_orbit = 1;
        w->pair_parameter = static_cast<uint32_t>(-16);
        w->state = kDiving;
      }
      break;
    case kDiving:
      w->speed_countdown = SubWrap(w->speed_countdown, 1);
      w->body_x = w->x.get();
      w->body_y = w->y.get();
      if (w->speed_countdown < 0) {
        w->speed = AddWrap(w->speed, 1);
        w->speed_countdown = w->speed_reload.get();
      }
      w->pair_countdown = SubWrap(w->pair_countdown, 1);
      if (w->pair_countdown < 0) FirePair(c, object, w);
      break;
    default:
      break;
  }
}

// The body on the ellipse around the anchor, which follows the parent.
void Orbit(GuestContext& c, gp<Type1a7Work> w, uint32_t parent) {
  w->orbit_angle = w->orbit_angle.get() + w->orbit_step.get();
  const uint32_t a = w->orbit_angle.get() & kAngleMask;
  // Without its parent the anchor stays where it is.
  if (parent) {
    const gp<Type1a3Work> p(parent);
    w->x = p->x.get();
    w->y = p->y.get();
  }
  const int32_t r = w->orbit_size;
  w->body_x = AddWrap(w->x, MulWrap(4, MulWrap(Sine(c, a), r)));
  w->body_y = AddWrap(w->y, MulWrap(2, MulWrap(Sine(c, a + 128), r)));
}

// One volley of the two streams from the body, every second frame; once
// they have closed in, a pattern object mixes the second kind into every
// eighth volley.
void Stream(GuestContext& c, gp<ObjectRecord> object, gp<Type1a7Work> w) {
  w->stream_countdown = SubWrap(w->stream_countdown, 1);
  if (w->stream_countdown >= 0) return;
  const int32_t v = SubWrap(w->closing, 2);
  w->closing = v > 0 ? v : 0;
  w->stream_countdown = w->stream_reload.get();

  const int32_t x = w->body_x, y = w->body_y;
  const uint32_t a = c.Call<uint32_t>(sym::AngleToTarget, object, x, y);
  // Where the library's patterns ignore the player-state byte, the streams
  // take the set byte's directions and fire at any height.
  const bool by_byte = Build().unit_fire_ab_player_state_rules;
  const uint32_t e = by_byte && GameBlock::Current(c)->fire_anywhere == 0 ? 12 : 0;
  const uint32_t s = static_cast<uint32_t>((w->closing + 80) / 2);
  const CodeSymbol checked = by_byte ? sym::FireEnemyBulletChecked : sym::FireEnemyBulletNoHeight;

  if (w->pattern.get() == 0 || w->closing != 0 || (w->volleys.get() & 7) != 0) {
    c.Call(checked, object, kStreamShotKind, x, y, 0u, a + s + e, 0u);
    c.Call(checked, object, kStreamShotKind, x, y, 0u, a - s - e, 0u);
  } else {
    StackFrame frame(c.ctx, c.base, sizeof(ShotBlock));
    const gp<ShotBlock> block = frame.Alloc<ShotBlock>();
    block->parameter = w->second_kind_parameter.get();
    if ((w->second_kind_volleys.get() & 1) == 1) {
      block->side = 1;
      c.Call(sym::FireEnemyBulletBasic, object, kSecondKind, x, y, 0u, a + 40 + e, block);
      c.Call(checked, object, kStreamShotKind, x, y, 0u, a - 40 - e, 0u);
    } else {
      block->side = -1;
      c.Call(checked, object, kStreamShotKind, x, y, 0u, a + 40 + e, 0u);
      c.Call(sym::FireEnemyBulletBasic, object, kSecondKind, x, y, 0u, a - 40 - e, block);
    }
    w->second_kind_volleys = w->second_kind_volleys.get() + 1;
    if ((w->second_kind_volleys.get() & 1) == 0) {
      w->second_kind_parameter = SubWrap(w->second_kind_parameter, 1);
      if (w->second_kind_parameter <= 4) w->second_kind_parameter = 4;
    }
  }
  w->volleys = w->volleys.get() + 1;
}

void Type1a7Motion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a7Work> w(object->work_address);
  // The orbit and the signal are the parent's words: read only while the
  // parent is the object that owns them.
  const uint32_t parent = LiveParentWork(object, w->parent);
  StepState(c, object, w, parent);
  if (w->left_orbit.get() == 0) Orbit(c, w, parent);
  if (w->streams.get() == 1) Stream(c, object, w);
}

void Type1a7Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a7Work> w(object->work_address);
  DrawChildSprites(c, kShooterLead, w->frame, w->body_x, w->body_y);
  DrawChildSprites(c, kShooterTrail, w->frame, w->x, w->y);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Type1a7Init, Type1a7Init);
XRT_GUEST_ROUTINE(sym::Type1a7Motion, Type1a7Motion);
XRT_GUEST_ROUTINE(sym::Type1a7Draw, Type1a7Draw);

}  // namespace orvane::module
