// Attack task family 3B6: the arm burst. The task points one of the unit's
// two arms near the player, fires a burst of single bullets from the arm's
// tip while the firing angle closes in on the aim by 3 units a shot, then
// parks the arm at a rest angle and ends.
#include <cstdint>

#include "generated/module/composites/attack3b.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {
namespace {
namespace attack3b6_arm_burst {

constexpr int32_t kPivotRise = 48 * kUnit;  // the arms' pivots lie 48 units above the unit

// Parameter word 1 non-zero takes the right arm (record 2, pivot 48 units
// right, starting 48 units below the aim), zero the left one. The arm is
// turned to the bare offset at once.
uint32_t AttackTask3B6ArmStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> parameters) {
  return StartQuietSubTask<AttackTask3B6ArmBlock>(c, owner, manager, handle, sym::AttackTask3B6ArmWorker,
                                                  [&](AttackTask3B6ArmBlock& b) {
                                                    const bool right = parameters[1].get() != 0;
                                                    FillSubTaskCounters(b.schedule, 8, 2, 12);
                                                    b.bursts_left = 1;
                                                    b.arm_offset = right ? -48 : 48;
                                                    b.kind = 37;
                                                    b.speed = -8;
                                                    b.unused_44 = right ? 1 : -1;
                                                    b.pivot_dx = right ? 48 * kUnit : -48 * kUnit;
                                                    b.aim = 256;
                                                    b.step_sign = right ? -1 : 1;
                                                    b.arm = right ? 2 : 1;
                                                    b.unused_68 = 1;
                                                    b.bursts_made = 0;
                                                    Attack3BTurnArm(owner, b.arm.get(), b.arm_offset.get());
                                                  });
}

// The burst starts with the aim from the pivots' height and the arm turned
// to it plus the offset; during the burst only the firing angle moves. The
// tip lies 128 units out from the pivot along the firing angle (the sine
// table's 1.0 shifted up by 7 bits). With the player-state byte clear only
// even stage frames fire; the angle steps all the same. After the last
// burst the arm is parked at 256 + 48 t and the task ends.
uint32_t AttackTask3B6ArmWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  constexpr int32_t kTipShift = 128, kCloseStep = 3, kParkTurn = 48;
  return AttackTask3B56WorkerFrame<AttackTask3B6ArmBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3B6ArmBlock& b) -> uint32_t {
        const bool due = AttackTask3B56ShotDue(b.schedule, b.schedule.step_interval.get(), [&] {
          const Attack3BPoint eye = AttackTask3B56UnitPoint(owner, 0, -kPivotRise);
          b.aim = static_cast<int32_t>(SubTaskAim(c, owner, eye.x, eye.y));
          Attack3BTurnArm(owner, b.arm.get(), AddWrap(b.arm_offset.get(), b.aim.get()));
        });
        if (!due) return 1;
        const int32_t a = AddWrap(b.arm_offset.get(), b.aim.get());
        const Attack3BPoint pivot = AttackTask3B56UnitPoint(owner, b.pivot_dx.get(), -kPivotRise);
        const int32_t x = AddWrap(pivot.x, MulWrap(Sine(c, static_cast<uint32_t>(a)), kTipShift));
        const int32_t y = AddWrap(pivot.y, MulWrap(Sine(c, static_cast<uint32_t>(a) + 128), kTipShift));
        if (!AttackTask3B6ShotThinned(c)) {
          c.Call(sym::FireEnemyBulletChecked, Attack3BWork(owner)->object.get(), static_cast<uint32_t>(b.kind.get()), x,
                 y, b.speed.get(), a, static_cast<uint32_t>(-1));
        }
        b.arm_offset = SubWrap(b.arm_offset.get(), MulWrap(kCloseStep, b.step_sign.get()));
        if (!AttackTask3B56BurstSpent(b.schedule)) return 1;
        b.bursts_made = AddWrap(b.bursts_made.get(), 1);
        b.bursts_left = SubWrap(b.bursts_left.get(), 1);
        if (b.bursts_left.get() <= 0) {
          Attack3BTurnArm(owner, b.arm.get(), AddWrap(256, MulWrap(kParkTurn, b.step_sign.get())));
          run.End();
        }
        return 1;
      });
}

}  // namespace attack3b6_arm_burst
}  // namespace

XRT_GUEST_ROUTINE(sym::AttackTask3B6ArmStarter, attack3b6_arm_burst::AttackTask3B6ArmStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3B6ArmWorker, attack3b6_arm_burst::AttackTask3B6ArmWorker);

}  // namespace orvane::module
