// The group-5 composite enemy's spray workers as the common build carries
// them: the wobble spray (two guns closing in on a slowly tracked aim,
// their angle pairs opened and closed by a sine wobble, every shot also
// left in the enemy's ring of records) and the double-fan lattice (an
// aimed lattice a shot, two wide fans every second shot).
#include "generated/module/composites/group5_sprays.h"

#include <algorithm>
#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace group5_sprays {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// Both sprays fire from above the attack origin: the wobble guns 88 pixels
// up and 48 to either side, the lattice muzzle 68 up.
constexpr int32_t kWobbleRise = 0x580000, kWobbleGunSide = 0x300000;
constexpr int32_t kLatticeRise = 0x440000;

struct WobbleSprayBlock {
  be<int32_t> ring_word;     // +0: handed to the ring records; 20 makes the aim creep back
  SubTaskSchedule schedule;  // +4..+24: one word later than the other blocks'; +20 only says the spray is on
  be<int32_t> unread_28[2];  // +28, +32
  be<int32_t> tracked;       // +36: turned toward the aim by 1 a shot
  be<int32_t> kind;          // +40
  be<int32_t> speed_term;    // +44: also handed to the ring records
  be<int32_t> speed_base;    // +48
  be<int32_t> parameter_0;   // +52: never read
  be<int32_t> unread_56;     // +56
  be<int32_t> side;          // +60: 1 or -1, the first gun's side
  be<int32_t> unread_64;     // +64
  be<int32_t> phase;         // +68: the wobble's angle
  be<int32_t> phase_step;    // +72
  be<int32_t> amplitude;     // +76
  be<int32_t> converge;      // +80: frames until the guns meet on the aim
};
XRT_CHECK_OFFSET(WobbleSprayBlock, schedule, 4);
XRT_CHECK_OFFSET(WobbleSprayBlock, tracked, 36);
XRT_CHECK_OFFSET(WobbleSprayBlock, speed_base, 48);
XRT_CHECK_OFFSET(WobbleSprayBlock, side, 60);
XRT_CHECK_OFFSET(WobbleSprayBlock, phase, 68);
XRT_CHECK_OFFSET(WobbleSprayBlock, converge, 80);
XRT_CHECK_SIZE(WobbleSprayBlock, 84);

// The wobble speeds up once the guns have met, to at most 16 a frame.
constexpr int32_t kFastestPhaseStep = 16;
constexpr int32_t kCreepWord = 20;

// The six bullets of one gun: three angle pairs around `base`, the wobble
// `w` opening and closing each pair; `sign` is 1 for the first gun, whose
// offsets turn up, and -1 for the second.
void GunSpray(GuestContext& c, gp<ObjectRecord> owner, const WobbleSprayBlock& b, int32_t gun_x, int32_t gun_y,
              int32_t base, int32_t w, int32_t sign) {
  const int32_t first = Build().group5_side_values.wobble_first_offset;
  const int32_t speed = AddWrap(b.speed_base.get(), b.speed_term.get());
  for (int32_t i = 0; i < 6; ++i) {
    // The wobble's sign alternates bullet by bullet, the offset steps by 64
    // through three values.
    const int32_t offset = MulWrap(sign, AddWrap(first, 64 * (i % 3)));
    const int32_t wobble = (i % 2 == 0) == (sign > 0) ? w : SubWrap(0, w);
    const int32_t angle = AddWrap(AddWrap(base, wobble), offset);
    TakeOwnedPoolShot(c, owner.address(), PoolShot{b.kind.get(), gun_x, gun_y, speed, angle});
  }
}

}  // namespace group5_sprays
}  // namespace

using namespace group5_sprays;

uint32_t WobbleSprayWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<WobbleSprayBlock>(run, [&](gp<WobbleSprayBlock> bp) -> uint32_t {
    WobbleSprayBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    // The wobble turns every frame, waiting or not.
    const int32_t phase = AddWrap(b.phase.get(), b.phase_step.get());
    b.phase = phase;
    const int32_t w = MulWrap(b.amplitude.get(), Sine(c, static_cast<uint32_t>(phase))) >> 13;
    if (phase >= 512) {
      b.phase = phase - 512;
      if (b.converge.get() == 0) b.phase_step = std::min(AddWrap(b.phase_step.get(), 2), kFastestPhaseStep);
    }
    if (b.converge.get() != 0) {
      const int32_t left = SubWrap(b.converge.get(), 1);
      b.converge = left <= 0 ? 0 : left;
    }

    if (ScheduleWaits(s, [&] { ToggleTargetPlayer(owner); })) return 1;
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t x = area->attack_origin()[0].get(), gun_y = SubWrap(area->attack_origin()[1].get(), kWobbleRise);
    const uint32_t aim = SubTaskAim(c, owner, x, gun_y);
    b.tracked = TurnSubTaskAngle(c, aim, b.tracked.get(), 1);
    const int32_t r = SubWrap(s.steps.get(), s.steps_left.get()) & 3;
    const int32_t gun_side = MulWrap(kWobbleGunSide, b.side.get());
    const bool hold = PoolNoFire(c);

    const int32_t b1 = AddWrap(b.converge.get(), b.tracked.get());
    const int32_t gun1_x = AddWrap(x, gun_side);
    if (!hold) GunSpray(c, owner, b, gun1_x, gun_y, b1, w, 1);
    if (r == 0) {
      c.Call(sym::UnitStepA, owner.address(), gun1_x, gun_y, b1, b.speed_term.get(), b.ring_word.get());
    }
    const int32_t b2 = SubWrap(b.tracked.get(), b.converge.get());
    const int32_t gun2_x = SubWrap(x, gun_side);
    if (!hold) GunSpray(c, owner, b, gun2_x, gun_y, b2, w, -1);
    if (r == 0) {
      c.Call(sym::UnitStepA, owner.address(), gun2_x, gun_y, b2, b.speed_term.get(), b.ring_word.get());
    }
    if (b.ring_word.get() == kCreepWord && r != 0) b.tracked = SubWrap(b.tracked.get(), 1);
    if (SubTaskStopRequested(run)) return run.End();
    return 1;
  });
}

namespace {
namespace group5_sprays {

struct DoubleFanLatticeBlock {
  uint8_t unused_0[4];
  SubTaskSchedule schedule;   // +4..+24
  be<int32_t> unread_28[2];   // +28, +32
  be<int32_t> aim;            // +36: the shot's aim, never read
  be<int32_t> fan_kind;       // +40
  be<int32_t> fan_speed;      // +44
  be<int32_t> lattice_speed;  // +48
  be<int32_t> unread_52;      // +52
  be<int32_t> fan_selector;   // +56: the wide fans go while it is negative; negated a shot
  be<int32_t> unread_60;      // +60
};
XRT_CHECK_OFFSET(DoubleFanLatticeBlock, schedule, 4);
XRT_CHECK_OFFSET(DoubleFanLatticeBlock, aim, 36);
XRT_CHECK_OFFSET(DoubleFanLatticeBlock, lattice_speed, 48);
XRT_CHECK_OFFSET(DoubleFanLatticeBlock, fan_selector, 56);
XRT_CHECK_SIZE(DoubleFanLatticeBlock, 64);

// The lattice: five directions 4 apart, each a three-way fan.
constexpr uint32_t kLatticeKind = 59;
constexpr uint32_t kFanLayer = 0xFFFFFFFFu, kLatticeLayer = 0xFFFFFFFEu;  // -1 and -2

}  // namespace group5_sprays
}  // namespace

uint32_t DoubleFanLatticeWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<DoubleFanLatticeBlock>(run, [&](gp<DoubleFanLatticeBlock> bp) -> uint32_t {
    DoubleFanLatticeBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    if (ScheduleWaits(s, [] {})) return 1;
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t mx = area->attack_origin()[0].get(), my = SubWrap(area->attack_origin()[1].get(), kLatticeRise);
    const uint32_t a = SubTaskAim(c, owner, mx, my);
    b.aim = static_cast<int32_t>(a);
    const Group5SideTaskValues& values = Build().group5_side_values;
    if (b.fan_selector.get() < 0) {
      const auto kind = static_cast<uint32_t>(b.fan_kind.get());
      c.Call(sym::FireEnemyBullet, owner.address(), kind, mx, my, b.fan_speed.get(), a, 18u, 7u, kFanLayer);
      c.Call(sym::FireEnemyBullet, owner.address(), kind, mx, my,
             SubWrap(b.fan_speed.get(), values.lattice_second_fan_drop), a, 17u, 7u, kFanLayer);
    }
    c.Call(sym::FireEnemyBulletAlt, owner.address(), kLatticeKind, mx, my, b.lattice_speed.get(), a, 5u, 4u, 3u,
           static_cast<uint32_t>(values.lattice_spacing), kLatticeLayer);
    b.fan_selector = SubWrap(0, b.fan_selector.get());
    ToggleTargetPlayer(owner);
    s.steps_left = SubWrap(s.steps_left.get(), 1);
    // The worker keeps its frame's result after ending its own task.
    if (s.steps_left.get() <= 0) run.End();
    return 1;
  });
}

}  // namespace orvane::module
