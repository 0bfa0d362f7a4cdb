#pragma once
// What the volley steps of enemy type 1a-10 share: the sweeping twin
// volleys, the random pair volleys, the spoke rings, the fan bursts and the
// mirrored spirals. Each is a starter and a worker on the 30-record pool of
// the enemy's task manager; they fire from the gun points the enemy's draw
// task keeps in its work area, and they read the player-state byte afresh
// wherever a value depends on it.

#include <cstdint>

#include "generated/module/composites/group1a_gun_points.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// One run of a volley step: the owner, its work area and the task.
struct Type1a10Volley {
  GuestContext& c;
  gp<ObjectRecord> owner;
  const TaskRun& run;
  Type1a10Work& work;

  // The player-state byte: clear, the patterns are thinned out.
  bool full() const { return PlayerStateSet(c); }
  // `full_value` with the byte set, `thinned` with it clear.
  int32_t Pick(int32_t full_value, int32_t thinned) const { return full() ? full_value : thinned; }

  FiringPoint Shot() const { return ShotPoint(work); }

  // The heading from `p` toward the target player (256 with none in play).
  int32_t Aim(const FiringPoint& p) const { return AimFromGunPoint(c, owner, p); }
  // A draw of 0..n from the module's generator.
  int32_t Random(uint32_t n) const { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

  // The firing family, with the words each one stores into the bullet
  // named by the bullet field they fill (p18 is the word at +18 ...).
  void Fire(int32_t kind, const FiringPoint& p, int32_t speed, int32_t direction, int32_t p18, int32_t p20,
            int32_t p16) const {
    c.Call(sym::FireEnemyBullet, owner.address(), kind, p.x, p.y, speed, direction, p18, p20, p16);
  }
  void FireChecked(int32_t kind, const FiringPoint& p, int32_t speed, int32_t direction, int32_t p16) const {
    c.Call(sym::FireEnemyBulletChecked, owner.address(), kind, p.x, p.y, speed, direction, p16);
  }
  void FireAlt(int32_t kind, const FiringPoint& p, int32_t speed, int32_t direction, int32_t p22, int32_t p24,
               int32_t p18, int32_t p20, int32_t p16) const {
    c.Call(sym::FireEnemyBulletAlt, owner.address(), kind, p.x, p.y, speed, direction, p22, p24, p18, p20, p16);
  }
  void FireWinding(int32_t kind, const FiringPoint& p, int32_t speed, int32_t direction, int32_t p18, int32_t p20,
                   int32_t p26, int32_t p28, int32_t p16) const {
    c.Call(sym::FireEnemyBulletVariant6, owner.address(), kind, p.x, p.y, speed, direction, p18, p20, p26, p28, p16);
  }
  // A bullet whose template carries three words of its own (w8, w12, w16).
  void FireTemplated(int32_t kind, const FiringPoint& p, int32_t speed, int32_t direction, int32_t p18,
                     int32_t p20, int32_t w8, int32_t w12, int32_t w16) const {
    c.Call(sym::FireEnemyBulletVariant7, owner.address(), kind, p.x, p.y, speed, direction, p18, p20, w8, w12, w16);
  }

  // Starts one of the enemy's part animations on its 20-record pool; the
  // handle isn't kept.
  void StartPartAnimation(CodeSymbol starter) const { orvane::module::StartPartAnimation(c, run.manager(), starter); }
  // The enemy's linked part takes hits again (its hit entry is enabled).
  void EnableLinkedPart() const { ArmLinkedHitEntry(work); }
};

// The starter of a volley step: takes the block, lets `fill` write it and
// switches to `worker`. Without task memory the task ends before anything
// is written or drawn.
template <typename Block, typename Fill>
uint32_t StartType1a10Volley(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, CodeSymbol worker,
                             Fill&& fill) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return StartWorker<Block>(run, worker, [&](gp<Block> b) {
    Type1a10Volley v{c, owner, run, *Type1a10WorkOf(owner)};
    fill(v, *b);
  });
}

// The worker of a volley step: one frame of `step` over its block. Workers
// that ask for their block by its size (`by_size`) get the same block as
// those that pass 0. Without a block the task ends.
template <typename Block, typename Step>
uint32_t RunType1a10Volley(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, bool by_size,
                           Step&& step) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<Block> block = by_size ? run.Take<Block>() : run.Resume<Block>();
  if (!block) return run.End();
  Type1a10Volley v{c, owner, run, *Type1a10WorkOf(owner)};
  return step(v, *block);
}

// `value + step`, at most `cap`; `value - step`, at least `floor`.
inline int32_t RaiseCapped(int32_t value, int32_t step, int32_t cap) {
  const int32_t v = xrt::kit::AddWrap(value, step);
  return v > cap ? cap : v;
}
inline int32_t LowerFloored(int32_t value, int32_t step, int32_t floor) {
  const int32_t v = xrt::kit::SubWrap(value, step);
  return v < floor ? floor : v;
}

}  // namespace orvane::module
