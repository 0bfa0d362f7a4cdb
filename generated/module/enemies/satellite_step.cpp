// One frame of a composite object's satellite table, run by the owner's
// update before anything else: every active entry runs its kind's state
// machine, and the kinds free their entries as they end.
//
// Sections: shared rules · thrown pieces · slowing pieces · emitters ·
// beam, sprayer, slots, hovering and straight pieces · the step.
#include <algorithm>
#include <cstdint>

#include "generated/module/enemies/satellite_table.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::satellite_step {
namespace {

using Entry = SatelliteEntry;

constexpr int32_t kFadeStep = 8, kFullFade = 192;
constexpr int32_t kVolleyFrame = 25;  // an emitter's one volley
constexpr int32_t kViewLeft = -40 * kUnit, kViewRight = 280 * kUnit;

struct Owner {
  gp<ObjectRecord> object;
  gp<SatelliteOwnerWork> w;
  gp<SatelliteArea> area;
};

// ---- shared rules -----------------------------------------------------------

int32_t Drift(GuestContext& c) { return c.Call<int32_t>(sym::GetLayerDrift, 1u); }
int32_t Random(GuestContext& c, int32_t n) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, static_cast<uint32_t>(n)));
}
uint32_t Aim(GuestContext& c, const Owner& o, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::StartObjectMotion, o.object, x, y);
}

void Free(Entry& e) { e.state = 0; }

void FadeIn(Entry& e) { e.brightness = std::min(e.brightness + kFadeStep, kFullFade); }

// Kinds 9, 10, 14 and 15 fade out after their volley and then end.
void FadeOut(Entry& e) {
  e.brightness = e.brightness - kFadeStep;
  if (e.brightness <= 0) {
    e.brightness = 0;
    Free(e);
  }
}

// The clock of the volleys: true at each step, when the frame advances.
bool Countdown(Entry& e) {
  e.countdown = e.countdown - 1;
  if (e.countdown >= 0) return false;
  e.countdown = e.reload.get();
  return true;
}
void VolleyClock(Entry& e, int32_t step = 1) {
  if (Countdown(e)) e.frame = e.frame + step;
}

// The emitters' one volley: when the frame reaches 25 it fires, holds the
// frame at 24 and starts to fade out.
bool VolleyDue(Entry& e) {
  if (e.frame < kVolleyFrame) return false;
  e.frame = kVolleyFrame - 1;
  e.phase = 1;
  return true;
}

void RideAnchor(const Owner& o, Entry& e) {
  e.x = AddWrap(e.x, SubWrap(o.w->anchor_x, o.w->last_anchor_x));
  e.y = AddWrap(e.y, SubWrap(o.w->anchor_y, o.w->last_anchor_y));
}

// A step of `speed` along the entry's direction.
void Move(GuestContext& c, Entry& e) {
  const uint32_t a = e.angle.get() & kAngleMask;
  e.x = AddWrap(e.x, MulWrap(Sine(c, a), e.speed.get()));
  e.y = AddWrap(e.y, MulWrap(Sine(c, a + 128), e.speed.get()));
}

bool OutsideX(const Entry& e) { return e.x <= kViewLeft || e.x >= kViewRight; }

// ---- thrown pieces (kinds 0 to 2) -------------------------------------------

constexpr uint32_t kBurstRecordKind = 23;
constexpr int32_t kBurstRise = 104 * kUnit;
constexpr int32_t kBurstLayerBase = 120;
constexpr uint32_t kBurstAlpha[] = {208, 128};  // below and above the piece
constexpr uint32_t kBurstSound[] = {6, 124, 60, 50};

// Two burst records of the spawn ring where the piece ends, one layer below
// and one above it; a full ring skips a record, the sound still plays.
void Burst(GuestContext& c, Entry& e) {
  CreationWords& spawn = Creation(c);
  for (uint32_t k = 0; k < 2; ++k) {
    spawn.x = e.x.get();
    spawn.y = e.y.get();
    spawn.kind = kBurstRecordKind;
    const int32_t layer = k == 0 ? e.layer - 1 : e.layer + 1;
    const uint32_t record = c.Call<uint32_t>(sym::SpawnRingRecord, kBurstRecordKind, layer);
    if (record == 0) continue;
    *gp<be<uint32_t>>(record + 144) = 0;
    *gp<be<uint32_t>>(record + 100) = 2;
    *gp<be<uint32_t>>(record + 140) = kBurstAlpha[k];
  }
  c.Call(sym::PushSoundCommandC, kBurstSound[0], kBurstSound[1], kBurstSound[2], kBurstSound[3]);
  Free(e);
}

bool HoldRunsOut(Entry& e) {
  e.hold = e.hold - 1;
  return e.hold < 0;
}

void StepThrownPiece(GuestContext& c, const Owner& o, Entry& e) {
  switch (e.phase.get()) {
    case 0:
      RideAnchor(o, e);
      if (HoldRunsOut(e)) {
        e.phase = 1;
        e.hold = 4 * Random(c, 8) + 9;
      }
      break;
    case 1:
      RideAnchor(o, e);
      if (HoldRunsOut(e)) {
        e.phase = 2;
        e.counter = MulWrap(2, e.parameter.get());
        e.hold = e.parameter.get();
      }
      break;
    case 2: {
      // Shaken loose: it jitters and is pushed out along its direction,
      // rising the faster the longer it shakes.
      RideAnchor(o, e);
      e.jitter_x = MulWrap(Random(c, 2) - 1, kUnit);
      e.jitter_y = MulWrap(Random(c, 2) - 1, kUnit);
      const uint32_t a = e.angle.get() & kAngleMask;
      const int32_t n = Random(c, 4) + 5;
      e.x = AddWrap(e.x, MulWrap(Sine(c, a), n));
      e.y = AddWrap(e.y, SubWrap(MulWrap(Sine(c, a + 128), n), MulWrap(e.speed / 4, 4096)));
      e.speed = AddWrap(e.speed, 1);
      if (e.counter != 0) e.counter = std::max(e.counter - 2, 0);
      if (HoldRunsOut(e)) {
        e.phase = 3;
        e.hold = 50;
        e.speed = e.speed / 4;
        e.ground = SubWrap(e.y, kBurstRise);
        e.layer = kBurstLayerBase;
      }
      break;
    }
    case 3:
      // Thrown up: it rises ever faster, spinning through frames 15 to 0,
      // and bursts at its burst height.
      e.y = SubWrap(e.y, MulWrap(MulWrap(3, e.speed.get()), 16384) / 10);
      e.speed = AddWrap(e.speed, 1);
      if (Countdown(e)) e.frame = (e.frame + 1) & 15;
      if (e.y <= e.ground) {
        e.phase = 4;
        Burst(c, e);
      }
      break;
    default:
      break;
  }
}

// ---- slowing pieces (kinds 3 to 8) ------------------------------------------

constexpr int32_t kSlowingTop = -40 * kUnit, kSlowingBottom = 360 * kUnit;

// The animation advance of a slowing piece by its speed: fast pieces spin
// faster; speeds 19 and 27 hold the frame.
int32_t SpinStep(int32_t v) {
  if (v >= 28) return 4;
  if (v >= 20 && v <= 26) return 2;
  if (v <= 18) return 1;
  return 0;
}

void StepSlowingPiece(GuestContext& c, Entry& e) {
  e.countdown = e.countdown - 1;
  const int32_t v0 = e.speed;
  if (e.countdown < 0 && v0 >= 11) {
    e.countdown = v0 >= 17 ? 1 : 3;
    e.speed = v0 - 2;
  }
  if (e.hold != 0) {
    e.hold = e.hold - 1;
  } else {
    e.brightness = e.brightness - kFadeStep;
    if (e.brightness < 0) {
      Free(e);
      return;
    }
  }

  const uint32_t a = e.angle.get() & kAngleMask;
  const int32_t v = e.speed;
  e.x = AddWrap(e.x, MulWrap(3, MulWrap(Sine(c, a), v) / 4));
  e.y = AddWrap(e.y, AddWrap(MulWrap(Sine(c, a + 128), v), MulWrap(v - 88, 1024)));
  e.frame = (e.frame + SpinStep(v)) & 31;
  if (e.y <= kSlowingTop || e.y >= kSlowingBottom || OutsideX(e)) Free(e);
}

// ---- emitters (kinds 9, 10, 14 and 15) ----------------------------------------

// The words +8 to +40 of the spray emitter's and the sprayer's shot block.
struct SprayBlock {
  uint8_t firing_owned_0[8];
  be<uint32_t> words[9];
  uint8_t unused_44[28];
};
XRT_CHECK_SIZE(SprayBlock, 72);

constexpr uint32_t kSprayTemplate = 0x90;

// Fires one sprayed shot with its block; the block is made zeroed, so that
// no stack contents reach the bullet.
void FireSpray(GuestContext& c, const Owner& o, int32_t x, int32_t y, int32_t fifth,
               uint32_t direction, const uint32_t (&words)[9]) {
  StackFrame frame(c.ctx, c.base, sizeof(SprayBlock));
  const gp<SprayBlock> block = frame.Alloc<SprayBlock>();
  for (uint32_t k = 0; k < 9; ++k) block->words[k] = words[k];
  c.Call(sym::FireEnemyBulletBasic, o.w->object.get(), kSprayTemplate, x, y, fifth, direction,
         block.address());
}

void Fire(GuestContext& c, const Owner& o, int32_t template_id, const Entry& e, int32_t fifth,
          uint32_t direction, uint32_t seventh, uint32_t eighth) {
  c.Call(sym::FireEnemyBullet, o.object, template_id, e.x.get(), e.y.get(), fifth, direction,
         seventh, eighth, 0u);
}
void FireChecked(GuestContext& c, const Owner& o, int32_t template_id, const Entry& e,
                 int32_t fifth, uint32_t direction, uint32_t seventh) {
  c.Call(sym::FireEnemyBulletChecked, o.object, template_id, e.x.get(), e.y.get(), fifth,
         direction, seventh);
}

// Kind 9: it turns its facing toward the target by one unit a frame, and
// its volley's pattern follows the owner's level.
void FireTurningVolley(GuestContext& c, const Owner& o, const Entry& e, uint32_t aim) {
  const bool state_set = SatellitePlayerStateSet(c);
  switch (o.w->level.get()) {
    case 0:
      FireChecked(c, o, e.parameter, e, state_set ? e.speed.get() : e.speed - 10, aim, 0);
      break;
    case 1: {
      const int32_t width = static_cast<int32_t>(e.angle.get());
      uint32_t direction = aim;
      if (width != 0) direction = aim + 2 * static_cast<uint32_t>(Random(c, width) - width / 2);
      FireChecked(c, o, e.parameter, e, e.speed, direction, 0);
      break;
    }
    case 2:
      if (state_set) {
        Fire(c, o, e.parameter, e, e.speed, e.angle, 9, 24);
      } else if (Random(c, 3) == 0) {
        Fire(c, o, e.parameter, e, e.speed - 10, e.angle, 3, 86);
      }
      break;
    default:
      break;
  }
}

void StepTurningEmitter(GuestContext& c, const Owner& o, Entry& e) {
  if (e.phase != 0) {
    if (e.phase == 1) FadeOut(e);
    return;
  }
  FadeIn(e);
  const uint32_t aim = Aim(c, o, e.x, e.y);
  e.hold = static_cast<int32_t>(
      c.Call<uint32_t>(sym::TurnAngleToward, aim, static_cast<uint32_t>(e.hold.get()), 1u));
  VolleyClock(e);
  if (VolleyDue(e)) FireTurningVolley(c, o, e, aim);
}

void StepSprayEmitter(GuestContext& c, const Owner& o, Entry& e) {
  if (e.phase != 0) {
    if (e.phase == 1) FadeOut(e);
    return;
  }
  FadeIn(e);
  VolleyClock(e);
  if (!VolleyDue(e)) return;
  const int32_t speed = static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get());
  const uint32_t aim = Aim(c, o, e.x, e.y);
  const uint32_t spread = 252 + static_cast<uint32_t>(Random(c, 8));
  FireSpray(c, o, e.x, e.y, -speed, aim, {1, 3, 3, spread, 0, 1, 16, 2, 2});
}

void FireVolley(GuestContext& c, const Owner& o, const Entry& e) {
  const bool state_set = SatellitePlayerStateSet(c);
  switch (o.w->level.get()) {
    case 0:
      if (state_set) {
        Fire(c, o, 18, e, -6, Aim(c, o, e.x, e.y), 3, 8);
      } else {
        Fire(c, o, 18, e, -9, Aim(c, o, e.x, e.y), 2, 4);
      }
      break;
    case 1:
      Fire(c, o, 18, e, -16, e.angle, 5, 32);
      break;
    case 2:
      Fire(c, o, e.parameter, e, e.speed, e.angle, state_set ? 7 : 5, state_set ? 32 : 48);
      break;
    default:
      break;
  }
}

// The ring emitter's level-1 and level-2 ring starts at the nearest of 32
// directions to the target.
constexpr uint32_t kRingDirections = 0x1F0;

void FireRing(GuestContext& c, const Owner& o, const Entry& e) {
  switch (o.w->level.get()) {
    case 0:
      FireChecked(c, o, 18, e, SatellitePlayerStateSet(c) ? 0 : -10, e.angle, 0);
      break;
    case 1:
    case 2:
      FireChecked(c, o, 18, e, -28, (Aim(c, o, e.x, e.y) + 8) & kRingDirections, 3);
      break;
    default:
      break;
  }
}

// Kinds 14 and 15: fade in, fire the one volley, fade out.
void StepVolleyEmitter(GuestContext& c, const Owner& o, Entry& e,
                       void (*volley)(GuestContext&, const Owner&, const Entry&)) {
  if (e.phase != 0) {
    if (e.phase == 1) FadeOut(e);
    return;
  }
  FadeIn(e);
  VolleyClock(e);
  if (VolleyDue(e)) volley(c, o, e);
}

// ---- beam, sprayer, slots, hovering and straight pieces ---------------------

constexpr int32_t kBeamFull = 47;
constexpr int32_t kBeamLength = 32;
constexpr int32_t kBeamTargetX = 120 * kUnit, kBeamTargetY = 120 * kUnit;
constexpr int32_t kBeamRise = 64 * kUnit;

// The direction from the owner's point (raised by `rise`) to the target's
// point on its layer.
uint32_t BeamDirection(GuestContext& c, const Owner& o, int32_t rise) {
  const GameBlock block = GameBlock::Current(c);
  const int32_t tx = SubWrap(kBeamTargetX, block.layer_x_offset(o.w->target.get()));
  return c.Call<uint32_t>(sym::AngleStep, tx, kBeamTargetY, o.w->x.get(), SubWrap(o.w->y, rise)) &
         0xFFFF;
}

void StepBeam(GuestContext& c, const Owner& o, Entry& e) {
  switch (e.phase.get()) {
    case 0:
      RideAnchor(o, e);
      VolleyClock(e, 2);
      if (e.frame >= kBeamFull) {
        e.reload = 0;
        e.countdown = 0;
        e.frame = kBeamFull;
        e.phase = 1;
        e.angle = BeamDirection(c, o, 0);
      }
      break;
    case 1: {
      const uint32_t direction = BeamDirection(c, o, kBeamRise);
      e.angle = c.Call<uint32_t>(sym::TurnAngleToward, direction, e.angle.get(), 2u);
      e.parameter = std::min(e.parameter + 1, kBeamLength);
      if (o.area->hold_switch == 0) e.phase = 2;
      break;
    }
    case 2:
      if (Countdown(e)) {
        e.parameter = e.parameter - 1;
        if (e.parameter <= 0) {
          e.parameter = 0;
          Free(e);
        }
      }
      break;
    default:
      break;
  }
}

constexpr int32_t kSprayerFireBelow = 96;

void StepSprayer(GuestContext& c, const Owner& o, Entry& e) {
  if (e.phase != 0) return;
  e.brightness = e.brightness - 16;
  if (e.brightness < 0) {
    e.brightness = 0;
    Free(e);
  }
  e.frame = std::max(e.frame - 1, 0);
  if (e.brightness >= kSprayerFireBelow) return;
  if (!Countdown(e)) return;
  const int32_t px = AddWrap(e.x, MulWrap(Random(c, 8) - 4, kUnit));
  const int32_t py = AddWrap(e.y, MulWrap(Random(c, 8) - 4, kUnit));
  const uint32_t aim = Aim(c, o, px, py);
  const int32_t fifth = Random(c, 8) - 36;
  const uint32_t direction = aim + static_cast<uint32_t>(Random(c, 80)) - 40;
  FireSpray(c, o, px, py, fifth, direction, {0, 2, 2, 256, 0, 1, 16, 5, 5});
}

constexpr int32_t kSlotTop = 120 * kUnit, kSlotBottom = 360 * kUnit;
constexpr int32_t kSlotGrowStep = 8, kSlotLargest = 1025, kSlotSmallest = 768;

void StepSlot(GuestContext& c, const Owner& o, Entry& e) {
  // The view's drift is already added. An entry names one of the two
  // slots; a slot number from elsewhere would reach past them, so such an
  // entry moves but touches no slot.
  const uint32_t s = static_cast<uint32_t>(e.parameter.get());
  const bool slot_valid = s < kSatelliteSlots;
  const uint32_t a = e.angle.get() & kAngleMask;
  e.x = AddWrap(e.x, MulWrap(Sine(c, a), e.speed.get()));
  e.y = AddWrap(e.y, MulWrap(Sine(c, a + 128), e.speed.get()));
  if (slot_valid) {
    SatelliteArea& area = *o.area;
    area.slot_position[s][0] = e.x.get();
    area.slot_position[s][1] = e.y.get();
    area.slot_spin[s] = (area.slot_spin[s].get() + 1) & kAngleMask;
    if (e.phase == 0) {
      area.slot_size[s] = AddWrap(area.slot_size[s], kSlotGrowStep);
      if (area.slot_size[s] >= kSlotLargest) e.phase = 1;
    } else if (e.phase == 1) {
      area.slot_size[s] = SubWrap(area.slot_size[s], kSlotGrowStep);
      if (area.slot_size[s] < kSlotSmallest) e.phase = 0;
    }
  }
  if (e.y <= kSlotTop || e.y >= kSlotBottom || OutsideX(e)) {
    Free(e);
    if (slot_valid) o.area->slot_live[s] = 0;
  }
}

constexpr int32_t kHoverBright = 160, kHoverStart = 128;
constexpr int32_t kHoverLoopFrom = 39;

void StepHoveringPiece(GuestContext& c, const Owner& o, Entry& e) {
  RideAnchor(o, e);
  e.x = AddWrap(e.x, Drift(c));
  switch (e.phase.get()) {
    case 0:
      e.brightness = std::max(e.brightness - 1, 0);
      if (Countdown(e)) {
        e.frame = e.frame - 1;
        if (e.frame <= 0) {
          e.phase = 1;
          e.reload = 1;
          e.brightness = kHoverStart;
          e.frame = 0;
        }
      }
      break;
    case 1:
      e.brightness = std::min(e.brightness + 1, kHoverBright);
      VolleyClock(e);
      if (e.frame >= kBeamFull) {
        e.phase = 2;
        e.reload = 0;
        e.countdown = 0;
      }
      break;
    case 2:
      e.brightness = std::min(e.brightness + 1, kHoverBright);
      VolleyClock(e);
      if (e.frame >= kBeamFull) e.frame = kHoverLoopFrom;
      break;
    case 3:
      e.brightness = e.brightness - 1;
      if (e.brightness <= 0) {
        e.brightness = 0;
        Free(e);
      }
      e.frame = std::max(e.frame - 1, 0);
      break;
    default:
      break;
  }
  if (o.area->withdraw_switch != 0) e.phase = 3;
}

constexpr int32_t kStraightTop = -40 * kUnit, kStraightBottom = 392 * kUnit;

void StepStraightMover(GuestContext& c, Entry& e) {
  Move(c, e);
  e.x = AddWrap(e.x, Drift(c));
  if (e.y <= kStraightTop || e.y >= kStraightBottom || OutsideX(e)) Free(e);
}

// ---- the step ---------------------------------------------------------------

void StepEntry(GuestContext& c, const Owner& o, Entry& e) {
  const uint32_t kind = e.kind.get();
  // Thrown pieces and the kinds 9 to 15 move with the view first.
  if (kind <= 2 || (kind >= 9 && kind <= 15)) e.x = AddWrap(e.x, Drift(c));
  switch (kind) {
    case 0: case 1: case 2: StepThrownPiece(c, o, e); break;
    case 3: case 4: case 5: case 6: case 7: case 8: StepSlowingPiece(c, e); break;
    case 9: StepTurningEmitter(c, o, e); break;
    case 10: StepSprayEmitter(c, o, e); break;
    case 11: StepBeam(c, o, e); break;
    case 12: StepSprayer(c, o, e); break;
    case 13: StepSlot(c, o, e); break;
    case 14: StepVolleyEmitter(c, o, e, FireVolley); break;
    case 15: StepVolleyEmitter(c, o, e, FireRing); break;
    case 16: StepHoveringPiece(c, o, e); break;
    case 17: StepStraightMover(c, e); break;
    default: break;
  }
}

void StepSatellites(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SatelliteOwnerWork> w = SatelliteOwnerOf(object);
  const Owner o{object, w, SatelliteAreaOf(w)};
  for (Entry& e : o.area->entries) {
    if (e.state != 1 || e.kind >= kSatelliteKinds) continue;
    StepEntry(c, o, e);
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StepSatellites, StepSatellites);

}  // namespace orvane::module::satellite_step
