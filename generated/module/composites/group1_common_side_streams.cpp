// The group-1 composite's side stream as the common build's libraries carry
// it: one burst of identical bullets, one every 3 frames, from a point
// 48.0 to one side of the enemy and 16.0 below it, then the task ends.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace group1_common_side_streams {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct SideStreamBlock {
  SubTaskCounters counters;
  uint8_t unused_28[4];
  be<int32_t> direction;  // +32
  uint8_t unused_36[8];
  be<int32_t> side;         // +44: 0 = the lower side of the first coordinate
  be<int32_t> kind;         // +48
  be<int32_t> speed;        // +52
  be<int32_t> start_speed;  // +56
};
XRT_CHECK_OFFSET(SideStreamBlock, direction, 32);
XRT_CHECK_OFFSET(SideStreamBlock, side, 44);
XRT_CHECK_OFFSET(SideStreamBlock, start_speed, 56);
XRT_CHECK_SIZE(SideStreamBlock, 60);

// The parameter words: the side, the direction and the burst length.
enum SideStreamWord : uint32_t { kSideWord, kDirectionWord, kLengthWord };

constexpr int32_t kStreamPause = 16, kStreamInterval = 2;
constexpr int32_t kStreamKind = 18, kStreamSpeed = -8;
constexpr int32_t kStreamSide = 0x300000, kStreamDrop = 0x100000;

uint32_t StartSideStreamTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartSubTask<SideStreamBlock>(c, owner, manager, handle, sym::SideStreamTask, [&](gp<SideStreamBlock> b) {
    FillSubTaskCounters(b->counters, kStreamPause, kStreamInterval, p[kLengthWord].get());
    b->direction = p[kDirectionWord].get();
    b->side = p[kSideWord].get();
    b->kind = kStreamKind;
    b->speed = kStreamSpeed;
    b->start_speed = kStreamSpeed;
  });
}

uint32_t SideStreamTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<SideStreamBlock> block = run.Resume<SideStreamBlock>();
  if (!block) {
    run.End();
    return 1;
  }
  SideStreamBlock& b = *block;
  if (ScheduleWaits(b.counters, [&] { b.speed = b.start_speed.get(); })) return 1;
  if (!SubTaskStepDue(b.counters, b.counters.step_interval)) return 1;
  const gp<SubTaskArea> w = SubTaskAreaOf(owner);
  const int32_t x = b.side.get() == 0 ? SubWrap(w->anchor_x.get(), kStreamSide) : AddWrap(w->anchor_x.get(), kStreamSide);
  const int32_t y = SubWrap(w->anchor_y.get(), kStreamDrop);
  if (!PoolNoFire(c)) TakeOwnedPoolShot(c, owner.address(), {b.kind, x, y, b.speed, b.direction});
  if (!CountStep(b.counters)) run.End();
  return 1;
}

}  // namespace group1_common_side_streams
}  // namespace

// The pair's description gives the base pair it replaces as a 116-byte
// starter whose worker moves and aims the unit and chains a further task,
// the shape of the group-1 aimed stream's second pair; the crossing streams
// that start this pair stand at the base stream spawner, whose own pair
// (a 60-byte starter and a one-muzzle stream) lies in that place. The two
// readings name different base symbols and nothing decides between them,
// so the pair keeps symbols of its own, which the crossing streams start.
ORVANE_ROUTINE_VERSIONS(sym::StartSideStreamTask, &BuildDescriptor::group_1_side_streams, kNotBuilt,
                        &group1_common_side_streams::StartSideStreamTask);
ORVANE_ROUTINE_VERSIONS(sym::SideStreamTask, &BuildDescriptor::group_1_side_streams, kNotBuilt,
                        &group1_common_side_streams::SideStreamTask);

}  // namespace orvane::module
