// The segmented neck unit's head guns, one by the game's mode: mode 0 fires
// single shots once the first sweep is over and the gun has armed; modes 1
// and 2 fire volleys from the moment the body is low enough and launch
// listed objects from the head while it can be hit.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/emitter_unit.h"
#include "generated/module/enemies/neck_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/direct_shot_steps.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/phase_cycles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr int32_t kNeckMuzzle = 5 * 128;
constexpr int32_t kNeckVolleyDrop = 16;  // pixels below the head point
// The lowest point from which the mode-0 gun fires, and the base heights
// above which the guns hold fire.
constexpr int32_t kNeckLowestShot = 0x1B80000;
constexpr int32_t kNeckGunY = 0x640000;
constexpr int32_t kNeckVolleyYLong = 0x440000;
constexpr uint32_t kNeckLaunchKind = 69;
constexpr uint32_t kNeckLaunchSpeed = 64;

// A volley's speed and two bullet parameters.
struct NeckVolley {
  int32_t speed;
  uint32_t a, b;
};
constexpr NeckVolley kNeckVolleyMode1{-8, 12, 32};
// Mode 2 by the player-state byte (hard: set) and the facing.
constexpr NeckVolley kNeckVolleyHardMirrored{-20, 15, 32};
constexpr NeckVolley kNeckVolleyHard{-15, 17, 28};
constexpr NeckVolley kNeckVolleySoftMirrored{-20, 5, 64};
constexpr NeckVolley kNeckVolleySoft{-15, 7, 60};

// The start-parameter block of a launched object.
struct NeckLaunchBlock {
  uint8_t unused_0[12];
  be<uint32_t> speed;
  be<uint32_t> heading;
  be<int32_t> number;    // the launches before it
  be<uint32_t> launcher; // the object record
  uint8_t unused_28[16];
};
XRT_CHECK_OFFSET(NeckLaunchBlock, launcher, 24);
XRT_CHECK_SIZE(NeckLaunchBlock, 44);

struct NeckMuzzle {
  int32_t x, y;
};
// The muzzle `drop` pixels below the head point, out along angle `a`.
NeckMuzzle NeckMuzzleAt(GuestContext& c, gp<NeckWork> w, int32_t a, int32_t drop) {
  const NeckPoint head = NeckHeadPoint(c, w);
  return {AddWrap(MulWrap(head.x, kUnit), MulWrap(kNeckMuzzle, Sine(c, static_cast<uint32_t>(a)))),
          AddWrap(MulWrap(AddWrap(head.y, drop), kUnit), MulWrap(kNeckMuzzle, Sine(c, static_cast<uint32_t>(a) + 128)))};
}

bool NeckHard(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

// The volleys and launches of modes 1 and 2.
void FireNeckVolleyGun(GuestContext& c, gp<ObjectRecord> o, const NeckVolley& volley) {
  const gp<NeckWork> w = NeckWorkOf(o);
  const int32_t lowest = w->long_body() ? kNeckVolleyYLong : kNeckGunY;
  if (w->pos_y.get() < lowest || w->defeated.get() != 0) return;

  if (RunsOut(w->volley_timer, w->volley_period)) {
    const int32_t a = static_cast<int32_t>(static_cast<uint32_t>(w->head_angle.get()) & kAngleMask);
    const NeckMuzzle m = NeckMuzzleAt(c, w, a, kNeckVolleyDrop);
    c.Call(sym::FireEnemyBullet, o, kNeckBulletKind, m.x, m.y, volley.speed, w->head_angle.get(), volley.a,
           volley.b, 0u);
  }

  if (w->vulnerable.get() == 0 || !RunsOut(w->launch_timer, w->launch_period)) return;
  // The launch exaggerates the head's turn from the middle of its range by half.
  const int32_t head = w->head_angle;
  const int32_t off = SubWrap(head, w->long_body() ? 192 : 320);
  const int32_t b = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(head, off / 2)) & kAngleMask);
  const NeckMuzzle m = NeckMuzzleAt(c, w, b, 0);
  StackFrame frame(c.ctx, c.base, sizeof(NeckLaunchBlock));
  const gp<NeckLaunchBlock> block = frame.Alloc<NeckLaunchBlock>();
  block->speed = kNeckLaunchSpeed;
  block->heading = static_cast<uint32_t>(b);
  block->number = w->launch_count.get();
  block->launcher = o.address();
  c.Call<uint32_t>(sym::StartListedObject, kNeckLaunchKind, m.x, m.y, block);
  w->launch_count = AddWrap(w->launch_count, 1);
}

}  // namespace

void Unit28_201HeadGunMode0(GuestContext& c, gp<ObjectRecord> o) {
  const gp<NeckWork> w = NeckWorkOf(o);
  if (w->vulnerable.get() != 0 && w->gun_armed.get() == 0) {
    w->arm_delay = SubWrap(w->arm_delay, 1);
    if (w->arm_delay.get() < 1) {
      w->arm_delay = 0;
      w->gun_armed = 1;
    }
  }
  if (w->defeated.get() != 0 || w->pos_y.get() < kNeckGunY || w->phase.get() == kNeckFirstSweep ||
      w->gun_armed.get() == 0) {
    return;
  }
  if (!RunsOut(w->shot_timer, w->shot_period)) return;
  const int32_t a = static_cast<int32_t>(static_cast<uint32_t>(w->head_angle.get()) & kAngleMask);
  const NeckMuzzle m = NeckMuzzleAt(c, w, a, 0);
  // Too low a muzzle skips the shot, after the reload.
  if (m.y > kNeckLowestShot) return;
  const int32_t shots = w->shot_count;
  c.Call(sym::FireEnemyBullet, o, kNeckBulletKind, m.x, m.y, NeckHard(c) ? 8 : -20, w->head_angle.get(), shots,
         MulWrap(2, AddWrap(shots, 8)), 0u);
  w->shot_count = AddWrap(shots, 1);
}

void Unit28_201HeadGunMode1(GuestContext& c, gp<ObjectRecord> o) { FireNeckVolleyGun(c, o, kNeckVolleyMode1); }

void Unit28_201HeadGunMode2(GuestContext& c, gp<ObjectRecord> o) {
  const bool mirrored = NeckWorkOf(o)->facing.get() < 0;
  if (NeckHard(c)) {
    FireNeckVolleyGun(c, o, mirrored ? kNeckVolleyHardMirrored : kNeckVolleyHard);
  } else {
    FireNeckVolleyGun(c, o, mirrored ? kNeckVolleySoftMirrored : kNeckVolleySoft);
  }
}

// The libraries that carry the common build's shot step fire it in the
// mode-0 head gun's place: straight from the pool, whatever the player-state
// byte.
ORVANE_ROUTINE_VERSIONS(sym::Unit28_201_HeadGunMode0, &BuildDescriptor::unit_shot_step, &Unit28_201HeadGunMode0,
                        &UnitShotStep);
XRT_GUEST_ROUTINE(sym::Unit28_201_HeadGunMode1, Unit28_201HeadGunMode1);
// The first character's normal module runs its emitter unit's frame in the
// mode-2 head gun's place.
ORVANE_ROUTINE_VERSIONS(sym::Unit28_201_HeadGunMode2, &BuildDescriptor::slot_status, &Unit28_201HeadGunMode2,
                        &RunEmitterUnitStep);

}  // namespace orvane::module
