// The routines a few turret classes share: the release routine that takes
// down the class's attached sprite and gives back its hit entry, and the
// alternate-motion routines that fire along the turret's own angle in
// bursts while the turret is inside the firing area and away from both
// players, with the single shot they fire through.
#include "generated/module/enemies/directed_fire.h"

#include <cstdint>
#include <span>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_overlays.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// The words of the turret classes' work areas that these routines use.
struct DirectedFireWork {
  uint8_t class_owned_0[12];
  be<int32_t> muzzle_x, muzzle_y;  // 16.16
  uint8_t class_owned_20[8];
  be<uint32_t> fire_angle;
  uint8_t class_owned_32[20];
  be<int32_t> shot_countdown;
  uint8_t class_owned_56[4];
  be<int32_t> burst_left;
  be<int32_t> burst_length;  // shots per burst less one
  be<uint32_t> fire_disabled;
  uint8_t class_owned_72[36];
  be<uint32_t> hit_entry;
  be<uint32_t> sprite_serial;  // the attached sprite's serial, 0 for none
};
XRT_CHECK_OFFSET(DirectedFireWork, muzzle_x, 12);
XRT_CHECK_OFFSET(DirectedFireWork, fire_angle, 28);
XRT_CHECK_OFFSET(DirectedFireWork, shot_countdown, 52);
XRT_CHECK_OFFSET(DirectedFireWork, burst_left, 60);
XRT_CHECK_OFFSET(DirectedFireWork, fire_disabled, 68);
XRT_CHECK_OFFSET(DirectedFireWork, hit_entry, 108);
XRT_CHECK_OFFSET(DirectedFireWork, sprite_serial, 112);

constexpr int32_t kDirectedLowestShotY = 160 * kUnit;
constexpr uint32_t kDirectedShotRecordSize = 72;
constexpr uint32_t kDirectedSpecialPhase = 2;
constexpr int32_t kDirectedShotGap = 5, kDirectedShotGapLow = 69;
constexpr int32_t kDirectedPause = 56, kDirectedPauseLow = 64;

gp<DirectedFireWork> DirectedFireWorkOf(gp<ObjectRecord> object) { return gp<DirectedFireWork>(object->work_address); }

// Only the base build reads the player-state byte; the others fire as for a
// byte that is set.
bool DirectedPlayerStateSet(const GuestContext& c) { return !PlayerStateHoldsFire(c); }

// The pause before a burst: shorter as the level rises, longer while the
// player-state byte is clear.
int32_t DirectedBurstPause(const GuestContext& c) {
  const uint32_t level = Word(c, sym::StageLevelWord);
  const auto pause = SubWrap(kDirectedPause, static_cast<int32_t>(MulWrap(3u, level) >> 4));
  return DirectedPlayerStateSet(c) ? pause : AddWrap(pause, kDirectedPauseLow);
}

// One shot of a burst: kind and speed word.
struct DirectedShot {
  uint32_t kind;
  int32_t speed;
};
// A play mode's burst: its shots and the angle they take of the turret's
// (kept, or snapped to the nearest of 16, 32 or 64 directions), as most
// libraries snap it and where the heading enemies aim finely.
struct DirectedMode {
  std::span<const DirectedShot> shots;
  AimSnap snap, fine_snap;
};
constexpr DirectedShot kMode0Shots[] = {{18, 4}};
constexpr DirectedShot kMode1Shots[] = {{18, -8}};
constexpr DirectedShot kMode2Shots[] = {{17, -8}, {18, -6}};
constexpr DirectedMode kMode0 = {kMode0Shots, kAimKept, kAimKept};
constexpr DirectedMode kMode1 = {kMode1Shots, kAim16Ways, kAim32Ways};
constexpr DirectedMode kMode2 = {kMode2Shots, kAim32Ways, kAim64Ways};

template <const DirectedMode& kMode>
void DirectedFire(GuestContext& c, gp<ObjectRecord> object) {
  DirectedFireWork& w = *DirectedFireWorkOf(object);
  if (w.fire_disabled != 0) return;
  if (gp<HitEntry>(w.hit_entry)->enabled == 0) return;
  if (Word(c, sym::SpecialPhaseWord) == kDirectedSpecialPhase || Word(c, sym::ShotHoldWordB) != 0) {
    w.burst_left = w.burst_length.get();
    w.shot_countdown = DirectedBurstPause(c);
    return;
  }
  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown >= 0) return;
  w.shot_countdown = DirectedPlayerStateSet(c) ? kDirectedShotGap : kDirectedShotGapLow;
  const int32_t x = w.muzzle_x, y = w.muzzle_y;
  if (c.Call<uint32_t>(sym::IsInsideFiringArea, x, y) == 1 && c.Call<uint32_t>(sym::IsClearOfPlayers, x, y) == 1) {
    const uint32_t angle = SnapAim(w.fire_angle.get(), Build().heading_enemies_fine_aim ? kMode.fine_snap : kMode.snap);
    for (const DirectedShot& shot : kMode.shots) {
      c.Call(sym::FireSimpleShot, object, shot.kind, x, y, shot.speed, angle);
    }
  }
  w.burst_left = SubWrap(w.burst_left, 1);
  if (w.burst_left < 0) {
    w.burst_left = w.burst_length.get();
    w.shot_countdown = DirectedBurstPause(c);
  }
}

}  // namespace

void ReleaseHitGroupAndSprite(GuestContext& c, gp<ObjectRecord> object) {
  const DirectedFireWork& w = *DirectedFireWorkOf(object);
  if (const uint32_t serial = w.sprite_serial; serial != 0) EndObjectOverlays(object, serial);
  // With the release queue full the entry is switched off where it stands.
  RetireHitEntry(c, gp<HitEntry>(w.hit_entry));
}

void FireSimpleShot(GuestContext& c, gp<ObjectRecord> shooter, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                    uint32_t angle) {
  if (Word(c, sym::NoFireTimer) != 0) return;
  if (!DirectedPlayerStateSet(c) && y < kDirectedLowestShotY) return;
  const uint32_t bullet = c.Call<uint32_t>(sym::AllocBullet, kind & 0xFF, x, y,
                                           static_cast<int32_t>(static_cast<int16_t>(speed)), angle & 0xFFFF);
  // The shot record goes out zeroed but for its shooter word.
  StackFrame frame(c.ctx, c.base, kDirectedShotRecordSize);
  const gp<be<uint32_t>> record = frame.Alloc<be<uint32_t>>(kDirectedShotRecordSize / 4);
  record[0] = shooter.address();
  c.Call<uint32_t>(sym::CopyBulletTemplate, bullet, record.address());
}

XRT_GUEST_ROUTINE(sym::ReleaseHitGroupAndSprite, ReleaseHitGroupAndSprite);
XRT_GUEST_ROUTINE(sym::ReleaseHitGroupAndSpriteB, ReleaseHitGroupAndSprite);
XRT_GUEST_ROUTINE(sym::ReleaseHitGroupAndSpriteC, ReleaseHitGroupAndSprite);
XRT_GUEST_ROUTINE(sym::FireSimpleShot, FireSimpleShot);
XRT_GUEST_ROUTINE(sym::DirectedFireMode0, DirectedFire<kMode0>);
XRT_GUEST_ROUTINE(sym::DirectedFireMode1, DirectedFire<kMode1>);
XRT_GUEST_ROUTINE(sym::DirectedFireMode2, DirectedFire<kMode2>);

}  // namespace orvane::module
