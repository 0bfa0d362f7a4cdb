// The common build's ring tower: set up as the base build sets it up with
// the player-state byte set (keeping, besides, the values of its inline
// draws and a few words the base build leaves 0), and fired the same way,
// but its rings are taken
// straight from the bullet pool. The no-fire word is read once per ring and
// holds back the whole ring; the countdowns and the ring angles go on as if
// it had fired. The fourth character's modules fire the main ring wherever
// the tower is, the others only once it has come low enough.
#include <cstdint>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/ring_tower.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ring_tower_common {

enum Phase : int32_t { kStart = 0, kUnfolding = 1, kFiring = 2 };

// A mode's main ring: the y at or below which the damage lock falls, the
// line that y + 0x400000 must reach for the ring to fire, the bullet, the
// shots and their spacing, the speed word.
struct MainRing {
  int32_t unlock_y, line;
  uint32_t kind, shots, spacing;
  int32_t speed;
};
constexpr MainRing kMainRings[] = {
    {0x1180000, 0xA00000, 46, 5, 102, -3},
    {0xF00000, 0x900000, 59, 12, 42, -8},
    {0xF00000, 0x700000, 59, 16, 32, -8},
};
constexpr int32_t kLineLift = 0x400000;

// Mode 2's counter-rotating second ring, below the tower's centre.
constexpr uint32_t kSecondKind = 50, kSecondShots = 16, kSecondSpacing = 32;
constexpr int32_t kSecondSpeed = -16;
constexpr int32_t kSecondDrop = 0x400000;
constexpr int16_t kSecondLayerWord = 1;

// Mode 0 adds to the two load counters every frame.
constexpr uint32_t kLoadStep = 1000;

bool FireHeld(const GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }

// One bullet of a ring: the pool's entry, filled from the ring's template
// (only its owner set); a full pool gives none and the ring goes on.
uint32_t TakeRingBullet(GuestContext& c, gp<BulletTemplate> shot, uint32_t kind, int32_t x, int32_t y,
                        int32_t speed, uint32_t angle) {
  const uint32_t bullet = c.Call<uint32_t>(sym::AllocBullet, kind & 0xFF, x, y,
                                           static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(speed))),
                                           angle);
  if (bullet != 0) c.Call(sym::CopyBulletTemplate, bullet, shot.address());
  return bullet;
}

// The ring's template, zeroed whole, with the tower as the owner.
gp<BulletTemplate> RingTemplate(StackFrame& frame, gp<ObjectRecord> object) {
  const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
  shot->owner = object.address();
  return shot;
}

template <uint32_t kMode>
void FireMainRing(GuestContext& c, gp<ObjectRecord> object, gp<RingTowerWork> w) {
  const MainRing& r = kMainRings[kMode];
  if (!FireHeld(c)) {
    StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> shot = RingTemplate(frame, object);
    uint32_t a = static_cast<uint32_t>(w->ring_angle.get()) & kAngleMask;
    for (uint32_t i = 0; i < r.shots; ++i) {
      const int32_t x = AddWrap(w->pos_x.get(), MulWrap(Sine(c, a), 128));
      const int32_t y = AddWrap(w->pos_y.get(), MulWrap(AddWrap(Sine(c, a + 128), 0x8000), 128));
      TakeRingBullet(c, shot, r.kind, x, y, r.speed, a);
      a = (a + r.spacing) & kAngleMask;
    }
  }
  w->ring_angle = AddWrap(w->ring_angle.get(), w->ring_step.get()) & static_cast<int32_t>(kAngleMask);
}

void FireSecondRing(GuestContext& c, gp<ObjectRecord> object, gp<RingTowerWork> w) {
  if (!FireHeld(c)) {
    StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> shot = RingTemplate(frame, object);
    uint32_t b = static_cast<uint32_t>(w->second_angle.get()) & kAngleMask;
    for (uint32_t i = 0; i < kSecondShots; ++i) {
      const int32_t x = AddWrap(w->pos_x.get(), MulWrap(Sine(c, b), 256));
      const int32_t y = AddWrap(AddWrap(w->pos_y.get(), MulWrap(Sine(c, b + 128), 256)), kSecondDrop);
      const gp<BulletRequest> bullet(TakeRingBullet(c, shot, kSecondKind, x, y, kSecondSpeed, b));
      if (bullet) bullet->layer_offset = kSecondLayerWord;
      b = (b - kSecondSpacing) & kAngleMask;
    }
  }
  w->second_angle = AddWrap(w->second_angle.get(), w->second_step.get()) & static_cast<int32_t>(kAngleMask);
}

template <uint32_t kMode>
void Attack(GuestContext& c, gp<ObjectRecord> object) {
  const gp<RingTowerWork> w = RingTowerOf(object);
  const MainRing& r = kMainRings[kMode];
  if (kMode == 0) {
    for (const DataSymbol load : {sym::ChainModeCounter, sym::ArrivalMarkerCounter}) {
      be<uint32_t>& word = Word(c, load);
      word = word.get() + kLoadStep;
    }
  }
  if (w->pos_y.get() <= r.unlock_y) w->damage_lock = 0;

  switch (w->phase.get()) {
    case kStart:
      w->unfold = kRingTowerFirstSegment;
      w->phase = kUnfolding;
      return;
    case kUnfolding:
      if (w->unfold.get() == kRingTowerUnfolded) {
        w->aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w->pos_x.get(), w->pos_y.get());
        w->phase = kFiring;
      }
      return;
    case kFiring:
      break;
    default:
      return;
  }
  if (w->firing.get() == 0) return;

  w->ring_countdown = SubWrap(w->ring_countdown.get(), 1);
  if (w->ring_countdown.get() < 0) {
    w->ring_countdown = w->ring_interval.get();
    if (!Build().ring_tower_common.ring_waits_for_line || AddWrap(w->pos_y.get(), kLineLift) >= r.line) {
      FireMainRing<kMode>(c, object, w);
    }
  }
  if (kMode == 2) {
    w->second_countdown = SubWrap(w->second_countdown.get(), 1);
    if (w->second_countdown.get() < 0) {
      w->second_countdown = w->second_interval.get();
      FireSecondRing(c, object, w);
    }
  }
}

}  // namespace ring_tower_common
}  // namespace

void CommonRingTowerInit(GuestContext& c, gp<ObjectRecord> object) { SetUpRingTower(c, object, true); }
void CommonRingTowerAttackMode0(GuestContext& c, gp<ObjectRecord> object) {
  ring_tower_common::Attack<0>(c, object);
}
void CommonRingTowerAttackMode1(GuestContext& c, gp<ObjectRecord> object) {
  ring_tower_common::Attack<1>(c, object);
}
void CommonRingTowerAttackMode2(GuestContext& c, gp<ObjectRecord> object) {
  ring_tower_common::Attack<2>(c, object);
}

}  // namespace orvane::module
