/*
 * Fires bullets from given points for an enemy's attack steps, with small helpers for aiming, part
 * animations and hit entries. The two gated shots test their conditions first, then hand over to
 * TakePoolBullet, which allocates an entry and copies a template into it. No state is kept here
 * between calls.
 */
#include "generated/module/composites/group1a_gun_points.h"

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module {

int32_t AimFromGunPoint(GuestContext& c, gp<ObjectRecord> owner, FiringPoint at) {
  return static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
}

void TakePoolBullet(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                    int32_t direction) {
  // Kind is cut to 8 bits and direction to 16, while speed keeps its sign: speed -26 stays -26,
  // but direction -4 goes in as 0xFFFC.
  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, at.x, at.y,
                       static_cast<int32_t>(static_cast<int16_t>(speed)), static_cast<uint32_t>(direction) & 0xFFFF);
  // Without an entry there is nothing to copy a template into, so the shot is dropped and the
  // caller isn't told.
  if (entry == 0) return;
  // The template lives in a zeroed frame: only its owner word is the shot's
  // own, so no stale stack bytes reach the bullet.
  WithParameterBlock(
      c, sizeof(BulletTemplate),
      [&](gp<be<int32_t>> words) { gp<BulletTemplate>(words.address())->owner = owner.address(); },
      [&](gp<be<int32_t>> words) { return c.Call<uint32_t>(sym::CopyBulletTemplate, entry, words.address()); });
}

void FireGunPointPoolShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                          int32_t direction) {
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  if (!FiresAtHeight(PlayerStateSet(c), at.y)) return;
  TakePoolBullet(c, owner, kind, at, speed, direction);
}

void FireCommonPoolShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                        int32_t direction) {
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  TakePoolBullet(c, owner, kind, at, speed, direction);
}

void StartPartAnimation(GuestContext& c, uint32_t manager, CodeSymbol starter) {
  c.Call<uint32_t>(sym::StartTask20, manager, c.Address(starter), 0u);
}

// The work area can be const because the write lands in the linked entry.
void ArmLinkedHitEntry(const Type1a10Work& w) {
  const gp<HitEntry> linked(w.part.entry.get());
  if (linked) linked->enabled = 1;
}

}  // namespace orvane::module
