// The third character's ring unit of the object group: once set off it
// releases rings of bullets (sixteen a ring, then a last ring of 64), asks
// for a bonus when no player is near, then trails explosion effects; it
// flashes while hit, blinks when low, rides its scroll layer and leaves
// once it has been on screen and gone off again. Its draw adds a tinted
// glow, a frame overlay and a ring sprite over the body.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_ring_unit {

enum RingUnitState : int32_t { kIdle = 0, kRings = 1, kTrail = 3, kRequest = 5, kTrailAfterRequest = 6 };

struct RingUnitWork {
  be<uint32_t> template_word;    // copied into every bullet's template
  be<int32_t> x, y;              // 16.16
  uint8_t owned_12[32];
  be<uint32_t> layer;
  uint8_t owned_48[52];
  be<int32_t> hit_points, max_hit_points;
  be<uint32_t> colour;
  be<int32_t> hit_frames;
  be<uint32_t> seen;             // 1 once it has been inside the screen band
  be<uint32_t> parts;            // its word +28 starts the part chain
  be<int32_t> bonus_switch;
  be<uint32_t> bonus_a;
  be<int32_t> set_up;
  be<int32_t> state;             // a RingUnitState
  be<int32_t> trail_on;
  be<int32_t> ring_countdown, ring_reload;
  be<int32_t> rings_left;
  be<int32_t> ring_speed;        // one more each ring
  be<uint32_t> ring_angle;       // eight more each ring
  be<int32_t> frame_countdown;
  be<int32_t> frame;             // 0 to 59
  be<int32_t> trail_countdown;
  uint8_t owned_176[4];
  be<uint32_t> bonus_b;
};
XRT_CHECK_OFFSET(RingUnitWork, layer, 44);
XRT_CHECK_OFFSET(RingUnitWork, hit_points, 100);
XRT_CHECK_OFFSET(RingUnitWork, colour, 108);
XRT_CHECK_OFFSET(RingUnitWork, parts, 120);
XRT_CHECK_OFFSET(RingUnitWork, set_up, 132);
XRT_CHECK_OFFSET(RingUnitWork, state, 136);
XRT_CHECK_OFFSET(RingUnitWork, ring_countdown, 144);
XRT_CHECK_OFFSET(RingUnitWork, rings_left, 152);
XRT_CHECK_OFFSET(RingUnitWork, ring_angle, 160);
XRT_CHECK_OFFSET(RingUnitWork, frame, 168);
XRT_CHECK_OFFSET(RingUnitWork, trail_countdown, 172);
XRT_CHECK_OFFSET(RingUnitWork, bonus_b, 180);

struct PartChainHead {
  uint8_t owned_0[8];
  be<uint32_t> enabled;          // cleared as the unit leaves
  uint8_t owned_12[16];
  be<uint32_t> first;
};
XRT_CHECK_OFFSET(PartChainHead, enabled, 8);
XRT_CHECK_OFFSET(PartChainHead, first, 28);

struct ChainPart {
  be<uint32_t> next;
  uint8_t owned_4[16];
  be<uint32_t> hit_flags;
};
XRT_CHECK_OFFSET(ChainPart, hit_flags, 20);

constexpr int32_t kPx = 0x10000;
constexpr int32_t kTallyStep = 10000;
constexpr uint32_t kRingKind = 45, kLastRingKind = 42;
constexpr int32_t kLastRingSpeed = -8;
constexpr uint32_t kRingBullets = 16, kRingStep = 32, kLastRingBullets = 64, kLastRingStep = 8;
constexpr uint32_t kRingTurn = 64, kRingAngleStep = 8;
constexpr int16_t kBulletLayerOffset = -2;
constexpr int32_t kBonusCheckRing = 8;
constexpr int32_t kPlayerReach = 56 * kPx;
constexpr uint32_t kBonusRequest = 50;
constexpr int32_t kTrailFloor = 36 * kPx;
constexpr uint32_t kTrailEffectLayer = 125;
constexpr int32_t kTrailReload = 4;
constexpr uint32_t kHitFlags = 0x83F;
constexpr uint32_t kGrey = 0x00808080, kLowColour = 0x00FF1010, kFlashColour = 0x00C0C000;
constexpr uint32_t kBlinkFrameBits = 0x0E;
constexpr int32_t kLastFrame = 59, kFrameReload = 2;

// Releases one ring; every bullet is skipped while fire is held, and one the
// full pool refuses is simply missing.
void ReleaseRing(GuestContext& c, gp<RingUnitWork> w, bool last) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, w->template_word.get());
  const uint32_t count = last ? kLastRingBullets : kRingBullets;
  const uint32_t step = last ? kLastRingStep : kRingStep;
  for (uint32_t i = 0; i < count; ++i) {
    if (PoolNoFire(c)) continue;
    const uint32_t a = w->ring_angle.get() + step * i;
    const int32_t x = AddWrap(w->x.get(), MulWrap(Sine(c, a), 256));
    const int32_t y = AddWrap(w->y.get(), MulWrap(Sine(c, a + 128), 256));
    const PoolShot shot = last ? PoolShot{static_cast<int32_t>(kLastRingKind), x, y, kLastRingSpeed,
                                          static_cast<int32_t>(a)}
                               : PoolShot{static_cast<int32_t>(kRingKind), x, y, w->ring_speed.get(),
                                          static_cast<int32_t>(a + kRingTurn)};
    const gp<BulletRequest> r = TakePoolRequest(c, shot);
    c.Call(sym::CopyBulletTemplate, r.address(), t.address());
    if (r) r->layer_offset = kBulletLayerOffset;
  }
  if (!last) {
    w->ring_angle = w->ring_angle.get() + kRingAngleStep;
    w->ring_speed = AddWrap(w->ring_speed.get(), 1);
  }
}

// A bonus request: through the request word while the unit's switch is on
// and the play mode is above 0, else straight to the bullet manager.
void RequestBonus(GuestContext& c, gp<RingUnitWork> w) {
  if (w->bonus_switch.get() != 0 && static_cast<int32_t>(GameBlock::Current(c)->mode.get()) > 0) {
    // The unit hands the request word three words; the level the routine
    // also reads is 0, so the request never forces the cancel flag (it
    // would otherwise read whatever the register last held).
    RequestBulletCancel(c, kBonusRequest, w->bonus_a.get(), w->bonus_b.get(), 0);
  } else {
    ApplyBulletRequest(c, kBonusRequest, 0);
  }
}

bool NoPlayerNear(GuestContext& c, gp<RingUnitWork> w) {
  return c.Call<uint32_t>(sym::GetPlayerTargetPositionB, w->x.get(), w->y.get(), kPlayerReach) == 0;
}

void StepRings(GuestContext& c, gp<RingUnitWork> w) {
  w->ring_countdown = SubWrap(w->ring_countdown.get(), 1);
  if (w->ring_countdown.get() >= 0) return;
  w->ring_countdown = w->ring_reload.get();
  ReleaseRing(c, w, w->rings_left.get() == 1);
  if (w->rings_left.get() == kBonusCheckRing && NoPlayerNear(c, w)) {
    RequestBonus(c, w);
    w->trail_on = 1;
  }
  w->rings_left = SubWrap(w->rings_left.get(), 1);
  if (w->rings_left.get() <= 0) w->state = kTrail;
}

void StepTrail(GuestContext& c, gp<RingUnitWork> w) {
  if (w->trail_on.get() == 0 || w->y.get() < kTrailFloor) return;
  w->trail_countdown = SubWrap(w->trail_countdown.get(), 1);
  if (w->trail_countdown.get() > 0) return;
  const uint32_t variant = w->state.get() == kTrail ? 1 : 0;
  CreationWords& spawn = Creation(c);
  spawn.x = w->x.get();
  spawn.y = SubWrap(w->y.get(), 16 * kPx);
  spawn.number = kTrailEffectLayer;
  spawn.kind = variant;
  c.Call<uint32_t>(sym::SpawnEffect, variant, kTrailEffectLayer, 0u);
  w->trail_countdown = kTrailReload;
}

// ORs together and clears the hit flags of the unit's parts.
uint32_t TakePartHits(gp<RingUnitWork> w) {
  const gp<PartChainHead> head(w->parts.get());
  if (!head) return 0;
  uint32_t flags = 0;
  for (gp<ChainPart> part(head->first.get()); part; part = gp<ChainPart>(part->next.get())) {
    flags |= part->hit_flags.get();
    part->hit_flags = 0;
  }
  return flags;
}

bool InsideBand(GuestContext& c, gp<ObjectRecord> object, gp<RingUnitWork> w) {
  const int32_t y = w->y.get();
  const int32_t d = GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))).get();
  const int32_t x = AddWrap(AddWrap(w->x.get(), d), 16 * kPx);
  return y > -32 * kPx && y < 352 * kPx && x > -40 * kPx && x < 312 * kPx;
}

void UpdateRingUnit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<RingUnitWork> w(object->work_address.get());
  if (w->set_up.get() == 0) {
    for (const DataSymbol tally : {sym::ChainModeCounter, sym::ArrivalMarkerCounter}) {
      be<uint32_t>& word = Word(c, tally);
      word = word.get() + kTallyStep;
    }
  }
  switch (w->state.get()) {
    case kRings: StepRings(c, w); break;
    case kTrail:
    case kTrailAfterRequest: StepTrail(c, w); break;
    case kRequest:
      if (NoPlayerNear(c, w)) {
        RequestBonus(c, w);
        w->trail_on = 1;
      }
      w->state = kTrailAfterRequest;
      break;
    default: break;
  }

  if ((TakePartHits(w) & kHitFlags) == 0) {
    const bool low = w->hit_points.get() < w->max_hit_points.get() / 4 &&
                     (Word(c, sym::StageFrameCounter).get() & kBlinkFrameBits) == 0;
    w->colour = low ? kLowColour : kGrey;
  } else {
    const int32_t before = w->hit_frames.get();
    w->hit_frames = AddWrap(before, 1);
    w->colour = (before & 1) == 0 ? kFlashColour : kGrey;
  }
  const uint32_t x = w.address() + offsetof(RingUnitWork, x);
  c.Call(sym::ApplyLayerShift, w->layer.get(), x, x, w.address() + offsetof(RingUnitWork, y));
  if (InsideBand(c, object, w)) {
    w->seen = 1;
  } else if (w->seen.get() != 0) {
    if (const gp<PartChainHead> head{w->parts.get()}) head->enabled = 0;
    c.Call(sym::EnlistObject, object.address());
    return;
  }
  w->frame_countdown = SubWrap(w->frame_countdown.get(), 1);
  if (w->frame_countdown.get() < 0) {
    w->frame_countdown = kFrameReload;
    w->frame = w->frame.get() >= kLastFrame ? 0 : w->frame.get() + 1;
  }
}

void DrawRingUnit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<RingUnitWork> w(object->work_address.get());
  if (w->state.get() != kIdle) return;
  const ScreenPoint at = ToScreen(object, w->x.get(), w->y.get());
  constexpr uint32_t kOverlayPriority = 213;
  const gp<SpriteCommand> body =
      DrawSprite(c, 1519, at.x, at.y, static_cast<uint32_t>(BaseDrawOrder(object)));
  if (body) body->colour = w->colour.get();
  FlagSprite(c, DrawSprite(c, 419, at.x, at.y, kOverlayPriority), 0x02218000, 0x00801010);
  const uint32_t frame = Word(c, sym::RingUnitFrames, static_cast<uint32_t>(w->frame.get())).get();
  FlagSprite(c, DrawSprite(c, 372 + frame, at.x, at.y, kOverlayPriority), 0x0221B000, 0x00002090);
  FlagSprite(c, DrawSprite(c, 390, at.x, at.y, kOverlayPriority), 0x0221C000, kGrey);
}

}  // namespace ambrel_ring_unit
}  // namespace

void AmbrelUpdateRingUnit(GuestContext& c, gp<ObjectRecord> object) { ambrel_ring_unit::UpdateRingUnit(c, object); }
void AmbrelDrawRingUnit(GuestContext& c, gp<ObjectRecord> object) { ambrel_ring_unit::DrawRingUnit(c, object); }

}  // namespace orvane::module
