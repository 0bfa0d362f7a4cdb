// The composite body's arm accessors: the small routines through which the
// owner's other routines send an arm to a point, hold, release or turn its
// aim, read its hand, ask whether it holds at its point, and hold a part
// record's aim. Each takes the owner's object record. The aim turn runs as a
// task of the owner's 20-record pool.

#include <cstdint>

#include "generated/module/enemies/body_layout.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {
namespace {
namespace body_arm_accessors {

ArmRecord& ArmOf(gp<ObjectRecord> owner, uint32_t p) { return BodyWorkOf(owner)->arms[p]; }

// Word +800 of the arm, which only the owner reads.
void SetArmWord800(GuestContext&, gp<ObjectRecord> owner, uint32_t p) { ArmOf(owner, p).word_800 = 3; }

// The layout step aims the arm again.
void ReleaseArmAim(GuestContext&, gp<ObjectRecord> owner, uint32_t p) { ArmOf(owner, p).aim_hold = 0; }

void HoldArmAim(GuestContext&, gp<ObjectRecord> owner, uint32_t p, int32_t angle) {
  ArmRecord& arm = ArmOf(owner, p);
  arm.aim_hold = 1;
  arm.aim = angle;
}

void GetArmPosition(GuestContext&, gp<ObjectRecord> owner, uint32_t p, gp<be<int32_t>> position) {
  const ArmRecord& arm = ArmOf(owner, p);
  position[0] = arm.hand_x;
  position[1] = arm.hand_y;
}

// The reach starts over from state 0, which takes its countdown and step
// from the reach table on the next layout step.
void StartArmReach(GuestContext&, gp<ObjectRecord> owner, uint32_t p, int32_t x, int32_t y, int32_t speed,
                   int32_t table_index) {
  ArmRecord& arm = ArmOf(owner, p);
  arm.target_x = x;
  arm.target_y = y;
  arm.speed = speed;
  arm.reach_index = table_index;
  arm.reach_state = 0;
}

// 0 once an active arm holds at its point, else 1.
uint32_t IsArmTravelling(GuestContext&, gp<ObjectRecord> owner, uint32_t p) {
  const ArmRecord& arm = ArmOf(owner, p);
  return arm.active.get() == 1 && arm.reach_state.get() == 4 ? 0 : 1;
}

// A turret's held target or a tentacle base's angle.
void HoldPartAim(GuestContext&, gp<ObjectRecord> owner, uint32_t q, uint32_t angle) {
  UnitPartRecord& part = BodyWorkOf(owner)->parts[q];
  part.hold_flag = 1;
  part.angle_b = angle;
}

// Holds the arm's aim and starts the task that turns it to `angle`, 4 units
// a frame; the aim stays held afterwards. Returns the task's handle, 0 when
// the pool is full.
uint32_t StartArmAimTurn(GuestContext& c, gp<ObjectRecord> owner, uint32_t p, uint32_t angle) {
  const gp<BodyWork> w = BodyWorkOf(owner);
  w->arms[p].aim_hold = 1;
  StackFrame frame(c.ctx, c.base, kTaskParameterSize);
  const gp<be<uint32_t>> parameters = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
  parameters[0] = p;
  parameters[1] = angle;
  return c.Call<uint32_t>(sym::StartTask20, w->task_manager.get(), c.Address(sym::ArmAimTurnStarter), parameters);
}

// The aim turn's task memory: the arm and the angle it turns to.
struct ArmAimTurnMemory {
  uint8_t unused_0[4];
  be<uint32_t> arm;
  uint8_t unused_8[32];
  be<uint32_t> target;
  uint8_t unused_44[52];
};
XRT_CHECK_OFFSET(ArmAimTurnMemory, arm, 4);
XRT_CHECK_OFFSET(ArmAimTurnMemory, target, 40);
XRT_CHECK_SIZE(ArmAimTurnMemory, 96);

constexpr uint32_t kArmAimTurnStep = 4;

// Without task memory there is nothing to turn by: the task ends.
uint32_t EndArmAimTurn(GuestContext& c, gp<TaskManager> manager, uint32_t handle) {
  c.Call(sym::KillTask20, manager, handle);
  return 0;
}

// Keeps the arm and the angle of the parameter block and hands the task to
// the worker.
uint32_t ArmAimTurnStarter(GuestContext& c, gp<ObjectRecord>, gp<TaskManager> manager, uint32_t handle,
                           gp<be<uint32_t>> parameters) {
  const gp<ArmAimTurnMemory> m(c.Call<uint32_t>(sym::AllocTaskMemory20, manager, handle,
                                                static_cast<uint32_t>(sizeof(ArmAimTurnMemory))));
  if (!m) return EndArmAimTurn(c, manager, handle);
  m->arm = parameters[0];
  m->target = parameters[1];
  c.Call(sym::SetTaskRoutine20, manager, handle, c.Address(sym::ArmAimTurnWorker));
  return 1;
}

// Turns the arm's aim 4 units a frame the short way round, onto the target
// once within 4, and ends the task on the frame the aim equals the target
// word. The turned aim is always below 512, so a target word of 512 or more
// keeps the task running, the aim held on the target's direction.
uint32_t ArmAimTurnWorker(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const gp<ArmAimTurnMemory> m(c.Call<uint32_t>(sym::AllocTaskMemory20, manager, handle, 0u));
  if (!m) return EndArmAimTurn(c, manager, handle);
  ArmRecord& arm = ArmOf(owner, m->arm);
  const uint32_t target = m->target.get();
  const uint32_t aim = TurnAngle(target, static_cast<uint32_t>(arm.aim.get()), kArmAimTurnStep);
  arm.aim = static_cast<int32_t>(aim);
  if (aim != target) return 1;
  return EndArmAimTurn(c, manager, handle);
}

}  // namespace body_arm_accessors
}  // namespace

XRT_GUEST_ROUTINE(sym::SetArmWord800, body_arm_accessors::SetArmWord800);
XRT_GUEST_ROUTINE(sym::ReleaseArmAim, body_arm_accessors::ReleaseArmAim);
XRT_GUEST_ROUTINE(sym::HoldArmAim, body_arm_accessors::HoldArmAim);
XRT_GUEST_ROUTINE(sym::GetArmPosition, body_arm_accessors::GetArmPosition);
XRT_GUEST_ROUTINE(sym::StartArmReach, body_arm_accessors::StartArmReach);
XRT_GUEST_ROUTINE(sym::IsArmTravelling, body_arm_accessors::IsArmTravelling);
XRT_GUEST_ROUTINE(sym::HoldPartAim, body_arm_accessors::HoldPartAim);
XRT_GUEST_ROUTINE(sym::StartArmAimTurn, body_arm_accessors::StartArmAimTurn);
XRT_GUEST_ROUTINE(sym::ArmAimTurnStarter, body_arm_accessors::ArmAimTurnStarter);
XRT_GUEST_ROUTINE(sym::ArmAimTurnWorker, body_arm_accessors::ArmAimTurnWorker);

}  // namespace orvane::module
