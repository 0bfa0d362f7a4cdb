// Unit C's two movers: every frame each heads for a point beside one of the
// unit's two arm parts (mirror images of each other) at a speed taken from
// a table by its distance to the point, so that it slows down as it
// arrives. The task runs until the unit's tasks are reset or it is killed.
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/part_steps.h"

namespace orvane::module {
namespace {
namespace twin_mover {

// One row of the approach table (game data): the speed of a mover within
// twice the threshold of its target.
struct ApproachSpeed {
  be<int32_t> threshold;
  be<int32_t> speed;
};
XRT_CHECK_SIZE(ApproachSpeed, 8);

constexpr uint32_t kApproachRows = 24;
constexpr int32_t kMovingSpeed = 4;  // slower than this the mover counts as arrived
constexpr uint32_t kPartA = 33, kPartB = 34;
constexpr int32_t kTargetSideOffset = 0xE1F00;  // 14.12109375
constexpr int32_t kTargetRise = 0xEC800;        // 14.78125
constexpr int32_t kParamA = 288, kParamB = 224;

struct TwinMoverBlock {
  uint8_t unused_0[20];
};
XRT_CHECK_SIZE(TwinMoverBlock, 20);

// Aims the mover at its target and picks its speed by the distance; false
// once the mover is slow.
uint32_t MoverApproachStep(GuestContext& c, gp<G2AArm> mover) {
  G2AArm& m = *mover;
  const int32_t tx = m.mover_target_x.get(), ty = m.mover_target_y.get();
  const int32_t x = m.mover_x.get(), y = m.mover_y.get();
  m.mover_angle = static_cast<int32_t>(c.Call<uint32_t>(sym::DirectionBetween, tx, ty, x, y) & 0xFFFF);

  const int32_t distance = EstimatedDistance(tx, ty, x, y);
  const gp<ApproachSpeed> table = c.Data<ApproachSpeed>(sym::ApproachSpeedTable);
  for (uint32_t i = 0; i < kApproachRows; ++i) {
    m.mover_speed = table[i].speed.get();
    if (distance <= MulWrap(2, table[i].threshold.get())) break;
  }
  return m.mover_speed.get() >= kMovingSpeed ? 1 : 0;
}

void MoveToward(GuestContext& c, gp<G2AArm> mover, int32_t param, const UnitPartRecord& part, int32_t side_offset) {
  G2AArm& m = *mover;
  m.mover_param = param;
  if (m.mover_hold.get() == 0) {
    m.mover_target_x = AddWrap(part.pos_x.get(), side_offset);
    m.mover_target_y = SubWrap(part.pos_y.get(), kTargetRise);
  }
  if (MoverApproachStep(c, mover) == 0) m.mover_active = 0;
  const uint32_t a = static_cast<uint32_t>(m.mover_angle.get()) & kAngleMask;
  const int32_t speed = m.mover_speed.get();
  m.mover_x = AddWrap(m.mover_x.get(), MulWrap(speed, Sine(c, a)));
  m.mover_y = AddWrap(m.mover_y.get(), MulWrap(speed, Sine(c, a + 128)));
}

gp<G2AArm> MoverOf(gp<G2AWorkArea> work, bool b) {
  return gp<G2AArm>(work.address() +
                    static_cast<uint32_t>(b ? offsetof(G2AWorkArea, mover_b) : offsetof(G2AWorkArea, mover_a)));
}

// Without task memory the task ends at once and the movers keep their hold
// words.
uint32_t TwinMoverStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return StartWorker<TwinMoverBlock>(TaskRun(c, owner, manager, handle), sym::TwinMoverWorker, [&](gp<TwinMoverBlock>) {
    const gp<G2AWorkArea> work = G2AWorkAreaOf(owner);
    work->mover_a.mover_hold = 0;
    work->mover_b.mover_hold = 0;
  });
}

uint32_t TwinMoverWorker(GuestContext& c, uint32_t owner, uint32_t, uint32_t) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(owner);
  MoveToward(c, MoverOf(work, false), kParamA, work->part_records[kPartA], -kTargetSideOffset);
  MoveToward(c, MoverOf(work, true), kParamB, work->part_records[kPartB], kTargetSideOffset);
  return 1;
}

XRT_GUEST_ROUTINE(sym::MoverApproachStep, MoverApproachStep);
XRT_GUEST_ROUTINE(sym::TwinMoverStarter, TwinMoverStarter);
XRT_GUEST_ROUTINE(sym::TwinMoverWorker, TwinMoverWorker);

}  // namespace twin_mover
}  // namespace
}  // namespace orvane::module
